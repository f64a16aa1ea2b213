// The support library on Windows: the loader, the module file name, profile
// files and the IP helper API.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "zarnlib_api.h"

extern "C" {

namespace {

// A drive path ("C:\\...") or a UNC path ("\\\\server\\...").
bool IsFullPath(const char* path) {
    // The tests run left to right and stop at the first mismatch, so a string shorter than three
    // characters is not read past its terminator. "C:\x.dll" passes; "C:x.dll" does not, since it
    // is relative to the drive's current directory.
    bool drive = ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
                 (path[2] == '\\' || path[2] == '/');
    return drive || (path[0] == '\\' && path[1] == '\\');
}

}  // namespace

// A library named by its full path has the DLLs it depends on looked for in
// its own directory first, not in the host's current directory.
ZARNLIB_API int ZARNWIMAX_CALL zarn_lib_open(const char* path, int /*flags*/, void** handle) {
    if (!handle) return -1;
    *handle = nullptr;
    // The altered search order is defined only for absolute paths, so other names take the plain
    // LoadLibraryA search. A null path skips both and ends as -1 with a null handle.
    if (path) {
        *handle = IsFullPath(path) ? ::LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                                   : ::LoadLibraryA(path);
    }
    return *handle ? 0 : -1;
}

ZARNLIB_API int ZARNWIMAX_CALL zarn_lib_symbol(void* handle, const char* name, void** function) {
    if (!function) return -1;
    *function = nullptr;
    // The output is already null here, so a failed lookup cannot leave the caller holding an old
    // pointer.
    if (!handle || !name) return -1;
    *function = reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle), name));
    return *function ? 0 : -1;
}

ZARNLIB_API int ZARNWIMAX_CALL zarn_lib_close(void* handle) {
    if (!handle) return -1;
    // FreeLibrary drops one reference, so the module stays mapped while other loads of it are
    // outstanding. Its nonzero success becomes 0 here.
    return ::FreeLibrary(static_cast<HMODULE>(handle)) ? 0 : -1;
}

ZARNLIB_API int ZARNWIMAX_CALL zarn_get_modulefilename(void* module, ZarnWChar* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    DWORD n = ::GetModuleFileNameW(static_cast<HMODULE>(module), reinterpret_cast<wchar_t*>(buffer),
                                   static_cast<DWORD>(size));
    // Keeps the text terminated even when the path fills the whole buffer.
    buffer[size - 1] = 0;
    return static_cast<int>(n);
}

ZARNLIB_API int ZARNWIMAX_CALL zarn_get_privateprofilestring(const ZarnWChar* section, const ZarnWChar* key,
                                                             const ZarnWChar* defaultValue, ZarnWChar* buffer,
                                                             int size, const ZarnWChar* path) {
    if (!buffer || size <= 0) return 0;
    // A null section or key is passed through: the API then returns a list of section or key names
    // separated by nulls instead of one value.
    return static_cast<int>(::GetPrivateProfileStringW(
        reinterpret_cast<const wchar_t*>(section), reinterpret_cast<const wchar_t*>(key),
        reinterpret_cast<const wchar_t*>(defaultValue), reinterpret_cast<wchar_t*>(buffer),
        static_cast<DWORD>(size), reinterpret_cast<const wchar_t*>(path)));
}

}  // extern "C"

namespace {

// Converts the wide name to the ANSI code page, so `name` must be in that encoding; the comparison
// is case-sensitive.
bool SameName(const wchar_t* wide, const char* name) {
    if (!wide) return false;
    char narrow[512] = {};
    ::WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow - 1, nullptr, nullptr);
    return std::strcmp(narrow, name) == 0;
}

// The adapters with their unicast addresses, gateways and DNS servers.
std::vector<unsigned char> QueryAdapters() {
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    // On overflow the API stores the needed size in `size`, which the next pass allocates.
    // Retrying covers adapters that appear between calls; any other error gives an empty buffer.
    for (int attempt = 0; attempt < 4; ++attempt) {
        buffer.resize(size);
        ULONG rc = ::GetAdaptersAddresses(AF_INET, GAA_FLAG_INCLUDE_GATEWAYS, nullptr,
                                          reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        // The list's links point into this same storage, so the vector may be moved but not
        // copied.
        if (rc == ERROR_SUCCESS) return buffer;
        if (rc != ERROR_BUFFER_OVERFLOW) break;
    }
    return {};
}

// The result points into `buffer`, which the caller must keep alive while using it. The first
// adapter matching by friendly name, description or adapter name wins.
const IP_ADAPTER_ADDRESSES* FindAdapter(const std::vector<unsigned char>& buffer, const char* name) {
    if (buffer.empty() || !name) return nullptr;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); a; a = a->Next) {
        if (SameName(a->FriendlyName, name) || SameName(a->Description, name) ||
            (a->AdapterName && std::strcmp(a->AdapterName, name) == 0))
            return a;
    }
    return nullptr;
}

// Leaves `text` untouched for a null or non-IPv4 address. The address is in network order, so b[0]
// is the leftmost number.
void PutAddress(char (&text)[128], const SOCKADDR* address) {
    if (!address || address->sa_family != AF_INET) return;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(
        &reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

}  // namespace

extern "C" {

// Values the adapter lacks are not written, so those fields keep what the caller put there.
ZARNLIB_API int ZARNWIMAX_CALL os_net_get_ipinfo(const char* name, NetIpInfo* info) {
    if (!info) return -1;
    std::vector<unsigned char> buffer = QueryAdapters();
    const IP_ADAPTER_ADDRESSES* adapter = FindAdapter(buffer, name);
    if (!adapter) return -1;
    std::memcpy(info->MacAddress, adapter->PhysicalAddress,
                adapter->PhysicalAddressLength < 6 ? adapter->PhysicalAddressLength : 6);
    if (auto* unicast = adapter->FirstUnicastAddress) {
        PutAddress(info->IpAddress, unicast->Address.lpSockaddr);
        unsigned prefix = unicast->OnLinkPrefixLength;
        // A prefix of 24 shifts by 8, giving 0xFFFFFF00, printed as 255.255.255.0. Zero is handled
        // apart because shifting a 32-bit value by 32 is undefined; prefixes above 32 count as 32.
        unsigned long mask = prefix == 0 ? 0 : 0xFFFFFFFFul << (32 - (prefix > 32 ? 32 : prefix));
        std::snprintf(info->SubnetMask, sizeof info->SubnetMask, "%lu.%lu.%lu.%lu", (mask >> 24) & 0xFF,
                      (mask >> 16) & 0xFF, (mask >> 8) & 0xFF, mask & 0xFF);
    }
    if (auto* gateway = adapter->FirstGatewayAddress) PutAddress(info->Gateway, gateway->Address.lpSockaddr);
    PutAddress(info->DhcpServer, adapter->Dhcpv4Server.lpSockaddr);
    // Only the first two DNS servers in the list are reported.
    if (auto* dns = adapter->FirstDnsServerAddress) {
        PutAddress(info->ExtraAddress1, dns->Address.lpSockaddr);
        if (dns->Next) PutAddress(info->ExtraAddress2, dns->Next->Address.lpSockaddr);
    }
    info->ExtraValue = adapter->IfIndex;
    return 0;
}

ZARNLIB_API int ZARNWIMAX_CALL os_net_get_bitrate(const char* name, uint32_t* bitRate) {
    if (!bitRate) return -1;
    std::vector<unsigned char> buffer = QueryAdapters();
    const IP_ADAPTER_ADDRESSES* adapter = FindAdapter(buffer, name);
    if (!adapter) return -1;
    // The speed is 64-bit bits per second and saturates: 10 Gbit/s is 10000000000, above
    // 4294967295, so it is reported as 0xFFFFFFFF.
    ULONG64 speed = adapter->TransmitLinkSpeed;
    *bitRate = speed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(speed);
    return 0;
}

}  // extern "C"
