// The world changing under the host: every action of the scenario's
// timeline, run by the simulated modem's timeline or injected at once with
// SimAct, as a host sees it through the adapter's exports and its events.
// Times are scaled down, and every wait is for an event or a state with a
// generous limit, never for a length of time.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <thread>

#include "adapter_test.h"
#include "event_support.h"

namespace {

using recorder::OnStatus;
using recorder::OnValue;

// Host statuses: the status events' (table of the relays) and
// ZarnWiMaxGetDeviceStatus's (the device-control table).
constexpr uint32_t kEventNotReady = 0, kEventRadioOff = 1, kEventReady = 4, kEventConnecting = 5,
                   kEventConnected = 7;
constexpr uint32_t kStatusRadioOff = 2, kStatusReady = 4, kStatusConnected = 7;

// The device index of the marker event that shows that everything queued
// before it has been handed over.
constexpr uint32_t kMarkerDevice = 0x7E;

constexpr auto kPatience = std::chrono::seconds(30);

// Two stations of Harbor Link and one of Meridian Air (named so by the
// MTKSdkConfig.ini in bin/), at steady levels.
const char kA1[] = "3C-A1-0F-00-30-01";
const char kA2[] = "3C-A1-0F-00-30-02";
const char kB[] = "6E-52-D4-00-30-03";
const std::string kWorld =
    "drift 0\n"
    "connect-delay 20\n"
    "disconnect-delay 20\n"
    "station 3C-A1-0F-00-30-01 rssi=-60 cinr=25 frequency=2500000 preamble=1\n"
    "station 3C-A1-0F-00-30-02 rssi=-75 cinr=12 frequency=2510000 preamble=2\n"
    "station 6E-52-D4-00-30-03 rssi=-70 cinr=15 frequency=2520000 preamble=3\n";

std::string Bsid(const uint8_t* b) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

// The host's events as short texts: "status 4", "insert-remove 0",
// "connect 0", "disconnect 1"; "marker" for the marker event.
std::string EventText(const Received& event) {
    switch (event.callback) {
        case Callback::StatusA:
            if (event.record.DeviceIndex == kMarkerDevice) return "marker";
            return "status " + std::to_string(event.value);
        case Callback::InsertRemoveA: return "insert-remove " + std::to_string(event.value);
        case Callback::ConnectA: return "connect " + std::to_string(event.value);
        case Callback::DisconnectA: return "disconnect " + std::to_string(event.value);
        default: return "other";
    }
}

struct Level {
    int rssiDbm;
    int cinrDb;
    bool operator==(const Level& other) const { return rssiDbm == other.rssiDbm && cinrDb == other.cinrDb; }
};

class WorldTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        recorder::Reset();
        InitSdk();
        OpenApi();
        // The log would only slow the polling down.
        api.ZarnSetLog(0, ZARNWIMAX_LOG_SINK_DEBUGGER);
        ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, &OnStatus<Callback::StatusA>), ZARNWIMAX_OK);
        ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceInsertRemove(&device, &OnValue<Callback::InsertRemoveA>), ZARNWIMAX_OK);
        ASSERT_EQ(api.ZarnWiMaxSubscribeConnectToNetwork(&device, &OnValue<Callback::ConnectA>), ZARNWIMAX_OK);
        ASSERT_EQ(api.ZarnWiMaxSubscribeDisconnectToNetwork(&device, &OnValue<Callback::DisconnectA>), ZARNWIMAX_OK);
    }

    void Load(const std::string& scenario, double timeScale = 1) {
        std::string error;
        ASSERT_EQ(sim.LoadScenario(scenario, timeScale, &error), 0) << error;
        ASSERT_EQ(api.ZarnWiMaxDeviceOpen(&device), ZARNWIMAX_OK);
    }

    void Act(const std::string& action) {
        std::string error;
        ASSERT_EQ(sim.Act(action, &error), 0) << action << ": " << error;
    }

    void Collect() {
        for (const Received& event : recorder::Take()) seen_.push_back(EventText(event));
    }

    // Waits until the events since the last look hold `expected` in this
    // order (others may lie between), and looks on from after them.
    ::testing::AssertionResult Arrive(const std::vector<std::string>& expected) {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            Collect();
            size_t next = 0, at = mark_;
            for (; at < seen_.size() && next < expected.size(); ++at) {
                if (seen_[at] == expected[next]) ++next;
            }
            if (next == expected.size()) {
                mark_ = at;
                return ::testing::AssertionSuccess();
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return ::testing::AssertionFailure() << "missing [" << expected[next] << "] (in order) in:\n"
                                                     << Joined(std::vector<std::string>(seen_.begin() + mark_, seen_.end()));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The events handed over since the last look, up to a marker event that
    // the modem queues now: everything queued before it.
    std::vector<std::string> Settle() {
        EXPECT_EQ(sim.SimFireEvent(SIM_EVENT_STATUS_CHANGE, kMarkerDevice, 0, 0), 0);
        size_t from = mark_;
        EXPECT_TRUE(Arrive({"marker"}));
        return std::vector<std::string>(seen_.begin() + from, seen_.begin() + (mark_ > from ? mark_ - 1 : from));
    }

    void Connect(const char* name) {
        ASSERT_EQ(api.ZarnWiMaxConnectToNetwork(&device, U16(name).c_str()), ZARNWIMAX_OK);
        ASSERT_TRUE(Arrive({"status " + std::to_string(kEventConnecting), "connect 0",
                            "status " + std::to_string(kEventConnected)}));
    }

    // The stations the network list shows, by BSID.
    std::map<std::string, Level> Stations() {
        ZarnNetworkListEntry entries[ZARNWIMAX_MAX_NETWORKS] = {};
        uint32_t count = 0;
        ZarnResult result = api.ZarnWiMaxGetNetworkList(&device, entries, &count);
        std::map<std::string, Level> out;
        for (uint32_t i = 0; result == ZARNWIMAX_OK && i < count && i < ZARNWIMAX_MAX_NETWORKS; ++i) {
            if (entries[i].NetworkKind == 3) continue;  // the connected operator merged in
            out[Bsid(entries[i].BSID)] = Level{entries[i].RSSI - 123, entries[i].CINR - 10};
        }
        return out;
    }

    // The serving station's BSID by the link status ("" when it fails).
    std::string ServingStation() {
        ZarnLinkStatusInfo link{};
        if (api.ZarnWiMaxGetLinkStatus(&device, &link) != ZARNWIMAX_OK || link.StructureSize != sizeof link) return "";
        return Bsid(link.BSID);
    }

    ZarnResult DeviceStatus(uint32_t& status) {
        uint32_t third = 0;
        status = 0xFFFF;
        return api.ZarnWiMaxGetDeviceStatus(&device, &status, &third);
    }

    uint32_t DeviceCount() {
        ZarnDeviceListEntry list[4] = {};
        uint32_t count = 4;
        EXPECT_EQ(api.ZarnWiMaxGetListDevice(&device, list, &count), ZARNWIMAX_OK);
        return count;
    }

    static std::string Status(uint32_t status) { return "status " + std::to_string(status); }

    std::vector<std::string> seen_;
    size_t mark_ = 0;
};

// ---- Stations -------------------------------------------------------------------

TEST_F(WorldTest, StationLevelsChangeAtOnceOrOverATime) {
    // At a twentieth of real time: the change at 5 ms, held for a second, then
    // a rise that takes three seconds.
    Load(kWorld +
             "at 0.1s station 3C-A1-0F-00-30-01 rssi=-90 cinr=0\n"
             "after 20s station 3C-A1-0F-00-30-01 rssi=-50 cinr=30 over=60s\n",
         0.05);
    ASSERT_TRUE(Eventually([&] { return Stations()[kA1] == (Level{-90, 0}); }, "A1 at -90 dBm, 0 dB"));
    std::vector<Level> rising;
    ASSERT_TRUE(Eventually(
        [&] {
            rising.push_back(Stations()[kA1]);
            return rising.back() == (Level{-50, 30});
        },
        "A1 at -50 dBm, 30 dB"));
    bool between = false;
    for (size_t i = 1; i < rising.size(); ++i) {
        EXPECT_GE(rising[i].rssiDbm, rising[i - 1].rssiDbm) << "the level only rises";
        between = between || (rising[i].rssiDbm > -90 && rising[i].rssiDbm < -50);
    }
    EXPECT_TRUE(between) << "a change over 60 s passes the levels between";
    // The other stations stay as they were.
    EXPECT_EQ(Stations()[kA2], (Level{-75, 12}));
    EXPECT_EQ(Stations()[kB], (Level{-70, 15}));
}

TEST_F(WorldTest, StationsAppearAndLeaveTheAir) {
    Load(kWorld);
    const char kNew[] = "3C-A1-0F-00-30-09";
    Act(std::string("appear ") + kNew + " rssi=-66 cinr=18 frequency=2530000 preamble=9");
    EXPECT_EQ(Stations().count(kNew), 1u);
    EXPECT_EQ(Stations()[kNew], (Level{-66, 18}));
    Act(std::string("leave ") + kNew);
    EXPECT_EQ(Stations().count(kNew), 0u);
    EXPECT_EQ(Stations().size(), 3u);
    // Back with its old fields, at a level of its own.
    Act(std::string("appear ") + kNew + " rssi=-80");
    EXPECT_EQ(Stations()[kNew], (Level{-80, 18}));

    // The serving station leaving takes the link with it.
    Connect("Harbor Link");
    EXPECT_EQ(ServingStation(), kA1);
    Act(std::string("leave ") + kA1);
    EXPECT_TRUE(Arrive({"disconnect 1", Status(kEventReady)}));
    uint32_t status = 0;
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_OK);
    EXPECT_EQ(status, kStatusReady);
    EXPECT_EQ(Stations().count(kA1), 0u);
    // The operator's best station now is the one that appeared.
    Connect("Harbor Link");
    EXPECT_EQ(ServingStation(), kNew);
}

TEST_F(WorldTest, ActionsThatCannotBeDoneAreRefused) {
    Load(kWorld);
    const std::pair<std::string, std::string> cases[] = {
        {"", "an action is missing"},
        {"station 3C-A1-0F-00-30-09 rssi=-50", "station 3C-A1-0F-00-30-09 is not in the scenario"},
        {"appear 3C-A1-0F-00-30-09 rssi=-50",
         "appear 3C-A1-0F-00-30-09: a station new to the scenario needs rssi, cinr, frequency and preamble"},
        {"wait connected", "wait and repeat are lines of the timeline only"},
        {"fail CMAPI_Nothing 1", "fail: \"CMAPI_Nothing\" is not a function of the vendor SDK"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(sim.Act(c.first, &error), -1) << c.first;
        EXPECT_EQ(error, c.second);
    }
    std::string error;
    EXPECT_EQ(sim.LoadScenario("at soon drop\n", 1, &error), -1);
    EXPECT_EQ(error, "line 1: at needs a time such as 12s, 1.5s or 250ms, then an action");
}

// ---- The link ---------------------------------------------------------------------

TEST_F(WorldTest, ADroppedLinkLeavesTheDeviceReady) {
    Load(kWorld + "connect-delay 60000\n");
    // Still coming up: the connection fails.
    ASSERT_EQ(api.ZarnWiMaxConnectToNetwork(&device, U16("Meridian Air").c_str()), ZARNWIMAX_OK);
    ASSERT_TRUE(Arrive({Status(kEventConnecting)}));
    Act("drop");
    EXPECT_EQ(Settle(), (std::vector<std::string>{"connect 1", Status(kEventReady)}));

    Load(kWorld);
    Connect("Meridian Air");
    EXPECT_EQ(ServingStation(), kB);
    Act("drop");
    EXPECT_EQ(Settle(), (std::vector<std::string>{"disconnect 1", Status(kEventReady)}));
    uint32_t status = 0;
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_OK);
    EXPECT_EQ(status, kStatusReady);
    ZarnLinkStatusInfo link{};
    EXPECT_EQ(api.ZarnWiMaxGetLinkStatus(&device, &link), ZARNWIMAX_ERR_12003) << "no link to report";
    // Nothing to drop now.
    Act("drop");
    EXPECT_EQ(Settle(), std::vector<std::string>{});
}

TEST_F(WorldTest, AHandoverMovesTheLinkToAnotherStationOfTheOperator) {
    Load(kWorld + "station 3C-A1-0F-00-30-04 rssi=-99 cinr=-5 frequency=2540000 preamble=4\n");
    Act("leave 3C-A1-0F-00-30-04");
    Connect("Harbor Link");
    ASSERT_EQ(ServingStation(), kA1);
    // Refused: a station of another operator, one off the air, the serving one.
    for (const std::string& target : {std::string(kB), std::string("3C-A1-0F-00-30-04"), std::string(kA1)}) {
        Act("handover " + target);
        EXPECT_EQ(Settle(), std::vector<std::string>{}) << target;
        EXPECT_EQ(ServingStation(), kA1) << target;
    }
    Act(std::string("handover ") + kA2);
    EXPECT_EQ(Settle(), (std::vector<std::string>{Status(kEventConnected)}));
    EXPECT_EQ(ServingStation(), kA2);
    ZarnConnectedNspInfo nsp{};
    nsp.StructureSize = sizeof nsp;
    ASSERT_EQ(api.ZarnWiMaxGetConnectedNSP(&device, &nsp), ZARNWIMAX_OK);
    EXPECT_EQ(Bsid(nsp.BSID), kA2);
    EXPECT_EQ(Text(nsp.NspName), "Harbor Link");
    uint32_t status = 0;
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_OK);
    EXPECT_EQ(status, kStatusConnected);
}

// ---- The device ----------------------------------------------------------------------

TEST_F(WorldTest, ARemovedDeviceLeavesTheListAndRefusesCallsUntilItIsBack) {
    Load(kWorld);
    Connect("Harbor Link");
    Act("remove");
    // The link goes first, while the device can still be asked.
    EXPECT_TRUE(Arrive({"disconnect 1", Status(kEventReady), "insert-remove 0", Status(kEventNotReady)}));
    EXPECT_EQ(DeviceCount(), 0u);
    uint32_t status = 0;
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_ERR_12004);
    EXPECT_EQ(status, 0u) << "not ready";
    ZarnLinkStatusInfo link{};
    ZarnLinkStatistics statistics{};
    ZarnDeviceInfo info{};
    const std::pair<const char*, std::function<ZarnResult()>> calls[] = {
        {"ZarnWiMaxDeviceOpen", [&] { return api.ZarnWiMaxDeviceOpen(&device); }},
        {"ZarnWiMaxControlPower", [&] { return api.ZarnWiMaxControlPower(&device, 1); }},
        {"ZarnWiMaxGetLinkStatus", [&] { return api.ZarnWiMaxGetLinkStatus(&device, &link); }},
        {"ZarnWiMaxGetStatistics", [&] { return api.ZarnWiMaxGetStatistics(&device, &statistics); }},
        {"ZarnWiMaxGetDeviceInformation", [&] { return api.ZarnWiMaxGetDeviceInformation(&device, &info); }},
        {"ZarnWiMaxDisconnectFromNetwork", [&] { return api.ZarnWiMaxDisconnectFromNetwork(&device); }},
    };
    for (const auto& call : calls) EXPECT_EQ(call.second(), ZARNWIMAX_ERR_12004) << call.first;
    EXPECT_EQ(api.ZarnWiMaxConnectToNetwork(&device, U16("Harbor Link").c_str()), ZARNWIMAX_ERR_FAILED)
        << "no network list";
    EXPECT_EQ(api.ZarnWiMaxDeviceClose(&device), ZARNWIMAX_OK) << "a removed device can still be closed";
    Act("remove");
    EXPECT_EQ(Settle(), std::vector<std::string>{}) << "removed once";

    Act("insert");
    EXPECT_EQ(Settle(), (std::vector<std::string>{"insert-remove 1", Status(kEventReady)}));
    EXPECT_EQ(DeviceCount(), 1u);
    EXPECT_EQ(api.ZarnWiMaxDeviceOpen(&device), ZARNWIMAX_OK);
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_OK);
    EXPECT_EQ(status, kStatusReady);
    ASSERT_EQ(api.ZarnWiMaxGetStatistics(&device, &statistics), ZARNWIMAX_OK);
    EXPECT_EQ(statistics.Counter1, 0u) << "a device plugged in counts afresh";
    Connect("Harbor Link");
    Act("insert");
    EXPECT_EQ(Settle(), std::vector<std::string>{}) << "inserted once";
}

TEST_F(WorldTest, TheRadioSwitchTurnsTheRadioOffUntilItIsOnAgain) {
    Load(kWorld);
    Connect("Meridian Air");
    Act("radio-switch off");
    EXPECT_EQ(Settle(), (std::vector<std::string>{"disconnect 1", Status(kEventRadioOff)}));
    uint32_t status = 0;
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_OK);
    EXPECT_EQ(status, kStatusRadioOff);
    EXPECT_EQ(api.ZarnWiMaxControlPower(&device, 1), ZARNWIMAX_ERR_12010) << "the switch is off";
    EXPECT_TRUE(Stations().empty());
    EXPECT_EQ(api.ZarnWiMaxConnectToNetwork(&device, U16("Meridian Air").c_str()), ZARNWIMAX_ERR_FAILED);

    Act("radio-switch on");
    EXPECT_EQ(Settle(), (std::vector<std::string>{Status(kEventReady)}));
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_OK);
    EXPECT_EQ(status, kStatusReady);
    EXPECT_EQ(Stations().size(), 3u);
    EXPECT_EQ(api.ZarnWiMaxControlPower(&device, 1), ZARNWIMAX_OK);

    // A radio the host switched off stays off when the switch comes on.
    ASSERT_EQ(api.ZarnWiMaxControlPower(&device, 0), ZARNWIMAX_OK);
    Act("radio-switch off");
    Act("radio-switch on");
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_OK);
    EXPECT_EQ(status, kStatusRadioOff);
}

// ---- Vendor faults -----------------------------------------------------------------------

struct FaultCase {
    const char* action;
    const char* exportName;
    std::vector<ZarnResult> results;  // of the export's calls, in order
};

TEST_F(WorldTest, AVendorFunctionFailsForItsNextCallsOrUntilItRecovers) {
    Load(kWorld);
    Connect("Harbor Link");
    ZarnLinkStatistics statistics{};
    ZarnDeviceInfo info{};
    uint32_t status = 0;
    const std::map<std::string, std::function<ZarnResult()>> exports = {
        {"ZarnWiMaxGetStatistics", [&] { return api.ZarnWiMaxGetStatistics(&device, &statistics); }},
        {"ZarnWiMaxGetDeviceStatus", [&] { return DeviceStatus(status); }},
        {"ZarnWiMaxDeviceOpen", [&] { return api.ZarnWiMaxDeviceOpen(&device); }},
        {"ZarnWiMaxGetDeviceInformation", [&] { return api.ZarnWiMaxGetDeviceInformation(&device, &info); }},
    };
    const ZarnResult ok = ZARNWIMAX_OK;
    const FaultCase cases[] = {
        {"fail CMAPI_GetLinkStatistics 5 calls=2", "ZarnWiMaxGetStatistics", {ZARNWIMAX_ERR_FAILED, ZARNWIMAX_ERR_FAILED, ok}},
        {"fail CMAPI_GetDeviceStatusEx 16 calls=1", "ZarnWiMaxGetDeviceStatus", {ZARNWIMAX_ERR_12012, ok, ok}},
        {"fail CMAPI_OpenDevice 1", "ZarnWiMaxDeviceOpen", {ZARNWIMAX_ERR_12003, ZARNWIMAX_ERR_12003, ZARNWIMAX_ERR_12003}},
        {"recover CMAPI_OpenDevice", "ZarnWiMaxDeviceOpen", {ok}},
        {"fail CMAPI_GetDeviceCapability 3", "ZarnWiMaxGetDeviceInformation", {ZARNWIMAX_ERR_12007}},
        {"recover", "ZarnWiMaxGetDeviceInformation", {ok, ok}},
    };
    for (const FaultCase& c : cases) {
        Act(c.action);
        for (size_t i = 0; i < c.results.size(); ++i) {
            EXPECT_EQ(exports.at(c.exportName)(), c.results[i]) << c.action << ", call " << i + 1;
        }
    }
    // A failed status read writes no state: the host sees "not ready".
    Act("fail CMAPI_GetDeviceStatusEx 16 calls=1");
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_ERR_12012);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_OK);
    EXPECT_EQ(status, kStatusConnected);
}

TEST_F(WorldTest, FaultsNeedNoScenarioModel) {
    // The modem as the adapter tests have it (SimReset): every answer preset.
    std::string error;
    EXPECT_EQ(sim.Act("drop", &error), -1);
    EXPECT_EQ(error, "the scenario model is off (SimReset); SimLoadScenario switches it on");
    Act("fail CMAPI_GetDeviceStatusEx 7 calls=1");
    PresetDeviceState(sim, 2);
    uint32_t status = 0;
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_ERR_12010);
    EXPECT_EQ(DeviceStatus(status), ZARNWIMAX_OK);
    EXPECT_EQ(status, kStatusReady);
}

TEST_F(WorldTest, ASlowCallHoldsOnlyItsCaller) {
    Load(kWorld);
    Act("slow CMAPI_GetDeviceInformation 600000 calls=1");
    std::atomic<bool> returned{false};
    ZarnResult result = ZARNWIMAX_ERR_NOT_SUPPORTED;
    std::thread caller([&] {
        ZarnDeviceInfo info{};
        result = api.ZarnWiMaxGetDeviceInformation(&device, &info);
        returned = true;
    });
    ASSERT_TRUE(Eventually([&] { return !sim.CallsOf("CMAPI_GetDeviceInformation").empty(); }, "the call reached the modem"));
    // Events reach the host while the call waits out its ten minutes.
    Act("radio-switch off");
    EXPECT_EQ(Settle(), (std::vector<std::string>{Status(kEventRadioOff)}));
    EXPECT_FALSE(returned) << "the call answered before its delay";
    Act("recover CMAPI_GetDeviceInformation");
    caller.join();
    EXPECT_EQ(result, ZARNWIMAX_OK);
    // Slow for one call only.
    ZarnDeviceInfo info{};
    EXPECT_EQ(api.ZarnWiMaxGetDeviceInformation(&device, &info), ZARNWIMAX_OK);
}

// ---- The timeline ---------------------------------------------------------------------------

TEST_F(WorldTest, TheTimelineKeepsItsOrderAtAThousandTimesTheSpeed) {
    Load(kWorld +
             "at 1s radio-switch off\n"
             "at 1s radio-switch on\n"
             "after 10ms remove\n"
             "after 0s insert\n"
             "at 2s radio-switch off\n"
             "after 0s radio-switch on\n",
         0.001);
    std::vector<std::string> expected = {Status(kEventRadioOff), Status(kEventReady),      "insert-remove 0",
                                         Status(kEventNotReady), "insert-remove 1",        Status(kEventReady),
                                         Status(kEventRadioOff), Status(kEventReady)};
    ASSERT_TRUE(Arrive(expected));
    EXPECT_EQ(std::vector<std::string>(seen_.begin(), seen_.begin() + static_cast<std::ptrdiff_t>(mark_)), expected);
    EXPECT_EQ(Settle(), std::vector<std::string>{}) << "the timeline has ended";
}

TEST_F(WorldTest, ATimelineWaitsForTheStateItNamesAndRepeats) {
    Load(kWorld +
             "at 0s wait connected\n"
             "after 0.5s drop\n"
             "after 1s repeat\n",
         0.05);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Connect("Meridian Air");
        EXPECT_TRUE(Arrive({"disconnect 1", Status(kEventReady)}));
    }
}

TEST_F(WorldTest, TheTimelineGoesOnAfterTheSdkEndsAndStartsAgain) {
    Load(kWorld + "at 2s station 6E-52-D4-00-30-03 rssi=-99 cinr=-5\n", 0.25);
    // The SDK's end stops the modem's event thread, with the timeline's next
    // step; the calls of the next start set it going again.
    ASSERT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    InitSdk();
    OpenApi();
    EXPECT_TRUE(Eventually([&] { return Stations()[kB] == (Level{-99, -5}); }, "B at -99 dBm"));
}

}  // namespace
