// Where a host program must stand to find the adapter, and how it finds the
// support library the adapter imports: hosts of their own, each run as a new
// process from directories laid out for the case, tell which files the
// loader took.  The loader is the platform's, so each platform has its own
// table: Windows (under Wine) and Linux.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "adapter_test.h"
#include "tool_run.h"

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
const std::string kExe = ".exe";
constexpr char kListSeparator = ';';
const char* const kSearchPathVariable = "PATH";
// The status a process ends with when the loader cannot find a DLL it
// imports: it ends before any code of its own has run.
constexpr int kDllNotFound = static_cast<int>(0xC0000135u);
#else
const std::string kExe = "";
constexpr char kListSeparator = ':';
const char* const kSearchPathVariable = "LD_LIBRARY_PATH";
// The dynamic loader's exit status when a library the program needs is
// missing.
constexpr int kDllNotFound = 127;
#endif
const std::string kLinkedHost = "placement_linked_host" + kExe;
const std::string kLoadingHost = "placement_loading_host" + kExe;
const std::string kMinimalHost = "minimal_host" + kExe;

// The directories of a case: the host program's own, another one, and the
// one the host is started in.  kNone: the file was not loaded.
enum Dir { kHost, kOther, kCwd, kNone };

// Which of the adapter (A), support library (Z) and vendor SDK (S) lie in
// each directory, e.g. "AZS".
struct Layout {
    std::string host, other, cwd;
};

// How the host is given the adapter: a linked host is given nothing; a
// loading host either the bare file name or the full path in kOther.
enum class Given { kNothing, kName, kOtherPath };

struct Case {
    const char* what;
    Layout layout;
    bool otherOnSearchPath;  // kOther put first on PATH / LD_LIBRARY_PATH
    bool startInCwd;         // else started in an empty directory
    std::string program;
    std::string mode;  // for the loading host: "plain" or "altered"
    Given given;
    int exitCode;
    Dir adapterFrom, supportFrom;
    std::string outputHas;  // a text the output must hold ("" for none)
};

class HostPlacementTest : public ::testing::Test {
protected:
    std::string PathOf(Dir dir) const {
        switch (dir) {
            case kHost: return hostDir_.Path();
            case kOther: return otherDir_.Path();
            case kCwd: return cwdDir_.Path();
            case kNone: break;
        }
        return "";
    }

    static void Put(const TempDir& dir, const std::string& files) {
        for (char file : files) {
            const char* name = file == 'A'   ? hostkit::kAdapterFile
                               : file == 'Z' ? hostkit::kSupportLibraryFile
                                             : hostkit::kVendorFile;
            ASSERT_TRUE(dir.CopyFrom(hostkit::ProgramDirectory(), name)) << name;
        }
    }

    // Lays the case out, runs its host and returns what it did.
    ToolRun Run(const Case& c) {
        Put(hostDir_, c.layout.host);
        Put(otherDir_, c.layout.other);
        Put(cwdDir_, c.layout.cwd);
        EXPECT_TRUE(hostDir_.CopyFrom(hostkit::ProgramDirectory(), c.program));
        std::vector<std::string> args;
        if (!c.mode.empty()) args.push_back(c.mode);
        if (c.given == Given::kName) args.push_back(hostkit::kAdapterFile);
        if (c.given == Given::kOtherPath) args.push_back(otherDir_.File(hostkit::kAdapterFile));

        ToolOptions options;
        // Nothing of the build directory is on the search path.
        std::string searchPath;
#if defined(_WIN32)
        if (const char* path = std::getenv("PATH")) searchPath = path;
#endif
        if (c.otherOnSearchPath) searchPath = otherDir_.Path() + (searchPath.empty() ? "" : kListSeparator + searchPath);
        options.environment = {{kSearchPathVariable, searchPath}, {"ZARN_SIM_SCENARIO", ""}};
        // The child starts in the current directory of this process.
        fs::path saved = fs::current_path();
        fs::current_path(c.startInCwd ? cwdDir_.Path() : emptyDir_.Path());
        ToolRun run = RunTool(hostDir_.File(c.program), args, options);
        fs::current_path(saved);
        return run;
    }

    // The file the host says it loaded as `what` ("adapter", "support").
    static std::string Loaded(const ToolRun& run, const std::string& what) {
        for (const std::string& line : run.OutLines()) {
            if (line.rfind(what + " ", 0) == 0) return line.substr(what.size() + 1);
        }
        return "";
    }

    ::testing::AssertionResult LoadedFrom(const ToolRun& run, const std::string& what, Dir dir) const {
        std::string file = Loaded(run, what);
        if (dir == kNone) {
            if (file.empty() || file == "(not loaded)") return ::testing::AssertionSuccess();
            return ::testing::AssertionFailure() << what << " loaded from " << file;
        }
        std::error_code error;
        if (!file.empty() && fs::equivalent(fs::u8path(file).parent_path(), fs::u8path(PathOf(dir)), error)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << what << " loaded from [" << file << "], not from " << PathOf(dir);
    }

    void Check(const Case& c) {
        SCOPED_TRACE(c.what);
        ToolRun run = Run(c);
        std::string shown = "exit " + std::to_string(run.exitCode) + "\nout:\n" + run.out + "err:\n" + run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << shown;
        if (c.exitCode == kDllNotFound) {
            EXPECT_EQ(run.out, "") << "the host never ran";
        }
        EXPECT_TRUE(LoadedFrom(run, "adapter", c.adapterFrom)) << shown;
        EXPECT_TRUE(LoadedFrom(run, "support", c.supportFrom)) << shown;
        if (!c.outputHas.empty()) {
            EXPECT_NE((run.out + run.err).find(c.outputHas), std::string::npos) << "no [" << c.outputHas << "]\n"
                                                                                << shown;
        }
    }

    TempDir hostDir_, otherDir_, cwdDir_, emptyDir_;
};

class EachCase : public HostPlacementTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EachCase, TheLoaderFindsWhatTheCaseSays) { Check(GetParam()); }

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

const char kInitOk[] = "init 0x00000000";
const char kInitFailed[] = "init 0x67772EE1";

#if defined(_WIN32)

// Windows' search for a DLL that a program imports, or that it loads by
// name: the program's own directory, the system directories, the current
// directory, then PATH.  The support library the adapter imports is looked
// for the same way, from the host's point of view, unless the adapter is
// loaded by full path with LOAD_WITH_ALTERED_SEARCH_PATH.
const Case kCases[] = {
    {"linked, beside the host", {"AZS", "", ""}, false, false, kLinkedHost, "", Given::kNothing, 0, kHost, kHost, kInitOk},
    {"linked, nowhere", {"", "", ""}, false, false, kLinkedHost, "", Given::kNothing, kDllNotFound, kNone, kNone, ""},
    {"linked, the support library missing", {"AS", "", ""}, false, false, kLinkedHost, "", Given::kNothing,
     kDllNotFound, kNone, kNone, ""},
    {"linked, on PATH", {"", "AZS", ""}, true, false, kLinkedHost, "", Given::kNothing, 0, kOther, kOther, kInitOk},
    {"linked, in the current directory", {"", "", "AZS"}, false, true, kLinkedHost, "", Given::kNothing, 0, kCwd, kCwd,
     kInitOk},
    {"linked, the host directory before the current one", {"AZS", "", "AZS"}, false, true, kLinkedHost, "",
     Given::kNothing, 0, kHost, kHost, kInitOk},
    {"linked, the current directory before PATH", {"", "AZS", "AZS"}, true, true, kLinkedHost, "", Given::kNothing, 0,
     kCwd, kCwd, kInitOk},
    {"linked, the support library by the host search", {"Z", "AS", ""}, true, false, kLinkedHost, "", Given::kNothing,
     0, kOther, kHost, kInitOk},
    {"linked, the vendor SDK only beside the adapter", {"S", "AZ", ""}, true, false, kLinkedHost, "", Given::kNothing,
     1, kOther, kOther, kInitFailed},
    {"loaded by name beside the host", {"AZS", "", ""}, false, false, kLoadingHost, "plain", Given::kName, 0, kHost,
     kHost, kInitOk},
    {"loaded by name, nowhere", {"", "", ""}, false, false, kLoadingHost, "plain", Given::kName, 2, kNone, kNone,
     "load failed 126"},
    {"loaded by full path", {"", "AZS", ""}, false, false, kLoadingHost, "plain", Given::kOtherPath, 2, kNone, kNone,
     "load failed 126"},
    {"loaded by full path, the support library beside the host", {"Z", "AS", ""}, false, false, kLoadingHost, "plain",
     Given::kOtherPath, 0, kOther, kHost, kInitOk},
    {"loaded by full path with the altered search path", {"", "AZS", ""}, false, false, kLoadingHost, "altered",
     Given::kOtherPath, 0, kOther, kOther, kInitOk},
};

#else

// The dynamic loader looks for a library the program needs, or that it
// opens by bare name, on the program's RUNPATH (the host here has none),
// LD_LIBRARY_PATH and the system's directories; never in the program's own
// directory or the current one.  The adapter's own RUNPATH ($ORIGIN) finds
// the support library beside it.
const Case kCases[] = {
    {"linked, beside the host", {"AZS", "", ""}, false, false, kLinkedHost, "", Given::kNothing, kDllNotFound, kNone,
     kNone, "zarnwimaxformtk.so: cannot open shared object file"},
    {"linked, on LD_LIBRARY_PATH", {"", "AZS", ""}, true, false, kLinkedHost, "", Given::kNothing, 0, kOther, kOther,
     kInitOk},
    {"linked, in the current directory", {"", "", "AZS"}, false, true, kLinkedHost, "", Given::kNothing, kDllNotFound,
     kNone, kNone, "zarnwimaxformtk.so: cannot open shared object file"},
    {"linked, the vendor SDK only beside the adapter", {"S", "AZ", ""}, true, false, kLinkedHost, "", Given::kNothing,
     1, kOther, kOther, kInitFailed},
    {"loaded by name beside the host", {"AZS", "", ""}, false, false, kLoadingHost, "plain", Given::kName, 2, kNone,
     kNone, "zarnwimaxformtk.so: cannot open shared object file"},
    {"loaded by full path", {"", "AZS", ""}, false, false, kLoadingHost, "plain", Given::kOtherPath, 0, kOther, kOther,
     kInitOk},
    {"loaded by full path, the support library beside the host", {"Z", "AS", ""}, false, false, kLoadingHost, "plain",
     Given::kOtherPath, 2, kNone, kNone, "zarnlib.so: cannot open shared object file"},
};

#endif

INSTANTIATE_TEST_SUITE_P(HostPlacement, EachCase, ::testing::ValuesIn(kCases), CaseName);

#if defined(_WIN32)

// Only a 32-bit program can load the adapter: its file is a 32-bit (i386)
// Windows DLL.
TEST_F(HostPlacementTest, TheAdapterIsA32BitDll) {
    std::ifstream in(fs::u8path(hostkit::JoinPath(hostkit::ProgramDirectory(), hostkit::kAdapterFile)),
                     std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 0x40u);
    ASSERT_EQ(bytes[0], 'M');
    ASSERT_EQ(bytes[1], 'Z');
    size_t pe = bytes[0x3C] | bytes[0x3D] << 8 | bytes[0x3E] << 16 | static_cast<size_t>(bytes[0x3F]) << 24;
    ASSERT_LT(pe + 6, bytes.size());
    EXPECT_EQ(std::string(bytes.begin() + pe, bytes.begin() + pe + 4), std::string("PE\0\0", 4));
    EXPECT_EQ(bytes[pe + 4] | bytes[pe + 5] << 8, 0x014C) << "IMAGE_FILE_MACHINE_I386";
}

#endif

// The example host given the adapter's full path in another directory: it
// loads it with the support library beside it and runs its whole session
// there; given nothing to find, it says what was not found.
TEST_F(HostPlacementTest, TheExampleHostLoadsTheAdapterByFullPath) {
    Case c{"example, by full path", {"", "AZS", ""}, false, false, kMinimalHost, "", Given::kOtherPath, 0, kNone, kNone,
           "session complete"};
    Check(c);
}

TEST_F(HostPlacementTest, TheExampleHostSaysWhatItCouldNotLoad) {
    Case c{"example, nowhere", {"", "", ""}, false, false, kMinimalHost, "", Given::kName, 1, kNone, kNone,
           "cannot load the adapter "};
    ToolRun run = Run(c);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(c.outputHas + hostkit::kAdapterFile), std::string::npos) << run.out;
#if defined(_WIN32)
    EXPECT_NE(run.out.find("error 126: " + std::string(hostkit::kAdapterFile) + " or zarnlib.dll not found"),
              std::string::npos)
        << run.out;
#else
    EXPECT_NE(run.out.find("cannot open shared object file"), std::string::npos) << run.out;
#endif
}

}  // namespace
