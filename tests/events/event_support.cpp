/*
 * Collects what the host callbacks receive, answers what the tests expect of them, and lets the
 * tests drive the four event kinds through one interface. Callbacks append to a single
 * process-wide list, often from the modem's thread, and a test empties it from its own, so the
 * list is touched under one lock. A test fires events, waits until the modem has handed them over
 * and only then takes the list; taken earlier, it may be incomplete. The vendor's device state and
 * its failures are set in the simulator, where the relays read them.
 */
#include "event_support.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "vendor_records.h"

namespace recorder {
namespace {
// Guards g_received only. The probe is atomic, so Record can read it without the lock.
std::mutex g_lock;
std::vector<Received> g_received;
std::atomic<int64_t (*)()> g_probe{nullptr};
}  // namespace

void Reset() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_received.clear();
}

std::vector<Received> Take() {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<Received> out;
    // Swapping under the lock empties the list in the same step: an event recorded meanwhile lands
    // in this batch or the next, never in both.
    out.swap(g_received);
    return out;
}

size_t Count() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_received.size();
}

void SetProbe(int64_t (*probe)()) { g_probe.store(probe); }

void Record(Callback callback, const ZarnDeviceID* device, uint32_t value, uint32_t reserved, uint32_t detail) {
    Received event;
    event.callback = callback;
    event.address = device;
    event.hasRecord = device != nullptr;
    // Copied while the callback runs, because tests look at the fields after it has returned.
    if (device) event.record = *device;
    event.value = value;
    event.reserved = reserved;
    event.detail = detail;
    event.thread = std::this_thread::get_id();
    // Loaded once, so a probe reset meanwhile cannot turn into a null call. It runs before the
    // lock is taken: the mutex is not recursive, and a probe that used the recorder would
    // otherwise deadlock.
    if (auto probe = g_probe.load()) event.probe = probe();
    std::lock_guard<std::mutex> guard(g_lock);
    g_received.push_back(event);
}

}  // namespace recorder

// Keep the largest value last in each table: Lookup falls back on the position, not on the value.
const std::vector<Translation> kStatusTable = {
    {0, 0}, {1, 1}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 10}, {7, 10}, {14, 10}, {0x80000000u, 10}, {0xFFFFFFFFu, 10},
};
// Lists both ends of each range, so a boundary moved by one shows up: 4 gives 1 but 5 gives 5.
const std::vector<Translation> kDetailTable = {
    {0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1},  {5, 5},  {6, 5},           {7, 5},
    {8, 7}, {9, 7}, {10, 7}, {11, 0}, {14, 0}, {0x80000000u, 0}, {0xFFFFFFFFu, 0},
};
const std::vector<Translation> kInsertRemoveTable = {
    {1, 0}, {0, 1}, {2, 1}, {0xFFFFFFFFu, 1},
};

namespace {
// Values a table does not list translate as its "any other" entry, which
// every table lists through its largest value.
uint32_t Lookup(const std::vector<Translation>& table, uint32_t vendor) {
    for (const Translation& t : table) {
        if (t.vendor == vendor) return t.host;
    }
    // State 9, for example, matches no entry and gets 10 from the last one. The table must not be
    // empty.
    return table.back().host;
}
}  // namespace

uint32_t ExpectedStatus(uint32_t state) { return Lookup(kStatusTable, state); }
uint32_t ExpectedDetail(uint32_t detail) { return Lookup(kDetailTable, detail); }
uint32_t ExpectedInsertRemoveFlag(uint32_t value) { return Lookup(kInsertRemoveTable, value); }

void PresetDeviceState(SimControl& sim, uint32_t state) {
    VendorDeviceStatus status{};
    status.DeviceState = state;
    sim.Preset("CMAPI_GetDeviceStatusEx", status);
}

void ArrangeStateRead(SimControl& sim, const StateRead& read) {
    // The state is set even when the read is to fail, so a relay that used it regardless would
    // report a different value.
    PresetDeviceState(sim, read.deviceState);
    if (read.vendorResult) sim.SimSetResult("CMAPI_GetDeviceStatusEx", read.vendorResult);
    if (read.missing) {
        EXPECT_EQ(sim.SimSetMissing("CMAPI_GetDeviceStatusEx", 1), 0);
    }
}

void RestoreStateRead(SimControl& sim) {
    sim.SimClearResult("CMAPI_GetDeviceStatusEx");
    EXPECT_EQ(sim.SimSetMissing("CMAPI_GetDeviceStatusEx", 0), 0);
}

namespace {

// Template deduction cannot see through the nested type, so MakeKind takes Cb from the subscribe
// export alone and the two callbacks just convert to it.
template <typename T>
struct Same {
    using type = T;
};

template <typename Cb>
Kind MakeKind(const char* name, uint32_t simKind, const char* registration, Callback a, Callback b,
              ZarnResult(ZARNWIMAX_CALL* subscribe)(ZarnDeviceID*, Cb),
              ZarnResult(ZARNWIMAX_CALL* unsubscribe)(ZarnDeviceID*), typename Same<Cb>::type callbackA,
              typename Same<Cb>::type callbackB) {
    Kind kind{name, simKind, registration, a, b, nullptr, unsubscribe};
    // Captures by value, since the kind outlives this call.
    kind.subscribe = [=](ZarnDeviceID* device, Use use) {
        return subscribe(device, use == Use::A ? callbackA : use == Use::B ? callbackB : nullptr);
    };
    return kind;
}

}  // namespace

// Tests rely on the status change coming first. The export pointers are copied out of api.
std::vector<Kind> EventKinds(const AdapterApi& api) {
    using recorder::OnStatus;
    using recorder::OnValue;
    return {
        MakeKind("status change", SIM_EVENT_STATUS_CHANGE, "CMAPI_RegisterStatusChange", Callback::StatusA,
                 Callback::StatusB, api.ZarnWiMaxSubscribeDeviceStatusChange,
                 api.ZarnWiMaxUnsubscribeDeviceStatusChange, &OnStatus<Callback::StatusA>,
                 &OnStatus<Callback::StatusB>),
        MakeKind("device change", SIM_EVENT_DEVICE_CHANGE, "CMAPI_RegisterDeviceChange", Callback::InsertRemoveA,
                 Callback::InsertRemoveB, api.ZarnWiMaxSubscribeDeviceInsertRemove,
                 api.ZarnWiMaxUnsubscribeDeviceInsertRemove, &OnValue<Callback::InsertRemoveA>,
                 &OnValue<Callback::InsertRemoveB>),
        MakeKind("network connect", SIM_EVENT_NETWORK_CONNECT, "CMAPI_RegisterNetworkConnect", Callback::ConnectA,
                 Callback::ConnectB, api.ZarnWiMaxSubscribeConnectToNetwork, api.ZarnWiMaxUnsubscribeConnectToNetwork,
                 &OnValue<Callback::ConnectA>, &OnValue<Callback::ConnectB>),
        MakeKind("network disconnect", SIM_EVENT_NETWORK_DISCONNECT, "CMAPI_RegisterNetworkDisconnect",
                 Callback::DisconnectA, Callback::DisconnectB, api.ZarnWiMaxSubscribeDisconnectToNetwork,
                 api.ZarnWiMaxUnsubscribeDisconnectToNetwork, &OnValue<Callback::DisconnectA>,
                 &OnValue<Callback::DisconnectB>),
    };
}

::testing::AssertionResult Eventually(const std::function<bool()>& done, const std::string& what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        // Checked only after done has failed, so the condition is asked at least once.
        if (std::chrono::steady_clock::now() > deadline) return ::testing::AssertionFailure() << "never: " << what;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ::testing::AssertionSuccess();
}

void EventTestBase::SetUp() {
    AdapterTest::SetUp();
    recorder::Reset();
    InitSdk();
    OpenApi(hostContext_);
    // Initialising and opening leave calls and log lines behind; both are cleared last so that a
    // test sees only its own.
    sim.SimClearCalls();
    Log();
}

void EventTestBase::Deliver(uint32_t kind, uint32_t deviceIndex, uint32_t a, uint32_t b) {
    // A failed assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(sim.SimFireEvent(kind, deviceIndex, a, b), 0);
    ASSERT_EQ(sim.SimWaitEvents(10000), 1) << "the event was not handed over";
}
