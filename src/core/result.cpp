#include "result.h"

#include "log.h"

namespace zarn {

ZarnResult TranslateVendorResult(int32_t vendorResult) {
    // The line keeps the routine's old name: log readers look for it.
    WriteLogA(LOG_LEVEL_ERROR, "__ZARNWIMAX_RETURN Return value = [%d] \r\n", vendorResult);
    switch (static_cast<uint32_t>(vendorResult)) {
        case 0: return ZARNWIMAX_OK;
        case 1: return ZARNWIMAX_ERR_12003;
        case 2: return ZARNWIMAX_ERR_2013;
        case 3: return ZARNWIMAX_ERR_12007;
        case 4: return ZARNWIMAX_ERR_INVALID_PARAM;
        case 7: return ZARNWIMAX_ERR_12010;
        case 13: return ZARNWIMAX_ERR_12004;
        case 16: return ZARNWIMAX_ERR_12012;
        default: return ZARNWIMAX_ERR_FAILED;
    }
}

}  // namespace zarn
