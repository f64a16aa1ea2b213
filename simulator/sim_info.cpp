// Link status, device identity, configuration, capability, traffic counters
// and the device's own provisioning identity.  Each fills its record from the
// test's preset (or the model) and answers the test-set result.
#include "sim.h"

using sim::AnswerRecord;


SIM_API int32_t CMAPI_GetLinkStatus(int32_t device, VendorLinkStatus* status) {
    return AnswerRecord("CMAPI_GetLinkStatus", device, status);
}

SIM_API int32_t CMAPI_GetDeviceInformation(int32_t device, VendorDeviceInfo* info) {
    return AnswerRecord("CMAPI_GetDeviceInformation", device, info);
}

SIM_API int32_t CMAPI_GetConfigInformation(int32_t device, VendorConfigInfo* info) {
    return AnswerRecord("CMAPI_GetConfigInformation", device, info);
}

SIM_API int32_t CMAPI_GetDeviceCapability(int32_t device, VendorDeviceCapability* capability) {
    return AnswerRecord("CMAPI_GetDeviceCapability", device, capability);
}

SIM_API int32_t CMAPI_GetLinkStatistics(int32_t device, VendorLinkStatistics* statistics) {
    return AnswerRecord("CMAPI_GetLinkStatistics", device, statistics);
}

SIM_API int32_t CMAPI_GetAutoProvInfo(int32_t device, ZarnAutoProvInfo* info) {
    return AnswerRecord("CMAPI_GetAutoProvInfo", device, info);
}
