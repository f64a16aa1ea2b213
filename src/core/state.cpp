#include "state.h"

namespace zarn {

AdapterState g_adapterState;

namespace {
// The current-device record lives as long as the library.
ZarnDeviceID g_currentDeviceRecord;
}  // namespace

void AdapterState::ResetBlock() {
    sdkLibrary.store(nullptr);
    SetOpenRecord(ZarnDeviceID{});
    onDeviceInsertRemove.store(nullptr);
    onDeviceStatusChange.store(nullptr);
    onPowerManagement.store(nullptr);
    onConnect.store(nullptr);
    onDisconnect.store(nullptr);
    onDriverInstallUninstall.store(nullptr);
    sdkVersion.store(0);
}

void AdapterState::SetOpenRecord(const ZarnDeviceID& record) {
    openRecord = record;
    openHostContext.store(record.HostContext);
}

// Allocated when the library is loaded, before any export can run.
[[maybe_unused]] static const bool g_currentDeviceAllocated = (g_adapterState.currentDevice = &g_currentDeviceRecord, true);

}  // namespace zarn
