// The simulated modem's scenario parser.  Checks what a parsed scenario
// promises the model (every setting within the range the format gives, at
// most 20 distinct stations, texts that fit the vendor records' fields, a
// timeline in order that names only the scenario's stations) and that a
// refused text names the line at fault.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "sim_model.h"

namespace {

void Expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "scenario parser: %s\n", what);
        abort();
    }
}

bool FitsText(const std::string& text, size_t room) {
    if (text.empty() || text.size() >= room) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

void CheckScenario(const sim::model::Scenario& s) {
    using namespace sim::model;
    Expect(FitsText(s.deviceName, kDeviceNameRoom) && FitsText(s.deviceText, kDeviceTextRoom) &&
               FitsText(s.extraText, kExtraTextRoom) && FitsText(s.softwareVersion, kSoftwareVersionRoom) &&
               FitsText(s.driverVersion, kDriverVersionRoom) && FitsText(s.hardwareVersion, kConfigTextRoom) &&
               FitsText(s.isoVersion, kConfigTextRoom),
           "a text setting that does not fit its field");
    Expect(s.capability <= 15, "capability above 15");
    Expect(s.connectDelayMs >= 0 && s.connectDelayMs <= 60000 && s.disconnectDelayMs >= 0 &&
               s.disconnectDelayMs <= 60000 && s.downloadMs >= 100 && s.downloadMs <= 600000,
           "a delay outside its range");
    Expect(s.driftDb >= 0 && s.driftDb <= 20, "drift outside 0..20 dB");
    Expect(s.stations.size() <= kMaxStations, "more than 20 stations");
    for (size_t i = 0; i < s.stations.size(); ++i) {
        const Station& st = s.stations[i];
        Expect(st.rssiDbm >= -130 && st.rssiDbm <= -20 && st.cinrDb >= -20 && st.cinrDb <= 60 &&
                   st.txPowerDbm >= -100 && st.txPowerDbm <= 60,
               "a station's level outside its range");
        for (size_t j = 0; j < i; ++j) Expect(memcmp(st.bsid, s.stations[j].bsid, 6) != 0, "a station listed twice");
    }
    // The timeline: `at` times never before the line above, repeat only
    // last, every station named one of the scenario's, values in range.
    double nominal = 0;
    for (size_t i = 0; i < s.timeline.size(); ++i) {
        const TimelineLine& line = s.timeline[i];
        const Action& action = line.action;
        Expect(line.seconds >= 0 && line.seconds <= 86400, "a time outside 0..86400 s");
        Expect(line.after || line.seconds >= nominal, "an at time before the line above");
        nominal = line.after ? nominal + line.seconds : line.seconds;
        Expect(action.kind != ActionKind::kRepeat || i + 1 == s.timeline.size(), "a line after repeat");
        bool named = action.kind == ActionKind::kLevels || action.kind == ActionKind::kAppear ||
                     action.kind == ActionKind::kLeave || action.kind == ActionKind::kHandover;
        bool known = false;
        for (const Station& st : s.stations) known = known || memcmp(st.bsid, action.station.bsid, 6) == 0;
        Expect(!named || known, "a timeline line naming a station the scenario lacks");
        Expect(action.calls >= 0 && action.delayMs >= 0 && action.delayMs <= 600000 && action.overSeconds >= 0,
               "a fault or a change out of range");
        Expect(action.kind != ActionKind::kFail || action.result != 0, "a failure that answers 0");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    sim::model::Scenario scenario;
    std::string error;
    if (sim::model::ParseScenario(text, scenario, error)) {
        CheckScenario(scenario);
        return 0;
    }
    // "line N: ..." with N a line of the text.
    Expect(error.compare(0, 5, "line ") == 0, "an error that names no line");
    char* end = nullptr;
    long line = strtol(error.c_str() + 5, &end, 10);
    long lines = 1 + static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    Expect(line >= 1 && line <= lines && end && *end == ':', "an error whose line is not the text's");
    return 0;
}
