// A stand-in for the support library, for tests that need the network
// adapter to answer exactly: it is loaded under the support library's own
// file name, answers os_net_get_bitrate and os_net_get_ipinfo as the test
// sets them (recording what it was asked), and hands every other call to a
// copy of the real library that the test names.
#include <cstring>
#include <mutex>
#include <string>

#include "zarnlib_api.h"

#if defined(_WIN32)
#include <windows.h>
#define FAKE_API extern "C" __declspec(dllexport)
#else
#include <dlfcn.h>
#define FAKE_API extern "C" __attribute__((visibility("default")))
#endif

namespace {

std::mutex g_lock;
void* g_real = nullptr;

bool g_bitRateSet = false;
uint32_t g_bitRate = 0;
int g_bitRateResult = 0;
bool g_ipInfoSet = false;
NetIpInfo g_ipInfoReply{};
int g_ipInfoResult = 0;

// What the adapter handed over last.
constexpr size_t kNameRoom = 256;
char g_lastName[kNameRoom + 1] = {};
int g_lastNameLength = -2;  // -2: never asked; -1: no terminator within the room
NetIpInfo g_ipInfoReceived{};
int g_ipInfoCalls = 0;
int g_bitRateCalls = 0;

void* RealSymbol(const char* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_real) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(g_real), name));
#else
    return dlsym(g_real, name);
#endif
}

template <typename Fn>
Fn Real(const char* name) {
    return reinterpret_cast<Fn>(RealSymbol(name));
}

// Records the adapter name without reading past the adapter's buffer.
void RecordName(const char* name) {
    std::memset(g_lastName, 0, sizeof g_lastName);
    if (!name) {
        g_lastNameLength = -3;
        return;
    }
    size_t n = 0;
    while (n < kNameRoom && name[n]) ++n;
    std::memcpy(g_lastName, name, n);
    g_lastNameLength = n < kNameRoom ? static_cast<int>(n) : -1;
}

}  // namespace

// ---- Control interface of the stand-in ---------------------------------

// Opens the real library copy at `path` for the forwarded calls.
FAKE_API int FakeForwardTo(const char* path) {
    std::lock_guard<std::mutex> guard(g_lock);
#if defined(_WIN32)
    g_real = LoadLibraryA(path);
#else
    g_real = dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
    return g_real ? 0 : -1;
}

FAKE_API void FakeRelease() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_real) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(g_real));
#else
    dlclose(g_real);
#endif
    g_real = nullptr;
}

// os_net_get_bitrate answers `result` and, unless it is negative, the rate.
FAKE_API void FakeSetBitRate(uint32_t rate, int result) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_bitRateSet = true;
    g_bitRate = rate;
    g_bitRateResult = result;
}

// os_net_get_ipinfo answers `result` and, unless it is negative, the whole
// record `reply` (StructureSize excepted).
FAKE_API void FakeSetIpInfo(const NetIpInfo* reply, int result) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_ipInfoSet = true;
    std::memcpy(&g_ipInfoReply, reply, sizeof g_ipInfoReply);
    g_ipInfoResult = result;
}

// The adapter name of the last network call: copies it into `out` and
// returns its length, -1 when it was not terminated within 256 bytes, -2
// when no call came.
FAKE_API int FakeLastName(char* out, int size) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (out && size > 0) {
        size_t n = std::strlen(g_lastName) < static_cast<size_t>(size) - 1 ? std::strlen(g_lastName)
                                                                            : static_cast<size_t>(size) - 1;
        std::memcpy(out, g_lastName, n);
        out[n] = 0;
    }
    return g_lastNameLength;
}

// The record os_net_get_ipinfo last received, as it came in; returns the
// number of calls.
FAKE_API int FakeReceivedIpInfo(NetIpInfo* out) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (out) std::memcpy(out, &g_ipInfoReceived, sizeof g_ipInfoReceived);
    return g_ipInfoCalls;
}

FAKE_API int FakeBitRateCalls() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_bitRateCalls;
}

// ---- The support library's interface --------------------------------------

extern "C" {

ZARNLIB_API int ZARNWIMAX_CALL zarn_lib_open(const char* path, int flags, void** handle) {
    auto real = Real<decltype(&zarn_lib_open)>("zarn_lib_open");
    return real ? real(path, flags, handle) : -1;
}

ZARNLIB_API int ZARNWIMAX_CALL zarn_lib_symbol(void* handle, const char* name, void** function) {
    auto real = Real<decltype(&zarn_lib_symbol)>("zarn_lib_symbol");
    return real ? real(handle, name, function) : -1;
}

ZARNLIB_API int ZARNWIMAX_CALL zarn_lib_close(void* handle) {
    auto real = Real<decltype(&zarn_lib_close)>("zarn_lib_close");
    return real ? real(handle) : -1;
}

ZARNLIB_API int ZARNWIMAX_CALL zarn_get_modulefilename(void* module, ZarnWChar* buffer, int size) {
    auto real = Real<decltype(&zarn_get_modulefilename)>("zarn_get_modulefilename");
    return real ? real(module, buffer, size) : 0;
}

ZARNLIB_API int ZARNWIMAX_CALL zarn_get_privateprofilestring(const ZarnWChar* section, const ZarnWChar* key,
                                                             const ZarnWChar* defaultValue, ZarnWChar* buffer,
                                                             int size, const ZarnWChar* path) {
    auto real = Real<decltype(&zarn_get_privateprofilestring)>("zarn_get_privateprofilestring");
    return real ? real(section, key, defaultValue, buffer, size, path) : 0;
}

ZARNLIB_API int ZARNWIMAX_CALL os_net_get_ipinfo(const char* name, NetIpInfo* info) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        RecordName(name);
        ++g_ipInfoCalls;
        if (info) std::memcpy(&g_ipInfoReceived, info, sizeof g_ipInfoReceived);
        if (g_ipInfoSet) {
            if (g_ipInfoResult >= 0 && info) {
                uint32_t size = info->StructureSize;
                std::memcpy(info, &g_ipInfoReply, sizeof *info);
                info->StructureSize = size;
            }
            return g_ipInfoResult;
        }
    }
    auto real = Real<decltype(&os_net_get_ipinfo)>("os_net_get_ipinfo");
    return real ? real(name, info) : -1;
}

ZARNLIB_API int ZARNWIMAX_CALL os_net_get_bitrate(const char* name, uint32_t* bitRate) {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        RecordName(name);
        ++g_bitRateCalls;
        if (g_bitRateSet) {
            if (g_bitRateResult >= 0 && bitRate) *bitRate = g_bitRate;
            return g_bitRateResult;
        }
    }
    auto real = Real<decltype(&os_net_get_bitrate)>("os_net_get_bitrate");
    return real ? real(name, bitRate) : -1;
}

}  // extern "C"
