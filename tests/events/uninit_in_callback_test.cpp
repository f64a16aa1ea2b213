// ZarnWiMaxSDKUninit called from inside a callback, on the modem's own event
// thread: the modem's Uninit cannot wait for the thread it runs on, so it
// returns while the callback is still running, and the adapter releases the
// vendor library under it.  A program of its own: the modem's thread, ended
// from inside, is left to finish on its own, so this program keeps the
// modem's library loaded until it exits.
#include <atomic>

#include "adapter_test.h"
#include "event_support.h"

namespace {

constexpr uint32_t kHostContext = 0x5AFE0001;

AdapterApi* g_api = nullptr;
SimControl* g_sim = nullptr;

struct Seen {
    ZarnResult uninit = ZARNWIMAX_ERR_NOT_SUPPORTED;
    bool vendorReleased = false;  // the modem's Uninit and Release had run
    ZarnResult openAfter = ZARNWIMAX_OK;
    std::atomic<bool> returned{false};
} g_seen;

void ZARNWIMAX_CALL UninitFromInside(ZarnDeviceID*, uint32_t, uint32_t, uint32_t) {
    g_seen.uninit = g_api->ZarnWiMaxSDKUninit();
    g_seen.vendorReleased = !g_sim->CallsOf("Uninit").empty() && !g_sim->CallsOf("Release").empty();
    ZarnDeviceID device{};
    g_seen.openAfter = g_api->ZarnWiMaxAPIOpen(&device);
    g_seen.returned = true;
}

class UninitInCallbackTest : public EventTestBase {
protected:
    UninitInCallbackTest() : EventTestBase(kHostContext) {}
};

TEST_F(UninitInCallbackTest, TheModemsUninitDoesNotWaitForTheCallbackItRunsIn) {
    // Kept loaded until the program ends (reachable, so no leak).
    static hostkit::Library* pinned = new hostkit::Library(hostkit::JoinPath(directory_, hostkit::kVendorFile));
    ASSERT_TRUE(pinned->IsOpen()) << pinned->Error();
    g_api = &api;
    g_sim = &sim;
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, &UninitFromInside), ZARNWIMAX_OK);
    sim.SimClearCalls();
    Deliver(SIM_EVENT_STATUS_CHANGE, 0, 2, 0);
    EXPECT_TRUE(g_seen.returned);
    EXPECT_EQ(g_seen.uninit, ZARNWIMAX_OK);
    EXPECT_TRUE(g_seen.vendorReleased) << "the vendor was released while its callback still ran";
    EXPECT_EQ(g_seen.openAfter, ZARNWIMAX_ERR_FAILED) << "no vendor SDK is bound any more";
}

}  // namespace
