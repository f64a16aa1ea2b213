// Relaying vendor events to the host's callbacks.  The relays run on
// whatever thread the vendor SDK uses; every member of the state they read
// is an atomic, so a relay sees either the old or the new callback.
#include "relays.h"

#include "platform.h"
#include "result.h"
#include "state.h"
#include "vendor_binding.h"

namespace zarn {
namespace {

// The record handed to a host callback, built anew for every event.
ZarnDeviceID EventRecord(uint32_t deviceIndex) {
    const AdapterState& state = State();
    ZarnDeviceID record{};
    record.StructureSize = sizeof(ZarnDeviceID);
    record.DeviceIndex = static_cast<uint8_t>(deviceIndex & 0xFF);
    record.SdkVersion = state.DeviceSdkVersion();
    record.Reserved3 = 1;
    record.HostContext = state.openHostContext.load();
    return record;
}

enum class Connection { Unknown, Up, Down };

// The device's connection as the vendor reports it for `deviceIndex`.
Connection ReadConnection(uint32_t deviceIndex) {
    VendorDeviceStatus status{};
    if (TranslateVendorResult(vendor::GetDeviceStatusEx(deviceIndex, &status)) != ZARNWIMAX_OK) return Connection::Unknown;
    return status.DeviceState == DEVICE_STATE_CONNECTED ? Connection::Up : Connection::Down;
}

// Both network callbacks receive 1 exactly when the state was read and the
// device is not connected.
uint32_t NetworkResult(Connection connection) { return connection == Connection::Down ? 1 : 0; }

}  // namespace

HostStatusEvent MapStatusEvent(const VendorStatusEvent& event) {
    HostStatusEvent host{};
    // Not the table of ZarnWiMaxGetDeviceStatus: here a radio that is off
    // reports 1, and every other state 10.
    switch (event.State) {
        case DEVICE_STATE_NOT_READY: host.status = ZARNWIMAX_DEVICE_STATUS_NOT_READY; break;
        case DEVICE_STATE_RADIO_OFF: host.status = ZARNWIMAX_DEVICE_STATUS_RADIO_OFF_EVENT; break;
        case DEVICE_STATE_READY: host.status = ZARNWIMAX_DEVICE_STATUS_READY; break;
        case DEVICE_STATE_CONNECTING: host.status = ZARNWIMAX_DEVICE_STATUS_CONNECTING; break;
        case DEVICE_STATE_DISCONNECTING: host.status = ZARNWIMAX_DEVICE_STATUS_DISCONNECTING; break;
        case DEVICE_STATE_CONNECTED: host.status = ZARNWIMAX_DEVICE_STATUS_CONNECTED; break;
        default: host.status = ZARNWIMAX_DEVICE_STATUS_ERROR; break;
    }
    uint32_t detail = event.Detail;
    host.detail = detail <= 2 ? 0 : detail <= 4 ? 1 : detail <= 7 ? 5 : detail <= 10 ? 7 : 0;
    return host;
}

// A vendor that hands over no event record has nothing to report: the event
// is dropped rather than read through a null pointer.
void VENDOR_CALL RelayStatusChange(uint32_t deviceIndex, const VendorStatusEvent* event) {
    ZarnDeviceStatusChangeCallback callback = State().onDeviceStatusChange.load();
    if (!callback || !event) return;
    ZarnDeviceID record = EventRecord(deviceIndex);
    HostStatusEvent host = MapStatusEvent(*event);
    callback(&record, host.status, 0, host.detail);
}

void VENDOR_CALL RelayDeviceChange(uint32_t deviceIndex, const uint32_t* value) {
    ZarnDeviceInsertRemoveCallback callback = State().onDeviceInsertRemove.load();
    if (!callback || !value) return;
    ZarnDeviceID record = EventRecord(deviceIndex);
    callback(&record, *value == 1 ? 0 : 1);
}

void VENDOR_CALL RelayNetworkConnect(uint32_t deviceIndex) {
    ZarnConnectToNetworkCallback callback = State().onConnect.load();
    if (!callback) return;
    ZarnDeviceID record = EventRecord(deviceIndex);
    Connection connection = ReadConnection(deviceIndex);
    // Stamped before the host hears of the connection.
    if (connection == Connection::Up) State().connectTime.store(platform::CalendarTime());
    callback(&record, NetworkResult(connection));
}

void VENDOR_CALL RelayNetworkDisconnect(uint32_t deviceIndex) {
    ZarnDisconnectToNetworkCallback callback = State().onDisconnect.load();
    if (!callback) return;
    ZarnDeviceID record = EventRecord(deviceIndex);
    callback(&record, NetworkResult(ReadConnection(deviceIndex)));
}

}  // namespace zarn
