// Translation of vendor results into the interface's result codes.
#pragma once

#include <stdint.h>

#include "zarnwimax.h"

namespace zarn {

// Logs the vendor's raw result and returns its result code.
ZarnResult TranslateVendorResult(int32_t vendorResult);

}  // namespace zarn
