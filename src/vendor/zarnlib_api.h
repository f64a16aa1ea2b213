// The maker's support library zarnlib (zarnlib.dll / zarnlib.so), as the
// adapter calls it.  Every function is cdecl and returns int.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "zarnwimax.h"

#if defined(_WIN32)
#if defined(ZARNLIB_BUILDING)
#define ZARNLIB_API __declspec(dllexport)
#else
#define ZARNLIB_API __declspec(dllimport)
#endif
#else
#define ZARNLIB_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// IP information of one network adapter, filled by os_net_get_ipinfo.
typedef struct NetIpInfo {
    uint32_t StructureSize;   // 784, set by the caller
    uint8_t  MacAddress[6];
    char     IpAddress[128];
    char     SubnetMask[128];
    char     Gateway[128];
    char     DhcpServer[128];
    char     ExtraAddress1[128];  // first DNS server
    char     ExtraAddress2[128];  // second DNS server
    uint8_t  Padding[2];
    uint32_t ExtraValue;          // interface index
} NetIpInfo;

ZARNLIB_API int ZARNWIMAX_CALL zarn_lib_open(const char* path, int flags, void** handle);
ZARNLIB_API int ZARNWIMAX_CALL zarn_lib_symbol(void* handle, const char* name, void** function);
ZARNLIB_API int ZARNWIMAX_CALL zarn_lib_close(void* handle);
ZARNLIB_API int ZARNWIMAX_CALL zarn_get_modulefilename(void* module, ZarnWChar* buffer, int size);
ZARNLIB_API int ZARNWIMAX_CALL zarn_get_privateprofilestring(const ZarnWChar* section, const ZarnWChar* key,
                                                             const ZarnWChar* defaultValue, ZarnWChar* buffer,
                                                             int size, const ZarnWChar* path);
ZARNLIB_API int ZARNWIMAX_CALL os_net_get_ipinfo(const char* name, NetIpInfo* info);
ZARNLIB_API int ZARNWIMAX_CALL os_net_get_bitrate(const char* name, uint32_t* bitRate);

#ifdef __cplusplus
}  // extern "C"
#endif

ZARNWIMAX_CHECK_SIZE(NetIpInfo, 784);
ZARNWIMAX_CHECK_OFFSET(NetIpInfo, MacAddress, 4);
ZARNWIMAX_CHECK_OFFSET(NetIpInfo, IpAddress, 10);
ZARNWIMAX_CHECK_OFFSET(NetIpInfo, SubnetMask, 138);
ZARNWIMAX_CHECK_OFFSET(NetIpInfo, Gateway, 266);
ZARNWIMAX_CHECK_OFFSET(NetIpInfo, DhcpServer, 394);
ZARNWIMAX_CHECK_OFFSET(NetIpInfo, ExtraAddress1, 522);
ZARNWIMAX_CHECK_OFFSET(NetIpInfo, ExtraAddress2, 650);
ZARNWIMAX_CHECK_OFFSET(NetIpInfo, ExtraValue, 780);
