// Hostile host input, export by export, as tables of rows: a null (or zero)
// argument in every position the adapter refuses, host records between guard
// bytes (natively also in allocations of exactly their size, where
// AddressSanitizer sees every byte read or written past them), host texts
// without their terminators, and counts at and beyond the room the host has.
//
// Every object a row hands the adapter lies on the heap in a block of its
// own, so an export that strays from one argument's object cannot land in
// another's.  The adapter is loaded beside the simulated modem and the
// stand-in support library (whose network answers the rows set), with a
// configuration file whose operator names are longer than any host field.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "info_test.h"
#include "network_test.h"

namespace {

// ---- Host objects --------------------------------------------------------------

enum class Placement { kGuarded, kExact };

// Neither byte of a wide unit filled with 0xA5 is zero, so `Terminated` cannot succeed on a field
// the export left alone. It also differs from `kGuardByte`, so copying a neighbouring object byte
// into a guard shows up as a change.
constexpr uint8_t kFill = 0xA5;       // a host object's bytes before the call
constexpr uint8_t kGuardByte = 0x5C;  // the host's own bytes around it
// A multiple of the usual heap alignment, so the object at `Data()` is aligned as well as the
// allocation itself and may be used as a record with pointers or integers. `GuardsIntact` looks at
// these 64 bytes on either side of the object and no further.
constexpr size_t kGuard = 64;

// Exact allocations only where AddressSanitizer watches their edges.
std::vector<Placement> Placements() {
#if defined(__SANITIZE_ADDRESS__)
    // GCC and MSVC define the macro when they build with AddressSanitizer. Each parameterised row
    // then runs twice, once per placement.
    return {Placement::kGuarded, Placement::kExact};
#else
    // Without the sanitizer an exact block would have no guards to compare and nothing watching
    // its edges, so that row would pass whatever the export did around the object.
    return {Placement::kGuarded};
#endif
}

const char* PlacementName(Placement placement) { return placement == Placement::kGuarded ? "guarded" : "exact"; }

// One host object: its bytes between guard regions, or in an allocation of
// exactly its size.
class HostBlock {
public:
    // `guard_` is 64 or 0, and it decides both the allocation's size and where the object starts.
    // A 4-byte count takes 64 + 4 + 64 = 132 bytes when guarded, with the object at byte 64, and 4
    // bytes when exact. The sizes come from `initial_`, because `content` has been moved from by
    // the time the body runs.
    HostBlock(std::vector<uint8_t> content, Placement placement)
        : initial_(std::move(content)), guard_(placement == Placement::kGuarded ? kGuard : 0) {
        // For empty content in an exact block this asks for zero bytes, which still yields a
        // non-null pointer. A host array with no room therefore reaches the export as an array and
        // not as a null argument.
        storage_.reset(new uint8_t[initial_.size() + 2 * guard_]);
        // The guard byte goes over the whole allocation first and the object's bytes are laid over
        // its middle afterwards. In the opposite order the object would be overwritten.
        memset(storage_.get(), kGuardByte, initial_.size() + 2 * guard_);
        // The data pointer of an empty vector may be null, and `memcpy` must not be given a null
        // pointer even for zero bytes.
        if (!initial_.empty()) memcpy(Data(), initial_.data(), initial_.size());
    }

    // The pointer is writable although the method is const, because the adapter writes through it
    // while the block's own members stay as they were. It remains valid as long as the block
    // lives.
    uint8_t* Data() const { return storage_.get() + guard_; }
    size_t Size() const { return initial_.size(); }

    ::testing::AssertionResult GuardsIntact() const {
        // Runs from the far end of the front guard towards the object, so the failure names the
        // changed byte farthest from it. A change at index 60 is reported as 64 - 60 = 4 bytes
        // before the object. With an exact block `guard_` is 0, both loops are skipped and the
        // answer is success.
        for (size_t i = 0; i < guard_; ++i) {
            if (storage_[i] != kGuardByte) {
                return ::testing::AssertionFailure() << "written " << guard_ - i << " bytes before it";
            }
        }
        // The back guard starts right after the object. For a 4-byte count the first byte past it
        // is reported as byte 4, counted from the object's start.
        for (size_t i = 0; i < guard_; ++i) {
            if (Data()[initial_.size() + i] != kGuardByte) {
                return ::testing::AssertionFailure() << "written at byte " << initial_.size() + i << " (past its "
                                                     << initial_.size() << " bytes)";
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Whether bytes [from, to) are as the host handed them over.
    ::testing::AssertionResult Untouched(size_t from = 0, size_t to = static_cast<size_t>(-1)) const {
        // The default end is the largest `size_t`, which is cut to the object's size here, so a
        // call without arguments covers the whole object. A range that starts at or past its end
        // has no bytes and counts as untouched.
        if (to > initial_.size()) to = initial_.size();
        for (size_t i = from; i < to; ++i) {
            if (Data()[i] != initial_[i]) return ::testing::AssertionFailure() << "byte " << i << " was written";
        }
        return ::testing::AssertionSuccess();
    }

    // Compares with the bytes handed over, so an export that writes back exactly the same bytes
    // counts as not having written. A row that expects a write needs a starting value different
    // from the answer: the device count starts at 16 and the vendor lists 4. An empty object is
    // never written.
    bool Written() const { return !initial_.empty() && memcmp(Data(), initial_.data(), initial_.size()) != 0; }

    // Whether the text of `units` units of `width` bytes at `offset` ends
    // within them.
    ::testing::AssertionResult Terminated(size_t offset, size_t units, size_t width) const {
        // `width` is 1 or 2, and a wide unit ends the text when both its bytes are zero. The 'A'
        // of a wide text has one zero byte and does not end it. The field has to lie inside the
        // object, since the offsets are not checked against its size: `Wide(4, 258)` reads up to
        // byte 4 + 2 * 258 - 1 = 519.
        for (size_t i = 0; i < units; ++i) {
            const uint8_t* unit = Data() + offset + i * width;
            if (unit[0] == 0 && (width == 1 || unit[1] == 0)) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the text at offset " << offset << " has no terminator within its "
                                             << units << " units";
    }

private:
    // A copy of what the host handed over, kept for the object's whole life so that `Untouched`
    // and `Written` can compare against it after the call.
    std::vector<uint8_t> initial_;
    size_t guard_;
    std::unique_ptr<uint8_t[]> storage_;
};

// Takes the object representation, padding included, so it suits plain records and numbers. A type
// that owns memory would have its pointers copied and not what they point to.
template <typename T>
std::vector<uint8_t> BytesOfValue(const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    return std::vector<uint8_t>(p, p + sizeof value);
}

std::vector<uint8_t> FillBytes(size_t size, uint8_t value = kFill) { return std::vector<uint8_t>(size, value); }

// UTF-16 units as bytes, with a terminator unless `terminated` is false.
std::vector<uint8_t> WideBytes(const std::u16string& text, bool terminated = true) {
    // The low byte goes first, the order in which a little-endian host holds UTF-16: 'L' (0x004C)
    // becomes 4C 00. When `terminated` is false the object ends with the last unit. What follows
    // in a guarded block is 0x5C5C units, which are not zero, so a reader that goes too far finds
    // no terminator right behind the text either.
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    if (terminated) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

std::u16string Units(size_t count, char16_t unit) { return std::u16string(count, unit); }

// The arguments of one call as a host lays them out.  Position `omitted` is
// passed as null (a pointer) or zero (a number); a row may give the bytes a
// position's object starts with, or a number's value, in place of the
// export's usual argument.
class HostCall {
public:
    // `opened` is kept as a reference, so the device record must outlive the call. `Omit`,
    // `Content` and `Number` have to come before the export's `call` function runs, because that
    // function builds the arguments and looks the settings up as it goes.
    HostCall(const AdapterApi& api, const ZarnDeviceID& opened, Placement placement)
        : api(api), opened_(opened), placement_(placement) {}

    void Omit(int position) { omitted_ = position; }
    // The given bytes become the whole object, so they also set its size. An array that usually
    // has 16 entries shrinks to 4 when the row gives bytes for 4.
    void Content(int position, std::vector<uint8_t> bytes) { content_[position] = std::move(bytes); }
    // Looked up in `Value` for integral arguments. A number set for a pointer position has no
    // effect, because `Place` does not look here.
    void Number(int position, uint64_t value) { numbers_[position] = value; }

    // The starting bytes are those of `initial`, unless the row gave others for this position.
    template <typename T>
    T* Object(int position, const T& initial) {
        return Place<T>(position, BytesOfValue(initial));
    }
    // The entries start as fill bytes and not as zeros, so an output the export skips can be told
    // from one it set to zero.
    template <typename T>
    T* Array(int position, size_t count) {
        return Place<T>(position, FillBytes(count * sizeof(T)));
    }
    const ZarnWChar* Text(int position, const std::u16string& text) {
        return Place<const ZarnWChar>(position, WideBytes(text));
    }
    void* Bytes(int position, std::vector<uint8_t> bytes) { return Place<void>(position, std::move(bytes)); }
    // A copy of the opened device in a block of its own. The export gets a device it recognises,
    // and a write through this argument changes the block and not the test's record.
    ZarnDeviceID* Device(int position) { return Object(position, opened_); }

    // Omission is looked at first, then the row's number, then the usual argument. `T{}` is zero
    // for a number and null for a callback. Callbacks come through here and not through `Place`,
    // as they are function addresses with no object behind them.
    template <typename T>
    T Value(int position, T value) {
        if (position == omitted_) return T{};
        // Converting a 64-bit number to a callback type with `static_cast` would not compile, so
        // the lookup exists for integral types alone. The number is cut to the parameter's width:
        // 0xFFFFFFFF fills a 32-bit argument and stays a positive value for a 64-bit one.
        if constexpr (std::is_integral_v<T>) {
            auto it = numbers_.find(position);
            if (it != numbers_.end()) return static_cast<T>(it->second);
        }
        return value;
    }

    // Null for a position that was omitted, that holds a number or callback, or that has not been
    // laid out because the export has not been called yet.
    const HostBlock* Block(int position) const {
        auto it = blocks_.find(position);
        return it == blocks_.end() ? nullptr : it->second.get();
    }
    const std::map<int, std::unique_ptr<HostBlock>>& Blocks() const { return blocks_; }

    const AdapterApi& api;

private:
    // Every pointer argument is laid out here. An omitted position gives null and leaves no block,
    // so the later checks over `Blocks()` pass it by. Otherwise the row's content, if there is
    // some, replaces `bytes` completely.
    template <typename T>
    T* Place(int position, std::vector<uint8_t> bytes) {
        if (position == omitted_) return nullptr;
        auto it = content_.find(position);
        auto block = std::make_unique<HostBlock>(it != content_.end() ? it->second : std::move(bytes), placement_);
        // Taken before the block is moved into the map. Moving the `unique_ptr` leaves the block
        // and its storage where they are, so the pointer stays good until the `HostCall` is
        // destroyed or the position is laid out again.
        T* data = reinterpret_cast<T*>(block->Data());
        blocks_[position] = std::move(block);
        return data;
    }

    const ZarnDeviceID& opened_;
    Placement placement_;
    // Positions count from 0, so -1 matches none of them and nothing is omitted by default.
    int omitted_ = -1;
    std::map<int, std::vector<uint8_t>> content_;
    std::map<int, uint64_t> numbers_;
    std::map<int, std::unique_ptr<HostBlock>> blocks_;
};

// ---- The exports ------------------------------------------------------------------

// Callbacks a host subscribes; no row fires an event.
void ZARNWIMAX_CALL OnStatus(ZarnDeviceID*, uint32_t, uint32_t, uint32_t) {}
void ZARNWIMAX_CALL OnFlag(ZarnDeviceID*, uint32_t) {}
void ZARNWIMAX_CALL OnDriver() {}

// The text of a whole log line, brackets and line end included, since the rows compare complete
// lines. The tag is what the export logs, which is not in each case its own name.
std::string Enter(const std::string& tag) { return "Enter function [" + tag + "].\r\n"; }
std::string Leave(const std::string& tag) { return "Leave function [" + tag + "].\r\n"; }

// One argument, and what the export answers when a host passes it null (a
// pointer) or zero (a number the export refuses as zero).
struct Arg {
    // The first two kinds yield a row in `NullRows`, one passing null and the other zero.
    // `kNumber` marks an argument for which zero is an ordinary value, so it yields none.
    enum Kind { kPointer, kRefusedZero, kNumber };
    Arg(const char* argument, Kind argumentKind) : name(argument), kind(argumentKind) {}

    const char* name;
    Kind kind = kPointer;
    // The answer for an argument whose table entry says nothing else. Entries that differ, such as
    // a null callback answered with `ZARNWIMAX_ERR_FAILED` or `ZARNWIMAX_OK`, set it through
    // `Answers`.
    ZarnResult whenOmitted = ZARNWIMAX_ERR_INVALID_PARAM;
    std::vector<std::string> calls;  // vendor calls made all the same
    std::vector<std::string> lines;  // log lines between the enter and leave lines
    bool writesHost = false;         // whether the other arguments' objects are written

    // `Answers`, `Calls`, `Lines` and `WritesHost` leave the object they are called on alone and
    // return a changed copy, so they can be chained in the table in whatever order. A dropped
    // return value means the change is lost.
    Arg Answers(ZarnResult result) const { return With([&](Arg& a) { a.whenOmitted = result; }); }
    Arg Calls(std::vector<std::string> vendorCalls) const { return With([&](Arg& a) { a.calls = vendorCalls; }); }
    Arg Lines(std::vector<std::string> logLines) const { return With([&](Arg& a) { a.lines = logLines; }); }
    Arg WritesHost() const { return With([](Arg& a) { a.writesHost = true; }); }

private:
    // Copies first and hands the copy to `change`, which keeps the four methods above const and
    // usable on temporaries.
    template <typename Change>
    Arg With(Change change) const {
        Arg copy = *this;
        change(copy);
        return copy;
    }
};

Arg Pointer(const char* name) { return Arg(name, Arg::kPointer); }
Arg Zero(const char* name) { return Arg(name, Arg::kRefusedZero); }
Arg Number(const char* name) { return Arg(name, Arg::kNumber); }

// One row of the table: how to call an export with usual arguments and what is known about each of
// them. `call` is a plain function pointer, so its lambda cannot capture anything and has to take
// whatever it needs from the `HostCall`.
struct Export {
    const char* name;
    // The name inside the enter and leave lines. It differs from `name` for a few exports, for
    // example "ZarnWiMaxGetDevicesStatus" for `ZarnWiMaxGetDeviceStatus`, so the log is compared
    // with this and not with `name`.
    const char* tag;
    // The index of an entry is the position number the `call` lambda uses for the same argument.
    // The two must be kept in step, or a row would omit one argument and expect the answer of
    // another.
    std::vector<Arg> args;
    ZarnResult (*call)(HostCall&);
    bool beforeInit = false;  // the rows find the SDK not yet initialised
};

// The units are copied without a terminator. The zeroed record supplies it as long as the path is
// shorter than `imagePath`, and the caller must see that the path fits.
ZarnDownloadImageInfo Image(uint32_t type, const std::u16string& path) {
    ZarnDownloadImageInfo info;
    memset(&info, 0, sizeof info);
    info.imageType = type;
    memcpy(info.imagePath, path.data(), path.size() * sizeof(ZarnWChar));
    return info;
}

// The 11 characters are copied without their terminating zero, and the zero bytes of the block end
// the text. `ValueRows` expects exactly this text as a log line of its own.
std::vector<uint8_t> CustomData() {
    std::vector<uint8_t> block(ZARNWIMAX_CUSTOM_DATA_SIZE, 0);
    memcpy(block.data(), "custom data", 11);
    return block;
}

// Shared by the IP information export and the roaming interface export, whose null device row
// expects this line between the enter and leave lines of `ZarnWiMaxGetIPInfo`.
const std::string kIpInvalid = "ZarnWiMaxGetIPInfo failed invalid pIPInfo.\r\n";
// On a zero count this sentence takes the tag's place in a second, nested pair of enter and leave
// lines. It therefore goes through `Enter` and `Leave` and carries no line end.
const std::string kMruMessage = "ZarnWiMaxSetMRUScanParam MRUList count should be not zero.";

// Built on the first call and constant afterwards. `NullRow` keeps pointers into the vector and
// `Find` returns references to its elements, so it must not grow or be rebuilt once it exists.
const std::vector<Export>& Exports() {
    static const std::vector<Export> exports = {
        {"ZarnSetLog", "", {Number("mask"), Number("sink")},
         [](HostCall& c) { return ZarnResult{c.api.ZarnSetLog(c.Value(0, 15u), c.Value(1, intptr_t{-1}))}; }},
        {"ZarnWiMaxSDKQueryInfo", "ZarnWiMaxSDKQueryInfo", {Pointer("info")},
         [](HostCall& c) { return c.api.ZarnWiMaxSDKQueryInfo(c.Array<ZarnVersionInfo>(0, 1)); }},
        {"ZarnWiMaxSDKInit", "ZarnWiMaxSDKInit",
         {Pointer("first"),
          Pointer("second").Answers(ZARNWIMAX_OK).Calls({"ZarnCreateInterface(IZarnCommonForMTK)", "Init()"})},
         [](HostCall& c) {
             // The second argument may be null: that row expects `ZARNWIMAX_OK` and the same start
             // of the vendor's interface, while a null first argument is refused before a vendor
             // call is made.
             return c.api.ZarnWiMaxSDKInit(c.Object<uint32_t>(0, 1), c.Object<uint32_t>(1, 2));
         },
         true},
        {"ZarnWiMaxSDKUninit", "ZarnWiMaxSDKUninit", {}, [](HostCall& c) { return c.api.ZarnWiMaxSDKUninit(); }},
        {"ZarnWiMaxAPIOpen", "ZarnWiMaxAPIOpen", {Pointer("device")},
         [](HostCall& c) { return c.api.ZarnWiMaxAPIOpen(c.Device(0)); }},
        {"ZarnWiMaxAPIClose", "ZarnWiMaxAPIClose", {Pointer("device").Calls({"CMAPI_Close()"})},
         [](HostCall& c) { return c.api.ZarnWiMaxAPIClose(c.Device(0)); }},
        {"ZarnWiMaxAPIGetCurrentDeviceID", "ZarnWiMaxAPIGetCurrentDeviceID", {Pointer("out")},
         [](HostCall& c) { return c.api.ZarnWiMaxAPIGetCurrentDeviceID(c.Array<ZarnDeviceID>(0, 1)); }},
        {"ZarnWiMaxGetListDevice", "ZarnWiMaxGetListDevice", {Pointer("device"), Pointer("list"), Pointer("count")},
         [](HostCall& c) {
             // The export reads the count as the room in the array, so the 16 of the count and the
             // 16 entries belong together. A row that changes one through `Content` has to change
             // the other as well, unless the mismatch is what it tests.
             return c.api.ZarnWiMaxGetListDevice(c.Device(0), c.Array<ZarnDeviceListEntry>(1, 16),
                                                 c.Object<uint32_t>(2, 16));
         }},
        {"ZarnWiMaxDeviceOpen", "ZarnWiMaxDeviceOpen", {Pointer("device")},
         [](HostCall& c) { return c.api.ZarnWiMaxDeviceOpen(c.Device(0)); }},
        {"ZarnWiMaxDeviceClose", "ZarnWiMaxDeviceClose", {Pointer("device")},
         [](HostCall& c) { return c.api.ZarnWiMaxDeviceClose(c.Device(0)); }},
        {"ZarnWiMaxControlPower", "ZarnWiMaxControlPower", {Pointer("device"), Number("state")},
         [](HostCall& c) { return c.api.ZarnWiMaxControlPower(c.Device(0), c.Value(1, 1u)); }},
        {"ZarnWiMaxGetDeviceStatus", "ZarnWiMaxGetDevicesStatus",
         {Pointer("device"), Pointer("status"), Pointer("reserved")},
         [](HostCall& c) {
             return c.api.ZarnWiMaxGetDeviceStatus(c.Device(0), c.Array<uint32_t>(1, 1), c.Array<uint32_t>(2, 1));
         }},
        {"ZarnWiMaxGetNetworkList", "ZarnWiMaxGetNetworkList",
         {Pointer("device"), Pointer("entries"), Pointer("count")},
         [](HostCall& c) {
             // The count starts as fill bytes because this export does not take it as the room.
             // The array must have space for the largest list whatever the count says.
             return c.api.ZarnWiMaxGetNetworkList(c.Device(0), c.Array<ZarnNetworkListEntry>(1, ZARNWIMAX_MAX_NETWORKS),
                                                  c.Array<uint32_t>(2, 1));
         }},
        {"ZarnWiMaxGetConnectedNSP", "ZarnWiMaxGetConnectedNSP", {Pointer("device"), Pointer("info")},
         [](HostCall& c) { return c.api.ZarnWiMaxGetConnectedNSP(c.Device(0), c.Array<ZarnConnectedNspInfo>(1, 1)); }},
        {"ZarnWiMaxSetConnectParamters", "ZarnWiMaxSetConnectParamers", {Pointer("device"), Pointer("params")},
         [](HostCall& c) { return c.api.ZarnWiMaxSetConnectParamters(c.Device(0), c.Object(1, SampleParameters())); }},
        {"ZarnWiMaxGetProfileList", "ZarnWiMaxGetProfileList",
         {Pointer("device"), Pointer("profiles"), Pointer("count")},
         [](HostCall& c) {
             // Four entries and a count of 4, more than the single profile needs, so the count
             // written back (1) differs from the one passed in.
             return c.api.ZarnWiMaxGetProfileList(c.Device(0), c.Array<ZarnProfileInfo>(1, 4),
                                                  c.Object<uint32_t>(2, 4));
         }},
        {"ZarnWiMaxSetSelectProfile", "ZarnWiMaxSetSelectProfile", {Pointer("device"), Zero("profile")},
         [](HostCall& c) { return c.api.ZarnWiMaxSetSelectProfile(c.Device(0), c.Value(1, 1u)); }},
        {"ZarnWiMaxConnectToNetwork", "ZarnWiMaxConnectToNetwork", {Pointer("device"), Pointer("nspName")},
         [](HostCall& c) { return c.api.ZarnWiMaxConnectToNetwork(c.Device(0), c.Text(1, u"Example Net")); }},
        {"ZarnWiMaxDisconnectFromNetwork", "ZarnWiMaxDisconnectFromNetwork", {Pointer("device")},
         [](HostCall& c) { return c.api.ZarnWiMaxDisconnectFromNetwork(c.Device(0)); }},
        {"ZarnWiMaxGetLinkStatus", "ZarnWiMaxGetLinkStatus", {Pointer("device"), Pointer("info")},
         [](HostCall& c) { return c.api.ZarnWiMaxGetLinkStatus(c.Device(0), c.Array<ZarnLinkStatusInfo>(1, 1)); }},
        {"ZarnWiMaxGetDeviceInformation", "ZarnWiMaxGetDeviceInformation", {Pointer("device"), Pointer("info")},
         [](HostCall& c) { return c.api.ZarnWiMaxGetDeviceInformation(c.Device(0), c.Array<ZarnDeviceInfo>(1, 1)); }},
        {"ZarnWiMaxGetStatistics", "ZarnWiMaxGetStatistics", {Pointer("device"), Pointer("stats")},
         [](HostCall& c) { return c.api.ZarnWiMaxGetStatistics(c.Device(0), c.Array<ZarnLinkStatistics>(1, 1)); }},
        {"ZarnWiMaxGetLinkSpeed", "ZarnWiMaxGetLinkSpeed", {Pointer("device"), Pointer("linkSpeed")},
         [](HostCall& c) { return c.api.ZarnWiMaxGetLinkSpeed(c.Device(0), c.Array<uint32_t>(1, 1)); }},
        {"ZarnWiMaxGetIPInfo", "ZarnWiMaxGetIPInfo",
         {Pointer("device").Lines({kIpInvalid}), Pointer("ipInfo").Lines({kIpInvalid})},
         [](HostCall& c) { return c.api.ZarnWiMaxGetIPInfo(c.Device(0), c.Array<ZarnIPInfo>(1, 1)); }},
        {"ZarnWiMaxGetFXMLVersion", "ZarnWiMaxGetFXMLVersion", {Pointer("first"), Pointer("second"), Pointer("third")},
         [](HostCall& c) {
             return c.api.ZarnWiMaxGetFXMLVersion(c.Array<uint32_t>(0, 4), c.Array<uint32_t>(1, 4),
                                                  c.Array<uint32_t>(2, 4));
         }},
        {"ZarnWiMaxGetISOVersion", "ZarnWiMaxGetISOVersion",
         {Pointer("device").Answers(ZARNWIMAX_OK).Calls({"CMAPI_GetConfigInformation(0,ptr)"}).WritesHost(),
          Pointer("isoVersion"), Pointer("isoVersionCode")},
         [](HostCall& c) {
             // The 260 units are the full size of the version text, the same length the record row
             // checks for a terminator. A null device does not stop this export: it still asks the
             // vendor and fills the other two arguments, hence `WritesHost` on that entry.
             return c.api.ZarnWiMaxGetISOVersion(c.Device(0), c.Array<ZarnWChar>(1, 260), c.Array<uint32_t>(2, 1));
         }},
        {"ZarnWiMaxGetAutoProvInfo", "ZarnWiMaxGetAutoProvInfo", {Pointer("device"), Pointer("info")},
         [](HostCall& c) { return c.api.ZarnWiMaxGetAutoProvInfo(c.Device(0), c.Array<ZarnAutoProvInfo>(1, 1)); }},
        {"ZarnWiMAXGetDeviceRoamingInterface", "ZarnWiMAXGetDeviceRoamingInterface",
         {Pointer("device").Lines({Enter("ZarnWiMaxGetIPInfo"), kIpInvalid, Leave("ZarnWiMaxGetIPInfo")}),
          Pointer("roamingInterface")},
         [](HostCall& c) {
             // The null device is noticed inside the IP information export that this one calls,
             // which is why its row expects that export's three lines in the log.
             return c.api.ZarnWiMAXGetDeviceRoamingInterface(c.Device(0), c.Array<ZarnDeviceRoamingInterface>(1, 1));
         }},
        {"ZarnWiMaxSubscribeDeviceStatusChange", "ZarnWiMaxSubscribeDeviceStatusChange",
         {Pointer("device"), Pointer("callback").Answers(ZARNWIMAX_ERR_FAILED)},
         [](HostCall& c) {
             return c.api.ZarnWiMaxSubscribeDeviceStatusChange(c.Device(0), c.Value(1, &OnStatus));
         }},
        {"ZarnWiMaxSubscribeDeviceInsertRemove", "ZarnWiMaxSubscribeDeviceInsertRemove",
         {Pointer("device"), Pointer("callback").Answers(ZARNWIMAX_ERR_FAILED)},
         [](HostCall& c) { return c.api.ZarnWiMaxSubscribeDeviceInsertRemove(c.Device(0), c.Value(1, &OnFlag)); }},
        {"ZarnWiMaxSubscribeConnectToNetwork", "ZarnWiMaxSubscribeConnectToNetwork",
         {Pointer("device"), Pointer("callback").Answers(ZARNWIMAX_ERR_FAILED)},
         [](HostCall& c) { return c.api.ZarnWiMaxSubscribeConnectToNetwork(c.Device(0), c.Value(1, &OnFlag)); }},
        {"ZarnWiMaxSubscribeDisconnectToNetwork", "ZarnWiMaxSubscribeDisconnectToNetwork",
         {Pointer("device"), Pointer("callback").Answers(ZARNWIMAX_ERR_FAILED)},
         [](HostCall& c) { return c.api.ZarnWiMaxSubscribeDisconnectToNetwork(c.Device(0), c.Value(1, &OnFlag)); }},
        {"ZarnWiMaxSubscribeControlPowerManagement", "ZarnWiMaxSubscribeControlPowerManagement",
         {Pointer("device"), Pointer("callback").Answers(ZARNWIMAX_OK)},
         [](HostCall& c) {
             return c.api.ZarnWiMaxSubscribeControlPowerManagement(c.Device(0), c.Value(1, &OnFlag));
         }},
        {"ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange",
         "ZarnWiMaxSDKSubscribeDeviceInstallUninstallStatusChange", {Pointer("callback").Answers(ZARNWIMAX_OK)},
         [](HostCall& c) {
             return c.api.ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange(c.Value(0, &OnDriver));
         }},
        {"ZarnWiMaxUnsubscribeDeviceStatusChange", "ZarnWiMaxUnsubscribeDeviceStatusChange", {Pointer("device")},
         [](HostCall& c) { return c.api.ZarnWiMaxUnsubscribeDeviceStatusChange(c.Device(0)); }},
        {"ZarnWiMaxUnsubscribeDeviceInsertRemove", "ZarnWiMaxUnsubscribeDeviceInsertRemove", {Pointer("device")},
         [](HostCall& c) { return c.api.ZarnWiMaxUnsubscribeDeviceInsertRemove(c.Device(0)); }},
        {"ZarnWiMaxUnsubscribeConnectToNetwork", "ZarnWiMaxUnsubscribeConnectToNetwork", {Pointer("device")},
         [](HostCall& c) { return c.api.ZarnWiMaxUnsubscribeConnectToNetwork(c.Device(0)); }},
        {"ZarnWiMaxUnsubscribeDisconnectToNetwork", "ZarnWiMaxUnsubscribeDisconnectToNetwork", {Pointer("device")},
         [](HostCall& c) { return c.api.ZarnWiMaxUnsubscribeDisconnectToNetwork(c.Device(0)); }},
        {"ZarnWiMaxUnsubscribeControlPowerManagement", "ZarnWiMaxUnsubscribeControlPowerManagement",
         {Pointer("device")},
         [](HostCall& c) { return c.api.ZarnWiMaxUnsubscribeControlPowerManagement(c.Device(0)); }},
        {"ZarnWiMaxCmdDownloadImage", "ZarnWiMaxCmdDownloadImage", {Pointer("device"), Pointer("info")},
         [](HostCall& c) {
             return c.api.ZarnWiMaxCmdDownloadImage(c.Device(0), c.Object(1, Image(ZARNWIMAX_IMAGE_TYPE_DOWNLOAD,
                                                                                     u"C:\\images\\firmware.bin")));
         }},
        {"ZarnWiMaxGetDownloadProgress", "ZarnWiMaxGetDownloadProgress", {Pointer("device"), Pointer("progress")},
         [](HostCall& c) {
             return c.api.ZarnWiMaxGetDownloadProgress(c.Device(0), c.Array<ZarnDownloadProgress>(1, 1));
         }},
        {"ZarnWiMaxWriteCustomData", "ZarnWiMaxWriteCustomData",
         {Pointer("device").Lines({"Enter write custom data\n"}), Zero("second").Lines({"Enter write custom data\n"}),
          Pointer("data").Lines({"Enter write custom data\n"}), Zero("fourth").Lines({"Enter write custom data\n"})},
         [](HostCall& c) {
             // Both numbers are refused as zero, so the usual call gives nonzero ones. Four
             // arguments have four rows, each of which expects the "Enter write custom data" line
             // before the refusal.
             return c.api.ZarnWiMaxWriteCustomData(c.Device(0), c.Value(1, 1u), c.Bytes(2, CustomData()),
                                                   c.Value(3, ZARNWIMAX_CUSTOM_DATA_SIZE));
         }},
        {"ZarnWiMaxSetMRUScanParam", "ZarnWiMaxSetMRUScanParam",
         {Zero("count").Lines({Enter(kMruMessage), Leave(kMruMessage)}), Number("value")},
         [](HostCall& c) { return ZarnResult{c.api.ZarnWiMaxSetMRUScanParam(c.Value(0, 3u), c.Value(1, 5u))}; }},
    };
    return exports;
}

// A name missing from the table marks the test as failed but does not stop it. The first entry is
// returned merely because a reference has to refer to something.
const Export& Find(const std::string& name) {
    for (const Export& e : Exports()) {
        if (name == e.name) return e;
    }
    ADD_FAILURE() << "no export " << name << " in the table";
    return Exports().front();
}

// Turns an argument's name into its position. On an unknown name the test is marked as failed and
// -1 is returned. No argument is laid out at -1, so content or a number stored under it is not
// used.
int Position(const Export& e, const std::string& argument) {
    for (size_t i = 0; i < e.args.size(); ++i) {
        if (argument == e.args[i].name) return static_cast<int>(i);
    }
    ADD_FAILURE() << e.name << " has no argument " << argument;
    return -1;
}

// ---- What the vendor, the platform and the configuration file answer -------------

// Operator names longer than any host field (a lookup reads at most 259
// characters), for the NAP keys of two families of stations.
const Bsid kListed = {0x0A, 0x0A, 0x0A, 0x00, 0x00, 0x00};
// The first three bytes are the key 0b0b0b of the configuration file that `Start` writes, and
// `kListed` has 0a0a0a. The last three bytes tell stations of one operator apart.
const Bsid kServing = {0x0B, 0x0B, 0x0B, 0x01, 0x02, 0x03};
const std::string kListedName = LongName(259, 'L');
const std::string kServingName = LongName(259, 'M');
// What a network list entry shows of the listed operator's name.
const std::u16string kListedShown = U16(kListedName.substr(0, 129));

// What a row's function may use to set up its surroundings. The rows are captureless functions in
// static tables, so the fixture's parts are handed to them by reference. A scene must not outlive
// the test it was made from.
struct Scene {
    const AdapterApi& api;
    SimControl& sim;
    FakeSupportControl& fake;
    const ZarnDeviceID& device;
};

// Only the last byte changes, so the stations differ from one another while the first three bytes
// keep them with the same operator.
Bsid ListedStation(int i) {
    Bsid bsid = kListed;
    bsid[5] = static_cast<uint8_t>(i);
    return bsid;
}

// Twenty stations of the listed operator, under a vendor count of `bsNumber`.
void ListedStations(Scene& s, int32_t bsNumber) {
    // The record holds the same twenty stations whatever `bsNumber` says. This lets a row give a
    // count that disagrees with the content, such as -1 or 0x7FFFFFFF, and see how far the adapter
    // follows it.
    std::vector<VendorBSInfo> stations;
    for (int i = 0; i < VENDOR_MAX_BS; ++i) stations.push_back(Station(ListedStation(i)));
    s.sim.Preset("CMAPI_GetNetworkList", NetworkList(stations, bsNumber));
}

// `kServing` is not among the stations of `ListedStations`, so the connected operator is one the
// list lacks and the export has to fit it in.
void ServedByAnotherOperator(Scene& s) { s.sim.Preset("CMAPI_GetBSInformation", Station(kServing, 2560, -7680, 7)); }
// The vendor's call for the serving station answers with a failure, so the list export has no
// connected operator to add.
void NotConnected(Scene& s) { s.sim.SimSetResult("CMAPI_GetBSInformation", 1); }

// `count` devices whose names fill their vendor entries without a terminator.
void Devices(Scene& s, int32_t count) {
    // A 4-byte count followed by 100 bytes per device: 4 devices give 404 bytes. A zero or
    // negative count leaves the count alone in the buffer. The test for `count > 0` comes before
    // the multiplication, as a negative number turned into `size_t` would ask for an enormous
    // buffer.
    std::vector<uint8_t> buffer(4 + 100 * static_cast<size_t>(count > 0 ? count : 0), 0);
    memcpy(buffer.data(), &count, sizeof count);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* entry = buffer.data() + 4 + 100 * i;
        entry[0] = static_cast<uint8_t>(i);
        // Bytes 4 to 99 of the entry, up to its last one, so the name runs straight into the next
        // entry. Copying it correctly depends on a limit and not on finding a zero.
        memset(entry + 4, 'D', 96);
    }
    s.sim.SimSetRecord("CMAPI_GetDeviceList", buffer.data(), static_cast<int>(buffer.size()));
}

// Every address text of the platform's answer fills its field.
void UnterminatedAddresses(Scene& s) {
    NetIpInfo reply;
    // Fills the whole reply and not just its texts, so whatever number fields it has also hold 'A'
    // bytes.
    memset(&reply, 'A', sizeof reply);
    s.fake.FakeSetIpInfo(&reply, 0);
}

// A connect parameter record whose every text fills its field.
ZarnConnectParameters UnterminatedParameters(uint32_t autoProvSwitch) {
    // Starts from the sample record, so the fields that are not texts keep usual values, and
    // `autoProvSwitch` still picks the provisioning mode. The two loops go by field size: four
    // texts have 128 units and five have 256, and the last unit of each is an 'x' too.
    ZarnConnectParameters p = SampleParameters(autoProvSwitch);
    for (ZarnWChar* field : {p.LoginId, p.EapText1, p.EapText3, p.EapText8}) std::fill(field, field + 128, u'x');
    for (ZarnWChar* field : {p.EapText2, p.EapText4, p.EapText5, p.EapText6, p.EapText7}) {
        std::fill(field, field + 256, u'x');
    }
    return p;
}

// ---- The fixture -----------------------------------------------------------------

class HostileHostTest : public InfoTest {
protected:
    // Loads the adapter beside the simulator and the stand-in support
    // library, with the configuration file of long operator names, and (unless
    // `initialise` is false) initialises the SDK and opens the API.  The call
    // and log records start empty.
    void Start(bool initialise = true) {
        // The support library and the configuration file are put in place before the SDK is
        // initialised, so both are there whenever the adapter first turns to them.
        UseFakeSupportLibrary();
        // The stream is a temporary that closes, and so flushes, at the end of this statement. A
        // named stream would still be open during `InitSdk`, and the file could be read while
        // incomplete. Binary mode keeps the line ends as `Config` wrote them.
        std::ofstream(hostkit::JoinPath(directory_, "MTKSdkConfig.ini"), std::ios::binary)
            << Config({{"0a0a0a", kListedName}, {"0b0b0b", kServingName}});
        if (initialise) {
            InitSdk();
            OpenApi();
        }
        // Initialising and opening make vendor calls and log lines of their own. They are dropped
        // here so that the rows can compare the complete lists of what their one export did.
        sim.SimClearCalls();
        Log();
    }

    Scene MakeScene() { return Scene{api, sim, fake, device}; }

    // A call of one export whose object at `position` a row prepared.
    struct PreparedCall {
        // Refers to an element of the static export table, which outlives the test.
        const Export& exp;
        int position;
        HostCall call;
        // The blocks come into being in here, when the export's function lays out its arguments.
        // Before the first run `Object` returns null.
        ZarnResult Run() { return exp.call(call); }
        const HostBlock* Object() const { return call.Block(position); }
    };

    // Starts the adapter and lays out the call of a row of one object (a
    // record or a text): its export, its argument and its preparation of the
    // vendor's, the platform's and the host's side.
    template <typename Row>
    std::unique_ptr<PreparedCall> Prepare(const Row& row, Placement placement) {
        // `Start` has to come first: the row's `prepare` sets vendor answers in the running
        // simulator, and some rows also call the opened API. The `HostCall` is moved into its
        // final place before `prepare` changes it. A row type needs the members `exportName`,
        // `argument` and `prepare`.
        Start();
        const Export& e = Find(row.exportName);
        auto prepared =
            std::make_unique<PreparedCall>(PreparedCall{e, Position(e, row.argument), HostCall(api, device, placement)});
        Scene scene = MakeScene();
        row.prepare(scene, prepared->call, prepared->position);
        return prepared;
    }

    template <typename Row>
    static std::string Described(const Row& row, const char* what, Placement placement) {
        return std::string(row.exportName) + ", " + what + " " + row.argument + " (" + row.variant + "), " +
               PlacementName(placement);
    }

    // The enter line of `tag`, the lines `between` and the leave line.
    static std::vector<std::string> Logged(const std::string& tag, const std::vector<std::string>& between) {
        // The expected log is complete and in order. With no lines between, it is just the enter
        // line followed by the leave line.
        std::vector<std::string> lines = {Enter(tag)};
        lines.insert(lines.end(), between.begin(), between.end());
        lines.push_back(Leave(tag));
        return lines;
    }

    static void ExpectGuardsIntact(const HostCall& call, const Export& e) {
        // Goes over the arguments that have a block, so numbers, callbacks and an omitted pointer
        // are skipped. In exact placement the guards are empty and this passes. There
        // AddressSanitizer ends the run itself at a stray access.
        for (const auto& [position, block] : call.Blocks()) {
            EXPECT_TRUE(block->GuardsIntact()) << e.name << " " << e.args.at(position).name;
        }
    }
};

std::string Identifier(std::string text) {
    // GoogleTest takes letters, digits and underscores in the names of parameterised tests, so
    // everything else, such as the space in a label, becomes an underscore. The cast is needed
    // because `isalnum` is undefined for negative `char` values.
    for (char& ch : text) {
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return text;
}

// Test names of rows of one object: export, argument, row and placement.
template <typename Row>
std::string ObjectRowName(const ::testing::TestParamInfo<std::tuple<Row, Placement>>& info) {
    // The index keeps names apart when an export and argument have several rows, as the
    // provisioning information has two. GoogleTest refuses duplicate names in a suite. The
    // placement is part of the name so that a failure says which kind of block found it.
    const Row& row = std::get<0>(info.param);
    return Identifier(std::string(row.exportName) + "_" + row.argument + "_" + std::to_string(info.index) + "_" +
                      PlacementName(std::get<1>(info.param)));
}

// ---- Null (or zero) in each position ------------------------------------------------

struct NullRow {
    // Points into the table of `Exports()` and so stays valid for the whole run.
    const Export* exp;
    int position;
    const Arg& arg() const { return exp->args[position]; }
};

void PrintTo(const NullRow& row, std::ostream* out) {
    *out << row.exp->name << "(" << row.arg().name << (row.arg().kind == Arg::kPointer ? " null)" : " zero)");
}

// One row per argument that is a pointer or is refused as zero. An export without such arguments,
// like `ZarnSetLog` or `ZarnWiMaxSDKUninit`, has no row here and must appear in `ValueRows` for
// the coverage test to pass. `ZarnWiMaxSetMRUScanParam` gives one row, for its count.
std::vector<NullRow> NullRows() {
    std::vector<NullRow> rows;
    for (const Export& e : Exports()) {
        for (size_t i = 0; i < e.args.size(); ++i) {
            if (e.args[i].kind != Arg::kNumber) rows.push_back(NullRow{&e, static_cast<int>(i)});
        }
    }
    return rows;
}

class NullArgumentTest : public HostileHostTest, public ::testing::WithParamInterface<NullRow> {};

// The documented answer, the vendor calls the interface makes all the same
// (most make none), the enter and leave lines around the export's own, and
// nothing written through the other arguments.
TEST_P(NullArgumentTest, AnswersAsDocumented) {
    const NullRow& row = GetParam();
    const Arg& arg = row.arg();
    SCOPED_TRACE(std::string(row.exp->name) + ", argument " + arg.name + " passed as " +
                 (arg.kind == Arg::kPointer ? "null" : "zero"));
    // The rows of `ZarnWiMaxSDKInit` start with nothing initialised. If the SDK were already up,
    // the vendor calls its second row expects would have happened before the records were cleared.
    Start(!row.exp->beforeInit);

    // Guarded placement is enough here, as these rows look for writes into the other objects and
    // compare the objects' bytes.
    HostCall call(api, device, Placement::kGuarded);
    call.Omit(row.position);
    EXPECT_EQ(row.exp->call(call), arg.whenOmitted);

    // Compared as whole lists, so one vendor call more than expected fails the row as well as one
    // missing.
    EXPECT_EQ(sim.Calls(), arg.calls);
    EXPECT_EQ(LogMessages(), Logged(row.exp->tag, arg.lines));
    ExpectGuardsIntact(call, *row.exp);
    // A refusal has to come before the export writes anything. One entry is excused:
    // `ZarnWiMaxGetISOVersion` with a null device, which succeeds and fills its outputs.
    if (!arg.writesHost) {
        for (const auto& [position, block] : call.Blocks()) {
            EXPECT_TRUE(block->Untouched()) << row.exp->name << " wrote through " << row.exp->args.at(position).name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryExport, NullArgumentTest, ::testing::ValuesIn(NullRows()),
                         [](const ::testing::TestParamInfo<NullRow>& info) {
                             return Identifier(std::string(info.param.exp->name) + "_" + info.param.arg().name);
                         });

// ---- Host records between guard bytes -------------------------------------------------

// A text field of a host record: `units` units of `width` bytes at `offset`,
// repeated `count` times `stride` bytes apart (the entries of an array).
struct TextField {
    // All positions are in bytes from the start of the host object, while `units` counts
    // characters. Entry i of an array has its text at offset + i * stride.
    size_t offset;
    size_t units;
    size_t width;
    // The defaults describe one text in a single record, where the stride is multiplied by 0 and
    // does not matter.
    size_t count = 1;
    size_t stride = 0;
};

TextField Wide(size_t offset, size_t units, size_t count = 1, size_t stride = 0) {
    return TextField{offset, units, 2, count, stride};
}
TextField Narrow(size_t offset, size_t units) { return TextField{offset, units, 1}; }

// One host object that an export is given to fill, with the conditions under which it is filled.
// `argument` picks the object under test. The guards of the call's other objects are checked too,
// but their content is not.
struct RecordRow {
    const char* exportName;
    const char* argument;
    const char* variant;
    // The vendor's, the platform's and the host's side of the call.
    void (*prepare)(Scene&, HostCall&, int position);
    ZarnResult result;
    bool written;  // false: the export writes nothing into this record
    // The fields that must end with a zero after the call. It is empty for records without texts,
    // and for those where the row checks nothing beyond the edges and the write.
    std::vector<TextField> texts;
};

void PrintTo(const RecordRow& row, std::ostream* out) {
    *out << row.exportName << "(" << row.argument << ", " << row.variant << ")";
}

// A host array of `count` entries of `size` bytes, with its count.
void Room(HostCall& c, int list, int countPosition, size_t count, size_t size) {
    // Sets the array and the count together so that the claimed room is the true one. With 4
    // entries and 4 devices the last entry ends at the block's edge, and one entry more would land
    // in the guard or outside the allocation.
    c.Content(list, FillBytes(count * size));
    c.Content(countPosition, BytesOfValue(static_cast<uint32_t>(count)));
}

// Offsets and lengths of the texts are literal numbers, so a change in a host record's layout has
// to be repeated here. A field listed here that the export skips fails its row, because the fill
// bytes hold no terminator.
const std::vector<RecordRow>& RecordRows() {
    static const std::vector<RecordRow> rows = {
        {"ZarnWiMaxSDKQueryInfo", "info", "fixed texts", [](Scene&, HostCall&, int) {}, ZARNWIMAX_OK, true,
         {Wide(4, 256), Wide(516, 256)}},
        {"ZarnWiMaxAPIOpen", "device", "fresh record",
         [](Scene&, HostCall& c, int at) { c.Content(at, FillBytes(sizeof(ZarnDeviceID))); }, ZARNWIMAX_OK, true, {}},
        {"ZarnWiMaxAPIGetCurrentDeviceID", "out", "after open", [](Scene&, HostCall&, int) {}, ZARNWIMAX_OK, true, {}},
        {"ZarnWiMaxGetListDevice", "list", "as many devices as entries",
         [](Scene& s, HostCall& c, int at) {
             Devices(s, 4);
             // The count is the argument right after the list, hence `at + 1`. The same holds for
             // the profile list below.
             Room(c, at, at + 1, 4, sizeof(ZarnDeviceListEntry));
         },
         ZARNWIMAX_OK, true, {Wide(6, 256, 4, sizeof(ZarnDeviceListEntry))}},
        {"ZarnWiMaxGetListDevice", "count", "devices listed", [](Scene& s, HostCall&, int) { Devices(s, 4); },
         ZARNWIMAX_OK, true, {}},
        {"ZarnWiMaxGetDeviceStatus", "status", "connected",
         [](Scene& s, HostCall&, int) {
             VendorDeviceStatus status{};
             status.DeviceState = DEVICE_STATE_CONNECTED;
             s.sim.Preset("CMAPI_GetDeviceStatusEx", status);
         },
         ZARNWIMAX_OK, true, {}},
        {"ZarnWiMaxGetDeviceStatus", "reserved", "never written", [](Scene&, HostCall&, int) {}, ZARNWIMAX_OK, false,
         {}},
        {"ZarnWiMaxGetNetworkList", "entries", "twenty stations and the connected operator merged",
         [](Scene& s, HostCall&, int) {
             // The list is full and the serving station is not in it, so the export has to make
             // room for it. The row then checks the name in each of the `ZARNWIMAX_MAX_NETWORKS`
             // entries, `sizeof(ZarnNetworkListEntry)` bytes apart.
             ListedStations(s, VENDOR_MAX_BS);
             ServedByAnotherOperator(s);
         },
         ZARNWIMAX_OK, true, {Wide(4, 130, ZARNWIMAX_MAX_NETWORKS, sizeof(ZarnNetworkListEntry))}},
        {"ZarnWiMaxGetNetworkList", "count", "twenty stations",
         [](Scene& s, HostCall&, int) {
             ListedStations(s, VENDOR_MAX_BS);
             NotConnected(s);
         },
         ZARNWIMAX_OK, true, {}},
        {"ZarnWiMaxGetConnectedNSP", "info", "operator name longer than the field",
         [](Scene& s, HostCall&, int) { ServedByAnotherOperator(s); }, ZARNWIMAX_OK, true, {Wide(4, 258)}},
        {"ZarnWiMaxGetProfileList", "profiles", "room for the one profile",
         [](Scene&, HostCall& c, int at) { Room(c, at, at + 1, 1, sizeof(ZarnProfileInfo)); }, ZARNWIMAX_OK, true,
         {Wide(8, 256)}},
        {"ZarnWiMaxGetProfileList", "count", "room for four", [](Scene&, HostCall&, int) {}, ZARNWIMAX_OK, true, {}},
        {"ZarnWiMaxGetLinkStatus", "info", "long operator name and modulation indexes in and outside the table",
         [](Scene& s, HostCall&, int) {
             // The operator's name from the configuration file is 259 characters, while the first
             // text field here has room for 256 units with its terminator, so the export has to
             // cut it.
             ServedByAnotherOperator(s);
             VendorLinkStatus link{};
             link.ULMCSIndex = 46;  // one of the longest names
             link.DLMCSIndex = 53;  // past the table
             s.sim.Preset("CMAPI_GetLinkStatus", link);
         },
         ZARNWIMAX_OK, true, {Wide(18, 256), Wide(530, 256), Wide(1042, 128)}},
        {"ZarnWiMaxGetDeviceInformation", "info", "every vendor text filling its field",
         [](Scene& s, HostCall&, int) {
             VendorDeviceInfo info;
             // Not one byte of the vendor's record is zero, so the adapter finds no terminator in
             // it and has to stop at each field's size.
             memset(&info, 'A', sizeof info);
             s.sim.Preset("CMAPI_GetDeviceInformation", info);
             VendorConfigInfo config;
             std::fill(config.IsoVersion, config.IsoVersion + 260, u'I');
             std::fill(config.HardwareVersion, config.HardwareVersion + 260, u'H');
             s.sim.Preset("CMAPI_GetConfigInformation", config);
             VendorDeviceCapability capability{};
             // The lowest four flags are set together, which makes the text built from them as
             // long as these four can make it.
             capability.CapabilityFlags = 0xF;
             s.sim.Preset("CMAPI_GetDeviceCapability", capability);
         },
         ZARNWIMAX_OK, true,
         {Wide(8, 256), Wide(520, 256), Wide(1036, 256), Wide(1548, 256), Wide(4122, 256), Wide(4640, 512)}},
        {"ZarnWiMaxGetStatistics", "stats", "counters at their largest",
         [](Scene& s, HostCall&, int) {
             // All bits set gives each counter its largest unsigned value. The row checks that the
             // record's edges hold and that something was written. It does not check the numbers.
             VendorLinkStatistics counters;
             memset(&counters, 0xFF, sizeof counters);
             s.sim.Preset("CMAPI_GetLinkStatistics", counters);
             s.fake.FakeSetBitRate(0xFFFFFFFF, 0);
         },
         ZARNWIMAX_OK, true, {}},
        {"ZarnWiMaxGetLinkSpeed", "linkSpeed", "platform bit rate",
         [](Scene& s, HostCall&, int) { s.fake.FakeSetBitRate(54000000, 0); }, ZARNWIMAX_OK, true, {}},
        {"ZarnWiMaxGetIPInfo", "ipInfo", "every platform text filling its field",
         [](Scene& s, HostCall&, int) { UnterminatedAddresses(s); }, ZARNWIMAX_OK, true,
         {Narrow(132, 128), Narrow(260, 128), Narrow(388, 128), Narrow(516, 128), Narrow(644, 128),
          Narrow(772, 128)}},
        {"ZarnWiMaxGetFXMLVersion", "first", "never written", [](Scene&, HostCall&, int) {}, ZARNWIMAX_ERR_FAILED,
         false, {}},
        {"ZarnWiMaxGetFXMLVersion", "second", "never written", [](Scene&, HostCall&, int) {}, ZARNWIMAX_ERR_FAILED,
         false, {}},
        {"ZarnWiMaxGetFXMLVersion", "third", "never written", [](Scene&, HostCall&, int) {}, ZARNWIMAX_ERR_FAILED,
         false, {}},
        {"ZarnWiMaxGetISOVersion", "isoVersion", "vendor text filling its field",
         [](Scene& s, HostCall&, int) {
             VendorConfigInfo config;
             std::fill(config.IsoVersion, config.IsoVersion + 260, u'I');
             std::fill(config.HardwareVersion, config.HardwareVersion + 260, u'H');
             s.sim.Preset("CMAPI_GetConfigInformation", config);
         },
         ZARNWIMAX_OK, true, {Wide(0, 260)}},
        {"ZarnWiMaxGetISOVersion", "isoVersionCode", "configuration present", [](Scene&, HostCall&, int) {},
         ZARNWIMAX_OK, true, {}},
        {"ZarnWiMaxGetAutoProvInfo", "info", "stored identity whose texts filled their fields",
         [](Scene& s, HostCall&, int) {
             // The export reads back what an earlier connect parameter call stored, so that call
             // is made here first, with provisioning switch 0. The texts go in without terminators
             // and have to come out with them.
             ZarnConnectParameters params = UnterminatedParameters(0);
             // A copy, because the scene's device is const and the export is handed a pointer
             // through which it could write.
             ZarnDeviceID device = s.device;
             // A failed `ASSERT` leaves this function but not the test, which is marked as failed
             // and still runs the export under test.
             ASSERT_EQ(s.api.ZarnWiMaxSetConnectParamters(&device, &params), ZARNWIMAX_OK);
         },
         ZARNWIMAX_OK, true,
         {Wide(4, 256), Wide(516, 256), Wide(1032, 256), Wide(1544, 256), Wide(2056, 256), Wide(2568, 256),
          Wide(3080, 256), Wide(3592, 256)}},
        {"ZarnWiMaxGetAutoProvInfo", "info", "device identity filling its field",
         [](Scene& s, HostCall&, int) {
             // With switch 1 the identity comes from the vendor's answer set below and not from
             // the stored texts, so the cut has to happen on another path than in the row above.
             ZarnConnectParameters params = SampleParameters(1);
             ZarnDeviceID device = s.device;
             ASSERT_EQ(s.api.ZarnWiMaxSetConnectParamters(&device, &params), ZARNWIMAX_OK);
             ZarnAutoProvInfo identity;
             // Every byte becomes 0x44, so the texts of the vendor's answer have no zero in them.
             // Whatever terminator the host record has must come from the adapter.
             memset(&identity, 0x44, sizeof identity);
             s.sim.Preset("CMAPI_GetAutoProvInfo", identity);
         },
         ZARNWIMAX_OK, true, {Wide(4, 256)}},
        {"ZarnWiMAXGetDeviceRoamingInterface", "roamingInterface", "address texts longer than the fields",
         [](Scene& s, HostCall&, int) { UnterminatedAddresses(s); }, ZARNWIMAX_OK, true,
         {Wide(8, 256), Narrow(520, 64), Narrow(584, 64), Narrow(648, 64), Narrow(712, 580)}},
        {"ZarnWiMaxGetDownloadProgress", "progress", "vendor values",
         [](Scene& s, HostCall&, int) { s.sim.Preset("CMAPI_GetDownloadProgress", ZarnDownloadProgress{100, 2}); },
         ZARNWIMAX_OK, true, {}},
    };
    return rows;
}

class HostRecordTest : public HostileHostTest,
                       public ::testing::WithParamInterface<std::tuple<RecordRow, Placement>> {};

// What the export writes stays within the record, and every text it writes
// ends within its field.
TEST_P(HostRecordTest, WritesOnlyInsideTheRecord) {
    const auto& [row, placement] = GetParam();
    SCOPED_TRACE(Described(row, "record", placement));
    std::unique_ptr<PreparedCall> prepared = Prepare(row, placement);
    // Some rows call the adapter while they are being prepared. Clearing here leaves the record of
    // vendor calls to the export under test.
    sim.SimClearCalls();

    // Has to come before `Object()`, since the block is created during the call.
    EXPECT_EQ(prepared->Run(), row.result);
    const HostBlock* record = prepared->Object();
    // An `ASSERT` and not an `EXPECT`, because the lines below use the pointer.
    ASSERT_NE(record, nullptr);
    ExpectGuardsIntact(prepared->call, prepared->exp);
    // Guards against a row that passes for the wrong reason: if the export returned early with the
    // expected result, intact guards would prove nothing. For a record that must stay as it was,
    // the reverse is checked.
    if (row.written) {
        EXPECT_TRUE(record->Written()) << "the row did not reach the record";
    } else {
        EXPECT_TRUE(record->Untouched());
    }
    for (const TextField& text : row.texts) {
        for (size_t i = 0; i < text.count; ++i) {
            EXPECT_TRUE(record->Terminated(text.offset + i * text.stride, text.units, text.width)) << "entry " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWrittenRecord, HostRecordTest,
                         ::testing::Combine(::testing::ValuesIn(RecordRows()), ::testing::ValuesIn(Placements())),
                         ObjectRowName<RecordRow>);

// ---- Host texts without their terminators --------------------------------------------

struct TextRow {
    // One text or text-bearing record that the adapter reads from the host. Unlike a `RecordRow`
    // it says which vendor calls are made, as these show whether the text was accepted.
    const char* exportName;
    const char* argument;
    const char* variant;
    // The text's bytes (its whole object) and the vendor's side.
    void (*prepare)(Scene&, HostCall&, int position);
    ZarnResult result;
    std::vector<std::string> calls;
    // Looks at what the vendor received, after the result and the calls have been compared. It may
    // call the adapter again, since the call record is no longer needed by then.
    void (*verify)(Scene&);
};

void PrintTo(const TextRow& row, std::ostream* out) {
    *out << row.exportName << "(" << row.argument << ", " << row.variant << ")";
}

// Takes the bytes at their full received length, so embedded and trailing zeros are part of the
// string and of the comparison.
std::string ReceivedText(Scene& s, const char* function) {
    std::vector<uint8_t> bytes = s.sim.Received(function);
    return std::string(bytes.begin(), bytes.end());
}

void NothingMore(Scene&) {}

// An image record whose path of `length` units fills (or not) the field.
void ImagePath(HostCall& c, int at, uint32_t type, size_t length) {
    // The record starts as zeros and the path is written over its first `length` units. A length
    // of `ZARNWIMAX_IMAGE_PATH_MAX` leaves no zero in the field, and one less leaves exactly one.
    // Larger lengths would run past the field.
    ZarnDownloadImageInfo info = Image(type, u"");
    std::fill(info.imagePath, info.imagePath + length, u'p');
    c.Content(at, BytesOfValue(info));
}

const std::vector<TextRow>& TextRows() {
    static const std::vector<TextRow> rows = {
        {"ZarnWiMaxConnectToNetwork", "nspName", "a whole name field without a terminator",
         [](Scene& s, HostCall& c, int at) {
             // 130 units are the whole name field of a list entry, so a name with no terminator
             // there is longer than one the list can show. The adapter asks for the list, finds no
             // match and connects to nothing.
             ListedStations(s, VENDOR_MAX_BS);
             c.Content(at, WideBytes(Units(130, u'L'), false));
         },
         ZARNWIMAX_ERR_FAILED, {"CMAPI_GetNetworkList(0,ptr,564)"}, NothingMore},
        {"ZarnWiMaxConnectToNetwork", "nspName", "the listed name and one unit more, without a terminator",
         [](Scene& s, HostCall& c, int at) {
             // The first 129 units equal the shown name and the 130th does not. A comparison that
             // stopped after the shown name's length would take this for a match and connect.
             ListedStations(s, VENDOR_MAX_BS);
             c.Content(at, WideBytes(kListedShown + u"z", false));
         },
         ZARNWIMAX_ERR_FAILED, {"CMAPI_GetNetworkList(0,ptr,564)"}, NothingMore},
        {"ZarnWiMaxConnectToNetwork", "nspName", "the listed name as the list shows it, filling the field",
         [](Scene& s, HostCall& c, int at) {
             // 129 units and a terminator make 130, the longest name that fits the field. It must
             // match although the configuration file's name goes on to 259 characters, so the
             // comparison is with the name as shown.
             ListedStations(s, VENDOR_MAX_BS);
             c.Content(at, WideBytes(kListedShown));
         },
         ZARNWIMAX_OK, {"CMAPI_GetNetworkList(0,ptr,564)", "CMAPI_ConnectToNetwork(0,ptr)"},
         [](Scene& s) {
             VendorConnectRequest request{};
             ASSERT_TRUE(s.sim.ReceivedAs("CMAPI_ConnectToNetwork", request));
             // The twenty stations share one name, so the name alone does not pick a station. The
             // expected choice is the one listed first, whose last byte is 0.
             Bsid first = ListedStation(0);
             EXPECT_EQ(0, memcmp(request.BSID, first.data(), first.size())) << "the first of equal stations";
         }},
        {"ZarnWiMaxSetConnectParamters", "params", "every text filling its field",
         [](Scene&, HostCall& c, int at) { c.Content(at, BytesOfValue(UnterminatedParameters(0))); }, ZARNWIMAX_OK,
         {"CMAPI_SetEAPParameters(0,ptr)"},
         [](Scene& s) {
             // Each text reaches the vendor cut to its room and terminated,
             // and is kept as the vendor received it.
             VendorEapParameters sent{};
             ASSERT_TRUE(s.sim.ReceivedAs("CMAPI_SetEAPParameters", sent));
             // One unit less than the fields' 128 and 256, the last one being taken by the
             // terminator.
             std::string x127(127, 'x'), x255(255, 'x');
             EXPECT_EQ(Text(sent.LoginId), x127);
             EXPECT_EQ(Text(sent.EapText1), x127);
             EXPECT_EQ(Text(sent.EapText2), x255);
             EXPECT_EQ(Text(sent.EapText3), x127);
             EXPECT_EQ(Text(sent.EapText4), x255);
             EXPECT_EQ(Text(sent.EapText5), x255);
             EXPECT_EQ(Text(sent.EapText6), x255);
             EXPECT_EQ(Text(sent.EapText7), x255);
             EXPECT_EQ(Text(sent.EapText8), x127);
             // Reads the stored parameters back through another export and checks three of the
             // texts, two of the short ones and one of the long. They must be cut in the same way
             // as those sent.
             ZarnDeviceID device = s.device;
             ZarnAutoProvInfo kept{};
             ASSERT_EQ(s.api.ZarnWiMaxGetAutoProvInfo(&device, &kept), ZARNWIMAX_OK);
             EXPECT_EQ(Text(kept.LoginId), x127);
             EXPECT_EQ(Text(kept.EapText2), x255);
             EXPECT_EQ(Text(kept.EapText8), x127);
         }},
        {"ZarnWiMaxCmdDownloadImage", "info", "download path filling its field",
         [](Scene&, HostCall& c, int at) { ImagePath(c, at, ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, ZARNWIMAX_IMAGE_PATH_MAX); },
         ZARNWIMAX_ERR_INVALID_PARAM, {}, NothingMore},
        {"ZarnWiMaxCmdDownloadImage", "info", "custom-data path filling its field",
         [](Scene&, HostCall& c, int at) {
             // The path has no terminator within its field, so the record is refused before
             // anything is sent. The download type is refused in the same way in the row above.
             ImagePath(c, at, ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, ZARNWIMAX_IMAGE_PATH_MAX);
         },
         ZARNWIMAX_ERR_INVALID_PARAM, {}, NothingMore},
        {"ZarnWiMaxCmdDownloadImage", "info", "download path of the most the narrow buffer holds",
         [](Scene&, HostCall& c, int at) {
             // 259 characters and one terminator, as the expected text below shows. The whole path
             // must reach the vendor together with its zero.
             ImagePath(c, at, ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, ZARNWIMAX_IMAGE_PATH_MAX - 1);
         },
         ZARNWIMAX_OK, {"CMAPI_DownloadImage(0,ptr)"},
         [](Scene& s) { EXPECT_EQ(ReceivedText(s, "CMAPI_DownloadImage"), std::string(259, 'p') + '\0'); }},
        {"ZarnWiMaxCmdDownloadImage", "info", "custom-data path of the most the narrow buffer holds",
         [](Scene&, HostCall& c, int at) { ImagePath(c, at, ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, 255); }, ZARNWIMAX_OK,
         {"CMAPI_WriteCustomData(0,219088,ptr,10240)"},
         [](Scene& s) {
             // For this image type the limit is lower: 255 characters pass and 256 are refused in
             // the next row, while a download path may have 259. The vendor gets a block of the
             // full custom data size with the path at its start and zeros after it.
             std::string expected(255, 'p');
             expected.resize(ZARNWIMAX_CUSTOM_DATA_SIZE, '\0');
             EXPECT_EQ(ReceivedText(s, "CMAPI_WriteCustomData"), expected);
         }},
        {"ZarnWiMaxCmdDownloadImage", "info", "custom-data path one unit longer than the narrow buffer holds",
         [](Scene&, HostCall& c, int at) { ImagePath(c, at, ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, 256); },
         ZARNWIMAX_ERR_INVALID_PARAM, {}, NothingMore},
        {"ZarnWiMaxWriteCustomData", "data", "a block without a zero byte",
         [](Scene&, HostCall& c, int at) { c.Content(at, FillBytes(ZARNWIMAX_CUSTOM_DATA_SIZE, '%')); }, ZARNWIMAX_OK,
         {"CMAPI_WriteCustomData(0,219088,ptr,10240)"},
         [](Scene& s) {
             // The vendor must receive the block whole and unchanged. The missing zero byte
             // matters because the adapter also handles the block's start as text, which must not
             // lead it past the block's end.
             EXPECT_EQ(ReceivedText(s, "CMAPI_WriteCustomData"), std::string(ZARNWIMAX_CUSTOM_DATA_SIZE, '%'));
         }},
    };
    return rows;
}

class HostTextTest : public HostileHostTest, public ::testing::WithParamInterface<std::tuple<TextRow, Placement>> {};

// The adapter reads the text no further than its field (natively the field
// ends its allocation), and answers as for that text.
TEST_P(HostTextTest, IsReadNoFurtherThanItsField) {
    const auto& [row, placement] = GetParam();
    SCOPED_TRACE(Described(row, "text", placement));
    std::unique_ptr<PreparedCall> prepared = Prepare(row, placement);

    // The call comes first, because the host object does not exist until the arguments are laid
    // out.
    EXPECT_EQ(prepared->Run(), row.result);
    EXPECT_EQ(sim.Calls(), row.calls);
    ASSERT_NE(prepared->Object(), nullptr);
    EXPECT_TRUE(prepared->Object()->Untouched()) << "a host text is only read";
    ExpectGuardsIntact(prepared->call, prepared->exp);
    Scene scene = MakeScene();
    // Runs last: a row's `verify` may call the adapter, which could add vendor calls to the list
    // compared above.
    row.verify(scene);
}

INSTANTIATE_TEST_SUITE_P(EveryHostText, HostTextTest,
                         ::testing::Combine(::testing::ValuesIn(TextRows()), ::testing::ValuesIn(Placements())),
                         ObjectRowName<TextRow>);

// ---- Counts and capacities --------------------------------------------------------------

// A list export: its array and count positions, its entries and what the
// vendor lists (`vendorCount` items).
struct ListExport {
    // Ties a list export to the names of its two arguments, so that `HostCountTest` can drive
    // different exports with the same code. `preset` arranges the vendor's side for a given count.
    const char* exportName;
    const char* list;
    const char* count;
    // The distance between entries in the host's array. It also turns a row's `room` into bytes.
    size_t entrySize;
    // The number each filled entry carries in its first four bytes. Finding it there is how the
    // test tells a filled entry from one still holding fill bytes.
    uint32_t structureSize;
    void (*preset)(Scene&, int32_t vendorCount);
};

const ListExport kDeviceList = {"ZarnWiMaxGetListDevice", "list", "count", sizeof(ZarnDeviceListEntry), 524,
                                [](Scene& s, int32_t n) { Devices(s, n); }};
const ListExport kNetworkList = {"ZarnWiMaxGetNetworkList", "entries", "count", sizeof(ZarnNetworkListEntry), 296,
                                 [](Scene& s, int32_t n) {
                                     ListedStations(s, n);
                                     NotConnected(s);
                                 }};
// The same export and entries as `kNetworkList` with another vendor side: a serving station
// outside the list. It is kept apart because the expected counts differ, an empty vendor list
// giving 1 entry here and a failure there.
const ListExport kConnectedNetworkList = {"ZarnWiMaxGetNetworkList", "entries", "count", sizeof(ZarnNetworkListEntry),
                                          296, [](Scene& s, int32_t n) {
                                              ListedStations(s, n);
                                              ServedByAnotherOperator(s);
                                          }};
// Sets nothing up, so the vendor count in the profile rows is not used by the call and appears in
// the messages only.
const ListExport kProfileList = {"ZarnWiMaxGetProfileList", "profiles", "count", sizeof(ZarnProfileInfo), 520,
                                 [](Scene&, int32_t) {}};

// `countIn` and `room` are separate because a host may claim more than it has. With count
// 0xFFFFFFFF and room for 3 devices, the export must stop after the 3 devices there are and not go
// by the claim.
struct CountRow {
    const ListExport* list;
    uint32_t countIn;     // the count the host passes
    uint32_t room;        // the entries its array really has
    int32_t vendorCount;  // the items the vendor lists
    ZarnResult result;
    uint32_t countOut;    // the count written back, and the entries written
};

void PrintTo(const CountRow& row, std::ostream* out) {
    *out << row.list->exportName << "(count " << row.countIn << ", room " << row.room << ", vendor count "
         << row.vendorCount << ")";
}

// Capacity: the entries the export can fill (the vendor's devices, the 20
// stations of a vendor list, the one profile).  A host that claims more room
// than its array has is given an array as large as the export can fill.
const std::vector<CountRow>& CountRows() {
    // The largest count a host can pass. Multiplied by an entry's size it overflows 32 bits, so an
    // export that worked out the room in bytes that way would get it wrong.
    constexpr uint32_t kAll = 0xFFFFFFFF;
    constexpr int32_t kDevices = 3;
    constexpr int32_t kStations = VENDOR_MAX_BS;
    static const std::vector<CountRow> rows = {
        {&kDeviceList, 0, 0, kDevices, ZARNWIMAX_OK, 0},
        {&kDeviceList, 1, 1, kDevices, ZARNWIMAX_OK, 1},
        {&kDeviceList, kDevices, kDevices, kDevices, ZARNWIMAX_OK, kDevices},
        {&kDeviceList, kDevices + 1, kDevices + 1, kDevices, ZARNWIMAX_OK, kDevices},
        {&kDeviceList, kAll, kDevices, kDevices, ZARNWIMAX_OK, kDevices},
        // The network list's count is only written: the array always has
        // room for the vendor list's twenty stations.
        {&kNetworkList, 0, kStations, kStations, ZARNWIMAX_OK, kStations},
        {&kNetworkList, 1, kStations, kStations, ZARNWIMAX_OK, kStations},
        {&kNetworkList, kStations, kStations, kStations, ZARNWIMAX_OK, kStations},
        {&kNetworkList, kStations + 1, kStations, kStations, ZARNWIMAX_OK, kStations},
        {&kNetworkList, kAll, kStations, kStations, ZARNWIMAX_OK, kStations},
        // The vendor's count of the same twenty stations.
        {&kNetworkList, kStations, kStations, 0, ZARNWIMAX_ERR_FAILED, 0},
        {&kNetworkList, kStations, kStations, 1, ZARNWIMAX_OK, 1},
        {&kNetworkList, kStations, kStations, kStations + 1, ZARNWIMAX_OK, kStations},
        {&kNetworkList, kStations, kStations, -1, ZARNWIMAX_ERR_FAILED, 0},
        {&kNetworkList, kStations, kStations, 0x7FFFFFFF, ZARNWIMAX_OK, kStations},
        // Connected to an operator the list lacks: an empty list needs room
        // for the one entry that receives it, a full one takes it in entry 0.
        {&kConnectedNetworkList, 0, 1, 0, ZARNWIMAX_OK, 1},
        {&kConnectedNetworkList, 1, 1, 0, ZARNWIMAX_OK, 1},
        {&kConnectedNetworkList, kAll, kStations, kStations, ZARNWIMAX_OK, kStations},
        {&kProfileList, 0, 0, 1, ZARNWIMAX_ERR_INVALID_PARAM, 0},
        {&kProfileList, 1, 1, 1, ZARNWIMAX_OK, 1},
        {&kProfileList, 2, 2, 1, ZARNWIMAX_OK, 1},
        {&kProfileList, kAll, 1, 1, ZARNWIMAX_OK, 1},
    };
    return rows;
}

class HostCountTest : public HostileHostTest, public ::testing::WithParamInterface<std::tuple<CountRow, Placement>> {};

// No entry is written past the host's array, and the count written back is
// the number of entries written.
TEST_P(HostCountTest, FillsNoMoreThanTheRoomAndCountsWhatItFilled) {
    const auto& [row, placement] = GetParam();
    const ListExport& list = *row.list;
    SCOPED_TRACE(std::string(list.exportName) + ", count " + list.count + " = " + std::to_string(row.countIn) +
                 " with room for " + std::to_string(row.room) + " entries in " + list.list + ", vendor count " +
                 std::to_string(row.vendorCount) + ", " + PlacementName(placement));
    Start();
    const Export& e = Find(list.exportName);
    int listAt = Position(e, list.list);
    int countAt = Position(e, list.count);
    HostCall call(api, device, placement);
    // With room 0 this gives an empty object, which still has an address. The export therefore
    // sees a list without space and not a null argument. The profile row with no room is refused
    // for its count and the device row succeeds with 0 entries.
    call.Content(listAt, FillBytes(row.room * list.entrySize));
    call.Content(countAt, BytesOfValue(row.countIn));
    Scene scene = MakeScene();
    // Comes after `Start`, which loads the simulator that takes the answers, and before the export
    // is called.
    list.preset(scene, row.vendorCount);

    EXPECT_EQ(e.call(call), row.result);
    ExpectGuardsIntact(call, e);
    // Copied out because the block is raw bytes. The count is compared on failures as well: the
    // network list with a vendor count of 0 or -1 must leave 0 in it and not the 20 passed in.
    uint32_t countOut = 0;
    memcpy(&countOut, call.Block(countAt)->Data(), sizeof countOut);
    EXPECT_EQ(countOut, row.countOut);
    const HostBlock* entries = call.Block(listAt);
    // Splits the array at the returned count. With room for 4 entries and 3 devices, entries 0 to
    // 2 must start with 524 and entry 3 must still be fill bytes from start to end. This ties the
    // count to the entries really written.
    for (uint32_t i = 0; i < row.room; ++i) {
        if (i < row.countOut) {
            uint32_t structureSize = 0;
            memcpy(&structureSize, entries->Data() + i * list.entrySize, sizeof structureSize);
            EXPECT_EQ(structureSize, list.structureSize) << "entry " << i;
        } else {
            EXPECT_TRUE(entries->Untouched(i * list.entrySize, (i + 1) * list.entrySize)) << "entry " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryList, HostCountTest,
                         ::testing::Combine(::testing::ValuesIn(CountRows()), ::testing::ValuesIn(Placements())),
                         [](const ::testing::TestParamInfo<std::tuple<CountRow, Placement>>& info) {
                             const CountRow& row = std::get<0>(info.param);
                             // The index tells the rows of one export apart, because the network
                             // list appears here under two `ListExport` values with the same name.
                             return Identifier(std::string(row.list->exportName) + "_" + std::to_string(info.index) +
                                               "_" + PlacementName(std::get<1>(info.param)));
                         });

// ---- Numbers at their edges -------------------------------------------------------------

struct ValueRow {
    // A number that is not refused, and what becomes of it. `calls` shows the value as the vendor
    // received it, so a cut or sign-changed number would show up in the text.
    const char* exportName;
    const char* argument;  // empty: the export takes none
    // Wide enough for each numeric argument in the table. `HostCall::Value` narrows it to the
    // parameter's own type.
    uint64_t value;
    const char* variant;
    // Runs after the start and before the log is emptied, so lines it causes do not count. Vendor
    // calls it causes do count unless it clears them.
    void (*before)(Scene&);
    ZarnResult result;
    std::vector<std::string> calls;
    std::vector<std::string> lines;  // the whole log of the row
};

void PrintTo(const ValueRow& row, std::ostream* out) {
    *out << row.exportName << "(" << row.argument << " " << row.value << ", " << row.variant << ")";
}

void Nothing(Scene&) {}

// The custom data rows expect the same vendor call whatever `second` and `fourth` hold: a size of
// 1 or 0xFFFFFFFF still sends the fixed 10240 bytes. The scan parameter rows are the opposite, and
// their numbers appear unchanged in the call, unsigned (4294967295 and not -1).
const std::vector<ValueRow>& ValueRows() {
    static const std::string mru = "ZarnWiMaxSetMRUScanParam";
    static const std::vector<std::string> mruLines = {Enter(mru), "__ZARNWIMAX_RETURN Return value = [0] \r\n",
                                                      Leave(mru)};
    static const std::string custom = "ZarnWiMaxWriteCustomData";
    // The third line is the block's own text, read up to its first zero byte. It matches what
    // `CustomData` puts there, so the two have to be changed together.
    static const std::vector<std::string> customLines = {
        Enter(custom), "Enter write custom data\n", "custom data", "Exit write custom data\n",
        "__ZARNWIMAX_RETURN Return value = [0] \r\n", Leave(custom)};
    static const std::vector<ValueRow> rows = {
        {"ZarnWiMaxSetMRUScanParam", "count", 1, "one", Nothing, ZARNWIMAX_OK, {"CMAPI_SetMRUScanParam(1,5)"},
         mruLines},
        {"ZarnWiMaxSetMRUScanParam", "count", 0xFFFFFFFF, "all bits", Nothing, ZARNWIMAX_OK,
         {"CMAPI_SetMRUScanParam(4294967295,5)"}, mruLines},
        {"ZarnWiMaxSetMRUScanParam", "value", 0xFFFFFFFF, "all bits", Nothing, ZARNWIMAX_OK,
         {"CMAPI_SetMRUScanParam(3,4294967295)"}, mruLines},
        {"ZarnWiMaxWriteCustomData", "second", 0xFFFFFFFF, "all bits", Nothing, ZARNWIMAX_OK,
         {"CMAPI_WriteCustomData(0,219088,ptr,10240)"}, customLines},
        {"ZarnWiMaxWriteCustomData", "fourth", 1, "smaller than the block", Nothing, ZARNWIMAX_OK,
         {"CMAPI_WriteCustomData(0,219088,ptr,10240)"}, customLines},
        {"ZarnWiMaxWriteCustomData", "fourth", 0xFFFFFFFF, "all bits", Nothing, ZARNWIMAX_OK,
         {"CMAPI_WriteCustomData(0,219088,ptr,10240)"}, customLines},
        {"ZarnWiMaxSetSelectProfile", "profile", 0xFFFFFFFF, "all bits", Nothing, ZARNWIMAX_OK, {},
         {Enter("ZarnWiMaxSetSelectProfile"), Leave("ZarnWiMaxSetSelectProfile")}},
        // A host may hand a pointer-sized value of its own as the sink: it is
        // never reached through, and nothing is delivered while it is set.
        {"ZarnSetLog", "sink", 0x1000, "an address that names no sink", Nothing, ZARNWIMAX_OK, {}, {}},
        {"ZarnSetLog", "sink", 1, "a small number", Nothing, ZARNWIMAX_OK, {}, {}},
        {"ZarnWiMaxSDKUninit", "", 0, "again after the release",
         [](Scene& s) {
             // The first release happens here and its vendor calls are cleared. The export under
             // test is then the second release, which must succeed without reaching the vendor
             // again.
             ASSERT_EQ(s.api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
             s.sim.SimClearCalls();
         },
         ZARNWIMAX_OK, {}, {Enter("ZarnWiMaxSDKUninit"), Leave("ZarnWiMaxSDKUninit")}},
    };
    return rows;
}

class HostValueTest : public HostileHostTest, public ::testing::WithParamInterface<ValueRow> {};

// A number the export does not refuse reaches the vendor unchanged (or is
// kept and used as documented).
TEST_P(HostValueTest, IsPassedOnOrKeptAsDocumented) {
    const ValueRow& row = GetParam();
    SCOPED_TRACE(std::string(row.exportName) + ", argument " + (*row.argument ? row.argument : "(none)") + " = " +
                 std::to_string(row.value) + " (" + row.variant + ")");
    Start();
    Scene scene = MakeScene();
    row.before(scene);
    // Empties the log once more, as `before` may have called the adapter. `lines` is then the
    // whole log of the one call.
    Log();
    const Export& e = Find(row.exportName);
    HostCall call(api, device, Placement::kGuarded);
    // The empty name marks an export without arguments. Looking it up with `Position` would fail
    // the test.
    if (*row.argument) call.Number(Position(e, row.argument), row.value);

    EXPECT_EQ(e.call(call), row.result);
    // Setting the sink logs nothing by itself, so an empty log would prove little. The extra
    // export would log its enter and leave lines, and the expected empty log shows that they went
    // nowhere and that the odd sink value did not stop the export.
    if (std::string(row.exportName) == "ZarnSetLog") {
        // The lines of the next export would show where the sink delivers.
        ZarnVersionInfo info{};
        EXPECT_EQ(api.ZarnWiMaxSDKQueryInfo(&info), ZARNWIMAX_OK);
    }
    EXPECT_EQ(sim.Calls(), row.calls);
    EXPECT_EQ(LogMessages(), row.lines);
    ExpectGuardsIntact(call, e);
}

INSTANTIATE_TEST_SUITE_P(EdgeValues, HostValueTest, ::testing::ValuesIn(ValueRows()),
                         [](const ::testing::TestParamInfo<ValueRow>& info) {
                             return Identifier(std::string(info.param.exportName) + "_" + info.param.argument + "_" +
                                               std::to_string(info.index));
                         });

// Every export with a body of its own has rows above.
TEST(HostileHostTable, CoversEveryExportWithABody) {
    // The union of both tables, since some exports appear in one alone: `ZarnSetLog` has no
    // argument that is refused, and `ZarnWiMaxSDKUninit` has no argument. Duplicates do no harm,
    // as the list is only searched.
    std::vector<std::string> covered;
    for (const NullRow& row : NullRows()) covered.push_back(row.exp->name);
    for (const ValueRow& row : ValueRows()) covered.push_back(row.exportName);
    std::vector<std::string> missing;
// Applied to each name in the API list. `#name` turns the function's name into the string that the
// tables use, so a function added to that list without a row here fails the test.
#define ZARN_HOSTILE_COVERED(name) \
    if (std::find(covered.begin(), covered.end(), #name) == covered.end()) missing.push_back(#name);
    ZARN_TEST_API_FUNCTIONS(ZARN_HOSTILE_COVERED)
#undef ZARN_HOSTILE_COVERED
    if (std::find(covered.begin(), covered.end(), "ZarnWiMaxSetMRUScanParam") == covered.end()) {
        // Asked for separately from the macro list, so this export stays required whether or not
        // the list names it.
        missing.push_back("ZarnWiMaxSetMRUScanParam");
    }
    // Reports the missing names together in one failure, so a single run shows the complete gap.
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

}  // namespace
