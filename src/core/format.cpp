/*
 * Formats printf-style text in narrow or wide units through one template, writing into the
 * caller's buffer and allocating nothing itself. The public functions lead to FormatImpl, which
 * parses each conversion into a Conversion, takes its argument from the va_list and hands it to a
 * helper for integers, same-width text or text of the other width. The helpers share one Output,
 * which drops whatever does not fit. Arguments are consumed strictly in format order: a starred
 * width, a starred precision, then the value.
 */
#include "format.h"

#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "platform.h"

namespace zarn {
namespace {

// A bounded writer that counts the units stored so far. It needs a room of at least 1, which
// FormatImpl ensures before creating it.
template <typename Ch>
struct Output {
    Ch* out;
    size_t room;
    size_t length = 0;

    // One unit stays reserved for the terminator: with a room of 4, the output is full at length
    // 3.
    bool Full() const { return length + 1 >= room; }
    void Put(Ch c) {
        if (!Full()) out[length++] = c;
    }
    void Repeat(Ch c, int count) {
        for (int i = 0; i < count; ++i) Put(c);
    }
};

struct Conversion {
    bool left = false, zero = false, plus = false, space = false, alt = false;
    int width = 0;
    // -1 means no precision was given, which differs from 0: `%.0s` prints nothing, while `%s`
    // prints the whole text.
    int precision = -1;
    enum Length { kDefault, kShort, kChar, kLong, kLongLong, kSize } length = kDefault;
};

// The limit is tested before the unit is read, so text printed with a precision needs no
// terminator within that many units. A negative precision reads up to the terminator.
template <typename Ch>
size_t TextLength(const Ch* text, int precision) {
    size_t n = 0;
    while ((precision < 0 || n < static_cast<size_t>(precision)) && text[n]) ++n;
    return n;
}

// Width is a minimum and never cuts text: "abc" with width 5 gets two spaces, before it or, when
// left-aligned, after it. The unit cast is lossless because callers pass either text of the
// output's own width or pure ASCII.
template <typename Ch, typename Src>
void PutPadded(Output<Ch>& out, const Conversion& conv, const Src* text, size_t length) {
    int pad = conv.width > static_cast<int>(length) ? conv.width - static_cast<int>(length) : 0;
    if (!conv.left) out.Repeat(Ch(' '), pad);
    for (size_t i = 0; i < length && !out.Full(); ++i) out.Put(static_cast<Ch>(text[i]));
    if (conv.left) out.Repeat(Ch(' '), pad);
}

// A string of the other width, converted in the ANSI code page in chunks so
// that nothing is allocated.
void PutConverted(Output<ZarnWChar>& out, const Conversion& conv, const char* text) {
    size_t length = TextLength(text, conv.precision);
    bool ascii = true;
    for (size_t i = 0; i < length; ++i) ascii = ascii && static_cast<unsigned char>(text[i]) < 0x80;
    // ASCII has the same values in both widths, so it needs no code page conversion and its final
    // length is already known for the padding.
    if (ascii) return PutPadded(out, conv, text, length);
    ZarnWChar chunk[256];
    size_t done = 0;
    Conversion plain;
    while (done < length && !out.Full()) {
        size_t take = length - done < 256 ? length - done : 256;
        // Never split a multi-byte sequence: end the chunk after an ASCII byte.
        while (take > 1 && done + take < length && static_cast<unsigned char>(text[done + take - 1]) >= 0x80) --take;
        int n = platform::AnsiToWide(text + done, static_cast<int>(take), chunk, 256);
        PutPadded(out, plain, chunk, static_cast<size_t>(n));
        done += take;
    }
}

void PutConverted(Output<char>& out, const Conversion& conv, const ZarnWChar* text) {
    size_t length = TextLength(text, conv.precision);
    bool ascii = true;
    for (size_t i = 0; i < length; ++i) ascii = ascii && text[i] < 0x80;
    if (ascii) return PutPadded(out, conv, text, length);
    char chunk[512];
    size_t done = 0;
    Conversion plain;
    while (done < length && !out.Full()) {
        // 128 units against 512 bytes leaves four bytes for each unit converted.
        size_t take = length - done < 128 ? length - done : 128;
        // A high surrogate at the end of a chunk waits for its partner in the next one, so a pair
        // at units 127 and 128 makes this chunk 127 long. The test applies only when more text
        // follows, where `take` is 128, so the loop still advances.
        if (done + take < length && text[done + take - 1] >= 0xD800 && text[done + take - 1] < 0xDC00) --take;
        int n = platform::WideToAnsi(text + done, static_cast<int>(take), chunk, sizeof chunk);
        PutPadded(out, plain, chunk, static_cast<size_t>(n));
        done += take;
    }
}

template <typename Ch>
void PutInteger(Output<Ch>& out, const Conversion& conv, uint64_t magnitude, bool negative, unsigned base, bool upper) {
    // Digits are produced lowest first and written out in reverse at the end. The longest case, a
    // 64-bit value in octal, takes 22.
    char digits[32];
    int count = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do {
        digits[count++] = set[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    // An explicit precision of 0 prints the value 0 as no digits at all.
    if (conv.precision == 0 && count == 1 && digits[0] == '0') count = 0;
    int zeros = conv.precision > count ? conv.precision - count : 0;
    char sign = negative ? '-' : conv.plus ? '+' : conv.space ? ' ' : 0;
    const char* prefix = (conv.alt && base == 16) ? (upper ? "0X" : "0x") : "";
    int body = count + zeros + (sign ? 1 : 0) + static_cast<int>(strlen(prefix));
    int pad = conv.width > body ? conv.width - body : 0;
    // Zero padding gives way to left alignment and to a precision: 42 under `%06d` is 000042, but
    // under `%06.3d` it is three spaces and 042.
    bool zeroPad = conv.zero && !conv.left && conv.precision < 0;
    if (!conv.left && !zeroPad) out.Repeat(Ch(' '), pad);
    // Sign and prefix come before the padding zeros, so -42 under `%06d` gives -00042 and 255
    // under `%#06x` gives 0x00ff.
    if (sign) out.Put(Ch(sign));
    for (const char* p = prefix; *p; ++p) out.Put(Ch(*p));
    if (zeroPad) out.Repeat(Ch('0'), pad);
    out.Repeat(Ch('0'), zeros);
    while (count > 0) out.Put(Ch(digits[--count]));
    if (conv.left) out.Repeat(Ch(' '), pad);
}

// The result counts the units actually stored, not the length the full text would have had. The
// log writers rely on this when they add it to the line pointer to append the message after the
// prefix.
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
        // The position of the percent sign is kept so that an unknown conversion can be shown as
        // written.
        const Ch* start = p++;
        Conversion conv;
        // Flags may come in any order or repeat. A leading 0 is taken here as a flag, so `%08d`
        // means zero padding with width 8.
        for (;; ++p) {
            if (*p == Ch('-')) conv.left = true;
            else if (*p == Ch('0')) conv.zero = true;
            else if (*p == Ch('+')) conv.plus = true;
            else if (*p == Ch(' ')) conv.space = true;
            else if (*p == Ch('#')) conv.alt = true;
            else break;
        }
        if (*p == Ch('*')) {
            conv.width = va_arg(args, int);
            // A negative starred width asks for left alignment: -6 acts like `%-6d`.
            if (conv.width < 0) {
                conv.left = true;
                conv.width = -conv.width;
            }
            ++p;
        } else {
            while (*p >= Ch('0') && *p <= Ch('9')) conv.width = conv.width * 10 + (*p++ - Ch('0'));
        }
        if (*p == Ch('.')) {
            ++p;
            // A dot without digits means precision 0. A negative starred precision acts as if none
            // had been given, since the helpers test for values below zero.
            conv.precision = 0;
            if (*p == Ch('*')) {
                conv.precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= Ch('0') && *p <= Ch('9')) conv.precision = conv.precision * 10 + (*p++ - Ch('0'));
            }
        }
        // The h and l prefixes serve two purposes: they size integers, and for strings they fix
        // the argument's width whatever the format's own width is.
        bool forceNarrow = false, forceWide = false;
        if (*p == Ch('h')) {
            ++p;
            conv.length = Conversion::kShort;
            forceNarrow = true;
            if (*p == Ch('h')) {
                ++p;
                conv.length = Conversion::kChar;
            }
        } else if (*p == Ch('l')) {
            ++p;
            conv.length = Conversion::kLong;
            forceWide = true;
            if (*p == Ch('l')) {
                ++p;
                conv.length = Conversion::kLongLong;
            }
        } else if (*p == Ch('z')) {
            ++p;
            conv.length = Conversion::kSize;
        } else if (p[0] == Ch('I') && p[1] == Ch('6') && p[2] == Ch('4')) {
            // The comparisons above stop at the first mismatch, so a format that ends right after
            // `%I` is not read past its terminator.
            p += 3;
            conv.length = Conversion::kLongLong;
        }
        Ch conversion = *p;
        switch (conversion) {
            case Ch('d'):
            case Ch('i'): {
                int64_t value;
                if (conv.length == Conversion::kLongLong) value = va_arg(args, long long);
                else if (conv.length == Conversion::kSize) value = static_cast<int64_t>(va_arg(args, ptrdiff_t));
                else if (conv.length == Conversion::kLong) value = va_arg(args, long);
                else value = va_arg(args, int);
                // Variadic calls pass short and char values as int, so they are read as int and
                // then narrowed: 300 under `%hhd` prints 44.
                if (conv.length == Conversion::kShort) value = static_cast<short>(value);
                if (conv.length == Conversion::kChar) value = static_cast<signed char>(value);
                // Negating in unsigned arithmetic keeps the lowest 64-bit value defined, giving a
                // magnitude of 2 to the power 63.
                uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
                PutInteger(out, conv, magnitude, value < 0, 10, false);
                break;
            }
            case Ch('u'):
            case Ch('x'):
            case Ch('X'):
            case Ch('o'): {
                uint64_t value;
                if (conv.length == Conversion::kLongLong) value = va_arg(args, unsigned long long);
                else if (conv.length == Conversion::kSize) value = va_arg(args, size_t);
                else if (conv.length == Conversion::kLong) value = va_arg(args, unsigned long);
                else value = va_arg(args, unsigned int);
                if (conv.length == Conversion::kShort) value = static_cast<unsigned short>(value);
                if (conv.length == Conversion::kChar) value = static_cast<unsigned char>(value);
                unsigned base = conversion == Ch('o') ? 8 : conversion == Ch('u') ? 10 : 16;
                PutInteger(out, conv, value, false, base, conversion == Ch('X'));
                break;
            }
            case Ch('p'): {
                Conversion pointer = conv;
                pointer.alt = false;
                pointer.zero = true;
                // Two hex digits for each byte, replacing any width in the format: 8 digits for
                // 32-bit pointers and 16 for 64-bit ones.
                pointer.width = static_cast<int>(2 * sizeof(void*));
                PutInteger(out, pointer, reinterpret_cast<uintptr_t>(va_arg(args, void*)), false, 16, true);
                break;
            }
            case Ch('c'): {
                Ch c = static_cast<Ch>(va_arg(args, int));
                PutPadded(out, conv, &c, 1);
                break;
            }
            case Ch('s'):
            case Ch('S'): {
                // `own` means the argument has the same unit width as the format. It decides the
                // pointer type taken from the list, so a mismatched argument would be read with
                // the wrong unit size.
                bool own = conversion == Ch('s');
                if (forceNarrow) own = std::is_same_v<Ch, char>;
                if (forceWide) own = !std::is_same_v<Ch, char>;
                if (own) {
                    const Ch* text = va_arg(args, const Ch*);
                    static const Ch kNull[] = {Ch('('), Ch('n'), Ch('u'), Ch('l'), Ch('l'), Ch(')'), Ch(0)};
                    // The replacement text obeys width and precision like any other, so a null
                    // under `%.3s` prints "(nu".
                    if (!text) text = kNull;
                    PutPadded(out, conv, text, TextLength(text, conv.precision));
                } else {
                    const Other* text = va_arg(args, const Other*);
                    static const Other kNull[] = {Other('('), Other('n'), Other('u'), Other('l'),
                                                  Other('l'), Other(')'), Other(0)};
                    PutConverted(out, conv, text ? text : kNull);
                }
                break;
            }
            case Ch('%'):
                out.Put(Ch('%'));
                break;
            // No value is consumed here, so the next conversion reads the argument: `%q %d` with 5
            // prints "%q 5".
            default:
                // Unknown or cut-off conversion: show it as written.
                for (const Ch* q = start; q <= p && *q; ++q) out.Put(*q);
                // When the format ends inside a conversion, stepping back lets the loop's
                // increment land on the terminator instead of beyond it.
                if (!*p) --p;
                break;
        }
    }
    // Output never fills its last unit, so the terminator fits even after truncation.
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
