/*
 * A host that tells where the loader found the adapter and its support
 * library.  Built twice: linked against the adapter's import library
 * (PLACEMENT_LINKED: the loader finds the adapter before main runs), and
 * loading it at run time:
 *
 *   placement_loading_host MODE ADAPTER
 *
 * where MODE is "plain" (LoadLibrary / dlopen) or "altered" (on Windows
 * LoadLibraryEx with LOAD_WITH_ALTERED_SEARCH_PATH).  Prints
 *
 *   adapter PATH        the adapter's file as loaded
 *   support PATH        the support library's file as loaded
 *   init 0xRESULT       what ZarnWiMaxSDKInit answered
 *
 * and exits with 0 when the initialisation succeeded, 1 when it failed, and
 * 2 with "load failed CODE-OR-TEXT" when the adapter could not be loaded.
 */
#if !defined(_WIN32)
#define _GNU_SOURCE /* dladdr, dlinfo */
#endif
#include <stdio.h>
#include <string.h>

#include "zarnwimax.h"

typedef ZarnResult (ZARNWIMAX_CALL *SdkInitFn)(void*, void*);
typedef ZarnResult (ZARNWIMAX_CALL *SdkUninitFn)(void);

#if defined(_WIN32)
#include <windows.h>
#define SUPPORT_FILE L"zarnlib.dll"

/* Prints the file `module` was loaded from, in UTF-8. */
static void PrintModule(const char* what, HMODULE module) {
    wchar_t wide[MAX_PATH] = {0};
    char path[4 * MAX_PATH] = {0};
    if (module) GetModuleFileNameW(module, wide, MAX_PATH);
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, path, sizeof path, NULL, NULL);
    printf("%s %s\n", what, module ? path : "(not loaded)");
}
static void PrintModules(void* adapter) {
    PrintModule("adapter", (HMODULE)adapter);
    PrintModule("support", GetModuleHandleW(SUPPORT_FILE));
}
#else
#include <dlfcn.h>
#include <link.h>
#define SUPPORT_FILE "zarnlib.so"

static void PrintLoaded(const char* what, void* handle) {
    struct link_map* map = NULL;
    if (handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) {
        printf("%s %s\n", what, map->l_name);
    } else {
        printf("%s (not loaded)\n", what);
    }
}
static void PrintModules(void* adapter) {
    void* support = dlopen(SUPPORT_FILE, RTLD_LAZY | RTLD_NOLOAD);
    PrintLoaded("adapter", adapter);
    PrintLoaded("support", support);
    if (support) dlclose(support);
}
#endif

static int Session(SdkInitFn init, SdkUninitFn uninit) {
    static int reserved;
    ZarnResult result = init(&reserved, NULL);
    printf("init 0x%08lX\n", (unsigned long)(uint32_t)result);
    uninit();
    return result == ZARNWIMAX_OK ? 0 : 1;
}

#if defined(PLACEMENT_LINKED)

int main(void) {
#if defined(_WIN32)
    PrintModules(GetModuleHandleW(L"zarnwimaxformtk.dll"));
#else
    Dl_info info;
    void* adapter = NULL;
    if (dladdr((void*)&ZarnWiMaxSDKInit, &info) && info.dli_fname) {
        adapter = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    }
    PrintModules(adapter);
    if (adapter) dlclose(adapter);
#endif
    return Session(&ZarnWiMaxSDKInit, &ZarnWiMaxSDKUninit);
}

#else

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: placement_loading_host plain|altered ADAPTER\n");
        return 3;
    }
    int altered = strcmp(argv[1], "altered") == 0;
#if defined(_WIN32)
    HMODULE adapter = altered ? LoadLibraryExA(argv[2], NULL, LOAD_WITH_ALTERED_SEARCH_PATH) : LoadLibraryA(argv[2]);
    if (!adapter) {
        printf("load failed %lu\n", (unsigned long)GetLastError());
        return 2;
    }
    SdkInitFn init = (SdkInitFn)(void*)GetProcAddress(adapter, "ZarnWiMaxSDKInit");
    SdkUninitFn uninit = (SdkUninitFn)(void*)GetProcAddress(adapter, "ZarnWiMaxSDKUninit");
#else
    (void)altered;
    void* adapter = dlopen(argv[2], RTLD_NOW);
    if (!adapter) {
        printf("load failed %s\n", dlerror());
        return 2;
    }
    SdkInitFn init = (SdkInitFn)dlsym(adapter, "ZarnWiMaxSDKInit");
    SdkUninitFn uninit = (SdkUninitFn)dlsym(adapter, "ZarnWiMaxSDKUninit");
#endif
    PrintModules(adapter);
    if (!init || !uninit) {
        printf("exports missing\n");
        return 3;
    }
    return Session(init, uninit);
}

#endif
