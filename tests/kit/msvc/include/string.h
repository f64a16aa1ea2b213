/* The part of the C library's <string.h> the examples use, as msvcrt.dll
 * exports it. */
#ifndef ZARN_MSVC_STRING_H
#define ZARN_MSVC_STRING_H
#include <stddef.h>
#ifdef __cplusplus
extern "C" {
#endif
__declspec(dllimport) void* __cdecl memset(void* destination, int value, size_t count);
__declspec(dllimport) void* __cdecl memcpy(void* destination, const void* source, size_t count);
__declspec(dllimport) int __cdecl memcmp(const void* left, const void* right, size_t count);
__declspec(dllimport) char* __cdecl strpbrk(const char* text, const char* characters);
#ifdef __cplusplus
}
#endif
#endif
