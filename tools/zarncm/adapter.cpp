/*
 * Loads the adapter library, takes it through its opening stages and records the events it
 * reports. Adapter::Load fills a table of function pointers and notes absent exports, which
 * Require turns into a Failure before a stage calls one. Host::Ensure climbs from kNone towards
 * kRadio, running just the stages not yet reached, and TearDown undoes them in reverse. Subscribe
 * registers callbacks that push into EventHub, a mutex-guarded store shared by the thread
 * delivering events and the threads that read or wait for them.
 */
#include "adapter.h"

#include <algorithm>

#include "format.h"

namespace zarncm {

namespace {

// How the interface names the export that is bound by its decorated name.
constexpr const char* kMruScanParamName = "ZarnWiMaxSetMRUScanParam";

// What ZarnWiMaxAPIOpen is given as the host's own value.
constexpr uint32_t kHostContext = 0x5A434D31;  // "ZCM1"

// Both the size of the list handed to the adapter and the capacity it is told.
constexpr uint32_t kMaxDevices = 16;

}  // namespace

void Adapter::Load(const std::string& directory) {
    directory_ = directory;
    path_ = hostkit::JoinPath(directory, hostkit::kAdapterFile);
    if (!hostkit::FileExists(path_)) {
        throw Failure(kExitAdapter, "no adapter in " + directory + " (" + hostkit::kAdapterFile + " not found)");
    }
    // Opened before the adapter and held in vendor_, where the destructor later looks for
    // SimShutdown.
    std::string vendorPath = hostkit::JoinPath(directory, hostkit::kVendorFile);
    // A vendor library that does not load is the adapter's to report.
    if (hostkit::FileExists(vendorPath)) vendor_.Open(vendorPath);
    if (!library_.Open(path_)) throw Failure(kExitAdapter, "cannot load the adapter: " + library_.Error());

    // The slot's own type gives the cast, so each pointer gets the signature of its table member.
    // Symbol and name are separate because one export is looked up by its decorated name but
    // reported under its plain one, the spelling that Has and Require compare with.
    auto bind = [this](auto& function, const char* symbol, const char* name) {
        function = library_.Bind<std::remove_reference_t<decltype(function)>>(symbol);
        ++exportCount_;
        if (!function) missing_.push_back(name);
    };
#define ZARNCM_BIND(name) bind(api_.name, #name, #name);
    ZARN_TYPED_EXPORTS(ZARNCM_BIND)
#undef ZARNCM_BIND
    bind(api_.ZarnWiMaxSetMRUScanParam, ZARNWIMAX_MRU_SCAN_PARAM_EXPORT, kMruScanParamName);
    // The exports this adapter answers as not supported: bound only to
    // tell whether the adapter has them.
    auto bindName = [this](const char* name) {
        ++exportCount_;
        if (!library_.Symbol(name)) missing_.push_back(name);
    };
#define ZARNCM_BIND_NAME(name) bindName(#name);
    ZARNWIMAX_NOT_SUPPORTED_EXPORTS(ZARNCM_BIND_NAME)
#undef ZARNCM_BIND_NAME
}

// SimShutdown runs while both libraries are still loaded, and is skipped if the vendor library
// lacks it. The adapter is then unloaded ahead of the vendor library.
Adapter::~Adapter() {
    if (vendor_.IsOpen()) {
        auto shutdown = vendor_.Bind<void (*)()>("SimShutdown");
        if (shutdown) shutdown();
    }
    library_.Close();
    vendor_.Close();
}

bool Adapter::Has(const std::string& name) const {
    // Only failed lookups are recorded, so a name that Load never tried counts as present. Callers
    // must use the exact spelling Load reports.
    return std::find(missing_.begin(), missing_.end(), name) == missing_.end();
}

void Adapter::Require(const std::vector<std::string>& names) const {
    // Absent names are gathered first, so that one message lists them all. An empty request
    // passes.
    std::vector<std::string> absent;
    for (const std::string& name : names) {
        if (!Has(name)) absent.push_back(name);
    }
    if (!absent.empty()) throw Failure(kExitAdapter, "the adapter does not export " + ListText(absent));
}

// ---- Events ------------------------------------------------------------------

double Elapsed() {
    // Time runs from the first call, which itself returns nearly zero. The steady clock keeps
    // later values from going backwards when the system time is changed.
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char* EventKindName(EventRecord::Kind kind) {
    switch (kind) {
        case EventRecord::kStatus: return "status";
        case EventRecord::kInsertRemove: return "insert-remove";
        case EventRecord::kConnect: return "connect";
        case EventRecord::kDisconnect: return "disconnect";
    }
    // Reached only by a value outside the four kinds. With no default label, a compiler that
    // checks enum switches can point out a new kind without a case.
    return "unknown";
}

std::string EventText(const EventRecord& event) {
    std::string value = std::to_string(event.value);
    switch (event.kind) {
        case EventRecord::kStatus:
            return "device status " + StatusName(event.value) + " (" + value + "), detail " +
                   std::to_string(event.detail);
        case EventRecord::kInsertRemove: return "device inserted or removed, flag " + value;
        case EventRecord::kConnect:
            // Just the value 1 means that the link is not up; a result of 0 gives "network
            // connect, result 0 (link up)". For a disconnect, 1 is the value that confirms the
            // link is down.
            return "network connect, result " + value + (event.value == 1 ? " (link not up)" : " (link up)");
        case EventRecord::kDisconnect:
            return "network disconnect, result " + value +
                   (event.value == 1 ? " (link down)" : " (link still up or its state unknown)");
    }
    return "event";
}

EventHub& EventHub::Get() {
    static EventHub hub;
    return hub;
}

// A Push already under way on another thread may still call the previous listener after this
// returns, so whatever that listener refers to must live on until then.
void EventHub::SetListener(std::function<void(const EventRecord&)> listener) {
    std::lock_guard<std::mutex> guard(mutex_);
    listener_ = std::move(listener);
}

void EventHub::Push(EventRecord event) {
    std::function<void(const EventRecord&)> listener;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.push_back(event);
        // Events are numbered from the first one ever pushed, and the oldest kept has number
        // dropped_. Raising dropped_ with each removal keeps those numbers valid: with 3 dropped
        // and 5 kept, the store holds numbers 3 to 7.
        if (events_.size() > kKept) {
            events_.pop_front();
            ++dropped_;
        }
        // Copied under the lock but called after its release, so a listener can query the hub
        // without deadlock.
        listener = listener_;
    }
    changed_.notify_all();
    if (listener) listener(event);
}

size_t EventHub::Count() {
    std::lock_guard<std::mutex> guard(mutex_);
    // Counts removed events too, so it never falls and can serve as the starting mark for Since
    // and WaitFor.
    return dropped_ + events_.size();
}

size_t EventHub::Kept() {
    std::lock_guard<std::mutex> guard(mutex_);
    return events_.size();
}

size_t EventHub::Dropped() {
    std::lock_guard<std::mutex> guard(mutex_);
    return dropped_;
}

std::vector<EventRecord> EventHub::Since(size_t first, size_t* next) {
    std::lock_guard<std::mutex> guard(mutex_);
    // Taken under the same lock as the copy, so an event pushed in between cannot be lost or
    // returned twice when the caller passes this number as the next `first`. With 3 dropped and 5
    // kept it is 8.
    if (next) *next = dropped_ + events_.size();
    size_t index = IndexOf(first);
    if (index >= events_.size()) return {};
    return std::vector<EventRecord>(events_.begin() + static_cast<std::ptrdiff_t>(index), events_.end());
}

// Matches events already stored from `first` on, as well as new ones. Take Count before starting
// an action and pass it here, and an event arriving before the wait begins is still found. A null
// `value` accepts any value of that kind.
bool EventHub::WaitFor(EventRecord::Kind kind, size_t first, std::chrono::milliseconds timeout,
                       const uint32_t* value) {
    std::unique_lock<std::mutex> guard(mutex_);
    return changed_.wait_for(guard, timeout, [&] {
        // The position is worked out again on each wake-up, since removals shift the stored events
        // while the thread sleeps.
        for (size_t i = IndexOf(first); i < events_.size(); ++i) {
            if (events_[i].kind == kind && (!value || events_[i].value == *value)) return true;
        }
        return false;
    });
}

namespace {

// The host callbacks: each hands its event to the hub.  They run on the
// vendor SDK's thread and must not throw.
void Deliver(EventRecord::Kind kind, uint32_t value, uint32_t detail) {
    // Storing can fail for lack of memory and a listener can throw; neither may unwind into the
    // library that made the callback. If the listener threw, the event is already stored.
    try {
        EventRecord event;
        event.kind = kind;
        event.value = value;
        event.detail = detail;
        event.seconds = Elapsed();
        EventHub::Get().Push(event);
    } catch (...) {
    }
}

void ZARNWIMAX_CALL OnStatus(ZarnDeviceID*, uint32_t status, uint32_t, uint32_t detail) {
    Deliver(EventRecord::kStatus, status, detail);
}
void ZARNWIMAX_CALL OnInsertRemove(ZarnDeviceID*, uint32_t flag) { Deliver(EventRecord::kInsertRemove, flag, 0); }
void ZARNWIMAX_CALL OnConnect(ZarnDeviceID*, uint32_t result) { Deliver(EventRecord::kConnect, result, 0); }
void ZARNWIMAX_CALL OnDisconnect(ZarnDeviceID*, uint32_t result) { Deliver(EventRecord::kDisconnect, result, 0); }

}  // namespace

// ---- Host ----------------------------------------------------------------------

std::string CallFailed(const char* exportName, ZarnResult result) {
    return std::string(exportName) + " answered " + Named(result);
}

void Host::Check(ZarnResult result, const char* exportName) {
    if (result == ZARNWIMAX_OK) return;
    std::string message = CallFailed(exportName, result);
    // Only a failure before the SDK stage was reached gets the hint about the vendor library.
    if (level_ == Level::kNone &&
        !hostkit::FileExists(hostkit::JoinPath(adapter_.Directory(), hostkit::kVendorFile))) {
        message += std::string(" (no ") + hostkit::kVendorFile + " beside the adapter)";
    }
    throw Failure(kExitFailed, message);
}

ZarnResult Host::Init() {
    adapter_.Require({"ZarnWiMaxSDKInit"});
    ZarnResult result = api().ZarnWiMaxSDKInit(&reserved_, nullptr);
    // A failed initialisation still holds what it allocated until
    // ZarnWiMaxSDKUninit.
    initialised_ = true;
    // A failed start leaves level_ at kNone with initialised_ true, which is why TearDown decides
    // on Uninit by the flag and not by the level.
    if (result == ZARNWIMAX_OK) level_ = Level::kSdk;
    return result;
}

ZarnResult Host::OpenApi() {
    adapter_.Require({"ZarnWiMaxAPIOpen"});
    // Starts from an empty record so that nothing from an earlier session is passed on.
    device_ = ZarnDeviceID{};
    device_.HostContext = kHostContext;
    ZarnResult result = api().ZarnWiMaxAPIOpen(&device_);
    if (result == ZARNWIMAX_OK) level_ = Level::kApi;
    return result;
}

ZarnResult Host::ListDevices(std::vector<ZarnDeviceListEntry>& devices) {
    adapter_.Require({"ZarnWiMaxGetListDevice"});
    std::vector<ZarnDeviceListEntry> list(kMaxDevices);
    // Capacity on the way in, number of devices on the way out. An answer of 20 is cut to 16
    // entries, and a failed call leaves none.
    uint32_t count = kMaxDevices;
    ZarnResult result = api().ZarnWiMaxGetListDevice(&device_, list.data(), &count);
    list.resize(result == ZARNWIMAX_OK ? std::min(count, kMaxDevices) : 0);
    devices = list;
    for (const ZarnDeviceListEntry& entry : devices) {
        // The name is stored only for the entry matching the current device index; without a match
        // the earlier name stays. The field's size in units bounds the read if it has no
        // terminator.
        if (entry.DeviceIndex == device_.DeviceIndex) {
            deviceName_ = hostkit::Utf8(entry.DeviceName, sizeof entry.DeviceName / sizeof entry.DeviceName[0]);
            break;
        }
    }
    return result;
}

ZarnResult Host::OpenDevice() {
    adapter_.Require({"ZarnWiMaxDeviceOpen"});
    ZarnResult result = api().ZarnWiMaxDeviceOpen(&device_);
    if (result == ZARNWIMAX_OK) {
        deviceOpen_ = true;
        level_ = Level::kDevice;
    }
    return result;
}

ZarnResult Host::PowerOn() {
    adapter_.Require({"ZarnWiMaxControlPower"});
    ZarnResult result = api().ZarnWiMaxControlPower(&device_, 1);
    if (result == ZARNWIMAX_OK) level_ = Level::kRadio;
    return result;
}

ZarnResult Host::CloseDevice() {
    adapter_.Require({"ZarnWiMaxDeviceClose"});
    // State is lowered before the call, whatever its result, so TearDown does not repeat a close
    // that failed. std::min keeps a lower level as it is: kRadio drops to kApi, while kNone stays.
    deviceOpen_ = false;
    level_ = std::min(level_, Level::kApi);
    return api().ZarnWiMaxDeviceClose(&device_);
}

ZarnResult Host::CloseApi() {
    adapter_.Require({"ZarnWiMaxAPIClose"});
    level_ = std::min(level_, Level::kSdk);
    return api().ZarnWiMaxAPIClose(&device_);
}

ZarnResult Host::Uninit() {
    adapter_.Require({"ZarnWiMaxSDKUninit"});
    level_ = Level::kNone;
    initialised_ = false;
    return api().ZarnWiMaxSDKUninit();
}

// Each step raises level_, so the tests must stay in ascending order. From kSdk, Ensure(kDevice)
// skips Init, opens the API, lists and opens the device, and leaves the radio alone. A failing
// step throws with level_ at the last stage reached, from which a later call continues.
void Host::Ensure(Level level) {
    if (level >= Level::kSdk && level_ < Level::kSdk) Check(Init(), "ZarnWiMaxSDKInit");
    if (level >= Level::kApi && level_ < Level::kApi) Check(OpenApi(), "ZarnWiMaxAPIOpen");
    if (level >= Level::kDevice && level_ < Level::kDevice) {
        std::vector<ZarnDeviceListEntry> devices;
        Check(ListDevices(devices), "ZarnWiMaxGetListDevice");
        if (devices.empty()) throw Failure(kExitFailed, "the adapter lists no WiMAX device");
        Check(OpenDevice(), "ZarnWiMaxDeviceOpen");
    }
    if (level >= Level::kRadio && level_ < Level::kRadio) Check(PowerOn(), "ZarnWiMaxControlPower");
}

// Tests the pointers instead of using Require, which throws, so an absent export only skips its
// step. Results are ignored so that one failure does not stop the rest.
void Host::TearDown() {
    const Api& a = api();
    // Indexed like subscribed_, so the order must follow the values of EventRecord::Kind; swapping
    // two entries would end the wrong subscription.
    decltype(a.ZarnWiMaxUnsubscribeDeviceStatusChange) unsubscribe[] = {
        a.ZarnWiMaxUnsubscribeDeviceStatusChange, a.ZarnWiMaxUnsubscribeDeviceInsertRemove,
        a.ZarnWiMaxUnsubscribeConnectToNetwork, a.ZarnWiMaxUnsubscribeDisconnectToNetwork};
    for (int kind = 0; kind < 4; ++kind) {
        if (subscribed_[kind] && unsubscribe[kind] && level_ >= Level::kSdk) unsubscribe[kind](&device_);
        subscribed_[kind] = false;
    }
    if (deviceOpen_ && a.ZarnWiMaxDeviceClose) CloseDevice();
    if (level_ >= Level::kApi && a.ZarnWiMaxAPIClose) CloseApi();
    if (initialised_ && a.ZarnWiMaxSDKUninit) Uninit();
    // Covers steps skipped for want of an export, so a second TearDown finds nothing to do.
    deviceOpen_ = false;
    level_ = Level::kNone;
}

std::vector<std::string> Host::Subscribe() {
    const Api& a = api();
    std::vector<std::string> kinds;
    struct Kind {
        EventRecord::Kind kind;
        bool bound;
        std::function<ZarnResult()> subscribe;
    };
    const Kind all[] = {
        {EventRecord::kStatus, a.ZarnWiMaxSubscribeDeviceStatusChange != nullptr,
         [&] { return a.ZarnWiMaxSubscribeDeviceStatusChange(&device_, OnStatus); }},
        {EventRecord::kInsertRemove, a.ZarnWiMaxSubscribeDeviceInsertRemove != nullptr,
         [&] { return a.ZarnWiMaxSubscribeDeviceInsertRemove(&device_, OnInsertRemove); }},
        {EventRecord::kConnect, a.ZarnWiMaxSubscribeConnectToNetwork != nullptr,
         [&] { return a.ZarnWiMaxSubscribeConnectToNetwork(&device_, OnConnect); }},
        {EventRecord::kDisconnect, a.ZarnWiMaxSubscribeDisconnectToNetwork != nullptr,
         [&] { return a.ZarnWiMaxSubscribeDisconnectToNetwork(&device_, OnDisconnect); }},
    };
    for (const Kind& kind : all) {
        // A kind already subscribed is reported without registering it again, so the result names
        // the active kinds and not just the new ones. A kind whose export is absent or whose call
        // fails is left out.
        if (!kind.bound || subscribed_[kind.kind]) {
            if (subscribed_[kind.kind]) kinds.push_back(EventKindName(kind.kind));
            continue;
        }
        if (kind.subscribe() == ZARNWIMAX_OK) {
            subscribed_[kind.kind] = true;
            kinds.push_back(EventKindName(kind.kind));
        }
    }
    return kinds;
}

bool Host::Subscribed(EventRecord::Kind kind) const { return subscribed_[kind]; }

ZarnResult Host::Status(uint32_t& status) {
    adapter_.Require({"ZarnWiMaxGetDeviceStatus"});
    uint32_t reserved = 0;
    // Gives the caller a defined value even if the call fails without writing one.
    status = 0;
    return api().ZarnWiMaxGetDeviceStatus(&device_, &status, &reserved);
}

}  // namespace zarncm
