#include "format.h"

#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "platform.h"

namespace zarn {
namespace {

template <typename Ch>
struct Output {
    Ch* out;
    size_t room;
    size_t length = 0;

    bool Full() const { return length + 1 >= room; }
    void Put(Ch c) {
        if (!Full()) out[length++] = c;
    }
    void Repeat(Ch c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
};

struct Spec {
    bool left = false, zero = false, plus = false, space = false, alt = false;
    int width = 0;
    int precision = -1;
    enum Length { kDefault, kShort, kChar, kLong, kLongLong, kSize } length = kDefault;
};

template <typename Ch>
size_t TextLength(const Ch* text, int precision) {
    size_t n = 0;
    while ((precision < 0 || n < static_cast<size_t>(precision)) && text[n]) ++n;
    return n;
}

template <typename Ch, typename Src>
void PutPadded(Output<Ch>& out, const Spec& spec, const Src* text, size_t length) {
    int pad = spec.width > static_cast<int>(length) ? spec.width - static_cast<int>(length) : 0;
    if (!spec.left) out.Repeat(Ch(' '), pad);
    for (size_t i = 0; i < length && !out.Full(); ++i) out.Put(static_cast<Ch>(text[i]));
    if (spec.left) out.Repeat(Ch(' '), pad);
}

// A string of the other width, converted in the ANSI code page in chunks so
// that nothing is allocated.
void PutConverted(Output<ZarnWChar>& out, const Spec& spec, const char* text) {
    size_t length = TextLength(text, spec.precision);
    bool ascii = true;
    for (size_t i = 0; i < length; ++i) ascii = ascii && static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) return PutPadded(out, spec, text, length);
    ZarnWChar chunk[256];
    size_t done = 0;
    Spec plain;
    while (done < length && !out.Full()) {
        size_t take = length - done < 256 ? length - done : 256;
        // Never split a multi-byte sequence: end the chunk after an ASCII byte.
        while (take > 1 && done + take < length && static_cast<unsigned char>(text[done + take - 1]) >= 0x80) --take;
        int n = platform::AnsiToWide(text + done, static_cast<int>(take), chunk, 256);
        PutPadded(out, plain, chunk, static_cast<size_t>(n));
        done += take;
    }
}

void PutConverted(Output<char>& out, const Spec& spec, const ZarnWChar* text) {
    size_t length = TextLength(text, spec.precision);
    bool ascii = true;
    for (size_t i = 0; i < length; ++i) ascii = ascii && text[i] < 0x80;
    if (ascii) return PutPadded(out, spec, text, length);
    char chunk[512];
    size_t done = 0;
    Spec plain;
    while (done < length && !out.Full()) {
        size_t take = length - done < 128 ? length - done : 128;
        if (done + take < length && text[done + take - 1] >= 0xD800 && text[done + take - 1] < 0xDC00) --take;
        int n = platform::WideToAnsi(text + done, static_cast<int>(take), chunk, sizeof chunk);
        PutPadded(out, plain, chunk, static_cast<size_t>(n));
        done += take;
    }
}

template <typename Ch>
void PutInteger(Output<Ch>& out, const Spec& spec, uint64_t magnitude, bool negative, unsigned base, bool upper) {
    char digits[32];
    int count = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        digits[count++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    if (spec.precision == 0 && count == 1 && digits[0] == '0') count = 0;
    int zeros = spec.precision > count ? spec.precision - count : 0;
    char sign = negative ? '-' : spec.plus ? '+' : spec.space ? ' ' : 0;
    const char* prefix = (spec.alt && base == 16) ? (upper ? "0X" : "0x") : "";
    int body = count + zeros + (sign ? 1 : 0) + static_cast<int>(strlen(prefix));
    int pad = spec.width > body ? spec.width - body : 0;
    bool zeroPad = spec.zero && !spec.left && spec.precision < 0;
    if (!spec.left && !zeroPad) out.Repeat(Ch(' '), pad);
    if (sign) out.Put(Ch(sign));
    for (const char* p = prefix; *p; ++p) out.Put(Ch(*p));
    if (zeroPad) out.Repeat(Ch('0'), pad);
    out.Repeat(Ch('0'), zeros);
    while (count > 0) out.Put(Ch(digits[--count]));
    if (spec.left) out.Repeat(Ch(' '), pad);
}

template <typename Ch>
size_t FormatImpl(Ch* buffer, size_t room, const Ch* format, va_list args) {
    if (room == 0) return 0;
    using Other = std::conditional_t<std::is_same_v<Ch, char>, ZarnWChar, char>;
    Output<Ch> out{buffer, room};
    for (const Ch* p = format; *p && !out.Full(); ++p) {
        if (*p != Ch('%')) {
            out.Put(*p);
            continue;
        }
        const Ch* start = p++;
        Spec spec;
        for (;; ++p) {
            if (*p == Ch('-')) spec.left = true;
            else if (*p == Ch('0')) spec.zero = true;
            else if (*p == Ch('+')) spec.plus = true;
            else if (*p == Ch(' ')) spec.space = true;
            else if (*p == Ch('#')) spec.alt = true;
            else break;
        }
        if (*p == Ch('*')) {
            spec.width = va_arg(args, int);
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
            ++p;
        } else {
            while (*p >= Ch('0') && *p <= Ch('9')) spec.width = spec.width * 10 + (*p++ - Ch('0'));
        }
        if (*p == Ch('.')) {
            ++p;
            spec.precision = 0;
            if (*p == Ch('*')) {
                spec.precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= Ch('0') && *p <= Ch('9')) spec.precision = spec.precision * 10 + (*p++ - Ch('0'));
            }
        }
        bool forceNarrow = false, forceWide = false;
        if (*p == Ch('h')) {
            ++p;
            spec.length = Spec::kShort;
            forceNarrow = true;
            if (*p == Ch('h')) {
                ++p;
                spec.length = Spec::kChar;
            }
        } else if (*p == Ch('l')) {
            ++p;
            spec.length = Spec::kLong;
            forceWide = true;
            if (*p == Ch('l')) {
                ++p;
                spec.length = Spec::kLongLong;
            }
        } else if (*p == Ch('z')) {
            ++p;
            spec.length = Spec::kSize;
        } else if (p[0] == Ch('I') && p[1] == Ch('6') && p[2] == Ch('4')) {
            p += 3;
            spec.length = Spec::kLongLong;
        }
        Ch conversion = *p;
        switch (conversion) {
            case Ch('d'):
            case Ch('i'): {
                int64_t value;
                if (spec.length == Spec::kLongLong) value = va_arg(args, long long);
                else if (spec.length == Spec::kSize) value = static_cast<int64_t>(va_arg(args, ptrdiff_t));
                else if (spec.length == Spec::kLong) value = va_arg(args, long);
                else value = va_arg(args, int);
                if (spec.length == Spec::kShort) value = static_cast<short>(value);
                if (spec.length == Spec::kChar) value = static_cast<signed char>(value);
                uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
                PutInteger(out, spec, magnitude, value < 0, 10, false);
                break;
            }
            case Ch('u'):
            case Ch('x'):
            case Ch('X'):
            case Ch('o'): {
                uint64_t value;
                if (spec.length == Spec::kLongLong) value = va_arg(args, unsigned long long);
                else if (spec.length == Spec::kSize) value = va_arg(args, size_t);
                else if (spec.length == Spec::kLong) value = va_arg(args, unsigned long);
                else value = va_arg(args, unsigned int);
                if (spec.length == Spec::kShort) value = static_cast<unsigned short>(value);
                if (spec.length == Spec::kChar) value = static_cast<unsigned char>(value);
                unsigned base = conversion == Ch('o') ? 8 : conversion == Ch('u') ? 10 : 16;
                PutInteger(out, spec, value, false, base, conversion == Ch('X'));
                break;
            }
            case Ch('p'): {
                Spec pointer = spec;
                pointer.alt = false;
                pointer.zero = true;
                pointer.width = static_cast<int>(2 * sizeof(void*));
                PutInteger(out, pointer, reinterpret_cast<uintptr_t>(va_arg(args, void*)), false, 16, true);
                break;
            }
            case Ch('c'): {
                Ch c = static_cast<Ch>(va_arg(args, int));
                PutPadded(out, spec, &c, 1);
                break;
            }
            case Ch('s'):
            case Ch('S'): {
                bool own = conversion == Ch('s');
                if (forceNarrow) own = std::is_same_v<Ch, char>;
                if (forceWide) own = !std::is_same_v<Ch, char>;
                if (own) {
                    const Ch* text = va_arg(args, const Ch*);
                    static const Ch kNull[] = {Ch('('), Ch('n'), Ch('u'), Ch('l'), Ch('l'), Ch(')'), Ch(0)};
                    if (!text) text = kNull;
                    PutPadded(out, spec, text, TextLength(text, spec.precision));
                } else {
                    const Other* text = va_arg(args, const Other*);
                    static const Other kNull[] = {Other('('), Other('n'), Other('u'), Other('l'),
                                                  Other('l'), Other(')'), Other(0)};
                    PutConverted(out, spec, text ? text : kNull);
                }
                break;
            }
            case Ch('%'):
                out.Put(Ch('%'));
                break;
            default:
                // Unknown or cut-off conversion: show it as written.
                for (const Ch* q = start; q <= p && *q; ++q) out.Put(*q);
                if (!*p) --p;
                break;
        }
    }
    buffer[out.length] = Ch(0);
    return out.length;
}

}  // namespace

size_t FormatV(char* out, size_t room, const char* format, va_list args) {
    return FormatImpl(out, room, format, args);
}

size_t FormatV(ZarnWChar* out, size_t room, const ZarnWChar* format, va_list args) {
    return FormatImpl(out, room, format, args);
}

size_t Format(char* out, size_t room, const char* format, ...) {
    va_list args;
    va_start(args, format);
    size_t n = FormatV(out, room, format, args);
    va_end(args);
    return n;
}

size_t Format(ZarnWChar* out, size_t room, const ZarnWChar* format, ...) {
    va_list args;
    va_start(args, format);
    size_t n = FormatV(out, room, format, args);
    va_end(args);
    return n;
}

}  // namespace zarn
