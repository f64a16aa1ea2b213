// A vendor SDK reduced to what binding needs: an instance whose Init
// succeeds, and an import of the dependency library, so that loading it also
// loads that dependency.
#include "vendor_sdk.h"

#if defined(_WIN32)
#define PROBE_API extern "C" __declspec(dllexport)
#define PROBE_IMPORT extern "C" __declspec(dllimport)
#else
#define PROBE_API extern "C" __attribute__((visibility("default")))
#define PROBE_IMPORT extern "C"
#endif

PROBE_IMPORT int ZarnProbeDependency();

namespace {

class ProbeCommon final : public IZarnCommonForMTK {
public:
    void Reserved0() override {}
    void Release() override { delete this; }
    void Reserved2() override {}
    int Init() override { return ZarnProbeDependency(); }
    void Uninit() override {}
};

}  // namespace

PROBE_API IZarnCommonForMTK* VENDOR_CALL ZarnCreateInterface(const char* /*name*/) { return new ProbeCommon; }
