// Opening the API, and the current device.
#include <string.h>

#include "exports.h"
#include "log.h"
#include "result.h"
#include "state.h"
#include "vendor_binding.h"

using namespace zarn;

namespace {

// Stores CMAPI_GetVersion's result as the SDK version; a missing function
// leaves the version as it was.  Like every CMAPI_ function it returns a
// signed 32-bit value, and is called as such.
void QuerySdkVersion() {
    auto getVersion = ResolveVendorFunction<vendor_api::CMAPI_GetVersion>();
    if (!getVersion) return;
    State().sdkVersion.store(static_cast<uint32_t>(getVersion()));
}

void CopyDeviceFields(ZarnDeviceID& to, const ZarnDeviceID& from) {
    to.StructureSize = from.StructureSize;
    to.Reserved1 = from.Reserved1;
    to.Reserved2 = from.Reserved2;
    to.DeviceIndex = from.DeviceIndex;
    to.SdkVersion = from.SdkVersion;
    to.Reserved3 = from.Reserved3;
    to.HostContext = from.HostContext;
}

}  // namespace

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxAPIOpen(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxAPIOpen");
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    AdapterState& state = State();
    uint32_t hostContext = device->HostContext;

    ZarnResult result = TranslateVendorResult(vendor::Open());
    if (result == ZARNWIMAX_OK) {
        QuerySdkVersion();
        device->StructureSize = sizeof(ZarnDeviceID);
        device->Reserved1 = 0;
        device->Reserved2 = 0;
        device->DeviceIndex = 0;
        device->SdkVersion = state.DeviceSdkVersion();
        device->Reserved3 = 1;
        device->HostContext = hostContext;
        state.SetOpenRecord(*device);
    }
    CopyDeviceFields(*state.currentDevice, *device);
    state.lastOpenResult = result;
    return result;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxAPIClose(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxAPIClose");
    AdapterState& state = State();
    state.lastOpenResult = ZARNWIMAX_ERR_FAILED;
    // The vendor's answer to closing is not looked at.
    if (auto close = ResolveVendorFunction<vendor_api::CMAPI_Close>()) close();
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    state.SetOpenRecord(ZarnDeviceID{});
    return ZARNWIMAX_OK;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxAPIGetCurrentDeviceID(ZarnDeviceID* out) {
    CLogFunction log(u"ZarnWiMaxAPIGetCurrentDeviceID");
    AdapterState& state = State();
    // A null record is refused in every state; nothing is written through it.
    if (!out) return ZARNWIMAX_ERR_INVALID_PARAM;
    if (state.lastOpenResult == ZARNWIMAX_OK) {
        memcpy(out, state.currentDevice, sizeof(ZarnDeviceID));
        return ZARNWIMAX_OK;
    }
    // Kept as log readers and hosts know it: no line break.
    WriteLogA(LOG_LEVEL_ERROR, "ZarnWiMaxAPIGetCurrentDeviceID failed");
    return ZARNWIMAX_ERR_FAILED;
}
