/*
 * minimal_host.c - the smallest complete host of the WiMAX device adapter.
 *
 * Loads the adapter by name, initialises it, opens the API, lists the
 * devices and the networks, connects to the first network, reads the link
 * status, disconnects and closes everything again.  Every result is checked
 * and printed; the program exits with 0 when every step succeeded.
 *
 *   minimal_host [ADAPTER]   (default: zarnwimaxformtk.dll / zarnwimaxformtk.so)
 *
 * Windows finds the adapter by its name in the program's own directory; an
 * ADAPTER path is loaded with the altered search path, so that zarnlib.dll
 * beside it is found.  On Linux the directory must be on LD_LIBRARY_PATH, or
 * ADAPTER a path.
 */
#if !defined(_WIN32)
#define _POSIX_C_SOURCE 200809L /* nanosleep */
#endif
#include <stdio.h>
#include <string.h>

#include "zarnwimax.h"

#if defined(_WIN32)
#include <windows.h>
#define ADAPTER_FILE "zarnwimaxformtk.dll"
static void* OpenLibrary(const char* name) {
    char path[MAX_PATH];
    DWORD n = strpbrk(name, "\\/:") ? GetFullPathNameA(name, sizeof path, path, NULL) : 0;
    if (n == 0 || n >= sizeof path) return (void*)LoadLibraryA(name);
    return (void*)LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
}
static void LoadError(void) {
    DWORD error = GetLastError();
    printf("    error %lu%s\n", (unsigned long)error,
           error == ERROR_MOD_NOT_FOUND ? ": " ADAPTER_FILE " or zarnlib.dll not found" : "");
}
static void* Bind(void* library, const char* name) { return (void*)GetProcAddress((HMODULE)library, name); }
static void CloseLibrary(void* library) { FreeLibrary((HMODULE)library); }
static void Pause(void) { Sleep(100); }
#else
#include <dlfcn.h>
#include <time.h>
#define ADAPTER_FILE "zarnwimaxformtk.so"
static void* OpenLibrary(const char* name) { return dlopen(name, RTLD_NOW); }
static void LoadError(void) { printf("    %s\n", dlerror()); }
static void* Bind(void* library, const char* name) { return dlsym(library, name); }
static void CloseLibrary(void* library) { dlclose(library); }
static void Pause(void) {
    struct timespec pause = {0, 100 * 1000 * 1000};
    nanosleep(&pause, NULL);
}
#endif

/* The exports this host uses, bound by name. */
typedef ZarnResult (ZARNWIMAX_CALL *SdkInitFn)(void*, void*);
typedef ZarnResult (ZARNWIMAX_CALL *NoArgumentFn)(void);
typedef ZarnResult (ZARNWIMAX_CALL *DeviceFn)(ZarnDeviceID*);
typedef ZarnResult (ZARNWIMAX_CALL *ListDeviceFn)(ZarnDeviceID*, ZarnDeviceListEntry*, uint32_t*);
typedef ZarnResult (ZARNWIMAX_CALL *ControlPowerFn)(ZarnDeviceID*, uint32_t);
typedef ZarnResult (ZARNWIMAX_CALL *NetworkListFn)(ZarnDeviceID*, ZarnNetworkListEntry*, uint32_t*);
typedef ZarnResult (ZARNWIMAX_CALL *ConnectFn)(ZarnDeviceID*, const ZarnWChar*);
typedef ZarnResult (ZARNWIMAX_CALL *DeviceStatusFn)(ZarnDeviceID*, uint32_t*, void*);
typedef ZarnResult (ZARNWIMAX_CALL *LinkStatusFn)(ZarnDeviceID*, ZarnLinkStatusInfo*);

static void* adapter;
static int failures;

/* The address of export `name`; a missing one counts as a failure. */
static void* Export(const char* name) {
    void* function = Bind(adapter, name);
    if (!function) {
        printf("%-32s missing from the adapter\n", name);
        ++failures;
    }
    return function;
}

/* Prints one step's result; true when it succeeded. */
static int Check(const char* step, ZarnResult result) {
    printf("%-32s %s (0x%08lX)\n", step, result == ZARNWIMAX_OK ? "ok" : "FAILED", (unsigned long)(uint32_t)result);
    if (result != ZARNWIMAX_OK) ++failures;
    return result == ZARNWIMAX_OK;
}

/* A UTF-16 text shown in ASCII: other characters print as '?'. */
static const char* Ascii(const ZarnWChar* text, size_t room) {
    static char out[260];
    size_t i = 0;
    for (; i < room && i + 1 < sizeof out && text[i]; ++i) out[i] = text[i] < 0x80 ? (char)text[i] : '?';
    out[i] = 0;
    return out;
}

/* Polls the device status until it reads `wanted`, for at most ten seconds. */
static void AwaitStatus(DeviceStatusFn getStatus, ZarnDeviceID* device, uint32_t wanted) {
    uint32_t status = 0, reserved = 0;
    ZarnResult result = ZARNWIMAX_OK;
    for (int tries = 0; tries < 100; ++tries) {
        result = getStatus(device, &status, &reserved);
        if (result == ZARNWIMAX_OK && status == wanted) break;
        Pause();
    }
    if (!Check("ZarnWiMaxGetDeviceStatus", result)) return;
    printf("    device status %lu\n", (unsigned long)status);
    if (status != wanted) {
        printf("    the device status did not reach %lu in time\n", (unsigned long)wanted);
        ++failures;
    }
}

static void Session(void) {
    SdkInitFn sdkInit = (SdkInitFn)Export("ZarnWiMaxSDKInit");
    NoArgumentFn sdkUninit = (NoArgumentFn)Export("ZarnWiMaxSDKUninit");
    DeviceFn apiOpen = (DeviceFn)Export("ZarnWiMaxAPIOpen"), apiClose = (DeviceFn)Export("ZarnWiMaxAPIClose");
    ListDeviceFn listDevices = (ListDeviceFn)Export("ZarnWiMaxGetListDevice");
    DeviceFn deviceOpen = (DeviceFn)Export("ZarnWiMaxDeviceOpen");
    DeviceFn deviceClose = (DeviceFn)Export("ZarnWiMaxDeviceClose");
    ControlPowerFn controlPower = (ControlPowerFn)Export("ZarnWiMaxControlPower");
    NetworkListFn listNetworks = (NetworkListFn)Export("ZarnWiMaxGetNetworkList");
    ConnectFn connect = (ConnectFn)Export("ZarnWiMaxConnectToNetwork");
    DeviceStatusFn getStatus = (DeviceStatusFn)Export("ZarnWiMaxGetDeviceStatus");
    LinkStatusFn linkStatus = (LinkStatusFn)Export("ZarnWiMaxGetLinkStatus");
    DeviceFn disconnect = (DeviceFn)Export("ZarnWiMaxDisconnectFromNetwork");
    static int reserved;
    static ZarnDeviceListEntry devices[16];
    static ZarnNetworkListEntry networks[ZARNWIMAX_MAX_NETWORKS]; /* the room the list needs */
    uint32_t deviceCount = 16, networkCount = 0; /* in: the room of the array; out: the entries listed */
    ZarnDeviceID device;
    ZarnLinkStatusInfo link;
    memset(&device, 0, sizeof device);
    memset(&link, 0, sizeof link);
    if (failures) return;

    /* The first pointer is reserved for the host and must not be null. */
    if (!Check("ZarnWiMaxSDKInit", sdkInit(&reserved, NULL))) goto uninit;
    device.StructureSize = sizeof device;
    device.HostContext = 0x1234; /* handed back in every callback */
    if (!Check("ZarnWiMaxAPIOpen", apiOpen(&device))) goto uninit;
    printf("    vendor SDK %u.%u\n", (unsigned)(device.SdkVersion >> 8), (unsigned)(device.SdkVersion & 0xFF));

    if (!Check("ZarnWiMaxGetListDevice", listDevices(&device, devices, &deviceCount))) goto close_api;
    for (uint32_t i = 0; i < deviceCount; ++i) {
        printf("    device %u: %s\n", (unsigned)devices[i].DeviceIndex, Ascii(devices[i].DeviceName, 256));
    }
    if (!Check("ZarnWiMaxDeviceOpen", deviceOpen(&device))) goto close_api;
    if (!Check("ZarnWiMaxControlPower", controlPower(&device, ZARNWIMAX_POWER_ON))) goto close_device;

    if (!Check("ZarnWiMaxGetNetworkList", listNetworks(&device, networks, &networkCount))) goto close_device;
    for (uint32_t i = 0; i < networkCount; ++i) {
        const ZarnNetworkListEntry* n = &networks[i];
        printf("    network %lu: %-20s RSSI %d dBm, CINR %d dB\n", (unsigned long)i, Ascii(n->NspName, 130),
               n->RSSI - 123, n->CINR - 10);
    }
    if (networkCount == 0) {
        printf("    no network to connect to\n");
        ++failures;
        goto close_device;
    }

    /* Connect by the operator name the list shows; the connection comes up
     * later, as the device status (and the connect callback) tells. */
    printf("    connecting to %s\n", Ascii(networks[0].NspName, 130));
    if (!Check("ZarnWiMaxConnectToNetwork", connect(&device, networks[0].NspName))) goto close_device;
    AwaitStatus(getStatus, &device, ZARNWIMAX_DEVICE_STATUS_CONNECTED);

    if (Check("ZarnWiMaxGetLinkStatus", linkStatus(&device, &link))) {
        printf("    operator %s, RSSI %d dBm, CINR %d dB\n", Ascii(link.NapName, 128), link.RSSI - 123,
               link.CINR - 10);
        printf("    downlink %s\n", Ascii(link.DLMCS, 256));
        printf("    uplink %s\n", Ascii(link.ULMCS, 256));
    }

    if (Check("ZarnWiMaxDisconnectFromNetwork", disconnect(&device))) {
        AwaitStatus(getStatus, &device, ZARNWIMAX_DEVICE_STATUS_READY);
    }
close_device:
    Check("ZarnWiMaxDeviceClose", deviceClose(&device));
close_api:
    Check("ZarnWiMaxAPIClose", apiClose(&device));
uninit:
    Check("ZarnWiMaxSDKUninit", sdkUninit());
}

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : ADAPTER_FILE;
    adapter = OpenLibrary(name);
    if (!adapter) {
        printf("cannot load the adapter %s\n", name);
        LoadError();
        return 1;
    }
    printf("loaded %s\n", name);
    Session();
    CloseLibrary(adapter);
    printf("%s\n", failures ? "session failed" : "session complete");
    return failures ? 1 : 0;
}
