// State, call log and control interface of the simulated modem.
#include <cstring>

#include "own_exports.h"
#include "sim.h"

namespace sim {

std::string Arg(int32_t value) { return std::to_string(value); }
std::string Arg(uint32_t value) { return std::to_string(value); }
// Leaving out the address keeps the logged text the same from run to run.
std::string Arg(const void* pointer) { return pointer ? "ptr" : "null"; }

Simulator& Simulator::Get() {
    static Simulator instance;
    return instance;
}

// Sources are asked in a fixed order: injected fault, replayed trace, set result, model, then 0.
// While a replay answers, a result from SetResult is therefore not consulted.
int32_t Simulator::Enter(const char* name, const std::string& args, const void* input, size_t size, bool* faulted) {
    FaultTable::Verdict verdict;
    {
        // Logging and taking the verdict under one lock makes counted faults follow log order:
        // with one failing call left and two threads calling, the call logged first gets it.
        std::lock_guard<std::recursive_mutex> guard(lock);
        calls_.push_back(std::string(name) + "(" + args + ")");
        verdict = Faults().Take(name);
    }
    // A slow answer keeps no lock: the event thread and other callers go on.
    if (verdict.delayMs > 0) Faults().Delay(name, verdict.delayMs);
    if (faulted) *faulted = verdict.fail;
    if (verdict.fail) return verdict.result;
    // The lock is taken afresh after the delay, so a result set or cleared meanwhile applies to
    // this call.
    std::lock_guard<std::recursive_mutex> guard(lock);
    int32_t replayed = 0;
    if (ReplayCall(name, args, input, size, replayed)) return replayed;
    auto it = results_.find(name);
    if (it != results_.end()) return it->second;
    int32_t result = 0;
    if (ModelEnabled() && ModelResult(name, input, size, result)) return result;
    return 0;
}

// Looks only at results set by SetResult; faults, replay and model play no part, and `result` is
// untouched on false.
bool Simulator::ConfiguredResult(const char* name, int32_t& result) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto it = results_.find(name);
    if (it == results_.end()) return false;
    result = it->second;
    return true;
}

bool Simulator::Fill(const char* name, void* record, size_t size) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    // The replay comes before the null test, so it is asked even when the caller passed no record.
    if (ReplayFill(record, size)) return true;
    if (!record) return false;
    auto it = presets_.find(name);
    if (it == presets_.end()) return ModelEnabled() && ModelFill(name, record, size);
    // The shorter length wins: a 4-byte preset for a 12-byte record writes 4 bytes and leaves the
    // other 8 as the caller had them.
    std::memcpy(record, it->second.data(), it->second.size() < size ? it->second.size() : size);
    return true;
}

void Simulator::Receive(const char* name, const void* data, size_t size) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null data still makes an entry, so GetReceived answers 0 for it and -1 only when nothing was
    // received.
    received_[name] = bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

void Simulator::Reset() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    results_.clear();
    presets_.clear();
    received_.clear();
    calls_.clear();
    initResult = 1;
    createReturnsNull = false;
    refusalKeepsRelay = false;
    // Calls waiting out a delay wake here but block on `lock` until the reset ends; unless already
    // marked to fail, they answer from the cleared state.
    Faults().Recover("");
    SetModelEnabled(false);
}

void Simulator::SetResult(const char* name, int32_t result) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    results_[name] = result;
}

void Simulator::ClearResult(const char* name) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    results_.erase(name);
}

void Simulator::SetRecord(const char* name, const void* data, size_t size) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Null removes the preset and gives the model its turn again, while non-null data of size 0
    // stores an empty preset that keeps the model out.
    if (!bytes) {
        presets_.erase(name);
        return;
    }
    presets_[name] = std::vector<uint8_t>(bytes, bytes + size);
}

int Simulator::GetReceived(const char* name, void* out, size_t size) {
    std::lock_guard<std::recursive_mutex> guard(lock);
    auto it = received_.find(name);
    if (it == received_.end()) return -1;
    size_t n = it->second.size() < size ? it->second.size() : size;
    if (out && n) std::memcpy(out, it->second.data(), n);
    // The stored size is returned even when less was copied, so a null `out` asks for the length
    // alone.
    return static_cast<int>(it->second.size());
}

std::string Simulator::CallLog() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::string out;
    for (const std::string& call : calls_) out += call + "\n";
    return out;
}

bool SetExportHidden(const char* name, bool hidden) { return zarn::own_exports::SetHidden(name, hidden); }

void Simulator::ClearCalls() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    calls_.clear();
}

}  // namespace sim

using sim::Simulator;

// ---- Control interface for tests and tools -------------------------------

SIM_API void SimReset() { Simulator::Get().Reset(); }
SIM_API void SimSetResult(const char* function, int32_t result) { Simulator::Get().SetResult(function, result); }
SIM_API void SimClearResult(const char* function) { Simulator::Get().ClearResult(function); }
SIM_API int SimSetMissing(const char* function, int missing) {
    return sim::SetExportHidden(function, missing != 0) ? 0 : -1;
}
SIM_API void SimSetInitResult(int result) { Simulator::Get().initResult = result; }
SIM_API void SimSetCreateReturnsNull(int returnsNull) { Simulator::Get().createReturnsNull = returnsNull != 0; }
SIM_API void SimSetRefusalKeepsRelay(int keeps) { Simulator::Get().refusalKeepsRelay = keeps != 0; }
SIM_API void SimSetRecord(const char* function, const void* data, int size) {
    Simulator::Get().SetRecord(function, data, size > 0 ? static_cast<size_t>(size) : 0);
}
SIM_API int SimGetReceived(const char* function, void* out, int size) {
    return Simulator::Get().GetReceived(function, out, size > 0 ? static_cast<size_t>(size) : 0);
}
// Copies the call log ("name(args)" lines) into out; returns its full length.
SIM_API int SimGetCallLog(char* out, int size) {
    std::string log = Simulator::Get().CallLog();
    if (out && size > 0) {
        // One byte is kept for the terminator: with `size` 8 and a 20-character log, 7 characters
        // are copied and 20 is returned. A buffer for the whole log needs the returned length plus
        // one.
        size_t n = log.size() < static_cast<size_t>(size) - 1 ? log.size() : static_cast<size_t>(size) - 1;
        std::memcpy(out, log.data(), n);
        out[n] = 0;
    }
    return static_cast<int>(log.size());
}
SIM_API void SimClearCalls() { Simulator::Get().ClearCalls(); }
