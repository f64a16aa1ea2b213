// The serving base station.
#include "sim.h"

using sim::Args;
using sim::Simulator;

// A null `info` is still logged, and `sizeof` does not dereference it; Fill tests the pointer
// before copying a preset.
SIM_API int32_t CMAPI_GetBSInformation(int32_t device, VendorBSInfo* info) {
    Simulator& s = Simulator::Get();
    int32_t result = s.Enter("CMAPI_GetBSInformation", Args(device, static_cast<const void*>(info)));
    s.Fill("CMAPI_GetBSInformation", info, sizeof *info);
    return result;
}
