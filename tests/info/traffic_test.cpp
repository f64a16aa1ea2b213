// ZarnWiMaxGetStatistics, ZarnWiMaxGetLinkSpeed and ZarnWiMaxGetIPInfo: the
// vendor's counters, and the network adapter found through the device list
// and asked through the support library (the real one, or the stand-in).
#include "info_test.h"

namespace {

class TrafficTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        InitSdk();
        sim.SimClearCalls();
    }

    // SetUp() has already initialised the SDK, so it is initialised again after the switch, and
    // the calls recorded on the way are dropped.
    void StartWithFakeSupportLibrary() {
        UseFakeSupportLibrary();
        InitSdk();
        sim.SimClearCalls();
    }

    // Returns the record by value, so the success check has to be EXPECT: the fatal ASSERT macros
    // work only in functions returning void. After a failure the caller goes on with the marked
    // record.
    ZarnLinkStatistics Statistics() {
        ZarnLinkStatistics stats = Filled<ZarnLinkStatistics>();
        EXPECT_EQ(api.ZarnWiMaxGetStatistics(&device, &stats), ZARNWIMAX_OK);
        return stats;
    }

    ZarnIPInfo IpInfo() {
        ZarnIPInfo info = Filled<ZarnIPInfo>();
        EXPECT_EQ(api.ZarnWiMaxGetIPInfo(&device, &info), ZARNWIMAX_OK);
        return info;
    }
};

void ExpectNoAddresses(const ZarnIPInfo& info) {
    for (const char* text :
         {info.IpAddress, info.SubnetMask, info.Gateway, info.DhcpServer, info.ExtraAddress1, info.ExtraAddress2}) {
        EXPECT_STREQ(text, "0.0.0.0");
    }
    const uint8_t zeros[6] = {};
    EXPECT_EQ(memcmp(info.MacAddress, zeros, 6), 0);
    EXPECT_EQ(info.ExtraValue, 0u);
}

// Counter3 and Counter4 are 32 bits wide at the vendor and 64 in the answer. Both have the top bit
// set, so sign extension would turn 0x80000001 into 0xFFFFFFFF80000001. Four distinct values
// reveal any swap.
TEST_F(TrafficTest, CountersComeInTheReverseOrderAndZeroExtended) {
    VendorLinkStatistics counters{};
    counters.Counter4 = 0xFFFFFFFFu;
    counters.Counter3 = 0x80000001u;
    counters.Counter2 = 0x1122334455667788ull;
    counters.Counter1 = 0x8877665544332211ull;
    // Noise in the part of the vendor record that must not reach the answer.
    memset(counters.Unused, 0xEE, sizeof counters.Unused);
    sim.Preset("CMAPI_GetLinkStatistics", counters);
    ZarnLinkStatistics stats = Statistics();
    EXPECT_EQ(stats.StructureSize, 48u);
    EXPECT_EQ(stats.Counter1, 0x8877665544332211ull);
    EXPECT_EQ(stats.Counter2, 0x1122334455667788ull);
    EXPECT_EQ(stats.Counter3, 0x0000000080000001ull);
    EXPECT_EQ(stats.Counter4, 0x00000000FFFFFFFFull);
    // The four bytes between the size and the first counter aren't written.
    EXPECT_TRUE(Untouched(stats, 4, 8));
    // No connection has come up in this process: no connection time.
    EXPECT_EQ(stats.ConnectedTime, 0u);
    EXPECT_EQ(sim.CallsOf("CMAPI_GetLinkStatistics"), (std::vector<std::string>{"CMAPI_GetLinkStatistics(0,ptr)"}));
}

// The counters are read first. If that fails, the export returns before asking for the device
// list, so neither the connection time nor the link speed is filled in. Vendor result 13 becomes
// ZARNWIMAX_ERR_12004, a missing function ZARNWIMAX_ERR_FAILED.
TEST_F(TrafficTest, FailedOrMissingCountersAreTheResultAndNothingElseHappens) {
    sim.SimSetResult("CMAPI_GetLinkStatistics", 13);
    ZarnLinkStatistics stats = Filled<ZarnLinkStatistics>();
    EXPECT_EQ(api.ZarnWiMaxGetStatistics(&device, &stats), ZARNWIMAX_ERR_12004);
    EXPECT_TRUE(Untouched(stats, 0));
    EXPECT_TRUE(sim.CallsOf("CMAPI_GetDeviceList").empty());

    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetLinkStatistics", 1), 0);
    EXPECT_EQ(api.ZarnWiMaxGetStatistics(&device, &stats), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(Untouched(stats, 0));
}

// The refusal of a null IP record is itself logged: a wide error line.
TEST_F(TrafficTest, RefusedIpInfoIsAWideErrorLine) {
    // Empties the log, so the three lines expected are those of this call: enter, the error,
    // leave.
    Log();
    EXPECT_EQ(api.ZarnWiMaxGetIPInfo(&device, nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    std::vector<LogLine> lines = Log();
    // Fatal, because lines[1] is read next.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text, "ZarnWiMaxGetIPInfo failed invalid pIPInfo.\r\n");
    EXPECT_TRUE(lines[1].wide);
    EXPECT_EQ(lines[1].level, 4u);
}

// Runs against the real support library and the host's loopback interface, whose address and mask
// are known in advance. Finding it takes a nested ZarnWiMaxGetListDevice, visible in the log.
TEST_F(TrafficTest, LoopbackAdapterGivesItsAddressThroughTheDeviceList) {
    PresetDevices({{0, "lo"}});
    ZarnIPInfo info = IpInfo();
    EXPECT_STREQ(info.IpAddress, "127.0.0.1");
    EXPECT_STREQ(info.SubnetMask, "255.0.0.0");
    EXPECT_TRUE(Untouched(info, 0, 4));
    EXPECT_TRUE(Untouched(info, 10, 132));
    std::vector<std::string> log = LogMessages();
    EXPECT_TRUE(ContainsInOrder(log, {"Enter function [ZarnWiMaxGetIPInfo].\r\n",
                                      "Enter function [ZarnWiMaxGetListDevice].\r\n",
                                      "Leave function [ZarnWiMaxGetListDevice].\r\n",
                                      "ZarnWiMaxGetIPInfo try to find lo .\n",
                                      "Leave function [ZarnWiMaxGetIPInfo].\r\n"}));
    // Gateway and DHCP server depend on the machine running the test, so the expected line takes
    // them from the answer itself.
    std::string expected = std::string("ZarnWiMaxGetIPInfo ip 127.0.0.1 , subnetmask = 255.0.0.0 gateway = ") +
                           info.Gateway + " dhcpserver = " + info.DhcpServer + ".\n";
    EXPECT_TRUE(ContainsRun(log, {expected}));

    // The loopback adapter has no bit rate: the statistics take it as the default.
    EXPECT_EQ(Statistics().LinkSpeed, 1000000u);
    // Starts at 7 to show that 0 is really written. The two exports differ here: this one reports
    // a rate of 0 as it is, with success, while the statistics replace it by the default.
    uint32_t speed = 7;
    EXPECT_EQ(api.ZarnWiMaxGetLinkSpeed(&device, &speed), ZARNWIMAX_OK);
    EXPECT_EQ(speed, 0u);
}

// The three exports treat an adapter the platform doesn't know differently: the IP information
// succeeds with empty addresses, the link speed fails but still writes 0, and the statistics
// succeed with their default.
TEST_F(TrafficTest, UnknownAdapterStillSucceedsWithNoAddresses) {
    PresetDevices({{0, "zarn-no-such-adapter"}});
    ExpectNoAddresses(IpInfo());
    uint32_t speed = 7;
    EXPECT_EQ(api.ZarnWiMaxGetLinkSpeed(&device, &speed), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(speed, 0u);
    EXPECT_EQ(Statistics().LinkSpeed, 1000000u);
}

// The search stops at the first entry with a matching index and doesn't try a later one if that
// adapter is unknown. In the second case "lo" stands behind the unknown name under the same index
// 0, and the answer stays 0.0.0.0. Without a match, as for index 2, no other entry is taken
// instead.
TEST_F(TrafficTest, TheFirstEntryOfTheHostsDeviceIndexNamesTheAdapter) {
    const struct {
        uint8_t deviceIndex;
        std::vector<std::pair<uint8_t, const char*>> devices;
        const char* address;
    } cases[] = {
        {0, {{0, "lo"}, {0, "zarn-no-such-adapter"}}, "127.0.0.1"},
        {0, {{0, "zarn-no-such-adapter"}, {0, "lo"}}, "0.0.0.0"},
        {1, {{0, "zarn-no-such-adapter"}, {1, "lo"}}, "127.0.0.1"},
        {2, {{0, "lo"}, {1, "lo"}}, "0.0.0.0"},
    };
    for (const auto& c : cases) {
        DeviceListPreset list;
        for (const auto& d : c.devices) list.Add(d.first, d.second);
        sim.Preset("CMAPI_GetDeviceList", list);
        device.DeviceIndex = c.deviceIndex;
        // The index is converted to int because a uint8_t would be printed as a character.
        EXPECT_STREQ(IpInfo().IpAddress, c.address) << "device index " << int{c.deviceIndex};
    }
}

// A failing device list isn't returned as such. Each export logs it and continues without an
// adapter name, ending as it does for an unknown adapter.
TEST_F(TrafficTest, FailedDeviceListIsLoggedAndEachExportGoesOn) {
    PresetDevices({{0, "lo"}});
    sim.SimSetResult("CMAPI_GetDeviceList", 1);
    Log();
    ExpectNoAddresses(IpInfo());
    uint32_t speed = 7;
    EXPECT_EQ(api.ZarnWiMaxGetLinkSpeed(&device, &speed), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(Statistics().LinkSpeed, 1000000u);
    std::vector<std::string> failures;
    // The failures are collected in the order of the three calls above, which is the order of the
    // expected list.
    for (const LogLine& line : Log()) {
        if (line.text.find("failed call function ZarnWiMaxGetListDevice") == std::string::npos) continue;
        EXPECT_TRUE(line.wide);
        EXPECT_EQ(line.level, 4u);
        failures.push_back(line.text);
    }
    EXPECT_EQ(failures, (std::vector<std::string>{
                            "ZarnWiMaxGetIPInfo failed call function ZarnWiMaxGetListDevice .\r\n",
                            "ZarnWiMaxGetLinkSpeed failed call function ZarnWiMaxGetListDevice .\r\n",
                            "ZarnWiMaxGetStatistics failed call function ZarnWiMaxGetListDevice .\r\n",
                        }));
}

TEST_F(TrafficTest, TheStandInSupportLibraryIsTheOneInUse) {
    StartWithFakeSupportLibrary();
    PresetDevices({{0, "wimax0"}});
    fake.FakeSetBitRate(54000000, 0);
    EXPECT_EQ(Statistics().LinkSpeed, 540000u);
    EXPECT_EQ(fake.FakeBitRateCalls(), 1);
    EXPECT_EQ(fake.LastName(), "wimax0");
}

// The statistics give the rate in units of 100 bit/s, the link speed export in bit/s: 54000000
// becomes 540000 in one and stays as it is in the other. The default of 1000000 therefore means
// 100 Mbit/s. It replaces a raw rate of 0, not a quotient of 0: a rate of 99 gives 0 in the
// statistics.
TEST_F(TrafficTest, BitRatesInBothExports) {
    StartWithFakeSupportLibrary();
    PresetDevices({{0, "wimax0"}});
    const struct {
        uint32_t rate;
        int result;
        uint32_t statisticsSpeed;
        uint32_t linkSpeed;
        ZarnResult linkSpeedResult;
    } cases[] = {
        {54000000, 0, 540000, 54000000, ZARNWIMAX_OK},
        {99, 0, 0, 99, ZARNWIMAX_OK},
        {0, 0, 1000000, 0, ZARNWIMAX_OK},
        {100, 0, 1, 100, ZARNWIMAX_OK},
        {0xFFFFFFFFu, 0, 42949672, 0xFFFFFFFFu, ZARNWIMAX_OK},
        {54000000, 1, 540000, 54000000, ZARNWIMAX_OK},  // a positive return is no failure
        // A failing platform writes nothing: the statistics take the default.
        {54000000, -1, 1000000, 0, ZARNWIMAX_ERR_FAILED},
    };
    for (const auto& c : cases) {
        fake.FakeSetBitRate(c.rate, c.result);
        EXPECT_EQ(Statistics().LinkSpeed, c.statisticsSpeed) << "rate " << c.rate << " result " << c.result;
        uint32_t speed = 7;
        EXPECT_EQ(api.ZarnWiMaxGetLinkSpeed(&device, &speed), c.linkSpeedResult) << "rate " << c.rate;
        EXPECT_EQ(speed, c.linkSpeed) << "rate " << c.rate << " result " << c.result;
    }
}

// The line shows the rate as the platform gave it, before the division by 100. It is a narrow line
// at level 4, although nothing failed.
TEST_F(TrafficTest, StatisticsLogTheAdapterAndItsBitRate) {
    StartWithFakeSupportLibrary();
    PresetDevices({{0, "wimax0"}});
    fake.FakeSetBitRate(54000000, 0);
    Log();
    Statistics();
    bool logged = false;
    for (const LogLine& line : Log()) {
        if (line.text != "ZarnWiMaxGetStatistics call function os_net_get_bitrate:devName:wimax0,pLinkSpeed = "
                         "54000000.\r\n")
            continue;
        logged = true;
        EXPECT_FALSE(line.wide);
        EXPECT_EQ(line.level, 4u);
    }
    EXPECT_TRUE(logged);
}

TEST_F(TrafficTest, PlatformReceivesAPreparedRecordAndItsAnswerIsCopied) {
    StartWithFakeSupportLibrary();
    PresetDevices({{0, "wimax0"}});
    NetIpInfo reply = AddressedReply();
    fake.FakeSetIpInfo(&reply, 0);
    ZarnIPInfo info = IpInfo();

    NetIpInfo received;
    ASSERT_EQ(fake.FakeReceivedIpInfo(&received), 1);
    // Rebuilds the record the platform should have been handed. Comparing it byte for byte also
    // catches leftovers behind the short texts.
    NetIpInfo prepared{};
    prepared.StructureSize = 784;
    for (char* text : {prepared.IpAddress, prepared.SubnetMask, prepared.Gateway, prepared.DhcpServer,
                       prepared.ExtraAddress1, prepared.ExtraAddress2}) {
        strcpy(text, "0.0.0.0");
    }
    EXPECT_EQ(memcmp(&received, &prepared, sizeof prepared), 0) << "zeroed, sized and preset to 0.0.0.0";
    EXPECT_EQ(fake.LastName(), "wimax0");

    // The answer is copied field by field into the host's record, so each one is checked against
    // the reply.
    EXPECT_EQ(memcmp(info.MacAddress, kAdapterMac, 6), 0);
    EXPECT_STREQ(info.IpAddress, "10.1.2.3");
    EXPECT_STREQ(info.SubnetMask, "255.255.255.0");
    EXPECT_STREQ(info.Gateway, "10.1.2.1");
    EXPECT_STREQ(info.DhcpServer, "10.1.2.254");
    EXPECT_STREQ(info.ExtraAddress1, "8.8.8.8");
    EXPECT_STREQ(info.ExtraAddress2, "8.8.4.4");
    EXPECT_EQ(info.ExtraValue, 0xC0FFEEu);
    // Only the text and its terminator: the rest of each field is not written.
    EXPECT_TRUE(Untouched(info, offsetof(ZarnIPInfo, IpAddress) + 9, offsetof(ZarnIPInfo, SubnetMask)));
    EXPECT_TRUE(ContainsRun(LogMessages(), {"ZarnWiMaxGetIPInfo ip 10.1.2.3 , subnetmask = 255.255.255.0 gateway = "
                                            "10.1.2.1 dhcpserver = 10.1.2.254.\n"}));

    // A failing platform is not reported.
    fake.FakeSetIpInfo(&reply, -1);
    ExpectNoAddresses(IpInfo());
}

// Each of the six texts fills its 128 bytes with no terminator. The copy has to stop at 127
// characters and add one, or it would run on into the neighbouring field.
TEST_F(TrafficTest, UnterminatedPlatformTextsAreCutToTheirFields) {
    StartWithFakeSupportLibrary();
    PresetDevices({{0, "wimax0"}});
    NetIpInfo reply{};
    for (char* text : {reply.IpAddress, reply.SubnetMask, reply.Gateway, reply.DhcpServer, reply.ExtraAddress1,
                       reply.ExtraAddress2}) {
        memset(text, '9', 128);
    }
    reply.ExtraValue = 5;
    fake.FakeSetIpInfo(&reply, 0);
    ZarnIPInfo info = IpInfo();
    for (const char* text :
         {info.IpAddress, info.SubnetMask, info.Gateway, info.DhcpServer, info.ExtraAddress1, info.ExtraAddress2}) {
        // strnlen keeps the check itself within the field should the terminator be missing.
        EXPECT_EQ(std::string(text, strnlen(text, 128)), std::string(127, '9'));
    }
    EXPECT_EQ(info.ExtraValue, 5u);
}

// The list reports 20 entries but the search covers 16, so index 15 is found and 16 isn't. The
// platform is then still asked, with an empty name.
TEST_F(TrafficTest, MoreThanSixteenDevicesAreSearchedOnlyInTheFirstSixteen) {
    StartWithFakeSupportLibrary();
    fake.FakeSetBitRate(54000000, 0);
    const struct {
        // The order matters: 16 follows 15, so the empty name can't be left over from the call
        // before, and 0 comes last to show that a name is found again afterwards.
        uint8_t deviceIndex;
        const char* name;
    } cases[] = {{15, "dev15"}, {16, ""}, {19, ""}, {0, "dev0"}};
    DeviceListPreset list;
    for (uint8_t i = 0; i < 20; ++i) list.Add(i, "dev" + std::to_string(i));
    sim.Preset("CMAPI_GetDeviceList", list);
    for (const auto& c : cases) {
        device.DeviceIndex = c.deviceIndex;
        uint32_t speed = 0;
        api.ZarnWiMaxGetLinkSpeed(&device, &speed);
        EXPECT_EQ(fake.LastName(), c.name) << "device index " << int{c.deviceIndex};
    }
}

}  // namespace
