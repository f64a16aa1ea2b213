// What a host sees of the recording SDK in front of the simulated modem:
// nothing but its trace.  Whatever the modem does with a relay registration
// (accepts it, refuses it and keeps the relay all the same, refuses it and
// drops the relay; the same for a cancellation), the host gets the same
// results, log lines and callbacks through the recorder as without it, and
// none of the recorder's own lines reach the debugger output.
#include <mutex>
#include <sstream>

#include "host_script.h"

namespace {

std::mutex g_lock;
std::vector<std::string> g_seen;

void Seen(const std::string& text) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_seen.push_back(text);
}

std::vector<std::string> TakeSeen() {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<std::string> out;
    out.swap(g_seen);
    return out;
}

std::string Values(const char* kind, const ZarnDeviceID* device, std::initializer_list<uint32_t> values) {
    std::ostringstream text;
    text << kind;
    for (uint32_t value : values) text << " " << value;
    if (device) text << " context " << device->HostContext;
    return text.str();
}

void ZARNWIMAX_CALL OnStatus(ZarnDeviceID* d, uint32_t status, uint32_t reserved, uint32_t detail) {
    Seen(Values("status", d, {status, reserved, detail}));
}
void ZARNWIMAX_CALL OnInsertRemove(ZarnDeviceID* d, uint32_t flag) { Seen(Values("insert-remove", d, {flag})); }
void ZARNWIMAX_CALL OnConnect(ZarnDeviceID* d, uint32_t result) { Seen(Values("connect", d, {result})); }
void ZARNWIMAX_CALL OnDisconnect(ZarnDeviceID* d, uint32_t result) { Seen(Values("disconnect", d, {result})); }

// One event kind as a host subscribes to it.
struct EventKind {
    const char* name;
    uint32_t simKind;
    const char* registration;
    ZarnResult (*subscribe)(const AdapterApi&, ZarnDeviceID*);
    ZarnResult (*unsubscribe)(const AdapterApi&, ZarnDeviceID*);
};

const EventKind kKinds[] = {
    {"status change", SIM_EVENT_STATUS_CHANGE, "CMAPI_RegisterStatusChange",
     [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxSubscribeDeviceStatusChange(d, OnStatus); },
     [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxUnsubscribeDeviceStatusChange(d); }},
    {"device change", SIM_EVENT_DEVICE_CHANGE, "CMAPI_RegisterDeviceChange",
     [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxSubscribeDeviceInsertRemove(d, OnInsertRemove); },
     [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxUnsubscribeDeviceInsertRemove(d); }},
    {"network connect", SIM_EVENT_NETWORK_CONNECT, "CMAPI_RegisterNetworkConnect",
     [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxSubscribeConnectToNetwork(d, OnConnect); },
     [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxUnsubscribeConnectToNetwork(d); }},
    {"network disconnect", SIM_EVENT_NETWORK_DISCONNECT, "CMAPI_RegisterNetworkDisconnect",
     [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxSubscribeDisconnectToNetwork(d, OnDisconnect); },
     [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxUnsubscribeDisconnectToNetwork(d); }},
};

// The host's call, and what the modem does with the registration it makes.
// The adapter never looks at a registration's result: the host's call
// succeeds either way.
struct RegistrationCase {
    const char* name;
    bool subscribedBefore;  // an accepted subscription comes first
    bool cancel;            // the host unsubscribes (the adapter registers no relay), else subscribes
    bool refused;           // the modem answers the registration with a failure
    bool keepsRefused;      // ... and stores the relay it was handed all the same
    bool hostReceives;      // the modem's next event reaches the host's callback
};

const RegistrationCase kCases[] = {
    {"a registration the modem accepts", false, false, false, false, true},
    {"a registration the modem refuses and keeps", false, false, true, true, true},
    {"a registration the modem refuses and drops", false, false, true, false, false},
    {"a second registration the modem refuses and keeps", true, false, true, true, true},
    {"a second registration the modem refuses and drops", true, false, true, false, true},
    {"a cancellation the modem accepts", true, true, false, false, false},
    {"a cancellation the modem refuses", true, true, true, false, true},
};

// What the host and the modem saw.
struct Outcome {
    std::vector<int32_t> results;       // of the host's subscription calls
    std::vector<std::string> callbacks;
    std::vector<std::string> log;       // the adapter's lines (LogKeys)
    std::vector<std::string> foreign;   // any other line on the debugger output
    uint32_t delivered = 0, dropped = 0;  // the modem's events: handed to a relay, or to none
    bool operator==(const Outcome& o) const {
        return results == o.results && callbacks == o.callbacks && log == o.log && foreign == o.foreign &&
               delivered == o.delivered && dropped == o.dropped;
    }
};

void PrintTo(const Outcome& o, std::ostream* out) {
    *out << "results";
    for (int32_t result : o.results) *out << " " << result;
    *out << ", modem delivered " << o.delivered << " dropped " << o.dropped;
    for (const std::string& callback : o.callbacks) *out << "\n    callback " << callback;
    for (const std::string& line : o.log) *out << "\n    log " << line;
    for (const std::string& line : o.foreign) *out << "\n    other line " << line;
}

class TransparencyTest : public HostFixture {
protected:
    // The case for one kind of event, with `sdk` beside the adapter; through
    // the recorder, `trace` gets what it wrote.
    Outcome Run(Sdk sdk, const RegistrationCase& c, const EventKind& kind, vtrace::Trace* trace = nullptr) {
        TempDir dir;
        Stage(dir, sdk);
        Load(dir, sdk);
        Outcome o;
        EXPECT_EQ(api.ZarnWiMaxSDKInit(&reserved_, nullptr), ZARNWIMAX_OK);
        device.HostContext = 0x0DDBA11;
        EXPECT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_OK);
        if (c.subscribedBefore) o.results.push_back(kind.subscribe(api, &device));
        sim.SimSetRefusalKeepsRelay(c.keepsRefused ? 1 : 0);
        if (c.refused) sim.SimSetResult(kind.registration, 3);
        o.results.push_back(c.cancel ? kind.unsubscribe(api, &device) : kind.subscribe(api, &device));
        sim.SimClearResult(kind.registration);
        EXPECT_EQ(sim.SimFireEvent(kind.simKind, 0, 3, 4), 0);
        EXPECT_EQ(sim.SimWaitEvents(5000), 1);
        o.callbacks = TakeSeen();
        std::vector<LogLine> lines = TakeLog();
        o.log = LogKeys(lines);
        for (const LogLine& line : lines) {
            if (!line.parsed) o.foreign.push_back(line.raw);
        }
        sim.SimGetEventCounts(&o.delivered, &o.dropped);
        Unload();  // the recorder too: its trace is complete
        if (trace) *trace = ReadTraceOrFail(RecorderTrace(dir));
        return o;
    }
};

TEST_F(TransparencyTest, WhateverTheModemDoesWithARegistrationTheHostSeesTheSameThroughTheRecorder) {
    for (const RegistrationCase& c : kCases) {
        for (const EventKind& kind : kKinds) {
            SCOPED_TRACE(std::string(c.name) + ", " + kind.name);
            Outcome plain = Run(Sdk::kSimulator, c, kind);
            EXPECT_EQ(plain.callbacks.size(), c.hostReceives ? 1u : 0u);
            EXPECT_EQ(plain.results, std::vector<int32_t>(c.subscribedBefore ? 2 : 1, ZARNWIMAX_OK));
            vtrace::Trace trace;
            EXPECT_EQ(Run(Sdk::kRecorder, c, kind, &trace), plain);
            // The recorder's relay had the adapter's to hand each event to.
            size_t events = 0;
            for (const vtrace::Entry& entry : trace.entries) {
                if (entry.kind != vtrace::Entry::kEvent) continue;
                ++events;
                EXPECT_EQ(entry.via, kind.registration);
                EXPECT_TRUE(entry.delivered) << "event #" << entry.seq << " reached no adapter relay";
            }
            EXPECT_EQ(events, c.hostReceives ? 1u : 0u);
        }
    }
}

}  // namespace
