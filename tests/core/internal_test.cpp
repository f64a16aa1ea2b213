// What only shows from inside the adapter: the formatter, line caps before
// the platform delivers a line, and allocation failures.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "adapter_test.h"
#include "format.h"
#include "look_alike_paths.h"
#include "log.h"
#include "memory.h"
#include "module_probe.h"
#include "operator_name.h"
#include "platform.h"
#include "state.h"
#include "zarnwimax.h"

namespace {

// Guards both vectors below. Observe takes it, and the mutex is not recursive, so a test must
// finish its adapter calls before locking it to read the lines; logging with the guard held would
// deadlock if the line is delivered on the same thread.
std::mutex g_seenLock;
std::vector<std::u16string> g_seenWide;
std::vector<std::string> g_seenNarrow;

// Either pointer may be null, and the text is copied because the vectors outlive the call. Wide
// and narrow lines are kept apart so that a test can tell which logger produced them.
void Observe(const ZarnWChar* wide, const char* narrow) {
    std::lock_guard<std::mutex> guard(g_seenLock);
    if (wide) g_seenWide.emplace_back(wide);
    if (narrow) g_seenNarrow.emplace_back(narrow);
}

class InternalTest : public ::testing::Test {
protected:
    // The vectors are emptied before the observer is installed, so they hold nothing from an
    // earlier test. The log setting is renewed each time because one test sets it to 0.
    void SetUp() override {
        std::lock_guard<std::mutex> guard(g_seenLock);
        g_seenWide.clear();
        g_seenNarrow.clear();
        zarn::platform::SetDebugOutputObserver(&Observe);
        ZarnSetLog(15, ZARNWIMAX_LOG_SINK_DEBUGGER);
    }
    // The observer goes first, so lines logged while shutting down are not collected. The
    // allocation setting is put back before the next test, and the uninit also runs after tests
    // whose init failed or that already shut down, so its result is ignored.
    void TearDown() override {
        zarn::platform::SetDebugOutputObserver(nullptr);
        zarn::FailAllocationAfter(-1);
        ZarnWiMaxSDKUninit();
    }
};

// One row of the table: text is the argument when the format contains an 's', otherwise a is.
struct NarrowCase {
    const char* format;
    int a;
    const char* text;
    const char* expected;
};

std::string FormatCase(const NarrowCase& c) {
    char out[64];
    // The variadic argument has to have the type its conversion reads, so the letter 's' picks the
    // pointer. "100%%" and "%q" are given the integer, which their expected results show is not
    // printed.
    if (strchr(c.format, 's')) zarn::Format(out, sizeof out, c.format, c.text);
    else zarn::Format(out, sizeof out, c.format, c.a);
    return out;
}

TEST_F(InternalTest, FormatsTheConversionsTheAdapterUses) {
    // Precision means different things by conversion: "%.2x" pads 5 to "05", while "%.2s" cuts
    // "abcdef" to "ab". -1 read as unsigned 32-bit gives 4294967295, a null string prints as
    // "(null)", and the unknown "%q" is copied through unchanged.
    const NarrowCase cases[] = {
        {"%d", -42, nullptr, "-42"},       {"%06d", 1234, nullptr, "001234"}, {"%03d", 7, nullptr, "007"},
        {"%02x", 10, nullptr, "0a"},       {"%02X", 171, nullptr, "AB"},      {"%.2x", 5, nullptr, "05"},
        {"%u", -1, nullptr, "4294967295"}, {"[%5d]", 42, nullptr, "[   42]"}, {"[%-4d]", 1, nullptr, "[1   ]"},
        {"%x", 0, nullptr, "0"},           {"100%%", 0, nullptr, "100%"},     {"%s!", 0, "abc", "abc!"},
        {"[%5s]", 0, "ab", "[   ab]"},     {"%.2s", 0, "abcdef", "ab"},       {"%s", 0, nullptr, "(null)"},
        {"%q", 0, nullptr, "%q"},
    };
    for (const NarrowCase& c : cases) EXPECT_EQ(FormatCase(c), c.expected) << c.format;
}

TEST_F(InternalTest, StringConversionsFollowTheFormatsWidth) {
    ZarnWChar wide[32];
    // %s takes a string of the format's own width and %S one of the other width, so the two swap
    // meaning between the wide and narrow calls. %hs and %ls name the width outright.
    zarn::Format(wide, 32, u"<%s|%S>", u"wide", "narrow");
    EXPECT_EQ(std::u16string(wide), u"<wide|narrow>");
    char narrow[32];
    zarn::Format(narrow, sizeof narrow, "<%s|%S>", "narrow", u"wide");
    EXPECT_STREQ(narrow, "<narrow|wide>");
    zarn::Format(narrow, sizeof narrow, "<%hs|%ls>", "n", u"w");
    EXPECT_STREQ(narrow, "<n|w>");
}

TEST_F(InternalTest, FormatNeverWritesPastItsRoom) {
    char out[8];
    memset(out, '#', sizeof out);
    // The room counts the terminator: 5 gives four characters and a null at index 4, so index 5
    // must still hold '#'. The result is the length written, not the length wanted.
    size_t n = zarn::Format(out, 5, "%s", "abcdefgh");
    EXPECT_EQ(n, 4u);
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(out[5], '#');
    ZarnWChar wide[8];
    for (auto& c : wide) c = u'#';
    // "000005" in a room of 3 keeps "00" and the null at index 2.
    zarn::Format(wide, 3, u"%06d", 5);
    EXPECT_EQ(std::u16string(wide), u"00");
    EXPECT_EQ(wide[3], u'#');
    // With no room not even a terminator is written, so the 'a' from the first call survives.
    EXPECT_EQ(zarn::Format(out, 0, "%d", 5), 0u);
    EXPECT_EQ(out[0], 'a');
}

TEST_F(InternalTest, NarrowLineHoldsExactly4000Characters) {
    std::string message(5000, 'n');
    zarn::WriteLogA(zarn::LOG_LEVEL_ERROR, "%s", message.c_str());
    std::lock_guard<std::mutex> guard(g_seenLock);
    ASSERT_EQ(g_seenNarrow.size(), 1u);
    // The prefix counts towards the 4000, so more than 1000 of the 5000 message characters are
    // lost. The last one kept is an 'n', so no line ending is added after the cut.
    EXPECT_EQ(g_seenNarrow[0].size(), 4000u);
    EXPECT_EQ(g_seenNarrow[0].rfind("ZarnWiMaxForMTK<4:", 0), 0u);
    EXPECT_EQ(g_seenNarrow[0].back(), 'n');
}

TEST_F(InternalTest, WideLineIsCutTo7999Characters) {
    std::u16string message(9000, u'w');
    zarn::WriteLogW(zarn::LOG_LEVEL_ERROR, u"%s", message.c_str());
    std::lock_guard<std::mutex> guard(g_seenLock);
    ASSERT_EQ(g_seenWide.size(), 1u);
    EXPECT_EQ(g_seenWide[0].size(), 7999u);
    EXPECT_EQ(g_seenWide[0].back(), u'w');
}

TEST_F(InternalTest, ShortLinesAreWholeAndMaskedLinesAreNotFormatted) {
    zarn::WriteLogA(zarn::LOG_LEVEL_DETAIL, "value %d\r\n", 5);
    // A mask of 0 silences even the error level, so the wide line below must not reach the
    // observer.
    ZarnSetLog(0, ZARNWIMAX_LOG_SINK_DEBUGGER);
    zarn::WriteLogW(zarn::LOG_LEVEL_ERROR, u"hidden %d", 1);
    std::lock_guard<std::mutex> guard(g_seenLock);
    ASSERT_EQ(g_seenNarrow.size(), 1u);
    EXPECT_NE(g_seenNarrow[0].find("] value 5\r\n"), std::string::npos);
    EXPECT_TRUE(g_seenWide.empty());
}

TEST_F(InternalTest, FailedAutoProvisioningAllocationFailsInit) {
    int reserved = 0;
    // Zero makes the very next allocation fail. Init must then report failure and leave neither a
    // buffer nor a loaded library in the state.
    zarn::FailAllocationAfter(0);
    EXPECT_EQ(ZarnWiMaxSDKInit(&reserved, nullptr), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(zarn::State().pGlobalAutoProvInfo, nullptr);
    EXPECT_EQ(zarn::State().sdkLibrary.load(), nullptr);
}

TEST_F(InternalTest, AutoProvisioningBufferIsClearedWhenAllocated) {
    int reserved = 0;
    ASSERT_EQ(ZarnWiMaxSDKInit(&reserved, nullptr), ZARNWIMAX_OK);
    // The state owns this buffer and the pointer is borrowed: it is dead once the uninit below has
    // run, so the bytes are checked first.
    const auto* bytes = reinterpret_cast<const uint8_t*>(zarn::State().pGlobalAutoProvInfo.get());
    ASSERT_NE(bytes, nullptr);
    for (size_t i = 0; i < sizeof(ZarnAutoProvInfo); ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    EXPECT_EQ(zarn::State().pGlobalAutoProvInfo, nullptr);
}

}  // namespace

namespace {

// The adapter's module name fills its 260-character buffer when the adapter
// lives deep enough: cut there, its last separator is an ancestor's, and a
// vendor library planted in that ancestor must not be loaded.
TEST_F(InternalTest, CutModuleNameIsALoadFailureNotAnAncestorsLibrary) {
    TempDir base;
    // Pads the ancestor to 200 characters: a base of 50 takes one separator and 149 letters. The
    // base must be shorter than 200, or the unsigned subtraction wraps. The 80 letters below bring
    // the directory to 281, so a cut at 260 falls among the 'b's and the last separator left is
    // the one after the ancestor.
    std::string ancestor = hostkit::JoinPath(base.Path(), std::string(200 - base.Path().size() - 1, 'a'));
    std::string deep = hostkit::JoinPath(ancestor, std::string(80, 'b'));
    std::filesystem::create_directories(deep);
    std::string planted = hostkit::JoinPath(ancestor, hostkit::kVendorFile);
    std::filesystem::copy_file(hostkit::JoinPath(hostkit::ProgramDirectory(), hostkit::kVendorFile), planted);
    std::string probePath = hostkit::JoinPath(deep, std::string("probe") + (hostkit::kPathSeparator == '\\' ? ".dll" : ".so"));
    std::filesystem::copy_file(hostkit::JoinPath(hostkit::ProgramDirectory(), hostkit::kSupportLibraryFile), probePath);
    ModuleProbe probe(probePath);
    ASSERT_NE(probe.Handle(), nullptr) << probePath;

    void* ownModule = zarn::State().moduleHandle;
    // Init takes the module's directory from this handle, so the probe stands in for the adapter.
    // No ASSERT may come before the handle is put back, since its early return would leave the
    // probe's handle in the state.
    zarn::State().moduleHandle = probe.Handle();
    int reserved = 0;
    EXPECT_EQ(ZarnWiMaxSDKInit(&reserved, nullptr), ZARNWIMAX_ERR_FAILED);
    zarn::State().moduleHandle = ownModule;
    EXPECT_FALSE(hostkit::Library::IsLoaded(planted));
    std::lock_guard<std::mutex> guard(g_seenLock);
    bool loadFailed = false;
    // Init can fail for other reasons, so the log must also show that it got as far as the library
    // load. The lock is taken after init because init logs through Observe.
    for (const std::u16string& line : g_seenWide) {
        loadFailed = loadFailed || line.find(u"CreateZarnCommonWOWForMTK load lib ") != std::u16string::npos;
    }
    EXPECT_TRUE(loadFailed);
}

// A module handle that names no module leaves the adapter without a
// directory: neither the vendor SDK nor the configuration file may then be
// looked for by their bare names, which would find them elsewhere (the
// current directory, where these are planted).
TEST_F(InternalTest, UnknownModuleNameFindsNeitherLibraryNorConfiguration) {
    TempDir cwd;
    cwd.Write("MTKSdkConfig.ini", "[NAPIDList]\n001a2b=Planted Net\n");
    std::filesystem::copy_file(hostkit::JoinPath(hostkit::ProgramDirectory(), hostkit::kVendorFile),
                               cwd.File(hostkit::kVendorFile));
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(cwd.Path());
    std::vector<int> notAModule(16);  // heap memory, inside no module
    void* ownModule = zarn::State().moduleHandle;
    zarn::State().moduleHandle = notAModule.data();

    int reserved = 0;
    EXPECT_EQ(ZarnWiMaxSDKInit(&reserved, nullptr), ZARNWIMAX_ERR_FAILED);
    ZarnWChar name[64] = {};
    EXPECT_FALSE(zarn::QueryNspNameFromFile(u"001a2b", name, 64));
    EXPECT_EQ(name[0], 0);

    zarn::State().moduleHandle = ownModule;
    // The old directory is restored before cwd goes out of scope, as a process's current directory
    // cannot be removed on Windows.
    std::filesystem::current_path(saved);
    EXPECT_FALSE(hostkit::Library::IsLoaded(cwd.File(hostkit::kVendorFile)));
}

// A module in a directory whose name has no exact narrow form, with a
// configuration file beside it and another planted where a substituted path
// leads, which is also the current directory: the planted one is never read,
// neither by the substituted path nor by the bare file name.  The file beside
// is read when the support library gives the module's name (exactly, in wide
// characters); without a name, none is.
TEST_F(InternalTest, ConfigurationIsNeverReadFromALookAlikeDirectory) {
    const std::string probeName = std::string("probe") + (hostkit::kPathSeparator == '\\' ? ".dll" : ".so");
    for (const LookAlikeDirectory& c : LookAlikeDirectories()) {
        SCOPED_TRACE(c.what);
        if (!c.plantable) continue;
        TempDir base;
        // The names are UTF-8, and u8path says so; a plain narrow string would be read in the
        // system code page on Windows and could name another directory.
        const std::filesystem::path directory = std::filesystem::u8path(hostkit::JoinPath(base.Path(), c.name));
        const std::filesystem::path planted = std::filesystem::u8path(hostkit::JoinPath(base.Path(), c.lookAlike));
        std::filesystem::create_directories(directory);
        std::filesystem::create_directories(planted);
        // The two files give the same key different names, so the answer tells which one was read.
        std::ofstream(directory / "MTKSdkConfig.ini") << "[NAPIDList]\n001a2b=Beside Net\n";
        std::ofstream(planted / "MTKSdkConfig.ini") << "[NAPIDList]\n001a2b=Planted Net\n";
        std::filesystem::copy_file(std::filesystem::u8path(hostkit::JoinPath(hostkit::ProgramDirectory(),
                                                                             hostkit::kSupportLibraryFile)),
                                   directory / probeName);
        // Declared after base, so it is destroyed before the directory holding its file. The
        // ASSERT below comes before the state and current directory are changed, so its early
        // return has nothing to undo.
        ModuleProbe probe(hostkit::JoinPath(hostkit::JoinPath(base.Path(), c.name), probeName));
        ASSERT_NE(probe.Handle(), nullptr);

        const std::filesystem::path saved = std::filesystem::current_path();
        std::filesystem::current_path(planted);
        void* ownModule = zarn::State().moduleHandle;
        zarn::State().moduleHandle = probe.Handle();
        ZarnWChar name[64] = {};
        bool found = zarn::QueryNspNameFromFile(u"001a2b", name, 64);
        zarn::State().moduleHandle = ownModule;
        std::filesystem::current_path(saved);
        // The buffer starts zeroed, so an empty name means that the failed lookup wrote no text.
        EXPECT_EQ(hostkit::Utf8(name), c.nameGiven ? "Beside Net" : "");
        EXPECT_EQ(found, c.nameGiven);
    }
}

}  // namespace
