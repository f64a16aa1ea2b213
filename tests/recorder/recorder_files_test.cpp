// The recorder's trace files as a host leaves them: each file within its
// size however often it is let go of and opened again (the writer idle, the
// SDK released, the recorder unloaded and loaded again at each
// initialisation), one set of files a process, an earlier file never
// truncated, another process's files never taken up, and no link followed.
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "host_script.h"
#include "zarncm_run.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kSmallFile = 4096;  // the least MaxFileBytes the recorder takes
// Longer than the writer's idle time (250 ms on Windows), after which its
// thread ends and lets go of the file.
constexpr std::chrono::milliseconds kPastIdle{750};
const char kVictimText[] = "a file of the user's own\n";

std::string ReadAll(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether the file holds exactly `content` (told shortly when it does not).
testing::AssertionResult Holds(const std::string& path, const std::string& content) {
    std::string text = ReadAll(path);
    if (text == content) return testing::AssertionSuccess();
    return testing::AssertionFailure() << path << " holds " << text.size() << " bytes, beginning \""
                                       << text.substr(0, 80) << "\", not the " << content.size() << " expected";
}

// Whether the file begins with `content`.
testing::AssertionResult BeginsWith(const std::string& path, const std::string& content) {
    std::string text = ReadAll(path);
    return text.compare(0, content.size(), content) == 0
               ? testing::AssertionSuccess()
               : testing::AssertionFailure() << path << " no longer begins with what it held";
}

std::vector<std::string> TraceFileNames(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(fs::u8path(dir.Path()))) {
        if (item.path().extension() == ".jsonl") names.push_back(item.path().filename().u8string());
    }
    return names;
}

// "trace.3.jsonl" -> 3 when `first` is "trace.jsonl"; 1 for `first` itself; 0 for another name.
int NumberIn(const std::string& name, const std::string& first) {
    if (name == first) return 1;
    const std::string stem = first.substr(0, first.size() - 6) + ".";  // without ".jsonl"
    if (name.size() <= stem.size() + 6 || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - 6, 6, ".jsonl") != 0) {
        return 0;
    }
    std::string digits = name.substr(stem.size(), name.size() - 6 - stem.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoi(digits);
}

// The first files among `names`: those that are no later file of another.
std::vector<std::string> FirstFiles(const std::vector<std::string>& names) {
    std::vector<std::string> firsts;
    for (const std::string& name : names) {
        bool later = false;
        for (const std::string& other : names) later = later || (other != name && NumberIn(name, other) > 1);
        if (!later) firsts.push_back(name);
    }
    return firsts;
}

// The files of the set whose first file is `first`: number -> name.
std::map<int, std::string> SetOf(const TempDir& dir, const std::string& first) {
    std::map<int, std::string> set;
    for (const std::string& name : TraceFileNames(dir)) {
        if (int number = NumberIn(name, first)) set[number] = name;
    }
    return set;
}

struct SetSummary {
    uint64_t bytes = 0;
    size_t ends = 0;      // the recorder's unloads
    std::set<std::string> started;  // the headers' start times
};

// Checks each file of a set: a header of its own with its number, no more
// than `maxBytes` unless one entry alone is larger, and its entries after
// those of the file before.
SetSummary CheckSet(const TempDir& dir, const std::map<int, std::string>& set, uint64_t maxBytes) {
    SetSummary summary;
    uint64_t previous = 0;
    for (const auto& file : set) {
        SCOPED_TRACE(file.second);
        std::string text = ReadAll(dir.File(file.second));
        vtrace::Trace trace;
        std::string error;
        EXPECT_TRUE(vtrace::ReadTraceText(text, trace, error)) << error;
        EXPECT_EQ(trace.problems, std::vector<std::string>{});
        EXPECT_EQ(trace.headers.size(), 1u);
        if (trace.headers.empty() || trace.entries.empty()) {
            ADD_FAILURE() << "no header or no entries";
            continue;
        }
        EXPECT_EQ(trace.headers[0].file, file.first);
        summary.started.insert(trace.headers[0].started);
        EXPECT_TRUE(text.size() <= maxBytes || trace.entries.size() == 1) << text.size() << " bytes";
        EXPECT_GT(trace.entries.front().seq, previous);
        previous = trace.entries.back().seq;
        summary.bytes += text.size();
        for (const vtrace::Entry& entry : trace.entries) summary.ends += entry.kind == vtrace::Entry::kEnd;
    }
    return summary;
}

std::vector<std::string> NotesIn(const TempDir& dir, const std::string& name) {
    vtrace::Trace trace;
    std::string error;
    std::vector<std::string> notes;
    if (!vtrace::ReadTraceText(ReadAll(dir.File(name)), trace, error)) return {"unreadable: " + error};
    for (const vtrace::Entry& entry : trace.entries) {
        if (entry.kind == vtrace::Entry::kNote) notes.push_back(entry.text);
    }
    return notes;
}

bool HasNote(const std::vector<std::string>& notes, const std::string& part) {
    for (const std::string& note : notes) {
        if (note.find(part) != std::string::npos) return true;
    }
    return false;
}

// ---- Links ---------------------------------------------------------------------------------

#if defined(_WIN32)
std::wstring WidePath(const std::string& path) {
    std::u16string text = U16(path);
    return std::wstring(text.begin(), text.end());
}
#endif

#if defined(_WIN32)
// Runs the system's own program (/bin/NAME) from Wine with `arguments`, and
// waits until `done` holds: a Unix process's handle cannot be waited for.
bool RunUnix(const std::wstring& name, const std::wstring& arguments, const std::function<bool()>& done) {
    std::wstring command = name + L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW((L"Z:\\bin\\" + name).c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// The Unix name of a path, under Wine; empty elsewhere.
std::wstring UnixPath(const std::string& path) {
    using UnixName = char*(CDECL*)(const WCHAR*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(WidePath(path).c_str()) : nullptr;
    if (!name) return L"";
    std::wstring wide = WidePath(name);
    HeapFree(GetProcessHeap(), 0, name);
    return wide;
}
#endif

// Symbolic links a test plants in its directory, removed again before the
// directory is.  Under Wine, where CreateSymbolicLinkW makes nothing, a link
// is a Unix one, which Wine follows, made and removed by the system's ln and
// rm (Wine's DeleteFileW would delete the file it points to, and a
// directory that holds one cannot be removed).
class PlantedLinks {
public:
    explicit PlantedLinks(const TempDir& dir) : dir_(dir) {}
    ~PlantedLinks() {
        for (const std::string& link : links_) Remove(link);
    }

    // A link `link` to `target` (a name in the directory); false where this
    // system lets the test make none.  Under Wine a `dangling` link is not
    // made: Wine shows no such name to wait for.
    bool Plant(const std::string& target, const std::string& link, bool dangling) {
#if defined(_WIN32)
        const std::wstring path = WidePath(dir_.File(link));
        auto exists = [path] { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; };
        bool made = false;
        if (CreateSymbolicLinkW(path.c_str(), WidePath(target).c_str(), 2 /* ALLOW_UNPRIVILEGED_CREATE */)) {
            DWORD attributes = GetFileAttributesW(path.c_str());
            made = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        }
        if (!made) {
            unix_ = !UnixPath(dir_.Path()).empty();
            made = unix_ && !dangling && RunUnix(L"ln", L"-s " + WidePath(target) + L" " + UnixPath(dir_.File(link)), exists);
        }
#else
        (void)dangling;
        bool made = symlink(target.c_str(), dir_.File(link).c_str()) == 0;
#endif
        if (made) links_.push_back(link);
        return made;
    }

private:
    void Remove(const std::string& link) {
#if defined(_WIN32)
        const std::wstring path = WidePath(dir_.File(link));
        if (unix_) {
            RunUnix(L"rm", L"-f " + UnixPath(dir_.File(link)),
                    [path] { return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; });
        } else {
            DeleteFileW(path.c_str());
        }
#else
        unlink(dir_.File(link).c_str());
#endif
    }

    const TempDir& dir_;
    std::vector<std::string> links_;
    bool unix_ = false;
};

// Whether `name` in `dir` is still a link (where the system can tell).
bool StillALink(const TempDir& dir, const std::string& name) {
#if defined(_WIN32)
    DWORD attributes = GetFileAttributesW(WidePath(dir.File(name)).c_str());
    // Wine shows a Unix link as the file it points to.
    return attributes != INVALID_FILE_ATTRIBUTES;
#else
    struct stat status {};
    return lstat(dir.File(name).c_str(), &status) == 0 && S_ISLNK(status.st_mode);
#endif
}

// ---- The host --------------------------------------------------------------------------------

class RecorderFilesTest : public HostFixture {
protected:
    // The adapter alone, as a host that does not hold the vendor library
    // loads it: each release unloads the recorder, each initialisation loads
    // it again.
    void LoadAdapterOnly(const TempDir& dir) {
        Unload();
        ASSERT_TRUE(adapter_.Open(dir.File(hostkit::kAdapterFile))) << adapter_.Error();
        api.Bind(adapter_);
    }

    // One initialisation to release of the adapter with `polls` reads of the
    // device status; with `pause`, a wait past the writer's idle time
    // between two of them.
    void Cycle(int polls, bool pause) {
        int reserved = 0;
        ASSERT_EQ(api.ZarnWiMaxSDKInit(&reserved, nullptr), ZARNWIMAX_OK);
        ZarnDeviceID d{};
        EXPECT_EQ(api.ZarnWiMaxAPIOpen(&d), ZARNWIMAX_OK);
        ZarnDeviceListEntry list[4]{};
        uint32_t count = 4;
        api.ZarnWiMaxGetListDevice(&d, list, &count);
        api.ZarnWiMaxDeviceOpen(&d);
        for (int i = 0; i < polls; ++i) {
            if (pause && i == polls / 2) std::this_thread::sleep_for(kPastIdle);
            uint32_t status = 0;
            api.ZarnWiMaxGetDeviceStatus(&d, &status, &reserved);
        }
        api.ZarnWiMaxDeviceClose(&d);
        api.ZarnWiMaxAPIClose(&d);
        api.ZarnWiMaxSDKUninit();
    }
};

TEST_F(RecorderFilesTest, EachFileStaysWithinItsSizeAcrossIdlePeriodsAndReleases) {
    TempDir dir;
    Stage(dir, Sdk::kRecorder, "MaxFileBytes=4096\nKeepFiles=1000\n");
    Load(dir, Sdk::kRecorder);  // held: one load of the recorder throughout
    const int kRounds = 6;
    for (int round = 0; round < kRounds; ++round) Cycle(6, true);
    Unload();

    std::map<int, std::string> set = SetOf(dir, "trace.jsonl");
    ASSERT_GE(set.size(), 2u) << "the trace never went on into a second file";
    EXPECT_EQ(set.rbegin()->first, static_cast<int>(set.size()));  // none removed, none skipped
    SetSummary summary = CheckSet(dir, set, kSmallFile);
    EXPECT_EQ(summary.ends, 1u);
    EXPECT_EQ(summary.started.size(), 1u);
}

TEST_F(RecorderFilesTest, AReloadGoesOnInTheProcesssOneSetOfFiles) {
    struct Case {
        const char* what;
        const char* trace;     // the Trace setting
        bool earlierFile;      // trace.jsonl exists before, as an earlier process left it
        uint64_t maxBytes;
        const char* first;     // the first file expected; null: any "trace-..." name
    };
    const Case cases[] = {
        {"a fixed name", "trace.jsonl", false, 1u << 20, "trace.jsonl"},
        {"a fixed name that an earlier process's file holds", "trace.jsonl", true, 1u << 20, "trace-2.jsonl"},
        {"a name with the time", "trace-{time}.jsonl", false, 1u << 20, nullptr},
        {"a fixed name, small files", "trace.jsonl", false, kSmallFile, "trace.jsonl"},
        {"a name with the time, small files", "trace-{time}.jsonl", false, kSmallFile, nullptr},
    };
    const int kKeepFiles = 3, kCycles = 8;
    const std::string earlier = "{\"an earlier process's trace\":true}\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        Stage(dir, Sdk::kRecorder,
              std::string("Trace=") + c.trace + "\nMaxFileBytes=" + std::to_string(c.maxBytes) +
                  "\nKeepFiles=" + std::to_string(kKeepFiles) + "\n");
        if (c.earlierFile) dir.Write("trace.jsonl", earlier);
        LoadAdapterOnly(dir);
        for (int i = 0; i < kCycles; ++i) Cycle(4, false);
        Unload();

        std::vector<std::string> names = TraceFileNames(dir);
        if (c.earlierFile) {
            EXPECT_TRUE(Holds(dir.File("trace.jsonl"), earlier));
            names.erase(std::find(names.begin(), names.end(), "trace.jsonl"));
        }
        std::vector<std::string> firsts = FirstFiles(names);
        ASSERT_EQ(firsts.size(), 1u) << "sets begun: " << testing::PrintToString(firsts);
        if (c.first) {
            EXPECT_EQ(firsts[0], c.first);
        } else {
            EXPECT_EQ(firsts[0].compare(0, 6, "trace-"), 0) << firsts[0];
        }
        std::map<int, std::string> set = SetOf(dir, firsts[0]);
        EXPECT_EQ(set.size(), names.size());  // every file belongs to the one set
        SetSummary summary = CheckSet(dir, set, c.maxBytes);
        EXPECT_EQ(summary.started.size(), 1u);
        if (c.maxBytes == kSmallFile) {
            // Files were removed, and what is left is within its bound.
            EXPECT_GT(set.rbegin()->first, kKeepFiles);
            EXPECT_LE(set.size(), static_cast<size_t>(kKeepFiles));
            EXPECT_TRUE(set.count(1));
        } else {
            // One file, holding every load.
            EXPECT_EQ(set.size(), 1u);
            EXPECT_EQ(summary.ends, static_cast<size_t>(kCycles));
        }
    }
}

TEST_F(RecorderFilesTest, AnotherProcessBeginsFilesOfItsOwn) {
    TempDir dir;
    Stage(dir, Sdk::kRecorder);
    LoadAdapterOnly(dir);
    Cycle(2, false);
    Cycle(2, false);
    Unload();
    const std::string ours = ReadAll(dir.File("trace.jsonl"));
    ASSERT_FALSE(ours.empty());

    // A child process inherits this one's environment, and the state the
    // recorder left there: it takes a name of its own all the same.
    ToolRun run = Zarncm({"--adapter-dir", dir.Path(), "info"});
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_TRUE(Holds(dir.File("trace.jsonl"), ours));
    std::map<int, std::string> theirs = SetOf(dir, "trace-2.jsonl");
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_GE(CheckSet(dir, theirs, 1u << 20).ends, 1u);
    const std::string childTrace = ReadAll(dir.File("trace-2.jsonl"));

    // And this process goes on in its own.
    LoadAdapterOnly(dir);
    Cycle(1, false);
    Unload();
    EXPECT_EQ(CheckSet(dir, SetOf(dir, "trace.jsonl"), 1u << 20).ends, 3u);
    EXPECT_TRUE(BeginsWith(dir.File("trace.jsonl"), ours));
    EXPECT_TRUE(Holds(dir.File("trace-2.jsonl"), childTrace));
}

TEST_F(RecorderFilesTest, NoTraceFileIsEverWrittenThroughALinkOrInPlaceOfAnotherFile) {
    enum When { kBeforeTheFirstLoad, kWhileLoaded, kBetweenLoads };
    struct Case {
        const char* what;
        When when;
        const char* name;  // where the link or the other file is put
        bool link;         // else another plain file
        bool dangling;     // a link to nothing
        const char* goesOnIn;  // the file the trace goes on in; null: it stops
    };
    const Case cases[] = {
        {"a link at the first file's name", kBeforeTheFirstLoad, "trace.jsonl", true, false, "trace-2.jsonl"},
        {"a link to nothing at the first file's name", kBeforeTheFirstLoad, "trace.jsonl", true, true, "trace-2.jsonl"},
        {"a link at a later file's name", kBeforeTheFirstLoad, "trace.2.jsonl", true, false, nullptr},
        {"the first file replaced by a link while loaded", kWhileLoaded, "trace.jsonl", true, false, "trace.2.jsonl"},
        {"the first file replaced by another while loaded", kWhileLoaded, "trace.jsonl", false, false, "trace.2.jsonl"},
        {"the first file replaced by a link between loads", kBetweenLoads, "trace.jsonl", true, false, "trace.2.jsonl"},
        {"the first file replaced by another between loads", kBetweenLoads, "trace.jsonl", false, false,
         "trace.2.jsonl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        PlantedLinks links(dir);
        bool later = std::string(c.name) != "trace.jsonl";
        Stage(dir, Sdk::kRecorder, later ? "MaxFileBytes=4096\n" : "");
        dir.Write("victim.txt", kVictimText);
        const std::string target = c.dangling ? "nothing-here.txt" : "victim.txt";
        auto plant = [&] {
            if (!c.link) {
                dir.Write(c.name, kVictimText);
                return true;
            }
            return links.Plant(target, c.name, c.dangling);
        };
        if (c.when == kBeforeTheFirstLoad && !plant()) {
            std::printf("[ skipped  ] %s: this system lets the test make no such link\n", c.what);
            continue;
        }
        if (c.when == kWhileLoaded) Load(dir, Sdk::kRecorder);  // held
        if (c.when != kWhileLoaded) LoadAdapterOnly(dir);
        for (int i = 0; i < (later ? 4 : 1); ++i) Cycle(2, false);
        if (c.when != kBeforeTheFirstLoad) {
            // The file is let go of at the release (and the recorder unloaded,
            // between loads): its name is given to another file.
            fs::rename(fs::u8path(dir.File("trace.jsonl")), fs::u8path(dir.File("moved.jsonl")));
            if (!plant()) {
                std::printf("[ skipped  ] %s: this system lets the test make no such link\n", c.what);
                Unload();
                continue;
            }
            Cycle(2, false);
        }
        Unload();

        EXPECT_TRUE(Holds(dir.File("victim.txt"), kVictimText));
        EXPECT_FALSE(fs::exists(fs::u8path(dir.File("nothing-here.txt"))));
        if (c.link) {
            EXPECT_TRUE(StillALink(dir, c.name));
        } else {
            EXPECT_TRUE(Holds(dir.File(c.name), kVictimText));
        }
        if (c.goesOnIn) {
            vtrace::Trace trace = ReadTraceOrFail(dir.File(c.goesOnIn));
            EXPECT_FALSE(trace.entries.empty());
            if (c.when != kBeforeTheFirstLoad) {
                std::vector<std::string> notes = NotesIn(dir, c.goesOnIn);
                EXPECT_TRUE(HasNote(notes, "cannot be opened again")) << testing::PrintToString(notes);
                // What came before is in the file the recorder made.
                vtrace::Trace before = ReadTraceOrFail(dir.File("moved.jsonl"));
                ASSERT_NE(before.Header(), nullptr);
                EXPECT_EQ(before.Header()->file, 1);
            }
        } else {
            // The trace stops where its next file's name is taken.
            std::map<int, std::string> set = SetOf(dir, "trace.jsonl");
            EXPECT_FALSE(set.count(3));
            ASSERT_TRUE(set.count(1));
            EXPECT_LE(ReadAll(dir.File("trace.jsonl")).size(), kSmallFile);
        }
    }
}

}  // namespace
