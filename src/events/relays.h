// The routines the vendor SDK calls on events, and the translation of a
// status-change event into the host's values.
#pragma once

#include <stdint.h>

#include <type_traits>

#include "vendor_sdk.h"
#include "zarnwimax.h"

namespace zarn {

struct HostStatusEvent {
    uint32_t status;
    uint32_t detail;
};

// The host's status and detail for a vendor status-change event.
HostStatusEvent MapStatusEvent(const VendorStatusEvent& event);

// Registered with CMAPI_Register*(relay, 0).  Each reads its host callback
// once; without one the event is dropped before anything else is done.
void VENDOR_CALL RelayStatusChange(uint32_t deviceIndex, const VendorStatusEvent* event);
void VENDOR_CALL RelayDeviceChange(uint32_t deviceIndex, const uint32_t* value);
void VENDOR_CALL RelayNetworkConnect(uint32_t deviceIndex);
void VENDOR_CALL RelayNetworkDisconnect(uint32_t deviceIndex);

// Each relay has exactly the type its registration function takes.
static_assert(std::is_same_v<decltype(&RelayStatusChange), VendorStatusRelay>);
static_assert(std::is_same_v<decltype(&RelayDeviceChange), VendorDeviceRelay>);
static_assert(std::is_same_v<decltype(&RelayNetworkConnect), VendorNetworkRelay>);
static_assert(std::is_same_v<decltype(&RelayNetworkDisconnect), VendorNetworkRelay>);

}  // namespace zarn
