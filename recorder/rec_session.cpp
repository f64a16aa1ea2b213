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
// environment variable NAME, {time} the local time the recorder was loaded
// and {pid} the process id.  No path is ever taken from the target or from
// a trace.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>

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

const std::chrono::steady_clock::time_point g_loaded = std::chrono::steady_clock::now();

struct Session {
    std::string target;
    WriterSettings writer;
    std::string started;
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

std::string Resolved(const std::string& directory, const std::string& configured) {
    std::string path = platform::ExpandEnvironment(configured);
    path = Replaced(path, "{time}", platform::FileStamp());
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

std::string HeaderLine(int file, uint64_t firstSeq) {
    Session& s = TheSession();
    return std::string("{\"format\":\"") + vtrace::kFormatName + "\",\"version\":" +
           std::to_string(vtrace::kFormatVersion) + ",\"file\":" + std::to_string(file) +
           ",\"first_seq\":" + std::to_string(firstSeq) + ",\"platform\":\"" + platform::kPlatformName +
           "\",\"pointer_bits\":" + std::to_string(sizeof(void*) * 8) + ",\"started\":\"" + s.started +
           "\",\"target\":" + vtrace::JsonBytes(s.target) + ",\"lacking\":" + JsonList(s.lacking) +
           ",\"trace\":" + vtrace::JsonBytes(s.writer.path) + ",\"max_file_bytes\":" +
           std::to_string(s.writer.maxFileBytes) + ",\"keep_files\":" + std::to_string(s.writer.keepFiles) +
           ",\"max_record_bytes\":" + std::to_string(vtrace::kMaxRecordBytes) +
           ",\"max_text_bytes\":" + std::to_string(vtrace::kMaxTextBytes) + "}";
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

double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_loaded).count();
}

void Start() {
    AllowWriterThread(false);
    Session& s = TheSession();
    s.started = platform::UtcTimestamp();
    std::string directory = platform::OwnDirectory();
    auto ini = ReadIni(platform::JoinPath(directory, kIniFile));
    std::vector<std::string> problems;
    s.target = Resolved(directory, Setting(ini, "ZARN_RECORDER_TARGET", "target", kDefaultTarget));
    s.writer.path = Resolved(directory, Setting(ini, "ZARN_RECORDER_TRACE", "trace", kDefaultTrace));
    s.writer.maxFileBytes = Number(Setting(ini, "ZARN_RECORDER_MAX_FILE_BYTES", "maxfilebytes", "16777216"),
                                   "MaxFileBytes", 4096, uint64_t(1) << 32, 16u << 20, problems);
    s.writer.keepFiles = static_cast<int>(Number(Setting(ini, "ZARN_RECORDER_KEEP_FILES", "keepfiles", "4"),
                                                 "KeepFiles", 2, 1000, 4, problems));
    ConfigureWriter(s.writer, &HeaderLine);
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
    FinishWriter("{\"seq\":" + std::to_string(seq) + ",\"kind\":\"end\",\"ms\":" + vtrace::Millis(Now()) + "}", seq,
                 processEnding);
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
