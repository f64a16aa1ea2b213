// Device list, open and close, radio power and status.
#include <cstring>

#include "sim.h"

using sim::Args;
using sim::Simulator;

// The preset record is the whole buffer: a 32-bit count, then 100-byte
// entries; it is copied up to the size the caller gives.
SIM_API int32_t CMAPI_GetDeviceList(void* buffer, uint32_t size, uint32_t* reserved) {
    Simulator& s = Simulator::Get();
    bool faulted = false;
    int32_t result =
        s.Enter("CMAPI_GetDeviceList", Args(buffer, size, static_cast<const void*>(reserved)), nullptr, 0, &faulted);
    if (!faulted) s.Fill("CMAPI_GetDeviceList", buffer, size);
    return result;
}

SIM_API int32_t CMAPI_OpenDevice(int32_t device) { return Simulator::Get().Enter("CMAPI_OpenDevice", Args(device)); }
SIM_API int32_t CMAPI_CloseDevice(int32_t device) { return Simulator::Get().Enter("CMAPI_CloseDevice", Args(device)); }

SIM_API int32_t CMAPI_PowerControl(int32_t device, int32_t state) {
    return Simulator::Get().Enter("CMAPI_PowerControl", Args(device, state), &state, sizeof state);
}

// The preset record is the 32-bit status word.
SIM_API int32_t CMAPI_GetDeviceStatus(int32_t device, uint32_t* status) {
    return sim::AnswerRecord("CMAPI_GetDeviceStatus", device, status);
}

SIM_API int32_t CMAPI_GetDeviceStatusEx(uint32_t device, VendorDeviceStatus* status) {
    return sim::AnswerRecord("CMAPI_GetDeviceStatusEx", device, status);
}
