// Faults on demand: vendor functions that fail with a given result, or
// answer slowly, for their next calls or from then on.  The scenario's
// timeline and the tests' SimAct set them; Simulator::Enter consults them at
// every call.
#include "sim.h"

namespace sim {

namespace {

// Counts one call against a rule, which goes when its calls are used up.
template <typename Rules>
void CountCall(Rules& rules, typename Rules::iterator rule) {
    if (rule->second.calls > 0 && --rule->second.calls == 0) rules.erase(rule);
}

}  // namespace

void FaultTable::Fail(const std::string& function, int32_t result, int calls) {
    std::lock_guard<std::mutex> guard(lock_);
    Rule& rule = failing_[function];
    rule.result = result;
    rule.calls = calls > 0 ? calls : 0;
}

void FaultTable::Slow(const std::string& function, int delayMs, int calls) {
    std::lock_guard<std::mutex> guard(lock_);
    Rule& rule = slow_[function];
    rule.delayMs = delayMs > 0 ? delayMs : 0;
    rule.calls = calls > 0 ? calls : 0;
}

void FaultTable::Recover(const std::string& function) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (function.empty()) {
            failing_.clear();
            slow_.clear();
            ++allRecoveries_;
        } else {
            failing_.erase(function);
            slow_.erase(function);
            ++recoveries_[function];
        }
    }
    recovered_.notify_all();
}

FaultTable::Verdict FaultTable::Take(const std::string& function) {
    std::lock_guard<std::mutex> guard(lock_);
    Verdict verdict;
    auto failing = failing_.find(function);
    if (failing != failing_.end()) {
        verdict.fail = true;
        verdict.result = failing->second.result;
        CountCall(failing_, failing);
    }
    auto slow = slow_.find(function);
    if (slow != slow_.end()) {
        verdict.delayMs = slow->second.delayMs;
        CountCall(slow_, slow);
    }
    return verdict;
}

void FaultTable::Delay(const std::string& function, int delayMs) {
    std::unique_lock<std::mutex> lock(lock_);
    const uint64_t mine = recoveries_[function];
    const uint64_t all = allRecoveries_;
    recovered_.wait_for(lock, std::chrono::milliseconds(delayMs),
                        [&] { return recoveries_[function] != mine || allRecoveries_ != all; });
}

FaultTable& Faults() {
    static FaultTable table;
    return table;
}

}  // namespace sim
