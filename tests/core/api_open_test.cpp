// Opening and closing the API, and the current device record.
#include <cstring>

#include "adapter_test.h"
#include "records.h"

namespace {

// Checks how opening, failing to open and closing the API change the device record that callers
// can read back. Tests set results in the simulated vendor SDK `sim`, call the adapter through
// `api`, and compare return codes, record bytes, vendor calls or log lines. The fixture
// initialises the SDK but leaves the API unopened, so a test that needs it open calls
// ZarnWiMaxAPIOpen or the OpenApi helper itself. ZarnWiMaxAPIGetCurrentDeviceID serves as the
// probe of the open state: it succeeds while the API is open and returns ZARNWIMAX_ERR_FAILED
// otherwise.
class ApiOpenTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        InitSdk();
        Log();
    }
};

TEST_F(ApiOpenTest, CurrentDeviceFailsBeforeAnyOpen) {
    // A non-zero pattern, so that even a failing call that merely cleared the record would show in
    // the comparison.
    ZarnDeviceID out = Filled<ZarnDeviceID>(0x5A);
    ZarnDeviceID before = out;
    EXPECT_EQ(api.ZarnWiMaxAPIGetCurrentDeviceID(&out), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(memcmp(&out, &before, sizeof out), 0);
    std::vector<LogLine> lines = Log();
    // Without this flag the loop would pass silently when the line is never logged.
    bool logged = false;
    for (const LogLine& line : lines) {
        if (line.text == "ZarnWiMaxAPIGetCurrentDeviceID failed") {
            logged = true;
            EXPECT_FALSE(line.wide);
            EXPECT_EQ(line.level, 4u);
        }
    }
    EXPECT_TRUE(logged) << Joined(Messages(lines));
}

TEST_F(ApiOpenTest, OpenFillsTheRecordAndTheCurrentDevice) {
    // The vendor keeps the major number in the lowest byte and the minor in the next; the record
    // has them the other way round, so 0x0201 is expected as 0x0102.
    sim.SimSetResult("CMAPI_GetVersion", 0x00000201);  // major 1, minor 2
    ZarnDeviceID record{};
    // Junk in the fields shows that opening overwrites them and does not rely on a cleared record.
    // HostContext is the exception: it belongs to the caller and has to come through unchanged.
    record.StructureSize = 999;
    record.Reserved1 = record.Reserved2 = record.Reserved3 = 77;
    record.DeviceIndex = 9;
    record.HostContext = 0xC0FFEE;
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(&record), ZARNWIMAX_OK);
    EXPECT_EQ(record.StructureSize, 28u);
    EXPECT_EQ(record.Reserved1, 0u);
    EXPECT_EQ(record.Reserved2, 0u);
    EXPECT_EQ(record.DeviceIndex, 0);
    EXPECT_EQ(record.SdkVersion, 0x0102u);
    EXPECT_EQ(record.Reserved3, 1u);
    EXPECT_EQ(record.HostContext, 0xC0FFEEu);
    EXPECT_TRUE(ContainsInOrder(sim.Calls(), {"CMAPI_Open()", "CMAPI_GetVersion()"}));

    // Filled with a different pattern, so the byte comparison holds only if the whole record is
    // copied out.
    ZarnDeviceID current = Filled<ZarnDeviceID>(0xEE);
    EXPECT_EQ(api.ZarnWiMaxAPIGetCurrentDeviceID(&current), ZARNWIMAX_OK);
    EXPECT_EQ(memcmp(&current, &record, sizeof record), 0);
}

TEST_F(ApiOpenTest, OpenOnlyUsesTheLowTwoVersionBytes) {
    // The low bytes 0x07 and 0x09 become 0x0709, and the upper half 0xABCD must leave no trace.
    sim.SimSetResult("CMAPI_GetVersion", static_cast<int32_t>(0xABCD0907));
    ZarnDeviceID record{};
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(&record), ZARNWIMAX_OK);
    EXPECT_EQ(record.SdkVersion, 0x0709u);
}

TEST_F(ApiOpenTest, MissingVersionFunctionLeavesTheVersionAtZeroAfterInit) {
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetVersion", 1), 0);
    ZarnDeviceID record{};
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(&record), ZARNWIMAX_OK);
    // Zero, and not a version made from the missing-function result: 12 with its bytes swapped
    // would read 0x0C00.
    EXPECT_EQ(record.SdkVersion, 0u);
    EXPECT_TRUE(ContainsRun(LogMessages(), {"function name CMAPI_GetVersion not found.\r\n"}));
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetVersion", 0), 0);
}

TEST_F(ApiOpenTest, RefusedOpenLeavesTheRecordAndFailsTheCurrentDevice) {
    sim.SimSetResult("CMAPI_Open", 4);
    ZarnDeviceID record = Filled<ZarnDeviceID>(0x33);
    ZarnDeviceID before = record;
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(&record), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(memcmp(&record, &before, sizeof record), 0);
    // The version is asked for only once the vendor has accepted the open.
    EXPECT_TRUE(sim.CallsOf("CMAPI_GetVersion").empty());
    ZarnDeviceID current{};
    EXPECT_EQ(api.ZarnWiMaxAPIGetCurrentDeviceID(&current), ZARNWIMAX_ERR_FAILED);
}

TEST_F(ApiOpenTest, FailedOpenAfterASuccessfulOneEndsTheOpenState) {
    OpenApi();
    // The second open comes without a close between. Its failure must not leave the first open's
    // record readable.
    sim.SimSetResult("CMAPI_Open", 1);
    ZarnDeviceID record{};
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(&record), ZARNWIMAX_ERR_12003);
    ZarnDeviceID current{};
    EXPECT_EQ(api.ZarnWiMaxAPIGetCurrentDeviceID(&current), ZARNWIMAX_ERR_FAILED);
}

TEST_F(ApiOpenTest, NullOpenKeepsTheOpenState) {
    OpenApi(0x42);
    // Drops the calls made by OpenApi, so the empty list below proves that a null record is
    // refused before the vendor is reached.
    sim.SimClearCalls();
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_TRUE(sim.Calls().empty());
    ZarnDeviceID current{};
    EXPECT_EQ(api.ZarnWiMaxAPIGetCurrentDeviceID(&current), ZARNWIMAX_OK);
    // The host's value from the first open shows that the stored record itself survived, not just
    // the open flag.
    EXPECT_EQ(current.HostContext, 0x42u);
}

TEST_F(ApiOpenTest, CloseCallsTheVendorAndEndsTheOpenState) {
    OpenApi();
    sim.SimClearCalls();
    EXPECT_EQ(api.ZarnWiMaxAPIClose(&device), ZARNWIMAX_OK);
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"CMAPI_Close()"}));
    ZarnDeviceID current{};
    EXPECT_EQ(api.ZarnWiMaxAPIGetCurrentDeviceID(&current), ZARNWIMAX_ERR_FAILED);
}

TEST_F(ApiOpenTest, CloseWithNullStillClosesTheVendor) {
    OpenApi();
    sim.SimClearCalls();
    // The null argument decides only the return code; the vendor is still closed and the open
    // state still ends.
    EXPECT_EQ(api.ZarnWiMaxAPIClose(nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"CMAPI_Close()"}));
    ZarnDeviceID current{};
    EXPECT_EQ(api.ZarnWiMaxAPIGetCurrentDeviceID(&current), ZARNWIMAX_ERR_FAILED);
}

TEST_F(ApiOpenTest, CloseIgnoresTheVendorsResult) {
    OpenApi();
    sim.SimSetResult("CMAPI_Close", 7);
    EXPECT_EQ(api.ZarnWiMaxAPIClose(&device), ZARNWIMAX_OK);
}

TEST_F(ApiOpenTest, NullCurrentDeviceIsRefusedInEveryState) {
    // Run before any open, this shows that the argument is checked ahead of the state, which would
    // give ZARNWIMAX_ERR_FAILED instead.
    EXPECT_EQ(api.ZarnWiMaxAPIGetCurrentDeviceID(nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    OpenApi();
    EXPECT_EQ(api.ZarnWiMaxAPIGetCurrentDeviceID(nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
}

TEST_F(ApiOpenTest, OpenAndCloseLogUnderTheirTags) {
    OpenApi();
    api.ZarnWiMaxAPIClose(&device);
    ZarnDeviceID current{};
    api.ZarnWiMaxAPIGetCurrentDeviceID(&current);
    // The failure text has no line break, unlike the enter and leave lines, and has to fall
    // between those of its own call.
    EXPECT_TRUE(ContainsInOrder(LogMessages(), {"Enter function [ZarnWiMaxAPIOpen].\r\n",
                                                "Leave function [ZarnWiMaxAPIOpen].\r\n",
                                                "Enter function [ZarnWiMaxAPIClose].\r\n",
                                                "Leave function [ZarnWiMaxAPIClose].\r\n",
                                                "Enter function [ZarnWiMaxAPIGetCurrentDeviceID].\r\n",
                                                "ZarnWiMaxAPIGetCurrentDeviceID failed",
                                                "Leave function [ZarnWiMaxAPIGetCurrentDeviceID].\r\n"}));
}

}  // namespace
