// The trace reader and the simulated modem's replay of what it reads
// (simulator/sim_replay.cpp, built here with the three pieces of the
// simulator it needs in its place: the event queue, the export hiding and
// the event thread's identity).  The input is a trace file.
//
// The reader: the file read from disk and the same text read from memory
// give the same trace, and it keeps its promises (a header of a known
// version, entries in seq order, calls and events with a seq and a name, at
// most kMaxProblems problems of at most kMaxProblemBytes, each naming a line
// of the text).  The replay: it loads exactly what the reader reads, hides
// the functions the header says the SDK lacked and shows them again when it
// stops, and then answers calls chosen from the trace and from a hash of the
// input: the recorded calls on the thread they were made on or the other
// one (a host thread, or the event thread as an event's relay runs there),
// with the recorded arguments and bytes or others, calls the trace lacks,
// and the simulator's own names of the instance's slots.  Each answer is
// one the trace gives for that name or the answer to a call it lacks; a
// record is filled within the size handed over (AddressSanitizer watches
// every buffer at its exact size); the events are queued in their recorded
// order and within the longest a replay waits.  The report is bounded, each
// of its lines a "replay of" line, and is copied whole or cut into any
// buffer within its size.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_file.h"
#include "sim.h"
#include "vendor_trace.h"

// The replay's control interface (sim_replay.cpp), as tests bind it.
extern "C" int SimReplay(const char* path);
extern "C" int SimReplayReport(char* out, int size);

namespace {

FILE* g_report = stderr;  // the standard error as the process began

[[noreturn]] void Fault(const char* what) {
    fprintf(g_report, "replay: %s\n", what);
    abort();
}

void Expect(bool ok, const char* what) {
    if (!ok) Fault(what);
}

using Clock = std::chrono::steady_clock;

// ---- What the simulator lends the replay -------------------------------------------

thread_local bool t_eventThread = false;
std::set<std::string> g_hidden;  // exports hidden now
Clock::time_point g_lastDue;     // the latest event queued by this replay
size_t g_queued = 0;

const std::set<std::string>& VendorNames() {
    static const std::set<std::string> names = {
#define FUZZ_VENDOR_NAME(function, result, parameters) #function,
        ZARN_VENDOR_FUNCTIONS(FUZZ_VENDOR_NAME)
#undef FUZZ_VENDOR_NAME
    };
    return names;
}

// The simulator's event thread: runs one piece of work at a time, for the
// host thread that waits for it.
class EventThread {
public:
    EventThread() : thread_([this] { Loop(); }) {}
    ~EventThread() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Run(std::function<void()> work) {
        std::unique_lock<std::mutex> lock(mutex_);
        work_ = std::move(work);
        wake_.notify_all();
        wake_.wait(lock, [this] { return !work_; });
    }

private:
    void Loop() {
        t_eventThread = true;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || work_; });
            if (stop_) return;
            work_();
            work_ = nullptr;
            wake_.notify_all();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> work_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace

namespace sim {

bool OnEventThread() { return t_eventThread; }

void QueueEventAt(const Event& event, Clock::time_point due) {
    Expect(event.kind >= EventKind::StatusChange && event.kind <= EventKind::NetworkDisconnect, "an event of no kind");
    Expect(due >= g_lastDue, "an event queued before one recorded earlier");
    Expect(due <= Clock::now() + std::chrono::hours(24 * 30) + std::chrono::seconds(1),
           "an event queued later than a replay waits");
    g_lastDue = due;
    ++g_queued;
}

bool SetExportHidden(const char* name, bool hidden) {
    if (!VendorNames().count(name)) return false;
    if (hidden) {
        g_hidden.insert(name);
    } else {
        g_hidden.erase(name);
    }
    return true;
}

}  // namespace sim

namespace {

// A small generator of choices, seeded from the input.
class Choices {
public:
    Choices(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < size; ++i) state_ = (state_ ^ data[i]) * 1099511628211ULL;  // FNV-1a
    }
    uint32_t Below(uint32_t n) {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<uint32_t>(state_ >> 33) % n;
    }

private:
    uint64_t state_ = 14695981039346656037ULL;
};

// `size` bytes on the heap at exactly that size (null for 0).
struct Buffer {
    explicit Buffer(size_t size, const uint8_t* from = nullptr)
        : size(size), bytes(size ? new uint8_t[size] : nullptr) {
        if (size) memset(bytes.get(), 0, size);
        if (from && size) memcpy(bytes.get(), from, size);
    }
    size_t size;
    std::unique_ptr<uint8_t[]> bytes;
};

size_t LineCount(const std::string& text) { return 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

void CheckTrace(const vtrace::Trace& trace, const std::string& text) {
    const size_t lines = LineCount(text);
    const vtrace::Entry* header = trace.Header();
    Expect(header && header->version >= 1 && header->version <= vtrace::kFormatVersion, "a trace read without a known header");
    Expect(trace.problems.size() <= vtrace::kMaxProblems, "more problems kept than the bound");
    Expect(trace.problemsDropped == 0 || trace.problems.size() == vtrace::kMaxProblems, "problems dropped before the bound");
    unsigned long last = 0;
    for (const std::string& problem : trace.problems) {
        Expect(problem.size() <= vtrace::kMaxProblemBytes, "a problem longer than its bound");
        char* end = nullptr;
        Expect(problem.compare(0, 5, "line ") == 0, "a problem that names no line");
        unsigned long line = strtoul(problem.c_str() + 5, &end, 10);
        Expect(line >= 1 && line <= lines && line > last && end && *end == ':', "a problem whose line is not the text's");
        last = line;
    }
    uint64_t seq = 0;
    for (const vtrace::Entry& entry : trace.entries) {
        Expect(entry.seq >= seq, "entries out of seq order");
        seq = entry.seq;
        Expect(entry.line >= 1 && entry.line <= lines, "an entry from no line of the text");
        bool counted = entry.kind == vtrace::Entry::kCall || entry.kind == vtrace::Entry::kEvent;
        Expect(!counted || (entry.seq >= 1 && !entry.name.empty()), "a call or event without its seq or name");
        for (const vtrace::Arg& arg : entry.args) {
            Expect(arg.kind != vtrace::Arg::kText || arg.size == arg.before.size(), "a text whose size is not its bytes'");
            Expect(arg.hasAfter || arg.after.empty(), "bytes after a call that wrote none");
        }
    }
}

// What the replay may answer a call of each name (as the trace names it).
std::map<std::string, std::set<int32_t>> Answers(const vtrace::Trace& trace) {
    std::map<std::string, std::set<int32_t>> answers;
    for (const vtrace::Entry& entry : trace.entries) {
        if (entry.kind != vtrace::Entry::kCall) continue;
        int32_t answer = entry.resultKind == vtrace::Entry::kNumberResult     ? static_cast<int32_t>(entry.result)
                         : entry.resultKind == vtrace::Entry::kInstanceResult ? 1
                                                                              : 0;
        answers[entry.name].insert(answer);
    }
    return answers;
}

// The simulator's names of the instance's slots, and the trace's.
const char* const kSlots[][2] = {{"Slot0", "IZarnCommonForMTK::Reserved0"}, {"Release", "IZarnCommonForMTK::Release"},
                                 {"Slot2", "IZarnCommonForMTK::Reserved2"}, {"Init", "IZarnCommonForMTK::Init"},
                                 {"Uninit", "IZarnCommonForMTK::Uninit"}};

// The arguments of a recorded call as the simulator's call log writes them.
std::string ArgsOf(const vtrace::Entry& call) {
    std::string out;
    for (const vtrace::Arg& arg : call.args) {
        out += out.empty() ? "" : ",";
        out += arg.kind == vtrace::Arg::kNumber ? std::to_string(arg.number) : arg.kind == vtrace::Arg::kNull ? "null" : "ptr";
    }
    return out;
}

// The name the replay looks for when the simulator asks for `simName`.
std::string TraceNameOf(const std::string& simName) {
    for (const auto& slot : kSlots) {
        if (simName == slot[0]) return slot[1];
    }
    return simName;
}

// One call: asked on the chosen thread, answered, its record filled.
void Ask(EventThread& events, bool onEventThread, const std::string& simName, const std::string& args,
         const Buffer& input, size_t fillSize, const std::map<std::string, std::set<int32_t>>& answers) {
    const std::string traceName = TraceNameOf(simName);
    auto work = [&] {
        int32_t result = -1;
        Expect(sim::ReplayCall(simName.c_str(), args, input.bytes.get(), input.size, result), "a replay that does not answer");
        auto known = answers.find(traceName);
        bool instance = traceName == "ZarnCreateInterface" || traceName.compare(0, 19, vtrace::kInstancePrefix) == 0;
        bool lacked = result == (instance ? 0 : VENDOR_FUNCTION_MISSING);
        Expect(lacked || (known != answers.end() && known->second.count(result)), "an answer the trace does not give");
        Buffer record(fillSize);
        Expect(sim::ReplayFill(record.bytes.get(), record.size), "a replay that does not fill");
        int32_t again = -1;
        Expect(sim::ReplayedResult(again) && again == result, "the call's answer changed");
    };
    if (onEventThread) {
        events.Run(work);
    } else {
        work();
    }
}

void Answer(EventThread& events, const vtrace::Trace& trace, Choices& choose) {
    const auto answers = Answers(trace);
    size_t asked = 0;
    for (const vtrace::Entry& entry : trace.entries) {
        if (entry.kind != vtrace::Entry::kCall) continue;
        if (++asked > 256) break;
        uint32_t what = choose.Below(16);
        if (what == 0) {
            // A call the trace lacks, on either thread.
            Ask(events, choose.Below(2), "CMAPI_NotInTheTrace", "", Buffer(0), 0, answers);
            continue;
        }
        if (what == 1) {
            Ask(events, choose.Below(2), kSlots[choose.Below(5)][0], "", Buffer(0), choose.Below(2) * 8, answers);
            continue;
        }
        // The recorded call, on its own thread or now and then the other.
        bool onEventThread = (entry.inEvent != 0) != (what == 2);
        std::string args = what == 3 ? ArgsOf(entry) + ",0" : ArgsOf(entry);
        const vtrace::Arg* read = entry.Read();
        const std::vector<uint8_t> none;
        const std::vector<uint8_t>& bytes = read ? read->before : none;
        Buffer input(what == 4 && !bytes.empty() ? bytes.size() - 1 : bytes.size(), bytes.data());
        if (what == 5 && input.size) input.bytes[choose.Below(static_cast<uint32_t>(std::min<size_t>(input.size, 256)))] ^= 1;
        const vtrace::Arg* written = entry.Written();
        size_t fill = written ? std::min<size_t>(written->after.size(), vtrace::kMaxRecordBytes) : 0;
        if (what == 6) fill = fill / 2;
        if (what == 7) fill = fill + 7;
        Ask(events, onEventThread, entry.name, args, input, fill, answers);
    }
}

void CheckReport(Choices& choose) {
    const int length = SimReplayReport(nullptr, 0);
    // The kept problems, and the counts of the others, of the calls not asked
    // for and of the events not fired, each cut at its bound.
    const size_t bound = (vtrace::kMaxProblems + 3) * (vtrace::kMaxProblemBytes + 1);
    Expect(length >= 0 && static_cast<size_t>(length) <= bound, "a report longer than its bound");
    Buffer whole(static_cast<size_t>(length) + 1);
    Expect(SimReplayReport(reinterpret_cast<char*>(whole.bytes.get()), static_cast<int>(whole.size)) == length,
           "the report's length changed");
    const std::string report(reinterpret_cast<const char*>(whole.bytes.get()), whole.size - 1);
    Expect(report.find('\0') == std::string::npos && whole.bytes[whole.size - 1] == 0, "a report with a zero byte in it");
    for (size_t start = 0, end; start < report.size(); start = end + 1) {
        end = report.find('\n', start);
        Expect(end != std::string::npos, "a report line without its end");
        Expect(report.compare(start, 10, "replay of ") == 0, "a report line that is not a replay's");
        Expect(end - start <= vtrace::kMaxProblemBytes, "a report line longer than its bound");
    }
    // Into a smaller buffer: the report's beginning, terminated within it.
    Buffer part(choose.Below(static_cast<uint32_t>(std::min<size_t>(report.size(), 4096)) + 1) + 1);
    Expect(SimReplayReport(reinterpret_cast<char*>(part.bytes.get()), static_cast<int>(part.size)) == length,
           "the report's length changed");
    const char* cut = reinterpret_cast<const char*>(part.bytes.get());
    size_t kept = strnlen(cut, part.size);
    Expect(kept == std::min(report.size(), part.size - 1) && report.compare(0, kept, cut, kept) == 0,
           "a cut report that is not the report's beginning");
}

// What a thread that has asked nothing of this replay is answered: nothing
// of a trace replayed before.
void AskNothing(EventThread& events, bool onEventThread) {
    auto work = [] {
        int32_t result = -1;
        Expect(sim::ReplayedResult(result) && result == 0, "an answer before any call");
        Buffer record(16);
        Expect(sim::ReplayFill(record.bytes.get(), record.size), "a replay that does not fill");
        for (size_t i = 0; i < record.size; ++i) Expect(record.bytes[i] == 0, "a record filled before any call");
    };
    if (onEventThread) {
        events.Run(work);
    } else {
        work();
    }
}

}  // namespace

// The replay tells of each trace's problems on the standard error, some
// twenty lines a load.  libFuzzer's output goes on to the standard error as
// the process began, and so do the sanitizers' reports (written to its
// descriptor) and this target's; the replay's goes nowhere (the GNU C
// library lets a program set `stderr`).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_report = stderr;
    if (FILE* quiet = fopen("/dev/null", "w")) stderr = quiet;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::InputFile file;
    static EventThread events;
    const std::string& path = file.Write(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    Choices choose(data, size);

    vtrace::Trace trace, fromFile;
    std::string error, fileError;
    bool read = vtrace::ReadTraceText(text, trace, error);
    Expect(vtrace::ReadTrace(path, fromFile, fileError) == read, "the file and its text read differently");
    Expect(read || (!error.empty() && !fileError.empty()), "a trace refused without a reason");
    if (read) {
        CheckTrace(trace, text);
        Expect(fromFile.entries.size() == trace.entries.size() && fromFile.problems == trace.problems &&
                   fromFile.problemsDropped == trace.problemsDropped && fromFile.headers.size() == trace.headers.size(),
               "the file and its text read differently");
    }

    g_lastDue = Clock::time_point{};
    Expect((SimReplay(path.c_str()) == 0) == read, "the replay loads other than the reader reads");
    if (read) {
        std::set<std::string> lacking;
        for (const std::string& name : trace.Header()->lacking) {
            if (VendorNames().count(name)) lacking.insert(name);
        }
        Expect(g_hidden == lacking, "the hidden functions are not those the trace lacks");
        // Both threads asked the trace of the input before.
        AskNothing(events, false);
        AskNothing(events, true);
        Answer(events, trace, choose);
    }
    CheckReport(choose);
    Expect(SimReplay(nullptr) == 0, "a replay that does not stop");
    Expect(g_hidden.empty(), "a function left hidden after the replay");
    int32_t result = 0;
    Expect(!sim::ReplayCall("CMAPI_Open", "", nullptr, 0, result), "a stopped replay that answers");
    return 0;
}
