/*
 * zarnwimax.h - the connection manager's view of the WiMAX device adapter
 * zarnwimaxformtk: exported functions, host records, callback types and
 * result codes.  Usable from C (C11) and C++.
 *
 * Every record is little-endian with the byte offsets checked at the end of
 * this file.  Texts are UTF-16 (ZarnWChar), zero-terminated, in fixed arrays
 * whose room counts characters with the terminator, unless a field is narrow
 * (char).  Every function uses the cdecl calling convention.
 */
#ifndef ZARNWIMAX_H
#define ZARNWIMAX_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define ZARNWIMAX_CALL __cdecl
#else
#define ZARNWIMAX_CALL
#endif

#ifdef __cplusplus
typedef char16_t ZarnWChar;
#define ZARNWIMAX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
typedef uint16_t ZarnWChar;
#define ZARNWIMAX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* ---- Result codes ------------------------------------------------------ */

typedef int32_t ZarnResult;

#define ZARNWIMAX_OK                ((ZarnResult)0)
#define ZARNWIMAX_ERR_NOT_SUPPORTED ((ZarnResult)0x677707D3) /* 2003 */
#define ZARNWIMAX_ERR_INVALID_PARAM ((ZarnResult)0x677707DA) /* 2010 */
#define ZARNWIMAX_ERR_2013          ((ZarnResult)0x677707DD)
#define ZARNWIMAX_ERR_FAILED        ((ZarnResult)0x67772EE1) /* 12001 */
#define ZARNWIMAX_ERR_12003         ((ZarnResult)0x67772EE3)
#define ZARNWIMAX_ERR_12004         ((ZarnResult)0x67772EE4)
#define ZARNWIMAX_ERR_12007         ((ZarnResult)0x67772EE7)
#define ZARNWIMAX_ERR_12010         ((ZarnResult)0x67772EEA)
#define ZARNWIMAX_ERR_12012         ((ZarnResult)0x67772EEC)

/* ---- Logging ------------------------------------------------------------ */

#define ZARNWIMAX_LOG_LEVEL_DETAIL 1u
#define ZARNWIMAX_LOG_LEVEL_ERROR  4u
#define ZARNWIMAX_LOG_LEVEL_TRACE  8u
#define ZARNWIMAX_LOG_MASK_DEFAULT 15u
/* Sink values: the debugger output, or nowhere. */
#define ZARNWIMAX_LOG_SINK_DEBUGGER ((intptr_t)-1)
#define ZARNWIMAX_LOG_SINK_NONE     ((intptr_t)0)

/* ---- Shared records ----------------------------------------------------- */

/* Device identity: the first argument of most functions. */
typedef struct ZarnDeviceID {
    uint32_t StructureSize; /* 28 */
    uint32_t Reserved1;
    uint32_t Reserved2;
    uint8_t  DeviceIndex;
    uint8_t  Padding[3];
    uint32_t SdkVersion;    /* (major << 8) | minor */
    uint32_t Reserved3;     /* 1 */
    uint32_t HostContext;   /* the host's own 32-bit value */
} ZarnDeviceID;

/* A name and version pair of the adapter or of a device component. */
typedef struct ZarnVersionInfo {
    uint32_t  StructureSize;
    ZarnWChar Name[256];
    ZarnWChar Version[256];
} ZarnVersionInfo;

/* ---- Device control ----------------------------------------------------- */

typedef struct ZarnDeviceListEntry {
    uint32_t  StructureSize; /* 524 */
    uint8_t   DeviceIndex;
    uint8_t   Padding1;
    ZarnWChar DeviceName[256]; /* the network adapter's name */
    uint8_t   Padding2[2];
    uint32_t  Reserved;
} ZarnDeviceListEntry;

/* Host device status values of ZarnWiMaxGetDeviceStatus and status events. */
#define ZARNWIMAX_DEVICE_STATUS_CONNECTED 7u

/* ---- Network list and connection ------------------------------------------ */

typedef struct ZarnNetworkListEntry {
    uint32_t  StructureSize; /* 296 */
    ZarnWChar NspName[130];
    uint32_t  PreambleIndex;
    uint8_t   RSSI;          /* code 0..83: -123 dBm .. -40 dBm */
    uint8_t   CINR;          /* code 0..63: -10 dB .. 53 dB */
    uint8_t   Padding1[2];
    uint32_t  CenterFrequency;
    uint32_t  BsAttribute;
    uint32_t  NetworkKind;   /* 0 listed, 3 the connected operator */
    uint8_t   BSID[6];
    uint8_t   Padding2[6];
} ZarnNetworkListEntry;

#define ZARNWIMAX_MAX_NETWORKS 20

typedef struct ZarnConnectedNspInfo {
    uint32_t  StructureSize; /* 548 */
    ZarnWChar NspName[258];
    uint32_t  PreambleIndex;
    uint32_t  CurrentFlag;
    uint8_t   RSSI;
    uint8_t   CINR;
    uint8_t   Padding1[2];
    uint32_t  NetworkKind;
    uint8_t   BSID[6];
    uint8_t   Padding2[6];
} ZarnConnectedNspInfo;

typedef struct ZarnConnectParameters {
    uint32_t  EapValue1;
    uint32_t  EapSwitch1;
    uint32_t  EapValue2;
    uint32_t  EapValue3;
    uint32_t  EapSwitch2;
    uint32_t  AutoProvSwitch; /* non-zero: the device's own identity is used */
    uint32_t  EapSwitch3;
    uint32_t  EapSwitch4;
    ZarnWChar LoginId[128];
    ZarnWChar EapText1[128];
    ZarnWChar EapText2[256];
    ZarnWChar EapText3[128];
    uint32_t  EapSwitch5;
    ZarnWChar EapText4[256];
    ZarnWChar EapText5[256];
    uint32_t  EapSwitch6;
    ZarnWChar EapText6[256];
    ZarnWChar EapText7[256];
    ZarnWChar EapText8[128];
} ZarnConnectParameters;

typedef struct ZarnAutoProvInfo {
    uint32_t  EapValue1;
    ZarnWChar LoginId[256];
    ZarnWChar EapText1[256];
    uint32_t  EapValue2;
    ZarnWChar EapText4[256];
    ZarnWChar EapText5[256];
    ZarnWChar EapText2[256];
    ZarnWChar EapText6[256];
    ZarnWChar EapText8[256];
    ZarnWChar EapText3[256];
} ZarnAutoProvInfo;

typedef struct ZarnProfileInfo {
    uint32_t  StructureSize; /* 520 */
    uint32_t  ProfileId;
    ZarnWChar ProfileName[256];
} ZarnProfileInfo;

/* ---- Link and device information ------------------------------------------ */

typedef struct ZarnLinkStatusInfo {
    uint32_t  StructureSize; /* 1304 */
    uint32_t  CenterFrequency;
    uint8_t   RSSI;
    uint8_t   CINR;
    uint8_t   TxPower;       /* code 0..254: 0.5 dB steps above -84 dBm */
    uint8_t   BSID[6];
    uint8_t   Padding1;
    ZarnWChar ULMCS[256];
    ZarnWChar DLMCS[256];
    ZarnWChar NapName[128];
    uint8_t   Padding2[2];
    uint32_t  PreambleIndex;
} ZarnLinkStatusInfo;

typedef struct ZarnDeviceInfo {
    uint32_t        StructureSize; /* 5668 */
    ZarnVersionInfo Versions[4];   /* 0 hardware, 1 software */
    uint8_t         MacAddress[6];
    ZarnWChar       DeviceText[256];
    uint8_t         Padding[2];
    uint32_t        ExtraTextPresent;
    ZarnWChar       ExtraText[512];
    uint32_t        CapabilityCode;
} ZarnDeviceInfo;

typedef struct ZarnLinkStatistics {
    uint32_t StructureSize; /* 48 */
    uint32_t Padding;
    uint64_t Counter1;
    uint64_t Counter2;
    uint64_t Counter3;
    uint64_t Counter4;
    uint32_t LinkSpeed;     /* bit rate / 100 */
    uint32_t ConnectedTime; /* seconds */
} ZarnLinkStatistics;

typedef struct ZarnIPInfo {
    uint8_t  Reserved1[4];
    uint8_t  MacAddress[6];
    uint8_t  Reserved2[122];
    char     IpAddress[128];
    char     SubnetMask[128];
    char     Gateway[128];
    char     DhcpServer[128];
    char     ExtraAddress1[128];
    char     ExtraAddress2[128];
    uint32_t ExtraValue;
} ZarnIPInfo;

typedef struct ZarnDeviceRoamingInterface {
    uint32_t  StructureSize; /* 1292 */
    uint32_t  InterfaceCode; /* 4099 */
    ZarnWChar MacText[256];
    char      IpAddress[64];
    char      SubnetMask[64];
    char      Gateway[64];
    char      ExtraAddress1[580];
} ZarnDeviceRoamingInterface;

/* ---- Maintenance ------------------------------------------------------------ */

#define ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA 1u
#define ZARNWIMAX_IMAGE_TYPE_DOWNLOAD    14u
#define ZARNWIMAX_IMAGE_PATH_MAX         260
#define ZARNWIMAX_CUSTOM_DATA_SIZE       10240u

typedef struct ZarnDownloadImageInfo {
    uint32_t  Reserved;
    uint32_t  imageType;
    ZarnWChar imagePath[ZARNWIMAX_IMAGE_PATH_MAX];
} ZarnDownloadImageInfo;

typedef struct ZarnDownloadProgress {
    uint32_t ProgressValue0;
    uint32_t ProgressValue1;
} ZarnDownloadProgress;

/* ---- Host callbacks ------------------------------------------------------------ */

typedef void (ZARNWIMAX_CALL *ZarnDeviceStatusChangeCallback)(ZarnDeviceID* device, uint32_t status,
                                                             uint32_t reserved, uint32_t detail);
typedef void (ZARNWIMAX_CALL *ZarnDeviceInsertRemoveCallback)(ZarnDeviceID* device, uint32_t flag);
typedef void (ZARNWIMAX_CALL *ZarnConnectToNetworkCallback)(ZarnDeviceID* device, uint32_t result);
typedef void (ZARNWIMAX_CALL *ZarnDisconnectToNetworkCallback)(ZarnDeviceID* device, uint32_t result);
typedef void (ZARNWIMAX_CALL *ZarnPowerManagementCallback)(ZarnDeviceID* device, uint32_t value);
typedef void (ZARNWIMAX_CALL *ZarnDriverInstallUninstallCallback)(void);

/* ---- Exported functions ------------------------------------------------------------ */

int        ZARNWIMAX_CALL ZarnSetLog(uint32_t mask, intptr_t sink);

ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKQueryInfo(ZarnVersionInfo* info);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKInit(void* first, void* second);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKUninit(void);

ZarnResult ZARNWIMAX_CALL ZarnWiMaxAPIOpen(ZarnDeviceID* device);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxAPIClose(ZarnDeviceID* device);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxAPIGetCurrentDeviceID(ZarnDeviceID* out);

ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetListDevice(ZarnDeviceID* device, ZarnDeviceListEntry* list, uint32_t* count);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxDeviceOpen(ZarnDeviceID* device);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxDeviceClose(ZarnDeviceID* device);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxControlPower(ZarnDeviceID* device, uint32_t state);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetDeviceStatus(ZarnDeviceID* device, uint32_t* status, void* reserved);

ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetNetworkList(ZarnDeviceID* device, ZarnNetworkListEntry* entries, uint32_t* count);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetConnectedNSP(ZarnDeviceID* device, ZarnConnectedNspInfo* info);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSetConnectParamters(ZarnDeviceID* device, const ZarnConnectParameters* params);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetProfileList(ZarnDeviceID* device, ZarnProfileInfo* profiles, uint32_t* count);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSetSelectProfile(ZarnDeviceID* device, uint32_t profile);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxConnectToNetwork(ZarnDeviceID* device, const ZarnWChar* nspName);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxDisconnectFromNetwork(ZarnDeviceID* device);

ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetLinkStatus(ZarnDeviceID* device, ZarnLinkStatusInfo* info);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetDeviceInformation(ZarnDeviceID* device, ZarnDeviceInfo* info);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetStatistics(ZarnDeviceID* device, ZarnLinkStatistics* stats);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetLinkSpeed(ZarnDeviceID* device, uint32_t* linkSpeed);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetIPInfo(ZarnDeviceID* device, ZarnIPInfo* ipInfo);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetFXMLVersion(void* first, void* second, void* third);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetISOVersion(ZarnDeviceID* device, ZarnWChar* isoVersion, uint32_t* isoVersionCode);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetAutoProvInfo(ZarnDeviceID* device, ZarnAutoProvInfo* info);
ZarnResult ZARNWIMAX_CALL ZarnWiMAXGetDeviceRoamingInterface(ZarnDeviceID* device, ZarnDeviceRoamingInterface* info);

ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDeviceStatusChange(ZarnDeviceID* device, ZarnDeviceStatusChangeCallback cb);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDeviceInsertRemove(ZarnDeviceID* device, ZarnDeviceInsertRemoveCallback cb);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeConnectToNetwork(ZarnDeviceID* device, ZarnConnectToNetworkCallback cb);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDisconnectToNetwork(ZarnDeviceID* device, ZarnDisconnectToNetworkCallback cb);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeControlPowerManagement(ZarnDeviceID* device, ZarnPowerManagementCallback cb);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange(ZarnDriverInstallUninstallCallback cb);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDeviceStatusChange(ZarnDeviceID* device);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDeviceInsertRemove(ZarnDeviceID* device);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeConnectToNetwork(ZarnDeviceID* device);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDisconnectToNetwork(ZarnDeviceID* device);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeControlPowerManagement(ZarnDeviceID* device);

ZarnResult ZARNWIMAX_CALL ZarnWiMaxCmdDownloadImage(ZarnDeviceID* device, const ZarnDownloadImageInfo* info);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetDownloadProgress(ZarnDeviceID* device, ZarnDownloadProgress* progress);
ZarnResult ZARNWIMAX_CALL ZarnWiMaxWriteCustomData(ZarnDeviceID* device, uint32_t second, const void* data, uint32_t fourth);

/*
 * ZarnWiMaxSetMRUScanParam(unsigned int count, unsigned int value) is exported
 * under the platform's decorated name of "int f(unsigned int, unsigned int)";
 * bind it by that name.
 */
#if defined(_WIN32)
#define ZARNWIMAX_MRU_SCAN_PARAM_EXPORT "?ZarnWiMaxSetMRUScanParam@@YAHII@Z"
#else
#define ZARNWIMAX_MRU_SCAN_PARAM_EXPORT "_Z24ZarnWiMaxSetMRUScanParamjj"
#endif
typedef int (ZARNWIMAX_CALL *ZarnSetMRUScanParamFn)(unsigned int count, unsigned int value);

/* The 35 functions this adapter answers with ZARNWIMAX_ERR_NOT_SUPPORTED take
 * any arguments; a host binds them by name (see the export list). */

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- Layout checks: every offset is part of the interface ------------------------------ */

#define ZARNWIMAX_CHECK_SIZE(type, size) \
    ZARNWIMAX_STATIC_ASSERT(sizeof(type) == (size), #type " must be " #size " bytes")
#define ZARNWIMAX_CHECK_OFFSET(type, field, offset) \
    ZARNWIMAX_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " must be at " #offset)

ZARNWIMAX_STATIC_ASSERT(sizeof(ZarnWChar) == 2, "texts are UTF-16");

ZARNWIMAX_CHECK_SIZE(ZarnDeviceID, 28);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceID, Reserved1, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceID, Reserved2, 8);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceID, DeviceIndex, 12);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceID, SdkVersion, 16);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceID, Reserved3, 20);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceID, HostContext, 24);

ZARNWIMAX_CHECK_SIZE(ZarnVersionInfo, 1028);
ZARNWIMAX_CHECK_OFFSET(ZarnVersionInfo, Name, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnVersionInfo, Version, 516);

ZARNWIMAX_CHECK_SIZE(ZarnDeviceListEntry, 524);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceListEntry, DeviceIndex, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceListEntry, DeviceName, 6);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceListEntry, Reserved, 520);

ZARNWIMAX_CHECK_SIZE(ZarnNetworkListEntry, 296);
ZARNWIMAX_CHECK_OFFSET(ZarnNetworkListEntry, NspName, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnNetworkListEntry, PreambleIndex, 264);
ZARNWIMAX_CHECK_OFFSET(ZarnNetworkListEntry, RSSI, 268);
ZARNWIMAX_CHECK_OFFSET(ZarnNetworkListEntry, CINR, 269);
ZARNWIMAX_CHECK_OFFSET(ZarnNetworkListEntry, CenterFrequency, 272);
ZARNWIMAX_CHECK_OFFSET(ZarnNetworkListEntry, BsAttribute, 276);
ZARNWIMAX_CHECK_OFFSET(ZarnNetworkListEntry, NetworkKind, 280);
ZARNWIMAX_CHECK_OFFSET(ZarnNetworkListEntry, BSID, 284);

ZARNWIMAX_CHECK_SIZE(ZarnConnectedNspInfo, 548);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectedNspInfo, NspName, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectedNspInfo, PreambleIndex, 520);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectedNspInfo, CurrentFlag, 524);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectedNspInfo, RSSI, 528);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectedNspInfo, CINR, 529);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectedNspInfo, NetworkKind, 532);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectedNspInfo, BSID, 536);

ZARNWIMAX_CHECK_SIZE(ZarnConnectParameters, 3624);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapSwitch1, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapValue2, 8);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapValue3, 12);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapSwitch2, 16);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, AutoProvSwitch, 20);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapSwitch3, 24);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapSwitch4, 28);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, LoginId, 32);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapText1, 288);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapText2, 544);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapText3, 1056);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapSwitch5, 1312);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapText4, 1316);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapText5, 1828);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapSwitch6, 2340);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapText6, 2344);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapText7, 2856);
ZARNWIMAX_CHECK_OFFSET(ZarnConnectParameters, EapText8, 3368);

ZARNWIMAX_CHECK_SIZE(ZarnAutoProvInfo, 4104);
ZARNWIMAX_CHECK_OFFSET(ZarnAutoProvInfo, LoginId, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnAutoProvInfo, EapText1, 516);
ZARNWIMAX_CHECK_OFFSET(ZarnAutoProvInfo, EapValue2, 1028);
ZARNWIMAX_CHECK_OFFSET(ZarnAutoProvInfo, EapText4, 1032);
ZARNWIMAX_CHECK_OFFSET(ZarnAutoProvInfo, EapText5, 1544);
ZARNWIMAX_CHECK_OFFSET(ZarnAutoProvInfo, EapText2, 2056);
ZARNWIMAX_CHECK_OFFSET(ZarnAutoProvInfo, EapText6, 2568);
ZARNWIMAX_CHECK_OFFSET(ZarnAutoProvInfo, EapText8, 3080);
ZARNWIMAX_CHECK_OFFSET(ZarnAutoProvInfo, EapText3, 3592);

ZARNWIMAX_CHECK_SIZE(ZarnProfileInfo, 520);
ZARNWIMAX_CHECK_OFFSET(ZarnProfileInfo, ProfileId, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnProfileInfo, ProfileName, 8);

ZARNWIMAX_CHECK_SIZE(ZarnLinkStatusInfo, 1304);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatusInfo, CenterFrequency, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatusInfo, RSSI, 8);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatusInfo, CINR, 9);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatusInfo, TxPower, 10);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatusInfo, BSID, 11);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatusInfo, ULMCS, 18);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatusInfo, DLMCS, 530);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatusInfo, NapName, 1042);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatusInfo, PreambleIndex, 1300);

ZARNWIMAX_CHECK_SIZE(ZarnDeviceInfo, 5668);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceInfo, Versions, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceInfo, MacAddress, 4116);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceInfo, DeviceText, 4122);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceInfo, ExtraTextPresent, 4636);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceInfo, ExtraText, 4640);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceInfo, CapabilityCode, 5664);

ZARNWIMAX_CHECK_SIZE(ZarnLinkStatistics, 48);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatistics, Counter1, 8);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatistics, Counter2, 16);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatistics, Counter3, 24);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatistics, Counter4, 32);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatistics, LinkSpeed, 40);
ZARNWIMAX_CHECK_OFFSET(ZarnLinkStatistics, ConnectedTime, 44);

ZARNWIMAX_CHECK_SIZE(ZarnIPInfo, 904);
ZARNWIMAX_CHECK_OFFSET(ZarnIPInfo, MacAddress, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnIPInfo, IpAddress, 132);
ZARNWIMAX_CHECK_OFFSET(ZarnIPInfo, SubnetMask, 260);
ZARNWIMAX_CHECK_OFFSET(ZarnIPInfo, Gateway, 388);
ZARNWIMAX_CHECK_OFFSET(ZarnIPInfo, DhcpServer, 516);
ZARNWIMAX_CHECK_OFFSET(ZarnIPInfo, ExtraAddress1, 644);
ZARNWIMAX_CHECK_OFFSET(ZarnIPInfo, ExtraAddress2, 772);
ZARNWIMAX_CHECK_OFFSET(ZarnIPInfo, ExtraValue, 900);

ZARNWIMAX_CHECK_SIZE(ZarnDeviceRoamingInterface, 1292);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceRoamingInterface, InterfaceCode, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceRoamingInterface, MacText, 8);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceRoamingInterface, IpAddress, 520);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceRoamingInterface, SubnetMask, 584);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceRoamingInterface, Gateway, 648);
ZARNWIMAX_CHECK_OFFSET(ZarnDeviceRoamingInterface, ExtraAddress1, 712);

ZARNWIMAX_CHECK_SIZE(ZarnDownloadImageInfo, 8 + 2 * ZARNWIMAX_IMAGE_PATH_MAX);
ZARNWIMAX_CHECK_OFFSET(ZarnDownloadImageInfo, imageType, 4);
ZARNWIMAX_CHECK_OFFSET(ZarnDownloadImageInfo, imagePath, 8);

ZARNWIMAX_CHECK_SIZE(ZarnDownloadProgress, 8);
ZARNWIMAX_CHECK_OFFSET(ZarnDownloadProgress, ProgressValue1, 4);

#endif /* ZARNWIMAX_H */
