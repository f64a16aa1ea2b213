// The scenario model's pieces: the scenario (the simulated network and the
// modem's identity), its text format, where it is read from, and how the
// model's events reach the event thread.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sim.h"

namespace sim::model {

// One base station in range.
struct Station {
    uint8_t bsid[6] = {};
    double rssiDbm = -70;  // mean level; the model lets it drift
    double cinrDb = 15;
    uint32_t frequency = 0;  // kHz, reported unchanged
    uint8_t preamble = 0;
    int32_t txPowerDbm = 20;
    uint32_t attribute = 0;
};

// Room of the vendor records' fields, terminator included.
enum : size_t {
    kDeviceNameRoom = 96,
    kDeviceTextRoom = 32,
    kSoftwareVersionRoom = 32,
    kDriverVersionRoom = 14,
    kExtraTextRoom = 96,
    kConfigTextRoom = 260,
    kMaxStations = 20,
};

// Everything the model simulates.  The member initialisers are the
// built-in device settings; a scenario file changes what it names.
struct Scenario {
    std::string deviceName = "lo";
    uint8_t mac[6] = {0x00, 0x16, 0xE3, 0x5A, 0x20, 0x01};
    std::string deviceText = "Simulated WiMAX USB modem";
    std::string extraText = "Simulated modem for zarnwimaxformtk, 2.5 GHz band";
    std::string softwareVersion = "2.4.1";
    std::string driverVersion = "1.9.0";
    std::string hardwareVersion = "SIM-HW rev C";
    std::string isoVersion = "ISO 1.2.0";
    uint8_t serial[16] = {0x53, 0x49, 0x4D, 0x00, 0x20, 0x21, 0x00, 0x01,
                          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2A, 0x01};
    uint16_t capability = 0x0B;  // flag bits 0, 1 and 3
    bool radioOn = true;
    int connectDelayMs = 400;
    int disconnectDelayMs = 200;
    double driftDb = 2.0;
    int downloadMs = 3000;
    std::vector<Station> stations;
};

// Parses scenario text over the built-in settings.  On the first fault it
// returns false and `error` says what is wrong, as "line N: ...".
bool ParseScenario(const std::string& text, Scenario& out, std::string& error);

// The scenario used when no file is given: one device, three operators,
// eight base stations.
const char* DefaultScenarioText();

// The file name looked for beside the simulator library, and the variable
// that names a scenario file instead.
constexpr const char* kScenarioFileName = "MTKWimaxSim.scenario";
constexpr const char* kScenarioVariable = "ZARN_SIM_SCENARIO";

// Platform pieces (sim_model_posix.cpp / sim_model_win32.cpp).
std::filesystem::path LibraryDirectory();
// The value of an environment variable as a path; empty when unset.
std::filesystem::path EnvironmentPath(const char* name);

// Loads the scenario: the file named by ZARN_SIM_SCENARIO, else
// MTKWimaxSim.scenario beside the library, else the built-in one.  A file
// that cannot be read or parsed is reported on stderr, naming the line, and
// the built-in scenario is used instead.
Scenario LoadScenario();

// Hands events to the simulator's event thread (sim_model_events.cpp).
struct TimedEvent {
    Event event;
    int delayMs = 0;
};
void Announce(const std::vector<TimedEvent>& events);

}  // namespace sim::model
