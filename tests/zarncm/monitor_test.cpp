// zarncm monitor as a person or a script runs it, against the simulated
// modem's timeline: a handover followed in plain lines and in JSON lines, a
// device pulled out and plugged in again, the demonstration scenarios picked
// by name, and on Linux the screen itself in a real terminal (tmux).  The
// scenarios run at a scaled pace; what happens is waited for, or given a
// run of generous length, never timed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "adapter_test.h"
#include "log_capture.h"
#include "zarncm_run.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

const char kServing[] = "3C-A1-0F-00-40-01";
const char kNext[] = "3C-A1-0F-00-40-02";

// Once connected, the next station of the operator grows and the link hands
// over to it, a second and a half later.
const char kHandover[] =
    "drift 0\n"
    "connect-delay 20\n"
    "station 3C-A1-0F-00-40-01 rssi=-55 cinr=27 frequency=2593000 preamble=5\n"
    "station 3C-A1-0F-00-40-02 rssi=-88 cinr=2 frequency=2603000 preamble=12\n"
    "station 6E-52-D4-00-40-03 rssi=-70 cinr=15 frequency=2496000 preamble=2\n"
    "at 0s wait connected\n"
    "after 1.5s station 3C-A1-0F-00-40-02 rssi=-60 cinr=22\n"
    "after 0s handover 3C-A1-0F-00-40-02\n";

class MonitorTest : public ::testing::Test {
protected:
    // The child's adapter writes to the debugger output; nothing here reads it.
    static void SetUpTestSuite() { DebugOutput().Stop(); }

    ToolOptions WithScenario(const std::string& text, const std::string& scale = "") {
        dir_.Write("test.scenario", text);
        ToolOptions options;
        options.environment = {{"ZARN_SIM_SCENARIO", dir_.File("test.scenario")}};
        if (!scale.empty()) options.environment.push_back({"ZARN_SIM_TIME_SCALE", scale});
        return options;
    }

    TempDir dir_;
};

// The serving station of each look that read the link, in order.
std::vector<std::string> ServingStations(const std::vector<JsonValue>& samples) {
    std::vector<std::string> serving;
    for (const JsonValue& sample : samples) {
        const JsonValue& link = sample["status"]["link"];
        if (!link.IsNull()) serving.push_back(link["bsid"].text);
    }
    return serving;
}

TEST_F(MonitorTest, JsonLinesFollowTheLinkThroughAHandover) {
    ToolRun run = Zarncm({"--json", "monitor", "--connect", "Harbor Link", "--for", "5"}, WithScenario(kHandover));
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_EQ(ErrorLines(run), std::vector<std::string>{}) << Show(run);
    std::vector<JsonValue> lines = JsonLines(run);
    EXPECT_EQ(lines.size(), run.OutLines().size()) << "every line is a JSON object\n" << run.out;
    std::vector<JsonValue> samples, events;
    const JsonValue* connect = nullptr;
    const JsonValue* disconnect = nullptr;
    for (const JsonValue& line : lines) {
        if (line.Has("sample")) samples.push_back(line);
        if (line.Has("event")) events.push_back(line);
        if (line.Has("connect")) connect = &line;
        if (line.Has("disconnect")) disconnect = &line;
    }
    ASSERT_NE(connect, nullptr) << run.out;
    EXPECT_TRUE((*connect)["connect"]["connected"].boolean);
    EXPECT_EQ((*connect)["connect"]["base_station"]["bsid"].text, kServing);
    ASSERT_NE(disconnect, nullptr) << "the connection it made ends with it\n" << run.out;
    EXPECT_TRUE((*disconnect)["disconnect"]["disconnected"].boolean);

    ASSERT_GE(samples.size(), 3u) << run.out;
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i]["sample"].Int(), static_cast<long long>(i));
        if (i > 0) {
            EXPECT_GE(samples[i]["seconds"].number, samples[i - 1]["seconds"].number);
        }
        EXPECT_TRUE(samples[i]["present"].boolean);
        EXPECT_EQ(samples[i]["status"]["device"]["status_name"].text, "connected");
        EXPECT_EQ(samples[i]["problems"].size(), 0u);
    }
    // The link as it moved: the first station, then the next, never back.
    std::vector<std::string> serving = ServingStations(samples);
    ASSERT_FALSE(serving.empty());
    EXPECT_EQ(serving.front(), kServing);
    EXPECT_EQ(serving.back(), kNext) << run.out;
    EXPECT_TRUE(std::is_sorted(serving.begin(), serving.end())) << "back to the first station";
    const JsonValue& last = samples.back();
    EXPECT_EQ(last["status"]["link"]["operator"].text, "Harbor Link");
    EXPECT_EQ(last["status"]["link"]["rssi_dbm"].Int(), -60);
    EXPECT_EQ(last["status"]["link"]["cinr_db"].Int(), 22);
    EXPECT_GT(last["rates"]["received"].number, 0) << "traffic flows";
    std::set<std::string> marked;
    for (const JsonValue& network : last["in_range"]["networks"].items) {
        if (network["connected"].boolean) marked.insert(network["bsid"].text);
    }
    EXPECT_EQ(marked, std::set<std::string>{kNext});
    // The handover's status event, between the connection's and the end's.
    std::vector<std::string> statuses;
    for (const JsonValue& event : events) {
        if (event["event"].text == "status") statuses.push_back(event["status_name"].text);
    }
    EXPECT_TRUE(ContainsInOrder(statuses, {"connecting", "connected", "connected", "disconnecting", "ready"}));
}

TEST_F(MonitorTest, PlainLinesShowTheHandoverAndTheCleanEnd) {
    ToolRun run = Zarncm({"monitor", "--connect", "Harbor Link", "--for", "5"}, WithScenario(kHandover));
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    std::vector<std::string> out = run.OutLines();
    ASSERT_GE(out.size(), 4u) << run.out;
    EXPECT_EQ(out.front(), "Monitoring lo once a second for 5.0 s.");
    const std::string handedOver = std::string("handed over from ") + kServing + " to " + kNext;
    std::vector<std::string> kinds;  // what each line is, in order
    for (const std::string& line : out) {
        if (Contains(line, "] connected, Harbor Link through " + std::string(kServing))) kinds.push_back("on first");
        if (Contains(line, "] connected, Harbor Link through " + std::string(kNext))) kinds.push_back("on next");
        if (Contains(line, "] " + handedOver)) kinds.push_back("handed over");
        if (Contains(line, "] event: device status connected (7), detail 0")) kinds.push_back("event connected");
    }
    EXPECT_TRUE(ContainsInOrder(kinds, {"event connected", "on first", "event connected", "handed over", "on next"}))
        << run.out;
    bool disconnected = false;
    for (const std::string& line : out) {
        disconnected = disconnected || (line.rfind("Disconnected in ", 0) == 0 && Contains(line, " (device ready)."));
    }
    EXPECT_TRUE(disconnected) << "the connection it made ends with it\n" << run.out;
    EXPECT_EQ(out.back().rfind("Monitor ended after ", 0), 0u) << out.back();
    EXPECT_TRUE(Contains(out.back(), "; the device is closed and the adapter released.")) << out.back();
}

TEST_F(MonitorTest, ADeviceThatComesBackIsOpenedAgain) {
    // The unplug demonstration at a quarter of its time: out for 1.5 s from
    // 3 s on, every 7.5 s.
    ToolOptions options;
    options.environment = {{"ZARN_SIM_TIME_SCALE", "0.25"}};
    ToolRun run = Zarncm({"monitor", "--scenario", "unplug", "--for", "7"}, options);
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    std::vector<std::string> kinds;
    for (const std::string& line : run.OutLines()) {
        if (Contains(line, "] ready, 3 base stations in range")) kinds.push_back("ready");
        if (Contains(line, "] event: device inserted or removed, flag 0")) kinds.push_back("removed event");
        if (Contains(line, "] device removed: the adapter lists no device")) kinds.push_back("removed");
        if (Contains(line, "] event: device inserted or removed, flag 1")) kinds.push_back("inserted event");
        if (Contains(line, "] the device is back in the list: opened it again")) kinds.push_back("opened again");
    }
    EXPECT_TRUE(ContainsInOrder(kinds, {"ready", "removed event", "removed", "inserted event", "opened again", "ready"}))
        << run.out;
}

TEST_F(MonitorTest, TheDemonstrationScenariosArePickedByName) {
    struct Case {
        const char* name;
        std::set<std::string> stations;
    };
    const Case cases[] = {
        {"drive-by", {"3C-A1-0F-00-20-01", "3C-A1-0F-00-20-02", "6E-52-D4-01-00-11"}},
        {"unplug", {"3C-A1-0F-00-10-01", "3C-A1-0F-00-10-02", "6E-52-D4-01-00-11"}},
        {"flaky-modem", {"3C-A1-0F-00-10-01", "3C-A1-0F-00-10-02", "6E-52-D4-01-00-11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run = Zarncm({"--json", "monitor", "--scenario", c.name, "--for", "0"});
        ASSERT_EQ(run.exitCode, 0) << Show(run);
        std::vector<JsonValue> lines = JsonLines(run);
        ASSERT_EQ(lines.size(), 2u) << "one look and the end\n" << run.out;
        EXPECT_TRUE(lines[1].Has("end")) << run.out;
        std::set<std::string> stations;
        for (const JsonValue& network : lines[0]["in_range"]["networks"].items) stations.insert(network["bsid"].text);
        EXPECT_EQ(stations, c.stations);
    }
    // session picks one the same way.
    ToolRun session = Zarncm({"--json", "session", "--scenario", "drive-by", "--hold", "0"});
    EXPECT_EQ(session.exitCode, 0) << Show(session);
    EXPECT_EQ(Parsed(session.out)["joined"]["base_station"]["bsid"].text, "3C-A1-0F-00-20-01");

    ToolRun unknown = Zarncm({"monitor", "--scenario", "drive-past"});
    EXPECT_EQ(unknown.exitCode, 2) << Show(unknown);
    EXPECT_EQ(ErrorLines(unknown), std::vector<std::string>{"zarncm: monitor: --scenario wants drive-by, unplug, "
                                                            "flaky-modem or a scenario file, not \"drive-past\""});
    ToolOptions shell;
    shell.input = "session --scenario unplug\nquit\n";
    ToolRun inShell = Zarncm({"shell"}, shell);
    EXPECT_EQ(inShell.exitCode, 0) << Show(inShell);
    EXPECT_TRUE(HasLine(ErrorLines(inShell), "zarncm: session: --scenario is not for the shell: the simulated modem "
                                             "has read its scenario already"))
        << Show(inShell);
}

// Once connected, the link handed over between two stations and back
// without end, a thousand times as fast as the timeline says: two status
// events a millisecond, as fast as they are handed over.
const char kHandoverFlood[] =
    "drift 0\n"
    "connect-delay 20\n"
    "station 3C-A1-0F-00-40-01 rssi=-55 cinr=27 frequency=2593000 preamble=5\n"
    "station 3C-A1-0F-00-40-02 rssi=-58 cinr=24 frequency=2603000 preamble=12\n"
    "at 0s wait connected\n"
    "after 0.5s handover 3C-A1-0F-00-40-02\n"
    "after 0.5s handover 3C-A1-0F-00-40-01\n"
    "after 0s repeat\n";

// The events zarncm keeps at the most (docs/zarncm.md).
constexpr long long kKeptEvents = 1024;

TEST_F(MonitorTest, ALongRunKeepsOnlyTheNewestEvents) {
    // Runs long enough for the events to pass the bound several times over.
    ToolRun run;
    long long events = 0;
    for (const char* seconds : {"3", "12", "48"}) {
        run = Zarncm({"--json", "monitor", "--connect", "Harbor Link", "--for", seconds},
                     WithScenario(kHandoverFlood, "0.001"));
        ASSERT_EQ(run.exitCode, 0) << Show(run);
        events = 0;
        for (const JsonValue& line : JsonLines(run)) events += line.Has("event");
        if (events > 3 * kKeptEvents) break;
    }
    ASSERT_GT(events, 3 * kKeptEvents) << "the modem did not hand over enough events";
    std::vector<JsonValue> lines = JsonLines(run);
    ASSERT_FALSE(lines.empty());
    const JsonValue& end = lines.back()["end"];
    ASSERT_TRUE(lines.back().Has("end")) << "the last line tells of the events";
    EXPECT_EQ(end["events"].Int(), events) << "every event was printed as it arrived";
    EXPECT_EQ(end["events_kept"].Int(), kKeptEvents);
    EXPECT_EQ(end["events_dropped"].Int(), events - kKeptEvents);
    EXPECT_TRUE(end["released"].boolean);
}

#if !defined(_WIN32)

// ---- The screen, in a real terminal ------------------------------------------------------

std::string FindTmux() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/tmux";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A tmux server of the test's own, ended with the test.
class Terminal {
public:
    explicit Terminal(const std::string& tmux) : tmux_(tmux), socket_("zarn-monitor-" + std::to_string(getpid())) {}
    ~Terminal() { Tmux({"kill-server"}); }

    ToolRun Tmux(std::vector<std::string> args) const {
        args.insert(args.begin(), {"-u", "-L", socket_, "-f", "/dev/null"});
        ToolOptions options;
        options.environment = {{"LANG", "C.UTF-8"}};
        options.timeoutSeconds = 30;
        return RunTool(tmux_, args, options);
    }
    // What a person sees in the pane now.
    std::string Screen() const { return Tmux({"capture-pane", "-p", "-t", "monitor"}).out; }
    // Waits until the pane shows every one of `texts`; the last screen.
    bool WaitFor(const std::vector<std::string>& texts, std::string& screen) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            screen = Screen();
            bool all = true;
            for (const std::string& text : texts) all = all && Contains(screen, text);
            if (all) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

private:
    std::string tmux_, socket_;
};

// Whether a line of the screen below the one holding `label` is a sparkline.
bool SparklineBelow(const std::string& screen, const std::string& label) {
    std::vector<std::string> lines = SplitLines(screen);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].rfind(label, 0) != 0) continue;
        for (const char* height : {"\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"}) {
            if (Contains(lines[i + 1], height)) return true;
        }
    }
    return false;
}

TEST_F(MonitorTest, TheScreenShowsTheDriveByLiveAndCtrlCEndsItCleanly) {
    std::string tmux = FindTmux();
    ASSERT_FALSE(tmux.empty()) << "tmux is not installed (scripts/setup.sh installs it)";
    Terminal terminal(tmux);
    // The drive-by at a tenth of its time: the handover 1.6 s after the
    // connection.
    std::string command = "env ZARN_SIM_TIME_SCALE=0.1 " + Quoted(hostkit::JoinPath(Bin(), "zarncm")) +
                          " monitor --scenario drive-by --connect 'Harbor Link'; echo \"[exit $?]\"; sleep 120";
    ToolRun started = terminal.Tmux({"new-session", "-d", "-s", "monitor", "-x", "100", "-y", "45", command});
    ASSERT_EQ(started.exitCode, 0) << Show(started);

    std::string screen;
    ASSERT_TRUE(terminal.WaitFor({"handed over from 3C-A1-0F-00-20-01 to 3C-A1-0F-00-20-02"}, screen)) << screen;
    for (const char* text : {"zarncm monitor, scenario drive-by, 0:00:", "(Ctrl-C ends it)",
                             "Device        lo, connected", "Operator      Harbor Link",
                             "the last minute, -100 to -40 dBm:", "Modulation    downlink ",
                             "Traffic       down ", "In range      3 base stations of 2 operators",
                             "Meridian Air  6E-52-D4-01-00-11", "Events", "network connect, result 0 (link up)"}) {
        EXPECT_TRUE(Contains(screen, text)) << text << "\n" << screen;
    }
    EXPECT_TRUE(SparklineBelow(screen, "Signal")) << screen;
    EXPECT_TRUE(SparklineBelow(screen, "CINR")) << screen;
    EXPECT_EQ(screen.find("Monitoring lo"), std::string::npos) << "a terminal gets the screen, not lines";
    // Redrawn in place: one screen, its heading once.
    std::string later;
    ASSERT_TRUE(terminal.WaitFor({"zarncm monitor"}, later));
    EXPECT_EQ(later.find("zarncm monitor"), later.rfind("zarncm monitor")) << later;

    ASSERT_EQ(terminal.Tmux({"send-keys", "-t", "monitor", "C-c"}).exitCode, 0);
    ASSERT_TRUE(terminal.WaitFor({"[exit 0]"}, screen)) << screen;
    EXPECT_TRUE(Contains(screen, "Disconnected in ")) << screen;
    EXPECT_TRUE(Contains(screen, "; the device is closed and the adapter released.")) << screen;
}

#endif

}  // namespace
