// UTF-8 and UTF-16, one code point at a time: shared by the Linux side of
// the platform layer, the support library and the host kit.  Malformed or
// cut sequences become U+FFFD.
#pragma once

#include <stddef.h>

#include <string>

namespace zarn::utf {

inline void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Encodes a code point as UTF-16 into out[0..room); returns the units
// written, or 0 when it does not fit.
inline int PutUtf16(char32_t c, char16_t* out, size_t room) {
    if (c < 0x10000) {
        if (room < 1) return 0;
        out[0] = static_cast<char16_t>(c);
        return 1;
    }
    if (room < 2) return 0;
    c -= 0x10000;
    out[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    out[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    return 2;
}

inline void AppendUtf16(std::u16string& out, char32_t c) {
    char16_t units[2];
    out.append(units, static_cast<size_t>(PutUtf16(c, units, 2)));
}

// The code point at text[i] of a UTF-16 text of `length` units; advances i.
inline char32_t NextUtf16(const char16_t* text, size_t length, size_t& i) {
    char32_t c = text[i++];
    if (c >= 0xD800 && c < 0xDC00 && i < length && text[i] >= 0xDC00 && text[i] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    }
    return c;
}

// The code point at text[i] of a UTF-8 text of `length` bytes; advances i.
inline char32_t NextUtf8(const char* text, size_t length, size_t& i) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    char32_t c = s[i];
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 4;
    bool ok = extra < 4 && i + extra < length;
    if (ok && extra) {
        c &= (0x3F >> extra);
        for (size_t k = 1; k <= extra && ok; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
    }
    if (!ok) {
        c = 0xFFFD;
        extra = 0;
    }
    i += extra + 1;
    return c;
}

inline std::string ToUtf8(const char16_t* text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length;) AppendUtf8(out, NextUtf16(text, length, i));
    return out;
}

inline std::u16string ToUtf16(const char* text, size_t length) {
    std::u16string out;
    for (size_t i = 0; i < length;) AppendUtf16(out, NextUtf8(text, length, i));
    return out;
}

}  // namespace zarn::utf
