// The connection time a host reads from the statistics follows the connect
// events the simulator fires from its own thread.
#include <chrono>
#include <thread>

#include "event_support.h"
#include "vendor_records.h"

namespace {

class ConnectedTimeTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        InitSdk();
        OpenApi();
        ASSERT_NE(sim.SimFireEvent, nullptr);
        recorder::Reset();
    }
    void SetDeviceState(uint32_t state) {
        VendorDeviceStatus status{};
        status.DeviceState = state;
        sim.Preset("CMAPI_GetDeviceStatusEx", status);
    }
    void Fire(uint32_t kind) {
        ASSERT_EQ(sim.SimFireEvent(kind, 0, 0, 0), 0);
        ASSERT_EQ(sim.SimWaitEvents(5000), 1);
    }
    uint32_t ConnectedTime() {
        ZarnLinkStatistics stats{};
        EXPECT_EQ(api.ZarnWiMaxGetStatistics(&device, &stats), ZARNWIMAX_OK);
        return stats.ConnectedTime;
    }
};

TEST_F(ConnectedTimeTest, CountsFromTheLastConnectionThatCameUpNotFromADisconnect) {
    EXPECT_EQ(ConnectedTime(), 0u) << "no connection has come up yet";
    ASSERT_EQ(api.ZarnWiMaxSubscribeConnectToNetwork(&device, &recorder::OnValue<Callback::ConnectA>), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxSubscribeDisconnectToNetwork(&device, &recorder::OnValue<Callback::DisconnectA>),
              ZARNWIMAX_OK);
    SetDeviceState(DEVICE_STATE_CONNECTED);
    Fire(SIM_EVENT_NETWORK_CONNECT);
    EXPECT_LE(ConnectedTime(), 1u);

    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    SetDeviceState(0);
    Fire(SIM_EVENT_NETWORK_DISCONNECT);
    uint32_t afterDisconnect = ConnectedTime();
    EXPECT_GE(afterDisconnect, 2u) << "a disconnect does not reset the connect time";
    EXPECT_LE(afterDisconnect, 4u);

    // A connect event that finds the device not connected stamps nothing.
    Fire(SIM_EVENT_NETWORK_CONNECT);
    EXPECT_GE(ConnectedTime(), 2u);

    // The next connection that comes up starts the count again.
    SetDeviceState(DEVICE_STATE_CONNECTED);
    Fire(SIM_EVENT_NETWORK_CONNECT);
    EXPECT_LE(ConnectedTime(), 1u);
    EXPECT_EQ(recorder::Count(), 4u);
}

}  // namespace
