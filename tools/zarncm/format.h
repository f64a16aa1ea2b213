// Texts for people and for machines: decoding the adapter's report codes,
// units, aligned tables and a small JSON writer.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "display_text.h"
#include "hostkit.h"
#include "zarnwimax.h"

namespace zarncm {

// Report codes of the interface, decoded.
inline int RssiDbm(uint8_t code) { return static_cast<int>(code) - 123; }
inline int CinrDb(uint8_t code) { return static_cast<int>(code) - 10; }
inline double TxPowerDbm(uint8_t code) { return code / 2.0 - 84; }
// 0 to 5 signal bars for a received level.
int SignalBars(int rssiDbm);
// "[###..]" for 3 bars.
std::string BarsText(int bars);
// "-58 dBm [#####]" for an RSSI code.
std::string SignalText(uint8_t rssiCode);

std::string BsidText(const uint8_t* bsid);  // 3C-A1-0F-00-10-01
std::string MacText(const uint8_t* mac);    // 00:16:E3:5A:20:01
// The frequency as the simulated modem reports it, in kHz: "2593.000 MHz".
std::string FrequencyText(uint32_t kilohertz);
std::string ByteCount(uint64_t bytes);          // 1.2 MB
std::string Duration(uint64_t seconds);         // 1:02:03
std::string BitRate(uint64_t bitsPerSecond);    // 100 Mbit/s
std::string Grouped(uint64_t value);            // 12,345
std::string Fixed(double value, int decimals);  // 23.5

// Names of the host device status values (ZarnWiMaxGetDeviceStatus and the
// status events), as the simulated modem uses them; others read "status N".
std::string StatusName(uint32_t status);
// A narrow field's text, up to its terminator or its room.
std::string FieldText(const char* field, size_t room);
// A wide (UTF-16) field's text, up to its terminator or its room.
template <size_t N>
std::string Wide(const ZarnWChar (&field)[N]) {
    return hostkit::Utf8(field, N);
}
// The vendor SDK's version word as "major.minor" ("1.6").
std::string SdkVersionText(uint32_t version);

std::string Plural(size_t n, const char* one, const char* many);  // "1 device", "3 devices"
// "connected to X" as a sentence: "Connected to X."
std::string Sentence(std::string text);
// "a, b, c"
std::string ListText(const std::vector<std::string>& items);

// Every text from outside (the adapter's and the modem's names and texts,
// MTKSdkConfig.ini's operator names, a trace's texts, the adapter's log) is
// shown to a person through Displayed (display_text.h); JSON output holds
// the texts themselves, escaped as JSON.
using display::Displayed;

// Columns separated by two blanks, each as wide as its widest cell (in the
// columns the cells take when shown: cells are texts already displayed).
class Table {
public:
    Table() = default;
    explicit Table(std::vector<std::string> header) : rows_{std::move(header)} {}
    void Add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }
    std::vector<std::string> Lines(const std::string& indent = "") const;

private:
    std::vector<std::vector<std::string>> rows_;
};

// "Label        value" lines with the labels in one column.
std::string Labeled(const std::string& label, const std::string& value);

// A JSON text built in order: Begin/End for objects, BeginArray/EndArray
// for arrays, Key before each member's value.
class Json {
public:
    Json& Begin();
    Json& End();
    Json& BeginArray();
    Json& EndArray();
    Json& Key(const std::string& key);
    Json& String(const std::string& value);
    Json& Number(double value);
    Json& Integer(long long value);
    Json& Unsigned(uint64_t value);
    Json& Bool(bool value);
    Json& Null();
    // A member with its value.
    Json& Field(const std::string& key, const std::string& value) { return Key(key).String(value); }
    Json& Field(const std::string& key, const char* value) { return Key(key).String(value); }
    Json& Field(const std::string& key, long long value) { return Key(key).Integer(value); }
    Json& Field(const std::string& key, unsigned value) { return Key(key).Integer(value); }
    Json& Field(const std::string& key, uint64_t value) { return Key(key).Unsigned(value); }
    Json& Field(const std::string& key, int value) { return Key(key).Integer(value); }
    Json& Field(const std::string& key, double value) { return Key(key).Number(value); }
    Json& Field(const std::string& key, bool value) { return Key(key).Bool(value); }
    // A member whose value is what `write` writes when `present`, else null:
    // the shape of every part that may be missing from a report.
    template <typename Write>
    Json& FieldOrNull(const std::string& key, bool present, Write&& write) {
        Key(key);
        if (present) {
            write(*this);
        } else {
            Null();
        }
        return *this;
    }
    const std::string& Text() const { return out_; }

private:
    void BeforeValue();
    std::string out_;
    std::vector<bool> empty_;  // per open object or array: nothing written yet
    bool afterKey_ = false;
};

// The members "rssi_code", "rssi_dbm", "bars", "cinr_code" and "cinr_db" of a
// station's signal, as codes and decoded.
void SignalJson(Json& json, uint8_t rssiCode, uint8_t cinrCode);

}  // namespace zarncm
