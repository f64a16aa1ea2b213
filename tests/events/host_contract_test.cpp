// What a host may rely on around its callbacks, found out as a host finds it
// out: which thread calls them, what they may call, whether one can still be
// running or start once an unsubscribe, ZarnWiMaxAPIClose or
// ZarnWiMaxSDKUninit has returned, how the device status and the connection
// time follow the connect callback, and what the simulated modem names as its
// network adapter.  Threads are ordered by gates that a callback waits at and
// a test opens, and by a vendor call held until the test lets it go; no
// assertion depends on how long anything takes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "adapter_test.h"
#include "event_support.h"
#include "vendor_records.h"

namespace {

using recorder::OnStatus;
using recorder::OnValue;

constexpr uint32_t kHostContext = 0xC0DE600D;
// Generous limits for what must happen: a missed one fails the test rather
// than hanging it.
constexpr auto kPatience = std::chrono::seconds(30);

// A gate that threads wait at until it is opened, once.
class Gate {
public:
    void Open() {
        std::lock_guard<std::mutex> guard(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kPatience, [this] { return open_; });
    }
    // Closed again, for a next round (nothing may be waiting at it).
    void Close() {
        std::lock_guard<std::mutex> guard(mutex_);
        open_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// A callback held inside: the first call that `holds` accepts opens
// `entered` and waits at `release` before it returns.  Every call counts.
struct Hold {
    Gate entered;
    Gate release;
    std::atomic<bool> returned{false};
    std::atomic<int> calls{0};
    std::function<bool(uint32_t value)> holds = [](uint32_t) { return true; };
    std::function<void()> onReturn;  // run as the held call returns
    std::atomic<bool> armed{true};

    // Holds the next call that `holds` accepts (none may be held now).
    void Rearm() {
        entered.Close();
        release.Close();
        returned = false;
        armed = true;
    }

    void Called(uint32_t value) {
        ++calls;
        if (!holds(value) || !armed.exchange(false)) return;
        entered.Open();
        release.Wait();
        if (onReturn) onReturn();
        returned = true;
    }
};

// The callbacks carry no context of their own: the hold is process-wide.
std::atomic<Hold*> g_hold{nullptr};

void ZARNWIMAX_CALL HeldStatus(ZarnDeviceID*, uint32_t status, uint32_t, uint32_t) {
    if (Hold* hold = g_hold.load()) hold->Called(status);
}
void ZARNWIMAX_CALL HeldValue(ZarnDeviceID*, uint32_t value) {
    if (Hold* hold = g_hold.load()) hold->Called(value);
}

// One event kind as the held callback subscribes to it.
struct HeldKind {
    const char* name;
    uint32_t simKind;
    std::function<ZarnResult(ZarnDeviceID*)> subscribe;
    std::function<ZarnResult(ZarnDeviceID*)> unsubscribe;
};

class HostContractTest : public EventTestBase {
protected:
    HostContractTest() : EventTestBase(kHostContext) {}
    void SetUp() override {
        EventTestBase::SetUp();
        g_hold = &hold_;
    }
    void TearDown() override {
        // Nothing may stay held: the modem's thread must be able to end.
        hold_.release.Open();
        g_hold = nullptr;
        EventTestBase::TearDown();
    }

    std::vector<HeldKind> HeldKinds() {
        AdapterApi& a = api;
        return {
            {"status change", SIM_EVENT_STATUS_CHANGE,
             [&a](ZarnDeviceID* d) { return a.ZarnWiMaxSubscribeDeviceStatusChange(d, &HeldStatus); },
             a.ZarnWiMaxUnsubscribeDeviceStatusChange},
            {"device change", SIM_EVENT_DEVICE_CHANGE,
             [&a](ZarnDeviceID* d) { return a.ZarnWiMaxSubscribeDeviceInsertRemove(d, &HeldValue); },
             a.ZarnWiMaxUnsubscribeDeviceInsertRemove},
            {"network connect", SIM_EVENT_NETWORK_CONNECT,
             [&a](ZarnDeviceID* d) { return a.ZarnWiMaxSubscribeConnectToNetwork(d, &HeldValue); },
             a.ZarnWiMaxUnsubscribeConnectToNetwork},
            {"network disconnect", SIM_EVENT_NETWORK_DISCONNECT,
             [&a](ZarnDeviceID* d) { return a.ZarnWiMaxSubscribeDisconnectToNetwork(d, &HeldValue); },
             a.ZarnWiMaxUnsubscribeDisconnectToNetwork},
        };
    }

    void Fire(uint32_t kind) { ASSERT_EQ(sim.SimFireEvent(kind, 0, 2, 0), 0); }
    void AwaitIdle() { ASSERT_EQ(sim.SimWaitEvents(30000), 1) << "the modem did not hand its events over"; }

    Hold hold_;
};

// ---- Threads ------------------------------------------------------------------------------

// The four relayed callbacks run on the modem's thread (one thread for all
// of them, with the simulated modem), never on the host's; the
// power-management callback runs on the host's own thread, inside the export.
TEST_F(HostContractTest, RelayedCallbacksRunOnTheModemsThreadThePowerCallbackOnTheHosts) {
    for (const Kind& kind : EventKinds(api)) {
        ASSERT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_OK) << kind.name;
        Fire(kind.simKind);
    }
    AwaitIdle();
    ASSERT_EQ(api.ZarnWiMaxSubscribeControlPowerManagement(&device, &OnValue<Callback::Power>), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxControlPower(&device, ZARNWIMAX_POWER_ON), ZARNWIMAX_OK);

    std::vector<Received> events = recorder::Take();
    ASSERT_EQ(events.size(), 5u);
    const std::thread::id host = std::this_thread::get_id();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NE(events[i].thread, host);
        EXPECT_EQ(events[i].thread, events[0].thread) << "the simulated modem has one event thread";
    }
    EXPECT_EQ(events[4].callback, Callback::Power);
    EXPECT_EQ(events[4].thread, host);
}

// While a callback is held, the host's own thread goes on calling the
// adapter (the modem holds no lock over its callbacks); only the modem's
// later events wait behind the held one.
TEST_F(HostContractTest, AHeldCallbackHoldsOnlyTheModemsThread) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, &HeldStatus), ZARNWIMAX_OK);
    Fire(SIM_EVENT_STATUS_CHANGE);
    ASSERT_TRUE(hold_.entered.Wait());

    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceInsertRemove(&device, &OnValue<Callback::InsertRemoveA>), ZARNWIMAX_OK);
    Fire(SIM_EVENT_DEVICE_CHANGE);
    uint32_t status = 0, reserved = 0;
    PresetDeviceState(sim, 2);
    EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(&device, &status, &reserved), ZARNWIMAX_OK);
    EXPECT_EQ(status, ZARNWIMAX_DEVICE_STATUS_READY);
    EXPECT_EQ(api.ZarnWiMaxDeviceOpen(&device), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxAPIClose(&device), ZARNWIMAX_OK);
    OpenApi(kHostContext);
    EXPECT_EQ(recorder::Count(), 0u) << "the device change waits behind the held callback";
    EXPECT_FALSE(hold_.returned);

    hold_.release.Open();
    AwaitIdle();
    EXPECT_TRUE(hold_.returned);
    std::vector<Received> events = recorder::Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].callback, Callback::InsertRemoveA);
}

// What a callback may call: the adapter takes no lock over it, so a callback
// may read the device through the adapter, and end its own subscription.
TEST_F(HostContractTest, ACallbackMayCallTheAdapter) {
    static AdapterApi* api_;
    static ZarnDeviceID* device_;
    static ZarnResult statusResult, unsubscribeResult;
    static uint32_t readStatus;
    api_ = &api;
    device_ = &device;
    statusResult = unsubscribeResult = ZARNWIMAX_ERR_NOT_SUPPORTED;
    readStatus = 0;
    struct Reader {
        static void ZARNWIMAX_CALL OnStatus(ZarnDeviceID*, uint32_t, uint32_t, uint32_t) {
            uint32_t reserved = 0;
            statusResult = api_->ZarnWiMaxGetDeviceStatus(device_, &readStatus, &reserved);
            unsubscribeResult = api_->ZarnWiMaxUnsubscribeDeviceStatusChange(device_);
        }
    };
    PresetDeviceState(sim, 5);
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, &Reader::OnStatus), ZARNWIMAX_OK);
    sim.SimClearCalls();
    Deliver(SIM_EVENT_STATUS_CHANGE, 0, 5, 0);
    EXPECT_EQ(statusResult, ZARNWIMAX_OK);
    EXPECT_EQ(readStatus, ZARNWIMAX_DEVICE_STATUS_CONNECTED);
    EXPECT_EQ(unsubscribeResult, ZARNWIMAX_OK);
    EXPECT_EQ(sim.CallsOf("CMAPI_RegisterStatusChange"), std::vector<std::string>{"CMAPI_RegisterStatusChange(null,0)"});
    uint32_t dropped = sim.EventsDropped();
    Deliver(SIM_EVENT_STATUS_CHANGE, 0, 5, 0);
    EXPECT_EQ(sim.EventsDropped(), dropped + 1) << "unsubscribed from inside its own callback";
}

// ---- After an unsubscribe, ZarnWiMaxAPIClose, ZarnWiMaxSDKUninit ---------------------------

// An unsubscribe does not wait for a callback of its kind that is running:
// it returns while the callback is still inside, and the callback finishes
// afterwards.  The modem's events of that kind that it had not begun to
// hand over are dropped.
TEST_F(HostContractTest, AnUnsubscribeReturnsWhileItsCallbackStillRuns) {
    PresetDeviceState(sim, 5);
    for (const HeldKind& kind : HeldKinds()) {
        SCOPED_TRACE(kind.name);
        Hold hold;
        g_hold = &hold;
        ASSERT_EQ(kind.subscribe(&device), ZARNWIMAX_OK);
        Fire(kind.simKind);
        Fire(kind.simKind);  // queued behind the held one
        ASSERT_TRUE(hold.entered.Wait());
        uint32_t dropped = sim.EventsDropped();

        EXPECT_EQ(kind.unsubscribe(&device), ZARNWIMAX_OK);
        EXPECT_FALSE(hold.returned) << "the unsubscribe waited for the callback";
        hold.release.Open();
        AwaitIdle();
        EXPECT_TRUE(hold.returned);
        EXPECT_EQ(hold.calls, 1) << "the event queued behind reached no callback";
        EXPECT_EQ(sim.EventsDropped(), dropped + 1);
        g_hold = &hold_;
    }
}

// The connect and disconnect relays read the host's callback, then ask the
// modem for the device state, then call the callback.  An event whose state
// read is under way when the host unsubscribes, subscribes another callback
// or subscribes a null one still reaches the callback it read, which then
// starts after that export has returned.
TEST_F(HostContractTest, ANetworkCallbackMayStartAfterItsSubscriptionChanged) {
    struct Change {
        const char* what;
        ZarnResult expected;
        std::function<ZarnResult(const Kind&)> apply;
    };
    ZarnDeviceID* d = &device;
    const Change changes[] = {
        {"unsubscribed", ZARNWIMAX_OK, [d](const Kind& kind) { return kind.unsubscribe(d); }},
        {"replaced", ZARNWIMAX_OK, [d](const Kind& kind) { return kind.subscribe(d, Use::B); }},
        {"subscribed null", ZARNWIMAX_ERR_FAILED, [d](const Kind& kind) { return kind.subscribe(d, Use::Null); }},
    };
    PresetDeviceState(sim, 5);
    for (const Kind& kind : EventKinds(api)) {
        if (kind.simKind != SIM_EVENT_NETWORK_CONNECT && kind.simKind != SIM_EVENT_NETWORK_DISCONNECT) continue;
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + change.what);
            ASSERT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_OK);
            sim.SimClearCalls();
            ASSERT_EQ(sim.Act("slow CMAPI_GetDeviceStatusEx 600000 calls=1"), 0);
            Fire(kind.simKind);
            ASSERT_TRUE(Eventually([&] { return !sim.CallsOf("CMAPI_GetDeviceStatusEx").empty(); },
                                   "the relay asked for the device state"));

            EXPECT_EQ(change.apply(kind), change.expected);
            EXPECT_EQ(recorder::Count(), 0u) << "the relay is still waiting for the state";
            ASSERT_EQ(sim.Act("recover CMAPI_GetDeviceStatusEx"), 0);
            AwaitIdle();
            std::vector<Received> events = recorder::Take();
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].callback, kind.a) << "the callback the relay had read";
        }
    }
}

// ZarnWiMaxAPIClose ends no subscription: the events keep reaching the
// callbacks, with HostContext 0, and a callback running across it is not
// waited for.
TEST_F(HostContractTest, ApiCloseEndsNoSubscription) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, &HeldStatus), ZARNWIMAX_OK);
    Fire(SIM_EVENT_STATUS_CHANGE);
    ASSERT_TRUE(hold_.entered.Wait());
    EXPECT_EQ(api.ZarnWiMaxAPIClose(&device), ZARNWIMAX_OK);
    EXPECT_FALSE(hold_.returned);
    hold_.release.Open();
    AwaitIdle();
    EXPECT_TRUE(hold_.returned);

    PresetDeviceState(sim, 5);
    for (const Kind& kind : EventKinds(api)) {
        ASSERT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_OK) << kind.name;
        Fire(kind.simKind);
    }
    AwaitIdle();
    std::vector<Received> events = recorder::Take();
    ASSERT_EQ(events.size(), 4u);
    for (const Received& event : events) EXPECT_EQ(event.record.HostContext, 0u) << "the API is closed";
}

// ZarnWiMaxSDKUninit waits for a callback that is running (the simulated
// modem's Uninit ends its event thread and waits for it); no callback runs or
// starts once it has returned: the events still queued are dropped.
TEST_F(HostContractTest, SdkUninitWaitsForTheRunningCallbackAndNoneStartsAfterIt) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, &HeldStatus), ZARNWIMAX_OK);
    uint32_t delivered = sim.EventsDelivered();
    Fire(SIM_EVENT_STATUS_CHANGE);
    Fire(SIM_EVENT_STATUS_CHANGE);  // queued behind the held one
    ASSERT_TRUE(hold_.entered.Wait());
    std::atomic<bool> uninitReturned{false};
    bool uninitReturnedBeforeTheCallback = true;
    hold_.onReturn = [&] { uninitReturnedBeforeTheCallback = uninitReturned; };
    bool callbackReturnedBeforeUninit = false;
    std::thread host([&] {
        EXPECT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
        callbackReturnedBeforeUninit = hold_.returned;
        uninitReturned = true;
    });
    ASSERT_TRUE(Eventually([&] { return !sim.CallsOf("Uninit").empty(); }, "the modem's Uninit ran"));
    EXPECT_FALSE(uninitReturned) << "ZarnWiMaxSDKUninit returned while the callback was held";
    hold_.release.Open();
    host.join();
    EXPECT_TRUE(callbackReturnedBeforeUninit);
    EXPECT_FALSE(uninitReturnedBeforeTheCallback);
    EXPECT_EQ(sim.EventsDelivered(), delivered + 1) << "the second event never reached the adapter";
    EXPECT_EQ(hold_.calls, 1);
    EXPECT_EQ(sim.SimWaitEvents(0), 1) << "nothing is left queued";
}

// The adapter holds the vendor SDK's library from ZarnWiMaxSDKInit to
// ZarnWiMaxSDKUninit, which releases it.
TEST_F(HostContractTest, SdkUninitReleasesTheVendorLibrary) {
    const std::string vendor = hostkit::JoinPath(directory_, hostkit::kVendorFile);
    sim.SimShutdown();
    simLibrary_.Close();
    sim = SimControl{};
    EXPECT_TRUE(hostkit::Library::IsLoaded(vendor)) << "the adapter holds it";
    EXPECT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    EXPECT_FALSE(hostkit::Library::IsLoaded(vendor));
}

// The order that frees a host's callback context safely: unsubscribe, close
// the device and the API, ZarnWiMaxSDKUninit, then free.  Events keep coming until the unsubscribes;
// none reaches a callback after ZarnWiMaxSDKUninit has returned.
TEST_F(HostContractTest, UnsubscribeThenUninitThenFreeLeavesNoCallbackBehind) {
    struct Context {
        std::atomic<int> calls{0};
    };
    static std::atomic<Context*> context;
    static std::atomic<bool> freed;
    static std::atomic<int> afterFree;
    context = new Context;
    freed = false;
    afterFree = 0;
    struct Callbacks {
        static void Touch() {
            if (freed) ++afterFree;
            ++context.load()->calls;  // a late call reads freed memory: AddressSanitizer reports it
        }
        static void ZARNWIMAX_CALL Status(ZarnDeviceID*, uint32_t, uint32_t, uint32_t) { Touch(); }
        static void ZARNWIMAX_CALL Value(ZarnDeviceID*, uint32_t) { Touch(); }
    };
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, &Callbacks::Status), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceInsertRemove(&device, &Callbacks::Value), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxSubscribeConnectToNetwork(&device, &Callbacks::Value), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxSubscribeDisconnectToNetwork(&device, &Callbacks::Value), ZARNWIMAX_OK);
    PresetDeviceState(sim, 5);
    ASSERT_EQ(sim.SimFireBurst(400, 77), 400);
    ASSERT_TRUE(Eventually([&] { return context.load()->calls > 0; }, "events reach the callbacks"));

    EXPECT_EQ(api.ZarnWiMaxUnsubscribeDeviceStatusChange(&device), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxUnsubscribeDeviceInsertRemove(&device), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxUnsubscribeConnectToNetwork(&device), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxUnsubscribeDisconnectToNetwork(&device), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxDeviceClose(&device), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxAPIClose(&device), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    freed = true;
    delete context.load();
    EXPECT_EQ(sim.SimWaitEvents(0), 1) << "nothing is left queued";
    Unload();  // the adapter goes too
    EXPECT_EQ(afterFree, 0);
}

// ---- Device status, connect callback and connection time ----------------------------------

constexpr char kWorld[] =
    "drift 0\n"
    "connect-delay 20\n"
    "disconnect-delay 20\n"
    "station 3C-A1-0F-00-30-01 rssi=-60 cinr=25 frequency=2500000 preamble=1\n";

class ModemContractTest : public HostContractTest {
protected:
    void Load(const std::string& scenario) {
        std::string error;
        ASSERT_EQ(sim.LoadScenario(scenario, 1, &error), 0) << error;
        api.ZarnSetLog(0, ZARNWIMAX_LOG_SINK_DEBUGGER);  // the log would only slow the polling down
        ASSERT_EQ(api.ZarnWiMaxDeviceOpen(&device), ZARNWIMAX_OK);
    }
    uint32_t Status() {
        uint32_t status = 0xFFFF, reserved = 0;
        EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(&device, &status, &reserved), ZARNWIMAX_OK);
        return status;
    }
    ZarnLinkStatistics Statistics() {
        ZarnLinkStatistics stats{};
        EXPECT_EQ(api.ZarnWiMaxGetStatistics(&device, &stats), ZARNWIMAX_OK);
        return stats;
    }
    size_t ConnectCallbacks() {
        for (const Received& event : recorder::Take()) connects_ += event.callback == Callback::ConnectA ? 1 : 0;
        return connects_;
    }
    size_t connects_ = 0;
};

// The device status reads "connected" as soon as the modem is, which may be
// before the connect callback has arrived; the connection time of the
// statistics is stamped by the connect callback's relay, so until then it
// still counts from the connection before (0 before the first).
TEST_F(ModemContractTest, TheStatusReadsConnectedBeforeTheConnectCallbackStampsTheTime) {
    Load(kWorld);
    ASSERT_EQ(api.ZarnWiMaxSubscribeConnectToNetwork(&device, &OnValue<Callback::ConnectA>), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, &HeldStatus), ZARNWIMAX_OK);
    hold_.holds = [](uint32_t status) { return status == ZARNWIMAX_DEVICE_STATUS_CONNECTING; };
    const std::u16string harbor = U16("Harbor Link");
    uint32_t before = 0;  // the connection time before the callback, each round

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("connection " + std::to_string(round));
        // The "connecting" status callback holds the modem's thread, and the
        // connect event waits behind it.
        ASSERT_EQ(api.ZarnWiMaxConnectToNetwork(&device, harbor.c_str()), ZARNWIMAX_OK);
        ASSERT_TRUE(hold_.entered.Wait());
        ASSERT_TRUE(Eventually([&] { return Status() == ZARNWIMAX_DEVICE_STATUS_CONNECTED; }, "status connected"));
        EXPECT_EQ(ConnectCallbacks(), static_cast<size_t>(round - 1)) << "no connect callback yet";
        before = Statistics().ConnectedTime;
        if (round == 1) {
            EXPECT_EQ(before, 0u) << "no connection has been stamped";
        } else {
            EXPECT_GE(before, 2u) << "still counting from the first connection";
        }

        hold_.release.Open();
        ASSERT_TRUE(Eventually([&] { return ConnectCallbacks() == static_cast<size_t>(round); }, "connect callback"));
        uint32_t after = Statistics().ConnectedTime;
        if (round == 2) {
            EXPECT_LT(after, before) << "counting from this connection";
        }

        ASSERT_EQ(api.ZarnWiMaxDisconnectFromNetwork(&device), ZARNWIMAX_OK);
        ASSERT_TRUE(Eventually([&] { return Status() == ZARNWIMAX_DEVICE_STATUS_READY; }, "status ready"));
        AwaitIdle();
        // The next round's hold; the first connection's count grows past 2 s.
        hold_.Rearm();
        if (round == 1) {
            ASSERT_TRUE(Eventually([&] { return Statistics().ConnectedTime >= 2; }, "two seconds"));
        }
    }
}

// ---- The device name and addresses ----------------------------------------------------------

std::string Mac(const uint8_t* b) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

// The simulated modem names the machine's loopback adapter as its network
// adapter ("lo"), so the addresses are the loopback adapter's; the modem's
// own MAC address comes from the device information.  A name that no
// adapter of the machine carries gives no addresses.
TEST_F(ModemContractTest, TheDeviceNameChoosesTheAddresses) {
    struct Case {
        const char* scenario;
        const char* name;
        const char* ip;
        const char* mask;
        ZarnResult linkSpeedResult;
    };
    const Case cases[] = {
        {"", "lo", "127.0.0.1", "255.0.0.0", ZARNWIMAX_OK},
        {"device-name zarn-no-such-adapter\n", "zarn-no-such-adapter", "0.0.0.0", "0.0.0.0", ZARNWIMAX_ERR_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.scenario);
        ZarnDeviceListEntry list[4] = {};
        uint32_t count = 4;
        ASSERT_EQ(api.ZarnWiMaxGetListDevice(&device, list, &count), ZARNWIMAX_OK);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(Text(list[0].DeviceName), c.name);

        ZarnIPInfo ip{};
        ASSERT_EQ(api.ZarnWiMaxGetIPInfo(&device, &ip), ZARNWIMAX_OK);
        EXPECT_STREQ(ip.IpAddress, c.ip);
        EXPECT_STREQ(ip.SubnetMask, c.mask);
        EXPECT_STREQ(ip.Gateway, "0.0.0.0");
        EXPECT_STREQ(ip.DhcpServer, "0.0.0.0");
        EXPECT_EQ(Mac(ip.MacAddress), "00-00-00-00-00-00") << "the loopback adapter has no hardware address";

        uint32_t speed = 7;
        EXPECT_EQ(api.ZarnWiMaxGetLinkSpeed(&device, &speed), c.linkSpeedResult);
        EXPECT_EQ(speed, 0u) << "no bit rate";
        EXPECT_EQ(Statistics().LinkSpeed, 1000000u) << "the default of 100 Mbit/s, divided by 100";

        ZarnDeviceInfo info{};
        ASSERT_EQ(api.ZarnWiMaxGetDeviceInformation(&device, &info), ZARNWIMAX_OK);
        EXPECT_EQ(Mac(info.MacAddress), "00-16-E3-5A-20-01") << "the modem's own MAC address";
    }
}

}  // namespace
