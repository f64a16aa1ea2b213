// Pieces of the scenario's text format that its settings, its stations and
// its timeline share (sim_model_scenario.cpp).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "sim_model.h"

namespace sim::model {

std::string Trim(const std::string& text);
bool ParseReal(const std::string& text, double low, double high, double& out);
// Decimal, or hexadecimal with 0x.
bool ParseInteger(const std::string& text, long long low, long long high, long long& out);
// `count` bytes as hexadecimal pairs, joined by '-' or ':' when `separated`.
bool ParseBytes(const std::string& text, uint8_t* out, size_t count, bool separated);
std::string BsidText(const uint8_t* bsid);  // 3C-A1-0F-00-10-01

// One "key=value" field of a station: sets it in `station` and its bit in
// `given`.  kUnknown for a key that is no station field, kBad (with `error`,
// such as "rssi must be from -130 to -20 dBm") for a value out of range.
enum class FieldRead { kDone, kUnknown, kBad };
FieldRead ParseStationField(const std::string& key, const std::string& value, Station& station, unsigned& given,
                            std::string& error);

}  // namespace sim::model
