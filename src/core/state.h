// The adapter's single process-wide state record.
#pragma once

#include <atomic>
#include <stdint.h>

#include "memory.h"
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
    Buffer<ZarnAutoProvInfo> pGlobalAutoProvInfo;
    std::atomic<int64_t> connectTime{0};
    void* moduleHandle = nullptr;

    // The resettable block: ZarnWiMaxSDKInit forgets all of it (ResetBlock).
    // The relays resolve vendor functions through the library handle on the
    // vendor's threads while the host's thread may bind or release it.
    std::atomic<void*> sdkLibrary{nullptr};
    ZarnDeviceID openRecord{};  // written through SetOpenRecord only
    // The HostContext of openRecord for the event relays, which read it on
    // the vendor's threads while the host may open or close the API.
    std::atomic<uint32_t> openHostContext{0};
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
    void SetOpenRecord(const ZarnDeviceID& record);
    uint8_t SdkVersionMajor() const { return MajorOf(sdkVersion.load()); }
    uint8_t SdkVersionMinor() const { return MinorOf(sdkVersion.load()); }
    // The DeviceID form of the version: major in bits 8..15, minor in 0..7,
    // both from one reading of the version.
    uint32_t DeviceSdkVersion() const {
        uint32_t version = sdkVersion.load();
        return (uint32_t{MajorOf(version)} << 8) | MinorOf(version);
    }
    static uint8_t MajorOf(uint32_t version) { return static_cast<uint8_t>(version & 0xFF); }
    static uint8_t MinorOf(uint32_t version) { return static_cast<uint8_t>((version >> 8) & 0xFF); }
};

static_assert(std::atomic<int64_t>::is_always_lock_free, "connectTime must be a lock-free 64-bit atomic");

// The one instance, reached without a call (the log's mask test reads it at
// every call site).
#if defined(_WIN32)
extern AdapterState g_adapterState;
#else
extern AdapterState g_adapterState __attribute__((visibility("hidden")));
#endif
inline AdapterState& State() { return g_adapterState; }

}  // namespace zarn
