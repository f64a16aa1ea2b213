// The timeline's text: the actions a scenario line `at TIME ACTION` or
// `after TIME ACTION` names (also what SimAct takes), and the checks made
// once the whole scenario is read.  The format is described in
// docs/zarncm.md.
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <vector>

#include "sim_model_text.h"

namespace sim::model {

namespace {

// Parses the words of one action into an Action and checks a finished timeline as a whole.
// ParseAction picks a branch by the keyword, and its helpers take further words from the same
// Words stream, so the order of the calls is the order of the words. CheckTimeline then walks the
// lines in order with a running clock and a growing station list. Apart from ParseTime, the
// parsers explain a failure in `error`.
constexpr double kLongestTime = 86400;  // a day, in seconds
constexpr long long kMostCalls = 1000000;
constexpr long long kLongestDelayMs = 600000;
constexpr double kShortestPass = 1;  // seconds from the timeline's start to repeat

// The names of the vendor SDK's functions, from its one list.
const std::set<std::string>& VendorFunctionNames() {
// Each entry of ZARN_VENDOR_FUNCTIONS becomes its quoted name and a comma, so the list expands to
// the set's initializer. The set is built once, on the first call.
#define SIM_VENDOR_FUNCTION_NAME(function, result, parameters) #function,
    static const std::set<std::string> kNames = {ZARN_VENDOR_FUNCTIONS(SIM_VENDOR_FUNCTION_NAME)};
#undef SIM_VENDOR_FUNCTION_NAME
    return kNames;
}

struct StateName {
    const char* name;
    uint32_t state;
};
// The words `wait` takes. The error message in ParseAction spells them out again, so a new state
// goes in both places.
const StateName kStateNames[] = {
    {"radio-off", DEVICE_STATE_RADIO_OFF},         {"ready", DEVICE_STATE_READY},
    {"connecting", DEVICE_STATE_CONNECTING},       {"disconnecting", DEVICE_STATE_DISCONNECTING},
    {"connected", DEVICE_STATE_CONNECTED},
};

// "12s" for 12, "1.5s" for 1.5.
std::string TimeText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%gs", seconds);
    return text;
}

// The words of an action after its keyword.
class Words {
public:
    explicit Words(const std::string& text) : in_(text) {}
    bool Next(std::string& word) { return static_cast<bool>(in_ >> word); }
    // Answers false by reading a word, which is then gone, so callers use it as a last check
    // before they fail.
    bool AtEnd() {
        std::string rest;
        return !(in_ >> rest);
    }

private:
    std::istringstream in_;
};

bool Fail(std::string& error, const std::string& what) {
    error = what;
    return false;
}

// "calls=N" as the last word of fail and slow.
bool ParseCalls(Words& words, const std::string& keyword, int& calls, std::string& error) {
    std::string word;
    // No further word is fine: `calls` then keeps the value Action gave it.
    if (!words.Next(word)) return true;
    long long n = 0;
    // A word shorter than six characters does not compare equal, so substr(6) is reached only when
    // the prefix is there: "calls=2" leaves "2".
    if (word.compare(0, 6, "calls=") != 0 || !ParseInteger(word.substr(6), 1, kMostCalls, n)) {
        return Fail(error, keyword + ": after the " + (keyword == "fail" ? "result" : "delay") +
                               " only calls=N (1 to 1000000) may follow, not \"" + word + "\"");
    }
    calls = static_cast<int>(n);
    if (!words.AtEnd()) return Fail(error, keyword + ": nothing may follow calls=N");
    return true;
}

bool ParseFunction(Words& words, const std::string& keyword, std::string& function, std::string& error) {
    if (!words.Next(function)) return Fail(error, keyword + " needs a vendor function such as CMAPI_GetLinkStatus");
    if (!VendorFunctionNames().count(function)) {
        return Fail(error, keyword + ": \"" + function + "\" is not a function of the vendor SDK");
    }
    return true;
}

bool ParseBsidWord(Words& words, const std::string& keyword, Station& station, std::string& error) {
    std::string word;
    if (!words.Next(word) || !ParseBytes(word, station.bsid, 6, true)) {
        return Fail(error, keyword + " needs a station's BSID, six hexadecimal bytes such as 3C-A1-0F-00-10-01");
    }
    return true;
}

// The station fields of `station` and `appear`: `allowed` of StationField,
// and over=TIME where `over` is given.
bool ParseFields(Words& words, const std::string& keyword, unsigned allowed, Action& action, double* over,
                 std::string& error) {
    const std::string where = keyword + " " + BsidText(action.station.bsid) + ": ";
    for (std::string field; words.Next(field);) {
        // "rssi=-90" splits into rssi and -90. Without '=', find gives npos, so the whole word is
        // the key and the value is empty.
        size_t equals = field.find('=');
        std::string key = field.substr(0, equals);
        std::string text = equals == std::string::npos ? std::string() : field.substr(equals + 1);
        if (over && key == "over") {
            if (!ParseTime(text, *over)) return Fail(error, where + "over must be a time such as 20s or 500ms");
            continue;
        }
        // Starts at 0 for each field, so the test against `allowed` below judges this field alone;
        // action.fields gathers the bits of the whole line.
        unsigned given = 0;
        std::string problem;
        FieldRead read = ParseStationField(key, text, action.station, given, problem);
        if (read == FieldRead::kBad) return Fail(error, where + problem);
        // A real station field that this action does not take, such as frequency for `station`,
        // gets the same message as a misspelt one.
        if (read == FieldRead::kUnknown || !(given & allowed)) {
            return Fail(error, where + "unknown field \"" + field + "\"");
        }
        action.fields |= given;
    }
    return true;
}

bool NoMoreWords(Words& words, const std::string& keyword, std::string& error) {
    if (!words.AtEnd()) return Fail(error, keyword + " takes nothing more");
    return true;
}

}  // namespace

bool ParseTime(const std::string& text, double& seconds) {
    std::string number = text;
    double unit = 1;
    // ms is tried before s because "500ms" ends in s too; cut by one letter it would leave "500m",
    // which the digit check refuses. A bare "ms" or "s" fails that check as well, and a number
    // without a unit counts as seconds.
    if (number.size() > 2 && number.compare(number.size() - 2, 2, "ms") == 0) {
        number.resize(number.size() - 2);
        unit = 0.001;
    } else if (number.size() > 1 && number.back() == 's') {
        number.pop_back();
    }
    // A plain decimal number: no sign, no exponent, no "inf".
    if (number.empty() || number.find_first_not_of("0123456789.") != std::string::npos) return false;
    double value = 0;
    // The limit is put in the unit of the text: 86400 for seconds, 86400000 for milliseconds.
    // "500ms" is read as 500 and becomes 0.5; `seconds` is left alone on failure.
    if (!ParseReal(number, 0, kLongestTime / unit, value)) return false;
    seconds = value * unit;
    return true;
}

// Builds the action in a local and copies it to `out` at the end, so a line that fails halfway
// leaves `out` as it was. Whether a station exists is for CheckTimeline or Model::Apply to find
// out.
bool ParseAction(const std::string& text, Action& out, std::string& error) {
    Words words(text);
    std::string keyword;
    if (!words.Next(keyword)) return Fail(error, "an action is missing");
    Action action;
    if (keyword == "station") {
        action.kind = ActionKind::kLevels;
        if (!ParseBsidWord(words, keyword, action.station, error)) return false;
        if (!ParseFields(words, keyword, kFieldRssi | kFieldCinr | kFieldTxPower, action, &action.overSeconds, error)) {
            return false;
        }
        // over=TIME sets no bit in action.fields, so a line with only that is refused here.
        if (!action.fields) {
            return Fail(error, keyword + " " + BsidText(action.station.bsid) + ": give rssi, cinr or txpower");
        }
    } else if (keyword == "appear") {
        action.kind = ActionKind::kAppear;
        if (!ParseBsidWord(words, keyword, action.station, error)) return false;
        // These fields are allowed, not demanded: only a station new to the scenario needs some of
        // them, and that is not known here.
        const unsigned all = kFieldsNeeded | kFieldTxPower | kFieldAttribute;
        if (!ParseFields(words, keyword, all, action, nullptr, error)) return false;
    } else if (keyword == "leave" || keyword == "handover") {
        action.kind = keyword == "leave" ? ActionKind::kLeave : ActionKind::kHandover;
        if (!ParseBsidWord(words, keyword, action.station, error) || !NoMoreWords(words, keyword, error)) return false;
    } else if (keyword == "drop" || keyword == "remove" || keyword == "insert" || keyword == "repeat") {
        action.kind = keyword == "drop"     ? ActionKind::kDrop
                      : keyword == "remove" ? ActionKind::kRemove
                      : keyword == "insert" ? ActionKind::kInsert
                                            : ActionKind::kRepeat;
        if (!NoMoreWords(words, keyword, error)) return false;
    } else if (keyword == "radio-switch") {
        action.kind = ActionKind::kRadioSwitch;
        std::string position;
        if (!words.Next(position) || (position != "off" && position != "on") || !words.AtEnd()) {
            return Fail(error, "radio-switch must be followed by off or on");
        }
        action.on = position == "on";
    } else if (keyword == "fail") {
        action.kind = ActionKind::kFail;
        if (!ParseFunction(words, keyword, action.function, error)) return false;
        std::string word;
        long long n = 0;
        // The bounds are those of int32_t, so the cast below keeps the value; 0xFFFFFFFF is
        // refused, and -1 is the way to write it.
        if (!words.Next(word) || !ParseInteger(word, INT32_MIN, INT32_MAX, n) || n == 0) {
            return Fail(error, "fail " + action.function + " needs the vendor result it answers, a number other than 0");
        }
        action.result = static_cast<int32_t>(n);
        if (!ParseCalls(words, keyword, action.calls, error)) return false;
    } else if (keyword == "slow") {
        action.kind = ActionKind::kSlow;
        if (!ParseFunction(words, keyword, action.function, error)) return false;
        std::string word;
        long long n = 0;
        // The delay is in the timeline's milliseconds; ApplyFault later multiplies it by the time
        // scale, so 1000 at a scale of 0.5 becomes 500.
        if (!words.Next(word) || !ParseInteger(word, 1, kLongestDelayMs, n)) {
            return Fail(error, "slow " + action.function + " needs a delay in milliseconds, 1 to 600000");
        }
        action.delayMs = static_cast<int>(n);
        if (!ParseCalls(words, keyword, action.calls, error)) return false;
    } else if (keyword == "recover") {
        action.kind = ActionKind::kRecover;
        std::string word;
        if (words.Next(word)) {
            if (!VendorFunctionNames().count(word)) {
                return Fail(error, "recover: \"" + word + "\" is not a function of the vendor SDK");
            }
            action.function = word;
            if (!NoMoreWords(words, keyword, error)) return false;
        }
    } else if (keyword == "wait") {
        action.kind = ActionKind::kWait;
        std::string word;
        bool known = false;
        if (words.Next(word)) {
            for (const StateName& name : kStateNames) {
                if (word == name.name) {
                    action.state = name.state;
                    known = true;
                }
            }
        }
        if (!known || !words.AtEnd()) {
            return Fail(error, "wait needs a device state: radio-off, ready, connecting, disconnecting or connected");
        }
    } else {
        return Fail(error, "unknown action \"" + keyword +
                               "\" (station, appear, leave, drop, handover, remove, insert, radio-switch, fail, slow, "
                               "recover, wait, repeat)");
    }
    out = action;
    return true;
}

// Goes through the lines as one pass would run them, so a station counts as known from its
// `appear` line on. Model::Start makes one Live entry for each station, so the additions must be
// made before it runs.
bool CheckTimeline(Scenario& scenario, std::string& error) {
    auto known = [&scenario](const uint8_t* bsid) {
        for (const Station& station : scenario.stations) {
            if (std::memcmp(station.bsid, bsid, 6) == 0) return true;
        }
        return false;
    };
    // `at` sets this clock and `after` adds to it: "at 5s" and "after 3s" give 8, so a following
    // "at 6s" is refused while "at 8s" passes. Time spent in `wait` is not counted.
    double nominal = 0;  // when the line above runs, were nothing to wait for
    for (size_t i = 0; i < scenario.timeline.size(); ++i) {
        const TimelineLine& line = scenario.timeline[i];
        const Action& action = line.action;
        const std::string at = "line " + std::to_string(line.line) + ": ";
        if (i > 0 && scenario.timeline[i - 1].action.kind == ActionKind::kRepeat) {
            return Fail(error, at + "nothing may follow repeat, the timeline's last line");
        }
        if (!line.after && line.seconds < nominal) {
            return Fail(error, at + "at " + TimeText(line.seconds) + " comes before the line above it (" +
                                   TimeText(nominal) + ")");
        }
        nominal = line.after ? nominal + line.seconds : line.seconds;
        // Step returns to the first line with no delay of its own, so a pass of zero length would
        // keep the event thread running steps without pause.
        if (action.kind == ActionKind::kRepeat && nominal < kShortestPass) {
            return Fail(error, at + "repeat at " + TimeText(nominal) + ": a timeline that repeats must last 1s or more");
        }
        const std::string bsid = BsidText(action.station.bsid);
        switch (action.kind) {
            case ActionKind::kLevels:
            case ActionKind::kLeave:
            case ActionKind::kHandover:
                // Step ignores the message from Model::Apply, so an unknown station has to be
                // caught here.
                if (!known(action.station.bsid)) return Fail(error, at + "station " + bsid + " is not in the scenario");
                break;
            case ActionKind::kAppear:
                if (known(action.station.bsid)) break;
                if ((action.fields & kFieldsNeeded) != kFieldsNeeded) {
                    return Fail(error, at + "appear " + bsid +
                                           ": a station new to the scenario needs rssi, cinr, frequency and preamble");
                }
                if (scenario.stations.size() == kMaxStations) {
                    return Fail(error, at + "more than " + std::to_string(static_cast<int>(kMaxStations)) +
                                           " stations (the modem lists at most that many)");
                }
                // The station is listed with its values but kept off the air; when the line runs,
                // Model::Apply finds it by BSID and sets onAir. A second pass thus adds no
                // duplicate.
                scenario.stations.push_back(action.station);
                scenario.stations.back().onAir = false;
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace sim::model
