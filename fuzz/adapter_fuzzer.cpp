// The adapter driven the way a host drives it: loaded with dlopen from the
// directory that holds the fuzzing vendor SDK, every export bound by name.
// Each input plays a whole session (initialise, open, subscribe, list and
// open the device, read the network and connect, read the link and the
// device, maintenance, close and release) and then the calls it chooses,
// with null in every pointer position the interface allows.  Every host
// record is on the heap at exactly its size.  The host's callbacks check what
// the adapter hands them and call back into the adapter.  The input is one
// stream read in turn by this host and by the vendor SDK (fuzz_stream.h).
//
// The adapter keeps one process-wide state: the run begins, and every input
// ends, with the same quiet reset (initialise, open, forget the identity,
// close, release) against a silent SDK, so that no input depends on the one
// before.
// The connect time the adapter stamps at a connect event is never reset by
// the adapter; it shows only as the statistics' connection time, which no
// check here reads.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_sdk_control.h"
#include "hostkit.h"
#include "zarn_exports.h"
#include "zarnwimax.h"

namespace {

// ---- The adapter, bound by name -------------------------------------------------

using StubFn = ZarnResult(ZARNWIMAX_CALL*)(void);

struct Api {
#define FUZZ_DECLARE(name) decltype(&::name) name = nullptr;
    ZARN_TYPED_EXPORTS(FUZZ_DECLARE)
#undef FUZZ_DECLARE
    ZarnSetMRUScanParamFn ZarnWiMaxSetMRUScanParam = nullptr;
    std::vector<StubFn> stubs;
    FuzzSdkSetInputFn sdkSetInput = nullptr;
    FuzzSdkEventsInFlightFn sdkEventsInFlight = nullptr;
    FuzzSdkEventsFiredFn sdkEventsFired = nullptr;
    FuzzSdkLiveInstancesFn sdkLiveInstances = nullptr;
};

Api g_api;

[[noreturn]] void Fault(const char* what) {
    fprintf(stderr, "host: %s\n", what);
    abort();
}

void Expect(bool ok, const char* what) {
    if (!ok) Fault(what);
}

void* Bind(const hostkit::Library& library, const char* name) {
    void* symbol = library.Symbol(name);
    if (!symbol) {
        fprintf(stderr, "host: %s does not resolve\n", name);
        abort();
    }
    return symbol;
}

// ---- Host records -------------------------------------------------------------------

// `count` records of T on the heap at exactly their size, prefilled with
// 0xA5 (so that nothing reads as terminated or as a size the adapter wrote),
// or null.  Only the first kPrefillMax bytes of a larger array are prefilled.
constexpr size_t kPrefillMax = 65536;

template <typename T>
class Heap {
public:
    explicit Heap(bool present = true, size_t count = 1) {
        if (!present) return;
        size_ = sizeof(T) * count;
        data_ = static_cast<T*>(malloc(size_ ? size_ : 1));
        memset(data_, 0xA5, size_ < kPrefillMax ? size_ : kPrefillMax);
    }
    ~Heap() { free(data_); }
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    T* get() const { return data_; }
    T* operator->() const { return data_; }
    T& operator*() const { return *data_; }
    T& operator[](size_t i) const { return data_[i]; }
    // Whether the bytes are still the prefill (of a prefilled record).
    bool Untouched() const {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data_);
        for (size_t i = 0; i < size_; ++i) {
            if (bytes[i] != 0xA5) return false;
        }
        return true;
    }

private:
    T* data_ = nullptr;
    size_t size_ = 0;
};

template <typename Ch>
bool TerminatedWithin(const Ch* text, size_t room) {
    for (size_t i = 0; i < room; ++i) {
        if (text[i] == 0) return true;
    }
    return false;
}

template <typename Ch, size_t N>
bool Terminated(const Ch (&text)[N]) {
    return TerminatedWithin(text, N);
}

bool SameText(const ZarnWChar* text, const char16_t* expected) {
    size_t i = 0;
    for (; expected[i]; ++i) {
        if (text[i] != expected[i]) return false;
    }
    return text[i] == 0;
}

bool KnownResult(ZarnResult r) {
    switch (r) {
        case ZARNWIMAX_OK:
        case ZARNWIMAX_ERR_NOT_SUPPORTED:
        case ZARNWIMAX_ERR_INVALID_PARAM:
        case ZARNWIMAX_ERR_2013:
        case ZARNWIMAX_ERR_FAILED:
        case ZARNWIMAX_ERR_12003:
        case ZARNWIMAX_ERR_12004:
        case ZARNWIMAX_ERR_12007:
        case ZARNWIMAX_ERR_12010:
        case ZARNWIMAX_ERR_12012:
            return true;
        default:
            return false;
    }
}

ZarnResult Checked(ZarnResult r) {
    Expect(KnownResult(r), "a result code outside the interface's");
    return r;
}

// ---- What the host knows ---------------------------------------------------------------

struct Host {
    fuzz::Stream* in = nullptr;
    // The host's device record, passed to every export that takes one.
    ZarnDeviceID* device = nullptr;
    // Calls made from inside callbacks, nested.
    int depth = 0;
    // Model of the adapter: the last open's result and record, and the
    // HostContext the event records carry, with the values it had before
    // each change (a relay builds its record before it reads the device
    // state, and host code run from inside that read may change it).
    ZarnResult lastOpen = ZARNWIMAX_ERR_FAILED;
    ZarnDeviceID current{};
    uint32_t openContext = 0;
    struct ContextChange {
        uint32_t eventsFiredBefore;
        uint32_t before;
    };
    std::vector<ContextChange> contextChanges;
    // The record the export in progress hands the power-management
    // callback; null while no export may call it.
    ZarnDeviceID* powerDevice = nullptr;
    // Operator names of the last network list, for connecting.
    std::vector<std::u16string> names;
};

Host g_host;

void SetOpenContext(uint32_t value) {
    g_host.contextChanges.push_back({g_api.sdkEventsFired(), g_host.openContext});
    g_host.openContext = value;
}

// The HostContext of the open record when the event `serial` was fired.
uint32_t OpenContextAtEvent(uint32_t serial) {
    for (const Host::ContextChange& change : g_host.contextChanges) {
        if (change.eventsFiredBefore >= serial) return change.before;
    }
    return g_host.openContext;
}

uint8_t B() { return g_host.in->Byte(); }
uint16_t U16() { return g_host.in->U16(); }
uint32_t U32() { return g_host.in->U32(); }

// Which pointer arguments are null: a byte whose high nibble is F names them
// in its low nibble (bit i: argument i); any other byte, none.
uint32_t Nulls(bool allowNull) {
    if (!allowNull) return 0;
    uint8_t b = B();
    return (b >> 4) == 0xF ? (b & 0xFu) : 0u;
}

bool Present(uint32_t nulls, int argument) { return (nulls & (1u << argument)) == 0; }

ZarnDeviceID* Device(uint32_t nulls, int argument = 0) { return Present(nulls, argument) ? g_host.device : nullptr; }

// The arguments of an export that takes the host's device and one record of
// T, either of which the input may make null.
template <typename T>
struct DeviceAndRecord {
    explicit DeviceAndRecord(bool allowNull)
        : nulls(Nulls(allowNull)), device(Device(nulls, 0)), record(Present(nulls, 1)) {}
    // True when an argument was null, after checking that the call refused it.
    bool Refused(ZarnResult r, const char* what) const {
        if (device && record.get()) return false;
        Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, what);
        return true;
    }
    uint32_t nulls;
    ZarnDeviceID* device;
    Heap<T> record;
};

// The export in progress may (or may not) call the power-management callback
// with `device`; restored when it returns.
class PowerScope {
public:
    explicit PowerScope(ZarnDeviceID* device) : saved_(g_host.powerDevice) { g_host.powerDevice = device; }
    ~PowerScope() { g_host.powerDevice = saved_; }

private:
    ZarnDeviceID* saved_;
};

void Op(uint8_t which, bool allowNull);

// Host code inside a callback: one call back into the adapter, when the
// input asks for it.
void CallBack() {
    if (g_host.depth >= 3) return;
    if (!(B() & 1)) return;
    ++g_host.depth;
    Op(B(), true);
    --g_host.depth;
}

// ---- Callbacks -----------------------------------------------------------------

// The record of an event callback: built anew by the relay for the vendor
// event in progress.
void CheckEventRecord(const ZarnDeviceID* record) {
    uint32_t eventDevice = 0, serial = 0;
    Expect(g_api.sdkEventsInFlight(&eventDevice, &serial) > 0, "an event callback outside a vendor event");
    Expect(record != nullptr, "an event callback without a record");
    Expect(record->StructureSize == sizeof(ZarnDeviceID) && record->Reserved1 == 0 && record->Reserved2 == 0 &&
               record->Reserved3 == 1,
           "an event record's fixed fields");
    Expect(record->DeviceIndex == (eventDevice & 0xFF), "an event record's DeviceIndex is not the event's");
    Expect(record->Padding[0] == 0 && record->Padding[1] == 0 && record->Padding[2] == 0,
           "an event record's bytes after DeviceIndex");
    Expect(record->SdkVersion <= 0xFFFF, "an event record's SdkVersion beyond 16 bits");
    Expect(record->HostContext == OpenContextAtEvent(serial), "an event record's HostContext is not the open record's");
}

void ZARNWIMAX_CALL OnStatusChange(ZarnDeviceID* device, uint32_t status, uint32_t reserved, uint32_t detail) {
    CheckEventRecord(device);
    Expect(reserved == 0, "status callback's third argument");
    Expect(status <= 1 || (status >= 4 && status <= 7) || status == 10, "status outside the host's values");
    Expect(detail == 0 || detail == 1 || detail == 5 || detail == 7, "detail outside the host's values");
    CallBack();
}

// The insert/remove, connect and disconnect callbacks, all of one type: the
// event record and a flag or result that is 0 or 1.
void ZARNWIMAX_CALL OnEventFlag(ZarnDeviceID* device, uint32_t value) {
    CheckEventRecord(device);
    Expect(value <= 1, "an insert/remove flag or a connect or disconnect result beyond 1");
    CallBack();
}

void ZARNWIMAX_CALL OnPowerManagement(ZarnDeviceID* device, uint32_t value) {
    Expect(g_host.powerDevice != nullptr, "power-management callback outside DeviceOpen and ControlPower");
    Expect(device == g_host.powerDevice, "power-management callback without the host's own record");
    Expect(value <= 1, "power-management value");
    CallBack();
}

void ZARNWIMAX_CALL OnDriverInstallUninstall(void) { Fault("the driver install/uninstall callback was called"); }

// ---- The calls ----------------------------------------------------------------------

void DoSetLog(bool) {
    uint32_t mask = B();
    static const intptr_t kSinks[] = {ZARNWIMAX_LOG_SINK_NONE, ZARNWIMAX_LOG_SINK_DEBUGGER, 5};
    Expect(g_api.ZarnSetLog(mask, kSinks[B() % 3]) == 0, "ZarnSetLog result");
}

void DoQueryInfo(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    Heap<ZarnVersionInfo> info(Present(nulls, 0));
    ZarnResult r = Checked(g_api.ZarnWiMaxSDKQueryInfo(info.get()));
    if (!info.get()) return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "SDKQueryInfo with null");
    Expect(r == ZARNWIMAX_OK && SameText(info->Name, u"MTK WiMAX") && SameText(info->Version, u"1.6.2.0"),
           "SDKQueryInfo's texts");
}

void DoInit(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    ZarnDeviceID* first = Device(nulls, 0);
    ZarnResult r = Checked(g_api.ZarnWiMaxSDKInit(first, Device(nulls, 1)));
    if (!first) return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "SDKInit with null");
    Expect(r == ZARNWIMAX_OK || r == ZARNWIMAX_ERR_FAILED, "SDKInit result");
    SetOpenContext(0);  // the open record is forgotten
}

void DoUninit(bool) { Expect(Checked(g_api.ZarnWiMaxSDKUninit()) == ZARNWIMAX_OK, "SDKUninit result"); }

void DoOpen(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    Heap<ZarnDeviceID> record(Present(nulls, 0));
    if (!record.get()) {
        return Expect(Checked(g_api.ZarnWiMaxAPIOpen(nullptr)) == ZARNWIMAX_ERR_INVALID_PARAM, "APIOpen with null");
    }
    record->HostContext = U32();
    ZarnDeviceID before = *record;
    ZarnResult r = Checked(g_api.ZarnWiMaxAPIOpen(record.get()));
    g_host.lastOpen = r;
    g_host.current = *record;
    if (r != ZARNWIMAX_OK) return Expect(memcmp(&before, record.get(), sizeof before) == 0, "failed APIOpen wrote");
    Expect(record->StructureSize == sizeof(ZarnDeviceID) && record->Reserved1 == 0 && record->Reserved2 == 0 &&
               record->DeviceIndex == 0 && record->Reserved3 == 1 && record->SdkVersion <= 0xFFFF,
           "APIOpen's record");
    Expect(record->HostContext == before.HostContext, "APIOpen changed HostContext");
    SetOpenContext(record->HostContext);
}

void DoClose(bool allowNull) {
    ZarnDeviceID* device = Device(Nulls(allowNull));
    // The open is forgotten before CMAPI_Close is called (and an open from
    // inside that call stands).
    g_host.lastOpen = ZARNWIMAX_ERR_FAILED;
    ZarnResult r = Checked(g_api.ZarnWiMaxAPIClose(device));
    if (!device) return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "APIClose with null");
    Expect(r == ZARNWIMAX_OK, "APIClose result");
    SetOpenContext(0);
}

void DoCurrentDevice(bool allowNull) {
    Heap<ZarnDeviceID> out(Present(Nulls(allowNull), 0));
    ZarnResult r = Checked(g_api.ZarnWiMaxAPIGetCurrentDeviceID(out.get()));
    if (!out.get()) return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "GetCurrentDeviceID with null");
    if (g_host.lastOpen != ZARNWIMAX_OK) {
        return Expect(r == ZARNWIMAX_ERR_FAILED && out.Untouched(), "GetCurrentDeviceID while not open");
    }
    const ZarnDeviceID& c = g_host.current;
    Expect(r == ZARNWIMAX_OK && out->StructureSize == c.StructureSize && out->Reserved1 == c.Reserved1 &&
               out->Reserved2 == c.Reserved2 && out->DeviceIndex == c.DeviceIndex && out->SdkVersion == c.SdkVersion &&
               out->Reserved3 == c.Reserved3 && out->HostContext == c.HostContext,
           "GetCurrentDeviceID is not the record of the last open");
}

// A device-list capacity: small, or (rarely: the arrays are large) just
// above the adapter's limit of 65536 entries.
uint32_t Capacity() {
    uint8_t b = B();
    return b < 0xFF ? b % 20 : 65537;
}

void DoListDevice(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    uint32_t capacity = Capacity();
    ZarnDeviceID* device = Device(nulls, 0);
    Heap<ZarnDeviceListEntry> list(Present(nulls, 1), capacity);
    Heap<uint32_t> count(Present(nulls, 2));
    if (count.get()) *count = capacity;
    ZarnResult r = Checked(g_api.ZarnWiMaxGetListDevice(device, list.get(), count.get()));
    if (!device || !list.get() || !count.get()) {
        return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM && (!count.get() || *count == capacity),
                      "GetListDevice with null");
    }
    if (r != ZARNWIMAX_OK) return Expect(*count == 0 || *count == capacity, "failed GetListDevice's count");
    Expect(*count <= capacity && *count <= 65536, "GetListDevice listed more than the room given");
    for (uint32_t i = 0; i < *count; ++i) {
        Expect(list[i].StructureSize == sizeof(ZarnDeviceListEntry) && list[i].Reserved == 0 &&
                   Terminated(list[i].DeviceName),
               "a device list entry");
    }
}

void DoDeviceOpen(bool allowNull) {
    ZarnDeviceID* device = Device(Nulls(allowNull));
    PowerScope power(device);
    ZarnResult r = Checked(g_api.ZarnWiMaxDeviceOpen(device));
    if (!device) Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "DeviceOpen with null");
}

void DoDeviceClose(bool allowNull) {
    ZarnDeviceID* device = Device(Nulls(allowNull));
    ZarnResult r = Checked(g_api.ZarnWiMaxDeviceClose(device));
    if (!device) Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "DeviceClose with null");
}

void DoControlPower(bool allowNull) {
    ZarnDeviceID* device = Device(Nulls(allowNull));
    static const uint32_t kStates[] = {1, 0, 2, 0xFFFFFFFF};
    uint8_t b = B();
    uint32_t state = b % 5 < 4 ? kStates[b % 5] : U32();
    PowerScope power(device);
    ZarnResult r = Checked(g_api.ZarnWiMaxControlPower(device, state));
    if (!device) Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "ControlPower with null");
}

void DoDeviceStatus(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    ZarnDeviceID* device = Device(nulls, 0);
    Heap<uint32_t> status(Present(nulls, 1));
    Heap<uint8_t> third(Present(nulls, 2));
    ZarnResult r = Checked(g_api.ZarnWiMaxGetDeviceStatus(device, status.get(), third.get()));
    if (!device || !status.get() || !third.get()) {
        return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM && status.Untouched(), "GetDeviceStatus with null");
    }
    uint32_t s = *status;
    Expect(s == 0 || s == 2 || (s >= 4 && s <= 7) || s == 10, "device status outside the host's values");
    Expect(third.Untouched(), "GetDeviceStatus wrote its third argument");
}

void DoNetworkList(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    ZarnDeviceID* device = Device(nulls, 0);
    Heap<ZarnNetworkListEntry> entries(Present(nulls, 1), ZARNWIMAX_MAX_NETWORKS);
    Heap<uint32_t> count(Present(nulls, 2));
    ZarnResult r = Checked(g_api.ZarnWiMaxGetNetworkList(device, entries.get(), count.get()));
    if (!device || !entries.get() || !count.get()) {
        return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "GetNetworkList with null");
    }
    if (r != ZARNWIMAX_OK) {
        return Expect(r == ZARNWIMAX_ERR_FAILED && (count.Untouched() || *count <= ZARNWIMAX_MAX_NETWORKS),
                      "failed GetNetworkList");
    }
    Expect(*count >= 1 && *count <= ZARNWIMAX_MAX_NETWORKS, "GetNetworkList's count");
    g_host.names.clear();
    for (uint32_t i = 0; i < *count; ++i) {
        const ZarnNetworkListEntry& e = entries[i];
        Expect(e.StructureSize == sizeof(ZarnNetworkListEntry) && Terminated(e.NspName), "a network list entry");
        Expect(e.RSSI <= 83 && e.CINR <= 63 && (e.NetworkKind == 0 || e.NetworkKind == 3),
               "a network list entry's codes");
        g_host.names.emplace_back(e.NspName);
    }
}

void DoConnectedNsp(bool allowNull) {
    DeviceAndRecord<ZarnConnectedNspInfo> a(allowNull);
    const Heap<ZarnConnectedNspInfo>& info = a.record;
    ZarnResult r = Checked(g_api.ZarnWiMaxGetConnectedNSP(a.device, info.get()));
    if (info.get() && r != ZARNWIMAX_OK) Expect(info.Untouched(), "failed GetConnectedNSP wrote its record");
    if (a.Refused(r, "GetConnectedNSP with null") || r != ZARNWIMAX_OK) return;
    Expect(info->StructureSize == sizeof(ZarnConnectedNspInfo) && Terminated(info->NspName) && info->CurrentFlag == 1 &&
               info->NetworkKind == 3 && info->RSSI <= 83 && info->CINR <= 63,
           "GetConnectedNSP's record");
}

// A text field of the connection parameters: `length` copies of one
// character (the field's whole room: no terminator), then zeros.
template <size_t N>
void FillText(ZarnWChar (&field)[N]) {
    uint8_t length = B();
    size_t n = length == 0xFF ? N : length % N;
    ZarnWChar c = static_cast<ZarnWChar>(B() | 0x20);
    for (size_t i = 0; i < N; ++i) field[i] = i < n ? c : 0;
}

void DoConnectParameters(bool allowNull) {
    DeviceAndRecord<ZarnConnectParameters> a(allowNull);
    if (a.record.get()) {
        ZarnConnectParameters& p = *a.record;
        for (uint32_t* value : {&p.EapValue1, &p.EapSwitch1, &p.EapValue2, &p.EapValue3, &p.EapSwitch2,
                                &p.AutoProvSwitch, &p.EapSwitch3, &p.EapSwitch4, &p.EapSwitch5, &p.EapSwitch6}) {
            uint8_t b = B();
            *value = (b & 0x80) ? U32() : b;
        }
        FillText(p.LoginId);
        FillText(p.EapText1);
        FillText(p.EapText2);
        FillText(p.EapText3);
        FillText(p.EapText4);
        FillText(p.EapText5);
        FillText(p.EapText6);
        FillText(p.EapText7);
        FillText(p.EapText8);
    }
    a.Refused(Checked(g_api.ZarnWiMaxSetConnectParamters(a.device, a.record.get())), "SetConnectParamters with null");
}

void DoProfileList(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    uint32_t capacity = B() % 4;
    ZarnDeviceID* device = Device(nulls, 0);
    Heap<ZarnProfileInfo> profiles(Present(nulls, 1), capacity);
    Heap<uint32_t> count(Present(nulls, 2));
    if (count.get()) *count = capacity;
    ZarnResult r = Checked(g_api.ZarnWiMaxGetProfileList(device, profiles.get(), count.get()));
    if (!device || !profiles.get() || !count.get() || capacity == 0) {
        return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM && (!count.get() || *count == capacity),
                      "GetProfileList without room");
    }
    Expect(r == ZARNWIMAX_OK && *count == 1 && profiles[0].StructureSize == sizeof(ZarnProfileInfo) &&
               profiles[0].ProfileId == 0 && SameText(profiles[0].ProfileName, u"Unnamed Profile"),
           "GetProfileList's profile");
}

void DoSelectProfile(bool allowNull) {
    ZarnDeviceID* device = Device(Nulls(allowNull));
    uint8_t b = B();
    uint32_t profile = (b & 1) ? U32() : b >> 1;
    ZarnResult r = Checked(g_api.ZarnWiMaxSetSelectProfile(device, profile));
    Expect(r == (device && profile ? ZARNWIMAX_OK : ZARNWIMAX_ERR_INVALID_PARAM), "SetSelectProfile result");
}

// An operator name: one the last network list showed, or one of the input's
// (zero-terminated, on the heap at exactly its size).
void DoConnect(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    ZarnDeviceID* device = Device(nulls, 0);
    std::u16string name;
    uint8_t b = B();
    if ((b & 1) == 0 && !g_host.names.empty()) {
        name = g_host.names[B() % g_host.names.size()];
    } else {
        for (size_t n = B() % 140; n > 0; --n) {
            uint8_t c = B();
            name += c == 0xFF ? static_cast<char16_t>(U16()) : static_cast<char16_t>(c);
        }
    }
    Heap<ZarnWChar> text(Present(nulls, 1), name.size() + 1);
    if (text.get()) memcpy(text.get(), name.c_str(), (name.size() + 1) * sizeof(ZarnWChar));
    ZarnResult r = Checked(g_api.ZarnWiMaxConnectToNetwork(device, text.get()));
    if (!device || !text.get()) Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "ConnectToNetwork with null");
}

void DoDisconnect(bool allowNull) {
    ZarnDeviceID* device = Device(Nulls(allowNull));
    ZarnResult r = Checked(g_api.ZarnWiMaxDisconnectFromNetwork(device));
    if (!device) Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "DisconnectFromNetwork with null");
}

void DoLinkStatus(bool allowNull) {
    DeviceAndRecord<ZarnLinkStatusInfo> a(allowNull);
    const Heap<ZarnLinkStatusInfo>& info = a.record;
    ZarnResult r = Checked(g_api.ZarnWiMaxGetLinkStatus(a.device, info.get()));
    if (a.Refused(r, "GetLinkStatus with null")) return;
    if (info->StructureSize == sizeof(ZarnLinkStatusInfo)) {
        Expect(Terminated(info->NapName) && info->TxPower <= 254 && info->TxPower % 2 == 0,
               "GetLinkStatus's base station part");
    }
    if (r == ZARNWIMAX_OK) {
        Expect(Terminated(info->ULMCS) && Terminated(info->DLMCS) && info->RSSI <= 83 && info->CINR <= 63,
               "GetLinkStatus's link part");
    }
}

void DoDeviceInformation(bool allowNull) {
    DeviceAndRecord<ZarnDeviceInfo> a(allowNull);
    const Heap<ZarnDeviceInfo>& info = a.record;
    ZarnResult r = Checked(g_api.ZarnWiMaxGetDeviceInformation(a.device, info.get()));
    if (a.Refused(r, "GetDeviceInformation with null")) return;
    if (info->StructureSize == sizeof(ZarnDeviceInfo)) {
        const ZarnVersionInfo& software = info->Versions[1];
        Expect(software.StructureSize == sizeof(ZarnVersionInfo) && SameText(software.Name, u"software") &&
                   Terminated(software.Version) && Terminated(info->DeviceText) && Terminated(info->ExtraText) &&
                   info->ExtraTextPresent == 1,
               "GetDeviceInformation's identity");
        const ZarnVersionInfo& hardware = info->Versions[0];
        if (hardware.StructureSize == sizeof(ZarnVersionInfo)) {
            Expect(SameText(hardware.Name, u"hardware") && Terminated(hardware.Version),
                   "GetDeviceInformation's hardware entry");
        }
    }
    if (r == ZARNWIMAX_OK) Expect(info->CapabilityCode <= 15, "capability code");
}

void DoStatistics(bool allowNull) {
    DeviceAndRecord<ZarnLinkStatistics> a(allowNull);
    ZarnResult r = Checked(g_api.ZarnWiMaxGetStatistics(a.device, a.record.get()));
    if (a.Refused(r, "GetStatistics with null") || r != ZARNWIMAX_OK) return;
    Expect(a.record->StructureSize == sizeof(ZarnLinkStatistics), "GetStatistics's size");
}

void DoLinkSpeed(bool allowNull) {
    DeviceAndRecord<uint32_t> a(allowNull);
    a.Refused(Checked(g_api.ZarnWiMaxGetLinkSpeed(a.device, a.record.get())), "GetLinkSpeed with null");
}

void DoIpInfo(bool allowNull) {
    DeviceAndRecord<ZarnIPInfo> a(allowNull);
    const Heap<ZarnIPInfo>& ip = a.record;
    ZarnResult r = Checked(g_api.ZarnWiMaxGetIPInfo(a.device, ip.get()));
    if (a.Refused(r, "GetIPInfo with null")) return;
    Expect(r == ZARNWIMAX_OK && Terminated(ip->IpAddress) && Terminated(ip->SubnetMask) && Terminated(ip->Gateway) &&
               Terminated(ip->DhcpServer) && Terminated(ip->ExtraAddress1) && Terminated(ip->ExtraAddress2),
           "GetIPInfo's texts");
}

void DoFxmlVersion(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    Heap<uint8_t> first(Present(nulls, 0)), second(Present(nulls, 1)), third(Present(nulls, 2));
    ZarnResult r = Checked(g_api.ZarnWiMaxGetFXMLVersion(first.get(), second.get(), third.get()));
    bool all = first.get() && second.get() && third.get();
    Expect(r == (all ? ZARNWIMAX_ERR_FAILED : ZARNWIMAX_ERR_INVALID_PARAM), "GetFXMLVersion result");
    Expect((!first.get() || first.Untouched()) && (!second.get() || second.Untouched()) &&
               (!third.get() || third.Untouched()),
           "GetFXMLVersion wrote an argument");
}

constexpr size_t kIsoVersionRoom = 260;

void DoIsoVersion(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    ZarnDeviceID* device = Device(nulls, 0);
    Heap<ZarnWChar> version(Present(nulls, 1), kIsoVersionRoom);
    Heap<uint32_t> code(Present(nulls, 2));
    ZarnResult r = Checked(g_api.ZarnWiMaxGetISOVersion(device, version.get(), code.get()));
    if (!version.get() || !code.get()) return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "GetISOVersion with null");
    if (r == ZARNWIMAX_OK) {
        Expect(*code == 4 && TerminatedWithin(version.get(), kIsoVersionRoom), "GetISOVersion's text and code");
    } else {
        Expect(r == ZARNWIMAX_ERR_NOT_SUPPORTED && version.Untouched() && code.Untouched(), "failed GetISOVersion");
    }
}

void DoAutoProvInfo(bool allowNull) {
    DeviceAndRecord<ZarnAutoProvInfo> a(allowNull);
    const Heap<ZarnAutoProvInfo>& info = a.record;
    ZarnResult r = Checked(g_api.ZarnWiMaxGetAutoProvInfo(a.device, info.get()));
    if (a.Refused(r, "GetAutoProvInfo with null")) return;
    if (r == ZARNWIMAX_OK) {
        Expect(Terminated(info->LoginId), "GetAutoProvInfo's LoginId");
    } else {
        Expect(r == ZARNWIMAX_ERR_FAILED && info.Untouched(), "failed GetAutoProvInfo");
    }
}

void DoRoamingInterface(bool allowNull) {
    DeviceAndRecord<ZarnDeviceRoamingInterface> a(allowNull);
    const Heap<ZarnDeviceRoamingInterface>& info = a.record;
    ZarnResult r = Checked(g_api.ZarnWiMAXGetDeviceRoamingInterface(a.device, info.get()));
    if (a.Refused(r, "GetDeviceRoamingInterface with null")) {
        return Expect(!info.get() || info.Untouched(), "refused GetDeviceRoamingInterface wrote its record");
    }
    Expect(r == ZARNWIMAX_OK && info->StructureSize == sizeof(ZarnDeviceRoamingInterface) &&
               info->InterfaceCode == 4099 && Terminated(info->MacText) && info->MacText[12] == 0 &&
               Terminated(info->IpAddress) && Terminated(info->SubnetMask) && Terminated(info->Gateway) &&
               Terminated(info->ExtraAddress1),
           "GetDeviceRoamingInterface's record");
}

void DoSubscribe(uint8_t kind, bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    ZarnDeviceID* device = Device(nulls, 0);
    bool callback = Present(nulls, 1);
    ZarnResult r = ZARNWIMAX_OK;
    switch (kind) {
        case 0: r = g_api.ZarnWiMaxSubscribeDeviceStatusChange(device, callback ? OnStatusChange : nullptr); break;
        case 1: r = g_api.ZarnWiMaxSubscribeDeviceInsertRemove(device, callback ? OnEventFlag : nullptr); break;
        case 2: r = g_api.ZarnWiMaxSubscribeConnectToNetwork(device, callback ? OnEventFlag : nullptr); break;
        case 3: r = g_api.ZarnWiMaxSubscribeDisconnectToNetwork(device, callback ? OnEventFlag : nullptr); break;
        case 4:
            r = g_api.ZarnWiMaxSubscribeControlPowerManagement(device, callback ? OnPowerManagement : nullptr);
            Expect(r == (device ? ZARNWIMAX_OK : ZARNWIMAX_ERR_INVALID_PARAM), "SubscribeControlPowerManagement");
            return;
        default:
            r = g_api.ZarnWiMaxSDKSubscribeDriverInstallUninstallStatusChange(callback ? OnDriverInstallUninstall
                                                                                       : nullptr);
            Expect(r == ZARNWIMAX_OK, "SDKSubscribeDriverInstallUninstallStatusChange");
            return;
    }
    Checked(r);
    if (!device) return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "subscribing with null");
    if (!callback) return Expect(r == ZARNWIMAX_ERR_FAILED, "subscribing a null callback");
    Expect(r == ZARNWIMAX_OK || r == ZARNWIMAX_ERR_FAILED, "subscribing");
}

void DoUnsubscribe(uint8_t kind, bool allowNull) {
    ZarnDeviceID* device = Device(Nulls(allowNull));
    decltype(g_api.ZarnWiMaxUnsubscribeDeviceStatusChange) unsubscribe[] = {
        g_api.ZarnWiMaxUnsubscribeDeviceStatusChange, g_api.ZarnWiMaxUnsubscribeDeviceInsertRemove,
        g_api.ZarnWiMaxUnsubscribeConnectToNetwork, g_api.ZarnWiMaxUnsubscribeDisconnectToNetwork,
        g_api.ZarnWiMaxUnsubscribeControlPowerManagement};
    ZarnResult r = Checked(unsubscribe[kind % 5](device));
    if (!device) return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "unsubscribing with null");
    Expect(r == ZARNWIMAX_OK || (kind % 5 != 4 && r == ZARNWIMAX_ERR_FAILED), "unsubscribing");
}

void DoDownloadImage(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    ZarnDeviceID* device = Device(nulls, 0);
    Heap<ZarnDownloadImageInfo> info(Present(nulls, 1));
    static const uint32_t kTypes[] = {ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, 0, 2, 13, 15};
    uint8_t b = B();
    uint32_t type = b % 7 < 6 ? kTypes[b % 7] : U32();
    // The path: up to 254 characters, or the whole room without a terminator;
    // one byte a character, or two where the input asks for wide ones.
    uint8_t length = B();
    size_t n = length == 0xFF ? ZARNWIMAX_IMAGE_PATH_MAX : length;
    bool wide = (B() & 1) != 0;
    if (info.get()) {
        info->imageType = type;
        for (size_t i = 0; i < ZARNWIMAX_IMAGE_PATH_MAX; ++i) {
            info->imagePath[i] = i < n ? static_cast<ZarnWChar>(wide ? U16() : B()) : 0;
        }
    }
    ZarnResult r = Checked(g_api.ZarnWiMaxCmdDownloadImage(device, info.get()));
    if (!device || !info.get()) return Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "CmdDownloadImage with null");
    if (type != ZARNWIMAX_IMAGE_TYPE_DOWNLOAD && type != ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA) {
        Expect(r == ZARNWIMAX_OK, "CmdDownloadImage of another type");
    }
}

void DoDownloadProgress(bool allowNull) {
    DeviceAndRecord<ZarnDownloadProgress> a(allowNull);
    a.Refused(Checked(g_api.ZarnWiMaxGetDownloadProgress(a.device, a.record.get())), "GetDownloadProgress with null");
}

void DoWriteCustomData(bool allowNull) {
    uint32_t nulls = Nulls(allowNull);
    ZarnDeviceID* device = Device(nulls, 0);
    Heap<uint8_t> data(Present(nulls, 1), ZARNWIMAX_CUSTOM_DATA_SIZE);
    uint8_t b = B();
    uint32_t second = (b & 1) ? 0 : 7;
    uint32_t fourth = (b & 2) ? 0 : ZARNWIMAX_CUSTOM_DATA_SIZE;
    // The input's bytes first, then zeros, or no zero byte at all.
    size_t n = U16() % (ZARNWIMAX_CUSTOM_DATA_SIZE + 1);
    if (data.get()) {
        g_host.in->Bytes(data.get(), n);
        memset(data.get() + n, (b & 4) ? 0 : 'A', ZARNWIMAX_CUSTOM_DATA_SIZE - n);
    }
    ZarnResult r = Checked(g_api.ZarnWiMaxWriteCustomData(device, second, data.get(), fourth));
    if (!device || !data.get() || !second || !fourth) {
        Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "WriteCustomData with null or zero");
    }
}

void DoMruScanParam(bool) {
    uint8_t b = B();
    uint32_t count = (b & 1) ? U32() : b >> 1;
    uint32_t value = U32();
    ZarnResult r = Checked(g_api.ZarnWiMaxSetMRUScanParam(count, value));
    if (count == 0) Expect(r == ZARNWIMAX_ERR_INVALID_PARAM, "SetMRUScanParam with count 0");
}

void DoStub(bool) {
    StubFn stub = g_api.stubs[B() % g_api.stubs.size()];
    Expect(stub() == ZARNWIMAX_ERR_NOT_SUPPORTED, "a not-supported export");
}

// The host's own record is the host's to change.
void DoPokeDevice(bool) { g_host.device->DeviceIndex = B(); }

enum OpCode : uint8_t {
    kSetLog, kQueryInfo, kInit, kUninit, kOpen, kClose, kCurrentDevice, kListDevice, kDeviceOpen, kDeviceClose,
    kControlPower, kDeviceStatus, kNetworkList, kConnectedNsp, kConnectParameters, kProfileList, kSelectProfile,
    kConnect, kDisconnect, kLinkStatus, kDeviceInformation, kStatistics, kLinkSpeed, kIpInfo, kFxmlVersion,
    kIsoVersion, kAutoProvInfo, kRoamingInterface, kSubscribeStatus, kSubscribeInsertRemove, kSubscribeConnect,
    kSubscribeDisconnect, kSubscribePower, kSubscribeDriver, kUnsubscribeStatus, kUnsubscribeInsertRemove,
    kUnsubscribeConnect, kUnsubscribeDisconnect, kUnsubscribePower, kDownloadImage, kDownloadProgress,
    kWriteCustomData, kMruScanParam, kStub, kPokeDevice, kOpCount
};

void Op(uint8_t which, bool allowNull) {
    switch (which % kOpCount) {
        case kSetLog: return DoSetLog(allowNull);
        case kQueryInfo: return DoQueryInfo(allowNull);
        case kInit: return DoInit(allowNull);
        case kUninit: return DoUninit(allowNull);
        case kOpen: return DoOpen(allowNull);
        case kClose: return DoClose(allowNull);
        case kCurrentDevice: return DoCurrentDevice(allowNull);
        case kListDevice: return DoListDevice(allowNull);
        case kDeviceOpen: return DoDeviceOpen(allowNull);
        case kDeviceClose: return DoDeviceClose(allowNull);
        case kControlPower: return DoControlPower(allowNull);
        case kDeviceStatus: return DoDeviceStatus(allowNull);
        case kNetworkList: return DoNetworkList(allowNull);
        case kConnectedNsp: return DoConnectedNsp(allowNull);
        case kConnectParameters: return DoConnectParameters(allowNull);
        case kProfileList: return DoProfileList(allowNull);
        case kSelectProfile: return DoSelectProfile(allowNull);
        case kConnect: return DoConnect(allowNull);
        case kDisconnect: return DoDisconnect(allowNull);
        case kLinkStatus: return DoLinkStatus(allowNull);
        case kDeviceInformation: return DoDeviceInformation(allowNull);
        case kStatistics: return DoStatistics(allowNull);
        case kLinkSpeed: return DoLinkSpeed(allowNull);
        case kIpInfo: return DoIpInfo(allowNull);
        case kFxmlVersion: return DoFxmlVersion(allowNull);
        case kIsoVersion: return DoIsoVersion(allowNull);
        case kAutoProvInfo: return DoAutoProvInfo(allowNull);
        case kRoamingInterface: return DoRoamingInterface(allowNull);
        case kSubscribeStatus:
        case kSubscribeInsertRemove:
        case kSubscribeConnect:
        case kSubscribeDisconnect:
        case kSubscribePower:
        case kSubscribeDriver: return DoSubscribe(static_cast<uint8_t>(which % kOpCount - kSubscribeStatus), allowNull);
        case kUnsubscribeStatus:
        case kUnsubscribeInsertRemove:
        case kUnsubscribeConnect:
        case kUnsubscribeDisconnect:
        case kUnsubscribePower:
            return DoUnsubscribe(static_cast<uint8_t>(which % kOpCount - kUnsubscribeStatus), allowNull);
        case kDownloadImage: return DoDownloadImage(allowNull);
        case kDownloadProgress: return DoDownloadProgress(allowNull);
        case kWriteCustomData: return DoWriteCustomData(allowNull);
        case kMruScanParam: return DoMruScanParam(allowNull);
        case kStub: return DoStub(allowNull);
        default: return DoPokeDevice(allowNull);
    }
}

// A host's whole session, in order.
const uint8_t kSession[] = {
    kQueryInfo, kInit, kOpen, kSubscribeStatus, kSubscribeInsertRemove, kSubscribeConnect, kSubscribeDisconnect,
    kSubscribePower, kSubscribeDriver, kListDevice, kDeviceOpen, kControlPower, kDeviceStatus, kNetworkList,
    kConnectedNsp, kConnectParameters, kConnect, kLinkStatus, kDeviceInformation, kStatistics, kLinkSpeed, kIpInfo,
    kIsoVersion, kAutoProvInfo, kRoamingInterface, kProfileList, kSelectProfile, kDownloadImage, kDownloadProgress,
    kWriteCustomData, kMruScanParam, kCurrentDevice, kDisconnect, kControlPower, kDeviceClose, kUnsubscribeStatus,
    kUnsubscribeInsertRemove, kUnsubscribeConnect, kUnsubscribeDisconnect, kUnsubscribePower, kClose, kUninit,
};

// The same state for every input: a silent SDK, logging off, the SDK
// initialised and opened (the current-device record), the identity
// forgotten (auto-provisioning off), closed and released.
void Reset() {
    g_api.sdkSetInput(nullptr);
    g_api.ZarnSetLog(0, ZARNWIMAX_LOG_SINK_NONE);
    g_api.ZarnWiMaxSDKUninit();
    ZarnDeviceID record{};
    Expect(g_api.ZarnWiMaxSDKInit(&record, nullptr) == ZARNWIMAX_OK, "reset: SDKInit");
    Expect(g_api.ZarnWiMaxAPIOpen(&record) == ZARNWIMAX_OK, "reset: APIOpen");
    ZarnConnectParameters none{};
    Expect(g_api.ZarnWiMaxSetConnectParamters(&record, &none) == ZARNWIMAX_OK, "reset: SetConnectParamters");
    g_api.ZarnWiMaxAPIClose(&record);
    g_api.ZarnWiMaxSDKUninit();
    Expect(g_api.sdkLiveInstances() == 0, "a vendor instance was never released");

    memset(g_host.device, 0, sizeof *g_host.device);
    g_host.depth = 0;
    g_host.lastOpen = ZARNWIMAX_ERR_FAILED;
    g_host.current = record;
    g_host.openContext = 0;
    g_host.contextChanges.clear();
    g_host.powerDevice = nullptr;
    g_host.names.clear();
}

// The input's first byte sets the log: mostly off (the fast case); else all
// levels into no sink (formatting only), all levels to the debugger output
// (which goes nowhere without ZARN_DEBUG_OUTPUT_FD), or a mask of the input's.
void SetLogging(uint8_t b) {
    switch (b & 7) {
        case 5: g_api.ZarnSetLog(ZARNWIMAX_LOG_MASK_DEFAULT, ZARNWIMAX_LOG_SINK_NONE); break;
        case 6: g_api.ZarnSetLog(ZARNWIMAX_LOG_MASK_DEFAULT, ZARNWIMAX_LOG_SINK_DEBUGGER); break;
        case 7: g_api.ZarnSetLog(b >> 3, ZARNWIMAX_LOG_SINK_NONE); break;
        default: g_api.ZarnSetLog(0, ZARNWIMAX_LOG_SINK_NONE); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The adapter converts texts under the user's locale; a UTF-8 one makes
    // narrow texts multibyte.  No debugger-output descriptor: lines are
    // formatted and delivered nowhere.
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("ZARN_DEBUG_OUTPUT_FD");

    std::string directory = hostkit::ProgramDirectory();
    // The SDK stays loaded for the whole run: the adapter's own loading and
    // unloading of it then only counts references.
    static hostkit::Library sdk(hostkit::JoinPath(directory, hostkit::kVendorFile));
    static hostkit::Library adapter(hostkit::JoinPath(directory, hostkit::kAdapterFile));
    if (!sdk.IsOpen() || !adapter.IsOpen()) {
        fprintf(stderr, "host: %s%s\n", sdk.Error().c_str(), adapter.Error().c_str());
        abort();
    }
#define FUZZ_BIND(name) g_api.name = reinterpret_cast<decltype(g_api.name)>(Bind(adapter, #name));
    ZARN_TYPED_EXPORTS(FUZZ_BIND)
#undef FUZZ_BIND
    g_api.ZarnWiMaxSetMRUScanParam =
        reinterpret_cast<ZarnSetMRUScanParamFn>(Bind(adapter, ZARNWIMAX_MRU_SCAN_PARAM_EXPORT));
#define FUZZ_BIND_STUB(name) g_api.stubs.push_back(reinterpret_cast<StubFn>(Bind(adapter, #name)));
    ZARNWIMAX_NOT_SUPPORTED_EXPORTS(FUZZ_BIND_STUB)
#undef FUZZ_BIND_STUB
    g_api.sdkSetInput = reinterpret_cast<FuzzSdkSetInputFn>(Bind(sdk, FUZZ_SDK_SET_INPUT));
    g_api.sdkEventsInFlight = reinterpret_cast<FuzzSdkEventsInFlightFn>(Bind(sdk, FUZZ_SDK_EVENTS_IN_FLIGHT));
    g_api.sdkEventsFired = reinterpret_cast<FuzzSdkEventsFiredFn>(Bind(sdk, FUZZ_SDK_EVENTS_FIRED));
    g_api.sdkLiveInstances = reinterpret_cast<FuzzSdkLiveInstancesFn>(Bind(sdk, FUZZ_SDK_LIVE_INSTANCES));
    g_host.device = static_cast<ZarnDeviceID*>(malloc(sizeof(ZarnDeviceID)));
    Reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Stream in(data, size);
    g_host.in = &in;
    g_api.sdkSetInput(&in);
    SetLogging(in.Byte());
    for (uint8_t op : kSession) Op(op, /*allowNull=*/false);
    while (!in.Empty()) Op(in.Byte(), /*allowNull=*/true);
    Reset();
    g_host.in = nullptr;
    return 0;
}
