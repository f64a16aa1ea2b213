// A small JSON reader: zarncm's --json output in its tests, and the lines of a
// vendor trace.
#pragma once

#include <stddef.h>

#include <string>
#include <utility>
#include <vector>

// The bounds of one text ParseJson reads: values nested in one another (a
// number inside an array inside an object is 3 deep), and values in all.  A
// trace line nests 4 deep and holds a few dozen values.
constexpr int kMaxJsonDepth = 32;
constexpr size_t kMaxJsonValues = 65536;

class JsonValue {
public:
    enum Type { kNull, kBool, kNumber, kString, kArray, kObject };

    Type type = kNull;
    bool boolean = false;
    double number = 0;  // always finite
    std::string text;   // strings; numbers: the number as written
    std::vector<JsonValue> items;                            // arrays
    std::vector<std::pair<std::string, JsonValue>> members;  // objects, in order

    bool IsNull() const { return type == kNull; }
    bool Has(const std::string& key) const;
    // The member `key`, or a null value when there is none.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](size_t index) const;
    size_t size() const { return type == kArray ? items.size() : members.size(); }
    // A number written as an integer (no fraction, no exponent) from `min`
    // to `max`: true with its exact value in `out`; false for anything else.
    bool Integer(long long min, long long max, long long& out) const;
    bool Unsigned(unsigned long long max, unsigned long long& out) const;
    // The number truncated toward zero; 0 for a number beyond long long.
    long long Int() const;
};

// Parses one JSON text (blanks around it allowed); false with `error` on
// anything else, and on a text nested deeper than kMaxJsonDepth, with more
// than kMaxJsonValues values, or with a number beyond the range of a double.
bool ParseJson(const std::string& text, JsonValue& out, std::string& error);
