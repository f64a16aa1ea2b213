// Listing, opening and closing the device, its radio power and status.
#include <string.h>

#include "adapter_test.h"
#include "records.h"
#include "vendor_records.h"

namespace {

// The vendor's device list buffer: a count, then 100-byte entries.
std::vector<uint8_t> VendorDevices(int32_t count, const std::vector<std::pair<uint8_t, std::string>>& devices) {
    // Room follows the devices passed, not the count, so a test can announce a count that
    // disagrees with the entries behind it, such as -2 with five entries present.
    std::vector<uint8_t> buffer(4 + 100 * devices.size(), 0);
    memcpy(buffer.data(), &count, 4);
    for (size_t i = 0; i < devices.size(); ++i) {
        uint8_t* entry = buffer.data() + 4 + 100 * i;
        entry[0] = devices[i].first;
        entry[1] = entry[2] = entry[3] = 0xEE;  // not read
        // The copy adds no terminator. A name shorter than 96 bytes ends at the zero fill; one of
        // 96 or more fills bytes 4 to 99 of its entry and has no zero after it.
        memcpy(entry + 4, devices[i].second.data(), devices[i].second.size() < 96 ? devices[i].second.size() : 96);
    }
    return buffer;
}

// Fixture for the device calls. The tests preset what the simulated vendor answers, call the
// adapter through its exports, then compare the results, the vendor calls recorded and the log
// lines. Those comparisons are often exact, so each test runs Start first to drop what
// initialising and opening left behind.
class DeviceControlTest : public AdapterTest {
protected:
    // The adapter initialised with the API open; the log and the call log
    // start empty.
    void Start() {
        InitSdk();
        OpenApi();
        sim.SimClearCalls();
        // Reading the log also empties it, so the result is discarded here on purpose.
        Log();
    }
    void PresetDevices(const std::vector<uint8_t>& buffer) {
        sim.SimSetRecord("CMAPI_GetDeviceList", buffer.data(), static_cast<int>(buffer.size()));
    }
    // Entries start with a known fill pattern rather than zeros, so a byte the adapter wrote can
    // be told from one it left alone.
    std::vector<ZarnDeviceListEntry> list_ = std::vector<ZarnDeviceListEntry>(16, Filled<ZarnDeviceListEntry>());
};

TEST_F(DeviceControlTest, ListsEveryDeviceTheVendorSees) {
    Start();
    PresetDevices(VendorDevices(2, {{0, "wimax0"}, {1, "WiMAX Adapter 2"}}));
    // The count goes both ways: the room in entries on the way in, the number written on the way
    // out.
    uint32_t count = 16;
    ASSERT_EQ(api.ZarnWiMaxGetListDevice(&device, list_.data(), &count), ZARNWIMAX_OK);
    EXPECT_EQ(count, 2u);
    const char* names[] = {"wimax0", "WiMAX Adapter 2"};
    for (uint8_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list_[i].StructureSize, 524u);
        EXPECT_EQ(list_[i].DeviceIndex, i);
        EXPECT_EQ(Text(list_[i].DeviceName), names[i]);
        EXPECT_EQ(list_[i].Reserved, 0u);
        // Reserved is written as zero, but the padding byte still holds the fill pattern: the
        // adapter sets the fields one by one and does not clear the whole entry.
        EXPECT_EQ(list_[i].Padding1, 0xAB);
    }
    // The vendor named two devices, so entry 2 is the first that must stay untouched. The size
    // expected in the call below is 4 bytes of count plus 16 entries of 100, which gives 1604.
    EXPECT_EQ(BytesOf(list_[2]), BytesOf(Filled<ZarnDeviceListEntry>()));
    // The buffer offered has room for the host's 16 entries.
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"CMAPI_GetDeviceList(ptr,1604,ptr)"}));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxGetListDevice].\r\n",
                                                       "__ZARNWIMAX_RETURN Return value = [0] \r\n",
                                                       "Leave function [ZarnWiMaxGetListDevice].\r\n"}));
}

// The first name has no zero within its 96 bytes, and the byte after it is the next entry's index.
// That index is 4 rather than 0, so reading on past the entry would add stray bytes to the name
// instead of stopping there by chance.
TEST_F(DeviceControlTest, NameFillingItsWholeEntryEndsAtTheEntry) {
    Start();
    std::vector<uint8_t> buffer = VendorDevices(2, {{3, std::string(96, 'N')}, {4, "next"}});
    PresetDevices(buffer);
    uint32_t count = 2;
    ASSERT_EQ(api.ZarnWiMaxGetListDevice(&device, list_.data(), &count), ZARNWIMAX_OK);
    EXPECT_EQ(Text(list_[0].DeviceName), std::string(96, 'N'));
    EXPECT_EQ(Text(list_[1].DeviceName), "next");
}

// The vendor's count is bounded by the room the host gave: no more entries
// are written, and the number written is reported.
TEST_F(DeviceControlTest, CountIsBoundedByTheHostsRoom) {
    Start();
    struct Case {
        uint32_t room;
        int32_t vendorCount;
        uint32_t reported;
    };
    // The cases cover more devices than room, no room at all, an exact fit, an empty list and a
    // negative count. The -2 must count as none: taken as unsigned it would be 4294967294 and be
    // cut to the room, reporting 4.
    for (const Case& c : {Case{2, 5, 2}, Case{0, 3, 0}, Case{3, 3, 3}, Case{4, 0, 0}, Case{4, -2, 0}}) {
        SCOPED_TRACE("room " + std::to_string(c.room) + ", vendor count " + std::to_string(c.vendorCount));
        PresetDevices(VendorDevices(c.vendorCount, {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}}));
        // One entry more than the room is allocated as a guard. It also keeps the list pointer
        // usable when the room is 0, and makes the entry at the reported index valid to inspect in
        // each case.
        std::vector<ZarnDeviceListEntry> list(c.room + 1, Filled<ZarnDeviceListEntry>());
        uint32_t count = c.room;
        EXPECT_EQ(api.ZarnWiMaxGetListDevice(&device, list.data(), &count), ZARNWIMAX_OK);
        EXPECT_EQ(count, c.reported);
        for (uint32_t i = 0; i < c.reported; ++i) EXPECT_EQ(list[i].DeviceIndex, i);
        // The entry just after the last one reported must be unchanged. With room 2 and five
        // devices that is the guard entry; with room 4 and a count of 0 it is the very first.
        EXPECT_EQ(BytesOf(list[c.reported]), BytesOf(Filled<ZarnDeviceListEntry>()));
    }
    // Index 1 is the case with room 0: the vendor is still asked, with a buffer that holds the
    // 4-byte count and no entries.
    EXPECT_EQ(sim.CallsOf("CMAPI_GetDeviceList")[1], "CMAPI_GetDeviceList(ptr,4,ptr)");
}

// The three kinds of failure differ in what they do to the count: a null argument and a missing
// vendor function leave it as it was, while a vendor that answers with an error sets it to 0.
TEST_F(DeviceControlTest, ListFailures) {
    Start();
    PresetDevices(VendorDevices(1, {{0, "wimax0"}}));
    uint32_t count = 16;
    EXPECT_EQ(api.ZarnWiMaxGetListDevice(nullptr, list_.data(), &count), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxGetListDevice(&device, nullptr, &count), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxGetListDevice(&device, list_.data(), nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(count, 16u);
    // Null arguments are refused before the vendor is called.
    EXPECT_TRUE(sim.Calls().empty());

    // A failing vendor: count 0, list untouched, its translated code.
    sim.SimSetResult("CMAPI_GetDeviceList", 13);
    Log();
    EXPECT_EQ(api.ZarnWiMaxGetListDevice(&device, list_.data(), &count), ZARNWIMAX_ERR_12004);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(BytesOf(list_[0]), BytesOf(Filled<ZarnDeviceListEntry>()));
    // The log shows the vendor's raw code, 13, while the host receives the translated one.
    EXPECT_TRUE(ContainsRun(LogMessages(), {"__ZARNWIMAX_RETURN Return value = [13] \r\n"}));
    sim.SimClearResult("CMAPI_GetDeviceList");

    // A missing function: count unchanged, no translation line.
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetDeviceList", 1), 0);
    // The previous failure left the count at 0, so it is set again; otherwise an unchanged count
    // could not be told from a cleared one.
    count = 16;
    EXPECT_EQ(api.ZarnWiMaxGetListDevice(&device, list_.data(), &count), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(count, 16u);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxGetListDevice].\r\n",
                                                       "function name CMAPI_GetDeviceList not found.\r\n",
                                                       "Leave function [ZarnWiMaxGetListDevice].\r\n"}));
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetDeviceList", 0), 0);
}

// A successful open is followed by a status query through CMAPI_GetDeviceStatus, not the Ex
// function that the status export uses. Closing makes a single vendor call.
TEST_F(DeviceControlTest, OpenAndCloseAddressDeviceZero) {
    Start();
    EXPECT_EQ(api.ZarnWiMaxDeviceOpen(&device), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxDeviceClose(&device), ZARNWIMAX_OK);
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"CMAPI_OpenDevice(0)", "CMAPI_GetDeviceStatus(0,ptr)",
                                                     "CMAPI_CloseDevice(0)"}));
    EXPECT_TRUE(ContainsInOrder(LogMessages(), {"Enter function [ZarnWiMaxDeviceOpen].\r\n",
                                                "Leave function [ZarnWiMaxDeviceOpen].\r\n",
                                                "Enter function [ZarnWiMaxDeviceClose].\r\n",
                                                "Leave function [ZarnWiMaxDeviceClose].\r\n"}));
    sim.SimClearCalls();
    sim.SimSetResult("CMAPI_OpenDevice", 2);
    sim.SimSetResult("CMAPI_CloseDevice", 1);
    EXPECT_EQ(api.ZarnWiMaxDeviceOpen(&device), ZARNWIMAX_ERR_2013);
    EXPECT_EQ(api.ZarnWiMaxDeviceClose(&device), ZARNWIMAX_ERR_12003);
    // A refused open asks for no status.
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"CMAPI_OpenDevice(0)", "CMAPI_CloseDevice(0)"}));
    EXPECT_EQ(api.ZarnWiMaxDeviceOpen(nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxDeviceClose(nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    // Still the two calls from before: the null arguments never reached the vendor.
    EXPECT_EQ(sim.Calls().size(), 2u);
}

// States 0 and 1 pass through, and the other values tried become -1. The adapter does not refuse
// them itself; they are sent on and the vendor's result decides what the host gets.
TEST_F(DeviceControlTest, PowerStateIsMappedForTheVendor) {
    Start();
    struct Case {
        uint32_t state;
        const char* call;
    };
    for (const Case& c : {Case{0, "CMAPI_PowerControl(0,0)"}, Case{1, "CMAPI_PowerControl(0,1)"},
                          Case{7, "CMAPI_PowerControl(0,-1)"}, Case{0xFFFFFFFF, "CMAPI_PowerControl(0,-1)"}}) {
        SCOPED_TRACE(c.state);
        sim.SimClearCalls();
        EXPECT_EQ(api.ZarnWiMaxControlPower(&device, c.state), ZARNWIMAX_OK);
        EXPECT_EQ(sim.Calls(), (std::vector<std::string>{c.call}));
    }
    sim.SimSetResult("CMAPI_PowerControl", 4);
    EXPECT_EQ(api.ZarnWiMaxControlPower(&device, 1), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxControlPower(nullptr, 1), ZARNWIMAX_ERR_INVALID_PARAM);
    // Vendor code 4 and a null device give the host the same error, so the call count tells them
    // apart. One call is left from the last loop case, one comes from the refused request, and the
    // null device adds none.
    EXPECT_EQ(sim.CallsOf("CMAPI_PowerControl").size(), 2u);
    EXPECT_TRUE(ContainsRun(LogMessages(), {"Enter function [ZarnWiMaxControlPower].\r\n",
                                            "Leave function [ZarnWiMaxControlPower].\r\n"}));
}

// The state table runs once with the vendor succeeding and once with it returning 3. The mapped
// status must be the same both times; only the return code differs.
TEST_F(DeviceControlTest, DeviceStatusIsMappedEvenWhenTheVendorFails) {
    Start();
    struct Case {
        int32_t vendorState;
        uint32_t hostStatus;
    };
    const Case cases[] = {{-1, 10}, {0, 0}, {1, 2}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 0}, {100, 0}, {-2, 0}};
    for (int32_t vendorResult : {0, 3}) {
        sim.SimSetResult("CMAPI_GetDeviceStatusEx", vendorResult);
        for (const Case& c : cases) {
            SCOPED_TRACE("vendor state " + std::to_string(c.vendorState) + ", result " + std::to_string(vendorResult));
            VendorDeviceStatus status{};
            status.DeviceState = static_cast<uint32_t>(c.vendorState);
            sim.Preset("CMAPI_GetDeviceStatusEx", status);
            // Both outputs start with values no mapping yields, so an expected status of 0 proves
            // a write, and the third argument is shown to be left alone.
            uint32_t hostStatus = 0xDEADBEEF;
            uint32_t third = 0xC0FFEE;
            EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(&device, &hostStatus, &third),
                      vendorResult == 0 ? ZARNWIMAX_OK : ZARNWIMAX_ERR_12007);
            EXPECT_EQ(hostStatus, c.hostStatus);
            EXPECT_EQ(third, 0xC0FFEEu);
        }
    }
    EXPECT_EQ(sim.CallsOf("CMAPI_GetDeviceStatusEx").front(), "CMAPI_GetDeviceStatusEx(0,ptr)");
    std::vector<std::string> log = LogMessages();
    // The log text says DevicesStatus where the export says DeviceStatus, and it is compared
    // exactly.
    EXPECT_EQ(log.front(), "Enter function [ZarnWiMaxGetDevicesStatus].\r\n");
    EXPECT_EQ(log.back(), "Leave function [ZarnWiMaxGetDevicesStatus].\r\n");
}

// Without the vendor function the call fails, yet the status is still written: the state counts as
// 0, which maps to 0. The device list differs here, leaving its count unchanged in the same
// situation.
TEST_F(DeviceControlTest, DeviceStatusOfAVendorThatWritesNothingIsZero) {
    Start();
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetDeviceStatusEx", 1), 0);
    uint32_t hostStatus = 0xDEADBEEF;
    uint32_t third = 0;
    EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(&device, &hostStatus, &third), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(hostStatus, 0u);
    EXPECT_TRUE(ContainsRun(LogMessages(), {"function name CMAPI_GetDeviceStatusEx not found.\r\n"}));
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetDeviceStatusEx", 0), 0);

    // Set again because the failed call above wrote 0; the null checks must return before writing
    // anything.
    hostStatus = 0xDEADBEEF;
    EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(nullptr, &hostStatus, &third), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(&device, nullptr, &third), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(&device, &hostStatus, nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(hostStatus, 0xDEADBEEFu);
    // Covers the whole test: neither the missing function nor the three null arguments led to a
    // recorded call.
    EXPECT_TRUE(sim.CallsOf("CMAPI_GetDeviceStatusEx").empty());
}

}  // namespace
