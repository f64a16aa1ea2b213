// The scenario model: a simulated network behind the modem, used when a
// test has not preset what a function answers.
#include <atomic>

#include "sim.h"

namespace sim {
namespace {
std::atomic<bool> g_modelEnabled{true};
}

bool ModelEnabled() { return g_modelEnabled.load(); }
void SetModelEnabled(bool enabled) { g_modelEnabled.store(enabled); }

bool ModelFill(const char* /*function*/, void* /*record*/, size_t /*size*/) { return false; }

bool ModelResult(const char* /*function*/, const void* /*input*/, size_t /*size*/, int32_t& /*result*/) {
    return false;
}

}  // namespace sim
