/*
 * linked_host.c - a host that links the adapter's import library instead of
 * binding the exports by name: the header declares every export, and the
 * linker takes them from lib/zarnwimaxformtk.lib (Microsoft's linker) or
 * lib/zarnwimaxformtk.dll.a (mingw-w64).  Windows loads the adapter with the
 * program, looking first in the program's own directory, before main runs.
 *
 * Initialises the adapter against the vendor SDK beside it, opens the API,
 * reads the current device, closes; prints each result and exits with 1 when
 * one fails.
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
