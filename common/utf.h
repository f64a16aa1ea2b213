// UTF-8 and UTF-16, one code point at a time: shared by the Linux side of
// the platform layer, the support library and the host kit.  The Next and To
// conversions put U+FFFD in place of a malformed or cut UTF-8 sequence; the
// Exact ones fail instead, for texts such as file names, where a substitute
// would name another file.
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

// What DecodeUtf16 and DecodeUtf8 give where the text holds no character.
constexpr char32_t kNoCharacter = 0xFFFFFFFF;

// The code point at text[i] of a UTF-16 text of `length` units; advances i.
// An unpaired surrogate is no character: kNoCharacter, one unit consumed.
inline char32_t DecodeUtf16(const char16_t* text, size_t length, size_t& i) {
    char32_t c = text[i++];
    if (c >= 0xD800 && c < 0xDC00 && i < length && text[i] >= 0xDC00 && text[i] < 0xE000) {
        return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
    }
    return c >= 0xD800 && c < 0xE000 ? kNoCharacter : c;
}

// As DecodeUtf16, with an unpaired surrogate given as its own value.
inline char32_t NextUtf16(const char16_t* text, size_t length, size_t& i) {
    char32_t c = DecodeUtf16(text, length, i);
    return c == kNoCharacter ? text[i - 1] : c;
}

// The code point of the well-formed UTF-8 sequence at text[i] of a text of
// `length` bytes; advances i past it.  Where the bytes there are not one (a
// stray continuation byte, a byte that leads nothing, a sequence cut short
// or broken, an overlong form such as C0 AF for '/', a surrogate, a value
// past U+10FFFF): kNoCharacter, one byte consumed.
inline char32_t DecodeUtf8(const char* text, size_t length, size_t& i) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    const unsigned char lead = s[i];
    size_t extra = 0;
    char32_t c = lead;
    char32_t least = 0;
    if (lead >= 0xC0 && lead < 0xE0) {
        extra = 1, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        extra = 2, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF8) {
        extra = 3, c = lead & 0x07, least = 0x10000;
    } else if (lead >= 0x80) {
        ++i;
        return kNoCharacter;
    }
    bool ok = length - i > extra;
    for (size_t k = 1; k <= extra && ok; ++k) {
        ok = (s[i + k] & 0xC0) == 0x80;
        c = (c << 6) | (s[i + k] & 0x3F);
    }
    if (!ok || c < least || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
        ++i;
        return kNoCharacter;
    }
    i += extra + 1;
    return c;
}

// As DecodeUtf8, with U+FFFD where the bytes hold no character.
inline char32_t NextUtf8(const char* text, size_t length, size_t& i) {
    char32_t c = DecodeUtf8(text, length, i);
    return c == kNoCharacter ? 0xFFFD : c;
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

// Each character of text[0..length), read by `decode`, appended to `out`;
// false, with `out` cleared, at the first place that holds no character.
template <typename Unit, typename Text>
bool ConvertExact(const Unit* text, size_t length, Text& out, char32_t (*decode)(const Unit*, size_t, size_t&),
                  void (*append)(Text&, char32_t)) {
    out.clear();
    for (size_t i = 0; i < length;) {
        char32_t c = decode(text, length, i);
        if (c == kNoCharacter) {
            out.clear();
            return false;
        }
        append(out, c);
    }
    return true;
}

// The UTF-8 form of a UTF-16 text; false when it holds an unpaired
// surrogate, which has none.
inline bool ToUtf8Exact(const char16_t* text, size_t length, std::string& out) {
    return ConvertExact(text, length, out, DecodeUtf16, AppendUtf8);
}

// The UTF-16 form of a UTF-8 text; false when it is not well-formed UTF-8.
inline bool ToUtf16Exact(const char* text, size_t length, std::u16string& out) {
    return ConvertExact(text, length, out, DecodeUtf8, AppendUtf16);
}

}  // namespace zarn::utf
