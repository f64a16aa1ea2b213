// Windows services behind the platform interface.
#include "platform.h"

#include <windows.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace zarn::platform {
namespace {
std::atomic<DebugOutputObserver> g_observer{nullptr};
}

void SetDebugOutputObserver(DebugOutputObserver observer) { g_observer.store(observer); }

void DebugOutputW(const ZarnWChar* text) {
    if (auto observer = g_observer.load()) observer(text, nullptr);
    DWORD saved = ::GetLastError();
    ::OutputDebugStringW(reinterpret_cast<const wchar_t*>(text));
    ::SetLastError(saved);
}

void DebugOutputA(const char* text) {
    if (auto observer = g_observer.load()) observer(nullptr, text);
    DWORD saved = ::GetLastError();
    ::OutputDebugStringA(text);
    ::SetLastError(saved);
}

LocalTime GetLocalTime() {
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    return LocalTime{st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds};
}

uint32_t CurrentThreadId() { return ::GetCurrentThreadId(); }
uint32_t LastError() { return ::GetLastError(); }
void SetLastError(uint32_t error) { ::SetLastError(error); }

int AnsiToWide(const char* text, int length, ZarnWChar* out, int room) {
    if (room <= 0 || length == 0) return 0;
    return ::MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<wchar_t*>(out), room);
}

int WideToAnsi(const ZarnWChar* text, int length, char* out, int room) {
    if (room <= 0 || length == 0) return 0;
    return ::WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<const wchar_t*>(text), length, out, room, nullptr,
                                 nullptr);
}

size_t LocaleToWide(ZarnWChar* out, const char* text, size_t room) {
    return std::mbstowcs(reinterpret_cast<wchar_t*>(out), text, room);
}

size_t WideToLocale(char* out, const ZarnWChar* text, size_t room) {
    return std::wcstombs(out, reinterpret_cast<const wchar_t*>(text), room);
}

// Converted, then read back as the narrow file functions read it, and
// compared with the original: a round trip that holds whatever the code
// page (the flags that refuse best-fit characters are not allowed with a
// UTF-8 code page).  Each unit of an exact form takes at least one byte, so
// a text with no fewer units than the room cannot fit.
bool NarrowPath(const ZarnWChar* text, size_t length, char* out, size_t room) {
    constexpr size_t kReadBackRoom = 1024;
    if (room == 0) return false;
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(text);
    bool exact = length < room && length <= kReadBackRoom;
    int narrowLength = 0;
    if (exact && length > 0) {
        narrowLength = ::WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), out,
                                             static_cast<int>(room - 1), nullptr, nullptr);
        exact = narrowLength > 0;
    }
    if (exact && length > 0) {
        wchar_t readBack[kReadBackRoom];
        int readBackLength = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, out, narrowLength, readBack,
                                                   static_cast<int>(kReadBackRoom));
        exact = readBackLength == static_cast<int>(length) &&
                std::memcmp(readBack, wide, length * sizeof(wchar_t)) == 0;
    }
    if (!exact) {
        std::memset(out, 0, room);
        return false;
    }
    out[narrowLength] = 0;
    return true;
}

void SetUserDefaultLocale() { std::setlocale(LC_ALL, ""); }

int64_t CalendarTime() { return static_cast<int64_t>(_time64(nullptr)); }

}  // namespace zarn::platform
