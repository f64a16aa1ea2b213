// Loading, initialising and releasing the adapter as a whole.
#include <string.h>

#include "exports.h"
#include "log.h"
#include "memory.h"
#include "platform.h"
#include "state.h"
#include "text.h"
#include "vendor_binding.h"

using namespace zarn;

#if defined(_WIN32)
// The DLL entry point: remembers the module handle; nothing at detach.
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* /*reserved*/) {
    if (reason == 1 /* DLL_PROCESS_ATTACH */) State().moduleHandle = module;
    return 1;
}
#else
// The shared object's handle for zarn_get_modulefilename is an address
// inside it.
__attribute__((constructor)) static void OnLibraryLoad() {
    State().moduleHandle = reinterpret_cast<void*>(&OnLibraryLoad);
}
#endif

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKQueryInfo(ZarnVersionInfo* info) {
    CLogFunction log(u"ZarnWiMaxSDKQueryInfo");
    if (!info) return ZARNWIMAX_ERR_INVALID_PARAM;
    CopyText(info->Name, u"MTK WiMAX");
    CopyText(info->Version, u"1.6.2.0");
    return ZARNWIMAX_OK;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKInit(void* reserved1, void* /*reserved2*/) {
    CLogFunction log(u"ZarnWiMaxSDKInit");
    if (!reserved1) return ZARNWIMAX_ERR_INVALID_PARAM;
    AdapterState& state = State();

    // A second initialisation without ZarnWiMaxSDKUninit releases what the
    // first one bound instead of leaking it.
    ReleaseVendorSdk();
    state.pGlobalAutoProvInfo.reset();

    state.ResetBlock();
    state.pGlobalAutoProvInfo = AllocateOwned<ZarnAutoProvInfo>();
    if (!state.pGlobalAutoProvInfo) return ZARNWIMAX_ERR_FAILED;
    // Cleared, so that reading the identity before any was set gives empty
    // texts and zeros.
    memset(state.pGlobalAutoProvInfo.get(), 0, sizeof(ZarnAutoProvInfo));
    state.autoProvValid = 0;
    platform::SetUserDefaultLocale();

    state.commonInterface = nullptr;
    if (!CreateZarnCommonWOWForMTK()) {
        WriteLogW(LOG_LEVEL_ERROR, u"-ZarnWiMaxSDKInit failed.\r\n");
        return ZARNWIMAX_ERR_FAILED;
    }
    return ZARNWIMAX_OK;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKUninit(void) {
    CLogFunction log(u"ZarnWiMaxSDKUninit");
    AdapterState& state = State();
    ReleaseVendorSdk();
    state.pGlobalAutoProvInfo.reset();
    return ZARNWIMAX_OK;
}
