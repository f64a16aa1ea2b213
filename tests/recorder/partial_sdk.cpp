// A vendor SDK with few of the functions: an instance that initialises, the
// SDK's version, open and close; built as well with none of them
// (PARTIAL_SDK_EMPTY).  What the adapter makes of such an SDK directly is
// what it must make of it through the recorder.
#include "vendor_sdk.h"

#if defined(_WIN32)
#define PARTIAL_API extern "C" __declspec(dllexport)
#else
#define PARTIAL_API extern "C" __attribute__((visibility("default")))
#endif

#define PARTIAL_DECLARE(function, result, parameters) PARTIAL_API result VENDOR_CALL function parameters;
ZARN_VENDOR_FUNCTIONS(PARTIAL_DECLARE)
#undef PARTIAL_DECLARE

#if defined(PARTIAL_SDK_EMPTY)
// A library must export something to be one on every platform.
PARTIAL_API int VENDOR_CALL PartialSdkIsEmpty() { return 1; }
#else
namespace {

class PartialCommon final : public IZarnCommonForMTK {
public:
    void Reserved0() override {}
    void Release() override { delete this; }
    void Reserved2() override {}
    int Init() override { return 1; }
    void Uninit() override {}
};

}  // namespace

PARTIAL_API IZarnCommonForMTK* VENDOR_CALL ZarnCreateInterface(const char* /*name*/) { return new PartialCommon; }
PARTIAL_API int32_t VENDOR_CALL CMAPI_GetVersion() { return 0x0305; }
PARTIAL_API int32_t VENDOR_CALL CMAPI_Open() { return 0; }
PARTIAL_API int32_t VENDOR_CALL CMAPI_Close() { return 0; }
#endif
