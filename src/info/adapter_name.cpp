/*
 * Finds the list entry whose DeviceIndex matches the host's and narrows its DeviceName; the output
 * is cleared first, so a miss leaves it empty.
 */
#include "adapter_name.h"

#include <string.h>

#include "log.h"
#include "platform.h"

namespace zarn {

void NarrowAdapterName(const ZarnWChar* name, char* out, size_t room) {
    if (room == 0) return;
    memset(out, 0, room);
    // A failed conversion may have left bytes behind, so the whole buffer is cleared again.
    if (platform::WideToLocale(out, name, room - 1) == static_cast<size_t>(-1)) memset(out, 0, room);
    out[room - 1] = 0;
}

void FindAdapterName(ZarnDeviceID* device, const ZarnWChar* listFailureLine, char (&devName)[kAdapterNameRoom]) {
    memset(devName, 0, sizeof devName);
    ZarnDeviceListEntry list[kListedAdapters] = {};
    uint32_t count = kListedAdapters;
    if (ZarnWiMaxGetListDevice(device, list, &count) != ZARNWIMAX_OK) WriteLogW(LOG_LEVEL_ERROR, listFailureLine);
    // A returned count above 16 would take the loop past the end of list.
    if (count > kListedAdapters) count = kListedAdapters;
    for (uint32_t i = 0; i < count; ++i) {
        if (list[i].DeviceIndex == device->DeviceIndex) {
            NarrowAdapterName(list[i].DeviceName, devName, sizeof devName);
            return;
        }
    }
}

}  // namespace zarn
