/**
 * @file zarnwimax.h
 * @brief The connection manager's view of the WiMAX device adapter
 * zarnwimaxformtk: exported functions, host records, callback types, result
 * codes and the values the host reads.  Usable from C (C11) and C++.
 *
 * Every function uses the cdecl calling convention and is exported under its
 * plain name, except ZarnWiMaxSetMRUScanParam() (see
 * #ZARNWIMAX_MRU_SCAN_PARAM_EXPORT).  A host binds the exports by name
 * (GetProcAddress) or links the import library.
 *
 * Every record is little-endian with the byte offsets checked at the end of
 * this file.  Texts are UTF-16 (#ZarnWChar), zero-terminated, in fixed arrays
 * whose room counts characters with the terminator, unless a field is narrow
 * (char).  Records begin with a StructureSize that the adapter writes when it
 * fills the record and never checks on input.
 *
 * The adapter checks no call order: an export called before the one it
 * depends on reaches the vendor SDK as it is, or answers
 * #ZARNWIMAX_ERR_FAILED when the vendor SDK is not bound.  The host calls the
 * exports one at a time; callbacks arrive on the vendor SDK's own threads
 * (see @ref callbacks).
 *
 * Where a function passes on the vendor SDK's answer, the vendor's result is
 * translated as listed under @ref results; such functions name that "any code
 * of the vendor translation".
 */
#ifndef ZARNWIMAX_H
#define ZARNWIMAX_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
/** The calling convention of every export and callback: cdecl (the caller
 *  removes the arguments). */
#define ZARNWIMAX_CALL __cdecl
#else
#define ZARNWIMAX_CALL
#endif

/// @cond ZARNWIMAX_LANGUAGE
/* A compile-time check where the language has none of its own (C before
 * C11, C++98): an array type whose size is negative when the check fails. */
#define ZARNWIMAX_CHECK_NAME2(line) zarnwimax_layout_check_##line
#define ZARNWIMAX_CHECK_NAME(line) ZARNWIMAX_CHECK_NAME2(line)
#define ZARNWIMAX_ARRAY_ASSERT(cond) typedef char ZARNWIMAX_CHECK_NAME(__LINE__)[(cond) ? 1 : -1]
#ifdef __cplusplus
/* Microsoft's compiler has char16_t and static_assert in every mode since
 * 2015, whatever its __cplusplus reads. */
#if __cplusplus >= 201103L || (defined(_MSC_VER) && !defined(__clang__) && _MSC_VER >= 1900)
typedef char16_t ZarnWChar;
#define ZARNWIMAX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
typedef uint16_t ZarnWChar;
#define ZARNWIMAX_STATIC_ASSERT(cond, msg) ZARNWIMAX_ARRAY_ASSERT(cond)
#endif
extern "C" {
#else
/// @endcond
/** One UTF-16 code unit of a wide text (char16_t in C++11 and later). */
typedef uint16_t ZarnWChar;
/// @cond ZARNWIMAX_LANGUAGE
#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define ZARNWIMAX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#define ZARNWIMAX_STATIC_ASSERT(cond, msg) ZARNWIMAX_ARRAY_ASSERT(cond)
#endif
#endif
/// @endcond

/**
 * @defgroup results Result codes
 * @brief The 32-bit result of every export but ZarnSetLog().
 *
 * Success is 0; every failure has 0x6777 in its upper 16 bits and a decimal
 * number in its lower 16 bits (2003, 2010, 12001 ...).
 *
 * Where an export passes on the vendor SDK's answer (the "vendor translation"),
 * the vendor's raw result becomes:
 *
 * | Vendor result                  | Result code                    |
 * |--------------------------------|--------------------------------|
 * | 0                              | #ZARNWIMAX_OK                  |
 * | 1                              | #ZARNWIMAX_ERR_12003           |
 * | 2                              | #ZARNWIMAX_ERR_2013            |
 * | 3                              | #ZARNWIMAX_ERR_12007           |
 * | 4                              | #ZARNWIMAX_ERR_INVALID_PARAM   |
 * | 7                              | #ZARNWIMAX_ERR_12010           |
 * | 13                             | #ZARNWIMAX_ERR_12004           |
 * | 16                             | #ZARNWIMAX_ERR_12012           |
 * | any other value, and a vendor function the SDK lacks | #ZARNWIMAX_ERR_FAILED |
 *
 * The log shows the raw vendor value of every translation
 * ("__ZARNWIMAX_RETURN Return value = [n]").  The codes named by number carry
 * no other meaning in the adapter: what the vendor SDK meant by them is its own.
 * @{
 */

/** The type of every result code. */
typedef int32_t ZarnResult;

/// @cond ZARNWIMAX_LANGUAGE
/* A constant of a type: a cast that C++ compilers do not warn of. */
#ifdef __cplusplus
#define ZARNWIMAX_CONSTANT(type, value) (static_cast<type>(value))
#else
#define ZARNWIMAX_CONSTANT(type, value) ((type)(value))
#endif
/// @endcond

/** Success (vendor result 0). */
#define ZARNWIMAX_OK                ZARNWIMAX_CONSTANT(ZarnResult, 0)
/** 2003: the adapter does not implement the function (@ref not_supported), or
 *  ZarnWiMaxGetISOVersion() finds no configuration information. */
#define ZARNWIMAX_ERR_NOT_SUPPORTED ZARNWIMAX_CONSTANT(ZarnResult, 0x677707D3) /* 2003 */
/** 2010: a required argument is null or zero, or the vendor SDK refused the
 *  request as malformed (vendor result 4). */
#define ZARNWIMAX_ERR_INVALID_PARAM ZARNWIMAX_CONSTANT(ZarnResult, 0x677707DA) /* 2010 */
/** 2013: vendor result 2. */
#define ZARNWIMAX_ERR_2013          ZARNWIMAX_CONSTANT(ZarnResult, 0x677707DD)
/** 12001: general failure: the vendor SDK is not bound or lacks the function,
 *  the request found nothing to act on, or any vendor result without a code
 *  of its own. */
#define ZARNWIMAX_ERR_FAILED        ZARNWIMAX_CONSTANT(ZarnResult, 0x67772EE1) /* 12001 */
/** 12003: vendor result 1. */
#define ZARNWIMAX_ERR_12003         ZARNWIMAX_CONSTANT(ZarnResult, 0x67772EE3)
/** 12004: vendor result 13. */
#define ZARNWIMAX_ERR_12004         ZARNWIMAX_CONSTANT(ZarnResult, 0x67772EE4)
/** 12007: vendor result 3. */
#define ZARNWIMAX_ERR_12007         ZARNWIMAX_CONSTANT(ZarnResult, 0x67772EE7)
/** 12010: vendor result 7. */
#define ZARNWIMAX_ERR_12010         ZARNWIMAX_CONSTANT(ZarnResult, 0x67772EEA)
/** 12012: vendor result 16. */
#define ZARNWIMAX_ERR_12012         ZARNWIMAX_CONSTANT(ZarnResult, 0x67772EEC)

/** @} */

/**
 * @defgroup logging Logging
 * @brief The adapter's diagnostic log on the debugger output.
 *
 * Every export with a body writes "Enter function [name]." and
 * "Leave function [name]." lines, the raw vendor result of every call it
 * makes and the values it reads.  A line begins with
 * "[ZarnWiMaxForMTK]<level:last error>[thread][day hh:mm:ss ms] " (wide lines)
 * or "ZarnWiMaxForMTK<level:last error>[thread][day hh:mm:ss ms] " (narrow
 * lines).  A DBWIN listener (zarncm --log, or a debugger) shows the lines.
 * @{
 */

/** Values read from the vendor SDK and progress details. */
#define ZARNWIMAX_LOG_LEVEL_DETAIL 1u
/** Failures, every vendor result, configuration-file lookups. */
#define ZARNWIMAX_LOG_LEVEL_ERROR  4u
/** The enter and leave lines of every export. */
#define ZARNWIMAX_LOG_LEVEL_TRACE  8u
/** The mask the adapter starts with: every level. */
#define ZARNWIMAX_LOG_MASK_DEFAULT 15u
/** Sink: the debugger output (OutputDebugString); the default. */
#define ZARNWIMAX_LOG_SINK_DEBUGGER ZARNWIMAX_CONSTANT(intptr_t, -1)
/** Sink: nowhere.  Every other value delivers nowhere too. */
#define ZARNWIMAX_LOG_SINK_NONE     ZARNWIMAX_CONSTANT(intptr_t, 0)

/** @} */

/**
 * @defgroup values Device status and power values
 * @brief The values of device status and radio power that the host sees.
 *
 * ZarnWiMaxGetDeviceStatus() and the status callback
 * (#ZarnDeviceStatusChangeCallback) report the device status in one value
 * space.  They map the vendor's states differently: for the radio switched
 * off the query reports #ZARNWIMAX_DEVICE_STATUS_RADIO_OFF and the callback
 * #ZARNWIMAX_DEVICE_STATUS_RADIO_OFF_EVENT; for a state it does not know the
 * query reports #ZARNWIMAX_DEVICE_STATUS_NOT_READY and the callback
 * #ZARNWIMAX_DEVICE_STATUS_ERROR.
 * @{
 */

/** Not ready: the vendor's state 0; from ZarnWiMaxGetDeviceStatus() also a
 *  state it does not know, or none read. */
#define ZARNWIMAX_DEVICE_STATUS_NOT_READY       0u
/** Radio off (the vendor's state 1), as the status callback reports it. */
#define ZARNWIMAX_DEVICE_STATUS_RADIO_OFF_EVENT 1u
/** Radio off (the vendor's state 1), as ZarnWiMaxGetDeviceStatus() reports it. */
#define ZARNWIMAX_DEVICE_STATUS_RADIO_OFF       2u
/** Ready: the vendor's state 2, the radio on and no connection. */
#define ZARNWIMAX_DEVICE_STATUS_READY           4u
/** Connecting: the vendor's state 3. */
#define ZARNWIMAX_DEVICE_STATUS_CONNECTING      5u
/** Disconnecting: the vendor's state 4. */
#define ZARNWIMAX_DEVICE_STATUS_DISCONNECTING   6u
/** Connected: the vendor's state 5, a network connection is up. */
#define ZARNWIMAX_DEVICE_STATUS_CONNECTED       7u
/** Error: the vendor's state -1; from the status callback also a state it
 *  does not know. */
#define ZARNWIMAX_DEVICE_STATUS_ERROR           10u

/** Radio off: the state argument of ZarnWiMaxControlPower(), and the value
 *  of the power-management callback (#ZarnPowerManagementCallback). */
#define ZARNWIMAX_POWER_OFF 0u
/** Radio on: the state argument of ZarnWiMaxControlPower(), and the value
 *  of the power-management callback. */
#define ZARNWIMAX_POWER_ON  1u

/** @} */

/**
 * @defgroup records Host records
 * @brief The records exchanged with the adapter, by the functions that use them.
 * @{
 */

/** Device identity: the first argument of most functions.  Filled by
 *  ZarnWiMaxAPIOpen(); built anew for every callback.  The functions that take
 *  it only test it for null unless they say otherwise. */
typedef struct ZarnDeviceID {
    uint32_t StructureSize; ///< 28.
    uint32_t Reserved1;     ///< 0.
    uint32_t Reserved2;     ///< 0.
    uint8_t  DeviceIndex;   ///< 0 after ZarnWiMaxAPIOpen(); in a callback the device index of the event.
    uint8_t  Padding[3];    ///< Not written by ZarnWiMaxAPIOpen(); 0 in a callback.
    uint32_t SdkVersion;    ///< The vendor SDK's version: (major << 8) | minor.
    uint32_t Reserved3;     ///< 1.
    uint32_t HostContext;   ///< The host's own 32-bit value, kept by ZarnWiMaxAPIOpen() and handed back in every callback.
} ZarnDeviceID;

/** A name and version pair of the adapter or of a device component. */
typedef struct ZarnVersionInfo {
    uint32_t  StructureSize; ///< 1028 where ZarnWiMaxGetDeviceInformation() writes an entry; ZarnWiMaxSDKQueryInfo() leaves it.
    ZarnWChar Name[256];     ///< Name of the component.
    ZarnWChar Version[256];  ///< Its version text.
} ZarnVersionInfo;

/** One entry of the device list (ZarnWiMaxGetListDevice()). */
typedef struct ZarnDeviceListEntry {
    uint32_t  StructureSize;   ///< 524.
    uint8_t   DeviceIndex;     ///< The vendor's index of the device.
    uint8_t   Padding1;        ///< Not written.
    ZarnWChar DeviceName[256]; ///< The name of the modem's network adapter.
    uint8_t   Padding2[2];     ///< Not written.
    uint32_t  Reserved;        ///< 0.
} ZarnDeviceListEntry;

/** One base station of the network list (ZarnWiMaxGetNetworkList()). */
typedef struct ZarnNetworkListEntry {
    uint32_t  StructureSize;   ///< 296.
    ZarnWChar NspName[130];    ///< Operator name from MTKSdkConfig.ini, else the BSID as "00-1A-2B-3C-4D-5E"; what ZarnWiMaxConnectToNetwork() takes.
    uint32_t  PreambleIndex;   ///< The station's preamble index.
    uint8_t   RSSI;            ///< Signal code 0..83: code - 123 dBm (0: -123 dBm or less, 83: -40 dBm or more).
    uint8_t   CINR;            ///< CINR code 0..63: code - 10 dB (0: -10 dB or less, 63: 53 dB or more).
    uint8_t   Padding1[2];     ///< Not written.
    uint32_t  CenterFrequency; ///< As the vendor SDK reports it.
    uint32_t  BsAttribute;     ///< As the vendor SDK reports it.
    uint32_t  NetworkKind;     ///< 0 for a listed station; 3 for the entry that received the connected operator.
    uint8_t   BSID[6];         ///< The base station's identifier; its first three bytes name the operator.
    uint8_t   Padding2[6];     ///< Not written.
} ZarnNetworkListEntry;

/** The room ZarnWiMaxGetNetworkList() needs in the host's array. */
#define ZARNWIMAX_MAX_NETWORKS 20

/** The serving base station (ZarnWiMaxGetConnectedNSP()). */
typedef struct ZarnConnectedNspInfo {
    uint32_t  StructureSize; ///< 548.
    ZarnWChar NspName[258];  ///< Operator name, as in #ZarnNetworkListEntry; the room after its terminator is not written.
    uint32_t  PreambleIndex; ///< The station's preamble index.
    uint32_t  CurrentFlag;   ///< 1.
    uint8_t   RSSI;          ///< Signal code, as in #ZarnNetworkListEntry.
    uint8_t   CINR;          ///< CINR code, as in #ZarnNetworkListEntry.
    uint8_t   Padding1[2];   ///< Not written.
    uint32_t  NetworkKind;   ///< 3.
    uint8_t   BSID[6];       ///< The serving station's identifier.
    uint8_t   Padding2[6];   ///< Not written.
} ZarnConnectedNspInfo;

/** Authentication (EAP) settings for the next connection
 *  (ZarnWiMaxSetConnectParamters()).  The adapter hands every field to the
 *  vendor SDK, switches as 0 or 1; their meaning is the vendor SDK's.  Texts
 *  are cut to their room. */
typedef struct ZarnConnectParameters {
    uint32_t  EapValue1;      ///< Passed on; kept for ZarnWiMaxGetAutoProvInfo().
    uint32_t  EapSwitch1;     ///< Switch, zero for off.
    uint32_t  EapValue2;      ///< Passed on; kept.
    uint32_t  EapValue3;      ///< Passed on only.
    uint32_t  EapSwitch2;     ///< Switch, zero for off.
    uint32_t  AutoProvSwitch; ///< Non-zero: the device's own provisioned identity is used and nothing is kept.
    uint32_t  EapSwitch3;     ///< Switch, zero for off.
    uint32_t  EapSwitch4;     ///< Switch, zero for off.
    ZarnWChar LoginId[128];   ///< The login identity; kept.
    ZarnWChar EapText1[128];  ///< Passed on; kept.
    ZarnWChar EapText2[256];  ///< Passed on; kept.
    ZarnWChar EapText3[128];  ///< Passed on; kept.
    uint32_t  EapSwitch5;     ///< Switch, zero for off.
    ZarnWChar EapText4[256];  ///< Passed on; kept.
    ZarnWChar EapText5[256];  ///< Passed on; kept.
    uint32_t  EapSwitch6;     ///< Switch, zero for off.
    ZarnWChar EapText6[256];  ///< Passed on; kept.
    ZarnWChar EapText7[256];  ///< Passed on only.
    ZarnWChar EapText8[128];  ///< Passed on; kept.
} ZarnConnectParameters;

/** The provisioning identity in use (ZarnWiMaxGetAutoProvInfo()): the fields
 *  kept from #ZarnConnectParameters, under the same names. */
typedef struct ZarnAutoProvInfo {
    uint32_t  EapValue1;     ///< As set.
    ZarnWChar LoginId[256];  ///< As set, or the device's own login identity.
    ZarnWChar EapText1[256]; ///< As set.
    uint32_t  EapValue2;     ///< As set.
    ZarnWChar EapText4[256]; ///< As set.
    ZarnWChar EapText5[256]; ///< As set.
    ZarnWChar EapText2[256]; ///< As set.
    ZarnWChar EapText6[256]; ///< As set.
    ZarnWChar EapText8[256]; ///< As set.
    ZarnWChar EapText3[256]; ///< As set.
} ZarnAutoProvInfo;

/** A connection profile (ZarnWiMaxGetProfileList()). */
typedef struct ZarnProfileInfo {
    uint32_t  StructureSize;    ///< 520.
    uint32_t  ProfileId;        ///< 0.
    ZarnWChar ProfileName[256]; ///< "Unnamed Profile".
} ZarnProfileInfo;

/** The radio figures of the current link (ZarnWiMaxGetLinkStatus()). */
typedef struct ZarnLinkStatusInfo {
    uint32_t  StructureSize;   ///< 1304, written with the serving station's fields.
    uint32_t  CenterFrequency; ///< Serving station: as the vendor SDK reports it.
    uint8_t   RSSI;            ///< Link: signal code, as in #ZarnNetworkListEntry.
    uint8_t   CINR;            ///< Link: CINR code, as in #ZarnNetworkListEntry.
    uint8_t   TxPower;         ///< Serving station: transmit power code 0..254, code / 2 - 84 dBm.
    uint8_t   BSID[6];         ///< Serving station: its identifier.
    uint8_t   Padding1;        ///< Not written.
    ZarnWChar ULMCS[256];      ///< Link: name of the uplink modulation and coding, such as "16-QAM [CTC] 1/2".
    ZarnWChar DLMCS[256];      ///< Link: name of the downlink modulation and coding.
    ZarnWChar NapName[128];    ///< Serving station: operator name, as in #ZarnNetworkListEntry, cut to 127 characters.
    uint8_t   Padding2[2];     ///< Not written.
    uint32_t  PreambleIndex;   ///< Serving station: its preamble index.
} ZarnLinkStatusInfo;

/** The modem's identity (ZarnWiMaxGetDeviceInformation()). */
typedef struct ZarnDeviceInfo {
    uint32_t        StructureSize;    ///< 5668.
    ZarnVersionInfo Versions[4];      ///< 0: "hardware"; 1: "software", version "(software)Driver(driver)"; 2 and 3 not written.
    uint8_t         MacAddress[6];    ///< The modem's MAC address.
    ZarnWChar       DeviceText[256];  ///< First descriptive text of the vendor SDK.
    uint8_t         Padding[2];       ///< Not written.
    uint32_t        ExtraTextPresent; ///< 1.
    ZarnWChar       ExtraText[512];   ///< Second descriptive text of the vendor SDK.
    uint32_t        CapabilityCode;   ///< 0..15: numbers the combination of the vendor's four capability flags (0 none, 1..4 one, 5..10 two, 11..14 three, 15 all).
} ZarnDeviceInfo;

/** Traffic counters, link speed and connection time (ZarnWiMaxGetStatistics()). */
typedef struct ZarnLinkStatistics {
    uint32_t StructureSize; ///< 48.
    uint32_t Padding;       ///< Not written.
    uint64_t Counter1;      ///< Traffic counter, as the vendor SDK reports it.
    uint64_t Counter2;      ///< Traffic counter, as the vendor SDK reports it.
    uint64_t Counter3;      ///< Traffic counter (32 bits in the vendor SDK).
    uint64_t Counter4;      ///< Traffic counter (32 bits in the vendor SDK).
    uint32_t LinkSpeed;     ///< The network adapter's bit rate / 100; 1000000 when the system reports none.
    uint32_t ConnectedTime; ///< Seconds since the last connection came up; 0 before the first.
} ZarnLinkStatistics;

/** The IP settings of the modem's network adapter (ZarnWiMaxGetIPInfo()).
 *  Address texts are narrow, dotted IPv4 notation; "0.0.0.0" where the system
 *  gives none. */
typedef struct ZarnIPInfo {
    uint8_t  Reserved1[4];      ///< Not written.
    uint8_t  MacAddress[6];     ///< The network adapter's hardware address; zeros when unknown.
    uint8_t  Reserved2[122];    ///< Not written.
    char     IpAddress[128];    ///< IP address.
    char     SubnetMask[128];   ///< Subnet mask.
    char     Gateway[128];      ///< Gateway.
    char     DhcpServer[128];   ///< DHCP server.
    char     ExtraAddress1[128]; ///< Fifth address text of the support library.
    char     ExtraAddress2[128]; ///< Sixth address text of the support library.
    uint32_t ExtraValue;        ///< As the support library gives it.
} ZarnIPInfo;

/** The modem's network adapter for roaming (ZarnWiMAXGetDeviceRoamingInterface()). */
typedef struct ZarnDeviceRoamingInterface {
    uint32_t  StructureSize;      ///< 1292.
    uint32_t  InterfaceCode;      ///< 4099.
    ZarnWChar MacText[256];       ///< The MAC address as 12 lower-case hexadecimal digits.
    char      IpAddress[64];      ///< IP address (narrow).
    char      SubnetMask[64];     ///< Subnet mask (narrow).
    char      Gateway[64];        ///< Gateway (narrow).
    char      ExtraAddress1[580]; ///< The fifth address text (narrow), at the start of the area.
} ZarnDeviceRoamingInterface;

/** Image type: the path is written into the device's custom-data area. */
#define ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA 1u
/** Image type: the file is downloaded into the device. */
#define ZARNWIMAX_IMAGE_TYPE_DOWNLOAD    14u
/** The room of #ZarnDownloadImageInfo::imagePath, in characters. */
#define ZARNWIMAX_IMAGE_PATH_MAX         260
/** The size of a custom-data block (ZarnWiMaxWriteCustomData()), in bytes. */
#define ZARNWIMAX_CUSTOM_DATA_SIZE       10240u

/** An image for the device (ZarnWiMaxCmdDownloadImage()). */
typedef struct ZarnDownloadImageInfo {
    uint32_t  Reserved;                            ///< Not read.
    uint32_t  imageType;                           ///< #ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA or #ZARNWIMAX_IMAGE_TYPE_DOWNLOAD; other types do nothing.
    ZarnWChar imagePath[ZARNWIMAX_IMAGE_PATH_MAX]; ///< Full path of the image file, terminated within the array.
} ZarnDownloadImageInfo;

/** The progress of a download (ZarnWiMaxGetDownloadProgress()). */
typedef struct ZarnDownloadProgress {
    uint32_t ProgressValue0; ///< First progress value, as the vendor SDK reports it.
    uint32_t ProgressValue1; ///< Second progress value, as the vendor SDK reports it.
} ZarnDownloadProgress;

/** @} */

/**
 * @defgroup callbacks Host callbacks
 * @brief The functions a host subscribes to be told of events.
 *
 * A callback runs on whatever thread the vendor SDK reports the event from,
 * never on the host's calling thread, and may run while the host is inside an
 * export.  The #ZarnDeviceID it receives is built for the event and valid only
 * while the callback runs; its HostContext is the one given to
 * ZarnWiMaxAPIOpen().  The adapter ignores what a callback returns.  Each kind
 * holds one callback; a new subscription replaces it for the next event.
 * ZarnWiMaxSDKInit() forgets every subscription.
 * @{
 */

/**
 * @brief A change of the device status.
 * @param device    the device of the event (valid during the call only).
 * @param status    the new status, a ZARNWIMAX_DEVICE_STATUS_ value (@ref values).
 * @param reserved3 always 0.
 * @param detail    a detail of the change: 0, 1, 5 or 7.
 */
typedef void (ZARNWIMAX_CALL *ZarnDeviceStatusChangeCallback)(ZarnDeviceID* device, uint32_t status,
                                                             uint32_t reserved3, uint32_t detail);
/**
 * @brief A device inserted or removed.
 * @param device the device of the event (valid during the call only).
 * @param flag   0 when the vendor SDK reports 1, else 1.
 */
typedef void (ZARNWIMAX_CALL *ZarnDeviceInsertRemoveCallback)(ZarnDeviceID* device, uint32_t flag);
/**
 * @brief A connect event; the connect time of ZarnWiMaxGetStatistics() is
 *        stamped before the call when the device reads connected.
 * @param device the device of the event (valid during the call only).
 * @param result 0: the device reads connected (or its state could not be
 *               read); 1: it reads not connected.
 */
typedef void (ZARNWIMAX_CALL *ZarnConnectToNetworkCallback)(ZarnDeviceID* device, uint32_t result);
/**
 * @brief A disconnect event.
 * @param device the device of the event (valid during the call only).
 * @param result 1: the device reads not connected; 0: it still reads
 *               connected (or its state could not be read).
 */
typedef void (ZARNWIMAX_CALL *ZarnDisconnectToNetworkCallback)(ZarnDeviceID* device, uint32_t result);
/**
 * @brief The radio power, called on the host's own thread from inside
 *        ZarnWiMaxDeviceOpen() and ZarnWiMaxControlPower().
 * @param device the host's own record, as passed to that export.
 * @param value  #ZARNWIMAX_POWER_ON or #ZARNWIMAX_POWER_OFF.
 */
typedef void (ZARNWIMAX_CALL *ZarnPowerManagementCallback)(ZarnDeviceID* device, uint32_t value);
/** @brief Driver install and uninstall: recorded, never called. */
typedef void (ZARNWIMAX_CALL *ZarnDriverInstallUninstallCallback)(void);

/** @} */

/**
 * @defgroup lifecycle Logging, initialisation and API open
 * @brief Set-up and release of the adapter as a whole.
 * @{
 */

/**
 * @brief Sets the log mask and the log destination; takes effect for the next
 *        line.  May be called at any time, also before ZarnWiMaxSDKInit().
 * @param mask the levels to write, ZARNWIMAX_LOG_LEVEL_ bits (@ref logging); 0 writes nothing.
 * @param sink #ZARNWIMAX_LOG_SINK_DEBUGGER, or #ZARNWIMAX_LOG_SINK_NONE
 *             (any other value also delivers nowhere).
 * @return #ZARNWIMAX_OK, whatever the arguments.
 */
int        ZARNWIMAX_CALL ZarnSetLog(uint32_t mask, intptr_t sink);

/**
 * @brief Fills the adapter's own name and version ("MTK WiMAX", "1.6.2.0");
 *        needs no initialisation.
 * @param info receives Name and Version; StructureSize is left as it is.
 * @retval ZARNWIMAX_OK                filled.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p info is null.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKQueryInfo(ZarnVersionInfo* info);

/**
 * @brief Initialises the adapter: loads MTKWimaxSDK.dll from the adapter's own
 *        directory and creates the vendor SDK's instance.
 *
 * Forgets every subscription, the open record and the kept provisioning
 * identity; a second call without ZarnWiMaxSDKUninit() first releases what the
 * first one bound.  Call ZarnWiMaxSDKUninit() also after a failure.
 * @param reserved1 reserved for the host: any pointer but null; not read.
 * @param reserved2 reserved for the host; not read.
 * @retval ZARNWIMAX_OK                the vendor SDK is bound.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p reserved1 is null; nothing is done.
 * @retval ZARNWIMAX_ERR_FAILED        the vendor SDK cannot be bound: no
 *         MTKWimaxSDK.dll beside the adapter (or a path too long to load it
 *         from), no ZarnCreateInterface in it, no instance, or the instance
 *         failing to initialise; or no memory.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKInit(void* reserved1, void* reserved2);

/**
 * @brief Releases the vendor SDK's instance and library and the kept
 *        provisioning identity.  Subscriptions and the open record stay
 *        recorded; calling it twice is harmless.
 * @return #ZARNWIMAX_OK, always.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKUninit(void);

/**
 * @brief Opens the API: opens the vendor SDK and fills the host's device identity.
 * @param device in: the host's record, of which only HostContext is read;
 *        out on success: StructureSize 28, Reserved1 and Reserved2 0,
 *        DeviceIndex 0, SdkVersion (major << 8) | minor, Reserved3 1,
 *        HostContext unchanged.  Unchanged on failure.
 * @retval ZARNWIMAX_OK                the API is open; ZarnWiMaxAPIGetCurrentDeviceID() gives this record.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 * @retval ZARNWIMAX_ERR_FAILED        the vendor SDK is not bound (ZarnWiMaxSDKInit() not called or failed).
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxAPIOpen(ZarnDeviceID* device);

/**
 * @brief Closes the API: closes the vendor SDK (also when @p device is null)
 *        and forgets the open record; ZarnWiMaxAPIGetCurrentDeviceID() fails
 *        from then on.
 * @param device the host's record; not read.
 * @retval ZARNWIMAX_OK                closed.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null (the vendor SDK is closed all the same).
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxAPIClose(ZarnDeviceID* device);

/**
 * @brief Copies the record of the last successful ZarnWiMaxAPIOpen().
 * @param out receives the 28 bytes.
 * @retval ZARNWIMAX_OK                copied.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p out is null.
 * @retval ZARNWIMAX_ERR_FAILED        the API is not open: never opened, closed, or the last open failed.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxAPIGetCurrentDeviceID(ZarnDeviceID* out);

/** @} */

/**
 * @defgroup device Device control
 * @brief Listing, opening and closing the device, its radio and status.
 * @{
 */

/**
 * @brief Lists the devices the vendor SDK sees, each with the name of its
 *        network adapter.
 * @param device the host's record.
 * @param list   the host's array; entry i receives StructureSize 524,
 *               DeviceIndex, DeviceName and Reserved 0.
 * @param count  in: the room of @p list in entries (at most 65536 are used);
 *               out: the number of devices listed, never more than the room.
 * @retval ZARNWIMAX_OK                listed (possibly none).
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null; @p count is not touched.
 * @retval ZARNWIMAX_ERR_FAILED        the vendor SDK is not bound or lacks the list, or no memory; @p count is not touched.
 * @retval others                      the vendor's list call failed, any code of the vendor translation; @p count is 0.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetListDevice(ZarnDeviceID* device, ZarnDeviceListEntry* list, uint32_t* count);

/**
 * @brief Opens device 0.  On success the power-management callback, if one is
 *        subscribed, is told the radio power (#ZARNWIMAX_POWER_ON or
 *        #ZARNWIMAX_POWER_OFF) when the vendor SDK reports it.
 * @param device the host's record, handed to the power-management callback.
 * @retval ZARNWIMAX_OK                open.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxDeviceOpen(ZarnDeviceID* device);

/**
 * @brief Closes device 0.
 * @param device the host's record.
 * @retval ZARNWIMAX_OK                closed.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxDeviceClose(ZarnDeviceID* device);

/**
 * @brief Switches the radio on or off.  When the vendor SDK accepts, the
 *        power-management callback, if one is subscribed, is told the new
 *        power on the calling thread.
 * @param device the host's record, handed to the power-management callback.
 * @param state  #ZARNWIMAX_POWER_ON or #ZARNWIMAX_POWER_OFF; any other value
 *               reaches the vendor SDK as -1.
 * @retval ZARNWIMAX_OK                accepted.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxControlPower(ZarnDeviceID* device, uint32_t state);

/**
 * @brief Reads the device status.
 * @param device    the host's record.
 * @param status    receives a ZARNWIMAX_DEVICE_STATUS_ value (@ref values),
 *                  also when the vendor call fails
 *                  (#ZARNWIMAX_DEVICE_STATUS_NOT_READY if it wrote nothing).
 * @param reserved3 must not be null; not written.
 * @retval ZARNWIMAX_OK                read.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetDeviceStatus(ZarnDeviceID* device, uint32_t* status, void* reserved3);

/** @} */

/**
 * @defgroup network Networks and connection
 * @brief The network list, authentication, connect and disconnect.
 *
 * Base stations are named by operator through the section [NAPIDList] of
 * MTKSdkConfig.ini in the adapter's directory: the key is the first three
 * BSID bytes as six lower-case hexadecimal digits (001a2b), the value the
 * operator name.  A station without a name there is named by its BSID text
 * (00-1A-2B-3C-4D-5E).  The file is read at every call.
 * @{
 */

/**
 * @brief Lists the base stations in range, one entry each in the vendor SDK's
 *        order, and makes sure the connected operator is listed.
 *
 * When the device is connected and no entry carries the connected operator's
 * name, the last entry without a name (else entry 0; with an empty list a
 * new entry 0) takes its name, preamble index, CINR and NetworkKind 3.
 * @param device  the host's record.
 * @param entries the host's array, with room for #ZARNWIMAX_MAX_NETWORKS entries.
 * @param count   out only: the number of entries filled.
 * @retval ZARNWIMAX_OK                listed; also when the vendor list failed
 *         or was empty but the device is connected (then one entry).
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null; @p count is not touched.
 * @retval ZARNWIMAX_ERR_FAILED        no station in range or the vendor's list
 *         call failed, while not connected (@p count 0); or the vendor SDK is
 *         not bound or lacks the list, or no memory (@p count not touched).
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetNetworkList(ZarnDeviceID* device, ZarnNetworkListEntry* entries, uint32_t* count);

/**
 * @brief Reads the base station serving the device and its operator.
 * @param device the host's record.
 * @param info   receives every field on success; untouched on failure.
 * @retval ZARNWIMAX_OK                filled: the device is attached.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 * @retval others                      the vendor SDK reports no serving
 *         station (as when not connected), any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetConnectedNSP(ZarnDeviceID* device, ZarnConnectedNspInfo* info);

/**
 * @brief Hands the authentication settings for the next connection to the
 *        vendor SDK.  Unless AutoProvSwitch is set, the identity is also kept
 *        for ZarnWiMaxGetAutoProvInfo() (between ZarnWiMaxSDKInit() and
 *        ZarnWiMaxSDKUninit()), even when the vendor SDK refuses it.
 * @param device the host's record.
 * @param params the settings.
 * @retval ZARNWIMAX_OK                accepted.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null; nothing changes.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSetConnectParamters(ZarnDeviceID* device, const ZarnConnectParameters* params);

/**
 * @brief Lists the connection profiles: always the one fixed profile.
 * @param device   the host's record.
 * @param profiles receives profile 0 (ProfileId 0, "Unnamed Profile").
 * @param count    in: the room of @p profiles, at least 1; out: 1.
 * @retval ZARNWIMAX_OK                listed.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null or @p count is 0; nothing is written.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetProfileList(ZarnDeviceID* device, ZarnProfileInfo* profiles, uint32_t* count);

/**
 * @brief Selects a profile; nothing is stored, as there is only one.
 * @param device  the host's record.
 * @param profile any value but 0.
 * @retval ZARNWIMAX_OK                accepted.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null or @p profile is 0.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSetSelectProfile(ZarnDeviceID* device, uint32_t profile);

/**
 * @brief Connects to an operator: to the base station of that name with the
 *        strongest CINR (the first listed among equals), from a fresh list.
 *
 * The request returns when the vendor SDK has taken it; the connection comes
 * up later, as the status and connect callbacks and
 * ZarnWiMaxGetDeviceStatus() tell.
 * @param device  the host's record.
 * @param nspName the operator name exactly as the network list shows it
 *                (case and spaces count): for a station without an operator
 *                name, its BSID text.
 * @retval ZARNWIMAX_OK                requested.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 * @retval ZARNWIMAX_ERR_FAILED        no station of that name in range, no
 *         station at all, the vendor's list call failed, or the vendor SDK
 *         is not bound or lacks the list or the connect function.
 * @retval others                      the vendor SDK refused the request, any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxConnectToNetwork(ZarnDeviceID* device, const ZarnWChar* nspName);

/**
 * @brief Asks the vendor SDK to drop the connection; the disconnect and status
 *        callbacks tell when it is down.
 * @param device the host's record.
 * @retval ZARNWIMAX_OK                requested.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxDisconnectFromNetwork(ZarnDeviceID* device);

/** @} */

/**
 * @defgroup info Link and device information
 * @brief Link status, device identity, traffic, speed and addressing,
 *        versions and provisioning.
 * @{
 */

/**
 * @brief Reads the radio figures of the current link.
 *
 * The serving station's fields (StructureSize, CenterFrequency, TxPower,
 * BSID, NapName, PreambleIndex) are written when the vendor SDK reports the
 * station; the link's (RSSI, CINR, ULMCS, DLMCS) when it reports the link.
 * Fields not written keep what the host put there.
 * @param device the host's record.
 * @param info   receives the figures.
 * @retval ZARNWIMAX_OK                the link was read.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 * @retval others                      the vendor SDK reports no link (as
 *         when not connected), any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetLinkStatus(ZarnDeviceID* device, ZarnLinkStatusInfo* info);

/**
 * @brief Reads the modem's identity: versions, MAC address, descriptive texts
 *        and capability code.
 *
 * The identity fields are written when the vendor SDK reports them (the
 * hardware entry only when it also reports its configuration); CapabilityCode
 * when it reports the capabilities.  The result is that of the capability
 * query alone.
 * @param device the host's record.
 * @param info   receives the identity.
 * @retval ZARNWIMAX_OK                the capabilities were read.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetDeviceInformation(ZarnDeviceID* device, ZarnDeviceInfo* info);

/**
 * @brief Reads the traffic counters, the network adapter's link speed and the
 *        connection time.
 *
 * The connection time counts from the last connect event that found the
 * device connected while a connect callback was subscribed; a disconnect does
 * not reset it.
 * @param device the host's record; its DeviceIndex names the network adapter.
 * @param stats  receives every field on success; untouched on failure.
 * @retval ZARNWIMAX_OK                read.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetStatistics(ZarnDeviceID* device, ZarnLinkStatistics* stats);

/**
 * @brief Reads the bit rate the system reports for the modem's network adapter.
 * @param device    the host's record; its DeviceIndex names the network adapter.
 * @param linkSpeed receives the bit rate as the system gives it (0 first).
 * @retval ZARNWIMAX_OK                read.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 * @retval ZARNWIMAX_ERR_FAILED        the system gives no bit rate for the adapter.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetLinkSpeed(ZarnDeviceID* device, uint32_t* linkSpeed);

/**
 * @brief Reads the IP settings of the modem's network adapter.
 * @param device the host's record; its DeviceIndex names the network adapter.
 * @param ipInfo receives the MAC address, the six address texts ("0.0.0.0"
 *               where the system gives none) and ExtraValue.
 * @retval ZARNWIMAX_OK                filled, also when the system knows nothing of the adapter.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetIPInfo(ZarnDeviceID* device, ZarnIPInfo* ipInfo);

/**
 * @brief Present in the interface, never answered: writes nothing.
 * @param reserved1 must not be null.
 * @param reserved2 must not be null.
 * @param reserved3 must not be null.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 * @retval ZARNWIMAX_ERR_FAILED        otherwise.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetFXMLVersion(void* reserved1, void* reserved2, void* reserved3);

/**
 * @brief Reads the version text the vendor SDK keeps in its configuration.
 * @param device         not read.
 * @param isoVersion     receives the text; room for 260 characters.
 * @param isoVersionCode receives 4.
 * @retval ZARNWIMAX_OK                read (the text may be empty).
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p isoVersion or @p isoVersionCode is null.
 * @retval ZARNWIMAX_ERR_NOT_SUPPORTED the vendor SDK gives no configuration information; nothing is written.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetISOVersion(ZarnDeviceID* device, ZarnWChar* isoVersion, uint32_t* isoVersionCode);

/**
 * @brief Reads the provisioning identity in use.
 *
 * After ZarnWiMaxSetConnectParamters() with AutoProvSwitch 0 (or none since
 * ZarnWiMaxSDKInit(): empty texts and zeros) every field is the kept
 * identity.  After one with AutoProvSwitch set, only LoginId is written, with
 * the device's own login identity from the vendor SDK.
 * @param device the host's record.
 * @param info   receives the identity; untouched on failure.
 * @retval ZARNWIMAX_OK                filled.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 * @retval ZARNWIMAX_ERR_FAILED        outside ZarnWiMaxSDKInit() .. ZarnWiMaxSDKUninit(),
 *         or the vendor SDK gives no identity of the device.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetAutoProvInfo(ZarnDeviceID* device, ZarnAutoProvInfo* info);

/**
 * @brief Describes the modem's network adapter for roaming: MAC address and
 *        IP settings, from ZarnWiMaxGetIPInfo().  This one export spells
 *        "MAX" in capitals.
 * @param device the host's record.
 * @param info   receives every field.
 * @retval ZARNWIMAX_OK                filled.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMAXGetDeviceRoamingInterface(ZarnDeviceID* device, ZarnDeviceRoamingInterface* info);

/** @} */

/**
 * @defgroup subscriptions Event subscriptions
 * @brief Recording the host's callbacks (@ref callbacks).
 *
 * The four kinds of status change, insertion and removal, connect and
 * disconnect register with the vendor SDK, which then reports their events;
 * power management and driver install/uninstall are only recorded.
 * @{
 */

/**
 * @brief Subscribes to device status changes.
 * @param device the host's record.
 * @param cb     the callback; null records no callback, so events are dropped.
 * @retval ZARNWIMAX_OK                recorded and registered with the vendor SDK.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null; the recorded callback stays.
 * @retval ZARNWIMAX_ERR_FAILED        @p cb is null, or the vendor SDK is not bound
 *         or lacks the registration (@p cb is recorded all the same).
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDeviceStatusChange(ZarnDeviceID* device, ZarnDeviceStatusChangeCallback cb);
/**
 * @brief Subscribes to device insertion and removal.
 * @param device the host's record.
 * @param cb     the callback; null records no callback, so events are dropped.
 * @retval ZARNWIMAX_OK                recorded and registered with the vendor SDK.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null; the recorded callback stays.
 * @retval ZARNWIMAX_ERR_FAILED        @p cb is null, or the vendor SDK is not bound
 *         or lacks the registration (@p cb is recorded all the same).
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDeviceInsertRemove(ZarnDeviceID* device, ZarnDeviceInsertRemoveCallback cb);
/**
 * @brief Subscribes to connect events; also what stamps the connection time
 *        of ZarnWiMaxGetStatistics().
 * @param device the host's record.
 * @param cb     the callback; null records no callback, so events are dropped.
 * @retval ZARNWIMAX_OK                recorded and registered with the vendor SDK.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null; the recorded callback stays.
 * @retval ZARNWIMAX_ERR_FAILED        @p cb is null, or the vendor SDK is not bound
 *         or lacks the registration (@p cb is recorded all the same).
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeConnectToNetwork(ZarnDeviceID* device, ZarnConnectToNetworkCallback cb);
/**
 * @brief Subscribes to disconnect events.
 * @param device the host's record.
 * @param cb     the callback; null records no callback, so events are dropped.
 * @retval ZARNWIMAX_OK                recorded and registered with the vendor SDK.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null; the recorded callback stays.
 * @retval ZARNWIMAX_ERR_FAILED        @p cb is null, or the vendor SDK is not bound
 *         or lacks the registration (@p cb is recorded all the same).
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDisconnectToNetwork(ZarnDeviceID* device, ZarnDisconnectToNetworkCallback cb);
/**
 * @brief Records the power-management callback, which ZarnWiMaxDeviceOpen()
 *        and ZarnWiMaxControlPower() call.
 * @param device the host's record.
 * @param cb     the callback; null stops the calls.
 * @retval ZARNWIMAX_OK                recorded.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeControlPowerManagement(ZarnDeviceID* device, ZarnPowerManagementCallback cb);
/**
 * @brief Records the driver install/uninstall callback, which is never called.
 * @param cb the callback, or null.
 * @return #ZARNWIMAX_OK, always.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange(ZarnDriverInstallUninstallCallback cb);
/**
 * @brief Ends the vendor SDK's status-change events; the callback stays recorded.
 * @param device the host's record.
 * @retval ZARNWIMAX_OK                unregistered at the vendor SDK.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 * @retval ZARNWIMAX_ERR_FAILED        no callback recorded, or the vendor SDK is not bound or lacks the registration.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDeviceStatusChange(ZarnDeviceID* device);
/**
 * @brief Ends the vendor SDK's insertion and removal events; the callback stays recorded.
 * @param device the host's record.
 * @retval ZARNWIMAX_OK                unregistered at the vendor SDK.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 * @retval ZARNWIMAX_ERR_FAILED        no callback recorded, or the vendor SDK is not bound or lacks the registration.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDeviceInsertRemove(ZarnDeviceID* device);
/**
 * @brief Ends the vendor SDK's connect events; the callback stays recorded.
 * @param device the host's record.
 * @retval ZARNWIMAX_OK                unregistered at the vendor SDK.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 * @retval ZARNWIMAX_ERR_FAILED        no callback recorded, or the vendor SDK is not bound or lacks the registration.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeConnectToNetwork(ZarnDeviceID* device);
/**
 * @brief Ends the vendor SDK's disconnect events; the callback stays recorded.
 * @param device the host's record.
 * @retval ZARNWIMAX_OK                unregistered at the vendor SDK.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 * @retval ZARNWIMAX_ERR_FAILED        no callback recorded, or the vendor SDK is not bound or lacks the registration.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDisconnectToNetwork(ZarnDeviceID* device);
/**
 * @brief Changes nothing: the power-management callback stays recorded and is
 *        still called (subscribe a null callback to stop it).
 * @param device the host's record.
 * @retval ZARNWIMAX_OK                always, but for a null @p device.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p device is null.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeControlPowerManagement(ZarnDeviceID* device);

/** @} */

/**
 * @defgroup maintenance Device maintenance
 * @brief Image download, custom data and scan parameters.
 * @{
 */

/**
 * @brief Hands an image file's path to the device.
 *
 * #ZARNWIMAX_IMAGE_TYPE_DOWNLOAD: the path, in the user's ANSI code page (at
 * most 259 bytes), goes to the vendor SDK's download.
 * #ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA: the path, in the system's ANSI code page
 * (at most 255 bytes), is written at the start of the device's custom-data
 * area.  Any other type does nothing.  The adapter never opens the file.
 * @param device the host's record.
 * @param info   the image type and path.
 * @retval ZARNWIMAX_OK                handed over, or a type that does nothing.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null, or the path is not
 *         terminated within its array, does not convert or is too long.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxCmdDownloadImage(ZarnDeviceID* device, const ZarnDownloadImageInfo* info);

/**
 * @brief Reads the vendor SDK's two progress values of a download.
 * @param device   the host's record.
 * @param progress receives both values, also when the vendor call fails
 *                 (zeros when the vendor SDK lacks the function).
 * @retval ZARNWIMAX_OK                read.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM a pointer is null.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetDownloadProgress(ZarnDeviceID* device, ZarnDownloadProgress* progress);

/**
 * @brief Writes a custom-data block into the device, always at the same place.
 * @param device    the host's record.
 * @param reserved2 any value but 0; not otherwise read.
 * @param data      #ZARNWIMAX_CUSTOM_DATA_SIZE bytes, all read; logged as text up to the first zero byte.
 * @param reserved4 any value but 0; not otherwise read.
 * @retval ZARNWIMAX_OK                written.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM an argument is null or 0.
 * @retval others                      any code of the vendor translation.
 */
ZarnResult ZARNWIMAX_CALL ZarnWiMaxWriteCustomData(ZarnDeviceID* device, uint32_t reserved2, const void* data, uint32_t reserved4);

/**
 * @brief The name under which ZarnWiMaxSetMRUScanParam(unsigned int count,
 *        unsigned int reserved2) is exported: the platform's decorated name of
 *        "int f(unsigned int, unsigned int)" (on Linux the same function's
 *        "_Z24ZarnWiMaxSetMRUScanParamjj").  Bind it by this name as a
 *        #ZarnSetMRUScanParamFn.
 *
 * The function hands the count of the vendor SDK's MRU (most recently used)
 * scan list and a second value to the vendor SDK.  It returns
 * #ZARNWIMAX_ERR_INVALID_PARAM for a count of 0 without asking the vendor
 * SDK, else any code of the vendor translation.
 */
#if defined(_WIN32)
#define ZARNWIMAX_MRU_SCAN_PARAM_EXPORT "?ZarnWiMaxSetMRUScanParam@@YAHII@Z"
#else
#define ZARNWIMAX_MRU_SCAN_PARAM_EXPORT "_Z24ZarnWiMaxSetMRUScanParamjj"
#endif
/**
 * @brief ZarnWiMaxSetMRUScanParam, bound by #ZARNWIMAX_MRU_SCAN_PARAM_EXPORT.
 * @param count     the number of entries of the MRU scan list; not 0.
 * @param reserved2 handed to the vendor SDK unchanged; its meaning is the vendor SDK's.
 * @retval ZARNWIMAX_OK                accepted.
 * @retval ZARNWIMAX_ERR_INVALID_PARAM @p count is 0.
 * @retval others                      any code of the vendor translation.
 */
typedef int (ZARNWIMAX_CALL *ZarnSetMRUScanParamFn)(unsigned int count, unsigned int reserved2);

/** @} */

/**
 * @defgroup not_supported Not-supported exports
 * @brief The 35 exports this adapter answers with #ZARNWIMAX_ERR_NOT_SUPPORTED.
 *
 * They are exported under these names so that a host that binds the whole
 * interface by name finds every entry point.  Each takes any arguments (the
 * caller removes them), reads none, logs nothing, changes nothing and returns
 * #ZARNWIMAX_ERR_NOT_SUPPORTED at once, in every state:
 *
 * - ZarnWiMaxCancelWideScan
 * - ZarnWiMaxGetCertVersion
 * - ZarnWiMaxGetContactInformation
 * - ZarnWiMaxGetDeviceCertInfo
 * - ZarnWiMaxGetDeviceUserInfo
 * - ZarnWiMaxGetErrorString
 * - ZarnWiMaxGetInterfaceIndex
 * - ZarnWiMaxGetPackageInformation
 * - ZarnWiMaxGetProvisioningStatus
 * - ZarnWiMaxGetRoamingList
 * - ZarnWiMaxGetRoamingMode
 * - ZarnWiMaxGetScanMode
 * - ZarnWiMaxGetServiceProviderLockStatus
 * - ZarnWiMaxResetDevice
 * - ZarnWiMaxResetToFactorySettings
 * - ZarnWiMaxSDKUnsubscribeDriverInstallUninstallStatusChange
 * - ZarnWiMaxSetPackageUpdateState
 * - ZarnWiMaxSetRoamingMode
 * - ZarnWiMaxSetScanInterval
 * - ZarnWiMaxSetScanMode
 * - ZarnWiMaxSetServiceProviderUnLock
 * - ZarnWiMaxSetWorkingMode
 * - ZarnWiMaxSubscribeDeviceEAPErrorNotify
 * - ZarnWiMaxSubscribeDeviceImageDownloadStatusChange
 * - ZarnWiMaxSubscribeNetworkSearchWideScan
 * - ZarnWiMaxSubscribePackageUpdate
 * - ZarnWiMaxSubscribeProvisioningOperation
 * - ZarnWiMaxSubscribeScanModeChange
 * - ZarnWiMaxUnsubscribeDeviceEAPErrorNotify
 * - ZarnWiMaxUnsubscribeDeviceImageDownloadStatusChange
 * - ZarnWiMaxUnsubscribeDeviceScanMode
 * - ZarnWiMaxUnsubscribeNetworkSearchWideScan
 * - ZarnWiMaxUnsubscribePackageUpdate
 * - ZarnWiMaxUnsubscribeProvisioningOperation
 * - ZarnWiMaxWideScan
 * @{
 */

/** @brief The 35 names, as a list for code: `X(name)` for each, in the order
 *  above.  Hosts and tools that bind the whole interface by name use it. */
#define ZARNWIMAX_NOT_SUPPORTED_EXPORTS(X)                        \
    X(ZarnWiMaxCancelWideScan)                                    \
    X(ZarnWiMaxGetCertVersion)                                    \
    X(ZarnWiMaxGetContactInformation)                             \
    X(ZarnWiMaxGetDeviceCertInfo)                                 \
    X(ZarnWiMaxGetDeviceUserInfo)                                 \
    X(ZarnWiMaxGetErrorString)                                    \
    X(ZarnWiMaxGetInterfaceIndex)                                 \
    X(ZarnWiMaxGetPackageInformation)                             \
    X(ZarnWiMaxGetProvisioningStatus)                             \
    X(ZarnWiMaxGetRoamingList)                                    \
    X(ZarnWiMaxGetRoamingMode)                                    \
    X(ZarnWiMaxGetScanMode)                                       \
    X(ZarnWiMaxGetServiceProviderLockStatus)                      \
    X(ZarnWiMaxResetDevice)                                       \
    X(ZarnWiMaxResetToFactorySettings)                            \
    X(ZarnWiMaxSDKUnsubscribeDriverInstallUninstallStatusChange)  \
    X(ZarnWiMaxSetPackageUpdateState)                             \
    X(ZarnWiMaxSetRoamingMode)                                    \
    X(ZarnWiMaxSetScanInterval)                                   \
    X(ZarnWiMaxSetScanMode)                                       \
    X(ZarnWiMaxSetServiceProviderUnLock)                          \
    X(ZarnWiMaxSetWorkingMode)                                    \
    X(ZarnWiMaxSubscribeDeviceEAPErrorNotify)                     \
    X(ZarnWiMaxSubscribeDeviceImageDownloadStatusChange)          \
    X(ZarnWiMaxSubscribeNetworkSearchWideScan)                    \
    X(ZarnWiMaxSubscribePackageUpdate)                            \
    X(ZarnWiMaxSubscribeProvisioningOperation)                    \
    X(ZarnWiMaxSubscribeScanModeChange)                           \
    X(ZarnWiMaxUnsubscribeDeviceEAPErrorNotify)                   \
    X(ZarnWiMaxUnsubscribeDeviceImageDownloadStatusChange)        \
    X(ZarnWiMaxUnsubscribeDeviceScanMode)                         \
    X(ZarnWiMaxUnsubscribeNetworkSearchWideScan)                  \
    X(ZarnWiMaxUnsubscribePackageUpdate)                          \
    X(ZarnWiMaxUnsubscribeProvisioningOperation)                  \
    X(ZarnWiMaxWideScan)

/** @brief The type under which a host may bind any of the not-supported exports.
 *  @return #ZARNWIMAX_ERR_NOT_SUPPORTED, always. */
typedef ZarnResult (ZARNWIMAX_CALL *ZarnNotSupportedFn)(void);

/** @} */

#ifdef __cplusplus
} /* extern "C" */
#endif

/// @cond ZARNWIMAX_LAYOUT_CHECKS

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

/// @endcond

#endif /* ZARNWIMAX_H */
