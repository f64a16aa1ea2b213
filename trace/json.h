// A small JSON reader: zarncm's --json output in its tests, and the lines of a
// vendor trace.
#pragma once

#include <stddef.h>

#include <string>
#include <utility>
#include <vector>

class JsonValue {
public:
    enum Type { kNull, kBool, kNumber, kString, kArray, kObject };

    Type type = kNull;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;                            // arrays
    std::vector<std::pair<std::string, JsonValue>> members;  // objects, in order

    bool IsNull() const { return type == kNull; }
    bool Has(const std::string& key) const;
    // The member `key`, or a null value when there is none.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](size_t index) const;
    size_t size() const { return type == kArray ? items.size() : members.size(); }
    long long Int() const { return static_cast<long long>(number); }
};

// Parses one JSON text (blanks around it allowed); false with `error` on
// anything else.
bool ParseJson(const std::string& text, JsonValue& out, std::string& error);
