#include "profile_text.h"

#include <stdint.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "utf.h"

namespace zarnlib {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF; }

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The first CR or LF in p[i, n), or n.
size_t FindLineBreak(const unsigned char* p, size_t i, size_t n) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; i + 16 <= n; i += 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
        if (hits) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    while (i < n && p[i] != '\r' && p[i] != '\n') ++i;
    return i;
}

// Whether UTF-8 bytes hold an overlong form (C0 or C1, E0 80..9F, F0 80..8F):
// the decoder reads such a form as the short character it spells, which may
// be a line break, a blank or a sign of the syntax.
bool HasOverlongForms(const unsigned char* p, size_t n) {
    size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (i + 16 <= n && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))) == 0) {
            i += 16;
            continue;
        }
#endif
        unsigned c = p[i++];
        if (c < 0x80) continue;
        if (c == 0xC0 || c == 0xC1) return true;
        unsigned next = i < n ? p[i] : 0;
        if ((c == 0xE0 && next >= 0x80 && next <= 0x9F) || (c == 0xF0 && next >= 0x80 && next <= 0x8F)) return true;
    }
    return false;
}

// UTF-8 without overlong forms, read in place.  Every sign of the syntax
// (CR, LF, blanks, brackets, '=', quotes) is an ASCII byte that stands for
// itself; a byte of 0x80 or above is never one of them, and U+FEFF is always
// the three bytes EF BB BF.  Names and values are decoded as the whole text
// would be: each range starts and ends on a character boundary.
struct Utf8Units {
    const unsigned char* p;
    size_t n;

    char16_t At(size_t i) const { return p[i]; }
    size_t LineEnd(size_t i) const { return FindLineBreak(p, i, n); }
    size_t Find(char16_t c, size_t i, size_t end) const {
        const void* hit = i < end ? memchr(p + i, c, end - i) : nullptr;
        return hit ? static_cast<size_t>(static_cast<const unsigned char*>(hit) - p) : end;
    }
    size_t BlankAt(size_t i, size_t end) const {
        if (p[i] < 0x80) return IsBlank(p[i]) ? 1 : 0;
        return (p[i] == 0xEF && end - i >= 3 && p[i + 1] == 0xBB && p[i + 2] == 0xBF) ? 3 : 0;
    }
    size_t BlankBefore(size_t begin, size_t i) const {
        if (p[i - 1] < 0x80) return IsBlank(p[i - 1]) ? 1 : 0;
        return (i - begin >= 3 && p[i - 3] == 0xEF && p[i - 2] == 0xBB && p[i - 1] == 0xBF) ? 3 : 0;
    }
    // The UTF-16 units of the character at i (at most `end`); advances i.
    int Next(size_t& i, size_t end, char16_t (&units)[2]) const {
        return zarn::utf::PutUtf16(zarn::utf::NextUtf8(reinterpret_cast<const char*>(p), end, i), units, 2);
    }
};

// UTF-16LE units, read in place from their bytes.
struct Utf16Units {
    const unsigned char* p;
    size_t n;

    char16_t At(size_t i) const { return static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)); }
    size_t LineEnd(size_t i) const {
        while (i < n && At(i) != u'\r' && At(i) != u'\n') ++i;
        return i;
    }
    size_t Find(char16_t c, size_t i, size_t end) const {
        while (i < end && At(i) != c) ++i;
        return i;
    }
    size_t BlankAt(size_t i, size_t) const { return IsBlank(At(i)) ? 1 : 0; }
    size_t BlankBefore(size_t, size_t i) const { return IsBlank(At(i - 1)) ? 1 : 0; }
    int Next(size_t& i, size_t, char16_t (&units)[2]) const {
        units[0] = At(i++);
        return 1;
    }
};

template <typename U>
size_t SkipBlanks(const U& u, size_t i, size_t end) {
    while (i < end) {
        size_t blank = u.BlankAt(i, end);
        if (!blank) break;
        i += blank;
    }
    return i;
}

template <typename U>
size_t TrimEnd(const U& u, size_t begin, size_t end) {
    while (end > begin) {
        size_t blank = u.BlankBefore(begin, end);
        if (!blank) break;
        end -= blank;
    }
    return end;
}

// Whether units [begin, end), trimmed, read as `folded` (whose A-Z are
// already lower case) without regard to the case of A-Z.
template <typename U>
bool NameEquals(const U& u, size_t begin, size_t end, std::u16string_view folded) {
    begin = SkipBlanks(u, begin, end);
    end = TrimEnd(u, begin, end);
    size_t k = 0;
    for (size_t i = begin; i < end;) {
        char16_t units[2];
        int count = u.Next(i, end, units);
        for (int j = 0; j < count; ++j, ++k) {
            if (k == folded.size() || Fold(units[j]) != folded[k]) return false;
        }
    }
    return k == folded.size();
}

// The trimmed name in units [begin, end), folded.
template <typename U>
std::u16string FoldedName(const U& u, size_t begin, size_t end) {
    begin = SkipBlanks(u, begin, end);
    end = TrimEnd(u, begin, end);
    std::u16string name;
    for (size_t i = begin; i < end;) {
        char16_t units[2];
        int count = u.Next(i, end, units);
        for (int j = 0; j < count; ++j) name += Fold(units[j]);
    }
    return name;
}

// The value after '=' on a key line: trimmed, one pair of matching quotes
// removed.
template <typename U>
ProfileValue ValueOf(const U& u, size_t begin, size_t end) {
    begin = SkipBlanks(u, begin, end);
    end = TrimEnd(u, begin, end);
    if (end - begin >= 2 && (u.At(begin) == u'"' || u.At(begin) == u'\'') && u.At(end - 1) == u.At(begin)) {
        ++begin;
        --end;
    }
    return ProfileValue{begin, end};
}

// Walks the lines in order: onSection(nameBegin, nameEnd) for a section
// header, onKey(start, end) for any other line that is not blank (start is
// its first non-blank unit).  Either returns false to stop.
template <typename U, typename OnSection, typename OnKey>
void WalkLines(const U& u, OnSection&& onSection, OnKey&& onKey) {
    for (size_t pos = 0; pos <= u.n;) {
        size_t end = u.LineEnd(pos);
        size_t next = end + 1;
        // The empty line between CR and LF changes nothing.
        if (next < u.n && u.At(end) == u'\r' && u.At(next) == u'\n') ++next;
        size_t start = SkipBlanks(u, pos, end);
        if (start < end) {
            bool go = u.At(start) == u'[' ? onSection(start + 1, u.Find(u']', start + 1, end)) : onKey(start, end);
            if (!go) return;
        }
        pos = next;
    }
}

// Whether the key line at [start, end) cannot be `folded`, judged from its
// first few ASCII units alone (so that most lines are passed over without
// looking for their '=').
template <typename U>
bool SurelyOtherKey(const U& u, size_t start, size_t end, std::u16string_view folded) {
    size_t limit = folded.size() < 8 ? folded.size() : 8;
    if (limit > end - start) limit = end - start;
    for (size_t k = 0; k < limit; ++k) {
        char16_t c = u.At(start + k);
        if (c == folded[k]) continue;
        if (c >= 0x80 || c == u'=' || IsBlank(c)) return false;
        if (Fold(c) != folded[k]) return true;
    }
    return false;
}

std::u16string FoldedCopy(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded) c = Fold(c);
    return folded;
}

template <typename U>
bool FindIn(const U& u, std::u16string_view section, std::u16string_view key, ProfileValue& value) {
    std::u16string wantedSection = FoldedCopy(section), wantedKey = FoldedCopy(key);
    bool inSection = false, found = false;
    WalkLines(
        u,
        [&](size_t begin, size_t end) {
            inSection = NameEquals(u, begin, end, wantedSection);
            return true;
        },
        [&](size_t start, size_t end) {
            if (!inSection || SurelyOtherKey(u, start, end, wantedKey)) return true;
            size_t equals = u.Find(u'=', start, end);
            if (equals == end || !NameEquals(u, start, equals, wantedKey)) return true;
            value = ValueOf(u, equals + 1, end);
            found = true;
            return false;
        });
    return found;
}

template <typename U>
size_t CopyFrom(const U& u, const ProfileValue& value, char16_t* buffer, size_t room) {
    size_t written = 0;
    for (size_t i = value.begin; i < value.end && written + 1 < room;) {
        char16_t units[2];
        int count = u.Next(i, value.end, units);
        for (int j = 0; j < count && written + 1 < room; ++j) buffer[written++] = units[j];
    }
    buffer[written] = 0;
    return written;
}

// Calls f with the text's unit reader.
template <typename F>
auto WithUnits(bool utf16, std::string_view units, F&& f) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(units.data());
    if (utf16) return f(Utf16Units{p, units.size() / 2});
    return f(Utf8Units{p, units.size()});
}

}  // namespace

ProfileText::ProfileText(std::string_view bytes) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        utf16_ = true;
        units_ = bytes.substr(2);
    } else if (HasOverlongForms(p, bytes.size())) {
        std::u16string text = zarn::utf::ToUtf16(bytes.data(), bytes.size());
        decoded_.reserve(2 * text.size());
        for (char16_t c : text) {
            decoded_ += static_cast<char>(c & 0xFF);
            decoded_ += static_cast<char>(c >> 8);
        }
        utf16_ = true;
        units_ = decoded_;
    } else {
        units_ = bytes;
    }
}

bool ProfileText::Find(std::u16string_view section, std::u16string_view key, ProfileValue& value) const {
    return WithUnits(utf16_, units_, [&](const auto& u) { return FindIn(u, section, key, value); });
}

size_t ProfileText::Copy(const ProfileValue& value, char16_t* buffer, size_t room) const {
    return WithUnits(utf16_, units_, [&](const auto& u) { return CopyFrom(u, value, buffer, room); });
}

std::u16string ProfileText::Text(const ProfileValue& value) const {
    std::u16string text(value.end - value.begin + 1, u'\0');
    text.resize(Copy(value, &text[0], text.size()));
    return text;
}

ProfileIndex::ProfileIndex(std::unique_ptr<char[]> bytes, size_t size)
    : bytes_(std::move(bytes)), text_(new ProfileText(std::string_view(bytes_.get(), size))) {
    Build();
}

ProfileIndex::ProfileIndex(std::string_view bytes) : bytes_(new char[bytes.size() + 1]) {
    if (!bytes.empty()) memcpy(bytes_.get(), bytes.data(), bytes.size());
    text_.reset(new ProfileText(std::string_view(bytes_.get(), bytes.size())));
    Build();
}

void ProfileIndex::Build() {
    WithUnits(text_->utf16_, text_->units_, [&](const auto& u) {
        Section* current = nullptr;
        WalkLines(
            u,
            [&](size_t begin, size_t end) {
                std::u16string name = FoldedName(u, begin, end);
                current = nullptr;
                for (Section& section : sections_) {
                    if (section.foldedName == name) current = &section;
                }
                if (!current) {
                    sections_.push_back(Section{std::move(name), {}});
                    current = &sections_.back();
                }
                return true;
            },
            [&](size_t start, size_t end) {
                size_t equals = current ? u.Find(u'=', start, end) : end;
                if (equals != end) current->keys.emplace(FoldedName(u, start, equals), ValueOf(u, equals + 1, end));
                return true;
            });
        return 0;
    });
}

bool ProfileIndex::Find(std::u16string_view section, std::u16string_view key, ProfileValue& value) const {
    for (const Section& candidate : sections_) {
        if (candidate.foldedName.size() != section.size()) continue;
        bool same = true;
        for (size_t i = 0; same && i < section.size(); ++i) same = Fold(section[i]) == candidate.foldedName[i];
        if (!same) continue;
        auto it = candidate.keys.find(FoldedCopy(key));
        if (it == candidate.keys.end()) return false;
        value = it->second;
        return true;
    }
    return false;
}

}  // namespace zarnlib
