/* The part of the C library's <stdio.h> the examples use, as the Windows C
 * runtime (msvcrt.dll) exports it: for building them against Microsoft's ABI
 * without Microsoft's headers. */
#ifndef ZARN_MSVC_STDIO_H
#define ZARN_MSVC_STDIO_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
__declspec(dllimport) int __cdecl printf(const char* format, ...);
__declspec(dllimport) int __cdecl puts(const char* text);
#ifdef __cplusplus
}
#endif
#endif
