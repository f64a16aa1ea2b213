// The scenario's text format, the built-in scenario and loading a scenario
// file.  The format is described in docs/zarncm.md.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sim_model_text.h"

namespace sim::model {

// Turns scenario text into a Scenario and decides which text to use. LoadScenario picks the source
// and passes its text to ParseScenario, which feeds a Parser line by line; the Parser goes by the
// first word of each line and leaves values to the range-checking helpers. CheckTimeline then
// judges the timeline as a whole. Parsing fills a fresh Scenario that is copied out only on
// success, so a fault never leaves a caller with half a scenario. The built-in text below takes
// the same path, so it has to obey the same rules.
const char* DefaultScenarioText() {
    return R"(# The built-in scenario of the simulated modem: one device (the network
# adapter "lo"), three operators and eight base stations.  MTKSdkConfig.ini
# names the operators 3c-a1-0f (Harbor Link) and 6e-52-d4 (Meridian Air);
# the third, 9b-07-e2, is shown by its base stations' BSIDs.

# Harbor Link
station 3C-A1-0F-00-10-01 rssi=-58 cinr=24 frequency=2593000 preamble=5  txpower=23
station 3C-A1-0F-00-10-02 rssi=-71 cinr=15 frequency=2603000 preamble=12 txpower=21
station 3C-A1-0F-00-10-07 rssi=-86 cinr=6  frequency=2613000 preamble=33 txpower=18
# Meridian Air
station 6E-52-D4-01-00-11 rssi=-64 cinr=19 frequency=2496000 preamble=2  txpower=22
station 6E-52-D4-01-00-12 rssi=-79 cinr=10 frequency=2506000 preamble=40 txpower=20
station 6E-52-D4-01-00-19 rssi=-93 cinr=2  frequency=2516000 preamble=71 txpower=17
# The operator without a name
station 9B-07-E2-00-00-31 rssi=-67 cinr=17 frequency=2655000 preamble=18 txpower=22
station 9B-07-E2-00-00-32 rssi=-98 cinr=-2 frequency=2665000 preamble=90 txpower=16
)";
}

std::string Trim(const std::string& text) {
    // The '\r' matters because scenario files are read in binary mode and std::getline removes
    // only the '\n'; without it, a file with CRLF line ends would leave a '\r' on the last value
    // of each line.
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Writes `out` only on success, so a caller's default survives a refused value. The limits
// themselves are accepted.
bool ParseReal(const std::string& text, double low, double high, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // strtod also reads "nan" and "inf". NaN would pass both range comparisons, since each is
    // false for it, so isfinite has to refuse it. The test of *end refuses trailing characters, as
    // in "12dB".
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(value) || value < low || value > high) return false;
    out = value;
    return true;
}

bool ParseInteger(const std::string& text, long long low, long long high, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the prefix choose the base: "0x10" is 16, but "010" is octal and gives 8, so
    // leading zeros change a value. Empty text is refused above because strtoll would turn it into
    // 0 with nothing left over.
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || !end || *end != '\0' || value < low || value > high) return false;
    out = value;
    return true;
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Reads exactly `count` bytes, which must be at least 1 when `separated` is set. `out` is filled
// as the text is read, so after a false return it may hold some new bytes; ParseScenario copes by
// dropping the whole scenario on a fault.
bool ParseBytes(const std::string& text, uint8_t* out, size_t count, bool separated) {
    // Six separated bytes take 6 * 3 - 1 = 17 characters, and sixteen unseparated ones take 32.
    // Checking the exact length first keeps every index in the loop within the text.
    size_t expected = separated ? count * 3 - 1 : count * 2;
    if (text.size() != expected) return false;
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        if (separated && i > 0) {
            char separator = text[at++];
            if (separator != '-' && separator != ':') return false;
        }
        // For "3C-A1", the second round steps over the '-' to index 3 and reads 'A' and '1': 10 *
        // 16 + 1 = 161.
        int high = HexDigit(text[at]);
        int low = HexDigit(text[at + 1]);
        if (high < 0 || low < 0) return false;
        out[i] = static_cast<uint8_t>(high * 16 + low);
        at += 2;
    }
    return true;
}

std::string BsidText(const uint8_t* bsid) {
    // Twelve digits, five dashes and the terminator make 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", bsid[0], bsid[1], bsid[2], bsid[3], bsid[4],
                  bsid[5]);
    return text;
}

// A value is stored, and its bit set in `given`, only once it is within range, so `given` tells a
// field that was read from one still at its default. An unknown key leaves `error` alone, and the
// caller words that message itself. A key given twice keeps the later value.
FieldRead ParseStationField(const std::string& key, const std::string& text, Station& station, unsigned& given,
                            std::string& error) {
    auto bad = [&error](const char* what) {
        error = what;
        return FieldRead::kBad;
    };
    long long n = 0;
    if (key == "rssi") {
        if (!ParseReal(text, -130, -20, station.rssiDbm)) return bad("rssi must be from -130 to -20 dBm");
        given |= kFieldRssi;
    } else if (key == "cinr") {
        if (!ParseReal(text, -20, 60, station.cinrDb)) return bad("cinr must be from -20 to 60 dB");
        given |= kFieldCinr;
    } else if (key == "frequency") {
        // The upper limit is the largest 32-bit value, so the cast below cannot cut anything off.
        if (!ParseInteger(text, 0, 0xFFFFFFFFll, n)) return bad("frequency must be a whole number of kHz");
        station.frequency = static_cast<uint32_t>(n);
        given |= kFieldFrequency;
    } else if (key == "preamble") {
        if (!ParseInteger(text, 0, 255, n)) return bad("preamble must be from 0 to 255");
        station.preamble = static_cast<uint8_t>(n);
        given |= kFieldPreamble;
    } else if (key == "txpower") {
        if (!ParseInteger(text, -100, 60, n)) return bad("txpower must be from -100 to 60 dBm");
        station.txPowerDbm = static_cast<int32_t>(n);
        given |= kFieldTxPower;
    } else if (key == "attribute") {
        if (!ParseInteger(text, 0, 0xFFFFFFFFll, n)) return bad("attribute must be a 32-bit number");
        station.attribute = static_cast<uint32_t>(n);
        given |= kFieldAttribute;
    } else {
        return FieldRead::kUnknown;
    }
    return FieldRead::kDone;
}

namespace {

// The line without its comment: '#' at the start or after a blank.
std::string WithoutComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // A '#' inside a word stays: "modem#2" is kept whole, while "modem #2" is cut to "modem ".
        // A text setting therefore cannot contain a '#' that follows a blank.
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    }
    return line;
}

// Ties a keyword to the Scenario member it sets, so that one loop in Parser::Line serves every
// text setting and a new one needs only a row in the table.
struct TextSetting {
    const char* name;
    std::string Scenario::*member;
    size_t room;  // with the terminator
};
const TextSetting kTextSettings[] = {
    {"device-name", &Scenario::deviceName, kDeviceNameRoom},
    {"device-text", &Scenario::deviceText, kDeviceTextRoom},
    {"extra-text", &Scenario::extraText, kExtraTextRoom},
    {"software-version", &Scenario::softwareVersion, kSoftwareVersionRoom},
    {"driver-version", &Scenario::driverVersion, kDriverVersionRoom},
    {"hardware-version", &Scenario::hardwareVersion, kConfigTextRoom},
    {"iso-version", &Scenario::isoVersion, kConfigTextRoom},
};

// The limits are ints, so a value that passes them fits the member after the cast in Parser::Line.
struct NumberSetting {
    const char* name;
    int Scenario::*member;
    int low, high;
};
const NumberSetting kNumberSettings[] = {
    {"connect-delay", &Scenario::connectDelayMs, 0, 60000},
    {"disconnect-delay", &Scenario::disconnectDelayMs, 0, 60000},
    {"download-time", &Scenario::downloadMs, 100, 600000},
};

// Reads one line at a time into the Scenario it was given, which must outlive it. After a false
// return Error() describes the fault, and the Scenario may be partly filled. A setting named again
// replaces the earlier value, but a station listed again is a fault.
class Parser {
public:
    explicit Parser(Scenario& out) : out_(out) {}

    bool Line(int number, const std::string& raw) {
        number_ = number;
        std::string line = Trim(WithoutComment(raw));
        if (line.empty()) return true;
        // For a keyword standing alone `cut` is npos: the first substr then takes the whole line
        // and `value` stays empty, which the checks of each setting below refuse.
        size_t cut = line.find_first_of(" \t");
        std::string keyword = line.substr(0, cut);
        std::string value = cut == std::string::npos ? std::string() : Trim(line.substr(cut));
        if (keyword == "station") return Station(value);
        if (keyword == "at" || keyword == "after") return TimelineEntry(keyword, value);
        for (const TextSetting& setting : kTextSettings) {
            if (keyword != setting.name) continue;
            if (value.empty()) return Fail(keyword + " needs a text");
            // The room counts the terminator, hence >=: driver-version has room 14, so 13
            // characters pass and 14 are refused.
            if (value.size() >= setting.room) {
                return Fail(keyword + " is longer than " + std::to_string(setting.room - 1) + " characters");
            }
            for (char c : value) {
                // Bytes above 0x7E are refused whether char is signed or not: as signed values,
                // those from 0x80 up are negative and fail the first test. A tab inside the text
                // is refused too.
                if (c < 0x20 || c > 0x7E) return Fail(keyword + " must be printable ASCII text");
            }
            out_.*setting.member = value;
            return true;
        }
        for (const NumberSetting& setting : kNumberSettings) {
            if (keyword != setting.name) continue;
            long long n = 0;
            if (!ParseInteger(value, setting.low, setting.high, n)) {
                return Fail(keyword + " must be a whole number of milliseconds from " + std::to_string(setting.low) +
                            " to " + std::to_string(setting.high));
            }
            out_.*setting.member = static_cast<int>(n);
            return true;
        }
        if (keyword == "mac") {
            if (!ParseBytes(value, out_.mac, 6, true)) return Fail("mac must be six hexadecimal bytes such as 00-16-E3-5A-20-01");
            return true;
        }
        if (keyword == "serial") {
            if (!ParseBytes(value, out_.serial, 16, false)) return Fail("serial must be 32 hexadecimal digits");
            return true;
        }
        if (keyword == "capability") {
            long long n = 0;
            if (!ParseInteger(value, 0, 15, n)) return Fail("capability must be a flag value from 0 to 15");
            out_.capability = static_cast<uint16_t>(n);
            return true;
        }
        if (keyword == "radio") {
            if (value != "on" && value != "off") return Fail("radio must be on or off");
            out_.radioOn = value == "on";
            return true;
        }
        if (keyword == "drift") {
            if (!ParseReal(value, 0, 20, out_.driftDb)) return Fail("drift must be a number of dB from 0 to 20");
            return true;
        }
        return Fail("unknown setting \"" + keyword + "\"");
    }

    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& what) {
        error_ = "line " + std::to_string(number_) + ": " + what;
        return false;
    }

    bool Station(const std::string& value) {
        std::istringstream words(value);
        std::string bsidText;
        words >> bsidText;
        // The qualifier is needed because inside this class the plain name Station means the
        // method.
        model::Station station;
        if (!ParseBytes(bsidText, station.bsid, 6, true)) {
            return Fail("a station begins with its BSID, six hexadecimal bytes such as 3C-A1-0F-00-10-01");
        }
        std::string where = "station " + BsidText(station.bsid) + ": ";
        unsigned given = 0;
        for (std::string field; words >> field;) {
            // A field without '=' becomes a key with empty text, so a bare "rssi" gets the message
            // about its range, while a bare unknown word is reported as an unknown field.
            size_t equals = field.find('=');
            std::string key = field.substr(0, equals);
            std::string text = equals == std::string::npos ? std::string() : field.substr(equals + 1);
            std::string problem;
            FieldRead read = ParseStationField(key, text, station, given, problem);
            if (read == FieldRead::kBad) return Fail(where + problem);
            if (read == FieldRead::kUnknown) return Fail(where + "unknown field \"" + field + "\"");
        }
        // The four needed bits make 15. With rssi, cinr and frequency alone, `given` is 7 and the
        // line is refused. txpower and attribute may be left out and then keep the defaults of 20
        // and 0.
        if ((given & kFieldsNeeded) != kFieldsNeeded) {
            return Fail(where + "rssi, cinr, frequency and preamble are all needed");
        }
        for (const model::Station& other : out_.stations) {
            // Compares the parsed bytes, so the same BSID written in lower case or with colons
            // still counts as a duplicate.
            if (std::memcmp(other.bsid, station.bsid, 6) == 0) return Fail(where + "listed twice");
        }
        // Tested before the station is added, so the twentieth is accepted and the twenty-first
        // refused.
        if (out_.stations.size() == kMaxStations) {
            return Fail("more than " + std::to_string(static_cast<int>(kMaxStations)) +
                        " stations (the modem lists at most that many)");
        }
        out_.stations.push_back(station);
        return true;
    }

    // `at TIME ACTION` or `after TIME ACTION`.
    bool TimelineEntry(const std::string& keyword, const std::string& value) {
        size_t cut = value.find_first_of(" \t");
        TimelineLine entry;
        entry.line = number_;
        entry.after = keyword == "after";
        // The time is checked before the missing action, so "at drop" is told about the time and
        // "at 12s" about the action. The npos test must also come before value.substr(cut) below,
        // which would throw for npos.
        if (!ParseTime(value.substr(0, cut), entry.seconds)) {
            return Fail(keyword + " needs a time such as 12s, 1.5s or 250ms, then an action");
        }
        if (cut == std::string::npos) return Fail(keyword + " " + value + " needs an action");
        std::string problem;
        // Stations named in the action are not looked up here, because their station lines may
        // come further down; CheckTimeline does it after the last line. Fail puts the line number
        // in front of `problem`.
        if (!ParseAction(Trim(value.substr(cut)), entry.action, problem)) return Fail(problem);
        out_.timeline.push_back(entry);
        return true;
    }

    Scenario& out_;
    int number_ = 0;
    std::string error_;
};

bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    // An empty file counts as read: inserting no characters sets the fail bit of `content`, not of
    // `in`, and the text is then empty.
    return !in.bad();
}

// The parse result and error are ignored, so a mistake in the built-in text would go unreported
// and leave just the member initialisers, with no stations. Check edits to that text by parsing
// it.
Scenario BuiltIn() {
    Scenario scenario;
    std::string ignored;
    ParseScenario(DefaultScenarioText(), scenario, ignored);
    return scenario;
}

}  // namespace

bool ParseScenario(const std::string& text, Scenario& out, std::string& error) {
    // Starts from the member initialisers, not from what `out` holds, so settings the text leaves
    // out go back to their built-in values.
    Scenario parsed;
    Parser parser(parsed);
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Blank and comment lines are counted too, so the number in a message matches the line in
        // the file.
        if (!parser.Line(++number, line)) {
            error = parser.Error();
            return false;
        }
    }
    if (!CheckTimeline(parsed, error)) return false;
    out = parsed;
    return true;
}

Scenario LoadScenario() {
    std::filesystem::path path = EnvironmentPath(kScenarioVariable);
    std::string where = path.u8string();
    std::string text;
    // Demonstration names come before files: "drive-by" always means the demonstration, and a file
    // of that name in the working directory has to be given as "./drive-by".
    if (const char* demonstration = DemonstrationScenarioText(where)) {
        text = demonstration;
    } else {
        if (path.empty()) {
            std::filesystem::path beside = LibraryDirectory() / kScenarioFileName;
            std::error_code ignored;
            // The error_code overload does not throw; if the check fails, the file counts as
            // absent. Absence is silent here because nobody asked for this file, while a file
            // named by the variable that cannot be read is reported below.
            if (!std::filesystem::exists(beside, ignored)) return BuiltIn();
            path = beside;
            where = path.u8string();
        }
        if (!ReadFile(path, text)) {
            std::fprintf(stderr, "MTKWimaxSim: cannot read the scenario file %s; using the built-in scenario\n",
                         where.c_str());
            return BuiltIn();
        }
    }
    Scenario scenario;
    std::string error;
    if (!ParseScenario(text, scenario, error)) {
        std::fprintf(stderr, "MTKWimaxSim: scenario %s, %s; using the built-in scenario\n", where.c_str(), error.c_str());
        return BuiltIn();
    }
    return scenario;
}

double TimeScaleFromEnvironment() {
    std::string text = EnvironmentPath(kTimeScaleVariable).u8string();
    double scale = 1;
    // Unset and empty both skip the parse and give 1 without a message; ParseReal would refuse
    // empty text and cause a needless warning.
    if (!text.empty() && !ParseReal(text, 0.001, 1000, scale)) {
        std::fprintf(stderr,
                     "MTKWimaxSim: %s must be a number from 0.001 to 1000 (real seconds for a second of the timeline), "
                     "not \"%s\"; the timeline runs in real time\n",
                     kTimeScaleVariable, text.c_str());
        scale = 1;
    }
    return scale;
}

}  // namespace sim::model
