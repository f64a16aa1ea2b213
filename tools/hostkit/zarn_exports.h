// The adapter's exports with a body of their own, as a host binds them by
// name: X(name) for each, typed by its declaration in zarnwimax.h.  The one
// export under a decorated name is ZARNWIMAX_MRU_SCAN_PARAM_EXPORT.
#pragma once

#include "zarnwimax.h"

// The entries are expanded with nothing between them, so X must bring its own semicolon. In
// Adapter::Load, ZarnSetLog becomes bind(api_.ZarnSetLog, "ZarnSetLog", "ZarnSetLog"); and so
// serves as a member name, a lookup string and a reported name at once. Irregular spellings such
// as "Paramters" and "WiMAX" must therefore stay exactly as the library exports them. An entry the
// library lacks does not fail the load: its pointer stays null and its name joins the missing
// list. A new entry needs a matching member in the table it is bound into, and each line but the
// last needs its trailing backslash.
#define ZARN_TYPED_EXPORTS(X)                                     \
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
