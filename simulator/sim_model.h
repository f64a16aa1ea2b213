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

// One base station of the scenario.
struct Station {
    uint8_t bsid[6] = {};
    double rssiDbm = -70;  // mean level; the model lets it drift
    double cinrDb = 15;
    uint32_t frequency = 0;  // kHz, reported unchanged
    uint8_t preamble = 0;
    int32_t txPowerDbm = 20;
    uint32_t attribute = 0;
    bool onAir = true;  // in range from the start (false: it appears on the timeline)
};

// The fields a station line or action gives.
enum StationField : unsigned {
    kFieldRssi = 1,
    kFieldCinr = 2,
    kFieldFrequency = 4,
    kFieldPreamble = 8,
    kFieldTxPower = 16,
    kFieldAttribute = 32,
    kFieldsNeeded = kFieldRssi | kFieldCinr | kFieldFrequency | kFieldPreamble,
};

// ---- The timeline -------------------------------------------------------------------
// One change of the simulated world: what a line of the scenario's timeline
// does when its time comes, or what a test injects with SimAct.
enum class ActionKind {
    kLevels,       // station BSID [rssi=] [cinr=] [txpower=] [over=TIME]
    kAppear,       // appear BSID [station fields]
    kLeave,        // leave BSID
    kDrop,         // drop
    kHandover,     // handover BSID
    kRemove,       // remove
    kInsert,       // insert
    kRadioSwitch,  // radio-switch off|on
    kFail,         // fail FUNCTION RESULT [calls=N]
    kSlow,         // slow FUNCTION MS [calls=N]
    kRecover,      // recover [FUNCTION]
    kWait,         // wait STATE (the timeline only)
    kRepeat,       // repeat (the timeline only)
};

struct Action {
    ActionKind kind = ActionKind::kDrop;
    Station station;         // the BSID, and the fields given (kLevels, kAppear)
    unsigned fields = 0;     // StationField bits given
    double overSeconds = 0;  // kLevels: how long the change takes
    bool on = false;         // kRadioSwitch
    std::string function;    // kFail, kSlow, kRecover ("" recovers every function)
    int32_t result = 0;      // kFail
    int delayMs = 0;         // kSlow
    int calls = 0;           // kFail, kSlow: the next N calls; 0 from then on
    uint32_t state = 0;      // kWait: a vendor device state
};

// A line of the timeline: `at TIME ACTION` (from the timeline's start) or
// `after TIME ACTION` (from the line above).
struct TimelineLine {
    int line = 0;  // in the scenario text
    bool after = false;
    double seconds = 0;
    Action action;
};

// Parses one action ("drop", "station 3C-A1-0F-00-10-01 rssi=-80"), as a
// timeline line gives it after its time.  The text's stations are not
// checked against a scenario.  `error` says what is wrong, without a line.
bool ParseAction(const std::string& text, Action& out, std::string& error);
// A time: seconds ("12", "1.5s") or milliseconds ("250ms"), 0 to a day.
bool ParseTime(const std::string& text, double& seconds);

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
    std::vector<TimelineLine> timeline;  // in the order of the text
};

// The checks of the timeline made once every line is read: the stations its
// lines name, the order of `at` times, `repeat` last.  Adds the stations that
// first appear on the timeline to `scenario.stations` (off the air at the
// start).  On a fault `error` is "line N: ...".
bool CheckTimeline(Scenario& scenario, std::string& error);

// Parses scenario text over the built-in settings.  On the first fault it
// returns false and `error` says what is wrong, as "line N: ...".
bool ParseScenario(const std::string& text, Scenario& out, std::string& error);

// The scenario used when no file is given: one device, three operators,
// eight base stations.
const char* DefaultScenarioText();

// The demonstration scenarios shipped with the modem, by name ("drive-by",
// "unplug", "flaky-modem"); null for another name.
const char* DemonstrationScenarioText(const std::string& name);
std::vector<std::string> DemonstrationScenarioNames();

// The file name looked for beside the simulator library, the variable that
// names a scenario file (or a demonstration scenario) instead, and the
// variable that sets the pace of the timeline.
constexpr const char* kScenarioFileName = "MTKWimaxSim.scenario";
constexpr const char* kScenarioVariable = "ZARN_SIM_SCENARIO";
constexpr const char* kTimeScaleVariable = "ZARN_SIM_TIME_SCALE";

// Platform pieces (sim_model_posix.cpp / sim_model_win32.cpp).
std::filesystem::path LibraryDirectory();
// The value of an environment variable as a path; empty when unset.
std::filesystem::path EnvironmentPath(const char* name);

// Loads the scenario: the demonstration scenario or the file that
// ZARN_SIM_SCENARIO names, else MTKWimaxSim.scenario beside the library,
// else the built-in one.  A file that cannot be read or parsed is reported on
// stderr, naming the line, and the built-in scenario is used instead.
Scenario LoadScenario();

// The timeline's pace from ZARN_SIM_TIME_SCALE: real seconds per second of
// the timeline (0.1 runs it ten times as fast), 0.001 to 1000; 1 when unset.
// A value that is not such a number is reported on stderr.
double TimeScaleFromEnvironment();

// What a change of the model sets going on the event thread: events for
// the relays, then actions (sim_model_events.cpp hands both over, in that
// order).
struct TimedEvent {
    Event event;
    int delayMs = 0;
};
struct TimedAction {
    std::function<void()> action;
    std::chrono::steady_clock::duration delay{};
    bool background = false;  // not waited for by SimWaitEvents
};
struct Outcome {
    std::vector<TimedEvent> events;
    std::vector<TimedAction> actions;
};
void Announce(Outcome& outcome);

}  // namespace sim::model
