// The recorder's session: its configuration, its target and its lifetime.
//
// Configuration (docs/trace.md), each setting from the environment, else
// from MTKWimaxRecorder.ini beside the recorder (section [Recorder]), else
// its default:
//   ZARN_RECORDER_TARGET          Target=        the real SDK   (MTKWimaxSDK.real.dll / .so beside the recorder)
//   ZARN_RECORDER_TRACE           Trace=         the trace file (MTKWimaxSDK-{time}-{pid}.jsonl beside the recorder)
//   ZARN_RECORDER_MAX_FILE_BYTES  MaxFileBytes=  size of one trace file (16 MiB)
//   ZARN_RECORDER_KEEP_FILES      KeepFiles=     files kept: the first and the newest after it (4)
// Relative paths are taken from the recorder's directory; %NAME% is the
// environment variable NAME, {time} the local time the recorder was first
// loaded in the process and {pid} the process id.  No path is ever taken
// from the target or from a trace.
//
// The library is loaded again at each initialisation of the adapter, and
// its static objects do not outlive an unload: what a reload takes up (the
// trace's name, the file being written, the entries' seq and clock) is kept
// in the process's environment, ZARN_RECORDER_STATE, for the process that
// wrote it only (docs/trace.md).
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>

#include "own_exports.h"
#include "recorder.h"
#include "vendor_trace.h"

namespace rec {
namespace {

#if defined(_WIN32)
constexpr const char* kDefaultTarget = "MTKWimaxSDK.real.dll";
#else
constexpr const char* kDefaultTarget = "MTKWimaxSDK.real.so";
#endif
constexpr const char* kDefaultTrace = "MTKWimaxSDK-{time}-{pid}.jsonl";
constexpr const char* kIniFile = "MTKWimaxRecorder.ini";
constexpr const char* kIniSection = "recorder";

constexpr const char* kStateVariable = "ZARN_RECORDER_STATE";
constexpr const char* kStateVersion = "1";

int64_t SteadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The clock the entries' times count from: the first load in the process.
std::atomic<int64_t> g_origin{SteadyNanos()};

struct Session {
    std::string target;
    WriterSettings writer;
    std::string started;
    std::string stamp;     // what {time} stands for
    uint64_t key = 0;      // the digest of the trace's configuration
    bool stateOurs = false;  // the environment holds this process's state
    std::vector<std::string> lacking;  // functions the target lacks (and so the recorder)
    std::vector<bool> present;
    void* library = nullptr;
    std::atomic<void*> functions[kFunctionCount] = {};
    std::atomic<bool> bound{false};  // the target is loaded (or failed to load)
    std::mutex bindLock;
};

Session& TheSession() {
    static Session session;
    return session;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    size_t last = text.find_last_not_of(" \t\r\n");
    std::string out = text.substr(first, last - first + 1);
    if (out.size() >= 2 && (out[0] == '"' || out[0] == '\'') && out.back() == out[0]) out = out.substr(1, out.size() - 2);
    return out;
}

// The [Recorder] section of the configuration file: lower-case key -> value.
std::vector<std::pair<std::string, std::string>> ReadIni(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> values;
    std::string text;
    if (!platform::ReadFile(path, text)) return values;
    bool inSection = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = Trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            inSection = Lower(Trimmed(line.substr(1, line.find(']') - 1))) == kIniSection;
            continue;
        }
        size_t equals = line.find('=');
        if (inSection && equals != std::string::npos) {
            values.emplace_back(Lower(Trimmed(line.substr(0, equals))), Trimmed(line.substr(equals + 1)));
        }
    }
    return values;
}

std::string Setting(const std::vector<std::pair<std::string, std::string>>& ini, const char* variable,
                    const char* key, const char* fallback) {
    std::string value;
    if (platform::Environment(variable, value) && !value.empty()) return value;
    for (const auto& entry : ini) {
        if (entry.first == key) return entry.second;
    }
    return fallback;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::string Resolved(const std::string& directory, const std::string& configured, const std::string& stamp) {
    std::string path = platform::ExpandEnvironment(configured);
    path = Replaced(path, "{time}", stamp);
    path = Replaced(path, "{pid}", std::to_string(platform::ProcessId()));
    return platform::IsFullPath(path) ? path : platform::JoinPath(directory, path);
}

// A whole number from `low` to `high`, or `fallback` with a note.
uint64_t Number(const std::string& text, const char* name, uint64_t low, uint64_t high, uint64_t fallback,
                std::vector<std::string>& problems) {
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || *end || value < low || value > high) {
        problems.push_back(std::string(name) + " \"" + text + "\" is not a number from " + std::to_string(low) +
                           " to " + std::to_string(high) + "; using " + std::to_string(fallback));
        return fallback;
    }
    return value;
}

std::string JsonList(const std::vector<std::string>& names) {
    std::string out = "[";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? "," : "") + vtrace::JsonBytes(names[i]);
    return out + "]";
}

std::string JoinedNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

std::string Header(const std::string& first, int file, uint64_t firstSeq) {
    Session& s = TheSession();
    return std::string("{\"format\":\"") + vtrace::kFormatName + "\",\"version\":" +
           std::to_string(vtrace::kFormatVersion) + ",\"file\":" + std::to_string(file) +
           ",\"first_seq\":" + std::to_string(firstSeq) + ",\"platform\":\"" + platform::kPlatformName +
           "\",\"pointer_bits\":" + std::to_string(sizeof(void*) * 8) + ",\"started\":\"" + s.started +
           "\",\"target\":" + vtrace::JsonBytes(s.target) + ",\"lacking\":" + JsonList(s.lacking) +
           ",\"trace\":" + vtrace::JsonBytes(first) + ",\"max_file_bytes\":" +
           std::to_string(s.writer.maxFileBytes) + ",\"keep_files\":" + std::to_string(s.writer.keepFiles) +
           ",\"max_record_bytes\":" + std::to_string(vtrace::kMaxRecordBytes) +
           ",\"max_text_bytes\":" + std::to_string(vtrace::kMaxTextBytes) + "}";
}

// ---- What a reload takes up ---------------------------------------------------------------
// One line of fields separated by blanks, each of a fixed width, so that a
// value of the same process is always as long as the last:
//   1 PROCESS KEY STAMP TAKEN FILE VOLUME INDEX SEQ ORIGIN STARTED
// PROCESS: the process's id and start; KEY: the digest of the trace's
// configuration (the recorder's directory, the Trace setting as configured
// and as resolved, MaxFileBytes, KeepFiles); STAMP: what {time} stands for;
// TAKEN, FILE, VOLUME, INDEX: the writer's position (TracePosition); SEQ:
// the last entry's; ORIGIN: the clock's origin; STARTED: the first load's
// UTC time.
struct Earlier {
    std::string stamp, started;
    uint64_t key = 0, seq = 0;
    int64_t origin = 0;
    TracePosition position;
};

uint64_t Digest(const std::vector<std::string>& parts) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const std::string& part : parts) {
        for (unsigned char c : part + '\0') hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

bool WholeNumber(const std::string& text, int base, uint64_t& value) {
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, base);
    return !text.empty() && *end == 0 && text[0] != '-';
}

// The state this process left at an earlier unload; false when there is
// none, or it is another process's (inherited from the process that started
// this one).
bool ReadState(Earlier& earlier) {
    std::string text;
    if (!platform::Environment(kStateVariable, text)) return false;
    std::istringstream in(text);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    if (fields.size() != 11 || fields[0] != kStateVersion || fields[1] != platform::ProcessIdentity()) return false;
    uint64_t taken = 0, file = 0, origin = 0;
    bool ok = WholeNumber(fields[2], 16, earlier.key) && WholeNumber(fields[4], 10, taken) &&
              WholeNumber(fields[5], 10, file) && WholeNumber(fields[6], 10, earlier.position.id.volume) &&
              WholeNumber(fields[7], 10, earlier.position.id.index) && WholeNumber(fields[8], 10, earlier.seq) &&
              WholeNumber(fields[9], 10, origin) && taken <= 100000 && file <= 0x7FFFFFFF;
    earlier.stamp = fields[3];
    earlier.position.taken = static_cast<int>(taken);
    earlier.position.file = static_cast<int>(file);
    earlier.origin = static_cast<int64_t>(origin);
    earlier.started = fields[10];
    return ok;
}

void SaveState(const Session& s, uint64_t seq) {
    TracePosition position = WriterPosition();
    if (position.file == 0) return;  // no file was made
    char numbers[256];
    std::snprintf(numbers, sizeof numbers, "%016" PRIx64 " %s %04d %010d %020" PRIu64 " %020" PRIu64 " %020" PRIu64
                  " %020" PRIu64,
                  s.key, s.stamp.c_str(), position.taken, position.file, position.id.volume, position.id.index, seq,
                  static_cast<uint64_t>(g_origin.load()));
    platform::SetEnvironment(kStateVariable,
                             std::string(kStateVersion) + " " + platform::ProcessIdentity() + " " + numbers + " " +
                                 s.started,
                             s.stateOurs);
}

// Resolves the trace's name, once in the process: a reload with the same
// configuration takes up where the last unload left the trace.
TracePosition ResolveTrace(Session& s, const std::string& directory, const std::string& configured) {
    Earlier earlier;
    s.stateOurs = ReadState(earlier);
    auto keyOf = [&](const std::string& path) {
        return Digest({directory, configured, path, std::to_string(s.writer.maxFileBytes),
                       std::to_string(s.writer.keepFiles)});
    };
    if (s.stateOurs) {
        s.writer.path = Resolved(directory, configured, earlier.stamp);
        s.key = keyOf(s.writer.path);
        if (s.key == earlier.key) {
            s.stamp = earlier.stamp;
            s.started = earlier.started;
            g_origin = earlier.origin;
            ContinueSeq(earlier.seq);
            return earlier.position;
        }
    }
    s.stamp = platform::FileStamp();
    s.started = platform::UtcTimestamp();
    s.writer.path = Resolved(directory, configured, s.stamp);
    s.key = keyOf(s.writer.path);
    return TracePosition{};
}

// Looks up the functions the target has; a function it lacks answers as
// missing (the export could not be hidden, or a name in the file's table
// did not resolve).
void Bind(Session& s) {
    for (size_t i = 0; i < kFunctionCount; ++i) {
        if (!s.present[i]) continue;
        void* function = platform::LibrarySymbol(s.library, kFunctionNames[i]);
        if (!function) {
            Note("the target SDK " + s.target + " names " + kFunctionNames[i] +
                     " in its export table but does not resolve it; the recorder answers it as missing",
                 true);
        }
        s.functions[i].store(function);
    }
}

// Makes the recorder lack what the target lacks: its own export of each
// such function is hidden, so that the adapter finds no such function.
void HideLacking(Session& s) {
    std::vector<std::string> unhidden;
    for (size_t i = 0; i < kFunctionCount; ++i) {
        if (s.present[i]) continue;
        s.lacking.push_back(kFunctionNames[i]);
        if (!zarn::own_exports::SetHidden(kFunctionNames[i], true)) unhidden.push_back(kFunctionNames[i]);
    }
    if (!unhidden.empty()) {
        Note("the recorder could not hide its exports of " + JoinedNames(unhidden) +
                 "; they answer as missing (vendor result 12, or no instance)",
             true);
    }
}

}  // namespace

double Now() { return static_cast<double>(SteadyNanos() - g_origin.load()) / 1e6; }

void Start() {
    AllowWriterThread(false);
    Session& s = TheSession();
    std::string directory = platform::OwnDirectory();
    auto ini = ReadIni(platform::JoinPath(directory, kIniFile));
    std::vector<std::string> problems;
    s.writer.maxFileBytes = Number(Setting(ini, "ZARN_RECORDER_MAX_FILE_BYTES", "maxfilebytes", "16777216"),
                                   "MaxFileBytes", 4096, uint64_t(1) << 32, 16u << 20, problems);
    s.writer.keepFiles = static_cast<int>(Number(Setting(ini, "ZARN_RECORDER_KEEP_FILES", "keepfiles", "4"),
                                                 "KeepFiles", 2, 1000, 4, problems));
    TracePosition position =
        ResolveTrace(s, directory, Setting(ini, "ZARN_RECORDER_TRACE", "trace", kDefaultTrace));
    s.target = Resolved(directory, Setting(ini, "ZARN_RECORDER_TARGET", "target", kDefaultTarget), s.stamp);
    ConfigureWriter(s.writer, &Header, position);
    for (const std::string& problem : problems) Note("configuration: " + problem, true);

    std::string error;
    s.present.assign(kFunctionCount, false);
    bool listed = platform::ListFunctions(s.target, s.present, s.library, error);
    HideLacking(s);
    if (!listed) {
        Note("cannot load the target SDK " + s.target + ": " + error +
                 "; the recorder lacks every function, as an SDK without them would",
             true);
        s.bound = true;
    } else if (!s.lacking.empty()) {
        Note("the target SDK " + s.target + " lacks " + JoinedNames(s.lacking) + "; the recorder lacks them too",
             true);
    }
    if (s.library) {
        Bind(s);
        s.bound = true;
    }
    if (platform::kThreadsAtLoad) AllowWriterThread(true);
}

void* TargetFunction(size_t index) {
    Session& s = TheSession();
    if (!s.bound.load()) {
        std::lock_guard<std::mutex> guard(s.bindLock);
        if (!s.bound.load()) {
            AllowWriterThread(true);
            std::string error;
            s.library = platform::OpenLibrary(s.target, error);
            if (s.library) {
                Bind(s);
            } else {
                Note("cannot load the target SDK " + s.target + ": " + error + "; every call answers as missing",
                     true);
            }
            s.bound = true;
        }
    }
    return index < kFunctionCount ? s.functions[index].load() : nullptr;
}

void InstanceReleased() { FlushWriter(2000); }

void Finish(bool processEnding) {
    Session& s = TheSession();
    AllowWriterThread(false);
    uint64_t seq = NextSeq();
    bool finished = FinishWriter(
        "{\"seq\":" + std::to_string(seq) + ",\"kind\":\"end\",\"ms\":" + vtrace::Millis(Now()) + "}", seq,
        processEnding);
    if (finished && !processEnding) SaveState(s, seq);
    if (!processEnding && s.library) platform::CloseLibrary(s.library);
    s.library = nullptr;
}

namespace {

// Starts the session when the library is loaded and ends it when it is
// unloaded.  Constructed after the session and writer it uses, so that it is
// destroyed before them.
// Loading and unloading leave the thread's last error as they found it.
struct Lifetime {
    Lifetime() {
        uint32_t error = platform::LastError();
        TheSession();
        Start();
        platform::SetLastError(error);
    }
    ~Lifetime() {
        uint32_t error = platform::LastError();
        Finish(platform::ProcessEnding());
        platform::SetLastError(error);
    }
} g_lifetime;

}  // namespace

}  // namespace rec
