// The adapter's exports, bound by name from the loaded library as a host
// binds them.
#pragma once

#include "hostkit.h"
#include "zarnwimax.h"

#define ZARN_TEST_API_FUNCTIONS(X)                                \
    X(ZarnSetLog)                                                 \
    X(ZarnWiMaxSDKQueryInfo)                                      \
    X(ZarnWiMaxSDKInit)                                           \
    X(ZarnWiMaxSDKUninit)                                         \
    X(ZarnWiMaxAPIOpen)                                           \
    X(ZarnWiMaxAPIClose)                                          \
    X(ZarnWiMaxAPIGetCurrentDeviceID)                             \
    X(ZarnWiMaxGetListDevice)                                     \
    X(ZarnWiMaxDeviceOpen)                                        \
    X(ZarnWiMaxDeviceClose)                                       \
    X(ZarnWiMaxControlPower)                                      \
    X(ZarnWiMaxGetDeviceStatus)                                   \
    X(ZarnWiMaxGetNetworkList)                                    \
    X(ZarnWiMaxGetConnectedNSP)                                   \
    X(ZarnWiMaxSetConnectParamters)                               \
    X(ZarnWiMaxGetProfileList)                                    \
    X(ZarnWiMaxSetSelectProfile)                                  \
    X(ZarnWiMaxConnectToNetwork)                                  \
    X(ZarnWiMaxDisconnectFromNetwork)                             \
    X(ZarnWiMaxGetLinkStatus)                                     \
    X(ZarnWiMaxGetDeviceInformation)                              \
    X(ZarnWiMaxGetStatistics)                                     \
    X(ZarnWiMaxGetLinkSpeed)                                      \
    X(ZarnWiMaxGetIPInfo)                                         \
    X(ZarnWiMaxGetFXMLVersion)                                    \
    X(ZarnWiMaxGetISOVersion)                                     \
    X(ZarnWiMaxGetAutoProvInfo)                                   \
    X(ZarnWiMAXGetDeviceRoamingInterface)                         \
    X(ZarnWiMaxSubscribeDeviceStatusChange)                       \
    X(ZarnWiMaxSubscribeDeviceInsertRemove)                       \
    X(ZarnWiMaxSubscribeConnectToNetwork)                         \
    X(ZarnWiMaxSubscribeDisconnectToNetwork)                      \
    X(ZarnWiMaxSubscribeControlPowerManagement)                   \
    X(ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange)    \
    X(ZarnWiMaxUnsubscribeDeviceStatusChange)                     \
    X(ZarnWiMaxUnsubscribeDeviceInsertRemove)                     \
    X(ZarnWiMaxUnsubscribeConnectToNetwork)                       \
    X(ZarnWiMaxUnsubscribeDisconnectToNetwork)                    \
    X(ZarnWiMaxUnsubscribeControlPowerManagement)                 \
    X(ZarnWiMaxCmdDownloadImage)                                  \
    X(ZarnWiMaxGetDownloadProgress)                               \
    X(ZarnWiMaxWriteCustomData)

struct AdapterApi {
#define ZARN_TEST_DECLARE(name) decltype(&::name) name = nullptr;
    ZARN_TEST_API_FUNCTIONS(ZARN_TEST_DECLARE)
#undef ZARN_TEST_DECLARE
    ZarnSetMRUScanParamFn ZarnWiMaxSetMRUScanParam = nullptr;

    void Bind(const hostkit::Library& library) {
#define ZARN_TEST_BIND(name) name = library.Bind<decltype(&::name)>(#name);
        ZARN_TEST_API_FUNCTIONS(ZARN_TEST_BIND)
#undef ZARN_TEST_BIND
        ZarnWiMaxSetMRUScanParam = library.Bind<ZarnSetMRUScanParamFn>(ZARNWIMAX_MRU_SCAN_PARAM_EXPORT);
    }
};
