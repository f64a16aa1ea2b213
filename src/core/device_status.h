// The device status a host reads from ZarnWiMaxGetDeviceStatus.
#pragma once

#include <stdint.h>

namespace zarn {

// The host's status for a vendor device state; states without their own
// status (and every unknown value) give 0.
uint32_t HostDeviceStatus(uint32_t vendorState);

}  // namespace zarn
