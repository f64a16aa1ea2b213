#include "vendor_binding.h"

#include "format.h"
#include "log.h"
#include "platform.h"
#include "state.h"
#include "text.h"
#include "zarnlib_api.h"

namespace zarn {

void* LookupVendorSymbol(const char* name) {
    void* function = nullptr;
    zarn_lib_symbol(State().sdkLibrary, name, &function);
    return function;
}

void* ResolveVendorSymbol(const char* name) {
    void* function = LookupVendorSymbol(name);
    if (!function) WriteLogW(LOG_LEVEL_ERROR, u"function name %S not found.\r\n", name);
    return function;
}

namespace {

constexpr size_t kModulePathRoom = 260;
constexpr size_t kLibraryPathRoom = 1024;
constexpr size_t kNarrowPathRoom = 256;

// Ends the instance: Uninit, then Release.
void EndInstance(IZarnCommonForMTK* instance) {
    instance->Uninit();
    instance->Release();
}

void CloseLibrary() {
    zarn_lib_close(State().sdkLibrary);
    State().sdkLibrary = nullptr;
}

}  // namespace

bool CreateZarnCommonWOWForMTK() {
    AdapterState& state = State();
    platform::SetUserDefaultLocale();

    ZarnWChar modulePath[kModulePathRoom] = {};
    zarn_get_modulefilename(state.moduleHandle, modulePath, static_cast<int>(kModulePathRoom));
    modulePath[kModulePathRoom - 1] = 0;
    // A module name that fills its whole buffer may have been cut, and its
    // last separator could then belong to an ancestor directory: the library
    // found there would not be the one beside the adapter.
    bool moduleNameCut = Length(modulePath) >= kModulePathRoom - 1;
    // The directory: up to the last separator at a position of at least 1.
    size_t cut = 0;
    for (size_t i = 1; modulePath[i]; ++i) {
        if (modulePath[i] == platform::kPathSeparator) cut = i;
    }
    modulePath[cut] = 0;

    ZarnWChar libraryPath[kLibraryPathRoom] = {};
    const ZarnWChar format[] = {u'%', u's', platform::kPathSeparator, u'%', u's', 0};
    Format(libraryPath, kLibraryPathRoom, format, modulePath, platform::kVendorLibraryName);

    // A path whose narrow form does not fit the 256-byte buffer is a load
    // failure, never a cut path that could name another file.
    char narrowPath[kNarrowPathRoom] = {};
    size_t converted = platform::WideToLocale(narrowPath, libraryPath, kNarrowPathRoom);
    bool fits = !moduleNameCut && converted != static_cast<size_t>(-1) && converted < kNarrowPathRoom;
    if (fits) zarn_lib_open(narrowPath, 0, &state.sdkLibrary);
    if (!state.sdkLibrary) {
        WriteLogW(LOG_LEVEL_ERROR, u"CreateZarnCommonWOWForMTK load lib %s failed.\r\n", libraryPath);
        return false;
    }

    void* create = nullptr;
    zarn_lib_symbol(state.sdkLibrary, "ZarnCreateInterface", &create);
    if (!create) {
        WriteLogW(LOG_LEVEL_ERROR, u"CreateZarnCommonWOW ZarnCreateInterface function is not found in dll.\r\n");
        CloseLibrary();
        return false;
    }
    IZarnCommonForMTK* instance = reinterpret_cast<ZarnCreateInterfaceFn>(create)(VENDOR_INTERFACE_NAME);
    if (!instance) {
        WriteLogW(LOG_LEVEL_ERROR, u"CreateZarnCommonWOWForMTK create wow instance failed.\r\n");
        CloseLibrary();
        return false;
    }
    if (instance->Init() != 0) {
        state.commonInterface = instance;
        return true;
    }
    WriteLogW(LOG_LEVEL_ERROR, u"CreateZarnCommonWOWForMTK wow init failed.\r\n");
    EndInstance(instance);
    CloseLibrary();
    return false;
}

void ReleaseVendorSdk() {
    AdapterState& state = State();
    if (state.commonInterface) {
        EndInstance(state.commonInterface);
        state.commonInterface = nullptr;
    }
    if (state.sdkLibrary) CloseLibrary();
}

}  // namespace zarn
