// Translation of vendor results into the interface's result codes.
#pragma once

#include <stdint.h>

#include "zarnwimax.h"

// Logs the vendor's raw result and returns its result code.
ZarnResult __ZARNWIMAX_RETURN(int32_t vendorResult);
