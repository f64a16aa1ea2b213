/*
 * A host's use of the public header, compiled as C and as C++ under every
 * standard and target the header promises (tests/kit/header_standards_test.sh):
 * its types, records, callbacks, result codes and values, and the
 * declarations of the exports, with every warning an error.
 */
#include "zarnwimax.h"

int zarn_header_use(ZarnDeviceID* device, uint32_t status);

static void ZARNWIMAX_CALL OnConnect(ZarnDeviceID* device, uint32_t result) {
    device->HostContext = result;
}

int zarn_header_use(ZarnDeviceID* device, uint32_t status) {
    ZarnResult (ZARNWIMAX_CALL *open)(ZarnDeviceID*) = &ZarnWiMaxAPIOpen;
    ZarnConnectToNetworkCallback onConnect = &OnConnect;
    ZarnNetworkListEntry networks[ZARNWIMAX_MAX_NETWORKS];
    ZarnWChar name[2];
    ZarnResult result;
    name[0] = 'A';
    name[1] = 0;
    networks[0].NspName[0] = name[0];
    device->StructureSize = sizeof *device;
    onConnect(device, ZARNWIMAX_POWER_ON);
    ZarnSetLog(ZARNWIMAX_LOG_MASK_DEFAULT, ZARNWIMAX_LOG_SINK_DEBUGGER);
    result = open(device);
    if (result == ZARNWIMAX_ERR_NOT_SUPPORTED || result == ZARNWIMAX_ERR_FAILED) {
        return 0;
    }
    return result == ZARNWIMAX_OK && status == ZARNWIMAX_DEVICE_STATUS_CONNECTED && networks[0].NspName[0] == name[0];
}
