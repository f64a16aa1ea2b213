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

// Records `callback` and registers `relay` through the vendor's
// `Registration` function.  A registration function that cannot be looked up
// is never called through: the callback is still recorded and the
// subscription fails.  The vendor's own answer to a registration is not
// looked at.
template <typename Registration, typename Callback, typename Relay>
ZarnResult Subscribe(ZarnDeviceID* device, Callback callback, std::atomic<Callback>& member, Relay relay) {
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    auto registerRelay = ResolveVendorFunction<Registration>();
    member.store(callback);
    if (!callback || !registerRelay) return ZARNWIMAX_ERR_FAILED;
    registerRelay(relay, 0);
    return ZARNWIMAX_OK;
}

// Ends the vendor's calls of the kind's relay; the recorded callback stays.
template <typename Registration, typename Callback>
ZarnResult Unsubscribe(ZarnDeviceID* device, const std::atomic<Callback>& member) {
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    auto registerRelay = ResolveVendorFunction<Registration>();
    if (!member.load() || !registerRelay) return ZARNWIMAX_ERR_FAILED;
    registerRelay(nullptr, 0);
    return ZARNWIMAX_OK;
}

}  // namespace

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDeviceStatusChange(ZarnDeviceID* device,
                                                                           ZarnDeviceStatusChangeCallback cb) {
    CLogFunction log(u"ZarnWiMaxSubscribeDeviceStatusChange");
    return Subscribe<vendor_api::CMAPI_RegisterStatusChange>(device, cb, State().onDeviceStatusChange, &RelayStatusChange);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDeviceInsertRemove(ZarnDeviceID* device,
                                                                           ZarnDeviceInsertRemoveCallback cb) {
    CLogFunction log(u"ZarnWiMaxSubscribeDeviceInsertRemove");
    return Subscribe<vendor_api::CMAPI_RegisterDeviceChange>(device, cb, State().onDeviceInsertRemove, &RelayDeviceChange);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeConnectToNetwork(ZarnDeviceID* device,
                                                                         ZarnConnectToNetworkCallback cb) {
    CLogFunction log(u"ZarnWiMaxSubscribeConnectToNetwork");
    return Subscribe<vendor_api::CMAPI_RegisterNetworkConnect>(device, cb, State().onConnect, &RelayNetworkConnect);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSubscribeDisconnectToNetwork(ZarnDeviceID* device,
                                                                            ZarnDisconnectToNetworkCallback cb) {
    CLogFunction log(u"ZarnWiMaxSubscribeDisconnectToNetwork");
    return Subscribe<vendor_api::CMAPI_RegisterNetworkDisconnect>(device, cb, State().onDisconnect, &RelayNetworkDisconnect);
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
    // Kept as log readers and hosts know it: "Device", not "Driver", in the tag.
    CLogFunction log(u"ZarnWiMaxSDKSubscribeDeviceInstallUninstallStatusChange");
    State().onDriverInstallUninstall.store(cb);
    return ZARNWIMAX_OK;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDeviceStatusChange(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxUnsubscribeDeviceStatusChange");
    return Unsubscribe<vendor_api::CMAPI_RegisterStatusChange>(device, State().onDeviceStatusChange);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDeviceInsertRemove(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxUnsubscribeDeviceInsertRemove");
    return Unsubscribe<vendor_api::CMAPI_RegisterDeviceChange>(device, State().onDeviceInsertRemove);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeConnectToNetwork(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxUnsubscribeConnectToNetwork");
    return Unsubscribe<vendor_api::CMAPI_RegisterNetworkConnect>(device, State().onConnect);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeDisconnectToNetwork(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxUnsubscribeDisconnectToNetwork");
    return Unsubscribe<vendor_api::CMAPI_RegisterNetworkDisconnect>(device, State().onDisconnect);
}

// Later power-management calls continue: the recorded callback stays.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxUnsubscribeControlPowerManagement(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxUnsubscribeControlPowerManagement");
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    return ZARNWIMAX_OK;
}
