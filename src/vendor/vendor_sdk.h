// The chip vendor's SDK as the adapter calls it: the instance interface
// created by ZarnCreateInterface and the shapes of the CMAPI_ functions.
#pragma once

#include "vendor_records.h"

#if defined(_WIN32)
#define VENDOR_CALL __cdecl
#else
#define VENDOR_CALL
#endif

// The vendor instance: a table of virtual member functions in slot order,
// called with the compiler's default member convention (thiscall on 32-bit
// x86).  There is no virtual destructor: Release ends the instance.
class IZarnCommonForMTK {
public:
    virtual void Reserved0() = 0;  // slot 0, never called
    virtual void Release() = 0;    // slot 1
    virtual void Reserved2() = 0;  // slot 2, never called
    virtual int Init() = 0;        // slot 3, non-zero on success
    virtual void Uninit() = 0;     // slot 4
};

// Name of the instance the adapter asks ZarnCreateInterface for.
#define VENDOR_INTERFACE_NAME "IZarnCommonForMTK"

// Relay routines the vendor SDK calls on events; registered with
// CMAPI_Register*(relay, 0).
typedef void (VENDOR_CALL* VendorStatusRelay)(uint32_t deviceIndex, const VendorStatusEvent* event);
typedef void (VENDOR_CALL* VendorDeviceRelay)(uint32_t deviceIndex, const uint32_t* value);
typedef void (VENDOR_CALL* VendorNetworkRelay)(uint32_t deviceIndex);

// Every function of the vendor SDK, declared once: X(name, result,
// (parameters)).  The adapter's calls are made through these types, and the
// simulated modem's definitions are declared from the same list, so a
// signature changed on either side stops the build.  All are cdecl.
#define ZARN_VENDOR_FUNCTIONS(X)                                                                     \
    X(ZarnCreateInterface, IZarnCommonForMTK*, (const char* name))                                   \
    X(CMAPI_GetVersion, int32_t, ())                                                                 \
    X(CMAPI_Open, int32_t, ())                                                                       \
    X(CMAPI_Close, int32_t, ())                                                                      \
    X(CMAPI_GetDeviceList, int32_t, (void* buffer, uint32_t size, uint32_t* reserved))              \
    X(CMAPI_OpenDevice, int32_t, (int32_t device))                                                   \
    X(CMAPI_CloseDevice, int32_t, (int32_t device))                                                  \
    X(CMAPI_PowerControl, int32_t, (int32_t device, int32_t state))                                  \
    X(CMAPI_GetDeviceStatus, int32_t, (int32_t device, uint32_t* status))                            \
    X(CMAPI_GetDeviceStatusEx, int32_t, (uint32_t device, VendorDeviceStatus* status))               \
    X(CMAPI_GetNetworkList, int32_t, (int32_t device, VendorNetworkList* list, uint32_t size))       \
    X(CMAPI_GetBSInformation, int32_t, (int32_t device, VendorBSInfo* info))                         \
    X(CMAPI_ConnectToNetwork, int32_t, (int32_t device, const VendorConnectRequest* request))        \
    X(CMAPI_Disconnect, int32_t, (int32_t device))                                                   \
    X(CMAPI_SetEAPParameters, int32_t, (int32_t device, const VendorEapParameters* parameters))      \
    X(CMAPI_GetLinkStatus, int32_t, (int32_t device, VendorLinkStatus* status))                      \
    X(CMAPI_GetLinkStatistics, int32_t, (int32_t device, VendorLinkStatistics* statistics))          \
    X(CMAPI_GetDeviceInformation, int32_t, (int32_t device, VendorDeviceInfo* info))                 \
    X(CMAPI_GetDeviceCapability, int32_t, (int32_t device, VendorDeviceCapability* capability))      \
    X(CMAPI_GetConfigInformation, int32_t, (int32_t device, VendorConfigInfo* info))                 \
    X(CMAPI_GetAutoProvInfo, int32_t, (int32_t device, ZarnAutoProvInfo* info))                      \
    X(CMAPI_DownloadImage, int32_t, (int32_t device, const char* path))                              \
    X(CMAPI_GetDownloadProgress, int32_t, (int32_t device, ZarnDownloadProgress* progress))          \
    X(CMAPI_WriteCustomData, int32_t, (int32_t device, uint32_t offset, const void* data, uint32_t size)) \
    X(CMAPI_SetMRUScanParam, int32_t, (uint32_t count, uint32_t value))                              \
    X(CMAPI_RegisterStatusChange, int32_t, (VendorStatusRelay relay, uint32_t reserved))             \
    X(CMAPI_RegisterDeviceChange, int32_t, (VendorDeviceRelay relay, uint32_t reserved))             \
    X(CMAPI_RegisterNetworkConnect, int32_t, (VendorNetworkRelay relay, uint32_t reserved))          \
    X(CMAPI_RegisterNetworkDisconnect, int32_t, (VendorNetworkRelay relay, uint32_t reserved))

// One type per vendor function, named as the function: its name for the
// lookup and its pointer type, e.g. vendor_api::CMAPI_Open::kName.
namespace vendor_api {
#define ZARN_VENDOR_FUNCTION_TYPE(function, result, parameters) \
    struct function {                                           \
        static constexpr const char* kName = #function;         \
        typedef result(VENDOR_CALL* Pointer) parameters;        \
    };
ZARN_VENDOR_FUNCTIONS(ZARN_VENDOR_FUNCTION_TYPE)
#undef ZARN_VENDOR_FUNCTION_TYPE
}  // namespace vendor_api

