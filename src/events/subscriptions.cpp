// The host's event subscriptions.  Four kinds register a relay with the
// vendor SDK; the power-management and driver install/uninstall callbacks
// are only recorded.
#include <atomic>

#include "exports.h"
#include "log.h"
#include "relays.h"
#include "state.h"
#include "vendor_binding.h"

using namespace zarn;

namespace {

template <typename Relay>
using RegisterFn = int32_t(VENDOR_CALL*)(Relay relay, uint32_t reserved);

// Records `callback` and registers `relay` under `registration`.  A
// registration function that cannot be looked up is never called through:
// the callback is still recorded and the subscription fails.  The vendor's
// own answer to a registration is not looked at.
template <typename Callback, typename Relay>
ZarnResult Subscribe(ZarnDeviceID* device, Callback callback, std::atomic<Callback>& member,
                     const char* registration, Relay relay) {
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    auto registerRelay = ResolveVendorFunction<RegisterFn<Relay>>(registration);
    member.store(callback);
    if (!callback || !registerRelay) return ZARNWIMAX_ERR_FAILED;
    registerRelay(relay, 0);
    return ZARNWIMAX_OK;
}

// Ends the vendor's calls of the kind's relay; the recorded callback stays.
template <typename Relay, typename Callback>
ZarnResult Unsubscribe(ZarnDeviceID* device, const std::atomic<Callback>& member, const char* registration) {
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    auto registerRelay = ResolveVendorFunction<RegisterFn<Relay>>(registration);
    if (!member.load() || !registerRelay) return ZARNWIMAX_ERR_FAILED;
    registerRelay(nullptr, 0);
    return ZARNWIMAX_OK;
}

}  // namespace

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDeviceStatusChange(ZarnDeviceID* device,
                                                                           ZarnDeviceStatusChangeCallback cb) {
    CLogFunction log(u"ZarnWiMaxSubscribeDeviceStatusChange");
    return Subscribe(device, cb, State().onDeviceStatusChange, "CMAPI_RegisterStatusChange", &RelayStatusChange);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDeviceInsertRemove(ZarnDeviceID* device,
                                                                           ZarnDeviceInsertRemoveCallback cb) {
    CLogFunction log(u"ZarnWiMaxSubscribeDeviceInsertRemove");
    return Subscribe(device, cb, State().onDeviceInsertRemove, "CMAPI_RegisterDeviceChange", &RelayDeviceChange);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeConnectToNetwork(ZarnDeviceID* device,
                                                                         ZarnConnectToNetworkCallback cb) {
    CLogFunction log(u"ZarnWiMaxSubscribeConnectToNetwork");
    return Subscribe(device, cb, State().onConnect, "CMAPI_RegisterNetworkConnect", &RelayNetworkConnect);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDisconnectToNetwork(ZarnDeviceID* device,
                                                                            ZarnDisconnectToNetworkCallback cb) {
    CLogFunction log(u"ZarnWiMaxSubscribeDisconnectToNetwork");
    return Subscribe(device, cb, State().onDisconnect, "CMAPI_RegisterNetworkDisconnect", &RelayNetworkDisconnect);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeControlPowerManagement(ZarnDeviceID* device,
                                                                               ZarnPowerManagementCallback cb) {
    CLogFunction log(u"ZarnWiMaxSubscribeControlPowerManagement");
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    State().onPowerManagement.store(cb);
    return ZARNWIMAX_OK;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL
ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange(ZarnDriverInstallUninstallCallback cb) {
    CLogFunction log(u"ZarnWiMaxSDKSubscribeDeviceInstallUninstallStatusChange");
    State().onDriverInstallUninstall.store(cb);
    return ZARNWIMAX_OK;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDeviceStatusChange(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxUnsubscribeDeviceStatusChange");
    return Unsubscribe<VendorStatusRelay>(device, State().onDeviceStatusChange, "CMAPI_RegisterStatusChange");
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDeviceInsertRemove(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxUnsubscribeDeviceInsertRemove");
    return Unsubscribe<VendorDeviceRelay>(device, State().onDeviceInsertRemove, "CMAPI_RegisterDeviceChange");
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeConnectToNetwork(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxUnsubscribeConnectToNetwork");
    return Unsubscribe<VendorNetworkRelay>(device, State().onConnect, "CMAPI_RegisterNetworkConnect");
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDisconnectToNetwork(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxUnsubscribeDisconnectToNetwork");
    return Unsubscribe<VendorNetworkRelay>(device, State().onDisconnect, "CMAPI_RegisterNetworkDisconnect");
}

// Later power-management calls continue: the recorded callback stays.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeControlPowerManagement(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxUnsubscribeControlPowerManagement");
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    return ZARNWIMAX_OK;
}
