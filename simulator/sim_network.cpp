// Base stations, the serving station, connecting and authentication.
#include <cstring>

#include "sim.h"

using sim::Args;
using sim::Simulator;

// The preset record is a VendorNetworkList (a count, then up to 20
// base-station records); it is copied up to the size the caller gives.
SIM_API int32_t CMAPI_GetNetworkList(int32_t device, VendorNetworkList* list, uint32_t size) {
    Simulator& s = Simulator::Get();
    bool faulted = false;
    int32_t result =
        s.Enter("CMAPI_GetNetworkList", Args(device, static_cast<const void*>(list), size), nullptr, 0, &faulted);
    if (!faulted) s.Fill("CMAPI_GetNetworkList", list, size);
    return result;
}

// The preset record is the serving station's VendorBSInfo.
SIM_API int32_t CMAPI_GetBSInformation(int32_t device, VendorBSInfo* info) {
    return sim::AnswerRecord("CMAPI_GetBSInformation", device, info);
}

// The request is kept for tests (SimGetReceived).
SIM_API int32_t CMAPI_ConnectToNetwork(int32_t device, const VendorConnectRequest* request) {
    Simulator& s = Simulator::Get();
    if (request) s.Receive("CMAPI_ConnectToNetwork", request, sizeof *request);
    return s.Enter("CMAPI_ConnectToNetwork", Args(device, static_cast<const void*>(request)), request,
                   request ? sizeof *request : 0);
}

SIM_API int32_t CMAPI_Disconnect(int32_t device) { return Simulator::Get().Enter("CMAPI_Disconnect", Args(device)); }

// The parameters are kept for tests (SimGetReceived).
SIM_API int32_t CMAPI_SetEAPParameters(int32_t device, const VendorEapParameters* parameters) {
    Simulator& s = Simulator::Get();
    if (parameters) s.Receive("CMAPI_SetEAPParameters", parameters, sizeof *parameters);
    return s.Enter("CMAPI_SetEAPParameters", Args(device, static_cast<const void*>(parameters)), parameters,
                   parameters ? sizeof *parameters : 0);
}
