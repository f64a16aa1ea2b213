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
// The byte length of the whole narrow form of `text` under the current
// locale, without its terminator (wcstombs(NULL, text, 0)), or (size_t)-1
// when a character has no narrow form.  WideToLocale stops before a
// character that would pass its limit, so only this length tells whether a
// text fits whole.
size_t LocaleLength(const ZarnWChar* text);

// Sets the standard library's locale, all categories, to the user's default.
void SetUserDefaultLocale();

// Calendar time in seconds since 1970-01-01 UTC.
int64_t CalendarTime();

}  // namespace zarn::platform
