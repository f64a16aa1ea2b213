// The support library on Linux: dlopen/dlsym/dladdr, and the network
// adapters from getifaddrs, /proc/net/route and /sys/class/net.
#include <dlfcn.h>
#include <ifaddrs.h>
#include <limits.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "utf.h"
#include "zarnlib_api.h"

namespace {

struct Interface {
    bool found = false;
    bool hasMac = false;
    uint8_t mac[6] = {};
    bool hasIpv4 = false;
    in_addr address{};
    in_addr netmask{};
    unsigned index = 0;
};

Interface FindInterface(const char* name) {
    Interface result;
    if (!name || !*name) return result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return result;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name || std::strcmp(a->ifa_name, name) != 0) continue;
        result.found = true;
        if (!a->ifa_addr) continue;
        if (a->ifa_addr->sa_family == AF_INET && !result.hasIpv4) {
            result.hasIpv4 = true;
            result.address = reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr;
            if (a->ifa_netmask) result.netmask = reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr;
        } else if (a->ifa_addr->sa_family == AF_PACKET) {
            auto* link = reinterpret_cast<sockaddr_ll*>(a->ifa_addr);
            if (link->sll_halen >= 6) {
                std::memcpy(result.mac, link->sll_addr, 6);
                result.hasMac = true;
            }
        }
    }
    freeifaddrs(list);
    result.index = if_nametoindex(name);
    return result;
}

void PutAddress(char (&text)[128], in_addr address) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&address);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
}

// The default gateway of the interface, from the kernel's routing table.
bool FindGateway(const char* name, in_addr& gateway) {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string iface, destination, via;
        fields >> iface >> destination >> via;
        if (iface == name && destination == "00000000") {
            unsigned long value = std::strtoul(via.c_str(), nullptr, 16);
            gateway.s_addr = static_cast<in_addr_t>(value);  // the table is in network order
            return true;
        }
    }
    return false;
}

// The file mapped at `address`, from /proc/self/maps: the path the kernel
// resolved when the file was mapped.  Empty when there is none, or when the
// path shown no longer names the mapped file (deleted, replaced, or shown
// escaped).
std::string MappedFile(const void* address) {
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return {};
    const uintptr_t target = reinterpret_cast<uintptr_t>(address);
    std::string found;
    char* line = nullptr;
    size_t room = 0;
    while (getline(&line, &room, maps) > 0) {
        unsigned long long start = 0, end = 0, offset = 0, inode = 0;
        unsigned major = 0, minor = 0;
        int pathAt = 0;
        if (std::sscanf(line, "%llx-%llx %*s %llx %x:%x %llu %n", &start, &end, &offset, &major, &minor, &inode,
                        &pathAt) < 6)
            continue;
        if (target < start || target >= end) continue;
        std::string path(line + pathAt);
        while (!path.empty() && path.back() == '\n') path.pop_back();
        struct stat file {};
        if (inode != 0 && !path.empty() && path[0] == '/' && stat(path.c_str(), &file) == 0 &&
            file.st_ino == inode && file.st_dev == makedev(major, minor))
            found = path;
        break;
    }
    std::free(line);
    std::fclose(maps);
    return found;
}

}  // namespace

extern "C" {

ZARNLIB_API int zarn_lib_open(const char* path, int /*flags*/, void** handle) {
    if (!handle) return -1;
    *handle = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
    return *handle ? 0 : -1;
}

ZARNLIB_API int zarn_lib_symbol(void* handle, const char* name, void** function) {
    if (!function) return -1;
    *function = nullptr;
    if (!handle || !name) return -1;
    *function = dlsym(handle, name);
    return *function ? 0 : -1;
}

ZARNLIB_API int zarn_lib_close(void* handle) {
    if (!handle) return -1;
    return dlclose(handle) == 0 ? 0 : -1;
}

// The module is named by any address inside it; null names the program.
// The path is the one the module was loaded from, absolute: a module
// loaded by a relative name is looked up in the kernel's record of its
// mapping, never resolved against the current directory, which the host may
// have changed since.  A path that is not well-formed UTF-8 has no name to
// give (a substitute character in place of a byte would name another
// directory): the name is then empty, as for an address inside no module.
ZARNLIB_API int zarn_get_modulefilename(void* module, ZarnWChar* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    std::string path;
    Dl_info info{};
    if (module) {
        // An address inside no module names nothing, as a stale handle does.
        if (dladdr(module, &info) && info.dli_fname && *info.dli_fname) {
            path = info.dli_fname[0] == '/' ? std::string(info.dli_fname) : MappedFile(module);
        }
    } else {
        char self[PATH_MAX] = {};
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) path.assign(self, static_cast<size_t>(n));
    }
    std::u16string wide;
    if (!zarn::utf::ToUtf16Exact(path.data(), path.size(), wide)) return 0;
    size_t n = wide.size() < static_cast<size_t>(size) ? wide.size() : static_cast<size_t>(size) - 1;
    std::memcpy(buffer, wide.data(), n * sizeof(ZarnWChar));
    buffer[n] = 0;
    return static_cast<int>(n);
}

ZARNLIB_API int os_net_get_ipinfo(const char* name, NetIpInfo* info) {
    if (!info) return -1;
    Interface iface = FindInterface(name);
    if (!iface.found) return -1;
    if (iface.hasMac) std::memcpy(info->MacAddress, iface.mac, 6);
    if (iface.hasIpv4) {
        PutAddress(info->IpAddress, iface.address);
        PutAddress(info->SubnetMask, iface.netmask);
    }
    in_addr gateway{};
    if (FindGateway(name, gateway)) PutAddress(info->Gateway, gateway);
    info->ExtraValue = iface.index;
    return 0;
}

// The link speed the kernel reports, in bits per second; an interface
// without one (such as lo) has 0.
ZARNLIB_API int os_net_get_bitrate(const char* name, uint32_t* bitRate) {
    if (!bitRate) return -1;
    if (!FindInterface(name).found) return -1;
    *bitRate = 0;
    std::ifstream speedFile(std::string("/sys/class/net/") + name + "/speed");
    long long megabits = 0;
    if (speedFile >> megabits && megabits > 0) {
        unsigned long long bits = static_cast<unsigned long long>(megabits) * 1000000ull;
        *bitRate = bits > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bits);
    }
    return 0;
}

}  // extern "C"
