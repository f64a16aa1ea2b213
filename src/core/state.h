// The adapter's single process-wide state record.
#pragma once

#include <atomic>
#include <stdint.h>

#include "zarnwimax.h"

class IZarnCommonForMTK;

namespace zarn {

// Members read by the vendor's event threads are atomics: each callback is
// stored and read as a whole pointer, and connectTime is never seen
// half-written.  Nothing is locked.
struct AdapterState {
    ZarnResult lastOpenResult = ZARNWIMAX_ERR_FAILED;
    std::atomic<uint32_t> logMask{ZARNWIMAX_LOG_MASK_DEFAULT};
    std::atomic<intptr_t> logSink{ZARNWIMAX_LOG_SINK_DEBUGGER};
    uint8_t autoProvValid = 0;
    ZarnAutoProvInfo* pGlobalAutoProvInfo = nullptr;
    std::atomic<int64_t> connectTime{0};
    void* moduleHandle = nullptr;

    // The resettable block: ZarnWiMaxSDKInit forgets all of it (ResetBlock).
    void* sdkLibrary = nullptr;
    ZarnDeviceID openRecord{};
    std::atomic<ZarnDeviceInsertRemoveCallback> onDeviceInsertRemove{nullptr};
    std::atomic<ZarnDeviceStatusChangeCallback> onDeviceStatusChange{nullptr};
    std::atomic<ZarnPowerManagementCallback> onPowerManagement{nullptr};
    std::atomic<ZarnConnectToNetworkCallback> onConnect{nullptr};
    std::atomic<ZarnDisconnectToNetworkCallback> onDisconnect{nullptr};
    std::atomic<ZarnDriverInstallUninstallCallback> onDriverInstallUninstall{nullptr};
    std::atomic<uint32_t> sdkVersion{0};  // lowest byte major, next byte minor

    IZarnCommonForMTK* commonInterface = nullptr;
    ZarnDeviceID* currentDevice = nullptr;

    void ResetBlock();
    uint8_t SdkVersionMajor() const { return static_cast<uint8_t>(sdkVersion.load() & 0xFF); }
    uint8_t SdkVersionMinor() const { return static_cast<uint8_t>((sdkVersion.load() >> 8) & 0xFF); }
    // The DeviceID form of the version: major in bits 8..15, minor in 0..7.
    uint32_t DeviceSdkVersion() const { return (uint32_t{SdkVersionMajor()} << 8) | SdkVersionMinor(); }
};

static_assert(std::atomic<int64_t>::is_always_lock_free, "connectTime must be a lock-free 64-bit atomic");

AdapterState& State();

}  // namespace zarn
