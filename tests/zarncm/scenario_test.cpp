// The simulated modem's scenario format: the built-in scenario, settings,
// and a clear message naming the line for every malformed one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "sim_model.h"

using sim::model::ParseScenario;
using sim::model::Scenario;

namespace {

std::string Hex(const uint8_t* bytes, size_t n) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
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
        operators.insert(Hex(station.bsid, 3));
        bsids.insert(Hex(station.bsid, 6));
        levels.insert(station.rssiDbm);
    }
    EXPECT_EQ(operators, (std::set<std::string>{"3CA10F", "6E52D4", "9B07E2"}));
    EXPECT_EQ(bsids.size(), 8u);
    EXPECT_EQ(levels.size(), 8u) << "every station has a level of its own";
    // The first station, field by field.
    const auto& first = scenario.stations[0];
    EXPECT_EQ(Hex(first.bsid, 6), "3CA10F001001");
    EXPECT_EQ(first.rssiDbm, -58);
    EXPECT_EQ(first.cinrDb, 24);
    EXPECT_EQ(first.frequency, 2593000u);
    EXPECT_EQ(first.preamble, 5);
    EXPECT_EQ(first.txPowerDbm, 23);
}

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
    const auto& station = scenario.stations[0];
    EXPECT_EQ(Hex(station.bsid, 6), "0A0B0C0D0E0F");
    EXPECT_EQ(station.rssiDbm, -75.5);
    EXPECT_EQ(station.cinrDb, -3);
    EXPECT_EQ(station.frequency, 3500000u);
    EXPECT_EQ(station.preamble, 255);
    EXPECT_EQ(station.txPowerDbm, -10);
    EXPECT_EQ(station.attribute, 0x10u);
}

TEST(ScenarioTest, AnEmptyScenarioHasTheBuiltInDeviceAndNoStation) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario("# nothing in range\n", scenario, error)) << error;
    EXPECT_EQ(scenario.deviceName, "lo");
    EXPECT_TRUE(scenario.stations.empty());
}

struct MalformedCase {
    const char* name;
    std::string text;
    std::string error;
};

std::string Stations(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "station 3C-A1-0F-00-00-%02X rssi=-60 cinr=10 frequency=1 preamble=1\n", i);
        text += line;
    }
    return text;
}

class MalformedScenarioTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedScenarioTest, NamesTheLineAndLeavesTheOutputAlone) {
    const MalformedCase& c = GetParam();
    Scenario scenario;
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
                      "line 21: more than 20 stations (the modem lists at most that many)"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(ScenarioTest, TwentyStationsAreAllowed) {
    Scenario scenario;
    std::string error;
    EXPECT_TRUE(ParseScenario(Stations(20), scenario, error)) << error;
    EXPECT_EQ(scenario.stations.size(), 20u);
}

}  // namespace
