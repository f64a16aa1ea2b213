// The simulated modem replaying a trace: a session recorded through the
// recording SDK replays with the same results, records, callbacks and log
// lines; hand-written traces show what the replay reports and how it keeps
// to the recorded times.
#include <chrono>
#include <cstring>
#include <thread>

#include "host_script.h"
#include "vendor_records.h"

namespace {

// Puts the simulated modem in front of the adapter with a trace to replay, then drives the adapter
// through the calls a host makes. The trace comes either from a session run just before on the
// recording SDK or from TraceText, which builds one line by line. What the host got is compared
// with what was recorded, and ReplayReport stays empty as long as the replay has nothing to
// complain of. A test on a written trace calls Replay first, then ZarnWiMaxSDKInit and
// ZarnWiMaxAPIOpen, then the calls in question, and Unload before it loads an SDK again.
class ReplayTest : public HostFixture {
protected:
    // Loads the simulated modem from a fresh directory and replays `trace`.
    void Replay(const TempDir& dir, const std::string& trace) {
        Stage(dir, Sdk::kSimulator);
        Load(dir, Sdk::kSimulator);
        // A failed ASSERT returns from this helper only, so the calling test goes on after it. The
        // report is added to the failure because it holds the reason a trace was refused.
        ASSERT_EQ(SimReplay(trace.c_str()), 0) << ReplayReport();
    }
};

// Runs the same session twice, first on the recorder and then on the simulator fed with the
// recorder's trace, and compares the observations step by step.
TEST_F(ReplayTest, ARecordedSessionReplaysWithTheSameResultsRecordsCallbacksAndLogLines) {
    TempDir recording;
    Stage(recording, Sdk::kRecorder);
    Load(recording, Sdk::kRecorder);
    PresetModem();
    std::vector<Observation> recorded = RunSession(Events{});
    // The recorder is unloaded before its trace is picked up below and before the simulator is
    // loaded into the same fixture.
    Unload();
    size_t callbacks = 0;
    for (const Observation& o : recorded) callbacks += o.events.size();
    // Without a single callback in the recording, the comparison below would pass without having
    // tested the replay of events.
    ASSERT_GT(callbacks, 0u);

    TempDir replaying;
    Replay(replaying, RecorderTrace(recording));
    // The second session is told that it runs on a replay and how many callbacks to expect, a
    // number known only from the first run.
    Events events;
    events.replayed = true;
    events.expected = callbacks;
    std::vector<Observation> replayed = RunSession(events);
    // This has to be an ASSERT: the loop below indexes `recorded` by positions in `replayed`, so
    // the two must be equally long.
    ASSERT_EQ(replayed.size(), recorded.size());
    for (size_t i = 0; i < replayed.size(); ++i) EXPECT_EQ(replayed[i], recorded[i]) << "step " << recorded[i].step;
    EXPECT_EQ(ReplayReport(), "");
}

// ---- Hand-written traces ---------------------------------------------------------------------

// A trace as a developer writes one for a test: a header, then calls and
// events one a line, each `ms` after the recorder was loaded.
class TraceText {
public:
    // `lacking` is pasted between the brackets as it is, so it must already be quoted JSON, such
    // as "CMAPI_GetDeviceList" with its quotes. The four calls that follow take seq 1 to 4 and ms
    // 1 to 4, which is why the first line a test adds is #5 in the reports expected below. Adding
    // or removing an opening call here shifts all those numbers.
    explicit TraceText(const std::string& lacking = "") {
        lines_.push_back(std::string("{\"format\":\"zarn-vendor-trace\",\"version\":1,\"file\":1,\"platform\":\"test\",") +
                         "\"lacking\":[" + lacking + "]}");
        Call("ZarnCreateInterface", {Text("name", "IZarnCommonForMTK")}, "{\"instance\":1}");
        Call("IZarnCommonForMTK::Init", {}, "1");
        Call("CMAPI_Open", {}, "0");
        Call("CMAPI_GetVersion", {}, "1537");
    }
    // The type is written as int32_t whatever the value, and the value goes in as a bare JSON
    // number.
    static std::string Number(const char* name, long long value) {
        return std::string("{\"name\":\"") + name + "\",\"type\":\"int32_t\",\"value\":" + std::to_string(value) + "}";
    }
    // An argument the SDK fills in: "before" is what the adapter hands over, here a zero-filled
    // record, and "after" is what the call leaves in it for the host to see.
    template <typename Record>
    static std::string Written(const char* name, const Record& after) {
        Record before{};
        return std::string("{\"name\":\"") + name + "\",\"size\":" + std::to_string(sizeof after) + ",\"before\":\"" +
               vtrace::Hex(reinterpret_cast<const uint8_t*>(&before), sizeof before) + "\",\"after\":\"" +
               vtrace::Hex(reinterpret_cast<const uint8_t*>(&after), sizeof after) + "\"}";
    }
    // An argument the SDK only reads, hence no "after". Its "before" bytes are what the replay
    // holds against those the adapter hands over.
    template <typename Record>
    static std::string Read(const char* name, const Record& record) {
        return std::string("{\"name\":\"") + name + "\",\"size\":" + std::to_string(sizeof record) + ",\"before\":\"" +
               vtrace::Hex(reinterpret_cast<const uint8_t*>(&record), sizeof record) + "\"}";
    }
    // The bytes include the terminating zero, so the 17 characters of IZarnCommonForMTK are
    // written as 18 bytes. The text is not escaped and must hold no quote or backslash.
    static std::string Text(const char* name, const std::string& text) {
        return std::string("{\"name\":\"") + name + "\",\"text\":\"" + text + "\",\"before\":\"" +
               vtrace::Hex(reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1) + "\"}";
    }
    // `result` is raw JSON, so it can be a number such as 0 or an object such as {"instance":1}.
    // Left out, `ms` is -1, which places the call 1 ms after the line before it.
    TraceText& Call(const std::string& name, const std::vector<std::string>& args, const std::string& result,
                    double ms = -1) {
        return Line("call", name, args, ",\"result\":" + result, ms);
    }
    // An event has no result, and its time has no default because the time is what the tests on
    // events are about.
    TraceText& Event(const std::string& name, const std::vector<std::string>& args, double ms) {
        return Line("event", name, args, "", ms);
    }
    // A line as it is, such as one the reader cannot read.
    TraceText& Raw(const std::string& line) {
        lines_.push_back(line);
        return *this;
    }
    // The file name is fixed, so a directory holds one written trace; a second Write to it would
    // use the same name.
    std::string Write(const TempDir& dir) const {
        std::string text;
        for (const std::string& line : lines_) text += line + "\n";
        dir.Write("written.jsonl", text);
        return dir.File("written.jsonl");
    }

private:
    TraceText& Line(const char* kind, const std::string& name, const std::vector<std::string>& args,
                    const std::string& rest, double ms) {
        // A time of 0 or more is taken as given and becomes the base for the next line; a negative
        // one means one more than the last. After the four opening calls ms_ is 4, so a call
        // without a time gets 5.
        ms_ = ms >= 0 ? ms : ms_ + 1;
        std::string list;
        for (const std::string& arg : args) list += (list.empty() ? "" : ",") + arg;
        // The seq is raised before it is written, so numbering starts at 1. std::to_string gives a
        // double in plain digits, so even 1e300 is written out as a long whole number and not with
        // an exponent.
        lines_.push_back("{\"seq\":" + std::to_string(++seq_) + ",\"kind\":\"" + kind + "\",\"name\":\"" + name +
                         "\",\"thread\":1,\"ms\":" + std::to_string(ms_) + ",\"args\":[" + list + "]" + rest + "}");
        return *this;
    }
    std::vector<std::string> lines_;
    // seq_ and ms_ hold the last line's number and time. Raw leaves both alone, so a raw line
    // takes no number from the lines after it.
    uint64_t seq_ = 0;
    double ms_ = 0;
};

// A list with a single station, whose BSID differs between callers only in its last byte. The
// value-initialized list leaves everything not set here at zero.
VendorNetworkList OneStation(uint8_t last) {
    VendorNetworkList list{};
    list.BsNumber = 1;
    const uint8_t bsid[6] = {0x3C, 0xA1, 0x0F, 0x00, 0x10, last};
    std::memcpy(list.BaseStations[0].BSID, bsid, 6);
    list.BaseStations[0].RSSI = -60 * 128;
    list.BaseStations[0].CINR = 20 * 128;
    return list;
}

// Uses the same first five BSID bytes as OneStation, so a request fits a listed station exactly
// when both were given the same `last`.
VendorConnectRequest RequestFor(uint8_t last) {
    VendorConnectRequest request{};
    request.RequestType = 1;
    const uint8_t bsid[6] = {0x3C, 0xA1, 0x0F, 0x00, 0x10, last};
    std::memcpy(request.BSID, bsid, 6);
    return request;
}

TEST_F(ReplayTest, WhatTheTraceDoesNotHoldIsReported) {
    // `recorded` adds lines after the opening calls, `ask` makes the one host call under test,
    // `result` is what the host must get, and `report` is a part of the text the replay must
    // report.
    struct Case {
        const char* what;
        std::function<void(TraceText&)> recorded;
        std::function<ZarnResult(const AdapterApi&, ZarnDeviceID*)> ask;
        ZarnResult result;
        std::string report;
    };
    // Only the function missing from the trace fails for the host. In the other three cases the
    // replay reports the difference and still answers with the recorded result, so the host sees
    // ZARNWIMAX_OK.
    const Case cases[] = {
        {"a function the trace never calls", [](TraceText&) {},
         [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxDeviceOpen(d); }, ZARNWIMAX_ERR_FAILED,
         "the adapter asked for CMAPI_OpenDevice, which the trace does not hold"},
        {"other arguments",
         [](TraceText& t) { t.Call("CMAPI_PowerControl", {TraceText::Number("device", 0), TraceText::Number("state", 1)}, "0"); },
         [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxControlPower(d, 0); }, ZARNWIMAX_OK,
         "call #5 CMAPI_PowerControl was asked with (0,"},
        {"other bytes handed over",
         [](TraceText& t) {
             // Call #5 lists one station whose BSID ends in 1, while the request recorded as call
             // #6 names one ending in 2. A request for the listed station therefore cannot match
             // the recorded bytes.
             t.Call("CMAPI_GetNetworkList",
                    {TraceText::Number("device", 0), TraceText::Written("list", OneStation(1)),
                     TraceText::Number("size", sizeof(VendorNetworkList))},
                    "0");
             t.Call("CMAPI_ConnectToNetwork", {TraceText::Number("device", 0), TraceText::Read("request", RequestFor(2))}, "0");
         },
         [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxConnectToNetwork(d, u"Harbor Link"); },
         ZARNWIMAX_OK, "call #6 CMAPI_ConnectToNetwork was handed other bytes in request than recorded"},
        {"recorded calls passed over",
         [](TraceText& t) {
             // The adapter opens the device without closing it first, so it skips call #5 and is
             // answered by call #6: one call passed over.
             t.Call("CMAPI_CloseDevice", {TraceText::Number("device", 0)}, "0");
             t.Call("CMAPI_OpenDevice", {TraceText::Number("device", 0)}, "0");
         },
         [](const AdapterApi& a, ZarnDeviceID* d) { return a.ZarnWiMaxDeviceOpen(d); }, ZARNWIMAX_OK,
         "the adapter passed over 1 recorded calls, from call #5 CMAPI_CloseDevice, to ask for call #6 CMAPI_OpenDevice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TraceText trace;
        c.recorded(trace);
        Replay(dir, trace.Write(dir));
        // Init and open use up the opening calls #1 to #4. If they did not, the last case would
        // report more than one call passed over.
        ASSERT_EQ(api.ZarnWiMaxSDKInit(&reserved_, nullptr), ZARNWIMAX_OK);
        ASSERT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_OK);
        EXPECT_EQ(c.ask(api, &device), c.result);
        std::string report = ReplayReport();
        // Only a part is looked for, since a report line also carries text such as the trace's
        // path, which changes with the directory.
        EXPECT_NE(report.find(c.report), std::string::npos) << report;
        Unload();
    }
}

TEST_F(ReplayTest, AFunctionTheRecordedSdkLackedIsMissingWhileTheTraceIsReplayed) {
    TempDir dir;
    TraceText trace("\"CMAPI_GetDeviceList\"");
    Replay(dir, trace.Write(dir));
    EXPECT_EQ(sim_.Symbol("CMAPI_GetDeviceList"), nullptr);
    ASSERT_EQ(api.ZarnWiMaxSDKInit(&reserved_, nullptr), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_OK);
    // Drops what init and open have logged, so that the check below sees only the messages of the
    // list call.
    TakeLog();
    ZarnDeviceListEntry list[2];
    uint32_t count = 2;
    EXPECT_EQ(api.ZarnWiMaxGetListDevice(&device, list, &count), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(ContainsInOrder(Messages(TakeLog()), {"function name CMAPI_GetDeviceList not found.\r\n"}));
    // A function listed as lacking is no problem of the replay: the adapter finds it missing, as
    // it did when recorded, and never asks the trace for it.
    EXPECT_EQ(ReplayReport(), "");
    // A null path ends the replay, and with it the hiding of the lacking function.
    ASSERT_EQ(SimReplay(nullptr), 0);
    EXPECT_NE(sim_.Symbol("CMAPI_GetDeviceList"), nullptr);
}

TEST_F(ReplayTest, PollsAndEventsKeepTheirRecordedTimesFromTheCallBeforeThem) {
    // The device is connecting at the first two polls; 2 s after the first
    // poll the status event comes and from then on the device is connected.
    VendorDeviceStatus connecting{}, connected{};
    connecting.DeviceState = DEVICE_STATE_CONNECTING;
    connected.DeviceState = DEVICE_STATE_CONNECTED;
    VendorStatusEvent event{DEVICE_STATE_CONNECTED, 0, 0};
    // The device number and a status record the SDK fills in, from a zero-filled one to the given
    // state.
    auto poll = [](const VendorDeviceStatus& status) {
        return std::vector<std::string>{TraceText::Number("device", 0), TraceText::Written("status", status)};
    };
    TempDir dir;
    TraceText trace;
    // These lines take seq 5 to 9. The event at 2100 ms comes 2100 - 150 = 1950 ms after the poll
    // before it, and the connected poll 10 ms after the event.
    trace.Call("CMAPI_RegisterStatusChange",
               {"{\"name\":\"relay\",\"value\":\"relay\"}", TraceText::Number("reserved", 0)}, "0", 10);
    trace.Call("CMAPI_GetDeviceStatusEx", poll(connecting), "0", 100);
    trace.Call("CMAPI_GetDeviceStatusEx", poll(connecting), "0", 150);
    trace.Event("StatusChange", {TraceText::Number("", 0), TraceText::Read("", event)}, 2100);
    trace.Call("CMAPI_GetDeviceStatusEx", poll(connected), "0", 2110);
    Replay(dir, trace.Write(dir));
    ASSERT_EQ(api.ZarnWiMaxSDKInit(&reserved_, nullptr), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_OK);
    ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(
                  &device, [](ZarnDeviceID*, uint32_t status, uint32_t, uint32_t) { (void)status; }),
              ZARNWIMAX_OK);

    // The event waits for the call before it, however long that takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // 2500 ms is more than the event's recorded 2100 ms, so a replay that timed it from its own
    // start would have delivered it by now.
    EXPECT_EQ(sim.EventsDelivered(), 0u);
    // Polls more often than recorded keep the answer current at their time.
    for (int i = 0; i < 4; ++i) {
        uint32_t status = 0;
        // Two polls were recorded as connecting and four are made here. The third and fourth must
        // not run ahead to the connected poll at 2110 ms.
        EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(&device, &status, &reserved_), ZARNWIMAX_OK);
        EXPECT_EQ(status, 5u) << "poll " << i;  // connecting
    }
    EXPECT_EQ(sim.SimWaitEvents(10000), 1);
    // Gives the delivery count up to 50 times 100 ms, 5 s, to rise, and stops at once when it
    // does.
    for (int i = 0; i < 50 && sim.EventsDelivered() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sim.EventsDelivered(), 1u);
    uint32_t status = 0;
    EXPECT_EQ(api.ZarnWiMaxGetDeviceStatus(&device, &status, &reserved_), ZARNWIMAX_OK);
    EXPECT_EQ(status, 7u);  // connected
    EXPECT_EQ(ReplayReport(), "");
}

TEST_F(ReplayTest, ARecordWrittenAsNoBytesLeavesTheRecordAsTheAdapterHandedIt) {
    // "after":"" (a trace cut or edited by hand) has nothing to copy: the
    // host sees what a call that wrote zeros over the zero-filled record
    // gives it.
    const char* const afters[] = {"", "000000000000000000000000"};
    // One pair per round, the result and the status the host got, compared with each other after
    // the loop and not with fixed values.
    std::vector<std::pair<ZarnResult, uint32_t>> answers;
    for (const char* after : afters) {
        SCOPED_TRACE(std::string("after \"") + after + "\"");
        TempDir dir;
        TraceText trace;
        // The argument is spelled out because Written puts a full record in "after". A size of 12
        // bytes makes 24 hex digits.
        trace.Call("CMAPI_GetDeviceStatusEx",
                   {TraceText::Number("device", 0),
                    std::string("{\"name\":\"status\",\"type\":\"VendorDeviceStatus*\",\"size\":12,\"before\":"
                                "\"000000000000000000000000\",\"after\":\"") + after + "\"}"},
                   "0");
        Replay(dir, trace.Write(dir));
        ASSERT_EQ(api.ZarnWiMaxSDKInit(&reserved_, nullptr), ZARNWIMAX_OK);
        ASSERT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_OK);
        // A value no round is expected to give, so a status left unwritten in one round and
        // written in the other shows in the comparison.
        uint32_t status = 0xEEEEEEEE;
        ZarnResult result = api.ZarnWiMaxGetDeviceStatus(&device, &status, &reserved_);
        answers.push_back({result, status});
        EXPECT_EQ(ReplayReport(), "");
        Unload();
    }
    EXPECT_EQ(answers[0], answers[1]);
}

TEST_F(ReplayTest, AnEventRecordedLongerAfterItsCallThanAReplayWaitsIsReportedAndWaitsThatLong) {
    // 2,592,000,000 ms, which a 32-bit int cannot hold; starting from 30.0 makes the whole product
    // a double.
    const double kThirtyDaysMs = 30.0 * 24 * 60 * 60 * 1000;
    struct Case {
        const char* what;
        double ms;        // the event's, 10 ms after the call it waits for and then this much more
        std::string report;
    };
    // The limit is tried a second to either side: 2,592,001,000 ms is reported, shortened to
    // 2.592e+09, and 2,591,999,000 ms is not.
    const Case cases[] = {
        {"1e300 ms later", 1e300, "event #6 StatusChange comes 1e+300 ms after the call it waits for, more than the 30 "
                                  "days a replay waits: it is fired 30 days after that call"},
        {"a second past 30 days", kThirtyDaysMs + 1000, "event #6 StatusChange comes 2.592e+09 ms after the call"},
        {"within 30 days", kThirtyDaysMs - 1000, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VendorStatusEvent event{DEVICE_STATE_CONNECTED, 0, 0};
        TempDir dir;
        TraceText trace;
        trace.Call("CMAPI_RegisterStatusChange",
                   {"{\"name\":\"relay\",\"value\":\"relay\"}", TraceText::Number("reserved", 0)}, "0", 10);
        trace.Event("StatusChange", {TraceText::Number("", 0), TraceText::Read("", event)}, 10 + c.ms);
        Replay(dir, trace.Write(dir));
        ASSERT_EQ(api.ZarnWiMaxSDKInit(&reserved_, nullptr), ZARNWIMAX_OK);
        ASSERT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_OK);
        ASSERT_EQ(api.ZarnWiMaxSubscribeDeviceStatusChange(&device, [](ZarnDeviceID*, uint32_t, uint32_t, uint32_t) {}),
                  ZARNWIMAX_OK);
        // The report is read right after subscribing, so the problem must be known well before the
        // event is due and the test need not wait for it.
        std::string report = ReplayReport();
        // find would accept an empty text in any report, so the case without a problem is compared
        // as a whole.
        if (c.report.empty()) {
            EXPECT_EQ(report, "");
        } else {
            EXPECT_NE(report.find(c.report), std::string::npos) << report;
        }
        EXPECT_EQ(sim.EventsDelivered(), 0u);
        Unload();
    }
}

TEST_F(ReplayTest, TheReportKeepsTheFirstProblemsAndCountsTheRest) {
    // Must be larger than vtrace::kMaxProblems, or nothing would be dropped and the last line
    // checked below would not exist.
    const int kMany = 300;
    struct Case {
        const char* what;
        int unreadLines;   // lines of the trace that cannot be read
        int missingCalls;  // device status asked of a trace that holds none
    };
    const Case cases[] = {
        {"lines the trace cannot read", kMany, 0},
        {"calls the trace does not hold", 0, kMany},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        TraceText trace;
        // A seq of 1e300 is no integer, so each of these lines is refused, while the header and
        // the opening calls are still read and the replay starts.
        for (int i = 0; i < c.unreadLines; ++i) trace.Raw("{\"seq\":1e300,\"kind\":\"call\",\"name\":\"CMAPI_Close\"}");
        const std::string path = trace.Write(dir);
        Replay(dir, path);
        ASSERT_EQ(api.ZarnWiMaxSDKInit(&reserved_, nullptr), ZARNWIMAX_OK);
        ASSERT_EQ(api.ZarnWiMaxAPIOpen(&device), ZARNWIMAX_OK);
        for (int i = 0; i < c.missingCalls; ++i) {
            uint32_t status = 0;
            api.ZarnWiMaxGetDeviceStatus(&device, &status, &reserved_);
        }
        std::vector<std::string> lines;
        std::string report = ReplayReport();
        // Splits the report into lines. The loop ends when the newline found is the last byte, so
        // it counts on every line, the last one included, ending in one.
        for (size_t start = 0, end; start < report.size(); start = end + 1) {
            end = report.find('\n', start);
            lines.push_back(report.substr(start, end - start));
        }
        // The problems kept take one line each, and one more line counts the rest.
        ASSERT_EQ(lines.size(), vtrace::kMaxProblems + 1) << report;
        EXPECT_EQ(lines.back(), "replay of " + path + ": " + std::to_string(kMany - vtrace::kMaxProblems) +
                                    " more problems (the first " + std::to_string(vtrace::kMaxProblems) + " are kept)");
        Unload();
    }
}

TEST_F(ReplayTest, ATraceThatCannotBeReadIsRefusedWithTheReason) {
    struct Case {
        const char* what;
        const char* content;  // null: no file
        const char* reason;
    };
    const Case cases[] = {
        {"no file", nullptr, "cannot read"},
        {"no header", "{\"seq\":1,\"kind\":\"call\",\"name\":\"CMAPI_Open\",\"args\":[],\"result\":0}\n", "no trace header"},
        {"a later format", "{\"format\":\"zarn-vendor-trace\",\"version\":2}\n", "trace format version 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // Staged and loaded by hand because Replay asserts that the trace is accepted, and here
        // SimReplay must return -1.
        Stage(dir, Sdk::kSimulator);
        Load(dir, Sdk::kSimulator);
        // Without content nothing is written, so the path below names a file that does not exist.
        if (c.content) dir.Write("bad.jsonl", c.content);
        EXPECT_EQ(SimReplay(dir.File("bad.jsonl").c_str()), -1);
        std::string report = ReplayReport();
        EXPECT_NE(report.find(c.reason), std::string::npos) << report;
        Unload();
    }
}

}  // namespace
