// The diagnostic log as a host sees it on the debugger output: prefixes,
// levels, the mask and the sink.
#include <cerrno>
#include <cstdio>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "adapter_test.h"

namespace {

// Numeric id of the calling thread, in the form the log prefix carries. Outside Windows it is the
// kernel's thread id, obtained through a raw system call, and not the pthread handle.
uint32_t ThisThreadId() {
#if defined(_WIN32)
    return GetCurrentThreadId();
#else
    return static_cast<uint32_t>(syscall(SYS_gettid));
#endif
}

// Sets the error slot the log prefix reports: the last error on Windows, errno elsewhere. Both are
// per thread, so call it on the thread that then makes the export call.
void SetThreadLastError(uint32_t error) {
#if defined(_WIN32)
    SetLastError(error);
#else
    errno = static_cast<int>(error);
#endif
}

class LogTest : public AdapterTest {
protected:
    // One export call that writes a wide enter/leave pair and one narrow
    // translation line: ZarnWiMaxAPIOpen against the simulator.
    void OpenOnce() {
        ZarnDeviceID record{};
        api.ZarnWiMaxAPIOpen(&record);
    }
};

TEST_F(LogTest, WideAndNarrowPrefixesCarryLevelErrorThreadAndTime) {
    InitSdk();
    // Reading the log also empties it. Dropping the lines of InitSdk here is what lets
    // lines.front() below be the Enter line of the open call.
    Log();
    OpenOnce();
    std::vector<LogLine> lines = Log();
    ASSERT_GE(lines.size(), 3u);
    for (const LogLine& line : lines) {
        EXPECT_TRUE(line.parsed) << line.raw;
        EXPECT_EQ(line.thread, ThisThreadId()) << line.raw;
    }
    EXPECT_TRUE(lines.front().wide);
    EXPECT_EQ(lines.front().level, 8u);
    EXPECT_EQ(lines.front().text, "Enter function [ZarnWiMaxAPIOpen].\r\n");
    EXPECT_EQ(lines.front().raw.rfind("[ZarnWiMaxForMTK]<8:", 0), 0u) << lines.front().raw;
    // The thread number is written with at least six digits.
    size_t open = lines.front().raw.find(">[");
    ASSERT_NE(open, std::string::npos);
    // The digits start two characters after `open`. With ">[001234][" at position 0, the closing
    // "][" is at 8, and 8 - 2 gives six digits.
    EXPECT_GE(lines.front().raw.find("][", open) - (open + 2), 6u) << lines.front().raw;

    // The loop checks only the line whose text matches, so without this flag it would pass even if
    // no such line had been written.
    bool sawNarrow = false;
    for (const LogLine& line : lines) {
        if (line.text != "__ZARNWIMAX_RETURN Return value = [0] \r\n") continue;
        sawNarrow = true;
        EXPECT_FALSE(line.wide);
        EXPECT_EQ(line.level, 4u);
        EXPECT_EQ(line.raw.rfind("ZarnWiMaxForMTK<4:", 0), 0u) << line.raw;
    }
    EXPECT_TRUE(sawNarrow);
}

TEST_F(LogTest, PrefixShowsTheLastErrorTheThreadHad) {
    // A failing system call leaves its error; the next line shows it.
    FILE* missing = std::fopen("zarn-no-such-file.txt", "rb");
    ASSERT_EQ(missing, nullptr);
    ZarnVersionInfo info{};
    api.ZarnWiMaxSDKQueryInfo(&info);
    std::vector<LogLine> lines = Log();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().lastError, 2u) << lines.front().raw;

    // Set after the log is read and directly before the export call, so that no other call in
    // between can replace the value.
    SetThreadLastError(1234);
    api.ZarnWiMaxSDKQueryInfo(&info);
    lines = Log();
    ASSERT_EQ(lines.size(), 2u) << Joined(Messages(lines));
    EXPECT_EQ(lines[0].lastError, 1234u);
    // Writing a line does not change the thread's error.
    EXPECT_EQ(lines[1].lastError, 1234u);
}

struct MaskCase {
    uint32_t mask;
    bool enterLeave;   // level 8
    bool translation;  // level 4
};

class LogMaskTest : public LogTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(LogMaskTest, OnlyLevelsInTheMaskAreWritten) {
    InitSdk();
    EXPECT_EQ(api.ZarnSetLog(GetParam().mask, ZARNWIMAX_LOG_SINK_DEBUGGER), 0);
    Log();
    OpenOnce();
    std::vector<std::string> messages = LogMessages();
    // Built in the order of writing, with the translation line between enter and leave. Comparing
    // whole lists also catches a line whose level the mask excludes.
    std::vector<std::string> expected;
    if (GetParam().enterLeave) expected.push_back("Enter function [ZarnWiMaxAPIOpen].\r\n");
    if (GetParam().translation) expected.push_back("__ZARNWIMAX_RETURN Return value = [0] \r\n");
    if (GetParam().enterLeave) expected.push_back("Leave function [ZarnWiMaxAPIOpen].\r\n");
    EXPECT_EQ(messages, expected);
}

// The mask is a set of bits, not a threshold: 0xFFFFFFF0 is large but has neither bit 8 nor bit 4,
// so nothing is written, while 15 has both.
INSTANTIATE_TEST_SUITE_P(Masks, LogMaskTest,
                         ::testing::Values(MaskCase{0, false, false}, MaskCase{8, true, false},
                                           MaskCase{4, false, true}, MaskCase{15, true, true},
                                           MaskCase{2, false, false}, MaskCase{0xFFFFFFF0u, false, false}));

TEST_F(LogTest, SinkZeroSilencesBothWritersAndMinusOneRestores) {
    InitSdk();
    Log();
    // The mask stays at 15 throughout this test, so only the sink can account for the silence.
    EXPECT_EQ(api.ZarnSetLog(15, ZARNWIMAX_LOG_SINK_NONE), 0);
    OpenOnce();
    EXPECT_TRUE(LogMessages().empty());
    // Any other sink value delivers nowhere either.
    EXPECT_EQ(api.ZarnSetLog(15, 12345), 0);
    OpenOnce();
    EXPECT_TRUE(LogMessages().empty());
    EXPECT_EQ(api.ZarnSetLog(15, ZARNWIMAX_LOG_SINK_DEBUGGER), 0);
    OpenOnce();
    EXPECT_EQ(LogMessages().size(), 3u);
}

TEST_F(LogTest, SetLogAnswersZeroWhateverItsArgumentsBeforeInit) {
    EXPECT_EQ(api.ZarnSetLog(0, 0), 0);
    EXPECT_EQ(api.ZarnSetLog(0xFFFFFFFFu, -2), 0);
    // Restores a full mask and the debugger sink, so the empty log below is not merely the effect
    // of the silencing calls above.
    EXPECT_EQ(api.ZarnSetLog(15, ZARNWIMAX_LOG_SINK_DEBUGGER), 0);
    // ZarnSetLog itself writes nothing.
    EXPECT_TRUE(LogMessages().empty());
}

// Runs without InitSdk. The exact comparison also shows that the null path writes no return value
// line between the two.
TEST_F(LogTest, EarlyReturnOnNullStillWritesEnterAndLeave) {
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxAPIOpen].\r\n",
                                                       "Leave function [ZarnWiMaxAPIOpen].\r\n"}));
}

TEST_F(LogTest, LinesFromAnotherThreadCarryThatThread) {
    InitSdk();
    Log();
    uint32_t otherId = 0;
    std::thread other([&] {
        otherId = ThisThreadId();
        OpenOnce();
    });
    // The join must come before otherId and the log are read: it guarantees that the thread has
    // stored its id and finished writing.
    other.join();
    std::vector<LogLine> lines = Log();
    ASSERT_FALSE(lines.empty());
    for (const LogLine& line : lines) EXPECT_EQ(line.thread, otherId) << line.raw;
}

}  // namespace
