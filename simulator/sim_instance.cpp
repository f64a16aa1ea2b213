// The vendor instance and the functions of the SDK's lifecycle.
#include <cstring>

#include "sim.h"

using sim::Args;
using sim::Simulator;

namespace {

class SimCommon final : public IZarnCommonForMTK {
public:
    void Reserved0() override { Simulator::Get().Enter("Slot0", ""); }
    void Release() override {
        Simulator::Get().Enter("Release", "");
        delete this;
    }
    void Reserved2() override { Simulator::Get().Enter("Slot2", ""); }
    int Init() override {
        Simulator::Get().Enter("Init", "");
        int32_t replayed = 0;
        return sim::ReplayedResult(replayed) ? replayed : Simulator::Get().initResult;
    }
    // The SDK ends its event thread with the instance.
    void Uninit() override {
        Simulator::Get().Enter("Uninit", "");
        sim::StopEvents();
    }
};

}  // namespace

// An injected fault makes it return no instance.
SIM_API IZarnCommonForMTK* ZarnCreateInterface(const char* name) {
    Simulator& s = Simulator::Get();
    bool faulted = false;
    s.Enter("ZarnCreateInterface", name ? name : "null", nullptr, 0, &faulted);
    int32_t replayed = 1;
    if (!faulted) sim::ReplayedResult(replayed);
    if (faulted || !replayed || s.createReturnsNull || !name || std::strcmp(name, VENDOR_INTERFACE_NAME) != 0) {
        return nullptr;
    }
    return new SimCommon;
}

// The SDK version: major in the lowest byte, minor in the next (1.6).
SIM_API int32_t CMAPI_GetVersion() {
    Simulator& s = Simulator::Get();
    bool faulted = false;
    int32_t result = s.Enter("CMAPI_GetVersion", "", nullptr, 0, &faulted);
    int32_t configured;
    if (faulted) return result;
    if (sim::ReplayedResult(configured)) return configured;
    return s.ConfiguredResult("CMAPI_GetVersion", configured) ? result : 0x0601;
}

SIM_API int32_t CMAPI_Open() { return Simulator::Get().Enter("CMAPI_Open", ""); }
SIM_API int32_t CMAPI_Close() { return Simulator::Get().Enter("CMAPI_Close", ""); }
