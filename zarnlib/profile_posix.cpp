// A profile-file reader with the meaning of GetPrivateProfileStringW:
// sections and keys match without regard to case, blanks around keys and
// values are trimmed, one pair of matching quotes around a value is removed,
// the value is cut to size - 1 characters, and a missing file, section or
// key gives the default (without its trailing blanks).  The file is UTF-8
// (a BOM is allowed) or UTF-16LE with a BOM.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "zarnlib_text.h"
#include "zarnlib_api.h"

namespace {

using zarnlib::ToUtf16;
using zarnlib::ToUtf8;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF; }

std::u16string Trim(const std::u16string& s) {
    size_t begin = 0, end = s.size();
    while (begin < end && IsBlank(s[begin])) ++begin;
    while (end > begin && IsBlank(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Fold(a[i]) != Fold(b[i])) return false;
    }
    return true;
}

bool ReadFileText(const std::string& path, std::u16string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text.clear();
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        return true;
    }
    text = ToUtf16(bytes);
    return true;
}

bool Lookup(const std::u16string& text, const std::u16string& section, const std::u16string& key,
            std::u16string& value) {
    bool inSection = false;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(u"\r\n", pos);
        if (end == std::u16string::npos) end = text.size();
        std::u16string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty()) continue;
        if (line[0] == u'[') {
            size_t close = line.find(u']');
            std::u16string name = Trim(line.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
            inSection = SameIgnoringCase(name, section);
            continue;
        }
        if (!inSection) continue;
        size_t equals = line.find(u'=');
        if (equals == std::u16string::npos) continue;
        if (!SameIgnoringCase(Trim(line.substr(0, equals)), key)) continue;
        value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return true;
    }
    return false;
}

}  // namespace

extern "C" ZARNLIB_API int zarn_get_privateprofilestring(const ZarnWChar* section, const ZarnWChar* key,
                                                         const ZarnWChar* defaultValue, ZarnWChar* buffer,
                                                         int size, const ZarnWChar* path) {
    if (!buffer || size <= 0) return 0;
    std::u16string value;
    std::u16string text;
    bool found = section && key && path && ReadFileText(ToUtf8(path), text) && Lookup(text, section, key, value);
    if (!found) {
        value = defaultValue ? std::u16string(defaultValue) : std::u16string();
        while (!value.empty() && (value.back() == u' ' || value.back() == u'\t')) value.pop_back();
    }
    size_t n = value.size() < static_cast<size_t>(size) ? value.size() : static_cast<size_t>(size) - 1;
    std::memcpy(buffer, value.data(), n * sizeof(ZarnWChar));
    buffer[n] = 0;
    return static_cast<int>(n);
}
