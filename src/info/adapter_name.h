// The name of the network adapter the modem presents, as the support
// library's network functions take it: the narrow form of the device list's
// DeviceName for the host's device.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "zarnwimax.h"

namespace zarn {

constexpr size_t kAdapterNameRoom = 256;
// Entries of the device list the adapter name is looked for in.
constexpr uint32_t kListedAdapters = 16;

// The narrow form of `name` under the current locale, cut at a character
// boundary to room - 1 bytes and always terminated; empty when the name has
// no narrow form.
void NarrowAdapterName(const ZarnWChar* name, char* out, size_t room);

// Lists the devices and takes the name of the first entry whose DeviceIndex
// is the host's; empty when none is.  A failing list is logged with
// `listFailureLine` and what it left is searched.
void FindAdapterName(ZarnDeviceID* device, const ZarnWChar* listFailureLine, char (&devName)[kAdapterNameRoom]);

}  // namespace zarn
