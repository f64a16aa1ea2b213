// Listing, opening and closing the device, its radio power and status.
#include <string.h>

#include "device_status.h"
#include "exports.h"
#include "log.h"
#include "memory.h"
#include "platform.h"
#include "result.h"
#include "state.h"
#include "text.h"
#include "vendor_binding.h"

using namespace zarn;

namespace zarn {

uint32_t HostDeviceStatus(uint32_t vendorState) {
    switch (static_cast<int32_t>(vendorState)) {
        case DEVICE_STATE_ERROR: return ZARNWIMAX_DEVICE_STATUS_ERROR;
        case DEVICE_STATE_RADIO_OFF: return ZARNWIMAX_DEVICE_STATUS_RADIO_OFF;
        case DEVICE_STATE_READY: return ZARNWIMAX_DEVICE_STATUS_READY;
        case DEVICE_STATE_CONNECTING: return ZARNWIMAX_DEVICE_STATUS_CONNECTING;
        case DEVICE_STATE_DISCONNECTING: return ZARNWIMAX_DEVICE_STATUS_DISCONNECTING;
        case DEVICE_STATE_CONNECTED: return ZARNWIMAX_DEVICE_STATUS_CONNECTED;
        default: return ZARNWIMAX_DEVICE_STATUS_NOT_READY;
    }
}

}  // namespace zarn

namespace {

// A host array larger than this is only filled this far; it keeps the vendor
// buffer's size within reach of a 32-bit size.
constexpr uint32_t kMaxListedDevices = 65536;

// The pointer is loaded once, so the callback tested for null is the one called, even if another
// thread stores a different one in between.
void NotifyPowerManagement(ZarnDeviceID* device, uint32_t value) {
    if (ZarnPowerManagementCallback callback = State().onPowerManagement.load()) callback(device, value);
}

}  // namespace

// `count` carries the array's capacity in and the number of entries filled out. It is set to 0
// once the vendor call returns, so a vendor error lists nothing, while the earlier error returns
// leave it as the caller passed it.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetListDevice(ZarnDeviceID* device, ZarnDeviceListEntry* list,
                                                             uint32_t* count) {
    CLogFunction log(u"ZarnWiMaxGetListDevice");
    platform::SetUserDefaultLocale();
    if (!device || !list || !count) return ZARNWIMAX_ERR_INVALID_PARAM;

    auto getDeviceList = ResolveVendorFunction<vendor_api::CMAPI_GetDeviceList>();
    if (!getDeviceList) return ZARNWIMAX_ERR_FAILED;

    uint32_t capacity = *count < kMaxListedDevices ? *count : kMaxListedDevices;
    // The vendor buffer holds a 4-byte count followed by 100-byte records, so a capacity of 3
    // needs 304 bytes. A capacity of 0 still leaves room for the count, and the largest, 65536,
    // gives 6553604.
    uint32_t size = 100 * capacity + 4;
    Buffer<uint8_t> owned = AllocateOwned<uint8_t>(size);
    if (!owned) return ZARNWIMAX_ERR_FAILED;
    uint8_t* buffer = owned.get();
    memset(buffer, 0, size);
    uint32_t reserved = 0;
    int32_t vendorResult = getDeviceList(buffer, size, &reserved);
    *count = 0;
    if (vendorResult != 0) return TranslateVendorResult(vendorResult);

    int32_t listed;
    memcpy(&listed, buffer, sizeof listed);
    // A negative count lists nothing; a count above the room given is cut to
    // the entries the array (and the buffer) can hold.
    uint32_t n = listed < 0 ? 0 : static_cast<uint32_t>(listed);
    if (n > capacity) n = capacity;
    for (uint32_t i = 0; i < n; ++i) {
        VendorDeviceListEntry entry;
        // Record i starts at 4 + 100 * i, so the third one is at byte 204. Copying it out avoids
        // reading a struct through a byte pointer that may not be aligned for it.
        memcpy(&entry, buffer + 4 + 100 * i, sizeof entry);
        // One byte longer than the field and zeroed, so a name that fills the whole field still
        // ends in a terminator.
        char name[sizeof entry.Name + 1] = {};
        memcpy(name, entry.Name, sizeof entry.Name);
        ZarnWChar wide[256] = {};
        platform::LocaleToWide(wide, name, 255);
        ZarnDeviceListEntry& host = list[i];
        host.DeviceIndex = entry.Index;
        CopyText(host.DeviceName, wide);
        host.Reserved = 0;
        host.StructureSize = sizeof(ZarnDeviceListEntry);
    }
    *count = n;
    return TranslateVendorResult(0);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxDeviceOpen(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxDeviceOpen");
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    ZarnResult result = TranslateVendorResult(vendor::OpenDevice());
    if (result == ZARNWIMAX_OK) {
        uint32_t status = 0;
        // The power state is read only to inform the callback. If the reading fails, no
        // notification is sent and the open still reports success.
        if (vendor::GetDeviceStatus(&status) == 0) {
            NotifyPowerManagement(device, status == 1 ? ZARNWIMAX_POWER_ON : ZARNWIMAX_POWER_OFF);
        }
    }
    return result;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxDeviceClose(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxDeviceClose");
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    return TranslateVendorResult(vendor::CloseDevice());
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxControlPower(ZarnDeviceID* device, uint32_t state) {
    CLogFunction log(u"ZarnWiMaxControlPower");
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    // States other than 0 and 1 are passed on as -1, so 7 becomes -1 and the vendor's answer
    // decides the result.
    int32_t mapped = state == 0 ? 0 : state == 1 ? 1 : -1;
    int32_t vendorResult = vendor::PowerControl(mapped);
    // The callback runs only after the vendor has accepted the change, and before this call
    // returns to the host.
    if (vendorResult == 0) NotifyPowerManagement(device, mapped == 0 ? ZARNWIMAX_POWER_OFF : ZARNWIMAX_POWER_ON);
    return TranslateVendorResult(vendorResult);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetDeviceStatus(ZarnDeviceID* device, uint32_t* status,
                                                               void* reserved) {
    // Kept as log readers and hosts know it: "Devices" in the tag.
    CLogFunction log(u"ZarnWiMaxGetDevicesStatus");
    // `reserved` must not be null, although nothing is read from it or written to it.
    if (!device || !status || !reserved) return ZARNWIMAX_ERR_INVALID_PARAM;
    // Zeroed because the state is translated and stored in `status` even when the vendor call
    // fails. Callers have to check the result before using the status.
    VendorDeviceStatus vendorStatus{};
    ZarnResult result = TranslateVendorResult(vendor::GetDeviceStatusEx(vendor::kDevice, &vendorStatus));
    *status = HostDeviceStatus(vendorStatus.DeviceState);
    return result;
}

