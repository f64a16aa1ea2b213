// The simulated modem: the vendor SDK MTKWimaxSDK as a simulator.  Every
// CMAPI_ function records its call, answers with the result a test set (0 by
// default) and fills its records from a test's preset, or from the model.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vendor_sdk.h"

#if defined(_WIN32)
#define SIM_API extern "C" __declspec(dllexport)
#else
#define SIM_API extern "C" __attribute__((visibility("default")))
#endif

// The SDK's functions, declared from the adapter's own list: a definition
// below whose type differs from it does not compile.
#define SIM_DECLARE_VENDOR_FUNCTION(function, result, parameters) SIM_API result VENDOR_CALL function parameters;
ZARN_VENDOR_FUNCTIONS(SIM_DECLARE_VENDOR_FUNCTION)
#undef SIM_DECLARE_VENDOR_FUNCTION

namespace sim {

// One argument of a recorded call, shown as text: numbers in decimal,
// pointers as "ptr" or "null".
std::string Arg(int32_t value);
std::string Arg(uint32_t value);
std::string Arg(const void* pointer);

template <typename... Values>
std::string Args(Values... args) {
    std::string out;
    ((out += (out.empty() ? "" : ","), out += Arg(args)), ...);
    return out;
}

class Simulator {
public:
    static Simulator& Get();

    // Records "name(args)" and returns an injected fault's result for name
    // (after its delay, if the function was made slow), else the result set
    // for name, else the model's result for `input`, else 0.  `faulted`, if
    // given, says whether an injected fault answered: the call then fills
    // no record.
    int32_t Enter(const char* name, const std::string& args, const void* input = nullptr, size_t size = 0,
                  bool* faulted = nullptr);
    // The result set for name, if any.
    bool ConfiguredResult(const char* name, int32_t& result);
    // Copies the preset record of name into `record` (at most `size` bytes),
    // or lets the model fill it.
    bool Fill(const char* name, void* record, size_t size);
    // Keeps the bytes the adapter handed to name, for tests to read.
    void Receive(const char* name, const void* data, size_t size);

    void Reset();
    void SetResult(const char* name, int32_t result);
    void ClearResult(const char* name);
    void SetRecord(const char* name, const void* data, size_t size);
    int GetReceived(const char* name, void* out, size_t size);
    std::string CallLog();
    void ClearCalls();

    // Instance behaviour.
    int initResult = 1;
    bool createReturnsNull = false;
    // A registration that answers with a failure keeps its relay all the
    // same (an SDK that stores the relay before it finds a reason to fail).
    bool refusalKeepsRelay = false;

    std::recursive_mutex lock;

private:
    std::map<std::string, int32_t> results_;
    std::map<std::string, std::vector<uint8_t>> presets_;
    std::map<std::string, std::vector<uint8_t>> received_;
    std::vector<std::string> calls_;
};

// A CMAPI_ function that answers by filling one record: records the call as
// "name(device,ptr)", fills the record (preset, else the model) and returns
// the result set for `name`.
template <typename Device, typename Record>
int32_t AnswerRecord(const char* name, Device device, Record* record) {
    Simulator& s = Simulator::Get();
    bool faulted = false;
    int32_t result = s.Enter(name, Args(device, static_cast<const void*>(record)), nullptr, 0, &faulted);
    if (!faulted) s.Fill(name, record, sizeof *record);
    return result;
}

// ---- Faults injected by a test or the scenario's timeline ---------------------
// A vendor function can be made to fail with a given result, and to answer
// slowly, for its next N calls or from then on (sim_faults.cpp).  The table
// has a lock of its own, taken last: it never calls out while holding it.
class FaultTable {
public:
    // calls 0: from now on.
    void Fail(const std::string& function, int32_t result, int calls);
    void Slow(const std::string& function, int delayMs, int calls);
    // Ends the failure and the slowness of `function` ("" for every
    // function); calls waiting out a delay return at once.
    void Recover(const std::string& function);

    // What one call of `function` meets, counted as taken.
    struct Verdict {
        bool fail = false;
        int32_t result = 0;
        int delayMs = 0;
    };
    Verdict Take(const std::string& function);
    // Waits `delayMs`, or less when the function recovers meanwhile.
    void Delay(const std::string& function, int delayMs);

private:
    struct Rule {
        int32_t result = 0;  // fail
        int delayMs = 0;     // slow
        int calls = 0;       // 0: from now on
    };
    std::mutex lock_;
    std::condition_variable recovered_;
    std::map<std::string, Rule> failing_, slow_;
    std::map<std::string, uint64_t> recoveries_;  // how often each function recovered
    uint64_t allRecoveries_ = 0;
};
FaultTable& Faults();

// ---- The scenario model -------------------------------------------------
// What the modem does when a test has not preset a record or a result: a
// simulated network (sim_model*.cpp).  Enabled when the library loads;
// SimReset switches it off, so tests start from an empty modem whose
// records stay zero unless preset.
bool ModelEnabled();
void SetModelEnabled(bool enabled);
// Fills `record` for `function`; false when the model has nothing to say.
bool ModelFill(const char* function, void* record, size_t size);
// The model's result for `function` given what the adapter handed over
// (`input`, `size` bytes, may be null); false for "0, success".
bool ModelResult(const char* function, const void* input, size_t size, int32_t& result);

// ---- Events from the simulator's own thread ---------------------------------
enum class EventKind { StatusChange, DeviceChange, NetworkConnect, NetworkDisconnect };
struct Event {
    EventKind kind = EventKind::StatusChange;
    uint32_t deviceIndex = 0;
    uint32_t state = 0;   // VendorStatusEvent.State
    uint32_t detail = 0;  // VendorStatusEvent.Detail
    uint32_t value = 0;   // the device-change value
    bool withoutRecord = false;  // hand the relay a null record pointer
};
// Queues an event for the event thread, which calls the registered relay
// after `delayMs` (sim_events.cpp).  The thread starts with the first event.
void QueueEvent(const Event& event, int delayMs = 0);
// The same at a time of the event thread's clock: events queued for the
// same or later times are delivered in the order they were queued.
void QueueEventAt(const Event& event, std::chrono::steady_clock::time_point due);
// Runs `action` on the event thread after `delay`, in order with the events
// (an event and an action due at the same time keep the order they were
// queued in).  A `background` action, such as the next step of the
// scenario's timeline, is not waited for by SimWaitEvents.
void QueueAction(std::function<void()> action, std::chrono::steady_clock::duration delay, bool background = false);
// Counts the times the event thread was stopped: an action queued before a
// stop is dropped with the rest of the queue.
uint64_t EventStops();
// Stops the event thread and drops the events not yet delivered; the next
// queued event starts it again.  Never called from DllMain.
void StopEvents();

// ---- Replaying a vendor trace (sim_replay.cpp) ------------------------------
// While a trace is replayed, each call is answered from it: ReplayCall gives
// the result for call `name` (`args` as the call log shows them, `input` what
// the adapter handed over, may be null), ReplayFill the record the call
// wrote, ReplayedResult the answer of the call this thread is in (for the
// functions that answer with more than Enter's result).  Each is false when
// no trace is replayed.
bool ReplayCall(const char* name, const std::string& args, const void* input, size_t size, int32_t& result);
bool ReplayFill(void* record, size_t size);
bool ReplayedResult(int32_t& result);
// Whether the calling thread is the simulator's event thread.
bool OnEventThread();

// Hides or shows one of the library's own exports, so that looking it up by
// name finds nothing (the export's name is altered in the loaded image).
bool SetExportHidden(const char* name, bool hidden);

}  // namespace sim
