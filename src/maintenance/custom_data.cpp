// Writing the device's custom data, and the MRU scan parameters.
#include "exports.h"
#include "log.h"
#include "result.h"
#include "text.h"
#include "vendor_binding.h"

using namespace zarn;

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxWriteCustomData(ZarnDeviceID* device, uint32_t reserved2,
                                                               const void* data, uint32_t reserved4) {
    CLogFunction log(u"ZarnWiMaxWriteCustomData");
    // Kept as log readers and hosts know it: the step lines end in "\n" alone.
    WriteLogW(LOG_LEVEL_ERROR, u"Enter write custom data\n");
    if (!device || reserved2 == 0 || !data || reserved4 == 0) return ZARNWIMAX_ERR_INVALID_PARAM;
    // The step lines are wide; only the data goes through the narrow writer.
    // It is shown as text, never used as a format, and read no further than
    // its first zero byte or its end.
    const char* text = static_cast<const char*>(data);
    WriteLogA(LOG_LEVEL_ERROR, "%.*s", static_cast<int>(BoundedLength(text, CUSTOM_DATA_SIZE)), text);
    int32_t vendorResult = vendor::WriteCustomData(data);
    WriteLogW(LOG_LEVEL_ERROR, u"Exit write custom data\n");
    if (vendorResult != 0) WriteLogW(LOG_LEVEL_ERROR, u"function name %S not success.\r\n", vendor_api::CMAPI_WriteCustomData::kName);
    return TranslateVendorResult(vendorResult);
}

// Exported under the platform's decorated name of int f(unsigned, unsigned),
// hence C++ linkage.
int ZARNWIMAX_CALL ZarnWiMaxSetMRUScanParam(unsigned int count, unsigned int value) {
    CLogFunction log(u"ZarnWiMaxSetMRUScanParam");
    if (count == 0) {
        CLogFunction message(u"ZarnWiMaxSetMRUScanParam MRUList count should be not zero.");
        return ZARNWIMAX_ERR_INVALID_PARAM;
    }
    return TranslateVendorResult(vendor::SetMRUScanParam(count, value));
}
