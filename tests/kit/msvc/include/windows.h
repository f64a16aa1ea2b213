/* The part of the Windows API the examples use, declared as kernel32.dll
 * exports it (stdcall): for building them against Microsoft's ABI without
 * Microsoft's headers. */
#ifndef ZARN_MSVC_WINDOWS_H
#define ZARN_MSVC_WINDOWS_H
#ifdef __cplusplus
extern "C" {
#endif
#define WINAPI __stdcall
typedef int BOOL;
typedef unsigned long DWORD;
typedef const char* LPCSTR;
typedef struct HINSTANCE__* HMODULE;
typedef int(WINAPI* FARPROC)(void);
__declspec(dllimport) HMODULE WINAPI LoadLibraryA(LPCSTR name);
__declspec(dllimport) FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
__declspec(dllimport) BOOL WINAPI FreeLibrary(HMODULE module);
__declspec(dllimport) DWORD WINAPI GetLastError(void);
__declspec(dllimport) void WINAPI Sleep(DWORD milliseconds);
#ifdef __cplusplus
}
#endif
#endif
