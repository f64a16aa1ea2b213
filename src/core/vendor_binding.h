// Binding to the vendor SDK, and the one rule by which every CMAPI_ function
// is reached: looked up by name in the loaded library at each call, never
// cached.  A function that does not resolve is logged and counts as vendor
// result VENDOR_FUNCTION_MISSING.
#pragma once

#include <stdint.h>

#include "vendor_sdk.h"
#include "zarnwimax.h"

namespace zarn {

// Looks `name` up in the vendor library (null when it is not bound).  On a
// miss writes "function name %s not found." and returns null.
void* ResolveVendorSymbol(const char* name);

// The same lookup without the not-found line, for callers with their own
// answer to a missing function.
void* LookupVendorSymbol(const char* name);

// The vendor function F (a type of vendor_api) looked up with the
// not-found line on a miss; null then.
template <typename F>
typename F::Pointer ResolveVendorFunction() {
    return reinterpret_cast<typename F::Pointer>(ResolveVendorSymbol(F::kName));
}

// Calls the vendor function F with `args`, converted to its declared
// parameters; returns its raw result, or VENDOR_FUNCTION_MISSING when it
// does not resolve.
template <typename F, typename... Args>
int32_t CallVendor(Args... args) {
    typename F::Pointer function = ResolveVendorFunction<F>();
    if (!function) return VENDOR_FUNCTION_MISSING;
    return function(args...);
}

// Loads the vendor library from the adapter's directory, creates the vendor
// instance and initialises it.
bool CreateZarnCommonWOWForMTK();

// Ends the vendor instance and unloads the vendor library, if present.
void ReleaseVendorSdk();

// The resolving routines: each passes device index 0 (unless noted) and
// returns the vendor's raw result or VENDOR_FUNCTION_MISSING.
namespace vendor {
using namespace vendor_api;
constexpr int32_t kDevice = 0;
inline int32_t Open() { return CallVendor<CMAPI_Open>(); }
inline int32_t OpenDevice() { return CallVendor<CMAPI_OpenDevice>(kDevice); }
inline int32_t CloseDevice() { return CallVendor<CMAPI_CloseDevice>(kDevice); }
inline int32_t Disconnect() { return CallVendor<CMAPI_Disconnect>(kDevice); }
inline int32_t ConnectToNetwork(const VendorConnectRequest* request) {
    return CallVendor<CMAPI_ConnectToNetwork>(kDevice, request);
}
inline int32_t PowerControl(int32_t state) { return CallVendor<CMAPI_PowerControl>(kDevice, state); }
inline int32_t GetBSInformation(VendorBSInfo* info) { return CallVendor<CMAPI_GetBSInformation>(kDevice, info); }
inline int32_t GetLinkStatus(VendorLinkStatus* status) { return CallVendor<CMAPI_GetLinkStatus>(kDevice, status); }
inline int32_t GetDeviceInformation(VendorDeviceInfo* info) {
    return CallVendor<CMAPI_GetDeviceInformation>(kDevice, info);
}
inline int32_t GetDeviceCapability(VendorDeviceCapability* capability) {
    return CallVendor<CMAPI_GetDeviceCapability>(kDevice, capability);
}
inline int32_t GetConfigInformation(VendorConfigInfo* info) {
    return CallVendor<CMAPI_GetConfigInformation>(kDevice, info);
}
inline int32_t GetAutoProvInfo(ZarnAutoProvInfo* info) { return CallVendor<CMAPI_GetAutoProvInfo>(kDevice, info); }
// The device index is passed as given (event relays use the vendor's own).
inline int32_t GetDeviceStatusEx(uint32_t deviceIndex, VendorDeviceStatus* status) {
    return CallVendor<CMAPI_GetDeviceStatusEx>(deviceIndex, status);
}
inline int32_t GetDeviceStatus(uint32_t* status) { return CallVendor<CMAPI_GetDeviceStatus>(kDevice, status); }
inline int32_t GetLinkStatistics(VendorLinkStatistics* statistics) {
    return CallVendor<CMAPI_GetLinkStatistics>(kDevice, statistics);
}
inline int32_t SetEAPParameters(const VendorEapParameters* parameters) {
    return CallVendor<CMAPI_SetEAPParameters>(kDevice, parameters);
}
inline int32_t DownloadImage(const char* path) { return CallVendor<CMAPI_DownloadImage>(kDevice, path); }
inline int32_t GetDownloadProgress(ZarnDownloadProgress* progress) {
    return CallVendor<CMAPI_GetDownloadProgress>(kDevice, progress);
}
inline int32_t SetMRUScanParam(uint32_t count, uint32_t value) {
    return CallVendor<CMAPI_SetMRUScanParam>(count, value);
}
inline int32_t WriteCustomData(const void* data) {
    return CallVendor<CMAPI_WriteCustomData>(kDevice, uint32_t{CUSTOM_DATA_OFFSET}, data, uint32_t{CUSTOM_DATA_SIZE});
}
}  // namespace vendor

}  // namespace zarn
