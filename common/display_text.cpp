#include "display_text.h"

#include <cstdio>

namespace display {

namespace {

// The length of the valid UTF-8 sequence at text[i] (1 to 4), with its code
// point in `c`; 0 when the byte at i begins none.
size_t Sequence(std::string_view text, size_t i, char32_t& c) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        c = lead;
        return 1;
    }
    size_t length = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

bool ShownEscaped(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, value);
    out += escape;
}

bool HexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether the `count` characters from text[from] could be hexadecimal
// digits: they are, or the text ends before one that is not (another text
// shown after this one could bring the rest).
bool CouldBeDigits(std::string_view text, size_t from, size_t count) {
    for (size_t k = 0; k < count && from + k < text.size(); ++k) {
        if (!HexDigit(text[from + k])) return false;
    }
    return true;
}

// Whether a backslash before text[i] must be doubled: what follows could
// make it read as the start of an escape.
bool EscapeFollows(std::string_view text, size_t i) {
    if (i >= text.size()) return true;
    char next = text[i];
    if (next == '\\') return true;
    if (next == 'x') return CouldBeDigits(text, i + 1, 2);
    if (next == 'u') return CouldBeDigits(text, i + 1, 4);
    char32_t c = 0;
    return Sequence(text, i, c) == 0 || ShownEscaped(c);
}

}  // namespace

std::string Displayed(std::string_view text, Backslashes backslashes) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        size_t length = Sequence(text, i, c);
        if (length == 0) {
            AppendEscape(out, "\\x%02x", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        if (ShownEscaped(c)) {
            AppendEscape(out, c < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(c));
        } else if (c == '\\' && backslashes == Backslashes::kEscaped && EscapeFollows(text, i + 1)) {
            out += "\\\\";
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

size_t DisplayColumns(std::string_view displayed) {
    size_t columns = 0;
    for (char byte : displayed) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++columns;
    }
    return columns;
}

}  // namespace display
