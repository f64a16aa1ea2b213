// Event subscriptions and the relaying of the modem's events to the host's
// callbacks, as a host sees them: events come from the simulated modem's own
// thread.
#include <chrono>
#include <cstring>
#include <thread>

#include "adapter_test.h"
#include "event_support.h"

namespace {

using recorder::OnStatus;
using recorder::OnValue;

// Nonzero, so it can be told from the 0 that a closed API puts into the record.
constexpr uint32_t kHostContext = 0x600DF00D;
constexpr uint32_t kSdkVersion = 0x0106;  // the simulated SDK is 1.6

// Each test starts with the API open and no subscription, and builds its kinds from the exports.
// Tests that check calls or log lines exactly must first clear what their own preparation left
// there.
class EventTest : public EventTestBase {
protected:
    EventTest() : EventTestBase(kHostContext) {}

    std::vector<Kind> Kinds() { return EventKinds(api); }

    // Subscribing and unsubscribing both fail, each after the not-found line
    // of the kind's registration function.
    void ExpectRegistrationNotFound(const Kind& kind) {
        // Looked for as a run within the log, since the export's enter and leave lines surround
        // it.
        std::string notFound = "function name " + std::string(kind.registration) + " not found.\r\n";
        EXPECT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_ERR_FAILED);
        EXPECT_TRUE(ContainsRun(LogMessages(), {notFound}));
        // The failed subscription has still recorded its callback, so unsubscribing has something
        // to undo and fails on the lookup as well.
        EXPECT_EQ(kind.unsubscribe(&device), ZARNWIMAX_ERR_FAILED);
        EXPECT_TRUE(ContainsRun(LogMessages(), {notFound}));
    }

    // Gives the callbacks in the order they ran and empties the recorder, so a later call reports
    // only newer events. Wait for the modem before calling it.
    std::vector<Callback> CallbacksTaken() {
        std::vector<Callback> out;
        for (const Received& event : recorder::Take()) out.push_back(event.callback);
        return out;
    }
};

// ---- Translation -----------------------------------------------------------

// Releasing the adapter ends the modem's event thread while an event is
// still due: the event is never delivered, and the thread ends cleanly
// (it waits on the due time of an event that the release removes).
TEST_F(EventTest, ReleaseWithAnEventStillDueEndsTheModemsThreadCleanly) {
    // A copy, because the vector that Kinds returns is gone at the end of this statement.
    Kind status = Kinds()[0];
    ASSERT_EQ(status.subscribe(&device, Use::A), ZARNWIMAX_OK);
    uint32_t deliveredBefore = sim.EventsDelivered();
    // Due in 2000 ms: after the 100 ms pause below, the release comes about 1900 ms before the
    // event would be handed over.
    ASSERT_EQ(sim.SimFireEventAfter(2000, status.simKind, 0, 2, 0), 0);
    // Time for the modem's thread to start waiting for the event.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    // The limit of 5000 ms is longer than the event's remaining delay, so an event that survived
    // the release would have been delivered by now and would show in the two checks below.
    EXPECT_EQ(sim.SimWaitEvents(5000), 1) << "nothing left queued";
    EXPECT_EQ(sim.EventsDelivered(), deliveredBefore);
    EXPECT_EQ(recorder::Count(), 0u);
}

// One wait serves all the events. They are recorded in the order they were fired, which is what
// lets the checks pair each event with its table entry by index.
TEST_F(EventTest, StatusEventsTranslateStateAndDetail) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, &OnStatus<Callback::StatusA>), ZARNWIMAX_OK);
    for (const Translation& t : kStatusTable) ASSERT_EQ(sim.SimFireEvent(SIM_EVENT_STATUS_CHANGE, 0, t.vendor, 0), 0);
    // The state stays at 5, which the host sees as 7, so only the detail varies; the loop above
    // varies the state with detail 0.
    for (const Translation& t : kDetailTable) ASSERT_EQ(sim.SimFireEvent(SIM_EVENT_STATUS_CHANGE, 0, 5, t.vendor), 0);
    ASSERT_EQ(sim.SimWaitEvents(10000), 1);

    std::vector<Received> events = recorder::Take();
    // Must stop the test on a mismatch, since the loops below index into the list.
    ASSERT_EQ(events.size(), kStatusTable.size() + kDetailTable.size());
    for (size_t i = 0; i < kStatusTable.size(); ++i) {
        SCOPED_TRACE("State " + std::to_string(kStatusTable[i].vendor));
        EXPECT_EQ(events[i].value, kStatusTable[i].host);
        EXPECT_EQ(events[i].reserved, 0u);
        EXPECT_EQ(events[i].detail, 0u);
    }
    for (size_t i = 0; i < kDetailTable.size(); ++i) {
        // The detail events follow the 11 state events: entry 3, which turns Detail 3 into 1, is
        // event 14.
        const Received& event = events[kStatusTable.size() + i];
        SCOPED_TRACE("Detail " + std::to_string(kDetailTable[i].vendor));
        EXPECT_EQ(event.value, 7u);
        EXPECT_EQ(event.reserved, 0u);
        EXPECT_EQ(event.detail, kDetailTable[i].host);
    }
}

// Only 1 becomes 0; the values 0, 2 and 0xFFFFFFFF all become 1, so the flag is not a plain copy
// of the vendor's value.
TEST_F(EventTest, DeviceChangeReportsZeroOnlyForTheValueOne) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceInsertRemove(&device, &OnValue<Callback::InsertRemoveA>), ZARNWIMAX_OK);
    for (const Translation& t : kInsertRemoveTable) {
        ASSERT_EQ(sim.SimFireEvent(SIM_EVENT_DEVICE_CHANGE, 0, t.vendor, 0), 0);
    }
    ASSERT_EQ(sim.SimWaitEvents(10000), 1);
    std::vector<Received> events = recorder::Take();
    ASSERT_EQ(events.size(), kInsertRemoveTable.size());
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].value, kInsertRemoveTable[i].host) << "value " << kInsertRemoveTable[i].vendor;
    }
}

// Connect and disconnect relays follow the same rule: the result tells how the state read went,
// not which event came. State 3 read successfully gives 1, but the same state with vendor result 3
// gives 0, as does state 5.
TEST_F(EventTest, NetworkEventsReportOneOnlyWhenTheStateWasReadAndIsNotConnected) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeConnectToNetwork(&device, &OnValue<Callback::ConnectA>), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxSubscribeDisconnectToNetwork(&device, &OnValue<Callback::DisconnectA>), ZARNWIMAX_OK);
    // Drops the lines of the two subscriptions, because the log is compared whole further down.
    Log();
    struct Case {
        const char* what;
        StateRead read;
        uint32_t expected;
        std::vector<std::string> lines;
    };
    // Each case gives the state, the vendor's result and whether the function is missing, then the
    // value for the host and the relay's log lines. A missing function is logged as return value
    // 12, a failing one with the vendor's own code, yet the host gets 0 for both.
    const Case cases[] = {
        {"connected", {5, 0, false}, 0, {"__ZARNWIMAX_RETURN Return value = [0] \r\n"}},
        {"not connected", {3, 0, false}, 1, {"__ZARNWIMAX_RETURN Return value = [0] \r\n"}},
        {"idle", {0, 0, false}, 1, {"__ZARNWIMAX_RETURN Return value = [0] \r\n"}},
        {"read fails", {3, 3, false}, 0, {"__ZARNWIMAX_RETURN Return value = [3] \r\n"}},
        {"read missing", {3, 0, true}, 0,
         {"function name CMAPI_GetDeviceStatusEx not found.\r\n", "__ZARNWIMAX_RETURN Return value = [12] \r\n"}},
    };
    for (const Case& c : cases) {
        for (uint32_t kind : {SIM_EVENT_NETWORK_CONNECT, SIM_EVENT_NETWORK_DISCONNECT}) {
            SCOPED_TRACE(std::string(c.what) + (kind == SIM_EVENT_NETWORK_CONNECT ? ", connect" : ", disconnect"));
            // Has to come before the event is fired: the relay reads the state on the modem's
            // thread while handing the event over.
            ArrangeStateRead(sim, c.read);
            Deliver(kind, 0);
            std::vector<Received> events = recorder::Take();
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].callback,
                      kind == SIM_EVENT_NETWORK_CONNECT ? Callback::ConnectA : Callback::DisconnectA);
            EXPECT_EQ(events[0].value, c.expected);
            EXPECT_EQ(LogMessages(), c.lines);
            // ArrangeStateRead sets failures but never clears them, so without this a failed or
            // missing read would carry over into the next round.
            RestoreStateRead(sim);
        }
    }
}

// ---- The record handed to callbacks ----------------------------------------

TEST_F(EventTest, EveryCallbackGetsAFreshRecordOnTheModemsThread) {
    for (const Kind& kind : Kinds()) ASSERT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_OK) << kind.name;
    PresetDeviceState(sim, 5);
    sim.SimClearCalls();
    // Index 0x105 is 261. The record has one byte for it and shows 5, while the vendor is asked
    // about the full 261, so the two checks below expect different numbers for the same event.
    for (const Kind& kind : Kinds()) ASSERT_EQ(sim.SimFireEvent(kind.simKind, 0x105, 1, 1), 0);
    ASSERT_EQ(sim.SimWaitEvents(10000), 1);

    std::vector<Received> events = recorder::Take();
    ASSERT_EQ(events.size(), 4u);
    // The checks are the same for every kind, so the order in which the four callbacks ran does
    // not matter here.
    for (const Received& event : events) {
        ASSERT_TRUE(event.hasRecord);
        const ZarnDeviceID& r = event.record;
        EXPECT_EQ(r.StructureSize, 28u);
        EXPECT_EQ(r.Reserved1, 0u);
        EXPECT_EQ(r.Reserved2, 0u);
        EXPECT_EQ(r.DeviceIndex, 5) << "the low 8 bits of the event's device index";
        // The bitwise OR is 0 only if all three padding bytes are 0.
        EXPECT_EQ(r.Padding[0] | r.Padding[1] | r.Padding[2], 0);
        EXPECT_EQ(r.SdkVersion, kSdkVersion);
        EXPECT_EQ(r.Reserved3, 1u);
        EXPECT_EQ(r.HostContext, kHostContext);
        EXPECT_NE(event.address, &device) << "the host's own record is not handed out";
        EXPECT_NE(event.thread, std::this_thread::get_id()) << "relays run on the modem's thread";
    }
    // The network relays ask for the state of the event's own device index.
    EXPECT_EQ(sim.CallsOf("CMAPI_GetDeviceStatusEx"),
              (std::vector<std::string>{"CMAPI_GetDeviceStatusEx(261,ptr)", "CMAPI_GetDeviceStatusEx(261,ptr)"}));
}

TEST_F(EventTest, TheRecordFollowsTheOpenRecordOfTheMoment) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceInsertRemove(&device, &OnValue<Callback::InsertRemoveA>), ZARNWIMAX_OK);
    // Closing leaves the subscription in place: the next event still reaches the callback, with a
    // host context of 0.
    ASSERT_EQ(api.ZarnWiMaxAPIClose(&device), ZARNWIMAX_OK);
    Deliver(SIM_EVENT_DEVICE_CHANGE, 3, 1);
    // Has to be set before the API is opened, because opening reads the version. The modem keeps
    // the major number in the low byte and the record in the high one, so 0x0902 shows up as
    // 0x0209.
    sim.SimSetResult("CMAPI_GetVersion", 0x0902);  // major 2, minor 9
    OpenApi(0xABCD1234);
    Deliver(SIM_EVENT_DEVICE_CHANGE, 4, 1);

    std::vector<Received> events = recorder::Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].record.HostContext, 0u) << "closing the API clears the open record";
    // The device index comes from the event, not from the open record, so it is right even while
    // the API is closed.
    EXPECT_EQ(events[0].record.DeviceIndex, 3);
    EXPECT_EQ(events[1].record.HostContext, 0xABCD1234u);
    EXPECT_EQ(events[1].record.SdkVersion, 0x0209u);
    EXPECT_EQ(events[1].record.DeviceIndex, 4);
}

TEST_F(EventTest, EventsWithoutAVendorRecordAreDropped) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, &OnStatus<Callback::StatusA>), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceInsertRemove(&device, &OnValue<Callback::InsertRemoveA>), ZARNWIMAX_OK);
    uint32_t delivered = sim.EventsDelivered();
    // The flag is combined with the kind, so the usual relay runs but is handed no record.
    Deliver(SIM_EVENT_STATUS_CHANGE | SIM_EVENT_WITHOUT_RECORD, 0, 1, 1);
    Deliver(SIM_EVENT_DEVICE_CHANGE | SIM_EVENT_WITHOUT_RECORD, 0, 1);
    EXPECT_EQ(sim.EventsDelivered(), delivered + 2) << "both reached the relays";
    EXPECT_EQ(recorder::Count(), 0u);
    // An ordinary event still gets through afterwards, so dropping one does not end the
    // subscription.
    Deliver(SIM_EVENT_STATUS_CHANGE, 0, 1, 1);
    EXPECT_EQ(CallbacksTaken(), std::vector<Callback>{Callback::StatusA});
}

TEST_F(EventTest, EventsQueuedWithADelayArriveWhenDue) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceInsertRemove(&device, &OnValue<Callback::InsertRemoveA>), ZARNWIMAX_OK);
    // Fired first but due 300 ms later, so the event for device 2 overtakes it. The wait covers
    // delayed events too, which is why both are in the list afterwards.
    ASSERT_EQ(sim.SimFireEventAfter(300, SIM_EVENT_DEVICE_CHANGE, 1, 1, 0), 0);
    ASSERT_EQ(sim.SimFireEvent(SIM_EVENT_DEVICE_CHANGE, 2, 1, 0), 0);
    ASSERT_EQ(sim.SimWaitEvents(10000), 1);
    std::vector<Received> events = recorder::Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].record.DeviceIndex, 2);
    EXPECT_EQ(events[1].record.DeviceIndex, 1);
}

// ---- Subscribing and unsubscribing -----------------------------------------

TEST_F(EventTest, SubscriptionExportsLogOnlyTheirEnterAndLeaveLines) {
    ZarnDeviceID* d = &device;
    AdapterApi& a = api;
    // The order matters: each unsubscription comes after its subscription, since without a
    // recorded callback it would fail instead of returning OK. The tag is the name written to the
    // log, which for the driver installation export differs from the name it is called by.
    const std::vector<std::pair<std::string, std::function<ZarnResult()>>> cases = {
        {"ZarnWiMaxSubscribeDeviceStatusChange",
         [&] { return a.ZarnWiMaxSubscribeDeviceStatusChange(d, &OnStatus<Callback::StatusA>); }},
        {"ZarnWiMaxSubscribeDeviceInsertRemove",
         [&] { return a.ZarnWiMaxSubscribeDeviceInsertRemove(d, &OnValue<Callback::InsertRemoveA>); }},
        {"ZarnWiMaxSubscribeConnectToNetwork",
         [&] { return a.ZarnWiMaxSubscribeConnectToNetwork(d, &OnValue<Callback::ConnectA>); }},
        {"ZarnWiMaxSubscribeDisconnectToNetwork",
         [&] { return a.ZarnWiMaxSubscribeDisconnectToNetwork(d, &OnValue<Callback::DisconnectA>); }},
        {"ZarnWiMaxSubscribeControlPowerManagement",
         [&] { return a.ZarnWiMaxSubscribeControlPowerManagement(d, &OnValue<Callback::Power>); }},
        {"ZarnWiMaxSDKSubscribeDeviceInstallUninstallStatusChange",
         [&] { return a.ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange(nullptr); }},
        {"ZarnWiMaxUnsubscribeDeviceStatusChange", [&] { return a.ZarnWiMaxUnsubscribeDeviceStatusChange(d); }},
        {"ZarnWiMaxUnsubscribeDeviceInsertRemove", [&] { return a.ZarnWiMaxUnsubscribeDeviceInsertRemove(d); }},
        {"ZarnWiMaxUnsubscribeConnectToNetwork", [&] { return a.ZarnWiMaxUnsubscribeConnectToNetwork(d); }},
        {"ZarnWiMaxUnsubscribeDisconnectToNetwork", [&] { return a.ZarnWiMaxUnsubscribeDisconnectToNetwork(d); }},
        {"ZarnWiMaxUnsubscribeControlPowerManagement",
         [&] { return a.ZarnWiMaxUnsubscribeControlPowerManagement(d); }},
    };
    for (const auto& [tag, call] : cases) {
        EXPECT_EQ(call(), ZARNWIMAX_OK) << tag;
        // Compared whole after each call, so an extra line, such as one about the vendor's
        // registration, fails the case.
        EXPECT_EQ(LogMessages(),
                  (std::vector<std::string>{Enter(tag), Leave(tag)}));
    }
}

TEST_F(EventTest, SubscribingWithANullDeviceIsRefusedAndKeepsTheCallback) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_OK);
        sim.SimClearCalls();
        // A null device is checked before the callback: with both null the answer is still the
        // invalid parameter error, not the failure that a null callback gives for a valid device.
        EXPECT_EQ(kind.subscribe(nullptr, Use::B), ZARNWIMAX_ERR_INVALID_PARAM);
        EXPECT_EQ(kind.subscribe(nullptr, Use::Null), ZARNWIMAX_ERR_INVALID_PARAM);
        EXPECT_EQ(kind.unsubscribe(nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
        EXPECT_TRUE(sim.Calls().empty());
        Deliver(kind.simKind, 0);
        // Callback A still answers, so neither the refused subscriptions nor the refused
        // unsubscription touched what was recorded.
        EXPECT_EQ(CallbacksTaken(), std::vector<Callback>{kind.a});
    }
}

TEST_F(EventTest, SubscribingWithANullCallbackFailsAndSilencesTheKind) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_OK);
        sim.SimClearCalls();
        // Reports a failure, yet it does take effect: the null replaces the recorded callback, and
        // events stop reaching the host.
        EXPECT_EQ(kind.subscribe(&device, Use::Null), ZARNWIMAX_ERR_FAILED);
        EXPECT_TRUE(sim.Calls().empty()) << "the vendor is not involved";
        // The earlier registration stands: the relay runs and drops the event.
        uint32_t delivered = sim.EventsDelivered();
        Deliver(kind.simKind, 0);
        // Counted as delivered, not dropped: the modem did call the relay, and it was the relay
        // that discarded the event.
        EXPECT_EQ(sim.EventsDelivered(), delivered + 1);
        EXPECT_EQ(recorder::Count(), 0u);
        // Matters for the two network kinds, whose relays otherwise read the device state for each
        // event. They look for a callback first.
        EXPECT_TRUE(sim.CallsOf("CMAPI_GetDeviceStatusEx").empty()) << "nothing is read for a dropped event";
        // With nothing recorded there is nothing to unsubscribe.
        EXPECT_EQ(kind.unsubscribe(&device), ZARNWIMAX_ERR_FAILED);
    }
}

TEST_F(EventTest, EachSubscriptionRegistersTheRelayAndReplacesTheCallback) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        // The simulator logs a registration with a relay as (ptr,0); taking it away is the same
        // function called with null, logged as (null,0).
        std::string registration = std::string(kind.registration) + "(ptr,0)";
        sim.SimClearCalls();
        ASSERT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_OK);
        EXPECT_EQ(sim.Calls(), std::vector<std::string>{registration});
        Deliver(kind.simKind, 0);
        EXPECT_EQ(CallbacksTaken(), std::vector<Callback>{kind.a});

        sim.SimClearCalls();
        ASSERT_EQ(kind.subscribe(&device, Use::B), ZARNWIMAX_OK);
        // Just one call: the old registration is not taken away first, and the relay is registered
        // again although it already was.
        EXPECT_EQ(sim.Calls(), std::vector<std::string>{registration}) << "registered again";
        Deliver(kind.simKind, 0);
        EXPECT_EQ(CallbacksTaken(), std::vector<Callback>{kind.b});
    }
}

// Setup cleared the call log and nothing here reaches the vendor, so the log can stay uncleared
// from one kind to the next.
TEST_F(EventTest, UnsubscribingWithoutASubscriptionFailsWithoutTheVendor) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(kind.unsubscribe(&device), ZARNWIMAX_ERR_FAILED);
        EXPECT_TRUE(sim.Calls().empty());
    }
}

TEST_F(EventTest, UnsubscribingTwiceAfterOneSubscriptionUnregistersBothTimes) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        sim.SimClearCalls();
        ASSERT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_OK);
        EXPECT_EQ(kind.unsubscribe(&device), ZARNWIMAX_OK);
        // Succeeds again because unsubscribing leaves the callback recorded; only a null
        // subscription or another initialisation clears it in these tests.
        EXPECT_EQ(kind.unsubscribe(&device), ZARNWIMAX_OK);
        std::string name = kind.registration;
        EXPECT_EQ(sim.Calls(), (std::vector<std::string>{name + "(ptr,0)", name + "(null,0)", name + "(null,0)"}));
        // The modem no longer calls the relay.
        uint32_t dropped = sim.EventsDropped();
        Deliver(kind.simKind, 0);
        // Dropped by the modem itself, since no relay is registered. With a relay that found no
        // callback it would count as delivered.
        EXPECT_EQ(sim.EventsDropped(), dropped + 1);
        EXPECT_EQ(recorder::Count(), 0u);
        // A new subscription brings the events back.
        ASSERT_EQ(kind.subscribe(&device, Use::B), ZARNWIMAX_OK);
        Deliver(kind.simKind, 0);
        EXPECT_EQ(CallbacksTaken(), std::vector<Callback>{kind.b});
    }
}

TEST_F(EventTest, AFailingRegistrationGoesUnnoticed) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        // Makes the vendor's registration function answer with failure 3. The subscription below
        // returns OK all the same, so a host cannot learn of the refusal from the result.
        sim.SimSetResult(kind.registration, 3);
        EXPECT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_OK);
        // The modem refused: its events reach no relay.
        uint32_t dropped = sim.EventsDropped();
        Deliver(kind.simKind, 0);
        EXPECT_EQ(sim.EventsDropped(), dropped + 1);
        EXPECT_EQ(recorder::Count(), 0u);
        sim.SimClearResult(kind.registration);
    }
}

TEST_F(EventTest, AMissingRegistrationFunctionIsNeverCalledThrough) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        ASSERT_EQ(sim.SimSetMissing(kind.registration, 1), 0);
        ExpectRegistrationNotFound(kind);
        // The lookup fails before anything is called, so neither attempt appears among the vendor
        // calls.
        EXPECT_TRUE(sim.Calls().empty());
        ASSERT_EQ(sim.SimSetMissing(kind.registration, 0), 0);
        // The callback was recorded all the same: there is something to
        // unsubscribe now that the function is back.
        EXPECT_EQ(kind.unsubscribe(&device), ZARNWIMAX_OK);
        EXPECT_EQ(sim.Calls(), std::vector<std::string>{std::string(kind.registration) + "(null,0)"});
        // The next round expects an empty call log after its failed attempts, so this round's
        // unregistration has to go.
        sim.SimClearCalls();
    }
}

// After the release there is no library to look functions up in, so each kind fails with the same
// log line as when a single function is missing. The adapter's own exports can still be called.
TEST_F(EventTest, WithoutTheVendorLibrarySubscriptionsFail) {
    ASSERT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    sim.SimClearCalls();
    Log();
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        ExpectRegistrationNotFound(kind);
    }
    EXPECT_TRUE(sim.Calls().empty());
}

TEST_F(EventTest, InitForgetsEverySubscription) {
    for (const Kind& kind : Kinds()) ASSERT_EQ(kind.subscribe(&device, Use::A), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxSubscribeControlPowerManagement(&device, &OnValue<Callback::Power>), ZARNWIMAX_OK);
    // Initialises again without a release in between. The vendor registrations stay, but the
    // callbacks recorded by the adapter are cleared.
    InitSdk();
    sim.SimClearCalls();

    // The modem still calls the relays, which find no callback.
    uint32_t delivered = sim.EventsDelivered();
    for (const Kind& kind : Kinds()) ASSERT_EQ(sim.SimFireEvent(kind.simKind, 0, 1, 1), 0);
    ASSERT_EQ(sim.SimWaitEvents(10000), 1);
    EXPECT_EQ(sim.EventsDelivered(), delivered + 4);
    // The network relays stop at the missing callback and do not go on to read the device state.
    EXPECT_TRUE(sim.CallsOf("CMAPI_GetDeviceStatusEx").empty());

    uint32_t on = 1;
    // Status 1 makes opening the device report 1 to a power callback, and so does switching the
    // power on. With both done, the empty recorder shows that this callback was forgotten as well.
    sim.Preset("CMAPI_GetDeviceStatus", on);
    EXPECT_EQ(api.ZarnWiMaxDeviceOpen(&device), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxControlPower(&device, 1), ZARNWIMAX_OK);
    EXPECT_EQ(recorder::Count(), 0u);
    // Although the vendor registrations still stand, unsubscribing fails, because no callback is
    // recorded any more.
    for (const Kind& kind : Kinds()) EXPECT_EQ(kind.unsubscribe(&device), ZARNWIMAX_ERR_FAILED) << kind.name;
}

// ---- Recorded-only callbacks -----------------------------------------------

void ZARNWIMAX_CALL DriverInstalledOrRemoved(void) { ADD_FAILURE() << "the adapter never calls this callback"; }

// The power callback has no vendor registration behind it: the adapter calls it from within its
// own exports, so it runs on the host's thread and gets the host's own record, unlike the relayed
// events.
TEST_F(EventTest, ThePowerCallbackHearsDeviceOpenAndPowerChanges) {
    EXPECT_EQ(api.ZarnWiMaxSubscribeControlPowerManagement(&device, &OnValue<Callback::Power>), ZARNWIMAX_OK);
    EXPECT_TRUE(sim.Calls().empty());

    struct OpenCase {
        uint32_t status;
        uint32_t expected;
    };
    // Only status 1 is reported as 1 here; both 4 and 0 arrive as 0. The device opens successfully
    // in all three cases.
    for (const OpenCase& c : {OpenCase{1, 1}, OpenCase{4, 0}, OpenCase{0, 0}}) {
        sim.Preset("CMAPI_GetDeviceStatus", c.status);
        EXPECT_EQ(api.ZarnWiMaxDeviceOpen(&device), ZARNWIMAX_OK);
        std::vector<Received> events = recorder::Take();
        ASSERT_EQ(events.size(), 1u) << "status " << c.status;
        EXPECT_EQ(events[0].value, c.expected) << "status " << c.status;
        EXPECT_EQ(events[0].address, &device) << "the host's own record";
        EXPECT_EQ(events[0].thread, std::this_thread::get_id());
    }

    struct PowerCase {
        uint32_t state;
        std::string vendorCall;
        uint32_t expected;
    };
    // State 7 goes to the vendor as -1 but reaches the callback as 1, so the callback gets neither
    // the raw state nor the value sent to the vendor.
    const PowerCase powerCases[] = {
        {0, "CMAPI_PowerControl(0,0)", 0}, {1, "CMAPI_PowerControl(0,1)", 1}, {7, "CMAPI_PowerControl(0,-1)", 1}};
    for (const PowerCase& c : powerCases) {
        sim.SimClearCalls();
        EXPECT_EQ(api.ZarnWiMaxControlPower(&device, c.state), ZARNWIMAX_OK);
        EXPECT_EQ(sim.Calls(), std::vector<std::string>{c.vendorCall});
        std::vector<Received> events = recorder::Take();
        ASSERT_EQ(events.size(), 1u) << "state " << c.state;
        EXPECT_EQ(events[0].value, c.expected) << "state " << c.state;
        EXPECT_EQ(events[0].address, &device);
    }

    sim.SimSetResult("CMAPI_PowerControl", 3);
    // Vendor failure 3 becomes the adapter's own error, and the callback is skipped because the
    // power did not change.
    EXPECT_EQ(api.ZarnWiMaxControlPower(&device, 0), ZARNWIMAX_ERR_12007);
    EXPECT_EQ(recorder::Count(), 0u) << "no callback after a vendor failure";
    sim.SimClearResult("CMAPI_PowerControl");
}

// Unlike the relayed kinds, unsubscribing here changes nothing: it checks the device, returns OK,
// and the callback still runs at the next power change.
TEST_F(EventTest, UnsubscribingPowerManagementKeepsTheCallback) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeControlPowerManagement(&device, &OnValue<Callback::Power>), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxUnsubscribeControlPowerManagement(&device), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxUnsubscribeControlPowerManagement(nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_TRUE(sim.Calls().empty());
    EXPECT_EQ(api.ZarnWiMaxControlPower(&device, 1), ZARNWIMAX_OK);
    EXPECT_EQ(CallbacksTaken(), std::vector<Callback>{Callback::Power});
}

TEST_F(EventTest, PowerManagementSubscriptionRefusesANullDeviceAndAcceptsANullCallback) {
    ASSERT_EQ(api.ZarnWiMaxSubscribeControlPowerManagement(&device, &OnValue<Callback::Power>), ZARNWIMAX_OK);
    // Both arguments are null, so if the call had stored its callback before checking the device,
    // the power change below would go unheard.
    EXPECT_EQ(api.ZarnWiMaxSubscribeControlPowerManagement(nullptr, nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxControlPower(&device, 0), ZARNWIMAX_OK);
    EXPECT_EQ(CallbacksTaken(), std::vector<Callback>{Callback::Power}) << "the refused call changed nothing";

    // The four relayed kinds answer a null callback with a failure; this one returns OK. In both
    // cases the callback is gone afterwards.
    EXPECT_EQ(api.ZarnWiMaxSubscribeControlPowerManagement(&device, nullptr), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxControlPower(&device, 0), ZARNWIMAX_OK);
    EXPECT_EQ(recorder::Count(), 0u);
}

TEST_F(EventTest, DriverInstallSubscriptionAcceptsAnyCallbackWithoutTheVendor) {
    // The callback handed over fails the test if it is ever run, so passing also shows that
    // subscribing does not call it.
    EXPECT_EQ(api.ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange(&DriverInstalledOrRemoved), ZARNWIMAX_OK);
    EXPECT_EQ(api.ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange(nullptr), ZARNWIMAX_OK);
    EXPECT_TRUE(sim.Calls().empty());
}

}  // namespace
