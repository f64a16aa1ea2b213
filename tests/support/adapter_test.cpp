/*
 * Builds the world a test runs in: a directory of libraries, the simulator opened and reset from
 * it, then the adapter opened beside it and its exports bound. LoadFrom takes these steps in that
 * order and Unload takes them back, ending with cleared function tables, so the two can alternate
 * within one test. When tests go through the recorder, the build directory is swapped for a staged
 * copy that lives as long as the fixture. The free functions at the end compare log or call lists
 * and print both sides on failure.
 */
#include "adapter_test.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {
constexpr const char* kOperatorNamesFile = "MTKSdkConfig.ini";
}  // namespace

std::string Text(const ZarnWChar* field, size_t room) { return hostkit::Utf8(field, room); }
std::u16string U16(const std::string& utf8) { return hostkit::Utf16(utf8); }

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // The counter keeps two directories apart when they are made within the same clock tick of one
    // process.
    fs::path base = fs::temp_directory_path() /
                    ("zarn-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    fs::create_directories(base);
    path_ = base.string();
}

TempDir::~TempDir() {
    // The error_code overload does not throw, which a destructor must not do; what cannot be
    // deleted stays behind.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
    // Binary mode keeps "\n" from becoming "\r\n" on Windows, so the file holds exactly the bytes
    // of `content`.
    std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
    out << content;
}

bool TempDir::CopyFrom(const std::string& directory, const std::string& name) const {
    std::error_code error;
    fs::copy_file(hostkit::JoinPath(directory, name), File(name), fs::copy_options::overwrite_existing, error);
    return !error;
}

std::string AdapterTest::BinDir() { return hostkit::ProgramDirectory(); }

void AdapterTest::StageAdapter(const TempDir& dir, bool withSimulator) {
    ASSERT_TRUE(dir.CopyFrom(BinDir(), hostkit::kAdapterFile));
    ASSERT_TRUE(dir.CopyFrom(BinDir(), hostkit::kSupportLibraryFile));
    if (withSimulator && ThroughRecorder()) {
        StageRecorder(dir, BinDir());
    } else if (withSimulator) {
        ASSERT_TRUE(dir.CopyFrom(BinDir(), hostkit::kVendorFile));
    }
}

void AdapterTest::SetUp() { LoadFrom(BinDir()); }

void AdapterTest::LoadFrom(const std::string& directory, bool bindSimulator) {
    // A test may call this again after SetUp; the old libraries must go before their handles and
    // function pointers are replaced.
    Unload();
    directory_ = directory;
    // Only the build directory is replaced. A directory of the test's own is loaded as it stands,
    // so the test has to stage it first.
    if (ThroughRecorder() && directory == BinDir()) {
        // Made once per fixture and reused by later loads in the same test, so files a test
        // changed there survive a reload.
        if (!recordedBin_) {
            recordedBin_ = std::make_unique<TempDir>();
            StageAdapter(*recordedBin_);
            if (hostkit::FileExists(hostkit::JoinPath(directory, kOperatorNamesFile))) {
                ASSERT_TRUE(recordedBin_->CopyFrom(directory, kOperatorNamesFile));
            }
        }
        directory_ = recordedBin_->Path();
    }
    if (bindSimulator) {
        // Behind the recorder the simulator is its target: the same loaded
        // library as the one the recorder forwards to.  The test holds what
        // stands as the vendor SDK, the recorder then, as it holds the
        // simulator otherwise: the target calls the recorder's relays for as
        // long as it would call the adapter's.
        std::string target = hostkit::JoinPath(directory_, RecorderTargetFile());
        std::string vendor = hostkit::JoinPath(directory_, hostkit::kVendorFile);
        // Without a target file in the directory the vendor file is opened and controlled
        // directly, even when tests go through the recorder.
        bool recorded = ThroughRecorder() && hostkit::FileExists(target);
        hostkit::Library& simulator = recorded ? targetLibrary_ : simLibrary_;
        ASSERT_TRUE(simulator.Open(recorded ? target : vendor)) << simulator.Error();
        ASSERT_TRUE(sim.Bind(simulator)) << "the simulator lacks its control interface";
        if (recorded) MirrorMissingFunctions(sim, vendor);
        sim.SimReset();
        if (recorded) {
            ASSERT_TRUE(simLibrary_.Open(vendor)) << simLibrary_.Error();
        }
    }
    ASSERT_TRUE(adapterLibrary_.Open(hostkit::JoinPath(directory_, hostkit::kAdapterFile))) << adapterLibrary_.Error();
    api.Bind(adapterLibrary_);
    // Clears what an earlier load left in the record, such as the HostContext set by OpenApi.
    device = ZarnDeviceID{};
    TakeLog();  // start each test with an empty log
}

// The order matters: the adapter is uninitialised while the vendor library is still loaded, and
// the simulator's threads stop before their code is unmapped. Clearing both tables at the end
// drops pointers into unloaded code, so a second Unload, as in TearDown after a test's own, finds
// nothing to call.
void AdapterTest::Unload() {
    if (adapterLibrary_.IsOpen() && api.ZarnWiMaxSDKUninit) api.ZarnWiMaxSDKUninit();
    if (simLibrary_.IsOpen() && sim.SimShutdown) sim.SimShutdown();
    adapterLibrary_.Close();
    simLibrary_.Close();
    targetLibrary_.Close();
    api = AdapterApi{};
    sim = SimControl{};
}

void AdapterTest::TearDown() {
    Unload();
    // Through the recorder it was there: its trace is in the staged directory.
    if (recordedBin_) {
        EXPECT_TRUE(hostkit::FileExists(recordedBin_->File("trace.jsonl")));
    }
}

void AdapterTest::InitSdk() {
    // A missing export is reported as a test failure here instead of crashing on a null call.
    ASSERT_NE(api.ZarnWiMaxSDKInit, nullptr);
    ASSERT_EQ(api.ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_OK);
}

void AdapterTest::OpenApi(uint32_t hostContext) {
    ASSERT_NE(api.ZarnWiMaxAPIOpen, nullptr);
    // Only the context is set; other fields keep what the test put into `device` beforehand.
    device.HostContext = hostContext;
    ASSERT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_OK);
}

std::string Joined(const std::vector<std::string>& lines) {
    std::ostringstream out;
    for (const std::string& line : lines) out << "  [" << line << "]\n";
    return out.str();
}

::testing::AssertionResult ContainsRun(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
    // Adding on the left avoids an unsigned underflow when `expected` is the longer list. With 5
    // lines and 2 expected, starts 0 to 3 are tried; an empty `expected` matches at once, even
    // against no lines.
    for (size_t start = 0; start + expected.size() <= lines.size(); ++start) {
        bool match = true;
        for (size_t i = 0; i < expected.size() && match; ++i) match = lines[start + i] == expected[i];
        if (match) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected run:\n" << Joined(expected) << "in:\n" << Joined(lines);
}

::testing::AssertionResult ContainsInOrder(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& expected) {
    size_t next = 0;
    for (const std::string& line : lines) {
        // Each line satisfies at most one entry, so a repeated entry needs a repeated line: for
        // expected a, a the lines a, b, a take `next` to 1, leave it there, then to 2.
        if (next < expected.size() && line == expected[next]) ++next;
    }
    if (next == expected.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing [" << expected[next] << "] (in order) in:\n" << Joined(lines);
}
