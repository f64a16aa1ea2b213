// Bounded printf-style formatting into fixed buffers, for narrow (char) and
// wide (UTF-16) formats.  The conversions follow the Windows C library: in a
// wide format %s takes a wide string and %S a narrow one; in a narrow format
// %s takes a narrow string and %S a wide one (%hs and %ls name the width
// explicitly).  Supported: flags - 0 + space #, width and precision (digits
// or *), lengths h hh l ll z I64, conversions d i u x X o c s S p %.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#include "zarnwimax.h"

namespace zarn {

// Writes at most room - 1 units and a terminator (nothing when room is 0);
// returns the number of units written before the terminator.
size_t FormatV(char* out, size_t room, const char* format, va_list args);
size_t FormatV(ZarnWChar* out, size_t room, const ZarnWChar* format, va_list args);

size_t Format(char* out, size_t room, const char* format, ...);
size_t Format(ZarnWChar* out, size_t room, const ZarnWChar* format, ...);

}  // namespace zarn
