// Bounded text helpers: every copy knows the room of its destination and of
// its source, and always leaves the destination terminated.
#pragma once

#include <stddef.h>

#include "zarnwimax.h"

namespace zarn {

// Length of a text that may lack its terminator within `room` units.
template <typename Ch>
size_t BoundedLength(const Ch* text, size_t room) {
    size_t n = 0;
    while (n < room && text[n]) ++n;
    return n;
}

template <typename Ch>
size_t Length(const Ch* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Copies at most srcRoom units of src (up to its terminator) into dst, cut to
// dstRoom - 1 units, and terminates dst.  Returns the units copied.
template <typename Ch>
size_t CopyText(Ch* dst, size_t dstRoom, const Ch* src, size_t srcRoom = static_cast<size_t>(-1)) {
    if (dstRoom == 0) return 0;
    size_t n = 0;
    while (n + 1 < dstRoom && n < srcRoom && src[n]) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = Ch(0);
    return n;
}

template <typename Ch, size_t N>
size_t CopyText(Ch (&dst)[N], const Ch* src, size_t srcRoom = static_cast<size_t>(-1)) {
    return CopyText(dst, N, src, srcRoom);
}

template <typename Ch, size_t N, size_t M>
size_t CopyField(Ch (&dst)[N], const Ch (&src)[M]) {
    return CopyText(dst, N, src, M);
}

template <typename Ch>
bool TextEquals(const Ch* a, const Ch* b) {
    size_t i = 0;
    for (; a[i] && a[i] == b[i]; ++i) {
    }
    return a[i] == b[i];
}

}  // namespace zarn
