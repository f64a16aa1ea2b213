// Replaying a vendor trace (docs/trace.md): while a trace is replayed, every
// call is answered from it, and its events are fired from the simulator's
// event thread.
//
// A call made on a host thread takes the next recorded host call of its
// name; a call made inside an event's relay takes the next recorded call of
// its name that was made inside an event.  Recorded calls that the adapter
// passes over are reported, and so is a call the trace does not hold, which
// is answered with vendor result 12 (no instance, for ZarnCreateInterface)
// and leaves its records as they are.
//
// A host that polls (the same function with the same arguments, again and
// again) polls at its own pace: a run of such recorded calls is answered by
// time, each poll with the recorded answer that was current as long after
// the run's first call as the poll is now (an answer that changed after an
// event is current from that event on).  Each event is fired as long
// after its anchor as it was recorded, where the anchor is the first call of
// the run that the last host call before the event belongs to; events keep
// their recorded order.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#endif

#include "display_text.h"
#include "sim.h"
#include "vendor_trace.h"

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kNone = static_cast<size_t>(-1);
constexpr size_t kReportedProblems = 20;  // on stderr; the report keeps vtrace::kMaxProblems
// The longest an event waits after its anchor: a trace may say more, but
// a replay never runs that long (and a wait must stay within the clock's
// range).
constexpr int kMaxEventDelayDays = 30;
constexpr double kMaxEventDelayMs = kMaxEventDelayDays * 24.0 * 60 * 60 * 1000;

// The simulator's names of the instance's slots, as a trace names them.
const char* TraceName(const char* name) {
    static const struct {
        const char* sim;
        const char* trace;
    } kSlots[] = {{"Slot0", "IZarnCommonForMTK::Reserved0"}, {"Release", "IZarnCommonForMTK::Release"},
                  {"Slot2", "IZarnCommonForMTK::Reserved2"}, {"Init", "IZarnCommonForMTK::Init"},
                  {"Uninit", "IZarnCommonForMTK::Uninit"}};
    for (const auto& slot : kSlots) {
        if (std::strcmp(name, slot.sim) == 0) return slot.trace;
    }
    return name;
}

// Whether `input` holds the recorded bytes, but for the redacted range,
// which the trace does not hold.
bool SameBytesButSecret(const void* input, const std::vector<uint8_t>& recorded, vtrace::Redaction secret) {
    const auto* bytes = static_cast<const uint8_t*>(input);
    for (size_t i = 0; i < recorded.size(); ++i) {
        bool hidden = secret.Any() && i >= secret.offset && i - secret.offset < secret.length;
        if (!hidden && bytes[i] != recorded[i]) return false;
    }
    return true;
}

// Whether two recorded calls were handed the same: numbers, pointers'
// presence, and the bytes of what the call only reads.
bool SameInput(const vtrace::Entry& a, const vtrace::Entry& b) {
    if (a.name != b.name || a.args.size() != b.args.size()) return false;
    for (size_t i = 0; i < a.args.size(); ++i) {
        const vtrace::Arg &x = a.args[i], &y = b.args[i];
        if (x.kind != y.kind || x.number != y.number || x.size != y.size) return false;
        if (!x.hasAfter && x.before != y.before) return false;
    }
    return true;
}

// A recorded argument as the simulator's call log writes it.
bool SameArgument(const vtrace::Arg& recorded, const std::string& now) {
    switch (recorded.kind) {
        case vtrace::Arg::kNumber: return now == std::to_string(recorded.number);
        case vtrace::Arg::kNull: return now == "null";
        case vtrace::Arg::kText:
            return now == "ptr" ||
                   (!recorded.before.empty() &&
                    now == std::string(recorded.before.begin(), recorded.before.end() - 1));
        default: return now == "ptr";
    }
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    size_t start = 0;
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1) {
        parts.push_back(text.substr(start, comma - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The thread's last error as the recorded call left it, which the adapter
// shows in its log lines, where the call changed it; a call that left it
// alone leaves it alone.
void LeaveLastError(const vtrace::Entry* call) {
    if (!call || !call->hasLastError || call->lastError == call->lastErrorBefore) return;
#if defined(_WIN32)
    SetLastError(call->lastError);
#else
    errno = static_cast<int>(call->lastError);
#endif
}

std::string Describe(const vtrace::Entry& call) { return "call #" + std::to_string(call.seq) + " " + call.name; }

uint32_t Word(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && offset + i < bytes.size(); ++i) value |= uint32_t(bytes[offset + i]) << (8 * i);
    return value;
}

class Replay {
public:
    bool Load(const std::string& path, std::string& error) {
        std::lock_guard<std::mutex> guard(mutex_);
        StopLocked();
        vtrace::Trace trace;
        if (!vtrace::ReadTrace(path, trace, error)) {
            Problem("replay of " + path + ": " + error);
            return false;
        }
        trace_ = std::move(trace);
        path_ = path;
        for (size_t i = 0; i < trace_.entries.size(); ++i) {
            const vtrace::Entry& entry = trace_.entries[i];
            if (entry.kind == vtrace::Entry::kCall) (entry.inEvent ? nested_ : host_).push_back(i);
        }
        hostUsed_.assign(host_.size(), false);
        nestedUsed_.assign(nested_.size(), false);
        // Runs: a host call handed the same as the one before it repeats it.
        runHead_.assign(host_.size(), 0);
        for (size_t i = 0; i < host_.size(); ++i) {
            bool repeats = i > 0 && SameInput(Host(i), Host(i - 1));
            runHead_[i] = repeats ? runHead_[i - 1] : i;
        }
        // A poll whose answer changed answers so from the event that came
        // before it, if one did: the modem's state changed with the event.
        switchMs_.assign(host_.size(), 0);
        for (size_t i = 0; i < host_.size(); ++i) {
            switchMs_[i] = Host(i).ms;
            for (size_t e = i > 0 ? host_[i - 1] : host_[i]; runHead_[i] != i && e < host_[i]; ++e) {
                if (trace_.entries[e].kind == vtrace::Entry::kEvent) {
                    switchMs_[i] = std::min(switchMs_[i], trace_.entries[e].ms);
                    break;
                }
            }
        }
        // Each event goes with the run of the last host call before it.
        anchored_.assign(host_.size() + 1, {});
        size_t last = kNone;
        for (size_t i = 0, h = 0; i < trace_.entries.size(); ++i) {
            const vtrace::Entry& entry = trace_.entries[i];
            while (h < host_.size() && host_[h] <= i) last = runHead_[h++];
            if (entry.kind == vtrace::Entry::kEvent) anchored_[last == kNone ? host_.size() : last].push_back(i);
        }
        for (const std::string& line : trace_.problems) Problem("replay of " + path + ": " + line);
        problemsDropped_ += trace_.problemsDropped;
        for (const std::string& function : LackingFunctions()) {
            if (SetExportHidden(function.c_str(), true)) hidden_.insert(function);
        }
        active_ = true;
        return true;
    }

    void Stop() {
        std::lock_guard<std::mutex> guard(mutex_);
        StopLocked();
    }

    bool Active() {
        std::lock_guard<std::mutex> guard(mutex_);
        return active_;
    }

    // Answers a call: false when no trace is replayed.
    bool Call(const char* simName, const std::string& args, const void* input, size_t size, int32_t& result) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!active_) return false;
        std::string name = TraceName(simName);
        const vtrace::Entry* call = OnEventThread() ? Nested(name) : HostCall(name);
        t_current = call;
        t_loaded = loaded_;
        if (!call) {
            bool instance = name == "ZarnCreateInterface" || name.compare(0, 19, vtrace::kInstancePrefix) == 0;
            t_answer = instance ? 0 : VENDOR_FUNCTION_MISSING;
        } else {
            Check(*call, args, input, size);
            switch (call->resultKind) {
                case vtrace::Entry::kNumberResult: t_answer = static_cast<int32_t>(call->result); break;
                case vtrace::Entry::kInstanceResult: t_answer = 1; break;
                default: t_answer = 0; break;
            }
        }
        result = t_answer;
        LeaveLastError(call);
        return true;
    }

    bool Fill(void* record, size_t size) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!active_) return false;
        const vtrace::Entry* current = Current();
        const vtrace::Arg* written = current ? current->Written() : nullptr;
        size_t bytes = written ? std::min(size, written->after.size()) : 0;
        if (record && bytes) std::memcpy(record, written->after.data(), bytes);
        LeaveLastError(current);
        return true;
    }

    bool Answer(int32_t& result) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!active_) return false;
        result = t_loaded == loaded_ ? t_answer : 0;
        LeaveLastError(Current());
        return true;
    }

    std::string Report() {
        std::lock_guard<std::mutex> guard(mutex_);
        std::string out;
        for (const std::string& line : problems_) out += line + "\n";
        if (problemsDropped_) {
            out += "replay of " + path_ + ": " + std::to_string(problemsDropped_) + " more problems (the first " +
                   std::to_string(vtrace::kMaxProblems) + " are kept)\n";
        }
        if (!active_) return out;
        size_t unused = 0;
        const vtrace::Entry* first = nullptr;
        for (size_t i = 0; i < host_.size(); ++i) {
            // A poll that the adapter made fewer times than recorded is no problem.
            bool polled = runHead_[i] != i && hostUsed_[runHead_[i]];
            if (hostUsed_[i] || polled) continue;
            if (!first) first = &Host(i);
            ++unused;
        }
        for (size_t i = 0; i < nested_.size(); ++i) {
            if (nestedUsed_[i]) continue;
            if (!first) first = &trace_.entries[nested_[i]];
            ++unused;
        }
        if (unused) {
            out += vtrace::CutProblem("replay of " + path_ + ": " + std::to_string(unused) +
                                      " recorded calls were not asked for (the first: " + Describe(*first) + ")") +
                   "\n";
        }
        size_t pending = 0;
        for (const auto& events : anchored_) pending += events.size();
        if (pending) out += "replay of " + path_ + ": " + std::to_string(pending) + " recorded events were not fired\n";
        return out;
    }

private:
    const vtrace::Entry& Host(size_t i) const { return trace_.entries[host_[i]]; }

    // The call this thread is answering, if it asked the trace loaded now
    // (an entry of a trace replayed before is gone).
    const vtrace::Entry* Current() const { return t_loaded == loaded_ ? t_current : nullptr; }

    std::vector<std::string> LackingFunctions() const {
        const vtrace::Entry* header = trace_.Header();
        return header ? header->lacking : std::vector<std::string>();
    }

    void StopLocked() {
        for (const std::string& function : hidden_) SetExportHidden(function.c_str(), false);
        hidden_.clear();
        active_ = false;
        ++loaded_;
        trace_ = vtrace::Trace{};
        host_.clear();
        nested_.clear();
        problems_.clear();
        problemsDropped_ = 0;
        next_ = 0;
        nestedNext_ = 0;
        run_ = kNone;
        reported_ = 0;
        lastDue_ = Clock::time_point{};
    }

    void Print(const std::string& line) {
        // A problem quotes the trace (names, texts), so it reaches the
        // terminal shown, never raw; SimReplayReport keeps it as it is.
        if (reported_++ < kReportedProblems) {
            std::fprintf(stderr, "MTKWimaxSim: %s\n", display::Displayed(line).c_str());
        }
        if (reported_ == kReportedProblems + 1) {
            std::fprintf(stderr, "MTKWimaxSim: replay of %s: more problems (SimReplayReport lists the first %u)\n",
                         display::Displayed(path_).c_str(), static_cast<unsigned>(vtrace::kMaxProblems));
        }
    }

    // Keeps and prints the problem, cut to its bound (the printed ones are
    // among the kept ones).
    void Problem(std::string line) {
        size_t kept = problems_.size();
        vtrace::KeepProblem(problems_, problemsDropped_, std::move(line));
        Print(problems_.size() > kept ? problems_.back() : std::string());
    }

    const vtrace::Entry* HostCall(const std::string& name) {
        // A poll of the run being answered: the answer current at this time.
        if (run_ != kNone && Host(run_).name == name) {
            size_t k = runLast_;
            double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - runStarted_).count();
            while (k + 1 < host_.size() && runHead_[k + 1] == run_ && switchMs_[k + 1] - Host(run_).ms <= elapsed) ++k;
            runLast_ = k;
            hostUsed_[k] = true;
            return &Host(k);
        }
        if (run_ != kNone) {
            while (next_ < host_.size() && runHead_[next_] == run_) ++next_;
            run_ = kNone;
        }
        size_t found = next_;
        while (found < host_.size() && Host(found).name != name) ++found;
        if (found == host_.size()) {
            Problem("replay of " + path_ + ": the adapter asked for " + name + ", which the trace does not hold" +
                    (next_ < host_.size() ? " here (next in the trace: " + Describe(Host(next_)) + ")" : " (it has ended)"));
            return nullptr;
        }
        if (found > next_) {
            Problem("replay of " + path_ + ": the adapter passed over " + std::to_string(found - next_) +
                    " recorded calls, from " + Describe(Host(next_)) + ", to ask for " + Describe(Host(found)));
        }
        // The events and the polls after this call count from one moment.
        Clock::time_point now = Clock::now();
        for (size_t i = next_; i <= found; ++i) FireAnchoredTo(i, now);
        if (next_ == 0) FireAnchoredTo(host_.size(), now);
        next_ = found + 1;
        hostUsed_[found] = true;
        if (found + 1 < host_.size() && runHead_[found + 1] == found) {
            run_ = found;
            runLast_ = found;
            runStarted_ = now;
        }
        return &Host(found);
    }

    const vtrace::Entry* Nested(const std::string& name) {
        size_t found = nestedNext_;
        while (found < nested_.size() && trace_.entries[nested_[found]].name != name) ++found;
        if (found == nested_.size()) {
            Problem("replay of " + path_ + ": an event's relay asked for " + name +
                    ", which the trace does not hold inside an event here");
            return nullptr;
        }
        nestedNext_ = found + 1;
        nestedUsed_[found] = true;
        return &trace_.entries[nested_[found]];
    }

    // Fires the events anchored to host call `anchor` (host_.size(): those
    // before every host call), each as long after `now` as it came after its
    // anchor, and never before an event recorded earlier.
    void FireAnchoredTo(size_t anchor, Clock::time_point now) {
        if (anchor >= anchored_.size()) return;
        double base = anchor < host_.size() ? Host(anchor).ms : 0;
        for (size_t index : anchored_[anchor]) {
            const vtrace::Entry& recorded = trace_.entries[index];
            Event event;
            if (!ToEvent(recorded, event)) {
                Problem("replay of " + path_ + ": event #" + std::to_string(recorded.seq) + " " + recorded.name +
                        " is not one the simulated modem fires");
                continue;
            }
            double delayMs = recorded.ms - base;
            if (delayMs > kMaxEventDelayMs) {
                char shown[32];
                std::snprintf(shown, sizeof shown, "%g", delayMs);
                Problem("replay of " + path_ + ": event #" + std::to_string(recorded.seq) + " " + recorded.name +
                        " comes " + shown + " ms after the call it waits for, more than the " +
                        std::to_string(kMaxEventDelayDays) + " days a replay waits: it is fired " +
                        std::to_string(kMaxEventDelayDays) + " days after that call");
                delayMs = kMaxEventDelayMs;
            }
            auto due = now + std::chrono::microseconds(static_cast<int64_t>(std::max(0.0, delayMs) * 1000));
            if (due < lastDue_) due = lastDue_;
            lastDue_ = due;
            // At its own due time, which never precedes an earlier event's:
            // a delay rounded anew for each event could reorder two that
            // are due close together.
            QueueEventAt(event, due);
        }
        anchored_[anchor].clear();
    }

    static bool ToEvent(const vtrace::Entry& recorded, Event& event) {
        static const struct {
            const char* name;
            EventKind kind;
        } kKinds[] = {{"StatusChange", EventKind::StatusChange},
                      {"DeviceChange", EventKind::DeviceChange},
                      {"NetworkConnect", EventKind::NetworkConnect},
                      {"NetworkDisconnect", EventKind::NetworkDisconnect}};
        bool known = false;
        for (const auto& kind : kKinds) {
            if (recorded.name == kind.name) {
                event.kind = kind.kind;
                known = true;
            }
        }
        if (!known || recorded.args.empty() || recorded.args[0].kind != vtrace::Arg::kNumber) return false;
        event.deviceIndex = static_cast<uint32_t>(recorded.args[0].number);
        if (event.kind == EventKind::StatusChange || event.kind == EventKind::DeviceChange) {
            if (recorded.args.size() < 2) return false;
            const vtrace::Arg& record = recorded.args[1];
            event.withoutRecord = record.kind == vtrace::Arg::kNull;
            event.state = Word(record.before, 0);
            event.detail = Word(record.before, 4);
            event.value = Word(record.before, 0);
        }
        return true;
    }

    // Reports what the adapter handed over that differs from the recording.
    void Check(const vtrace::Entry& call, const std::string& args, const void* input, size_t size) {
        std::vector<std::string> now = Split(args);
        bool same = now.size() == call.args.size();
        for (size_t i = 0; same && i < now.size(); ++i) same = SameArgument(call.args[i], now[i]);
        if (!same) {
            Problem("replay of " + path_ + ": " + Describe(call) + " was asked with (" + args +
                    "), other arguments than recorded");
            return;
        }
        const vtrace::Arg* read = call.Read();
        if (!input || !read || read->truncated) return;
        if (size != read->before.size() || !SameBytesButSecret(input, read->before, read->redacted)) {
            Problem("replay of " + path_ + ": " + Describe(call) + " was handed other bytes in " + read->name +
                    " than recorded");
        }
    }

    std::mutex mutex_;
    bool active_ = false;
    std::string path_;
    vtrace::Trace trace_;
    std::vector<size_t> host_, nested_;  // indexes into trace_.entries
    std::vector<bool> hostUsed_, nestedUsed_;
    std::vector<size_t> runHead_;        // per host call: the first call of its run
    std::vector<double> switchMs_;       // per host call: from when a poll answers with it
    std::vector<std::vector<size_t>> anchored_;  // per host call (and one for none): its events
    size_t next_ = 0, nestedNext_ = 0;
    size_t run_ = kNone, runLast_ = 0;   // the run being polled, its call answered last
    Clock::time_point runStarted_, lastDue_;
    std::vector<std::string> problems_;  // the first vtrace::kMaxProblems
    size_t problemsDropped_ = 0;         // and how many more there were
    size_t reported_ = 0;
    std::set<std::string> hidden_;

    uint64_t loaded_ = 1;  // counts the traces loaded and the replays stopped

    static thread_local const vtrace::Entry* t_current;  // the call this thread is answering
    static thread_local int32_t t_answer;                // and its answer
    static thread_local uint64_t t_loaded;               // while loaded_ was this
};

thread_local const vtrace::Entry* Replay::t_current = nullptr;
thread_local int32_t Replay::t_answer = 0;
thread_local uint64_t Replay::t_loaded = 0;

Replay& TheReplay() {
    static Replay replay;
    return replay;
}

// A trace named by ZARN_SIM_REPLAY is replayed from the moment the library
// is loaded, so that a function the recorded SDK lacked is missing before
// the adapter looks for any.
struct ReplayAtLoad {
    ReplayAtLoad() {
        TheReplay();
        const char* path = std::getenv("ZARN_SIM_REPLAY");
        std::string error;
        if (path && *path) TheReplay().Load(path, error);
    }
} g_replayAtLoad;

}  // namespace

bool ReplayCall(const char* name, const std::string& args, const void* input, size_t size, int32_t& result) {
    return TheReplay().Call(name, args, input, size, result);
}
bool ReplayFill(void* record, size_t size) { return TheReplay().Fill(record, size); }
bool ReplayedResult(int32_t& result) { return TheReplay().Answer(result); }

}  // namespace sim

// ---- Control interface ---------------------------------------------------------------

// Replays the trace at `path` from now on (null or "": replays nothing
// more).  0, or -1 when the trace cannot be read (SimReplayReport says why).
SIM_API int SimReplay(const char* path) {
    if (!path || !*path) {
        sim::TheReplay().Stop();
        return 0;
    }
    std::string error;
    return sim::TheReplay().Load(path, error) ? 0 : -1;
}

// What the replay found wrong, one problem a line ("" when nothing), into
// `out`; returns the text's full length.
SIM_API int SimReplayReport(char* out, int size) {
    std::string report = sim::TheReplay().Report();
    if (out && size > 0) {
        size_t n = std::min(report.size(), static_cast<size_t>(size) - 1);
        std::memcpy(out, report.data(), n);
        out[n] = 0;
    }
    return static_cast<int>(report.size());
}
