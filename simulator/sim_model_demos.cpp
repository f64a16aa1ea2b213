// The demonstration scenarios shipped with the simulated modem, each picked
// by its name in ZARN_SIM_SCENARIO (zarncm's --scenario).  docs/zarncm.md
// describes them.
#include "sim_model.h"

namespace sim::model {

namespace {

// Keeps whole scenario texts in one constant table and finds them by name. Each text is in the
// line format of a scenario file, so LoadScenario hands it to ParseScenario just as it would a
// file's content. The lookup and the list of names walk the same table, so an entry added there is
// at once both found and listed.
struct Demonstration {
    const char* name;
    const char* text;
};

const Demonstration kDemonstrations[] = {
    {"drive-by", R"(# Drive-by: a car passes two base stations of Harbor Link.  Once the
# device is connected, the serving station fades while the next one grows;
# the modem hands over when the next one has become the stronger, and on the
# way back the same happens the other way round.  Meridian Air stays in
# range, steady.
drift 1
station 3C-A1-0F-00-20-01 rssi=-55 cinr=27 frequency=2593000 preamble=5  txpower=23
station 3C-A1-0F-00-20-02 rssi=-95 cinr=-3 frequency=2603000 preamble=12 txpower=23
station 6E-52-D4-01-00-11 rssi=-74 cinr=12 frequency=2496000 preamble=2  txpower=22

at 0s     wait connected
after 3s  station 3C-A1-0F-00-20-01 rssi=-95 cinr=-3 over=24s
after 0s  station 3C-A1-0F-00-20-02 rssi=-55 cinr=27 over=24s
after 13s handover 3C-A1-0F-00-20-02     # just past halfway, the next station is the stronger
after 15s station 3C-A1-0F-00-20-02 rssi=-95 cinr=-3 over=24s
after 0s  station 3C-A1-0F-00-20-01 rssi=-55 cinr=27 over=24s
after 13s handover 3C-A1-0F-00-20-01
after 15s repeat
)"},
    {"unplug", R"(# Unplug: the modem is pulled out and plugged in again, every half
# minute.  A connection drops with it; once the device is back, the host
# opens it again.
drift 1
station 3C-A1-0F-00-10-01 rssi=-58 cinr=24 frequency=2593000 preamble=5  txpower=23
station 3C-A1-0F-00-10-02 rssi=-71 cinr=15 frequency=2603000 preamble=12 txpower=21
station 6E-52-D4-01-00-11 rssi=-64 cinr=19 frequency=2496000 preamble=2  txpower=22

at 12s    remove
after 6s  insert
after 12s repeat
)"},
    {"flaky-modem", R"(# Flaky modem: now and then a vendor call fails or answers slowly, and
# once in every cycle the link drops; in between the modem works as usual.
drift 2
station 3C-A1-0F-00-10-01 rssi=-61 cinr=21 frequency=2593000 preamble=5  txpower=23
station 3C-A1-0F-00-10-02 rssi=-72 cinr=14 frequency=2603000 preamble=12 txpower=21
station 6E-52-D4-01-00-11 rssi=-66 cinr=18 frequency=2496000 preamble=2  txpower=22

at 4s   fail CMAPI_GetLinkStatus 1 calls=3        # the link query refuses three times
at 9s   slow CMAPI_GetNetworkList 1500 calls=2    # two scans take a second and a half
at 14s  fail CMAPI_GetLinkStatistics 5 calls=2
at 19s  fail CMAPI_GetDeviceStatusEx 16 calls=1
at 24s  slow CMAPI_GetLinkStatus 800 calls=3
at 30s  drop                                      # the link is lost
at 31s  fail CMAPI_ConnectToNetwork 5 calls=1     # and the first attempt to rejoin fails
at 40s  repeat
)"},
};

}  // namespace

// The match is exact and case-sensitive. Null is an ordinary answer: LoadScenario then takes the
// same string as a file path, or, if it is empty, looks beside the library.
const char* DemonstrationScenarioText(const std::string& name) {
    for (const Demonstration& demonstration : kDemonstrations) {
        if (name == demonstration.name) return demonstration.text;
    }
    return nullptr;
}

std::vector<std::string> DemonstrationScenarioNames() {
    std::vector<std::string> names;
    for (const Demonstration& demonstration : kDemonstrations) names.push_back(demonstration.name);
    return names;
}

}  // namespace sim::model
