// The fuzzing vendor SDK (MTKWimaxSDK.so of the fuzz build): every CMAPI_
// function the adapter calls, ZarnCreateInterface and the instance.  Each
// answers from the fuzzer's input: its result and every byte of every record
// it fills, whether the instance is created and initialised, and which events
// it fires from inside the call (through the relays registered now, or
// through those registered before and since cancelled).  It checks what the
// adapter hands it against the vendor interface and aborts on a violation,
// so that the fuzzer reports it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "fuzz_sdk_control.h"
#include "vendor_sdk.h"

#define FUZZ_SDK_API extern "C" __attribute__((visibility("default")))

// The SDK's functions, declared from the adapter's own list: a definition
// below whose type differs from it does not compile.
#define FUZZ_DECLARE_VENDOR_FUNCTION(function, result, parameters) FUZZ_SDK_API result VENDOR_CALL function parameters;
ZARN_VENDOR_FUNCTIONS(FUZZ_DECLARE_VENDOR_FUNCTION)
#undef FUZZ_DECLARE_VENDOR_FUNCTION

namespace {

fuzz::Stream* g_input = nullptr;

[[noreturn]] void Violation(const char* function, const char* what) {
    fprintf(stderr, "fuzzing SDK: %s: %s\n", function, what);
    abort();
}

void Require(bool ok, const char* function, const char* what) {
    if (!ok) Violation(function, what);
}

// Quiet (no input): every read is zero.
uint8_t Byte() { return g_input ? g_input->Byte() : 0; }
uint32_t U32() { return g_input ? g_input->U32() : 0; }
void Fill(void* record, size_t size) {
    if (g_input) {
        g_input->Bytes(record, size);
    } else {
        memset(record, 0, size);
    }
}

// Reads every byte of a block the vendor reads, so that a block shorter than
// the interface says is reported by the address sanitizer.
void ReadAll(const void* block, size_t size) {
    const volatile uint8_t* bytes = static_cast<const volatile uint8_t*>(block);
    uint8_t sum = 0;
    for (size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    (void)sum;
}

bool AllZero(const void* record, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i]) return false;
    }
    return true;
}

template <typename Ch, size_t N>
bool Terminated(const Ch (&text)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (text[i] == 0) return true;
    }
    return false;
}

// ---- The instance -----------------------------------------------------------

// Instances alive, and those whose Init succeeded and that have not been
// ended: the CMAPI_ functions are called only while one is.
int g_liveInstances = 0;
int g_initialisedInstances = 0;
int g_initCallsInProgress = 0;

void FireEvents(uint8_t control, const char* function);

class FuzzCommon final : public IZarnCommonForMTK {
public:
    void Reserved0() override { Violation("IZarnCommonForMTK", "slot 0 is never called"); }
    void Reserved2() override { Violation("IZarnCommonForMTK", "slot 2 is never called"); }

    // Init's answer: 0 from the input stands for success (1), 1 for failure
    // (0); any other value is returned as it is (non-zero: success).
    int Init() override {
        Require(stage_ == Stage::Created, "IZarnCommonForMTK::Init", "called twice");
        ++g_initCallsInProgress;
        FireEvents(Byte(), "IZarnCommonForMTK::Init");
        --g_initCallsInProgress;
        int32_t value = static_cast<int32_t>(U32());
        int result = value == 0 ? 1 : value == 1 ? 0 : value;
        stage_ = result != 0 ? Stage::Initialised : Stage::InitFailed;
        if (result != 0) ++g_initialisedInstances;
        return result;
    }

    void Uninit() override {
        Require(stage_ == Stage::Initialised || stage_ == Stage::InitFailed, "IZarnCommonForMTK::Uninit",
                "called without Init, or twice");
        if (stage_ == Stage::Initialised) --g_initialisedInstances;
        stage_ = Stage::Ended;
    }

    // Ends the instance, which must have been uninitialised first.
    void Release() override {
        Require(stage_ == Stage::Ended, "IZarnCommonForMTK::Release", "called before Uninit");
        --g_liveInstances;
        delete this;
    }

private:
    enum class Stage { Created, Initialised, InitFailed, Ended };
    Stage stage_ = Stage::Created;
};

// ---- Events -------------------------------------------------------------------

enum EventKind { kStatusChange, kDeviceChange, kNetworkConnect, kNetworkDisconnect, kEventKinds };

// The relay registered for each kind now, and the last one ever registered
// (kept when the adapter cancels, so that the input can fire it late).
void* g_relays[kEventKinds];
void* g_lastRelays[kEventKinds];

constexpr int kMaxEventDepth = 4;
constexpr int kEventsPerInput = 64;
uint32_t g_eventDevices[kMaxEventDepth];
uint32_t g_eventSerials[kMaxEventDepth];
uint32_t g_eventsFired = 0;
int g_eventDepth = 0;
int g_eventsLeft = kEventsPerInput;

// One event, read from the input: its kind and relay, the device index (0,
// or four bytes of input up to 0xFFFFFFFF) and its record (or none).
void FireEvent() {
    uint8_t e = Byte();
    int kind = e & 3;
    bool cancelled = (e & 4) != 0;
    bool withoutRecord = (e & 8) != 0;
    uint32_t device = (e & 0x10) ? U32() : 0;
    void* relay = cancelled ? g_lastRelays[kind] : g_relays[kind];
    if (!relay) return;
    g_eventSerials[g_eventDepth] = ++g_eventsFired;
    g_eventDevices[g_eventDepth++] = device;
    switch (kind) {
        case kStatusChange: {
            // Exactly the record's size, on the heap.
            auto* record = static_cast<VendorStatusEvent*>(malloc(sizeof(VendorStatusEvent)));
            Fill(record, sizeof *record);
            reinterpret_cast<VendorStatusRelay>(relay)(device, withoutRecord ? nullptr : record);
            free(record);
            break;
        }
        case kDeviceChange: {
            auto* value = static_cast<uint32_t*>(malloc(sizeof(uint32_t)));
            Fill(value, sizeof *value);
            reinterpret_cast<VendorDeviceRelay>(relay)(device, withoutRecord ? nullptr : value);
            free(value);
            break;
        }
        default:
            reinterpret_cast<VendorNetworkRelay>(relay)(device);
            break;
    }
    --g_eventDepth;
}

// The low two bits of a call's control byte: how many events to fire, on
// the calling thread, before the call answers.
void FireEvents(uint8_t control, const char* function) {
    (void)function;
    for (int n = control & 3; n > 0; --n) {
        if (g_eventDepth >= kMaxEventDepth || g_eventsLeft <= 0) return;
        --g_eventsLeft;
        FireEvent();
    }
}

// ---- One CMAPI_ call --------------------------------------------------------------

// The vendor results an input can choose, besides any raw 32-bit value.
const int32_t kResults[] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 16, 17, -1, INT32_MIN, INT32_MAX};
constexpr uint32_t kResultChoices = sizeof kResults / sizeof kResults[0];

// The entry of every CMAPI_ function: checks that an initialised instance
// exists, reads the call's control byte and fires its events.  Bit 2 of the
// control byte leaves the call's records as the adapter handed them; bit 3
// takes the result from the input (else 0).
class Call {
public:
    explicit Call(const char* function) : function_(function) {
        Require(g_initialisedInstances > 0 || g_initCallsInProgress > 0,
                "called while no vendor instance is initialised");
        control_ = Byte();
        FireEvents(control_, function);
    }

    const char* Name() const { return function_; }
    void Require(bool ok, const char* what) const { ::Require(ok, function_, what); }
    void RequireDevice(int32_t device) const { Require(device == 0, "device index is not 0"); }

    template <typename Record>
    void FillRecord(Record* record) const {
        Require(record != nullptr, "null record");
        Require(AllZero(record, sizeof *record), "record not zero-filled");
        if (!(control_ & 4)) Fill(record, sizeof *record);
    }
    void FillBlock(void* block, size_t size) const {
        if (!(control_ & 4)) Fill(block, size);
    }

    int32_t Result() const {
        if (!(control_ & 8)) return 0;
        uint32_t choice = Byte() % (kResultChoices + 1);
        return choice < kResultChoices ? kResults[choice] : static_cast<int32_t>(U32());
    }

private:
    const char* function_;
    uint8_t control_ = 0;
};

template <typename Record>
int32_t AnswerRecord(const char* function, int32_t device, Record* record) {
    Call call(function);
    call.RequireDevice(device);
    call.FillRecord(record);
    return call.Result();
}

// The BSIDs of the last network list the adapter received, for the connect
// request to be checked against.
uint8_t g_listedBsids[VENDOR_MAX_BS][6];
int g_listedCount = 0;

int32_t Register(const char* function, EventKind kind, void* relay, uint32_t reserved) {
    Call call(function);
    call.Require(reserved == 0, "second argument is not 0");
    // The adapter has one relay per kind.
    call.Require(!relay || !g_lastRelays[kind] || relay == g_lastRelays[kind], "a different relay for the kind");
    int32_t result = call.Result();
    if (result == 0) {
        g_relays[kind] = relay;
        if (relay) g_lastRelays[kind] = relay;
    }
    return result;
}

}  // namespace

// ---- Control interface ----------------------------------------------------------------

FUZZ_SDK_API void FuzzSdkSetInput(fuzz::Stream* stream) {
    g_input = stream;
    memset(g_relays, 0, sizeof g_relays);
    memset(g_lastRelays, 0, sizeof g_lastRelays);
    g_eventDepth = 0;
    g_eventsFired = 0;
    g_eventsLeft = kEventsPerInput;
    g_listedCount = 0;
}

FUZZ_SDK_API int FuzzSdkEventsInFlight(uint32_t* deviceIndex, uint32_t* serial) {
    if (deviceIndex) *deviceIndex = g_eventDepth > 0 ? g_eventDevices[g_eventDepth - 1] : 0;
    if (serial) *serial = g_eventDepth > 0 ? g_eventSerials[g_eventDepth - 1] : 0;
    return g_eventDepth;
}

FUZZ_SDK_API uint32_t FuzzSdkEventsFired(void) { return g_eventsFired; }

FUZZ_SDK_API int FuzzSdkLiveInstances(void) { return g_liveInstances; }

// ---- The instance and the SDK's lifecycle ---------------------------------------------

// The control byte's bit 0 makes it answer null.
FUZZ_SDK_API IZarnCommonForMTK* ZarnCreateInterface(const char* name) {
    Require(name != nullptr, "ZarnCreateInterface", "null name");
    Require(strnlen(name, 64) < 64 && strcmp(name, VENDOR_INTERFACE_NAME) == 0, "ZarnCreateInterface",
            "not the interface name IZarnCommonForMTK");
    if (Byte() & 1) return nullptr;
    ++g_liveInstances;
    return new FuzzCommon;
}

// The version's lowest byte is the major, the next the minor.
FUZZ_SDK_API int32_t CMAPI_GetVersion() {
    Call call("CMAPI_GetVersion");
    return static_cast<int32_t>(U32());
}

FUZZ_SDK_API int32_t CMAPI_Open() { return Call("CMAPI_Open").Result(); }
FUZZ_SDK_API int32_t CMAPI_Close() { return Call("CMAPI_Close").Result(); }

// ---- Device control ----------------------------------------------------------------

// The buffer is a 32-bit count and 100-byte entries: 100 x capacity + 4
// bytes, the whole of which the vendor may write.
FUZZ_SDK_API int32_t CMAPI_GetDeviceList(void* buffer, uint32_t size, uint32_t* reserved) {
    Call call("CMAPI_GetDeviceList");
    call.Require(buffer != nullptr, "null buffer");
    call.Require(size >= 4 && (size - 4) % sizeof(VendorDeviceListEntry) == 0, "size is not 100 x capacity + 4");
    call.Require((size - 4) / sizeof(VendorDeviceListEntry) <= 65536, "capacity above 65536 entries");
    call.Require(reserved != nullptr && *reserved == 0, "third argument is not a zeroed word");
    call.FillBlock(buffer, size);
    return call.Result();
}

FUZZ_SDK_API int32_t CMAPI_OpenDevice(int32_t device) {
    Call call("CMAPI_OpenDevice");
    call.RequireDevice(device);
    return call.Result();
}

FUZZ_SDK_API int32_t CMAPI_CloseDevice(int32_t device) {
    Call call("CMAPI_CloseDevice");
    call.RequireDevice(device);
    return call.Result();
}

FUZZ_SDK_API int32_t CMAPI_PowerControl(int32_t device, int32_t state) {
    Call call("CMAPI_PowerControl");
    call.RequireDevice(device);
    call.Require(state == 0 || state == 1 || state == -1, "state is not 0, 1 or -1");
    return call.Result();
}

// Exports ask for device 0; a relay asks for the device of its event.
FUZZ_SDK_API int32_t CMAPI_GetDeviceStatusEx(uint32_t device, VendorDeviceStatus* status) {
    Call call("CMAPI_GetDeviceStatusEx");
    uint32_t eventDevice = 0;
    bool inEvent = FuzzSdkEventsInFlight(&eventDevice, nullptr) > 0;
    call.Require(device == 0 || (inEvent && device == eventDevice), "device index is neither 0 nor the event's");
    call.FillRecord(status);
    return call.Result();
}

// ---- Network list, connection, authentication ----------------------------------------

FUZZ_SDK_API int32_t CMAPI_GetNetworkList(int32_t device, VendorNetworkList* list, uint32_t size) {
    Call call("CMAPI_GetNetworkList");
    call.RequireDevice(device);
    call.Require(list != nullptr, "null list");
    call.Require(size == sizeof(VendorNetworkList), "size is not 564");
    call.FillBlock(list, size);
    // What the adapter will read: at most the 20 records the buffer holds.
    int32_t number = list->BsNumber;
    g_listedCount = number < 0 ? 0 : number > VENDOR_MAX_BS ? VENDOR_MAX_BS : number;
    for (int i = 0; i < g_listedCount; ++i) memcpy(g_listedBsids[i], list->BaseStations[i].BSID, 6);
    return call.Result();
}

// The request names a base station of the list the adapter fetched last.
FUZZ_SDK_API int32_t CMAPI_ConnectToNetwork(int32_t device, const VendorConnectRequest* request) {
    Call call("CMAPI_ConnectToNetwork");
    call.RequireDevice(device);
    call.Require(request != nullptr, "null request");
    call.Require(request->RequestType == 1, "RequestType is not 1");
    call.Require(request->Zero[0] == 0 && request->Zero[1] == 0, "bytes 10 and 11 are not 0");
    call.Require(request->RequestParam == 0, "RequestParam is not 0");
    bool listed = false;
    for (int i = 0; i < g_listedCount && !listed; ++i) listed = memcmp(g_listedBsids[i], request->BSID, 6) == 0;
    call.Require(listed, "BSID is not one of the listed base stations");
    return call.Result();
}

FUZZ_SDK_API int32_t CMAPI_Disconnect(int32_t device) {
    Call call("CMAPI_Disconnect");
    call.RequireDevice(device);
    return call.Result();
}

// Switches are one byte 0 or 1, the filler bytes 0, every text terminated
// within its field.
FUZZ_SDK_API int32_t CMAPI_SetEAPParameters(int32_t device, const VendorEapParameters* p) {
    Call call("CMAPI_SetEAPParameters");
    call.RequireDevice(device);
    call.Require(p != nullptr, "null parameters");
    ReadAll(p, sizeof *p);
    for (uint8_t flag : {p->EapSwitch1, p->EapSwitch2, p->AutoProvSwitch, p->EapSwitch3, p->EapSwitch4, p->EapSwitch5,
                         p->EapSwitch6}) {
        call.Require(flag <= 1, "a switch is neither 0 nor 1");
    }
    call.Require(AllZero(p->Zero1, sizeof p->Zero1) && p->Zero2 == 0 && p->Zero3 == 0, "filler bytes are not 0");
    call.Require(Terminated(p->LoginId) && Terminated(p->EapText1) && Terminated(p->EapText2) &&
                     Terminated(p->EapText3) && Terminated(p->EapText4) && Terminated(p->EapText5) &&
                     Terminated(p->EapText6) && Terminated(p->EapText7) && Terminated(p->EapText8),
                 "a text is not terminated within its field");
    return call.Result();
}

// ---- Records: the serving station, the link, the device -------------------------------

// A CMAPI_ function (device 0, one zero-filled record) that fills its record.
#define FUZZ_RECORD_FUNCTION(name, Record) \
    FUZZ_SDK_API int32_t name(int32_t device, Record* record) { return AnswerRecord(#name, device, record); }

FUZZ_RECORD_FUNCTION(CMAPI_GetBSInformation, VendorBSInfo)
FUZZ_RECORD_FUNCTION(CMAPI_GetLinkStatus, VendorLinkStatus)
FUZZ_RECORD_FUNCTION(CMAPI_GetLinkStatistics, VendorLinkStatistics)
FUZZ_RECORD_FUNCTION(CMAPI_GetDeviceInformation, VendorDeviceInfo)
FUZZ_RECORD_FUNCTION(CMAPI_GetDeviceCapability, VendorDeviceCapability)
FUZZ_RECORD_FUNCTION(CMAPI_GetConfigInformation, VendorConfigInfo)
FUZZ_RECORD_FUNCTION(CMAPI_GetAutoProvInfo, ZarnAutoProvInfo)
FUZZ_RECORD_FUNCTION(CMAPI_GetDownloadProgress, ZarnDownloadProgress)
FUZZ_RECORD_FUNCTION(CMAPI_GetDeviceStatus, uint32_t)

// ---- Maintenance -----------------------------------------------------------------

// The narrow path is terminated within the 260 bytes the interface gives it.
FUZZ_SDK_API int32_t CMAPI_DownloadImage(int32_t device, const char* path) {
    Call call("CMAPI_DownloadImage");
    call.RequireDevice(device);
    call.Require(path != nullptr, "null path");
    call.Require(strnlen(path, 260) < 260, "path not terminated within 260 bytes");
    return call.Result();
}

// The device reads the whole 10240-byte block.
FUZZ_SDK_API int32_t CMAPI_WriteCustomData(int32_t device, uint32_t offset, const void* data, uint32_t size) {
    Call call("CMAPI_WriteCustomData");
    call.RequireDevice(device);
    call.Require(offset == CUSTOM_DATA_OFFSET, "offset is not 219088");
    call.Require(size == CUSTOM_DATA_SIZE, "size is not 10240");
    call.Require(data != nullptr, "null data");
    ReadAll(data, CUSTOM_DATA_SIZE);
    return call.Result();
}

// The adapter refuses a zero count itself.
FUZZ_SDK_API int32_t CMAPI_SetMRUScanParam(uint32_t count, uint32_t value) {
    Call call("CMAPI_SetMRUScanParam");
    (void)value;
    call.Require(count != 0, "MRU list count 0");
    return call.Result();
}

// ---- Event registration ------------------------------------------------------------

FUZZ_SDK_API int32_t CMAPI_RegisterStatusChange(VendorStatusRelay relay, uint32_t reserved) {
    return Register("CMAPI_RegisterStatusChange", kStatusChange, reinterpret_cast<void*>(relay), reserved);
}
FUZZ_SDK_API int32_t CMAPI_RegisterDeviceChange(VendorDeviceRelay relay, uint32_t reserved) {
    return Register("CMAPI_RegisterDeviceChange", kDeviceChange, reinterpret_cast<void*>(relay), reserved);
}
FUZZ_SDK_API int32_t CMAPI_RegisterNetworkConnect(VendorNetworkRelay relay, uint32_t reserved) {
    return Register("CMAPI_RegisterNetworkConnect", kNetworkConnect, reinterpret_cast<void*>(relay), reserved);
}
FUZZ_SDK_API int32_t CMAPI_RegisterNetworkDisconnect(VendorNetworkRelay relay, uint32_t reserved) {
    return Register("CMAPI_RegisterNetworkDisconnect", kNetworkDisconnect, reinterpret_cast<void*>(relay),
                    reserved);
}
