// The connect relay stamps the adapter's connect time: seen from inside the
// adapter, whose code this program links, driven by the simulated modem's
// events as a host would see them.
#include <ctime>

#include "adapter_test.h"
#include "event_support.h"
#include "state.h"

namespace {

using recorder::OnValue;

// Checks when the connect relay writes the adapter's connectTime and when it must leave it alone.
// The fixture initialises the adapter linked into this program and sets connectTime to this old
// value, which no current clock reading equals. Each test then subscribes, arranges what the
// device state read answers and delivers an event. The recorder keeps the callback's value
// together with a probe of connectTime, which shows whether the stamp came before the callback.
constexpr int64_t kEarlier = 1000;

int64_t ConnectTime() { return zarn::State().connectTime.load(); }

class ConnectTimeTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        recorder::Reset();
        recorder::SetProbe(&ConnectTime);
        // The adapter linked into this program binds the same simulator.
        ASSERT_EQ(::ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_OK);
        // Stored after the initialisation, so each test starts from the same known time.
        zarn::State().connectTime.store(kEarlier);
        sim.SimClearCalls();
    }
    void TearDown() override {
        ::ZarnWiMaxSDKUninit();
        // The probe is set in the recorder, outside this fixture, and would otherwise stay in
        // place for later tests.
        recorder::SetProbe(nullptr);
        AdapterTest::TearDown();
    }

    // Waits until the event has been handled, so that the caller can read the recorder and
    // connectTime straight afterwards.
    void Deliver(uint32_t kind) {
        ASSERT_EQ(sim.SimFireEvent(kind, 0, 0, 0), 0);
        ASSERT_EQ(sim.SimWaitEvents(10000), 1);
    }
};

TEST_F(ConnectTimeTest, AConnectedDeviceIsStampedBeforeTheCallbackRuns) {
    ASSERT_EQ(::ZarnWiMaxSubscribeConnectToNetwork(&device, &OnValue<Callback::ConnectA>), ZARNWIMAX_OK);
    PresetDeviceState(sim, 5);
    // The clock is read on both sides of the event in whole seconds, so a stamp equal to either
    // bound is valid.
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    Deliver(SIM_EVENT_NETWORK_CONNECT);
    int64_t after = static_cast<int64_t>(std::time(nullptr));

    std::vector<Received> events = recorder::Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, 0u);
    EXPECT_GE(events[0].probe, before) << "the callback saw the new connect time";
    EXPECT_LE(events[0].probe, after);
    EXPECT_EQ(ConnectTime(), events[0].probe);
}

TEST_F(ConnectTimeTest, OnlyAConnectedStateIsStamped) {
    ASSERT_EQ(::ZarnWiMaxSubscribeConnectToNetwork(&device, &OnValue<Callback::ConnectA>), ZARNWIMAX_OK);
    struct Case {
        const char* what;
        StateRead read;
        uint32_t expected;
    };
    // The last two rows keep state 5, the connected one, so only the failed or missing read can be
    // what prevents the stamp. The callback still runs in these rows, with value 0, while state 3
    // gives 1.
    const Case cases[] = {
        {"not connected", {3, 0, false}, 1},
        {"read fails", {5, 3, false}, 0},
        {"read missing", {5, 0, true}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArrangeStateRead(sim, c.read);
        Deliver(SIM_EVENT_NETWORK_CONNECT);
        std::vector<Received> events = recorder::Take();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].value, c.expected);
        EXPECT_EQ(events[0].probe, kEarlier);
        EXPECT_EQ(ConnectTime(), kEarlier);
        RestoreStateRead(sim);
    }
}

TEST_F(ConnectTimeTest, WithoutAConnectCallbackNothingIsStamped) {
    // The relay stays registered while the callback is cleared.
    ASSERT_EQ(::ZarnWiMaxSubscribeConnectToNetwork(&device, &OnValue<Callback::ConnectA>), ZARNWIMAX_OK);
    // Passing null clears the callback although the call answers ZARNWIMAX_ERR_FAILED, so that
    // code is expected here.
    ASSERT_EQ(::ZarnWiMaxSubscribeConnectToNetwork(&device, nullptr), ZARNWIMAX_ERR_FAILED);
    PresetDeviceState(sim, 5);
    sim.SimClearCalls();
    uint32_t delivered = sim.EventsDelivered();
    Deliver(SIM_EVENT_NETWORK_CONNECT);
    EXPECT_EQ(sim.EventsDelivered(), delivered + 1);
    EXPECT_EQ(recorder::Count(), 0u);
    // With no callback set, the relay does not even ask the vendor for the device state.
    EXPECT_TRUE(sim.CallsOf("CMAPI_GetDeviceStatusEx").empty());
    EXPECT_EQ(ConnectTime(), kEarlier);
}

TEST_F(ConnectTimeTest, DisconnectsNeverTouchTheConnectTime) {
    ASSERT_EQ(::ZarnWiMaxSubscribeDisconnectToNetwork(&device, &OnValue<Callback::DisconnectA>), ZARNWIMAX_OK);
    // State 5 would cause a stamp on a connect event, so it is tried here as well as 3.
    for (uint32_t state : {5u, 3u}) {
        PresetDeviceState(sim, state);
        Deliver(SIM_EVENT_NETWORK_DISCONNECT);
        std::vector<Received> events = recorder::Take();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].value, state == 5 ? 0u : 1u);
        EXPECT_EQ(ConnectTime(), kEarlier) << "state " << state;
    }
}

TEST_F(ConnectTimeTest, InitAndApiCloseKeepTheConnectTime) {
    ASSERT_EQ(::ZarnWiMaxSubscribeConnectToNetwork(&device, &OnValue<Callback::ConnectA>), ZARNWIMAX_OK);
    PresetDeviceState(sim, 5);
    Deliver(SIM_EVENT_NETWORK_CONNECT);
    int64_t stamped = ConnectTime();
    // Without a real stamp the comparison at the end would prove nothing about keeping one.
    ASSERT_NE(stamped, kEarlier);
    ASSERT_EQ(::ZarnWiMaxAPIClose(&device), ZARNWIMAX_OK);
    ASSERT_EQ(::ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_OK);
    EXPECT_EQ(ConnectTime(), stamped);
}

}  // namespace
