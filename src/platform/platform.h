// The one place where the adapter reaches the operating system.  On Windows
// these are the real services; on Linux, stand-ins with the same meaning.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "zarnwimax.h"

namespace zarn::platform {

// Path separator of module file names, and the vendor SDK's file name.
#if defined(_WIN32)
constexpr ZarnWChar kPathSeparator = u'\\';
constexpr const char16_t* kVendorLibraryName = u"MTKWimaxSDK.dll";
#else
constexpr ZarnWChar kPathSeparator = u'/';
constexpr const char16_t* kVendorLibraryName = u"MTKWimaxSDK.so";
#endif

// Debugger output (OutputDebugStringW / OutputDebugStringA).  On Linux the
// text goes to the socket or file descriptor named by ZARN_DEBUG_OUTPUT_FD,
// as UTF-8, one message per datagram; without it, nowhere.
void DebugOutputW(const ZarnWChar* text);
void DebugOutputA(const char* text);

// In-process observer of every debugger-output message, for tests that need
// a line before the platform cuts or delivers it.  Not exported.
typedef void (*DebugOutputObserver)(const ZarnWChar* wide, const char* narrow);
void SetDebugOutputObserver(DebugOutputObserver observer);

struct LocalTime {
    int day, hour, minute, second, milliseconds;
};
LocalTime GetLocalTime();
uint32_t CurrentThreadId();
uint32_t LastError();
void SetLastError(uint32_t error);

// Conversions in the system's ANSI code page (MultiByteToWideChar /
// WideCharToMultiByte with CP_ACP; UTF-8 on Linux).  `length` is the number
// of source units to convert, or -1 for "up to and including the
// terminator".  Return the number of units written (0 on failure), never
// more than `room`; the output is not terminated unless the source's
// terminator was converted.
int AnsiToWide(const char* text, int length, ZarnWChar* out, int room);
int WideToAnsi(const ZarnWChar* text, int length, char* out, int room);

// Conversions under the standard library's current locale (mbstowcs /
// wcstombs).  Convert at most `room` units, like the standard functions;
// return the count converted or (size_t)-1.
size_t LocaleToWide(ZarnWChar* out, const char* text, size_t room);
size_t WideToLocale(char* out, const ZarnWChar* text, size_t room);

// The narrow form of a path that is to be opened: the form which the
// system's narrow file functions read back as exactly this path (on Windows
// the ANSI code page; on Linux UTF-8, the encoding in which the support
// library gives module names).  Writes the whole form of text[0..length)
// and its terminator into out[0..room) and returns true.  Returns false,
// with out[0..room) cleared, when the form and its terminator do not fit, or
// when a character has no exact form: a character the code page lacks,
// which a conversion would replace by a default character or by a
// look-alike (a fullwidth letter by its ASCII letter, a division slash by a
// separator), or an unpaired surrogate.  Such a path, cut or substituted,
// could name another file.
bool NarrowPath(const ZarnWChar* text, size_t length, char* out, size_t room);

// Sets the standard library's locale, all categories, to the user's default.
void SetUserDefaultLocale();

// Calendar time in seconds since 1970-01-01 UTC.
int64_t CalendarTime();

}  // namespace zarn::platform
