/*
 * Puts a recording library between the adapter and the simulator when an environment variable asks
 * for it. Staging copies the recorder under the vendor's file name, an optional target beside it
 * under another name, and writes an ini file. Mirroring swaps a function pointer in the caller's
 * SimControl for a wrapper that changes the simulator first and the loaded recorder second. The
 * wrapper is a plain function without captures, so its state lives in globals under one mutex, and
 * one recorder path is in force at a time.
 */
#include "through_recorder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#endif

#include "adapter_test.h"
#include "own_exports.h"

namespace fs = std::filesystem;

bool ThroughRecorder() {
    static const bool through = [] {
        const char* value = std::getenv("ZARN_TEST_THROUGH_RECORDER");
        return value && std::string(value) == "1";
    }();
    return through;
}

std::string RecorderTargetFile() {
#if defined(_WIN32)
    return "MTKWimaxSDK.real.dll";
#else
    return "MTKWimaxSDK.real.so";
#endif
}

void StageRecorder(const TempDir& dir, const std::string& targetFrom, const std::string& extraIni) {
    const std::string bin = hostkit::ProgramDirectory();
    ASSERT_TRUE(dir.CopyFrom(hostkit::JoinPath(bin, "recorder"), hostkit::kVendorFile));
    if (!targetFrom.empty()) {
        std::error_code error;
        fs::copy_file(fs::u8path(hostkit::JoinPath(targetFrom, hostkit::kVendorFile)),
                      fs::u8path(dir.File(RecorderTargetFile())), fs::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << targetFrom << ": " << error.message();
    }
    bool ownTrace = extraIni.find("Trace=") != std::string::npos;
    dir.Write("MTKWimaxRecorder.ini", "[Recorder]\n" + std::string(ownTrace ? "" : "Trace=trace.jsonl\n") + extraIni);
}

namespace {

std::mutex g_mirrorLock;
int (*g_simSetMissing)(const char*, int) = nullptr;
std::string g_recorderPath;

// Calls `body` with an address inside the library at `path` while it is
// loaded, if it is loaded now.
template <typename Body>
bool WithLoaded(const std::string& path, Body body) {
#if defined(_WIN32)
    std::u16string wide = hostkit::Utf16(path);
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(0, reinterpret_cast<const wchar_t*>(wide.c_str()), &module)) return true;
    bool ok = body(static_cast<const void*>(module));
    FreeLibrary(module);
    return ok;
#else
    // RTLD_NOLOAD finds the library without loading it but still takes a reference, which dlclose
    // gives back. A library that is not loaded counts as success, since there is nothing to change
    // in it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return true;
    link_map* map = nullptr;
    bool ok = dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && body(static_cast<const void*>(map->l_ld));
    dlclose(handle);
    return ok;
#endif
}

int SetMissingMirrored(const char* function, int missing) {
    std::lock_guard<std::mutex> guard(g_mirrorLock);
    int result = g_simSetMissing(function, missing);
    // A refusal by the simulator goes back unchanged, before the recorder is touched.
    if (result != 0) return result;
    bool mirrored = WithLoaded(g_recorderPath, [&](const void* inRecorder) {
        return zarn::own_exports::SetHidden(function, missing != 0, inRecorder);
    });
    return mirrored ? 0 : -1;
}

}  // namespace

void MirrorMissingFunctions(SimControl& sim, const std::string& recorderPath) {
    std::lock_guard<std::mutex> guard(g_mirrorLock);
    // On a second call the pointer may already be the wrapper. Saving that as the original would
    // make the wrapper call itself while it holds the lock.
    if (sim.SimSetMissing != &SetMissingMirrored) g_simSetMissing = sim.SimSetMissing;
    g_recorderPath = recorderPath;
    sim.SimSetMissing = &SetMissingMirrored;
}
