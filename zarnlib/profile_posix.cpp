// A profile-file reader with the meaning of GetPrivateProfileStringW:
// sections and keys match without regard to case, blanks around keys and
// values are trimmed, one pair of matching quotes around a value is removed,
// the value is cut to size - 1 characters, and a missing file, section or
// key gives the default (without its trailing blanks).  The file is UTF-8
// (a BOM is allowed) or UTF-16LE with a BOM; profile_text.cpp reads it.
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "profile_text.h"
#include "zarnlib_text.h"
#include "zarnlib_api.h"

namespace {

using zarnlib::ToUtf8;

bool ReadFileText(const std::string& path, std::u16string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    text = zarnlib::DecodeProfileText(bytes);
    return true;
}

}  // namespace

extern "C" ZARNLIB_API int zarn_get_privateprofilestring(const ZarnWChar* section, const ZarnWChar* key,
                                                         const ZarnWChar* defaultValue, ZarnWChar* buffer,
                                                         int size, const ZarnWChar* path) {
    if (!buffer || size <= 0) return 0;
    std::u16string value;
    std::u16string text;
    bool found = section && key && path && ReadFileText(ToUtf8(path), text) &&
                 zarnlib::LookupProfileValue(text, section, key, value);
    if (!found) {
        value = defaultValue ? std::u16string(defaultValue) : std::u16string();
        while (!value.empty() && (value.back() == u' ' || value.back() == u'\t')) value.pop_back();
    }
    size_t n = value.size() < static_cast<size_t>(size) ? value.size() : static_cast<size_t>(size) - 1;
    std::memcpy(buffer, value.data(), n * sizeof(ZarnWChar));
    buffer[n] = 0;
    return static_cast<int>(n);
}
