// The recorder's exports: one for every function of the vendor header's
// table, each forwarding to the target and recording the call, and the
// vendor instance that forwards and records its slots.  A function added to
// the table is recorded without more code here.
#include "rec_forward.h"

#if defined(_WIN32)
#define REC_API extern "C" __declspec(dllexport)
#else
#define REC_API extern "C" __attribute__((visibility("default")))
#endif

// Each function is declared from the table first, so that the definition
// below, whose parameter types come from the same declaration, is the same
// function or does not compile.
#define REC_DECLARE(function, result, parameters) REC_API result VENDOR_CALL function parameters;
ZARN_VENDOR_FUNCTIONS(REC_DECLARE)
#undef REC_DECLARE

// The number of parameters in a parameter list "(a, b, c)", 0 to 8.
#define REC_COUNT(...) REC_COUNT_I(0 __VA_OPT__(, ) __VA_ARGS__, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define REC_COUNT_I(z, a1, a2, a3, a4, a5, a6, a7, a8, n, ...) n
#define REC_JOIN(a, b) REC_JOIN_I(a, b)
#define REC_JOIN_I(a, b) a##b

#define REC_P(function, i) rec::ParamType<vendor_api::function, i>
#define REC_FORWARD(function, text, ...) return rec::Forward<vendor_api::function>(text __VA_OPT__(, ) __VA_ARGS__)
#define REC_DEFINE_0(function, result, text) \
    REC_API result VENDOR_CALL function() { REC_FORWARD(function, text); }
#define REC_DEFINE_1(function, result, text) \
    REC_API result VENDOR_CALL function(REC_P(function, 0) a0) { REC_FORWARD(function, text, a0); }
#define REC_DEFINE_2(function, result, text)                                         \
    REC_API result VENDOR_CALL function(REC_P(function, 0) a0, REC_P(function, 1) a1) { \
        REC_FORWARD(function, text, a0, a1);                                          \
    }
#define REC_DEFINE_3(function, result, text)                                                                \
    REC_API result VENDOR_CALL function(REC_P(function, 0) a0, REC_P(function, 1) a1, REC_P(function, 2) a2) { \
        REC_FORWARD(function, text, a0, a1, a2);                                                             \
    }
#define REC_DEFINE_4(function, result, text)                                                                 \
    REC_API result VENDOR_CALL function(REC_P(function, 0) a0, REC_P(function, 1) a1, REC_P(function, 2) a2,  \
                                        REC_P(function, 3) a3) {                                             \
        REC_FORWARD(function, text, a0, a1, a2, a3);                                                          \
    }
#define REC_DEFINE_5(function, result, text)                                                                 \
    REC_API result VENDOR_CALL function(REC_P(function, 0) a0, REC_P(function, 1) a1, REC_P(function, 2) a2,  \
                                        REC_P(function, 3) a3, REC_P(function, 4) a4) {                      \
        REC_FORWARD(function, text, a0, a1, a2, a3, a4);                                                      \
    }
#define REC_DEFINE_6(function, result, text)                                                                 \
    REC_API result VENDOR_CALL function(REC_P(function, 0) a0, REC_P(function, 1) a1, REC_P(function, 2) a2,  \
                                        REC_P(function, 3) a3, REC_P(function, 4) a4, REC_P(function, 5) a5) { \
        REC_FORWARD(function, text, a0, a1, a2, a3, a4, a5);                                                  \
    }
#define REC_DEFINE_7(function, result, text) static_assert(false, #function ": more parameters than the recorder forwards");
#define REC_DEFINE_8 REC_DEFINE_7

#define REC_DEFINE(function, result, parameters) \
    REC_JOIN(REC_DEFINE_, REC_COUNT parameters)(function, result, #parameters)
ZARN_VENDOR_FUNCTIONS(REC_DEFINE)
#undef REC_DEFINE

namespace rec {

#define REC_FUNCTION_NAME(function, result, parameters) #function,
const char* const kFunctionNames[kFunctionCount] = {ZARN_VENDOR_FUNCTIONS(REC_FUNCTION_NAME)};
#undef REC_FUNCTION_NAME

namespace {

std::atomic<uint64_t> g_instances{0};

// Forwards each slot to the target's instance and records it as
// "IZarnCommonForMTK::<slot>" with the instance's number.
class RecordedInstance final : public IZarnCommonForMTK {
public:
    explicit RecordedInstance(IZarnCommonForMTK* target) : target_(target), number_(++g_instances) {}
    uint64_t Number() const { return number_; }

    void Reserved0() override { Slot("Reserved0", [this] { target_->Reserved0(); }); }
    void Release() override {
        Slot("Release", [this] { target_->Release(); });
        InstanceReleased();
        delete this;
    }
    void Reserved2() override { Slot("Reserved2", [this] { target_->Reserved2(); }); }
    int Init() override {
        int result = 0;
        Slot("Init", [&] { result = target_->Init(); }, &result);
        return result;
    }
    void Uninit() override { Slot("Uninit", [this] { target_->Uninit(); }); }

private:
    template <typename Body>
    void Slot(const char* slot, Body body, const int* result = nullptr) {
        uint32_t error = platform::LastError();
        Entry entry(Entry::kCall, std::string("IZarnCommonForMTK::") + slot);
        entry.SetInstance(number_);
        platform::SetLastError(error);
        body();
        uint32_t before = error;
        error = platform::LastError();
        entry.SetLastErrors(before, error);
        if (result) entry.SetResult(*result);
        entry.Finish();
        platform::SetLastError(error);
    }

    IZarnCommonForMTK* target_;
    uint64_t number_;
};

}  // namespace

IZarnCommonForMTK* WrapInstance(IZarnCommonForMTK* target, uint64_t& number) {
    auto* instance = new RecordedInstance(target);
    number = instance->Number();
    return instance;
}

}  // namespace rec
