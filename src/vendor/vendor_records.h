// Records exchanged with the chip vendor's WiMAX SDK (MTKWimaxSDK).
// Little-endian, natural alignment; every offset is part of the vendor's
// interface and is checked below.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "zarnwimax.h"

// Vendor result of a CMAPI_ function that is not in the library.
enum { VENDOR_FUNCTION_MISSING = 12 };

// The underlying type is uint32_t, the type of the offset and size parameters of
// CMAPI_WriteCustomData. The range ends just before 219088 + 10240 = 229328.
enum : uint32_t {
    CUSTOM_DATA_OFFSET = 219088,  // 0x357D0
    CUSTOM_DATA_SIZE = 10240,     // 0x2800
};

// One entry of CMAPI_GetDeviceList's buffer (after a 32-bit count).
struct VendorDeviceListEntry {
    // The index is a single byte; the three bytes after it bring Name to offset 4. With the count
    // in front, entry n starts at 4 + 100 * n, so the second one is at byte 104.
    uint8_t Index;
    uint8_t Unused[3];
    char    Name[96];
};

// Used both for the entries of a network list and for the single station of
// CMAPI_GetBSInformation. RSSI and CINR need scaling before use: a raw RSSI of -10240 is -80 dBm,
// which RssiCode turns into 43. TxPower is already in whole units and must not be divided again.
struct VendorBSInfo {
    uint32_t CenterFrequency;
    uint32_t BsAttribute;
    uint8_t  BSID[6];
    uint8_t  PreambleIndex;
    uint8_t  Unused;
    int32_t  RSSI;     // 1/128 dBm
    int32_t  CINR;     // 1/128 dB
    int32_t  TxPower;  // whole dBm
};

// Part of the record's layout, not a tunable limit: 4 + 20 * 28 gives the 564 bytes checked below.
enum { VENDOR_MAX_BS = 20 };

struct VendorNetworkList {
    // Says how many entries are filled; whatever it holds, only indexes below VENDOR_MAX_BS exist
    // in the array.
    int32_t      BsNumber;
    VendorBSInfo BaseStations[VENDOR_MAX_BS];
};

struct VendorConnectRequest {
    uint32_t RequestType;  // 1
    uint8_t  BSID[6];
    // Named bytes in place of compiler padding, so that initialising the record also sets them.
    // They carry BSID's end from 10 to 12, where RequestParam is aligned.
    uint8_t  Zero[2];
    uint32_t RequestParam;  // 0
};

// The texts are stored inline as arrays of two-byte units, so array lengths are half the byte
// distances: LoginId's 128 units run from offset 20 to 276. Changing one length moves everything
// after it.
struct VendorEapParameters {
    uint32_t  EapValue1;
    uint8_t   EapSwitch1;
    uint8_t   Zero1[3];
    uint32_t  EapValue2;
    uint32_t  EapValue3;
    uint8_t   EapSwitch2;
    uint8_t   AutoProvSwitch;
    uint8_t   EapSwitch3;
    uint8_t   EapSwitch4;
    ZarnWChar LoginId[128];
    ZarnWChar EapText1[128];
    ZarnWChar EapText2[256];
    ZarnWChar EapText3[128];
    uint8_t   EapSwitch5;
    // EapSwitch5 sits at 1300, and a ZarnWChar array needs an even offset, so this byte puts
    // EapText4 at 1302. Zero3 does the same after EapSwitch6.
    uint8_t   Zero2;
    ZarnWChar EapText4[256];
    ZarnWChar EapText5[256];
    uint8_t   EapSwitch6;
    uint8_t   Zero3;
    ZarnWChar EapText6[256];
    ZarnWChar EapText7[256];
    ZarnWChar EapText8[128];
};

struct VendorLinkStatus {
    int32_t RSSI;  // 1/128 dBm
    uint8_t Unused[16];
    int32_t ULMCSIndex;
    int32_t DLMCSIndex;
    int32_t CINR_R1;  // 1/128 dB
};

// Every member is made of single bytes, so the compiler adds no padding: DeviceText can start at
// offset 6, and the sizes simply add up to 228.
struct VendorDeviceInfo {
    uint8_t MacAddress[6];
    char    DeviceText[32];
    char    SoftwareVersion[32];
    char    DriverVersion[14];
    char    ExtraText[96];
    uint8_t SerialNumber[16];
    uint8_t Unused[32];
};

struct VendorConfigInfo {
    ZarnWChar IsoVersion[260];
    ZarnWChar HardwareVersion[260];
};

struct VendorDeviceCapability {
    uint16_t CapabilityFlags;
    uint16_t Unused;
};

struct VendorLinkStatistics {
    // The numbers in the names run against the order in memory. The two 32-bit counters come first
    // and fill 8 bytes, which leaves both 64-bit ones naturally aligned.
    uint32_t Counter4;
    uint32_t Counter3;
    uint64_t Counter2;
    uint64_t Counter1;
    uint8_t  Unused[32];
};

// The vendor's device states (VendorDeviceStatus.DeviceState and
// VendorStatusEvent.State).
enum VendorDeviceState : int32_t {
    DEVICE_STATE_ERROR = -1,
    DEVICE_STATE_NOT_READY = 0,
    DEVICE_STATE_RADIO_OFF = 1,
    DEVICE_STATE_READY = 2,
    DEVICE_STATE_CONNECTING = 3,
    DEVICE_STATE_DISCONNECTING = 4,
    DEVICE_STATE_CONNECTED = 5,
};

struct VendorDeviceStatus {
    // Unsigned here although VendorDeviceState is signed, so DEVICE_STATE_ERROR appears as
    // 0xFFFFFFFF; convert to int32_t before comparing by order. VendorStatusEvent.State is the
    // same.
    uint32_t DeviceState;
    uint8_t  Unused[8];
};

struct VendorStatusEvent {
    uint32_t State;
    uint32_t Detail;
    uint32_t Unused;
};

// A size check alone would miss two members of equal size changing places, such as RSSI and CINR,
// so offsets are checked by name as well.
ZARNWIMAX_CHECK_SIZE(VendorDeviceListEntry, 100);
ZARNWIMAX_CHECK_OFFSET(VendorDeviceListEntry, Name, 4);

ZARNWIMAX_CHECK_SIZE(VendorBSInfo, 28);
ZARNWIMAX_CHECK_OFFSET(VendorBSInfo, BsAttribute, 4);
ZARNWIMAX_CHECK_OFFSET(VendorBSInfo, BSID, 8);
ZARNWIMAX_CHECK_OFFSET(VendorBSInfo, PreambleIndex, 14);
ZARNWIMAX_CHECK_OFFSET(VendorBSInfo, RSSI, 16);
ZARNWIMAX_CHECK_OFFSET(VendorBSInfo, CINR, 20);
ZARNWIMAX_CHECK_OFFSET(VendorBSInfo, TxPower, 24);

ZARNWIMAX_CHECK_SIZE(VendorNetworkList, 564);
ZARNWIMAX_CHECK_OFFSET(VendorNetworkList, BaseStations, 4);

ZARNWIMAX_CHECK_SIZE(VendorConnectRequest, 16);
ZARNWIMAX_CHECK_OFFSET(VendorConnectRequest, BSID, 4);
ZARNWIMAX_CHECK_OFFSET(VendorConnectRequest, RequestParam, 12);

ZARNWIMAX_CHECK_SIZE(VendorEapParameters, 3608);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapSwitch1, 4);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapValue2, 8);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapValue3, 12);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapSwitch2, 16);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, AutoProvSwitch, 17);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapSwitch3, 18);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapSwitch4, 19);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, LoginId, 20);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapText1, 276);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapText2, 532);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapText3, 1044);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapSwitch5, 1300);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapText4, 1302);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapText5, 1814);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapSwitch6, 2326);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapText6, 2328);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapText7, 2840);
ZARNWIMAX_CHECK_OFFSET(VendorEapParameters, EapText8, 3352);

ZARNWIMAX_CHECK_SIZE(VendorLinkStatus, 32);
ZARNWIMAX_CHECK_OFFSET(VendorLinkStatus, ULMCSIndex, 20);
ZARNWIMAX_CHECK_OFFSET(VendorLinkStatus, DLMCSIndex, 24);
ZARNWIMAX_CHECK_OFFSET(VendorLinkStatus, CINR_R1, 28);

ZARNWIMAX_CHECK_SIZE(VendorDeviceInfo, 228);
ZARNWIMAX_CHECK_OFFSET(VendorDeviceInfo, DeviceText, 6);
ZARNWIMAX_CHECK_OFFSET(VendorDeviceInfo, SoftwareVersion, 38);
ZARNWIMAX_CHECK_OFFSET(VendorDeviceInfo, DriverVersion, 70);
ZARNWIMAX_CHECK_OFFSET(VendorDeviceInfo, ExtraText, 84);
ZARNWIMAX_CHECK_OFFSET(VendorDeviceInfo, SerialNumber, 180);

ZARNWIMAX_CHECK_SIZE(VendorConfigInfo, 1040);
ZARNWIMAX_CHECK_OFFSET(VendorConfigInfo, HardwareVersion, 520);

ZARNWIMAX_CHECK_SIZE(VendorDeviceCapability, 4);

ZARNWIMAX_CHECK_SIZE(VendorLinkStatistics, 56);
ZARNWIMAX_CHECK_OFFSET(VendorLinkStatistics, Counter3, 4);
ZARNWIMAX_CHECK_OFFSET(VendorLinkStatistics, Counter2, 8);
ZARNWIMAX_CHECK_OFFSET(VendorLinkStatistics, Counter1, 16);

ZARNWIMAX_CHECK_SIZE(VendorDeviceStatus, 12);
ZARNWIMAX_CHECK_SIZE(VendorStatusEvent, 12);
ZARNWIMAX_CHECK_OFFSET(VendorStatusEvent, Detail, 4);
