// zarncm run as a person or a script runs it: a separate process against the
// built adapter and the simulated modem in bin/, its output read back (text
// and --json).  A command whose exports the adapter lacks is checked for its
// plain report of what is missing; with the exports present the same test
// checks the command's full behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#include <set>

#include "adapter_test.h"
#include "export_table.h"
#include "json.h"
#include "log_capture.h"
#include "tool_run.h"
#include "zarncm_run.h"

namespace {

// Whether the built adapter exports every one of `names`.
bool AdapterExports(std::initializer_list<const char*> names, std::string& missing) {
    // The table is read on the first call and kept for the rest of the process, so later calls
    // cost only the searches. It describes the adapter in bin/, so the answer does not hold for a
    // run that names another directory with --adapter-dir.
    static const ExportTable table = ReadExportTable(hostkit::JoinPath(Bin(), hostkit::kAdapterFile));
    for (const char* name : names) {
        // The binary search needs table.names sorted by plain std::string order. The search stops
        // at the first absent name, so `missing` holds one name, the earliest in the caller's
        // list, even when several are absent.
        if (!std::binary_search(table.names.begin(), table.names.end(), std::string(name))) {
            missing = name;
            return false;
        }
    }
    // `missing` is left as it was here, so callers read it only after a false result.
    return true;
}

// Says in the test log which export is missing, so that a test that checked
// zarncm's report of it instead of the full behaviour shows as such.
void NoteLacking(const std::string& missing) {
    std::cout << "[   NOTE   ] the adapter lacks " << missing
              << ": checked zarncm's report of it; the full behaviour is checked when it is there\n";
    ::testing::Test::RecordProperty("adapter_lacks", missing);
}

// True when the adapter has all of `names`; otherwise checks that zarncm
// refused plainly, naming the missing export, and says so in the test log.
bool FullAdapter(std::initializer_list<const char*> names, const ToolRun& run) {
    // The run has already happened when this is called: its result is judged by what the adapter
    // exports. A caller must return on false, because the checks that follow it assume the full
    // behaviour. List the names with the one zarncm reports first at the front, since that is the
    // one looked for in its error.
    std::string missing;
    if (AdapterExports(names, missing)) return true;
    // The tests here tell four exit codes apart: 0 for success, 1 for a command that was tried and
    // failed, 2 for wrong usage, and 3 for an adapter that is absent or lacks an export.
    EXPECT_EQ(run.exitCode, 3) << Show(run);
    EXPECT_TRUE(Contains(run.err, "the adapter does not export ") && Contains(run.err, missing)) << Show(run);
    NoteLacking(missing);
    return false;
}

// The built-in scenario's stations, and their names under the sample
// MTKSdkConfig.ini in bin/.
struct Station {
    const char* bsid;
    // Equal to `bsid` for a station whose operator has no name. The check of the JSON field
    // "named" relies on that equality.
    const char* name;
    int rssiDbm;
    int cinrDb;
    // In kHz: the scan's text shows it divided by 1000 as MHz, so 2593000 appears as "2593.000
    // MHz".
    uint32_t frequency;
    int preamble;
};
// Grouped by operator, strongest station first within each group. Tests look stations up by BSID
// and expect eight of them, so a change here also means changing the counts, the operator totals
// and the expected scan order below.
const Station kStations[] = {
    {"3C-A1-0F-00-10-01", "Harbor Link", -58, 24, 2593000, 5},
    {"3C-A1-0F-00-10-02", "Harbor Link", -71, 15, 2603000, 12},
    {"3C-A1-0F-00-10-07", "Harbor Link", -86, 6, 2613000, 33},
    {"6E-52-D4-01-00-11", "Meridian Air", -64, 19, 2496000, 2},
    {"6E-52-D4-01-00-12", "Meridian Air", -79, 10, 2506000, 40},
    {"6E-52-D4-01-00-19", "Meridian Air", -93, 2, 2516000, 71},
    {"9B-07-E2-00-00-31", "9B-07-E2-00-00-31", -67, 17, 2655000, 18},
    {"9B-07-E2-00-00-32", "9B-07-E2-00-00-32", -98, -2, 2665000, 90},
};
// The levels drift by up to 2 dB and are cut to whole units on the way.
constexpr int kDriftTolerance = 3;

// The match is exact, including case. The pointer refers to the static table and stays valid for
// the whole run; an unknown BSID gives nullptr, which callers that can meet one must check.
const Station* FindStation(const std::string& bsid) {
    for (const Station& station : kStations) {
        if (bsid == station.bsid) return &station;
    }
    return nullptr;
}

// Shared base of the tests here. FakeAdapterTest derives from it and so inherits the suite set-up
// as well as Stage.
class ZarncmTest : public ::testing::Test {
protected:
    // zarncm --log must receive every line its adapter writes; on Windows the
    // prefix's one debugger-output buffer would otherwise be shared with this
    // process's reader.
    static void SetUpTestSuite() { DebugOutput().Stop(); }

    // A private directory with the simulator, zarnlib and the adapter from
    // `adapterDir` (bin/ unless given).
    static void Stage(const TempDir& dir, bool withSimulator = true, const std::string& adapterDir = Bin()) {
        // A failed ASSERT returns from Stage alone, not from the test that called it. That is also
        // why Stage has to return void.
        ASSERT_TRUE(dir.CopyFrom(adapterDir, hostkit::kAdapterFile));
        ASSERT_TRUE(dir.CopyFrom(Bin(), hostkit::kSupportLibraryFile));
        if (withSimulator) {
            ASSERT_TRUE(dir.CopyFrom(Bin(), hostkit::kVendorFile));
        }
    }
};

// ---- Usage ---------------------------------------------------------------------------

const char* const kCommands[] = {"info", "devices", "scan", "connect", "disconnect", "status",
                                 "download", "events", "session", "monitor", "shell"};

TEST_F(ZarncmTest, HelpListsEveryCommandWithoutLoadingTheAdapter) {
    // The directory does not exist, so an attempt to load the adapter would end in an error and a
    // nonzero exit code. Exit code 0 with an empty stderr shows that help is answered before any
    // loading.
    ToolRun run = Zarncm({"--help", "--adapter-dir", "no-such-directory"});
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Contains(run.out, "usage: zarncm [--adapter-dir DIR] [--json] [--log] [--log-mask N] COMMAND"));
    for (const char* command : kCommands) {
        // The line break and two spaces tie the match to the start of an indented list entry, so a
        // command's name inside some other sentence does not count.
        EXPECT_TRUE(Contains(run.out, std::string("\n  ") + command)) << command << "\n" << run.out;
    }
}

TEST_F(ZarncmTest, EveryCommandHasItsOwnHelp) {
    for (const char* command : kCommands) {
        // Here --adapter-dir comes after the command, which also checks that global options are
        // accepted in that position.
        ToolRun run = Zarncm({command, "--help", "--adapter-dir", "no-such-directory"});
        EXPECT_EQ(run.exitCode, 0) << command << "\n" << Show(run);
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with";
        // the same idiom is used throughout. at(0) throws when there is no output, which fails the
        // test instead of reading past the end.
        EXPECT_EQ(run.OutLines().at(0).rfind(std::string("usage: zarncm [GLOBAL OPTIONS] ") + command, 0), 0u)
            << command << "\n" << run.out;
        EXPECT_EQ(run.err, "") << command;
    }
}

// One wrong command line and the whole error line it must produce.
struct UsageCase {
    std::vector<std::string> args;
    std::string message;
};

TEST_F(ZarncmTest, WrongUsageGivesOneLineAndExitCodeTwo) {
    // The cases cover both levels of parsing: errors found before a command is known point to
    // zarncm --help, while most of those found inside a command quote that command's own usage
    // line. The first case passes no arguments at all.
    const UsageCase cases[] = {
        {{}, "zarncm: no command given (zarncm --help lists them)"},
        {{"frobnicate"}, "zarncm: unknown command \"frobnicate\" (zarncm --help lists them)"},
        {{"--log-mask", "lots", "info"}, "zarncm: --log-mask wants a number, not \"lots\" (zarncm --help tells more)"},
        {{"info", "--adapter-dir"}, "zarncm: option --adapter-dir needs a value (zarncm --help tells more)"},
        {{"connect"}, "zarncm: connect: missing argument; usage: zarncm connect OPERATOR [--timeout SECONDS]"},
        {{"devices", "extra"}, "zarncm: devices: unexpected argument \"extra\"; usage: zarncm devices"},
        {{"scan", "--fast"}, "zarncm: scan: unknown option --fast; usage: zarncm scan"},
        {{"events", "--for", "soon"}, "zarncm: events: --for wants a number of seconds, not \"soon\""},
        {{"connect", "X", "--timeout"},
         "zarncm: connect: option --timeout needs a value; usage: zarncm connect OPERATOR [--timeout SECONDS]"},
    };
    for (const UsageCase& c : cases) {
        ToolRun run = Zarncm(c.args);
        EXPECT_EQ(run.exitCode, 2) << Show(run);
        // Comparing the whole list, not searching it, also proves that one mistake does not set
        // off a second message.
        EXPECT_EQ(ErrorLines(run), std::vector<std::string>{c.message}) << Show(run);
        EXPECT_EQ(run.out, "") << Show(run);
    }
}

// ---- The adapter's directory ----------------------------------------------------------------

TEST_F(ZarncmTest, AMissingAdapterIsReportedPlainly) {
    TempDir dir;
    // A path inside a fresh temporary directory that is never created, so it cannot exist by
    // chance on the machine running the test.
    std::string nowhere = dir.File("nowhere");
    ToolRun run = Zarncm({"--adapter-dir", nowhere, "info"});
    EXPECT_EQ(run.exitCode, 3) << Show(run);
    // ErrLines is used instead of ErrorLines, so even a warning beside this one message would fail
    // the test.
    EXPECT_EQ(run.ErrLines(), std::vector<std::string>{"zarncm: no adapter in " + nowhere + " (" +
                                                       hostkit::kAdapterFile + " not found)"});
    EXPECT_EQ(run.out, "");
}

TEST_F(ZarncmTest, AnAdapterWithoutItsVendorLibraryFailsAtInitialisation) {
    TempDir dir;
    // The adapter and its support library are copied but the simulator is left out, so the adapter
    // loads and its initialisation is what fails. That gives exit code 1, where an adapter that is
    // not found gives 3.
    Stage(dir, false);
    ToolRun run = Zarncm({"--adapter-dir", dir.Path(), "devices"});
    EXPECT_EQ(run.exitCode, 1) << Show(run);
    EXPECT_EQ(ErrorLines(run), std::vector<std::string>{std::string("zarncm: devices: ZarnWiMaxSDKInit answered "
                                                                     "ZARNWIMAX_ERR_FAILED (no ") +
                                                         hostkit::kVendorFile + " beside the adapter)"});
}

// Runs zarncm against the adapter from bin/fake-adapter, which has 4 of the 78 exports: setting
// the log, querying, initialising and releasing. The support library and the simulator still come
// from bin/. The outcome does not depend on how complete the real adapter is, so these tests need
// no FullAdapter check.
class FakeAdapterTest : public ZarncmTest {
protected:
    // When a copy fails here, googletest skips the test body, so no test runs against a
    // half-filled directory.
    void SetUp() override { Stage(dir_, true, hostkit::JoinPath(Bin(), "fake-adapter")); }
    ToolRun Run(std::vector<std::string> args) {
        // `args` is taken by value and so can be changed here. The option goes in front, which
        // leaves the command and its own arguments in the order the test gave them.
        args.insert(args.begin(), {"--adapter-dir", dir_.Path()});
        return Zarncm(args);
    }
    // A member rather than a local of SetUp, so that the directory outlives SetUp and is there for
    // each Run in the test.
    TempDir dir_;
};

TEST_F(FakeAdapterTest, InfoNamesTheExportsItCouldNotBind) {
    ToolRun run = Run({"info"});
    // info prints what it could learn and still exits with 3, so a script can tell a partial
    // answer from a complete one.
    EXPECT_EQ(run.exitCode, 3) << Show(run);
    std::vector<std::string> out = run.OutLines();
    EXPECT_TRUE(HasLine(out, "Adapter       Fake adapter 0.1")) << run.out;
    // Guards the read of out[2] below; the ASSERT ends the test when there are fewer than three
    // lines.
    ASSERT_FALSE(out.size() < 3) << run.out;
    EXPECT_EQ(out[2].rfind("Exports       4 of 78 bound; missing: ZarnWiMaxAPIOpen, ZarnWiMaxAPIClose, ", 0), 0u) << out[2];
    EXPECT_TRUE(HasLine(out, "Device        not available: the adapter does not export ZarnWiMaxAPIOpen")) << run.out;
    std::vector<std::string> err = run.ErrLines();
    // Two lines in a fixed order: the warning about the adapter as a whole (78 - 4 = 74 exports
    // absent), then the error for the part of info that could not be done.
    ASSERT_EQ(err.size(), 2u) << run.err;
    EXPECT_EQ(err[0].rfind("zarncm: warning: the adapter lacks 74 of 78 exports: ZarnWiMaxAPIOpen, ", 0), 0u) << err[0];
    EXPECT_EQ(err[1], "zarncm: info: the adapter does not export ZarnWiMaxAPIOpen");
}

TEST_F(FakeAdapterTest, InfoJsonListsEveryMissingExport) {
    ToolRun run = Run({"info", "--json"});
    EXPECT_EQ(run.exitCode, 3) << Show(run);
    JsonValue info = Parsed(run.out);
    EXPECT_EQ(info["adapter"]["name"].text, "Fake adapter");
    EXPECT_EQ(info["adapter"]["version"].text, "0.1");
    EXPECT_EQ(info["exports"]["total"].Int(), 78);
    EXPECT_EQ(info["exports"]["bound"].Int(), 4);
    std::set<std::string> missing;
    for (const JsonValue& name : info["exports"]["missing"].items) missing.insert(name.text);
    // A set drops repeats, so a size of 74 means 74 different names; with the 4 bound ones that
    // makes up the total of 78.
    EXPECT_EQ(missing.size(), 74u);
    for (const char* name : {"ZarnWiMaxAPIOpen", "ZarnWiMaxGetNetworkList", "ZarnWiMaxSetMRUScanParam", "ZarnWiMaxWideScan"}) {
        EXPECT_TRUE(missing.count(name)) << name;
    }
    // The four exports the fake adapter does have; none of them may be listed as missing.
    for (const char* name : {"ZarnSetLog", "ZarnWiMaxSDKQueryInfo", "ZarnWiMaxSDKInit", "ZarnWiMaxSDKUninit"}) {
        EXPECT_FALSE(missing.count(name)) << name;
    }
    // The part that could not be read is null, and the reason is given once in "problems". A
    // reader of the JSON therefore needs both to tell "nothing there" from "could not ask".
    EXPECT_TRUE(info["device"].IsNull());
    ASSERT_EQ(info["problems"].size(), 1u);
    EXPECT_EQ(info["problems"][0]["problem"].text, "the adapter does not export ZarnWiMaxAPIOpen");
}

TEST_F(FakeAdapterTest, CommandsNeedingMissingExportsRefuseWithExitCodeThree) {
    // Each message begins with the command's name, also where a global option comes before it, as
    // in the status case. monitor names two exports in one line, so a command can report more than
    // one at a time.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"scan"}, "zarncm: scan: the adapter does not export ZarnWiMaxGetNetworkList"},
        {{"devices"}, "zarncm: devices: the adapter does not export ZarnWiMaxAPIOpen"},
        {{"connect", "Harbor Link"}, "zarncm: connect: the adapter does not export ZarnWiMaxConnectToNetwork"},
        {{"--log-mask", "8", "status"}, "zarncm: status: the adapter does not export ZarnWiMaxGetDeviceStatus"},
        {{"monitor", "--for", "0"},
         "zarncm: monitor: the adapter does not export ZarnWiMaxGetListDevice, ZarnWiMaxGetDeviceStatus"},
    };
    for (const auto& c : cases) {
        ToolRun run = Run(c.first);
        EXPECT_EQ(run.exitCode, 3) << Show(run);
        // ErrorLines leaves out the warning about the 74 absent exports, so what remains is the
        // refusal alone.
        EXPECT_EQ(ErrorLines(run), std::vector<std::string>{c.second}) << Show(run);
    }
}

TEST_F(FakeAdapterTest, SessionRunsWhatItCanAndStillReleasesTheAdapter) {
    // Initialising and releasing are among the four exports present, so the session can begin and
    // end, but opening the API cannot work. The steps that depend on the API are left out, and
    // release is numbered 3 here where a full session has it as 13.
    ToolRun run = Run({"session"});
    EXPECT_EQ(run.exitCode, 3) << Show(run);
    std::vector<std::string> out = run.OutLines();
    EXPECT_TRUE(HasLine(out, " 1. Initialise the adapter ....... ok")) << run.out;
    EXPECT_TRUE(HasLine(out, " 2. Open the API ................. not available: the adapter does not export ZarnWiMaxAPIOpen"))
        << run.out;
    EXPECT_TRUE(HasLine(out, " 3. Release the adapter .......... ok")) << run.out;
    // Just the step that was attempted and found unavailable is counted. The steps left out after
    // it do not add to the number.
    EXPECT_EQ(ErrorLines(run), std::vector<std::string>{"zarncm: session: session incomplete: 1 step not available"});
}

// ---- Commands against the simulated modem -------------------------------------------------------

TEST_F(ZarncmTest, DevicesListsTheSimulatedModem) {
    ToolRun text = Zarncm({"devices"});
    EXPECT_EQ(text.exitCode, 0) << Show(text);
    EXPECT_EQ(text.OutLines(), (std::vector<std::string>{"1 device:", "  Index  Name  Status", "  0      lo    ready (4)"}));
    ToolRun json = Zarncm({"--json", "devices"});
    EXPECT_EQ(json.exitCode, 0) << Show(json);
    // Copied into a value of its own, because the parsed document is a temporary that is gone at
    // the end of this statement.
    JsonValue devices = Parsed(json.out)["devices"];
    ASSERT_EQ(devices.size(), 1u) << json.out;
    EXPECT_EQ(devices[0]["index"].Int(), 0);
    EXPECT_EQ(devices[0]["name"].text, "lo");
    EXPECT_EQ(devices[0]["status"].Int(), 4);
    EXPECT_EQ(devices[0]["status_name"].text, "ready");
}

TEST_F(ZarncmTest, InfoShowsTheAdapterAndTheDevice) {
    ToolRun run = Zarncm({"info"});
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    std::vector<std::string> out = run.OutLines();
    for (const char* line : {"Adapter       MTK WiMAX 1.6.2.0", "Vendor SDK    version 1.6", "Device        lo (index 0)"}) {
        EXPECT_TRUE(HasLine(out, line)) << line << "\n" << run.out;
    }
    // A second process, separate from the text run above, so the two outputs are compared with the
    // expected values and not with each other.
    JsonValue info = Parsed(Zarncm({"info", "--json"}).out);
    EXPECT_EQ(info["adapter"]["name"].text, "MTK WiMAX");
    EXPECT_EQ(info["adapter"]["version"].text, "1.6.2.0");
    // The total is the number of exports zarncm looks for, the same 78 as with the fake adapter.
    // The number bound is not checked, since it depends on the adapter that was built.
    EXPECT_EQ(info["exports"]["total"].Int(), 78);
    EXPECT_EQ(info["sdk_version"].text, "1.6");
    EXPECT_EQ(info["device"]["name"].text, "lo");
    std::string missing;
    // The checks above hold for either adapter. From here on the device information is needed, so
    // without it the test checks the report in both text and JSON, then stops.
    if (!AdapterExports({"ZarnWiMaxGetDeviceInformation", "ZarnWiMaxGetISOVersion"}, missing)) {
        EXPECT_TRUE(HasLine(out, "Device info   not available: the adapter does not export ZarnWiMaxGetDeviceInformation"))
            << run.out;
        EXPECT_TRUE(info["device_information"].IsNull());
        NoteLacking(missing);
        return;
    }
    for (const char* line : {"Hardware      SIM-HW rev C", "Software      (2.4.1)Driver(1.9.0)",
                             "MAC address   00:16:E3:5A:20:01", "Description   Simulated WiMAX USB modem",
                             "Capability    code 12, flags 0, 1, 3", "ISO version   ISO 1.2.0 (code 4)"}) {
        EXPECT_TRUE(HasLine(out, line)) << line << "\n" << run.out;
    }
    // A reference into `info`, which is a named local and so lives to the end of the test.
    const JsonValue& device = info["device_information"];
    EXPECT_EQ(device["mac"].text, "00:16:E3:5A:20:01");
    EXPECT_EQ(device["capability_code"].Int(), 12);
    ASSERT_EQ(device["versions"].size(), 2u);
    EXPECT_EQ(device["versions"][0]["name"].text, "hardware");
    EXPECT_EQ(device["versions"][0]["version"].text, "SIM-HW rev C");
    EXPECT_EQ(info["iso_version"]["text"].text, "ISO 1.2.0");
    EXPECT_EQ(info["iso_version"]["code"].Int(), 4);
    // An empty list shows that each part of info was obtained, not merely the ones compared above.
    EXPECT_EQ(info["problems"].size(), 0u);
}

// Options for one run of devices, and which of the two kinds of log line must then appear.
struct LogCase {
    std::vector<std::string> options;
    bool traceLines;   // "Enter function [...]." at level 8
    bool resultLines;  // "__ZARNWIMAX_RETURN ..." at level 4
};

TEST_F(ZarncmTest, LogPrintsTheAdapterLinesTheMaskLetsThrough) {
    // The mask is a set of bits: 8 lets the trace lines through and 4 the result lines. --log
    // alone lets both through, and a mask of 0 neither. The third case also checks the
    // --log-mask=4 spelling, and the last that nothing is logged without --log.
    const LogCase cases[] = {
        {{"--log"}, true, true},
        {{"--log", "--log-mask", "8"}, true, false},
        {{"--log", "--log-mask=4"}, false, true},
        {{"--log", "--log-mask", "0"}, false, false},
        {{}, false, false},
    };
    for (const LogCase& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back("devices");
        ToolRun run = Zarncm(args);
        EXPECT_EQ(run.exitCode, 0) << Show(run);
        bool trace = false, result = false;
        for (const std::string& line : run.ErrLines()) {
            // The two levels are written with different prefixes: level 8 has brackets around the
            // adapter's name and level 4 has none. Each test looks for a line that the devices
            // command must cause, and one match anywhere in stderr is enough.
            trace = trace || (line.rfind("[ZarnWiMaxForMTK]<8:", 0) == 0 &&
                              Contains(line, "] Enter function [ZarnWiMaxGetListDevice]."));
            result = result || (line.rfind("ZarnWiMaxForMTK<4:", 0) == 0 &&
                                Contains(line, "] __ZARNWIMAX_RETURN Return value = [0] "));
        }
        EXPECT_EQ(trace, c.traceLines) << Show(run);
        EXPECT_EQ(result, c.resultLines) << Show(run);
        EXPECT_EQ(run.OutLines().at(0), "1 device:") << "the log goes to stderr only";
    }
}

// Checks a "networks" array from either scan or session against kStations, in any order. Its
// ASSERTs return from this function alone, so the calling test carries on after a failure here.
void ExpectBuiltInNetworks(const JsonValue& networks) {
    ASSERT_EQ(networks.size(), 8u);
    std::set<std::string> seen;
    for (const JsonValue& network : networks.items) {
        const std::string bsid = network["bsid"].text;
        const Station* station = FindStation(bsid);
        ASSERT_NE(station, nullptr) << bsid;
        seen.insert(bsid);
        EXPECT_EQ(network["operator"].text, station->name);
        // "named" must be false for the two stations whose name is just their BSID.
        EXPECT_EQ(network["named"].boolean, std::string(station->name) != station->bsid);
        long long dbm = network["rssi_dbm"].Int();
        // The raw code is the level plus 123, so -58 dBm goes with code 65. Both numbers come from
        // the same reading, so this must hold exactly, whatever the drift.
        EXPECT_EQ(dbm, network["rssi_code"].Int() - 123);
        // For a station at -58 dBm this accepts -61 to -55.
        EXPECT_LE(std::abs(dbm - station->rssiDbm), kDriftTolerance) << bsid;
        // The same idea with an offset of 10: 24 dB goes with code 34, and -2 dB with code 8,
        // which keeps the code positive for a negative ratio.
        EXPECT_EQ(network["cinr_db"].Int(), network["cinr_code"].Int() - 10);
        EXPECT_LE(std::abs(network["cinr_db"].Int() - station->cinrDb), kDriftTolerance) << bsid;
        // Worked out from the level reported, not from the table, because drift can cross a limit:
        // the station at -71 dBm has 3 bars, but a reading of -69 has 4. The limits are inclusive,
        // so -60 still gives 5 bars.
        int bars = dbm >= -60 ? 5 : dbm >= -70 ? 4 : dbm >= -80 ? 3 : dbm >= -90 ? 2 : dbm >= -100 ? 1 : 0;
        EXPECT_EQ(network["bars"].Int(), bars) << bsid;
        EXPECT_EQ(network["frequency"].Int(), station->frequency);
        EXPECT_EQ(network["preamble"].Int(), station->preamble);
        EXPECT_FALSE(network["connected"].boolean);
    }
    // Eight entries, all known, and eight different BSIDs: together these mean that each station
    // appears exactly once.
    EXPECT_EQ(seen.size(), 8u);
}

TEST_F(ZarncmTest, ScanListsEveryBaseStationWithItsSignal) {
    ToolRun json = Zarncm({"scan", "--json"});
    // The first run doubles as the probe: with the export absent it is checked for its refusal,
    // and the text run below is not made.
    if (!FullAdapter({"ZarnWiMaxGetNetworkList"}, json)) return;
    EXPECT_EQ(json.exitCode, 0) << Show(json);
    JsonValue scan = Parsed(json.out);
    ExpectBuiltInNetworks(scan["networks"]);
    // Eight stations make three operators: Harbor Link, Meridian Air, and the two unnamed
    // stations, which share the leading 9B-07-E2 and are counted as one.
    EXPECT_EQ(scan["operators"].Int(), 3);
    EXPECT_TRUE(scan["connected"].IsNull());

    ToolRun text = Zarncm({"scan"});
    EXPECT_EQ(text.exitCode, 0) << Show(text);
    std::vector<std::string> out = text.OutLines();
    // Two heading lines and eight stations; fewer would make out[2 + i] read past the end.
    ASSERT_GE(out.size(), 10u) << text.out;
    EXPECT_EQ(out[0], "8 base stations in range, 3 operators:");
    EXPECT_EQ(out[1], "    Operator           BSID               Signal            CINR    Frequency     Preamble");
    // Named operators first, each one's stations strongest first.
    const char* order[] = {"3C-A1-0F-00-10-01", "3C-A1-0F-00-10-02", "3C-A1-0F-00-10-07", "6E-52-D4-01-00-11",
                           "6E-52-D4-01-00-12", "6E-52-D4-01-00-19", "9B-07-E2-00-00-31", "9B-07-E2-00-00-32"};
    for (size_t i = 0; i < 8; ++i) {
        // No null check is needed, as the BSIDs in `order` are all in kStations.
        const Station* station = FindStation(order[i]);
        std::string row = out[2 + i];
        EXPECT_EQ(row.rfind(std::string("    ") + station->name, 0), 0u) << row;
        EXPECT_TRUE(Contains(row, station->bsid)) << row;
        EXPECT_TRUE(Contains(row, " dBm [")) << row;
        char frequency[32];
        // Three decimals keep the full kHz value, so 2593000 has to appear as "2593.000 MHz".
        std::snprintf(frequency, sizeof frequency, "%.3f MHz", station->frequency / 1000.0);
        EXPECT_TRUE(Contains(row, frequency)) << row;
    }
    EXPECT_TRUE(Contains(text.out, "listed by their BSID")) << text.out;
}

TEST_F(ZarncmTest, ConnectPicksTheOperatorsStrongestStation) {
    struct Case {
        std::string name;
        std::string bsid;
    };
    // Harbor Link has stations at -58, -71 and -86 dBm, so the first must be chosen. The last case
    // names an unnamed operator by its BSID and must get that very station at -98 dBm, not its
    // stronger neighbour at -67.
    const Case cases[] = {{"Harbor Link", "3C-A1-0F-00-10-01"},
                          {"Meridian Air", "6E-52-D4-01-00-11"},
                          {"9B-07-E2-00-00-32", "9B-07-E2-00-00-32"}};
    for (const Case& c : cases) {
        ToolRun run = Zarncm({"connect", c.name, "--json"});
        // An absent export shows on the first case already, and the return leaves the whole test,
        // so the refusal is checked and noted once.
        if (!FullAdapter({"ZarnWiMaxConnectToNetwork", "ZarnWiMaxGetNetworkList", "ZarnWiMaxGetConnectedNSP"}, run)) return;
        EXPECT_EQ(run.exitCode, 0) << Show(run);
        JsonValue joined = Parsed(run.out);
        EXPECT_EQ(joined["operator"].text, c.name);
        EXPECT_TRUE(joined["connected"].boolean);
        EXPECT_EQ(joined["status_name"].text, "connected");
        EXPECT_EQ(joined["base_station"]["bsid"].text, c.bsid);
        EXPECT_EQ(joined["base_station"]["operator"].text, c.name);
        EXPECT_LT(joined["seconds"].number, 5.0);
    }
    ToolRun text = Zarncm({"connect", "Harbor Link"});
    EXPECT_EQ(text.exitCode, 0) << Show(text);
    std::vector<std::string> out = text.OutLines();
    ASSERT_EQ(out.size(), 2u) << text.out;
    EXPECT_EQ(out[0], "Connecting to Harbor Link ...");
    EXPECT_EQ(out[1].rfind("Connected to Harbor Link in ", 0), 0u) << out[1];
    // The text stops at the minus sign because the level after it drifts from run to run.
    EXPECT_TRUE(Contains(out[1], " through base station 3C-A1-0F-00-10-01 (-")) << out[1];
}

TEST_F(ZarncmTest, ConnectRefusesAnOperatorNotInRange) {
    // An unknown name is answered with what is in range, each operator once and the unnamed
    // stations by BSID. A name that differs only in case is refused too, but with the matching
    // name suggested in place of the list.
    const std::pair<std::string, std::string> cases[] = {
        {"Nobody", "zarncm: connect: no base station of \"Nobody\" in range; in range: Harbor Link, Meridian Air, "
                   "9B-07-E2-00-00-31, 9B-07-E2-00-00-32"},
        {"harbor link",
         "zarncm: connect: no base station of \"harbor link\" in range; names match exactly: did you mean \"Harbor Link\"?"},
    };
    for (const auto& c : cases) {
        ToolRun run = Zarncm({"connect", c.first});
        if (!FullAdapter({"ZarnWiMaxConnectToNetwork", "ZarnWiMaxGetNetworkList"}, run)) return;
        // The adapter could do what was asked, but the command did not succeed, hence 1 and not 3.
        EXPECT_EQ(run.exitCode, 1) << Show(run);
        EXPECT_EQ(ErrorLines(run), std::vector<std::string>{c.second});
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(ZarncmTest, StatusOfAnIdleDevice) {
    ToolRun text = Zarncm({"status"});
    EXPECT_EQ(text.exitCode, 0) << Show(text);
    std::vector<std::string> out = text.OutLines();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "Device        lo, ready (not connected)");
    JsonValue status = Parsed(Zarncm({"status", "--json"}).out);
    EXPECT_EQ(status["device"]["name"].text, "lo");
    EXPECT_EQ(status["device"]["status_name"].text, "ready");
    EXPECT_FALSE(status["connected"].boolean);
    // Link and statistics are null because there is no connection. That is a normal state and is
    // not entered under "problems", which stays empty once the IP settings can be read.
    EXPECT_TRUE(status["link"].IsNull());
    EXPECT_TRUE(status["statistics"].IsNull());
    std::string missing;
    if (!AdapterExports({"ZarnWiMaxGetIPInfo"}, missing)) {
        EXPECT_TRUE(HasLine(out, "IP settings   not available: the adapter does not export ZarnWiMaxGetIPInfo")) << text.out;
        // Just one problem: a missing IP export must not disturb the other parts of the status,
        // which were checked above.
        ASSERT_EQ(status["problems"].size(), 1u);
        EXPECT_EQ(status["problems"][0]["part"].text, "ip");
        EXPECT_EQ(status["problems"][0]["problem"].text, "the adapter does not export ZarnWiMaxGetIPInfo");
        NoteLacking(missing);
        return;
    }
    // The simulated modem names the loopback adapter.
    EXPECT_TRUE(HasLine(out, "IP address    127.0.0.1, subnet mask 255.0.0.0")) << text.out;
    EXPECT_EQ(status["ip"]["address"].text, "127.0.0.1");
    EXPECT_EQ(status["problems"].size(), 0u);
}

// The full set of values accepted for either direction of the link. The test checks membership
// because it does not fix which one is in use.
const std::set<std::string> kModulations = {"16-QAM [CTC] 3/4", "16-QAM [CTC] 1/2", "QPSK [CTC] 3/4", "QPSK [CTC] 1/2",
                                            "64-QAM [CTC] 5/6", "64-QAM [CTC] 3/4"};

TEST_F(ZarncmTest, ShellKeepsTheConnectionBetweenCommands) {
    ToolOptions options;
    // All lines go to one process, which is what lets the connection last; separate zarncm runs
    // would each start anew. connect is given without --json, so the JSON values are those of
    // scan, status, disconnect and status, in that order.
    options.input = "connect \"Harbor Link\"\nscan --json\nstatus --json\ndisconnect --json\nstatus --json\nquit\n";
    ToolRun run = Zarncm({"shell"}, options);
    // Checked before the exports are, because the shell itself ends with 0 after quit even when a
    // command inside it failed. For the same reason FullAdapter, which expects 3, is not used
    // here.
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    std::string missing;
    if (!AdapterExports({"ZarnWiMaxConnectToNetwork", "ZarnWiMaxGetNetworkList", "ZarnWiMaxGetLinkStatus",
                         "ZarnWiMaxGetStatistics", "ZarnWiMaxDisconnectFromNetwork"},
                        missing)) {
        EXPECT_TRUE(Contains(run.err, "zarncm: connect: the adapter does not export ")) << Show(run);
        NoteLacking(missing);
        return;
    }
    std::vector<JsonValue> values = JsonLines(run);
    ASSERT_EQ(values.size(), 4u) << Show(run);
    // The scan marks the serving station, and only it.
    const JsonValue& scan = values[0];
    EXPECT_EQ(scan["connected"]["bsid"].text, "3C-A1-0F-00-10-01");
    EXPECT_EQ(scan["connected"]["operator"].text, "Harbor Link");
    for (const JsonValue& network : scan["networks"].items) {
        EXPECT_EQ(network["connected"].boolean, network["bsid"].text == "3C-A1-0F-00-10-01") << network["bsid"].text;
    }
    // With the scan removed, index 0 is the connected status, 1 the disconnect and 2 the final
    // status. The erase invalidates the reference `scan`, so checks on the scan belong above this
    // line.
    values.erase(values.begin());
    const JsonValue& connected = values[0];
    EXPECT_TRUE(connected["connected"].boolean);
    const JsonValue& link = connected["link"];
    EXPECT_EQ(link["operator"].text, "Harbor Link");
    EXPECT_EQ(link["bsid"].text, "3C-A1-0F-00-10-01");
    EXPECT_EQ(link["preamble"].Int(), 5);
    EXPECT_EQ(link["frequency"].Int(), 2593000);
    // Adding 58 is subtracting the station's -58 dBm: a reading of -60 gives -2, which is within
    // the tolerance.
    EXPECT_LE(std::abs(link["rssi_dbm"].Int() + 58), kDriftTolerance);
    EXPECT_EQ(link["tx_power_dbm"].number, 23.0);
    EXPECT_TRUE(kModulations.count(link["uplink_modulation"].text)) << link["uplink_modulation"].text;
    EXPECT_TRUE(kModulations.count(link["downlink_modulation"].text)) << link["downlink_modulation"].text;
    EXPECT_FALSE(connected["statistics"].IsNull());
    EXPECT_EQ(connected["link_speed_bits"].Int(), 100000000) << "the loopback adapter reports no speed";
    EXPECT_TRUE(values[1]["was_connected"].boolean);
    EXPECT_TRUE(values[1]["disconnected"].boolean);
    EXPECT_FALSE(values[2]["connected"].boolean);
    EXPECT_TRUE(values[2]["link"].IsNull());
    // The event lines depend on two further exports that the rest of the test does not need. They
    // are checked when both are present and skipped without a note otherwise.
    if (AdapterExports({"ZarnWiMaxSubscribeConnectToNetwork", "ZarnWiMaxSubscribeDisconnectToNetwork"}, missing)) {
        std::vector<std::string> out = run.OutLines();
        EXPECT_TRUE(HasLine(out, "event: network connect, result 0 (link up)")) << run.out;
        EXPECT_TRUE(HasLine(out, "event: network disconnect, result 1 (link down)")) << run.out;
    }
}

TEST_F(ZarncmTest, ShellRunsCommandsFromItsInput) {
    ToolOptions options;
    // The input mixes good commands with an empty line, a comment and two mistakes, so it also
    // checks that the shell passes over the first two and carries on after an error.
    options.input = "help\n\n# a comment\ndevices --json\nbogus\ndevices extra\nquit\ndevices\n";
    ToolRun run = Zarncm({"shell"}, options);
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    std::vector<std::string> out = run.OutLines();
    EXPECT_TRUE(HasLine(out, "zarncm> devices --json")) << run.out;
    EXPECT_TRUE(HasLine(out, "Commands:")) << run.out;
    std::vector<JsonValue> values = JsonLines(run);
    ASSERT_EQ(values.size(), 1u) << "the line after quit is not run\n" << run.out;
    EXPECT_EQ(values[0]["devices"][0]["name"].text, "lo");
    // Two errors, in the order of the input: the empty line and the comment cause none. The hint
    // for an unknown command speaks of "help" here, since inside the shell that is what lists the
    // commands.
    EXPECT_EQ(ErrorLines(run), (std::vector<std::string>{
                                   "zarncm: unknown command \"bogus\" (\"help\" lists them)",
                                   "zarncm: devices: unexpected argument \"extra\"; usage: zarncm devices"}));
}

TEST_F(ZarncmTest, DownloadFollowsTheProgressToTheEnd) {
    TempDir dir;
    // An image of 4096 equal bytes is enough, as the test follows the progress and does not look
    // at the contents.
    dir.Write("firmware.bin", std::string(4096, 'F'));
    ToolRun json = Zarncm({"download", dir.File("firmware.bin"), "--json"});
    if (!FullAdapter({"ZarnWiMaxCmdDownloadImage", "ZarnWiMaxGetDownloadProgress"}, json)) return;
    EXPECT_EQ(json.exitCode, 0) << Show(json);
    JsonValue done = Parsed(json.out);
    EXPECT_TRUE(done["complete"].boolean);
    // No type is given on the command line, so 14 is the one zarncm uses by default.
    EXPECT_EQ(done["type"].Int(), 14);
    EXPECT_EQ(done["progress_value0"].Int(), 100);
    EXPECT_EQ(done["progress_value1"].Int(), 100);
    EXPECT_GT(done["seconds"].number, 1.0) << "the simulated download takes its time";

    ToolRun text = Zarncm({"download", dir.File("firmware.bin")});
    EXPECT_EQ(text.exitCode, 0) << Show(text);
    std::vector<std::string> out = text.OutLines();
    // Makes front() and back() safe to read and requires some lines of progress between the first
    // and the last.
    ASSERT_GE(out.size(), 4u) << text.out;
    EXPECT_EQ(out.front(), "Downloading " + dir.File("firmware.bin") + " (image type 14)");
    EXPECT_TRUE(HasLine(out, "[##############################] 100%")) << text.out;
    EXPECT_EQ(out.back().rfind("Download complete in ", 0), 0u) << out.back();

    // The exports are known to be there by now, so this failure is due to the file alone and gives
    // exit code 1.
    ToolRun missing = Zarncm({"download", dir.File("absent.bin")});
    EXPECT_EQ(missing.exitCode, 1) << Show(missing);
    EXPECT_EQ(ErrorLines(missing), std::vector<std::string>{"zarncm: download: cannot find the image file " + dir.File("absent.bin")});
}

TEST_F(ZarncmTest, EventsPrintsConnectAndDisconnectAsTheyArrive) {
    ToolRun run = Zarncm({"--json", "events", "--for", "1", "--connect", "Meridian Air"});
    if (!FullAdapter({"ZarnWiMaxSubscribeDeviceStatusChange", "ZarnWiMaxSubscribeConnectToNetwork",
                      "ZarnWiMaxConnectToNetwork", "ZarnWiMaxDisconnectFromNetwork"},
                     run)) {
        return;
    }
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    std::vector<JsonValue> events = JsonLines(run);
    std::vector<std::string> kinds;
    double last = 0;
    for (const JsonValue& event : events) {
        std::string kind = event["event"].text;
        // Each event is reduced to one string, such as "status:connecting" or "connect:0", so that
        // kind, detail and order can be compared in a single list.
        if (kind == "status") kind += ":" + event["status_name"].text;
        if (kind == "connect" || kind == "disconnect") kind += ":" + std::to_string(event["value"].Int());
        kinds.push_back(kind);
        // Equal times are allowed, since two events can arrive within the resolution of the clock.
        EXPECT_GE(event["seconds"].number, last) << "in order of arrival";
        last = event["seconds"].number;
    }
    // Result 0 stands for link up and 1 for link down, as the shell's event lines spell out. The
    // status changes must enclose each result: connecting before connect, ready after disconnect.
    EXPECT_TRUE(ContainsInOrder(kinds, {"status:connecting", "connect:0", "status:connected", "status:disconnecting",
                                        "disconnect:1", "status:ready"}));
}

TEST_F(ZarncmTest, SessionJoinsTheStrongestOperatorAndLeavesCleanly) {
    ToolRun run = Zarncm({"session"});
    std::vector<std::string> out = run.OutLines();
    std::string missing;
    // FullAdapter would not do here: a session that lacks exports does not refuse at once but runs
    // the steps it can, so its output is checked in more detail below.
    if (!AdapterExports({"ZarnWiMaxGetNetworkList", "ZarnWiMaxConnectToNetwork", "ZarnWiMaxGetLinkStatus",
                         "ZarnWiMaxGetStatistics", "ZarnWiMaxGetIPInfo", "ZarnWiMaxDisconnectFromNetwork",
                         "ZarnWiMaxSubscribeDeviceStatusChange", "ZarnWiMaxSubscribeDeviceInsertRemove",
                         "ZarnWiMaxSubscribeConnectToNetwork", "ZarnWiMaxSubscribeDisconnectToNetwork",
                         "ZarnWiMaxGetConnectedNSP"},
                        missing)) {
        EXPECT_EQ(run.exitCode, 3) << Show(run);
        // These steps must succeed even though some export in the list above is absent, because a
        // session may not give up before the first step it cannot do.
        for (const char* line : {" 1. Initialise the adapter ....... ok", " 2. Open the API ................. ok, vendor SDK 1.6",
                                 " 4. List the devices ............. 1 device, using lo", " 5. Open the device .............. ok",
                                 " 6. Switch the radio on .......... ok"}) {
            EXPECT_TRUE(HasLine(out, line)) << line << "\n" << run.out;
        }
        EXPECT_TRUE(Contains(run.out, "not available: the adapter does not export ")) << run.out;
        // The first four characters are the step number, as in " 3. " or "13. ". They are cut off
        // because the number of the last step depends on how many came before it.
        EXPECT_EQ(out.back().substr(4), "Release the adapter .......... ok") << run.out;
        // Several errors may be reported when several exports are absent; the summary has to be
        // the last.
        EXPECT_EQ(ErrorLines(run).back().rfind("zarncm: session: session incomplete: ", 0), 0u) << run.err;
        NoteLacking(missing);
        return;
    }
    EXPECT_EQ(run.exitCode, 0) << Show(run);
    for (const char* line : {" 7. Scan for networks ............ 8 base stations of 3 operators", "Session complete."}) {
        EXPECT_TRUE(HasLine(out, line)) << line << "\n" << run.out;
    }
    EXPECT_TRUE(Contains(run.out, " 8. Connect to Harbor Link ....... connected to Harbor Link in ")) << run.out;
    EXPECT_TRUE(Contains(run.out, "\nJoined Harbor Link through base station 3C-A1-0F-00-10-01: signal -")) << run.out;
    EXPECT_TRUE(Contains(run.out, "      event: network connect, result 0 (link up)")) << run.out;
    EXPECT_TRUE(Contains(run.out, "13. Release the adapter .......... ok")) << run.out;
    EXPECT_EQ(ErrorLines(run), std::vector<std::string>{});

    // Left to itself the session takes Harbor Link, whose best station is at -58 dBm against -64
    // for Meridian Air, so joining the latter shows that --operator is obeyed. Holding the
    // connection gives the traffic counters time to grow.
    ToolRun json = Zarncm({"session", "--json", "--operator", "Meridian Air", "--hold", "1"});
    EXPECT_EQ(json.exitCode, 0) << Show(json);
    JsonValue session = Parsed(json.out);
    EXPECT_TRUE(session["ok"].boolean);
    // The same 13 steps as in the text, where releasing the adapter is the last one.
    ASSERT_EQ(session["steps"].size(), 13u);
    for (const JsonValue& step : session["steps"].items) EXPECT_EQ(step["state"].text, "ok") << step["step"].text;
    ExpectBuiltInNetworks(session["networks"]);
    EXPECT_EQ(session["joined"]["base_station"]["bsid"].text, "6E-52-D4-01-00-11");
    const JsonValue& status = session["status"];
    EXPECT_EQ(status["link"]["operator"].text, "Meridian Air");
    EXPECT_GT(status["statistics"]["received_bytes"].number, 0) << "traffic grows while connected";
    EXPECT_GT(status["statistics"]["sent_packets"].number, 0);
    EXPECT_LE(status["statistics"]["connected_time"].Int(), 5) << "counted from the connect event";
    std::set<std::string> kinds;
    for (const JsonValue& event : session["events"].items) kinds.insert(event["event"].text);
    // The set must match exactly, so an event of another kind would fail the test, as would the
    // absence of one of these three.
    EXPECT_EQ(kinds, (std::set<std::string>{"status", "connect", "disconnect"}));
}

// ---- The scenario ----------------------------------------------------------------------------

const char kTwoStations[] =
    "device-name wimax-test0\n"
    "drift 0\n"
    "station 3C-A1-0F-AA-00-01 rssi=-50 cinr=30 frequency=2500000 preamble=7\n"
    "station 0A-0B-0C-00-00-02 rssi=-95 cinr=-4 frequency=3500000 preamble=200\n";

TEST_F(ZarncmTest, AScenarioFileDescribesTheNetwork) {
    TempDir dir;
    dir.Write("two.scenario", kTwoStations);
    ToolOptions options;
    // The variable is set for the child process through the options, so the choice of scenario
    // applies to the runs that are given these options.
    options.environment = {{"ZARN_SIM_SCENARIO", dir.File("two.scenario")}};
    ToolRun devices = Zarncm({"--json", "devices"}, options);
    EXPECT_EQ(devices.exitCode, 0) << Show(devices);
    EXPECT_EQ(Parsed(devices.out)["devices"][0]["name"].text, "wimax-test0");
    EXPECT_EQ(ErrorLines(devices), std::vector<std::string>{});

    ToolRun scan = Zarncm({"--json", "scan"}, options);
    if (!FullAdapter({"ZarnWiMaxGetNetworkList"}, scan)) return;
    JsonValue networks = Parsed(scan.out)["networks"];
    ASSERT_EQ(networks.size(), 2u) << scan.out;
    // Without drift the levels are exact.
    EXPECT_EQ(networks[0]["operator"].text, "Harbor Link");
    // The first station's BSID is not one of the built-in ones, yet it is named Harbor Link: it
    // shares the leading 3C-A1-0F, and the name goes with that part.
    EXPECT_EQ(networks[0]["rssi_dbm"].Int(), -50);
    EXPECT_EQ(networks[0]["cinr_db"].Int(), 30);
    EXPECT_EQ(networks[0]["bars"].Int(), 5);
    EXPECT_EQ(networks[1]["operator"].text, "0A-0B-0C-00-00-02");
    EXPECT_EQ(networks[1]["rssi_dbm"].Int(), -95);
    EXPECT_EQ(networks[1]["cinr_db"].Int(), -4);
    // -95 dBm lies between the limits of -100 and -90, hence one bar.
    EXPECT_EQ(networks[1]["bars"].Int(), 1);
    EXPECT_EQ(networks[1]["preamble"].Int(), 200);
}

// A device still disconnecting when the wait ends has not disconnected:
// the command says so and fails.
TEST_F(ZarncmTest, ADisconnectThatOutlastsItsTimeoutIsNotReportedAsDone) {
    TempDir dir;
    // kTwoStations ends with a line break, so the added text becomes a line of its own. The delay
    // is far longer than the 0.3 seconds the command below waits.
    dir.Write("slow.scenario", std::string(kTwoStations) + "disconnect-delay 20000\n");
    ToolOptions options;
    options.environment = {{"ZARN_SIM_SCENARIO", dir.File("slow.scenario")}};
    options.input = "connect \"Harbor Link\"\ndisconnect --timeout 0.3 --json\nquit\n";
    ToolRun run = Zarncm({"shell"}, options);
    if (!FullAdapter({"ZarnWiMaxConnectToNetwork", "ZarnWiMaxDisconnectFromNetwork"}, run)) return;
    std::vector<JsonValue> values = JsonLines(run);
    // connect prints text and disconnect prints JSON, so the one value is the disconnect's.
    ASSERT_EQ(values.size(), 1u) << Show(run);
    EXPECT_TRUE(values[0]["was_connected"].boolean);
    EXPECT_FALSE(values[0]["disconnected"].boolean) << Show(run);
    // The state at the moment the wait ended is reported, so a script can see that the disconnect
    // is under way and not refused.
    EXPECT_EQ(values[0]["status_name"].text, "disconnecting");
    EXPECT_TRUE(Contains(run.err, "the device is still disconnecting")) << Show(run);
}

TEST_F(ZarncmTest, TheScenarioBesideTheSimulatorOrTheNamedOne) {
    struct Case {
        bool beside;
        bool named;
        std::string device;
    };
    // The four combinations of the two sources. A named scenario wins over one beside the
    // simulator, and with neither the built-in one applies, whose device is "lo".
    const Case cases[] = {{false, false, "lo"}, {true, false, "beside0"}, {false, true, "named0"}, {true, true, "named0"}};
    for (const Case& c : cases) {
        // A new directory for each case, so that a scenario file from one case cannot affect the
        // next.
        TempDir dir;
        // The simulator is copied because a scenario file has to be placed beside it, and doing
        // that in bin/ would change what other tests see.
        Stage(dir);
        if (c.beside) dir.Write("MTKWimaxSim.scenario", "device-name beside0\n");
        ToolOptions options;
        if (c.named) {
            dir.Write("other.scenario", "device-name named0\n");
            options.environment = {{"ZARN_SIM_SCENARIO", dir.File("other.scenario")}};
        }
        ToolRun run = Zarncm({"--adapter-dir", dir.Path(), "--json", "devices"}, options);
        EXPECT_EQ(run.exitCode, 0) << Show(run);
        EXPECT_EQ(Parsed(run.out)["devices"][0]["name"].text, c.device) << c.beside << c.named;
    }
}

TEST_F(ZarncmTest, AMalformedScenarioIsReportedAndTheBuiltInOneUsed) {
    TempDir dir;
    dir.Write("bad.scenario", "drift 1\nstation 3C-A1-0F-00-10-01 rssi=loud cinr=1 frequency=1 preamble=1\n");
    dir.Write("bad-timeline.scenario", "station 3C-A1-0F-00-10-01 rssi=-50 cinr=1 frequency=1 preamble=1\n"
                                       "at 5s drop\nat 1s handover 3C-A1-0F-00-10-01\n");
    const std::pair<std::string, std::string> cases[] = {
        {dir.File("bad.scenario"),
         "MTKWimaxSim: scenario " + dir.File("bad.scenario") +
             ", line 2: station 3C-A1-0F-00-10-01: rssi must be from -130 to -20 dBm; using the built-in scenario"},
        {dir.File("bad-timeline.scenario"),
         "MTKWimaxSim: scenario " + dir.File("bad-timeline.scenario") +
             ", line 3: at 1s comes before the line above it (5s); using the built-in scenario"},
        {dir.File("absent.scenario"),
         "MTKWimaxSim: cannot read the scenario file " + dir.File("absent.scenario") + "; using the built-in scenario"},
    };
    for (const auto& c : cases) {
        ToolOptions options;
        options.environment = {{"ZARN_SIM_SCENARIO", c.first}};
        ToolRun run = Zarncm({"--json", "devices"}, options);
        // A bad scenario does not fail the command. The message on stderr is the sign that the
        // built-in network is in use, so a test with its own scenario should check for an empty
        // error list.
        EXPECT_EQ(run.exitCode, 0) << Show(run);
        EXPECT_EQ(ErrorLines(run), std::vector<std::string>{c.second}) << Show(run);
        // "lo" is the built-in scenario's device, which confirms that the fallback announced in
        // the message took place.
        EXPECT_EQ(Parsed(run.out)["devices"][0]["name"].text, "lo");
    }
}

}  // namespace
