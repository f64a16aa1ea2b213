// A stand-in adapter library that exports its lifecycle and nothing else, so
// that zarncm has exports it cannot bind.  Built as zarnwimaxformtk into
// bin/fake-adapter/.
#include <stdint.h>

#include "zarnwimax.h"

#if defined(_WIN32)
#define FAKE_EXPORT extern "C" __declspec(dllexport)
#else
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
void Copy(ZarnWChar* field, const char16_t* text) {
    while ((*field++ = *text++) != 0) {
    }
}
}  // namespace

FAKE_EXPORT int ZARNWIMAX_CALL ZarnSetLog(uint32_t, intptr_t) { return 0; }

FAKE_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKQueryInfo(ZarnVersionInfo* info) {
    if (!info) return ZARNWIMAX_ERR_INVALID_PARAM;
    Copy(info->Name, u"Fake adapter");
    Copy(info->Version, u"0.1");
    return ZARNWIMAX_OK;
}

FAKE_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKInit(void* first, void*) {
    return first ? ZARNWIMAX_OK : ZARNWIMAX_ERR_INVALID_PARAM;
}

FAKE_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSDKUninit() { return ZARNWIMAX_OK; }
