#include "vendor_binding.h"

#include <memory>

#include "format.h"
#include "log.h"
#include "platform.h"
#include "state.h"
#include "text.h"
#include "zarnlib_api.h"

namespace zarn {

void* LookupVendorSymbol(const char* name) {
    void* function = nullptr;
    zarn_lib_symbol(State().sdkLibrary.load(), name, &function);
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
struct InstanceEnder {
    void operator()(IZarnCommonForMTK* instance) const {
        instance->Uninit();
        instance->Release();
    }
};
using InstanceOwner = std::unique_ptr<IZarnCommonForMTK, InstanceEnder>;

// The handle is taken out of the state before the library is closed, so no
// lookup can start on a library that is going away.
void CloseLibrary() { zarn_lib_close(State().sdkLibrary.exchange(nullptr)); }

// The vendor library while it is being bound: published in the state at once
// (the instance's Init may already raise events whose relays resolve vendor
// functions), closed again on every way out unless the binding is kept.
class LibraryBinding {
public:
    explicit LibraryBinding(void* library) : library_(library) { State().sdkLibrary.store(library); }
    ~LibraryBinding() {
        if (library_) CloseLibrary();
    }
    LibraryBinding(const LibraryBinding&) = delete;
    LibraryBinding& operator=(const LibraryBinding&) = delete;
    void* Library() const { return library_; }
    void Keep() { library_ = nullptr; }

private:
    void* library_;
};

}  // namespace

bool CreateZarnCommonWOWForMTK() {
    AdapterState& state = State();
    platform::SetUserDefaultLocale();

    ZarnWChar modulePath[kModulePathRoom] = {};
    zarn_get_modulefilename(state.moduleHandle, modulePath, static_cast<int>(kModulePathRoom));
    modulePath[kModulePathRoom - 1] = 0;
    // A module name that fills its whole buffer may have been cut, and its
    // last separator could then belong to an ancestor directory: the library
    // found there would not be the one beside the adapter.  Without a module
    // name the adapter's directory is unknown, and the bare library name
    // would be looked for elsewhere.
    size_t moduleLength = Length(modulePath);
    bool moduleNameCut = moduleLength == 0 || moduleLength >= kModulePathRoom - 1;
    // The directory: up to the last separator at a position of at least 1.
    size_t cut = 0;
    for (size_t i = 1; modulePath[i]; ++i) {
        if (modulePath[i] == platform::kPathSeparator) cut = i;
    }
    modulePath[cut] = 0;

    ZarnWChar libraryPath[kLibraryPathRoom] = {};
    const ZarnWChar format[] = {u'%', u's', platform::kPathSeparator, u'%', u's', 0};
    Format(libraryPath, kLibraryPathRoom, format, modulePath, platform::kVendorLibraryName);

    // The library is opened only by a narrow path that names exactly this
    // one.  A path whose whole narrow form does not fit the 256-byte buffer
    // is a load failure, never a cut path, and so is one with a character
    // the narrow form cannot hold, never a substituted path: the shorter
    // path, or one with a default character or a look-alike (a letter, a
    // separator) in its place, could name another file, in a sibling
    // directory or below one.
    char narrowPath[kNarrowPathRoom] = {};
    bool exact =
        !moduleNameCut && platform::NarrowPath(libraryPath, Length(libraryPath), narrowPath, kNarrowPathRoom);
    void* library = nullptr;
    if (exact) zarn_lib_open(narrowPath, 0, &library);
    if (!library) {
        WriteLogW(LOG_LEVEL_ERROR, u"CreateZarnCommonWOWForMTK load lib %s failed.\r\n", libraryPath);
        return false;
    }
    LibraryBinding binding(library);

    void* create = nullptr;
    zarn_lib_symbol(binding.Library(), "ZarnCreateInterface", &create);
    if (!create) {
        // "CreateZarnCommonWOW", without "ForMTK": the line as log readers know it.
        WriteLogW(LOG_LEVEL_ERROR, u"CreateZarnCommonWOW ZarnCreateInterface function is not found in dll.\r\n");
        return false;
    }
    auto createInterface = reinterpret_cast<vendor_api::ZarnCreateInterface::Pointer>(create);
    IZarnCommonForMTK* created = createInterface(VENDOR_INTERFACE_NAME);
    if (!created) {
        WriteLogW(LOG_LEVEL_ERROR, u"CreateZarnCommonWOWForMTK create wow instance failed.\r\n");
        return false;
    }
    InstanceOwner instance(created);
    if (instance->Init() == 0) {
        // Logged before the instance is ended and the library closed.
        WriteLogW(LOG_LEVEL_ERROR, u"CreateZarnCommonWOWForMTK wow init failed.\r\n");
        return false;
    }
    state.commonInterface = instance.release();
    binding.Keep();
    return true;
}

void ReleaseVendorSdk() {
    AdapterState& state = State();
    InstanceOwner(state.commonInterface).reset();
    state.commonInterface = nullptr;
    if (state.sdkLibrary.load()) CloseLibrary();
}

}  // namespace zarn
