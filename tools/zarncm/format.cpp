/*
 * Turns numbers, codes and fixed-size fields into text, lays out tables and builds JSON. Most
 * functions are pure and build on a few shared ones: real numbers go through Real, which undoes
 * the locale's decimal point, and widths are measured in display columns rather than bytes. Json
 * appends to a single string as its calls arrive and keeps one flag per open object or array to
 * place the commas. It does not check the nesting, so callers must pair each Begin with its End
 * and write a value after each Key.
 */
#include "format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <clocale>
#include <cstring>

namespace zarncm {

// The thresholds fall from strong to weak and the first one reached decides: -75 misses -60 and
// -70 but reaches -80, which gives 3 bars. A level equal to a threshold counts as reached, and
// below -100 there are none.
int SignalBars(int rssiDbm) {
    static const int kThresholds[] = {-60, -70, -80, -90, -100};  // 5 bars down to 1
    for (int i = 0; i < 5; ++i) {
        if (rssiDbm >= kThresholds[i]) return 5 - i;
    }
    return 0;
}

std::string BarsText(int bars) {
    // Without the clamp a count outside 0 to 5 would turn one of the two string lengths into a
    // huge unsigned number.
    bars = std::clamp(bars, 0, 5);
    return "[" + std::string(static_cast<size_t>(bars), '#') + std::string(static_cast<size_t>(5 - bars), '.') + "]";
}

// Code 40 becomes -83 dBm and reads "-83 dBm [##...]".
std::string SignalText(uint8_t rssiCode) {
    int dbm = RssiDbm(rssiCode);
    return std::to_string(dbm) + " dBm " + BarsText(SignalBars(dbm));
}

std::string BsidText(const uint8_t* b) {
    // Six pairs of digits, five separators and the terminator make 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

std::string MacText(const uint8_t* b) {
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

namespace {
// A real number with a decimal point whatever the process locale is (the
// adapter sets the user's default locale).
std::string Real(const char* format, int decimals, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, decimals, value);
    const char* point = std::localeconv()->decimal_point;
    // With a locale that writes "1,5" this restores "1.5"; a comma would break the JSON numbers
    // that also come through here.
    if (point && point[0] && point[0] != '.') std::replace(text, text + std::strlen(text), point[0], '.');
    return text;
}
}  // namespace

std::string Fixed(double value, int decimals) { return Real("%.*f", decimals, value); }

std::string FrequencyText(uint32_t kilohertz) { return Fixed(kilohertz / 1000.0, 3) + " MHz"; }

std::string Grouped(uint64_t value) {
    std::string digits = std::to_string(value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes wherever the digits still to come are a multiple of three: in 12345 that is
        // before the '3'. The test on `i` keeps 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string ByteCount(uint64_t bytes) {
    static const char* kUnits[] = {"kB", "MB", "GB", "TB"};
    if (bytes < 1000) return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes);
    size_t unit = 0;
    value /= 1000;
    // Units step by 1000, not 1024, and stop at TB, so larger amounts just get a longer number.
    // 1234567 becomes "1.23 MB" and 12345678 becomes "12.3 MB".
    while (value >= 1000 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
        value /= 1000;
        ++unit;
    }
    return Fixed(value, value < 10 ? 2 : 1) + " " + kUnits[unit];
}

std::string Duration(uint64_t seconds) {
    char text[48];
    // Hours are not wrapped into days: 90000 seconds read "25:00:00".
    std::snprintf(text, sizeof text, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
    return text;
}

std::string BitRate(uint64_t bits) {
    // Gbit/s is used for whole gigabits only; 1500000000 falls through and reads "1500 Mbit/s". In
    // the smaller units a decimal appears only when there is a remainder, as in "1.5 Mbit/s" for
    // 1536000.
    if (bits >= 1000000000ull && bits % 1000000000ull == 0) return std::to_string(bits / 1000000000ull) + " Gbit/s";
    if (bits >= 1000000) return Fixed(bits / 1e6, bits % 1000000 == 0 ? 0 : 1) + " Mbit/s";
    if (bits >= 1000) return Fixed(bits / 1e3, bits % 1000 == 0 ? 0 : 1) + " kbit/s";
    return std::to_string(bits) + " bit/s";
}

std::string StatusName(uint32_t status) {
    switch (status) {
        case ZARNWIMAX_DEVICE_STATUS_NOT_READY: return "not ready";
        // Two values share one text, so the name alone does not tell them apart.
        case ZARNWIMAX_DEVICE_STATUS_RADIO_OFF_EVENT:
        case ZARNWIMAX_DEVICE_STATUS_RADIO_OFF: return "radio off";
        case ZARNWIMAX_DEVICE_STATUS_READY: return "ready";
        case ZARNWIMAX_DEVICE_STATUS_CONNECTING: return "connecting";
        case ZARNWIMAX_DEVICE_STATUS_DISCONNECTING: return "disconnecting";
        case ZARNWIMAX_DEVICE_STATUS_CONNECTED: return "connected";
        case ZARNWIMAX_DEVICE_STATUS_ERROR: return "error";
        default: return "status " + std::to_string(status);
    }
}

// A full field may have no terminator. The loop tests the room first and so never reads beyond it.
std::string FieldText(const char* field, size_t room) {
    size_t n = 0;
    while (n < room && field[n]) ++n;
    return std::string(field, n);
}

std::string SdkVersionText(uint32_t version) {
    // Only the low 16 bits count: 0x0106 gives "1.6".
    return std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF);
}

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Sentence(std::string text) {
    // The cast to unsigned char matters because toupper is undefined for negative values, which
    // bytes above 0x7F can be.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

std::string ListText(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

// The first pass finds the widest cell of each column and the second pads to it. Rows may differ
// in their number of cells.
std::vector<std::string> Table::Lines(const std::string& indent) const {
    std::vector<size_t> widths;
    for (const auto& row : rows_) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], display::DisplayColumns(row[i]));
    }
    std::vector<std::string> lines;
    for (const auto& row : rows_) {
        std::string line = indent;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // The last cell gets no padding. The subtraction cannot wrap, as the width is the
            // maximum over these same cells.
            if (i + 1 < row.size()) line += std::string(widths[i] - display::DisplayColumns(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string Labeled(const std::string& label, const std::string& value) {
    const size_t kWidth = 14;
    std::string line = label;
    size_t columns = display::DisplayColumns(label);
    // A label of 14 columns or more still gets one blank, so it never touches its value.
    line += std::string(columns < kWidth ? kWidth - columns : 1, ' ');
    return line + value;
}

// Writes the comma due before a key or an array element. For {"a":1,"b":2}, "a" finds the object
// empty and adds none, 1 follows a key and only clears `afterKey_`, and "b" finds the object in
// use and adds the comma.
void Json::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!empty_.empty()) {
        if (!empty_.back()) out_ += ',';
        empty_.back() = false;
    }
}

Json& Json::Begin() {
    // Must come before the push: the comma belongs to the surrounding object or array, not to the
    // new one.
    BeforeValue();
    out_ += '{';
    empty_.push_back(true);
    return *this;
}

Json& Json::End() {
    out_ += '}';
    empty_.pop_back();
    return *this;
}

Json& Json::BeginArray() {
    BeforeValue();
    out_ += '[';
    empty_.push_back(true);
    return *this;
}

Json& Json::EndArray() {
    out_ += ']';
    empty_.pop_back();
    return *this;
}

Json& Json::Key(const std::string& key) {
    // The key is written as a string first, which places the comma. Setting `afterKey_` earlier
    // would make the key pass for its own value.
    String(key);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

Json& Json::String(const std::string& value) {
    BeforeValue();
    out_ += '"';
    // Read as unsigned so that the bytes of UTF-8 characters stay above 0x20 and pass through
    // unchanged; only control characters are escaped.
    for (unsigned char c : value) {
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\n': out_ += "\\n"; break;
            case '\r': out_ += "\\r"; break;
            case '\t': out_ += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out_ += escape;
                } else {
                    out_ += static_cast<char>(c);
                }
        }
    }
    out_ += '"';
    return *this;
}

Json& Json::Number(double value) {
    // JSON has no infinity or NaN. Null places its own comma, so this must return before
    // BeforeValue is called.
    if (!std::isfinite(value)) return Null();
    BeforeValue();
    out_ += Real("%.*g", 10, value);
    return *this;
}

Json& Json::Integer(long long value) {
    BeforeValue();
    out_ += std::to_string(value);
    return *this;
}

// Separate from Integer because values above the signed 64-bit range would come out negative
// there.
Json& Json::Unsigned(uint64_t value) {
    BeforeValue();
    out_ += std::to_string(value);
    return *this;
}

Json& Json::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

Json& Json::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

// Adds members to an object the caller has already opened, and neither opens nor closes one.
void SignalJson(Json& json, uint8_t rssiCode, uint8_t cinrCode) {
    int dbm = RssiDbm(rssiCode);
    json.Field("rssi_code", static_cast<int>(rssiCode))
        .Field("rssi_dbm", dbm)
        .Field("bars", SignalBars(dbm))
        .Field("cinr_code", static_cast<int>(cinrCode))
        .Field("cinr_db", CinrDb(cinrCode));
}

}  // namespace zarncm
