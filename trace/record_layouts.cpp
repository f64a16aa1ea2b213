/*
 * Turns the raw bytes of vendor records into readable "name value" texts, driven by tables built
 * from the record declarations at compile time. LayoutFor picks the table for a call's argument,
 * mostly by the record type the argument declares, and Decode walks that table's fields,
 * formatting each through Value. A field that is an array of records sends Decode back into itself
 * with the element's table. The tables sit in one static vector that is built on first use and not
 * changed afterwards, so pointers to a layout stay valid while the program runs.
 */
#include "record_layouts.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

#include "utf.h"
#include "vendor_records.h"

namespace vtrace {
namespace {

// A field described from its declared type.
template <typename T>
Field MakeField(const char* name, size_t offset, const char* record = nullptr) {
    // The type alone decides the kind: an array is sorted by its element type and any other field
    // must be an integer, so a float or a nested single record stops the build at a static_assert.
    Field field;
    field.name = name;
    field.offset = offset;
    // For an array this is the size of the whole array, not of one element; Decode divides it by
    // `count` to get the stride.
    field.size = sizeof(T);
    if constexpr (std::is_array_v<T>) {
        using Element = std::remove_extent_t<T>;
        field.count = std::extent_v<T>;
        if constexpr (std::is_same_v<Element, char>) {
            field.kind = Field::kText;
        } else if constexpr (std::is_same_v<Element, ZarnWChar>) {
            field.kind = Field::kWideText;
        } else if constexpr (std::is_same_v<Element, uint8_t>) {
            field.kind = Field::kBytes;
        } else {
            static_assert(std::is_class_v<Element>, "an array field of records, bytes or characters");
            field.kind = Field::kRecords;
            // Only a name is kept here; Decode looks the element's layout up when it needs it, so
            // the order of the table's entries does not matter.
            field.record = record;
        }
    } else {
        static_assert(std::is_integral_v<T>, "a field of integer type");
        field.kind = std::is_signed_v<T> ? Field::kSigned : Field::kUnsigned;
    }
    return field;
}

// `decltype` keeps array extents and signedness, and #Member gives a string literal, so the name
// pointer stored in Field never dangles. Renaming a record's member therefore also changes the
// listed text, and a name's prefix matters to Level and NamedUnused.
#define FIELD(Record, Member) MakeField<decltype(Record::Member)>(#Member, offsetof(Record, Member))
#define RECORDS(Record, Member, Element) \
    MakeField<decltype(Record::Member)>(#Member, offsetof(Record, Member), #Element)

// Marks a field as a level in 1/128 units, for Value to add the scaled figure after the raw one.
// The unit hangs on the first letter of the member's name: RSSI gets dBm, CINR and CINR_R1 get dB.
Field Level(Field field) {
    field.divisor = 128;
    field.unit = field.name[0] == 'R' ? "dBm" : "dB";
    return field;
}

// CMAPI_GetDeviceList's buffer: a 32-bit count, then 100-byte entries.
struct DeviceListBuffer {
    uint32_t Count;
    VendorDeviceListEntry Entries[16];
};
// 4 bytes of count and 16 entries of 100 bytes make 1604, with no padding between them.
ZARNWIMAX_CHECK_SIZE(DeviceListBuffer, 1604);
ZARNWIMAX_CHECK_OFFSET(DeviceListBuffer, Entries, 4);

const std::vector<Layout>& Layouts() {
    // Fields are listed in the order they are to be printed. Decode stops at the first plain field
    // that does not fit the bytes it has, so a field placed after one with a higher offset could
    // be lost from a short record.
    static const std::vector<Layout> layouts = {
        {"VendorDeviceListEntry", sizeof(VendorDeviceListEntry),
         {FIELD(VendorDeviceListEntry, Index), FIELD(VendorDeviceListEntry, Unused),
          FIELD(VendorDeviceListEntry, Name)}},
        {"DeviceListBuffer", sizeof(DeviceListBuffer),
         {FIELD(DeviceListBuffer, Count), RECORDS(DeviceListBuffer, Entries, VendorDeviceListEntry)}},
        {"VendorBSInfo", sizeof(VendorBSInfo),
         {FIELD(VendorBSInfo, CenterFrequency), FIELD(VendorBSInfo, BsAttribute), FIELD(VendorBSInfo, BSID),
          FIELD(VendorBSInfo, PreambleIndex), FIELD(VendorBSInfo, Unused), Level(FIELD(VendorBSInfo, RSSI)),
          Level(FIELD(VendorBSInfo, CINR)), FIELD(VendorBSInfo, TxPower)}},
        {"VendorNetworkList", sizeof(VendorNetworkList),
         {FIELD(VendorNetworkList, BsNumber), RECORDS(VendorNetworkList, BaseStations, VendorBSInfo)}},
        {"VendorConnectRequest", sizeof(VendorConnectRequest),
         {FIELD(VendorConnectRequest, RequestType), FIELD(VendorConnectRequest, BSID),
          FIELD(VendorConnectRequest, Zero), FIELD(VendorConnectRequest, RequestParam)}},
        {"VendorEapParameters", sizeof(VendorEapParameters),
         {FIELD(VendorEapParameters, EapValue1), FIELD(VendorEapParameters, EapSwitch1),
          FIELD(VendorEapParameters, Zero1), FIELD(VendorEapParameters, EapValue2),
          FIELD(VendorEapParameters, EapValue3), FIELD(VendorEapParameters, EapSwitch2),
          FIELD(VendorEapParameters, AutoProvSwitch), FIELD(VendorEapParameters, EapSwitch3),
          FIELD(VendorEapParameters, EapSwitch4), FIELD(VendorEapParameters, LoginId),
          FIELD(VendorEapParameters, EapText1), FIELD(VendorEapParameters, EapText2),
          FIELD(VendorEapParameters, EapText3), FIELD(VendorEapParameters, EapSwitch5),
          FIELD(VendorEapParameters, Zero2), FIELD(VendorEapParameters, EapText4),
          FIELD(VendorEapParameters, EapText5), FIELD(VendorEapParameters, EapSwitch6),
          FIELD(VendorEapParameters, Zero3), FIELD(VendorEapParameters, EapText6),
          FIELD(VendorEapParameters, EapText7), FIELD(VendorEapParameters, EapText8)}},
        {"VendorLinkStatus", sizeof(VendorLinkStatus),
         {Level(FIELD(VendorLinkStatus, RSSI)), FIELD(VendorLinkStatus, Unused), FIELD(VendorLinkStatus, ULMCSIndex),
          FIELD(VendorLinkStatus, DLMCSIndex), Level(FIELD(VendorLinkStatus, CINR_R1))}},
        {"VendorDeviceInfo", sizeof(VendorDeviceInfo),
         {FIELD(VendorDeviceInfo, MacAddress), FIELD(VendorDeviceInfo, DeviceText),
          FIELD(VendorDeviceInfo, SoftwareVersion), FIELD(VendorDeviceInfo, DriverVersion),
          FIELD(VendorDeviceInfo, ExtraText), FIELD(VendorDeviceInfo, SerialNumber), FIELD(VendorDeviceInfo, Unused)}},
        {"VendorConfigInfo", sizeof(VendorConfigInfo),
         {FIELD(VendorConfigInfo, IsoVersion), FIELD(VendorConfigInfo, HardwareVersion)}},
        {"VendorDeviceCapability", sizeof(VendorDeviceCapability),
         {FIELD(VendorDeviceCapability, CapabilityFlags), FIELD(VendorDeviceCapability, Unused)}},
        {"VendorLinkStatistics", sizeof(VendorLinkStatistics),
         {FIELD(VendorLinkStatistics, Counter4), FIELD(VendorLinkStatistics, Counter3),
          FIELD(VendorLinkStatistics, Counter2), FIELD(VendorLinkStatistics, Counter1),
          FIELD(VendorLinkStatistics, Unused)}},
        {"VendorDeviceStatus", sizeof(VendorDeviceStatus),
         {FIELD(VendorDeviceStatus, DeviceState), FIELD(VendorDeviceStatus, Unused)}},
        {"VendorStatusEvent", sizeof(VendorStatusEvent),
         {FIELD(VendorStatusEvent, State), FIELD(VendorStatusEvent, Detail), FIELD(VendorStatusEvent, Unused)}},
        {"ZarnAutoProvInfo", sizeof(ZarnAutoProvInfo),
         {FIELD(ZarnAutoProvInfo, EapValue1), FIELD(ZarnAutoProvInfo, LoginId), FIELD(ZarnAutoProvInfo, EapText1),
          FIELD(ZarnAutoProvInfo, EapValue2), FIELD(ZarnAutoProvInfo, EapText4), FIELD(ZarnAutoProvInfo, EapText5),
          FIELD(ZarnAutoProvInfo, EapText2), FIELD(ZarnAutoProvInfo, EapText6), FIELD(ZarnAutoProvInfo, EapText8),
          FIELD(ZarnAutoProvInfo, EapText3)}},
        {"ZarnDownloadProgress", sizeof(ZarnDownloadProgress),
         {FIELD(ZarnDownloadProgress, ProgressValue0), FIELD(ZarnDownloadProgress, ProgressValue1)}},
    };
    return layouts;
}

#undef FIELD
#undef RECORDS

// True for a size of 0 as well.
bool AllZero(const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i]) return false;
    }
    return true;
}

// Matches prefixes, so Zero1 and Zero3 count as well as Zero. A meaningful member whose name began
// this way would vanish from the listing whenever it is zero.
bool NamedUnused(const char* name) {
    return std::strncmp(name, "Unused", 6) == 0 || std::strncmp(name, "Zero", 4) == 0;
}

uint64_t Unsigned(const uint8_t* bytes, size_t size) {
    uint64_t value = 0;
    // Starts at the last byte, the most significant one: the bytes 34 12 give 0x12, then 0x1234.
    // The result does not depend on the host's byte order or on the alignment of `bytes`. `size`
    // may be at most 8.
    for (size_t i = size; i-- > 0;) value = value << 8 | bytes[i];  // little-endian
    return value;
}

// Formats one field that is not an array of records; `bytes` points at the field itself, and the
// caller has checked that all of it is there.
std::string Value(const Field& field, const uint8_t* bytes) {
    char text[96];
    switch (field.kind) {
        case Field::kUnsigned:
        case Field::kSigned: {
            uint64_t raw = Unsigned(bytes, field.size);
            int64_t value = static_cast<int64_t>(raw);
            // Extends the sign by hand when the top bit of a narrower field is set. A 2-byte D800
            // is 55296, less 65536 is -10240, and with a divisor of 128 prints as "-10240 (-80.0
            // dBm)". Eight-byte fields skip this: the cast already gives their value, and a shift
            // by 64 bits would be undefined.
            if (field.kind == Field::kSigned && field.size < 8 && (raw >> (field.size * 8 - 1)) & 1) {
                value = static_cast<int64_t>(raw) - (int64_t(1) << (field.size * 8));
            }
            std::string out = field.kind == Field::kSigned ? std::to_string(value) : std::to_string(raw);
            if (field.divisor > 1) {
                std::snprintf(text, sizeof text, " (%.1f %s)", static_cast<double>(value) / field.divisor, field.unit);
                out += text;
            }
            return out;
        }
        case Field::kBytes: {
            std::string out;
            for (size_t i = 0; i < field.count; ++i) {
                // Two hex digits a byte with dashes between them, as in "00-1A-2B".
                std::snprintf(text, sizeof text, "%s%02X", i ? "-" : "", bytes[i]);
                out += text;
            }
            return out;
        }
        case Field::kText: {
            // The text may fill its array without a terminator, so the search for one ends at the
            // array's size.
            size_t length = strnlen(reinterpret_cast<const char*>(bytes), field.count);
            return JsonBytes(reinterpret_cast<const char*>(bytes), length);
        }
        case Field::kWideText: {
            std::u16string wide;
            for (size_t i = 0; i < field.count; ++i) {
                // Puts each UTF-16 unit together from two bytes, low byte first, instead of
                // casting the pointer, which need not be aligned. The first zero unit ends the
                // text.
                char16_t c = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
                if (!c) break;
                wide += c;
            }
            return "\"" + zarn::utf::ToUtf8(wide.data(), wide.size()) + "\"";
        }
        // Decode expands these itself and does not pass them here.
        case Field::kRecords: break;
    }
    return "";
}

}  // namespace

const Layout* FindLayout(const std::string& type) {
    // Names must match exactly, so callers pass the bare type, without const or an asterisk.
    for (const Layout& layout : Layouts()) {
        if (type == layout.name) return &layout;
    }
    return nullptr;
}

const Layout* LayoutFor(const std::string& function, const Arg& arg) {
    if (arg.kind != Arg::kRecord) return nullptr;
    // Matched by function and parameter name ahead of the declared type, because the count and
    // entries are described by a struct of this file that no call declares.
    if (function == "CMAPI_GetDeviceList" && arg.name == "buffer") return FindLayout("DeviceListBuffer");
    return FindLayout(arg.RecordType());
}

std::vector<std::string> Decode(const Layout& layout, const uint8_t* bytes, size_t size) {
    std::vector<std::string> lines;
    for (const Field& field : layout.fields) {
        if (field.kind == Field::kRecords) {
            const Layout* element = FindLayout(field.record);
            // The stride between entries: 1600 bytes over 16 device entries is 100.
            size_t each = field.size / field.count;
            for (size_t i = 0; element && i < field.count; ++i) {
                size_t at = field.offset + i * each;
                // The bounds test has to come first, as AllZero reads the whole entry. Empty
                // entries are passed over but the index keeps counting, so a label such as
                // "Entries[2]" names the real slot.
                if (at + each > size || AllZero(bytes + at, each)) continue;
                std::string label = std::string(field.name) + "[" + std::to_string(i) + "]";
                std::string joined;
                // The element's offsets count from the start of its entry, so the nested call gets
                // the entry's own address and size. Its lines are joined into one.
                for (const std::string& part : Decode(*element, bytes + at, each)) {
                    joined += (joined.empty() ? "" : ", ") + part;
                }
                lines.push_back(label + ": " + joined);
            }
            continue;
        }
        // A record cut short is listed up to its last whole field; a field that is only partly
        // there is not shown.
        if (field.offset + field.size > size) break;
        const uint8_t* at = bytes + field.offset;
        // A reserved field that does hold something is still listed, which makes unexpected
        // contents visible.
        if (NamedUnused(field.name) && AllZero(at, field.size)) continue;
        lines.push_back(std::string(field.name) + " " + Value(field, at));
    }
    return lines;
}

}  // namespace vtrace
