// The vendor records a trace holds, field by field, for listing them: each
// layout is made from the record's declaration (vendor_records.h and the
// host header), so offsets, sizes and field types come from the compiler.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "vendor_trace.h"

namespace vtrace {

struct Field {
    enum Kind { kUnsigned, kSigned, kBytes, kText, kWideText, kRecords };
    const char* name = "";
    size_t offset = 0;
    size_t size = 0;    // of the whole field
    Kind kind = kUnsigned;
    size_t count = 1;   // array elements (kBytes: bytes, kText/kWideText: characters, kRecords: records)
    const char* record = nullptr;  // kRecords: the element's layout
    int divisor = 1;               // a level in 1/128 units: 128
    const char* unit = "";
};

struct Layout {
    const char* name;
    size_t size;
    std::vector<Field> fields;
};

// The layout of a record type ("VendorBSInfo"), or null.
const Layout* FindLayout(const std::string& type);
// The layout of one argument of a call: its record type's, or, for the
// buffer of CMAPI_GetDeviceList, a count and its entries.
const Layout* LayoutFor(const std::string& function, const Arg& arg);

// "Field value" texts for the bytes of a record (as many as there are);
// fields that are all zero and named as unused are left out, and arrays of
// records list their entries that are not all zero, indented.
std::vector<std::string> Decode(const Layout& layout, const uint8_t* bytes, size_t size);

}  // namespace vtrace
