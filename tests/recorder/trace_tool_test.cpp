// zarncm run as a person runs it, with the recording SDK beside the adapter
// and with the simulated modem replaying what it recorded: a whole session
// recorded and replayed, the trace listed, and what the recorder reports when
// its target or its trace file is not there.
#include <algorithm>
#include <fstream>
#include <regex>

#include "host_script.h"
#include "json.h"
#include "zarncm_run.h"

namespace {

// The built-in stations without drift, so that two live sessions see the
// same levels.
const char kSteadyScenario[] =
    "drift 0\n"
    "station 3C-A1-0F-00-10-01 rssi=-58 cinr=24 frequency=2593000 preamble=5  txpower=23\n"
    "station 3C-A1-0F-00-10-02 rssi=-71 cinr=15 frequency=2603000 preamble=12 txpower=21\n"
    "station 6E-52-D4-01-00-11 rssi=-64 cinr=19 frequency=2496000 preamble=2  txpower=22\n"
    "station 9B-07-E2-00-00-31 rssi=-67 cinr=17 frequency=2655000 preamble=18 txpower=22\n";

// Each test stages an SDK beside the adapter in its own temporary directories and runs zarncm
// against them through the Zarncm member below. Comparisons are made between whole runs, so a test
// usually holds one directory per SDK arrangement.
class TraceToolTest : public ::testing::Test {
protected:
    // zarncm's --log reader must get every line of its adapter.
    static void SetUpTestSuite() { DebugOutput().Stop(); }

    // Runs zarncm for the adapter in `dir`. The directory option goes in front of the caller's
    // arguments, so {"info"} becomes --adapter-dir, the path, info, and the caller's own options
    // and command keep their order. Caller variables such as ZARN_RECORDER_TRACE are kept, with
    // the scenario added to them.
    ToolRun Zarncm(const TempDir& dir, std::vector<std::string> args,
                   std::vector<std::pair<std::string, std::string>> environment = {}) {
        args.insert(args.begin(), {"--adapter-dir", dir.Path()});
        ToolOptions options;
        environment.push_back({"ZARN_SIM_SCENARIO", scenario_.File("steady.scenario")});
        options.environment = environment;
        // The leading :: is needed: inside the class the plain name finds this member, which hides
        // the free function and does not take these arguments.
        return ::Zarncm(args, options);
    }
    void SetUp() override { scenario_.Write("steady.scenario", kSteadyScenario); }

    // One directory per test, apart from the staged ones, so every run a test compares reads the
    // same scenario file.
    TempDir scenario_;
};

// Text with the directory it ran in, and the durations zarncm measured,
// taken out.
std::string Steady(std::string text, const TempDir& dir) {
    // Each round searches from the start again, so the loop ends only because "DIR" does not bring
    // the path back. The path must not be empty, since an empty string is found every time.
    for (size_t at; (at = text.find(dir.Path())) != std::string::npos;) text.replace(at, dir.Path().size(), "DIR");
    // Takes one digit after the point and a lone s: "12.3 s" becomes "_ s", while "12.34 s" and
    // "3.5 sent" stay as they are.
    text = std::regex_replace(text, std::regex("[0-9]+\\.[0-9] s\\b"), "_ s");
    return std::regex_replace(text, std::regex("Connected for [0-9:]+"), "Connected for _");
}

// A JSON text with the members named in `drop` left out, in a form that
// compares.
std::string Canonical(const JsonValue& value, const std::vector<std::string>& drop) {
    // Recurses through the value with the same `drop`, so a name in it is left out at any depth.
    // With "seconds" dropped, {"seconds":3,"ok":true} gives {ok:true,}. The text is only for
    // comparing: strings are not escaped and each item leaves a trailing comma.
    switch (value.type) {
        case JsonValue::kNull: return "null";
        case JsonValue::kBool: return value.boolean ? "true" : "false";
        case JsonValue::kNumber: return std::to_string(value.number);
        case JsonValue::kString: return "\"" + value.text + "\"";
        case JsonValue::kArray: {
            std::string out = "[";
            for (const JsonValue& item : value.items) out += Canonical(item, drop) + ",";
            return out + "]";
        }
        case JsonValue::kObject: {
            std::string out = "{";
            for (const auto& member : value.members) {
                // A dropped member goes with everything under it. Only its name is compared, so a
                // member missing on one side and dropped on the other still compares equal.
                if (std::find(drop.begin(), drop.end(), member.first) != drop.end()) continue;
                out += member.first + ":" + Canonical(member.second, drop) + ",";
            }
            return out + "}";
        }
    }
    return "";
}

// Steady runs before the parse, so paths and durations inside JSON strings are evened out too. A
// parse failure is only an EXPECT, because a function that returns a value cannot use ASSERT; the
// caller then compares whatever was parsed.
std::string CanonicalOutput(const ToolRun& run, const TempDir& dir, const std::vector<std::string>& drop) {
    JsonValue value;
    std::string error;
    EXPECT_TRUE(ParseJson(Steady(run.out, dir), value, error)) << error << "\n" << run.out;
    return Canonical(value, drop);
}

// The adapter's log lines from zarncm --log, without time and thread numbers:
// the lines of the host's thread, where a call repeated with the same lines
// (a poll, made as often as time allows) stands once; and the lines of the
// other threads (the relays), in order.
struct LogShape {
    std::vector<std::string> host, others;
    bool operator==(const LogShape& other) const { return host == other.host && others == other.others; }
};

// GoogleTest finds this by its name and prints both shapes line by line when an EXPECT_EQ on them
// fails.
void PrintTo(const LogShape& shape, std::ostream* out) {
    for (const std::string& line : shape.host) *out << "\n  host  " << line;
    for (const std::string& line : shape.others) *out << "\n  other " << line;
}

// Works in two passes: the host thread's lines are first grouped into blocks, one per outermost
// call, and then a block equal to the one before it is left out. Lines that do not parse as log
// lines are ignored here; ErrorsBut picks those up.
LogShape ShapeOf(const ToolRun& run) {
    LogShape shape;
    std::vector<LogLine> lines;
    for (const std::string& raw : run.ErrLines()) {
        LogLine line = ParseLogLine(raw);
        if (line.parsed) lines.push_back(line);
    }
    if (lines.empty()) return shape;
    // The thread that logged first is taken as the host's; lines from any other thread count as
    // the relays'.
    unsigned host = lines.front().thread;
    std::vector<std::vector<std::string>> blocks;
    int depth = 0;
    for (const LogLine& line : lines) {
        // Level and last error are part of the key, so a line with the same text but another error
        // code counts as different: level 3, error 0 and text T give "3/0 T".
        std::string key = std::to_string(line.level) + "/" + std::to_string(line.lastError) + " " + line.text;
        if (line.thread != host) {
            shape.others.push_back(key);
            continue;
        }
        bool enter = line.text.rfind("Enter function [", 0) == 0, leave = line.text.rfind("Leave function [", 0) == 0;
        // At depth 0 a new block starts. Enter A, Enter B, Leave B, Leave A takes the depth
        // through 1, 2, 1, 0 and makes one block of four lines; a line logged outside any call
        // becomes a block of its own.
        if (depth == 0) blocks.emplace_back();
        blocks.back().push_back(key);
        depth += enter ? 1 : leave ? -1 : 0;
        // A Leave without its Enter would otherwise push the depth below 0, and the blocks after
        // it would no longer split at their outermost calls.
        if (depth < 0) depth = 0;
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        // Only neighbours are compared, so blocks A A B A become A B A: a call made again after
        // something else still counts.
        if (i > 0 && blocks[i] == blocks[i - 1]) continue;
        shape.host.insert(shape.host.end(), blocks[i].begin(), blocks[i].end());
    }
    return shape;
}

// Returns the error output's lines that are not adapter log lines and that start with `prefix`; an
// empty prefix returns all of them.
std::vector<std::string> ErrorsBut(const ToolRun& run, const std::string& prefix) {
    std::vector<std::string> lines;
    for (const std::string& line : run.ErrLines()) {
        if (!ParseLogLine(line).parsed && line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST_F(TraceToolTest, ASessionRecordedThroughTheRecorderIsTheSessionAndReplaysAsRecorded) {
    TempDir plain, recorded, replayed;
    Stage(plain, Sdk::kSimulator);
    Stage(recorded, Sdk::kRecorder);
    Stage(replayed, Sdk::kSimulator);
    const std::string trace = recorded.File("session.jsonl");

    ToolRun direct = Zarncm(plain, {"--json", "--log", "session"});
    ToolRun through = Zarncm(recorded, {"--json", "--log", "session"}, {{"ZARN_RECORDER_TRACE", trace}});
    // The direct run is the yardstick, so the test stops if it failed; the recorded run is checked
    // with EXPECT so that the differences below are still shown.
    ASSERT_EQ(direct.exitCode, 0) << Show(direct);
    EXPECT_EQ(through.exitCode, 0) << Show(through);
    // Two live sessions differ only in what grows with time: durations and
    // the traffic counters.
    const std::vector<std::string> timing = {"seconds", "connected_time"};
    // Counters are left out only between the two live runs. The replay is compared with `timing`
    // alone, so its traffic numbers must match the recorded ones.
    std::vector<std::string> live = timing;
    live.insert(live.end(), {"received_bytes", "sent_bytes", "received_packets", "sent_packets"});
    EXPECT_EQ(CanonicalOutput(through, recorded, live), CanonicalOutput(direct, plain, live));
    EXPECT_EQ(ShapeOf(through), ShapeOf(direct));
    EXPECT_EQ(ErrorsBut(through, ""), ErrorsBut(direct, ""));
    // Without this the comparisons of relay lines could pass with nothing on either side.
    EXPECT_FALSE(ShapeOf(direct).others.empty());  // the relays did log

    // Replayed, the session is the recorded one, traffic and all.
    ToolRun replay = Zarncm(replayed, {"--json", "--log", "trace", "replay", trace, "session"});
    EXPECT_EQ(replay.exitCode, 0) << Show(replay);
    EXPECT_EQ(CanonicalOutput(replay, replayed, timing), CanonicalOutput(through, recorded, timing));
    EXPECT_EQ(ShapeOf(replay), ShapeOf(through));
    EXPECT_EQ(ErrorsBut(replay, "zarncm: warning:"), std::vector<std::string>{}) << Show(replay);
}

TEST_F(TraceToolTest, TheSessionAPersonReadsIsTheSameReplayed) {
    TempDir recorded, replayed;
    Stage(recorded, Sdk::kRecorder);
    Stage(replayed, Sdk::kSimulator);
    const std::string trace = recorded.File("session.jsonl");
    ToolRun through = Zarncm(recorded, {"session", "--operator", "Meridian Air"}, {{"ZARN_RECORDER_TRACE", trace}});
    ASSERT_EQ(through.exitCode, 0) << Show(through);
    ToolRun replay = Zarncm(replayed, {"trace", "replay", trace, "session", "--operator", "Meridian Air"});
    EXPECT_EQ(replay.exitCode, 0) << Show(replay);
    EXPECT_EQ(Steady(replay.out, replayed), Steady(through.out, recorded));
    // Equal outputs alone would also pass if both sessions had stopped early; this shows that the
    // session ran to its end.
    EXPECT_NE(through.out.find("Session complete."), std::string::npos) << through.out;
    // No --log was given, so the replay must leave the error output empty, warnings included.
    EXPECT_EQ(replay.err, "");
}

TEST_F(TraceToolTest, TraceShowListsTheCallsTheirRecordsAndTheEvents) {
    TempDir recorded;
    Stage(recorded, Sdk::kRecorder);
    const std::string trace = recorded.File("connect.jsonl");
    ToolRun connect = Zarncm(recorded, {"connect", "Harbor Link"}, {{"ZARN_RECORDER_TRACE", trace}});
    ASSERT_EQ(connect.exitCode, 0) << Show(connect);

    ToolRun show = Zarncm(recorded, {"trace", "show", trace});
    ASSERT_EQ(show.exitCode, 0) << Show(show);
    const std::vector<std::string> lines = show.OutLines();
    // Looks for a part anywhere in any line; the order of the parts is not checked.
    auto has = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    // The BSID line ties the raw values to the steady scenario's first station: -58 * 128 = -7424
    // for RSSI and 24 * 128 = 3072 for CINR.
    const char* const expected[] = {
        "Trace " ,
        "with every function",
        "#1 ZarnCreateInterface(name \"IZarnCommonForMTK\") = instance 1",
        "IZarnCommonForMTK::Init() = 1, instance 1",
        "CMAPI_GetNetworkList(device 0, list VendorNetworkList [564 bytes], size 564) = 0",
        "BSID 3C-A1-0F-00-10-01, PreambleIndex 5, RSSI -7424 (-58.0 dBm), CINR 3072 (24.0 dB)",
        "CMAPI_ConnectToNetwork(device 0, request VendorConnectRequest [16 bytes]) = 0",
        "RequestType 1",
        "event NetworkConnect(0)",
        ", inside event #",
        "status after: DeviceState 5",
        "more times the same",
        "the recorder was unloaded",
    };
    for (const char* part : expected) EXPECT_TRUE(has(part)) << part << "\n" << show.out;

    ToolRun summary = Zarncm(recorded, {"--json", "trace", "show", trace});
    ASSERT_EQ(summary.exitCode, 0) << Show(summary);
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson(summary.out, value, error)) << error;
    // The expected counts come from the raw file by text search, independent of zarncm's own
    // reader. The search relies on the trace being written without spaces after colons.
    std::ifstream in(trace, std::ios::binary);
    size_t connects = 0, events = 0;
    for (std::string line; std::getline(in, line);) {
        // The comparison adds 0 or 1, so this counts lines, not occurrences.
        connects += line.find("\"name\":\"CMAPI_ConnectToNetwork\"") != std::string::npos;
        events += line.find("\"kind\":\"event\"") != std::string::npos;
    }
    EXPECT_EQ(value["calls"]["CMAPI_ConnectToNetwork"].Int(), static_cast<long long>(connects));
    EXPECT_EQ(value["events"].Int(), static_cast<long long>(events));
    // Keeps the event count above from passing as 0 equal to 0.
    EXPECT_GT(events, 0u);
    EXPECT_EQ(value["version"].Int(), 1);
}

TEST_F(TraceToolTest, TraceShowListsTheFirstLinesItCannotReadAndCountsTheRest) {
    TempDir dir;
    Stage(dir, Sdk::kSimulator);
    std::string text = "{\"format\":\"zarn-vendor-trace\",\"version\":1,\"file\":1,\"platform\":\"test\"}\n";
    // Built from the limit itself, so exactly 50 lines stay unlisted whatever the limit is.
    const size_t unread = vtrace::kMaxProblems + 50;
    for (size_t i = 0; i < unread; ++i) text += "{\"seq\":1e300,\"kind\":\"call\",\"name\":\"CMAPI_Open\"}\n";
    dir.Write("unread.jsonl", text);

    ToolRun show = Zarncm(dir, {"trace", "show", dir.File("unread.jsonl")});
    ASSERT_EQ(show.exitCode, 0) << Show(show);
    std::vector<std::string> notRead;
    for (const std::string& line : show.OutLines()) {
        if (line.rfind("Not read: ", 0) == 0) notRead.push_back(line);
    }
    // One line for each listed problem, plus the closing line that counts the rest.
    ASSERT_EQ(notRead.size(), vtrace::kMaxProblems + 1) << show.out;
    EXPECT_EQ(notRead.front(), "Not read: line 2: \"seq\" is not an integer from 0 to 18446744073709551615");
    EXPECT_EQ(notRead.back(), "Not read: 50 more lines");

    ToolRun summary = Zarncm(dir, {"--json", "trace", "show", dir.File("unread.jsonl")});
    ASSERT_EQ(summary.exitCode, 0) << Show(summary);
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson(summary.out, value, error)) << error;
    EXPECT_EQ(value["problems"].size(), vtrace::kMaxProblems);
    EXPECT_EQ(value["more_problems"].Int(), 50);
}

TEST_F(TraceToolTest, ARecorderWithoutTheWholeTargetSaysSoAndLooksLikeTheSdkItHas) {
    // Pairs a recorder that has a deficient target with the same deficient SDK used directly;
    // `report` is what the recorder must add to the error output.
    struct Case {
        const char* what;
        Sdk recorder;
        Sdk direct;
        std::string report;
    };
    const Case cases[] = {
        {"no target", Sdk::kRecorderAlone, Sdk::kEmpty, "cannot load the target SDK "},
        {"a target lacking functions", Sdk::kRecorderOfPartial, Sdk::kPartial,
         "lacks CMAPI_GetDeviceList, CMAPI_OpenDevice, "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir recorded, direct;
        Stage(recorded, c.recorder);
        Stage(direct, c.direct);
        ToolRun expected = Zarncm(direct, {"info"});
        ToolRun actual = Zarncm(recorded, {"info"});
        EXPECT_EQ(actual.exitCode, expected.exitCode) << Show(actual);
        EXPECT_EQ(Steady(actual.out, recorded), Steady(expected.out, direct));
        std::vector<std::string> reports = ErrorsBut(actual, "MTKWimaxSDK recorder: ");
        // Must be an ASSERT, since reports[0] is read next; a failure here also ends the test
        // before the remaining cases.
        ASSERT_EQ(reports.size(), 1u) << Show(actual);
        EXPECT_NE(reports[0].find(c.report), std::string::npos) << reports[0];
        // Apart from the recorder's one report, zarncm's own complaints must be the same as
        // without the recorder.
        EXPECT_EQ(ErrorsBut(actual, "zarncm:"), ErrorsBut(expected, "zarncm:"));
    }
}

TEST_F(TraceToolTest, ATraceThatCannotBeWrittenIsReportedOnceAndTheSessionGoesOn) {
    TempDir recorded;
    Stage(recorded, Sdk::kRecorder);
    // The directory "missing" is never created, so the trace file's parent does not exist and the
    // file cannot be opened.
    ToolRun run = Zarncm(recorded, {"session"},
                         {{"ZARN_RECORDER_TRACE", hostkit::JoinPath(recorded.File("missing"), "trace.jsonl")}});
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_NE(run.out.find("Session complete."), std::string::npos) << Show(run);
    std::vector<std::string> reports = ErrorsBut(run, "MTKWimaxSDK recorder: ");
    // A session makes many calls, yet the failure must be reported exactly once.
    ASSERT_EQ(reports.size(), 1u) << Show(run);
    EXPECT_NE(reports[0].find("cannot write the trace file"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("the calls go on without a trace"), std::string::npos) << reports[0];
}

TEST_F(TraceToolTest, WrongUsesOfTraceAreRefusedPlainly) {
    TempDir dir;
    Stage(dir, Sdk::kSimulator);
    // Exit code 2 goes with wrong arguments, 1 with a trace file that is not there. The test never
    // writes t.jsonl, so the cases naming it expect the arguments to be refused before the file is
    // looked for.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{"trace"}, 2, "zarncm: trace: missing show or replay; usage: zarncm trace show FILE | trace replay FILE COMMAND"},
        {{"trace", "play"}, 2, "zarncm: trace: unknown \"play\" (show or replay); usage:"},
        {{"trace", "show"}, 2, "zarncm: trace: show wants one FILE; usage:"},
        {{"trace", "replay", "t.jsonl"}, 2, "zarncm: trace: replay wants FILE and COMMAND; usage:"},
        {{"trace", "replay", "t.jsonl", "trace"}, 2, "zarncm: trace: replay: \"trace\" is not a command to replay"},
        {{"trace", "show", dir.File("none.jsonl")}, 1, "zarncm: trace: " + dir.File("none.jsonl") + ": cannot read"},
        {{"trace", "replay", dir.File("none.jsonl"), "info"}, 1, "zarncm: trace: no trace " + dir.File("none.jsonl")},
    };
    for (const Case& c : cases) {
        ToolRun run = Zarncm(dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << Show(run);
        std::vector<std::string> errors = ErrorsBut(run, "zarncm: trace:");
        ASSERT_EQ(errors.size(), 1u) << Show(run);
        // Matches the start only, so most cases can end at "usage:" without repeating the usage
        // text.
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
    }
}

}  // namespace
