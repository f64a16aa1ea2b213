/*
 * A host built from the release kit alone: the public header and the import
 * library, no binding by name.  Initialises the adapter against the vendor
 * SDK beside it, opens the API, reads the current device, closes; prints each
 * result and exits with 1 when one fails.
 */
#include <stdio.h>
#include <string.h>

#include "zarnwimax.h"

static int failures;

static int Check(const char* name, ZarnResult result) {
    printf("%-32s %s (0x%08lX)\n", name, result == ZARNWIMAX_OK ? "ok" : "FAILED", (unsigned long)(uint32_t)result);
    if (result != ZARNWIMAX_OK) ++failures;
    return result == ZARNWIMAX_OK;
}

int main(void) {
    ZarnVersionInfo info;
    memset(&info, 0, sizeof info);
    if (Check("ZarnWiMaxSDKQueryInfo", ZarnWiMaxSDKQueryInfo(&info)) && info.Version[0] == 0) {
        printf("    no version text\n");
        ++failures;
    }
    static int reserved;
    if (Check("ZarnWiMaxSDKInit", ZarnWiMaxSDKInit(&reserved, NULL))) {
        ZarnDeviceID device, current;
        memset(&device, 0, sizeof device);
        memset(&current, 0, sizeof current);
        device.HostContext = 0x5a5a;
        if (Check("ZarnWiMaxAPIOpen", ZarnWiMaxAPIOpen(&device)) &&
            Check("ZarnWiMaxAPIGetCurrentDeviceID", ZarnWiMaxAPIGetCurrentDeviceID(&current)) &&
            memcmp(&current, &device, sizeof device) != 0) {
            printf("    the current device differs from the opened one\n");
            ++failures;
        }
        Check("ZarnWiMaxAPIClose", ZarnWiMaxAPIClose(&device));
    }
    Check("ZarnWiMaxSDKUninit", ZarnWiMaxSDKUninit());
    return failures ? 1 : 0;
}
