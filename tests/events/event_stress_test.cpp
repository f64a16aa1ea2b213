// The modem's thread fires thousands of events of every kind while the host
// subscribes, unsubscribes, polls and reopens the API on its own thread.
// Nothing may crash, and every event that reaches a host callback carries a
// well-formed record with exactly the translation of what the modem sent.
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "adapter_test.h"
#include "event_support.h"

namespace {

constexpr uint32_t kHostContext = 0x5EED5EED;
constexpr uint32_t kOtherHostContext = 0x0DDBA11;
// The modem's version (major in the low byte) and a record's form of it.
constexpr int32_t kVersion = 0x0601, kOtherVersion = 0x0207;
constexpr uint32_t kRecordVersion = 0x0106, kOtherRecordVersion = 0x0702;
constexpr int kEventsWhileChurning = 4000;
constexpr int kChunk = 10;
constexpr int kEventsAtRest = 400;
constexpr int kInitCycles = 200;

// Prints a figure of the run (not a bound: the machine sets it), for the
// reliability figures.
void ReportFigure(const char* what, double value, const char* unit) {
    std::cout << "[ figure   ] " << what << ": " << static_cast<long long>(value) << ' ' << unit << std::endl;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class EventStressTest : public EventTestBase {
protected:
    EventStressTest() : EventTestBase(kHostContext) {}
    void SetUp() override {
        EventTestBase::SetUp();
        kinds_ = EventKinds(api);
        PresetDeviceState(sim, 5);
    }

    void SubscribeAll(Use use) {
        for (const Kind& kind : kinds_) ASSERT_EQ(kind.subscribe(&device, use), ZARNWIMAX_OK) << kind.name;
    }

    // One step of a host changing its mind: step selects the kind and what
    // is done to it, in turn: subscribe A, subscribe null (the relay stays
    // registered and drops events), subscribe B, unsubscribe, unsubscribe
    // again.
    void Churn(unsigned step) {
        const Kind& kind = kinds_[step % kinds_.size()];
        unsigned action = (step / kinds_.size()) % 5;
        const Use uses[] = {Use::A, Use::Null, Use::B};
        ZarnResult result = action < 3 ? kind.subscribe(&device, uses[action]) : kind.unsubscribe(&device);
        EXPECT_EQ(result, action == 1 ? ZARNWIMAX_ERR_FAILED : ZARNWIMAX_OK) << kind.name << ", step " << step;
    }

    std::vector<Kind> kinds_;

    // Checks one event against what the modem sent (read back from the
    // device index's low byte) and counts the faults.
    // `resetMayRace`: an event whose relay ran while the host initialised
    // the adapter again may carry the cleared open record (no host context,
    // no version), each read whole.
    static int Faults(const Received& event, std::thread::id hostThread, bool openMayChange,
                      bool resetMayRace = false) {
        int faults = 0;
        auto expect = [&faults](bool ok) { faults += ok ? 0 : 1; };
        expect(event.hasRecord);
        const ZarnDeviceID& r = event.record;
        expect(r.StructureSize == 28 && r.Reserved1 == 0 && r.Reserved2 == 0 && r.Reserved3 == 1);
        expect(r.Padding[0] == 0 && r.Padding[1] == 0 && r.Padding[2] == 0);
        // A reopened API changes both, each read whole.
        expect(r.SdkVersion == kRecordVersion || (openMayChange && r.SdkVersion == kOtherRecordVersion) ||
               (resetMayRace && r.SdkVersion == 0));
        expect(r.HostContext == kHostContext || (openMayChange && r.HostContext == kOtherHostContext) ||
               (resetMayRace && r.HostContext == 0));
        expect(event.thread != hostThread);
        uint8_t selector = r.DeviceIndex;
        switch (event.callback) {
            case Callback::StatusA:
            case Callback::StatusB:
                expect(event.value == ExpectedStatus(SimBurstState(selector)));
                expect(event.detail == ExpectedDetail(SimBurstDetail(selector)));
                expect(event.reserved == 0);
                break;
            case Callback::InsertRemoveA:
            case Callback::InsertRemoveB:
                expect(event.value == ExpectedInsertRemoveFlag(SimBurstValue(selector)));
                break;
            case Callback::ConnectA:
            case Callback::ConnectB:
            case Callback::DisconnectA:
            case Callback::DisconnectB:
                expect(event.value == 0);  // the device reports itself connected
                break;
            case Callback::Power:
                expect(false);  // nothing here subscribes to power management
                break;
        }
        return faults;
    }
};

TEST_F(EventStressTest, EventsRaceSubscriptionsAndPolling) {
    SubscribeAll(Use::A);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(120);
    int fired = 0;
    unsigned step = 0;
    while (fired < kEventsWhileChurning || sim.SimWaitEvents(0) == 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the modem's thread stopped delivering";
        if (fired < kEventsWhileChurning) fired += sim.SimFireBurst(kChunk, 0x9E3779B9u + step);
        Churn(step++);
        uint32_t status = 0, reserved = 0;
        EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(&device, &status, &reserved), ZARNWIMAX_OK);
        EXPECT_EQ(status, 7u);
        if (step % 16 == 0) Log();  // a host reading its log as it goes
        if (step % 8 == 0) {
            bool other = (step / 8) % 2 != 0;
            sim.SimSetResult("CMAPI_GetVersion", other ? kOtherVersion : kVersion);
            ZarnDeviceID reopened = device;
            reopened.HostContext = other ? kOtherHostContext : kHostContext;
            EXPECT_EQ(api.ZarnWiMaxAPIOpen(&reopened), ZARNWIMAX_OK);
        }
    }
    std::vector<Received> churned = recorder::Take();

    // At rest, with every kind subscribed, every event reaches the host.
    sim.SimSetResult("CMAPI_GetVersion", kVersion);
    OpenApi(kHostContext);
    SubscribeAll(Use::B);
    uint32_t deliveredBefore = sim.EventsDelivered();
    ASSERT_EQ(sim.SimFireBurst(kEventsAtRest, 12345), kEventsAtRest);
    ASSERT_EQ(sim.SimWaitEvents(60000), 1);
    std::vector<Received> rested = recorder::Take();
    const double seconds = SecondsSince(start);
    ReportFigure("events handed over while the host churned, then at rest", sim.EventsDelivered(), "events");
    ReportFigure("events handed over per second", sim.EventsDelivered() / seconds, "events/s");
    EXPECT_EQ(sim.EventsDelivered(), deliveredBefore + kEventsAtRest);
    EXPECT_EQ(rested.size(), static_cast<size_t>(kEventsAtRest));
    EXPECT_EQ(sim.EventsDelivered() + sim.EventsDropped(), static_cast<uint32_t>(fired + kEventsAtRest))
        << "every event was handed over or dropped";
    EXPECT_LE(churned.size(), static_cast<size_t>(deliveredBefore));
    EXPECT_GT(churned.size(), 0u) << "some events reached the host while it churned";

    std::thread::id host = std::this_thread::get_id();
    int faults = 0;
    for (const Received& event : churned) faults += Faults(event, host, true);
    for (const Received& event : rested) {
        faults += Faults(event, host, false);
        bool second = event.callback == Callback::StatusB || event.callback == Callback::InsertRemoveB ||
                      event.callback == Callback::ConnectB || event.callback == Callback::DisconnectB;
        faults += second ? 0 : 1;
    }
    EXPECT_EQ(faults, 0);
}

// A modem firing bursts of events from a thread of its own until stopped.
class ModemThread {
public:
    explicit ModemThread(SimControl& sim)
        : thread_([this, &sim] {
              for (uint32_t seed = 1; !stop_.load(); ++seed) {
                  fired_ += sim.SimFireBurst(kChunk, 0x2545F491u * seed);
                  std::this_thread::yield();
              }
          }) {}
    ~ModemThread() { Stop(); }
    void Stop() {
        stop_.store(true);
        if (thread_.joinable()) thread_.join();
    }
    int Fired() const { return fired_.load(); }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> fired_{0};
    std::thread thread_;
};

// The modem keeps firing events from a thread of its own while the host
// releases and initialises the adapter again and again: the relays resolve
// vendor functions through the library handle that initialisation clears and
// binds, and read the callbacks and open record that it resets.
TEST_F(EventStressTest, InitAndUninitRunWhileEventsFlow) {
    ModemThread modem(sim);
    const auto start = std::chrono::steady_clock::now();
    size_t deliveredWhileBound = 0;
    for (int cycle = 0; cycle < kInitCycles && !HasFatalFailure(); ++cycle) {
        EXPECT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
        EXPECT_EQ(api.ZarnWiMaxSDKInit(&hostReserved_, nullptr), ZARNWIMAX_OK) << "cycle " << cycle;
        OpenApi(kHostContext);
        SubscribeAll(Use::A);
        uint32_t status = 0, reserved = 0;
        EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(&device, &status, &reserved), ZARNWIMAX_OK);
        if (cycle % 16 == 0) {
            Log();
            deliveredWhileBound = recorder::Count();
        }
    }
    const double seconds = SecondsSince(start);
    modem.Stop();
    ASSERT_EQ(sim.SimWaitEvents(60000), 1);
    ReportFigure("initialisation and release cycles under events", kInitCycles, "cycles");
    ReportFigure("cycles per second", kInitCycles / seconds, "cycles/s");
    ReportFigure("events fired during the cycles", modem.Fired(), "events");
    std::vector<Received> received = recorder::Take();
    ReportFigure("events that reached a host callback", received.size(), "events");
    EXPECT_GT(modem.Fired(), 0);
    EXPECT_GT(deliveredWhileBound, 0u) << "events reached the host between initialisations";

    std::thread::id host = std::this_thread::get_id();
    int faults = 0;
    for (const Received& event : received) faults += Faults(event, host, false, true);
    EXPECT_EQ(faults, 0);
}

}  // namespace
