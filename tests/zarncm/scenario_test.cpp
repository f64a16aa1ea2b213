// The simulated modem's scenario format: the built-in scenario, settings,
// and a clear message naming the line for every malformed one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <iterator>
#include <string>
#include <vector>

#include "sim_model.h"
#include "sim_model_text.h"

using sim::model::Action;
using sim::model::ActionKind;
using sim::model::ParseScenario;
using sim::model::Scenario;
using sim::model::TimelineLine;

namespace {

// Writes two uppercase digits per byte with no separators, so a test can compare a whole BSID, MAC
// or serial as one string. The caller picks the length: 3 bytes of a BSID give its operator part,
// such as "3CA10F", and 6 give all of it.
std::string Hex(const uint8_t* bytes, size_t n) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// A station's fields, one by one.
void ExpectStation(const sim::model::Station& station, const std::string& bsid, double rssi, double cinr,
                   uint32_t frequency, int preamble, int txPower) {
    // The levels are compared exactly, which holds because the values used here, whole numbers and
    // halves such as -75.5, have exact binary forms. The attribute and onAir are not covered, so a
    // test that cares about them checks them itself.
    EXPECT_EQ(Hex(station.bsid, 6), bsid);
    EXPECT_EQ(station.rssiDbm, rssi);
    EXPECT_EQ(station.cinrDb, cinr);
    EXPECT_EQ(station.frequency, frequency);
    EXPECT_EQ(station.preamble, preamble);
    EXPECT_EQ(station.txPowerDbm, txPower);
}

TEST(ScenarioTest, BuiltInScenarioHasThreeOperatorsAndEightStations) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(sim::model::DefaultScenarioText(), scenario, error)) << error;
    EXPECT_EQ(scenario.deviceName, "lo");
    ASSERT_EQ(scenario.stations.size(), 8u);
    std::set<std::string> operators, bsids;
    std::set<double> levels;
    for (const auto& station : scenario.stations) {
        // Sets drop duplicates, so after the loop their sizes count distinct values: eight
        // stations shrink to three operator prefixes here, while a repeated BSID or level would
        // bring the other two sets below 8.
        operators.insert(Hex(station.bsid, 3));
        bsids.insert(Hex(station.bsid, 6));
        levels.insert(station.rssiDbm);
    }
    EXPECT_EQ(operators, (std::set<std::string>{"3CA10F", "6E52D4", "9B07E2"}));
    EXPECT_EQ(bsids.size(), 8u);
    EXPECT_EQ(levels.size(), 8u) << "every station has a level of its own";
    // The first station, field by field.
    ExpectStation(scenario.stations[0], "3CA10F001001", -58, 24, 2593000, 5, 23);
}

// The text mixes the spellings the parser has to accept: colons in the MAC and dashes in the BSID,
// lowercase hexadecimal digits, a hexadecimal capability and attribute, negative and fractional
// levels, a blank line and CRLF line ends. Text values keep their inner blanks ("HW 4"), while the
// blanks and the comment after "wimax0" are cut off.
TEST(ScenarioTest, SettingsReplaceTheBuiltInOnes) {
    const std::string text =
        "# a comment line\n"
        "device-name   wimax0   # a comment after a value\n"
        "mac 02:00:5e:10:20:30\n"
        "device-text Test modem\n"
        "extra-text More about it\n"
        "software-version 9.8.7\n"
        "driver-version 1.2\n"
        "hardware-version HW 4\n"
        "iso-version ISO 7\n"
        "serial 00112233445566778899aabbccddeeff\n"
        "capability 0x0F\n"
        "radio off\n"
        "connect-delay 10\n"
        "disconnect-delay 20\n"
        "drift 0\n"
        "download-time 500\n"
        "\r\n"
        "station 0a-0b-0c-0d-0e-0f rssi=-75.5 cinr=-3 frequency=3500000 preamble=255 txpower=-10 attribute=0x10\r\n";
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(text, scenario, error)) << error;
    EXPECT_EQ(scenario.deviceName, "wimax0");
    EXPECT_EQ(Hex(scenario.mac, 6), "02005E102030");
    EXPECT_EQ(scenario.deviceText, "Test modem");
    EXPECT_EQ(scenario.extraText, "More about it");
    EXPECT_EQ(scenario.softwareVersion, "9.8.7");
    EXPECT_EQ(scenario.driverVersion, "1.2");
    EXPECT_EQ(scenario.hardwareVersion, "HW 4");
    EXPECT_EQ(scenario.isoVersion, "ISO 7");
    EXPECT_EQ(Hex(scenario.serial, 16), "00112233445566778899AABBCCDDEEFF");
    EXPECT_EQ(scenario.capability, 15);
    EXPECT_FALSE(scenario.radioOn);
    EXPECT_EQ(scenario.connectDelayMs, 10);
    EXPECT_EQ(scenario.disconnectDelayMs, 20);
    EXPECT_EQ(scenario.driftDb, 0);
    EXPECT_EQ(scenario.downloadMs, 500);
    ASSERT_EQ(scenario.stations.size(), 1u) << "a scenario file brings its own stations only";
    ExpectStation(scenario.stations[0], "0A0B0C0D0E0F", -75.5, -3, 3500000, 255, -10);
    // The attribute is an optional station field, left out by the other station lines in these
    // tests, and ExpectStation does not compare it.
    EXPECT_EQ(scenario.stations[0].attribute, 0x10u);
}

// Device settings and stations start out differently: what the text leaves unset keeps its
// built-in value, such as the name "lo", but the built-in stations are not carried over. A text
// with nothing but a comment therefore parses and gives an empty station list.
TEST(ScenarioTest, AnEmptyScenarioHasTheBuiltInDeviceAndNoStation) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario("# nothing in range\n", scenario, error)) << error;
    EXPECT_EQ(scenario.deviceName, "lo");
    EXPECT_TRUE(scenario.stations.empty());
}

// One text the parser must refuse. The name becomes the end of the test's name, so it must be
// unique in the list and made of letters, digits and underscores; the error is the complete
// expected message, line number included.
struct MalformedCase {
    const char* name;
    std::string text;
    std::string error;
};

// Builds valid station lines that differ in the last BSID byte, running from 00 upwards:
// Stations(21) ends with 14 hexadecimal. Distinct addresses matter, because a repeated one would
// be refused as listed twice before the limit of 20 was tested.
std::string Stations(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // A line takes 66 characters plus the terminating zero while i stays below 256, so
        // snprintf cuts nothing off.
        char line[96];
        std::snprintf(line, sizeof line, "station 3C-A1-0F-00-00-%02X rssi=-60 cinr=10 frequency=1 preamble=1\n", i);
        text += line;
    }
    return text;
}

class MalformedScenarioTest : public ::testing::TestWithParam<MalformedCase> {};

// Runs once for each MalformedCase and checks that the parse fails, that the message matches to
// the letter and that the caller's device name survives. Changing a message in the parser means
// changing its case here.
TEST_P(MalformedScenarioTest, NamesTheLineAndLeavesTheOutputAlone) {
    const MalformedCase& c = GetParam();
    Scenario scenario;
    // A marker that none of the case texts sets. A parser that put the built-in device into the
    // output before reading the text would turn it into "lo" and be caught.
    scenario.deviceName = "untouched";
    std::string error;
    EXPECT_FALSE(ParseScenario(c.text, scenario, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(scenario.deviceName, "untouched");
}

const std::string kStation = "station 3C-A1-0F-00-10-01 rssi=-58 cinr=24 frequency=2593000 preamble=5\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedScenarioTest,
    ::testing::Values(
        MalformedCase{"unknown_setting", "drift 1\nrsi -50\n", "line 2: unknown setting \"rsi\""},
        MalformedCase{"text_missing", "device-name\n", "line 1: device-name needs a text"},
        MalformedCase{"text_too_long", "device-text " + std::string(32, 'x') + "\n",
                      "line 1: device-text is longer than 31 characters"},
        MalformedCase{"driver_too_long", "driver-version 12345678901234\n",
                      "line 1: driver-version is longer than 13 characters"},
        MalformedCase{"text_not_ascii", "device-text Caf\xc3\xa9\n", "line 1: device-text must be printable ASCII text"},
        MalformedCase{"bad_mac", "mac 00-16-E3-5A-20\n", "line 1: mac must be six hexadecimal bytes such as 00-16-E3-5A-20-01"},
        MalformedCase{"bad_serial", "serial 0011\n", "line 1: serial must be 32 hexadecimal digits"},
        MalformedCase{"capability_range", "capability 16\n", "line 1: capability must be a flag value from 0 to 15"},
        MalformedCase{"radio_word", "radio maybe\n", "line 1: radio must be on or off"},
        MalformedCase{"delay_word", "connect-delay soon\n",
                      "line 1: connect-delay must be a whole number of milliseconds from 0 to 60000"},
        MalformedCase{"delay_range", "download-time 50\n",
                      "line 1: download-time must be a whole number of milliseconds from 100 to 600000"},
        MalformedCase{"drift_range", "drift 30\n", "line 1: drift must be a number of dB from 0 to 20"},
        MalformedCase{"bad_bsid", "station 3C-A1-0F-00-10 rssi=-50 cinr=1 frequency=1 preamble=1\n",
                      "line 1: a station begins with its BSID, six hexadecimal bytes such as 3C-A1-0F-00-10-01"},
        MalformedCase{"rssi_word", "station 3c-a1-0f-00-10-01 rssi=strong cinr=1 frequency=1 preamble=1\n",
                      "line 1: station 3C-A1-0F-00-10-01: rssi must be from -130 to -20 dBm"},
        MalformedCase{"cinr_range", "station 3C-A1-0F-00-10-01 rssi=-50 cinr=99 frequency=1 preamble=1\n",
                      "line 1: station 3C-A1-0F-00-10-01: cinr must be from -20 to 60 dB"},
        MalformedCase{"frequency_negative", "station 3C-A1-0F-00-10-01 rssi=-50 cinr=1 frequency=-1 preamble=1\n",
                      "line 1: station 3C-A1-0F-00-10-01: frequency must be a whole number of kHz"},
        MalformedCase{"preamble_range", "station 3C-A1-0F-00-10-01 rssi=-50 cinr=1 frequency=1 preamble=256\n",
                      "line 1: station 3C-A1-0F-00-10-01: preamble must be from 0 to 255"},
        MalformedCase{"txpower_range", "station 3C-A1-0F-00-10-01 rssi=-50 cinr=1 frequency=1 preamble=1 txpower=99\n",
                      "line 1: station 3C-A1-0F-00-10-01: txpower must be from -100 to 60 dBm"},
        MalformedCase{"unknown_field", "station 3C-A1-0F-00-10-01 rssi=-50 cinr=1 frequency=1 preamble=1 power=3\n",
                      "line 1: station 3C-A1-0F-00-10-01: unknown field \"power=3\""},
        MalformedCase{"field_missing", "\n\nstation 3C-A1-0F-00-10-01 rssi=-50 cinr=1 frequency=1\n",
                      "line 3: station 3C-A1-0F-00-10-01: rssi, cinr, frequency and preamble are all needed"},
        MalformedCase{"station_twice", kStation + kStation,
                      "line 2: station 3C-A1-0F-00-10-01: listed twice"},
        MalformedCase{"too_many_stations", Stations(21),
                      "line 21: more than 20 stations (the modem lists at most that many)"},
        // The timeline.
        MalformedCase{"time_word", "at soon drop\n", "line 1: at needs a time such as 12s, 1.5s or 250ms, then an action"},
        MalformedCase{"time_negative", "after -1s drop\n",
                      "line 1: after needs a time such as 12s, 1.5s or 250ms, then an action"},
        MalformedCase{"action_missing", "\nat 5s\n", "line 2: at 5s needs an action"},
        MalformedCase{"action_unknown", "at 1s fly\n",
                      "line 1: unknown action \"fly\" (station, appear, leave, drop, handover, remove, insert, "
                      "radio-switch, fail, slow, recover, wait, repeat)"},
        MalformedCase{"station_unknown", "at 1s station 3C-A1-0F-00-10-01 rssi=-50\n",
                      "line 1: station 3C-A1-0F-00-10-01 is not in the scenario"},
        MalformedCase{"levels_missing", kStation + "at 1s station 3C-A1-0F-00-10-01 over=5s\n",
                      "line 2: station 3C-A1-0F-00-10-01: give rssi, cinr or txpower"},
        MalformedCase{"levels_field", kStation + "at 1s station 3C-A1-0F-00-10-01 frequency=5\n",
                      "line 2: station 3C-A1-0F-00-10-01: unknown field \"frequency=5\""},
        MalformedCase{"levels_range", kStation + "at 1s station 3C-A1-0F-00-10-01 cinr=70\n",
                      "line 2: station 3C-A1-0F-00-10-01: cinr must be from -20 to 60 dB"},
        MalformedCase{"over_word", kStation + "at 1s station 3C-A1-0F-00-10-01 rssi=-50 over=soon\n",
                      "line 2: station 3C-A1-0F-00-10-01: over must be a time such as 20s or 500ms"},
        MalformedCase{"appear_new_incomplete", "at 1s appear 3C-A1-0F-00-10-09 rssi=-50\n",
                      "line 1: appear 3C-A1-0F-00-10-09: a station new to the scenario needs rssi, cinr, frequency "
                      "and preamble"},
        MalformedCase{"appear_over", kStation + "at 1s appear 3C-A1-0F-00-10-01 rssi=-50 over=2s\n",
                      "line 2: appear 3C-A1-0F-00-10-01: unknown field \"over=2s\""},
        MalformedCase{"appear_too_many",
                      Stations(20) + "at 1s appear 3C-A1-0F-00-10-09 rssi=-50 cinr=1 frequency=1 preamble=1\n",
                      "line 21: more than 20 stations (the modem lists at most that many)"},
        MalformedCase{"handover_bsid", "at 1s handover 3C-A1\n",
                      "line 1: handover needs a station's BSID, six hexadecimal bytes such as 3C-A1-0F-00-10-01"},
        MalformedCase{"leave_more", kStation + "at 1s leave 3C-A1-0F-00-10-01 now\n", "line 2: leave takes nothing more"},
        MalformedCase{"drop_more", "at 1s drop now\n", "line 1: drop takes nothing more"},
        MalformedCase{"switch_position", "at 1s radio-switch up\n", "line 1: radio-switch must be followed by off or on"},
        MalformedCase{"fail_result_missing", "at 1s fail CMAPI_GetLinkStatus\n",
                      "line 1: fail CMAPI_GetLinkStatus needs the vendor result it answers, a number other than 0"},
        MalformedCase{"fail_result_zero", "at 1s fail CMAPI_GetLinkStatus 0\n",
                      "line 1: fail CMAPI_GetLinkStatus needs the vendor result it answers, a number other than 0"},
        MalformedCase{"fail_function", "at 1s fail GetLinkStatus 1\n",
                      "line 1: fail: \"GetLinkStatus\" is not a function of the vendor SDK"},
        MalformedCase{"fail_calls", "at 1s fail CMAPI_GetLinkStatus 1 calls=0\n",
                      "line 1: fail: after the result only calls=N (1 to 1000000) may follow, not \"calls=0\""},
        MalformedCase{"slow_delay", "at 1s slow CMAPI_GetLinkStatus 0\n",
                      "line 1: slow CMAPI_GetLinkStatus needs a delay in milliseconds, 1 to 600000"},
        MalformedCase{"slow_more", "at 1s slow CMAPI_GetLinkStatus 10 calls=2 more\n",
                      "line 1: slow: nothing may follow calls=N"},
        MalformedCase{"recover_function", "at 1s recover CMAPI_Everything\n",
                      "line 1: recover: \"CMAPI_Everything\" is not a function of the vendor SDK"},
        MalformedCase{"wait_state", "at 1s wait online\n",
                      "line 1: wait needs a device state: radio-off, ready, connecting, disconnecting or connected"},
        MalformedCase{"at_before", "at 10s drop\nat 5s drop\n", "line 2: at 5s comes before the line above it (10s)"},
        MalformedCase{"at_before_after", "at 2s drop\nafter 3s drop\n# between\nat 4s drop\n",
                      "line 4: at 4s comes before the line above it (5s)"},
        MalformedCase{"after_repeat", "at 5s repeat\nafter 1s drop\n",
                      "line 2: nothing may follow repeat, the timeline's last line"},
        MalformedCase{"repeat_short", "at 0.2s drop\nafter 300ms repeat\n",
                      "line 2: repeat at 0.5s: a timeline that repeats must last 1s or more"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(ScenarioTest, TwentyStationsAreAllowed) {
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(ParseScenario(Stations(20), scenario, error)) << error;
    EXPECT_EQ(scenario.stations.size(), 20u);
}

// ---- The timeline -----------------------------------------------------------------

TEST(ScenarioTest, TimesAreSecondsOrMilliseconds) {
    // A bare number means seconds and "ms" stands for thousandths, so "250ms" gives 0.25. A time
    // of 86400 seconds, one day, is still accepted, while 86401 is among the refused texts below.
    const std::pair<const char*, double> good[] = {{"12", 12}, {"12s", 12}, {"1.5s", 1.5}, {"250ms", 0.25},
                                                   {"0", 0},   {"0ms", 0},  {"86400s", 86400}};
    for (const auto& c : good) {
        double seconds = -1;
        EXPECT_TRUE(sim::model::ParseTime(c.first, seconds)) << c.first;
        EXPECT_DOUBLE_EQ(seconds, c.second) << c.first;
    }
    // Signs, exponents, "inf" and leading blanks are forms that strtod would take, so a plain
    // strtod call would not be enough to pass. An empty text and a unit without a number must fail
    // too.
    for (const char* bad : {"", "s", "ms", "-1", "+1", "1e3", "inf", "12m", "86401", "1.2.3", " 1"}) {
        double seconds = -1;
        EXPECT_FALSE(sim::model::ParseTime(bad, seconds)) << bad;
        // On failure the output keeps its old value, so a caller may hold a default in it.
        EXPECT_EQ(seconds, -1) << bad;
    }
}

// One timeline line and what it parses into.
struct ActionCase {
    // The members stand in the order in which the rows below fill them. A row may stop early, and
    // the members it leaves out take the defaults given here, so a new member belongs at the end.
    std::string line;
    ActionKind kind;
    // True for "after", false for "at". The seconds are the number as written on the line and not
    // a running total: "after 2s" expects 2 although the line before it is at 1.5s.
    bool after;
    double seconds;
    std::string bsid;  // "" when the action names none
    unsigned fields = 0;
    double rssi = 0, cinr = 0, over = 0;
    std::string function = "";
    int32_t result = 0;
    // A calls of 0 means that the line gave no calls=N. The parser refuses a written calls=0, so
    // the two cannot be mixed up, and FaultTable takes 0 as a rule that lasts until recovered.
    int delayMs = 0, calls = 0;
    bool on = false;
    uint32_t state = 0;
};

// The rows are joined into one scenario, so they must also form a valid timeline: times may not go
// back and repeat must come last. They start at 1.5s, 3.5s, 4s and 4.25s, stay at 5s for a while
// and end at 6s and 7s; a row added in between has to fit there.
TEST(ScenarioTest, TimelineLinesParseIntoTheirActions) {
    using namespace sim::model;
    const char* kBsid = "3C-A1-0F-00-10-01";
    const std::string kNone;
    const ActionCase cases[] = {
        // line, kind, after, seconds, bsid, fields, rssi, cinr, over, function, result, delay, calls, on, state
        {"at 1.5s station 3C-A1-0F-00-10-01 rssi=-80.5 cinr=3", ActionKind::kLevels, false, 1.5, kBsid,
         kFieldRssi | kFieldCinr, -80.5, 3},
        {"after 2s station 3C-A1-0F-00-10-01 cinr=-1 over=500ms", ActionKind::kLevels, true, 2, kBsid, kFieldCinr, 0, -1,
         0.5},
        {"at 4 appear 3C-A1-0F-00-10-01 rssi=-70", ActionKind::kAppear, false, 4, kBsid, kFieldRssi, -70},
        {"after 250ms leave 3C-A1-0F-00-10-01", ActionKind::kLeave, true, 0.25, kBsid},
        {"after 0s handover 3c:a1:0f:00:10:01", ActionKind::kHandover, true, 0, kBsid},
        {"at 5s drop", ActionKind::kDrop, false, 5, kNone},
        {"at 5s remove", ActionKind::kRemove, false, 5, kNone},
        {"at 5s insert", ActionKind::kInsert, false, 5, kNone},
        {"at 5s radio-switch on", ActionKind::kRadioSwitch, false, 5, kNone, 0, 0, 0, 0, kNone, 0, 0, 0, true},
        {"at 5s radio-switch off", ActionKind::kRadioSwitch, false, 5, kNone},
        {"after 0s fail CMAPI_GetLinkStatus -7 calls=3", ActionKind::kFail, true, 0, kNone, 0, 0, 0, 0,
         "CMAPI_GetLinkStatus", -7, 0, 3},
        {"after 0s fail CMAPI_Open 0x10", ActionKind::kFail, true, 0, kNone, 0, 0, 0, 0, "CMAPI_Open", 16},
        {"after 0s slow CMAPI_GetNetworkList 1500 calls=2", ActionKind::kSlow, true, 0, kNone, 0, 0, 0, 0,
         "CMAPI_GetNetworkList", 0, 1500, 2},
        {"after 0s recover CMAPI_GetNetworkList", ActionKind::kRecover, true, 0, kNone, 0, 0, 0, 0,
         "CMAPI_GetNetworkList"},
        {"after 0s recover", ActionKind::kRecover, true, 0, kNone},
        {"at 6s wait connected", ActionKind::kWait, false, 6, kNone, 0, 0, 0, 0, kNone, 0, 0, 0, false,
         DEVICE_STATE_CONNECTED},
        {"after 1s repeat", ActionKind::kRepeat, true, 1, kNone},
    };
    // The known station comes first, because a line that changes a station's levels is refused
    // when that station is not yet in the scenario.
    std::string text = kStation;
    for (const ActionCase& c : cases) text += c.line + "   # a comment\n";
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(text, scenario, error)) << error;
    ASSERT_EQ(scenario.timeline.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ActionCase& c = cases[i];
        const TimelineLine& line = scenario.timeline[i];
        const Action& action = line.action;
        SCOPED_TRACE(c.line);
        EXPECT_EQ(line.line, static_cast<int>(i) + 2);
        EXPECT_EQ(action.kind, c.kind);
        EXPECT_EQ(line.after, c.after);
        EXPECT_DOUBLE_EQ(line.seconds, c.seconds);
        // BsidText writes uppercase digits with dashes, which lets the handover row, written in
        // lowercase with colons, match the same kBsid. For rows without a station the field is not
        // looked at.
        if (!c.bsid.empty()) {
            EXPECT_EQ(sim::model::BsidText(action.station.bsid), c.bsid);
        }
        EXPECT_EQ(action.fields, c.fields);
        // A level is compared only when the line gave it; what the parser leaves in the others is
        // not fixed by this test.
        if (c.fields & kFieldRssi) {
            EXPECT_EQ(action.station.rssiDbm, c.rssi);
        }
        if (c.fields & kFieldCinr) {
            EXPECT_EQ(action.station.cinrDb, c.cinr);
        }
        EXPECT_DOUBLE_EQ(action.overSeconds, c.over);
        EXPECT_EQ(action.function, c.function);
        EXPECT_EQ(action.result, c.result);
        EXPECT_EQ(action.delayMs, c.delayMs);
        EXPECT_EQ(action.calls, c.calls);
        EXPECT_EQ(action.on, c.on);
        EXPECT_EQ(action.state, c.state);
    }
    EXPECT_EQ(scenario.stations.size(), 1u) << "a station that appears again is no new one";
}

// An appear line for an unknown BSID adds the station to the scenario's list while parsing, marked
// as off the air, unlike one listed by a station line. The line after it may then change the
// levels, since the station is known from there on.
TEST(ScenarioTest, AStationNewToTheScenarioStartsOffTheAir) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(kStation + "at 1s appear 0A-0B-0C-0D-0E-0F rssi=-77 cinr=4 frequency=9 preamble=8 "
                                         "txpower=5\nafter 1s station 0A-0B-0C-0D-0E-0F rssi=-60\n",
                              scenario, error))
        << error;
    ASSERT_EQ(scenario.stations.size(), 2u);
    EXPECT_TRUE(scenario.stations[0].onAir);
    EXPECT_FALSE(scenario.stations[1].onAir);
    // The stored values are those of the appear line. The later rssi=-60 belongs to its own
    // action, so the station keeps -77 here.
    ExpectStation(scenario.stations[1], "0A0B0C0D0E0F", -77, 4, 9, 8, 5);
}

TEST(ScenarioTest, TheDemonstrationScenariosParseAndRepeat) {
    using namespace sim::model;
    EXPECT_EQ(DemonstrationScenarioNames(), (std::vector<std::string>{"drive-by", "unplug", "flaky-modem"}));
    EXPECT_EQ(DemonstrationScenarioText("default"), nullptr);
    // What each shows, by the kinds of action on its timeline.
    const std::pair<std::string, std::set<ActionKind>> shows[] = {
        {"drive-by", {ActionKind::kWait, ActionKind::kLevels, ActionKind::kHandover}},
        {"unplug", {ActionKind::kRemove, ActionKind::kInsert}},
        {"flaky-modem", {ActionKind::kFail, ActionKind::kSlow, ActionKind::kDrop}},
    };
    for (const auto& show : shows) {
        SCOPED_TRACE(show.first);
        const char* text = DemonstrationScenarioText(show.first);
        ASSERT_NE(text, nullptr);
        Scenario scenario;
        std::string error;
        ASSERT_TRUE(ParseScenario(text, scenario, error)) << error;
        ASSERT_FALSE(scenario.timeline.empty());
        EXPECT_EQ(scenario.timeline.back().action.kind, ActionKind::kRepeat) << "it runs for as long as one watches";
        std::set<ActionKind> kinds;
        for (const TimelineLine& line : scenario.timeline) kinds.insert(line.action.kind);
        // The listed kinds must be present but need not be the only ones; repeat, for one, ends
        // all these timelines and is not listed.
        for (ActionKind kind : show.second) EXPECT_EQ(kinds.count(kind), 1u) << static_cast<int>(kind);
        EXPECT_GE(scenario.stations.size(), 2u);
    }
    // The drive-by hands over between two stations of one operator.
    Scenario driveBy;
    std::string error;
    ASSERT_TRUE(ParseScenario(DemonstrationScenarioText("drive-by"), driveBy, error));
    std::set<std::string> targets;
    for (const TimelineLine& line : driveBy.timeline) {
        if (line.action.kind == ActionKind::kHandover) targets.insert(Hex(line.action.station.bsid, 6));
    }
    ASSERT_EQ(targets.size(), 2u);
    // With exactly two entries, begin() and rbegin() are the two stations, and the first six
    // digits of each are its three operator bytes.
    EXPECT_EQ(targets.begin()->substr(0, 6), targets.rbegin()->substr(0, 6)) << "one operator";
}

// ---- Faults ------------------------------------------------------------------------------

TEST(FaultTableTest, RulesCountTheirCallsOrLastUntilRecovered) {
    // The last argument is the number of calls a rule lasts, with 0 for no limit. Both kinds of
    // rule may stand on one function and count separately: the first CMAPI_A call gets failure 5
    // and a delay of 30, the second still fails but has no delay, and the third is back to normal.
    // CMAPI_B keeps its delay of 7 on both calls.
    sim::FaultTable table;
    table.Fail("CMAPI_A", 5, 2);
    table.Slow("CMAPI_A", 30, 1);
    table.Slow("CMAPI_B", 7, 0);
    struct Expected {
        const char* function;
        bool fail;
        int32_t result;
        int delayMs;
    };
    const Expected calls[] = {
        {"CMAPI_A", true, 5, 30}, {"CMAPI_A", true, 5, 0}, {"CMAPI_A", false, 0, 0},
        {"CMAPI_B", false, 0, 7}, {"CMAPI_B", false, 0, 7}, {"CMAPI_C", false, 0, 0},
    };
    for (const Expected& call : calls) {
        // Take uses up one call of the function's rules as it answers, so it is called once per
        // row and its verdict kept for the three checks. The order of the rows matters for the
        // same reason.
        sim::FaultTable::Verdict verdict = table.Take(call.function);
        EXPECT_EQ(verdict.fail, call.fail) << call.function;
        EXPECT_EQ(verdict.result, call.result) << call.function;
        EXPECT_EQ(verdict.delayMs, call.delayMs) << call.function;
    }
    table.Fail("CMAPI_C", 1, 0);
    table.Recover("CMAPI_B");
    EXPECT_EQ(table.Take("CMAPI_B").delayMs, 0);
    EXPECT_TRUE(table.Take("CMAPI_C").fail) << "recovering one function leaves the others";
    // An empty name also reaches rules on functions it does not name, here CMAPI_C; a bare recover
    // line in a timeline gives this same empty name.
    table.Recover("");
    EXPECT_FALSE(table.Take("CMAPI_C").fail);
}

}  // namespace
