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
typedef char* LPSTR;
typedef void* HANDLE;
#define MAX_PATH 260
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define ERROR_MOD_NOT_FOUND 126L
typedef struct HINSTANCE__* HMODULE;
typedef int(WINAPI* FARPROC)(void);
__declspec(dllimport) HMODULE WINAPI LoadLibraryA(LPCSTR name);
__declspec(dllimport) HMODULE WINAPI LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);
__declspec(dllimport) DWORD WINAPI GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part);
__declspec(dllimport) FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
__declspec(dllimport) BOOL WINAPI FreeLibrary(HMODULE module);
__declspec(dllimport) DWORD WINAPI GetLastError(void);
__declspec(dllimport) void WINAPI Sleep(DWORD milliseconds);
#ifdef __cplusplus
}
#endif
#endif
