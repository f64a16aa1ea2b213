// The scenario model: a simulated network behind the modem, used when a
// test has not preset what a function answers.  This part answers the
// CMAPI_ functions by name from the modem's state (radio, connection,
// traffic, download); the scenario (sim_model_scenario.cpp) says what is in
// range, and the world part (sim_model_world.cpp) changes it as the
// scenario's timeline goes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>

#include "sim_model_core.h"

namespace sim {
namespace {
std::atomic<bool> g_modelEnabled{true};
}

bool ModelEnabled() { return g_modelEnabled.load(); }
void SetModelEnabled(bool enabled) { g_modelEnabled.store(enabled); }

namespace model {
namespace {

// Delay of the status events that follow a change of radio power.
constexpr int kPowerEventDelayMs = 50;

constexpr double kPi = 3.14159265358979323846;

// Uplink and downlink modulation-and-coding indexes for a CINR, as a base
// station's link adaptation would choose them.
void ChooseMcs(double cinrDb, int32_t& uplink, int32_t& downlink) {
    struct Step {
        double cinr;
        int32_t uplink, downlink;
    };
    static const Step kSteps[] = {
        {24, 17, 21},  // 16-QAM [CTC] 3/4, 64-QAM [CTC] 5/6
        {18, 16, 20},  // 16-QAM [CTC] 1/2, 64-QAM [CTC] 3/4
        {12, 15, 17},  // QPSK [CTC] 3/4, 16-QAM [CTC] 3/4
        {6, 13, 16},   // QPSK [CTC] 1/2, 16-QAM [CTC] 1/2
    };
    for (const Step& step : kSteps) {
        if (cinrDb >= step.cinr) {
            uplink = step.uplink;
            downlink = step.downlink;
            return;
        }
    }
    uplink = downlink = 13;  // QPSK [CTC] 1/2
}

// Copies `value` into the caller's record, never more than `size` bytes.
template <typename Record>
bool Put(void* record, size_t size, const Record& value) {
    if (!record || size == 0) return false;
    std::memcpy(record, &value, std::min(size, sizeof value));
    return true;
}

void CopyNarrow(char* field, size_t room, const std::string& text) {
    size_t n = std::min(text.size(), room - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// Scenario texts are ASCII, so widening is one unit per character.
void CopyWide(ZarnWChar* field, size_t room, const std::string& text) {
    size_t n = std::min(text.size(), room - 1);
    for (size_t i = 0; i < n; ++i) field[i] = static_cast<ZarnWChar>(static_cast<unsigned char>(text[i]));
    field[n] = 0;
}

bool Is(const char* function, const char* name) { return function && std::strcmp(function, name) == 0; }

// The functions that address the device, and fail while it is removed
// (closing it still succeeds, and the device list is merely empty).
bool AddressesDevice(const char* function) {
    static const char* const kDeviceFunctions[] = {
        "CMAPI_OpenDevice",          "CMAPI_PowerControl",         "CMAPI_GetDeviceStatus",
        "CMAPI_GetDeviceStatusEx",   "CMAPI_GetNetworkList",       "CMAPI_GetBSInformation",
        "CMAPI_ConnectToNetwork",    "CMAPI_Disconnect",           "CMAPI_SetEAPParameters",
        "CMAPI_GetLinkStatus",       "CMAPI_GetLinkStatistics",    "CMAPI_GetDeviceInformation",
        "CMAPI_GetDeviceCapability", "CMAPI_GetConfigInformation", "CMAPI_GetAutoProvInfo",
        "CMAPI_DownloadImage",       "CMAPI_GetDownloadProgress",  "CMAPI_WriteCustomData",
    };
    for (const char* name : kDeviceFunctions) {
        if (Is(function, name)) return true;
    }
    return false;
}

// The vendor's own functions, whose calls keep the timeline going; the
// instance's (Init, Uninit, Release) do not, as nothing may start the event
// thread again once the SDK is ending.
bool IsVendorCall(const char* function) { return function && std::strncmp(function, "CMAPI_", 6) == 0; }

}  // namespace

Event StatusEvent(uint32_t state) {
    Event event;
    event.kind = EventKind::StatusChange;
    event.state = state;
    return event;
}

Event NetworkEvent(EventKind kind) {
    Event event;
    event.kind = kind;
    return event;
}

double Ramp::At(double t) const {
    if (t >= end || end <= start) return to;
    if (t <= start) return from;
    return from + (to - from) * (t - start) / (end - start);
}

bool Model::Fill(const char* function, void* record, size_t size, Outcome& outcome) {
    std::lock_guard<std::mutex> guard(lock_);
    Clock::time_point now = Begin();
    if (IsVendorCall(function)) KickTimeline(outcome);
    if (removed_) {
        return Is(function, "CMAPI_GetDeviceList") && record && size >= sizeof(int32_t) && Put(record, size, int32_t{0});
    }
    if (Is(function, "CMAPI_GetDeviceList")) return FillDeviceList(record, size);
    if (Is(function, "CMAPI_GetDeviceStatus")) return Put(record, size, uint32_t{state_ == kStateRadioOff ? 0u : 1u});
    if (Is(function, "CMAPI_GetDeviceStatusEx")) {
        VendorDeviceStatus status{};
        status.DeviceState = state_;
        return Put(record, size, status);
    }
    if (Is(function, "CMAPI_GetNetworkList")) return FillNetworkList(record, size, now);
    if (Is(function, "CMAPI_GetBSInformation")) {
        return Serving() && Put(record, size, StationInfo(static_cast<size_t>(serving_), now));
    }
    if (Is(function, "CMAPI_GetLinkStatus")) return Serving() && Put(record, size, LinkStatus(now));
    if (Is(function, "CMAPI_GetLinkStatistics")) return Put(record, size, Statistics(now));
    if (Is(function, "CMAPI_GetDeviceInformation")) return Put(record, size, DeviceInformation());
    if (Is(function, "CMAPI_GetConfigInformation")) {
        VendorConfigInfo config{};
        CopyWide(config.IsoVersion, kConfigTextRoom, scenario_.isoVersion);
        CopyWide(config.HardwareVersion, kConfigTextRoom, scenario_.hardwareVersion);
        return Put(record, size, config);
    }
    if (Is(function, "CMAPI_GetDeviceCapability")) {
        VendorDeviceCapability capability{};
        capability.CapabilityFlags = scenario_.capability;
        return Put(record, size, capability);
    }
    if (Is(function, "CMAPI_GetDownloadProgress")) return Put(record, size, DownloadProgress(now));
    return false;
}

bool Model::Result(const char* function, const void* input, size_t size, int32_t& result, Outcome& outcome) {
    std::lock_guard<std::mutex> guard(lock_);
    Clock::time_point now = Begin();
    if (IsVendorCall(function)) KickTimeline(outcome);
    if (removed_ && AddressesDevice(function)) {
        result = kResultNoDevice;
        return true;
    }
    if (Is(function, "CMAPI_ConnectToNetwork")) {
        result = Connect(input, size, now, outcome);
        return true;
    }
    if (Is(function, "CMAPI_Disconnect")) {
        result = Disconnect(now, outcome);
        return true;
    }
    if (Is(function, "CMAPI_PowerControl")) {
        int32_t power = 0;
        if (!input || size < sizeof power) {
            result = kResultBadRequest;
            return true;
        }
        std::memcpy(&power, input, sizeof power);
        result = Power(power, now, outcome);
        return true;
    }
    if (Is(function, "CMAPI_GetBSInformation") || Is(function, "CMAPI_GetLinkStatus")) {
        result = Serving() ? 0 : kResultNoLink;
        return true;
    }
    if (Is(function, "CMAPI_DownloadImage")) {
        result = StartDownload(input, size, now);
        return true;
    }
    return false;
}

Clock::time_point Model::Begin() {
    Clock::time_point now = Clock::now();
    if (!loaded_) Start(LoadScenario(), TimeScaleFromEnvironment(), now);
    if (pending_ && now >= pendingAt_) {
        pending_ = false;
        state_ = pendingState_;
        if (state_ == kStateConnected) {
            connectedSince_ = pendingAt_;
        } else {
            serving_ = -1;
        }
    }
    // The rates follow the serving station's CINR as the timeline moves it.
    if (Serving()) SetRates(now);
    return now;
}

// The drifting levels of station `index` now: each station swings slowly
// around its mean on a period of its own, and the mean follows the timeline.
VendorBSInfo Model::StationInfo(size_t index, Clock::time_point now) const {
    const Station& station = scenario_.stations[index];
    const Live& live = live_[index];
    double t = TimelineNow(now);
    double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    double period = 17.0 + 6.0 * static_cast<double>(index);
    double swing = scenario_.driftDb * std::sin(2 * kPi * std::fmod(seconds, period) / period + 1.3 * index);
    VendorBSInfo info{};
    info.CenterFrequency = station.frequency;
    info.BsAttribute = station.attribute;
    std::memcpy(info.BSID, station.bsid, sizeof info.BSID);
    info.PreambleIndex = station.preamble;
    info.RSSI = static_cast<int32_t>(std::lround((live.rssi.At(t) + swing) * 128));
    info.CINR = static_cast<int32_t>(std::lround((live.cinr.At(t) + swing * 0.8) * 128));
    info.TxPower = station.txPowerDbm;
    return info;
}

bool Model::FillDeviceList(void* record, size_t size) const {
    if (!record || size < sizeof(int32_t)) return false;
    int32_t count = size >= sizeof(int32_t) + sizeof(VendorDeviceListEntry) ? 1 : 0;
    std::memcpy(record, &count, sizeof count);
    if (count) {
        VendorDeviceListEntry entry{};
        entry.Index = 0;
        CopyNarrow(entry.Name, sizeof entry.Name, scenario_.deviceName);
        std::memcpy(static_cast<uint8_t*>(record) + sizeof count, &entry, sizeof entry);
    }
    return true;
}

// The stations on the air, in the scenario's order.
bool Model::FillNetworkList(void* record, size_t size, Clock::time_point now) const {
    if (!record || size < sizeof(int32_t)) return false;
    VendorNetworkList list{};
    size_t room = std::min((size - sizeof(int32_t)) / sizeof(VendorBSInfo), size_t{VENDOR_MAX_BS});
    size_t count = 0;
    for (size_t i = 0; state_ != kStateRadioOff && i < scenario_.stations.size() && count < room; ++i) {
        if (live_[i].onAir) list.BaseStations[count++] = StationInfo(i, now);
    }
    list.BsNumber = static_cast<int32_t>(count);
    return Put(record, size, list);
}

VendorLinkStatus Model::LinkStatus(Clock::time_point now) const {
    VendorBSInfo info = StationInfo(static_cast<size_t>(serving_), now);
    VendorLinkStatus status{};
    status.RSSI = info.RSSI;
    status.CINR_R1 = info.CINR;
    ChooseMcs(info.CINR / 128.0, status.ULMCSIndex, status.DLMCSIndex);
    return status;
}

// Traffic counted so far: what earlier connections moved plus what the
// current one has moved since it came up (or since its rates last changed).
void Model::Traffic(Clock::time_point now, uint64_t& received, uint64_t& sent) const {
    received = receivedBefore_;
    sent = sentBefore_;
    if (!Serving()) return;
    double seconds = std::chrono::duration<double>(now - connectedSince_).count();
    if (seconds <= 0) return;
    received += static_cast<uint64_t>(seconds * receiveRate_);
    sent += static_cast<uint64_t>(seconds * sendRate_);
}

// The traffic of the current connection ends now.
void Model::StopTraffic(Clock::time_point now) {
    Traffic(now, receivedBefore_, sentBefore_);
    serving_ = -1;
}

// The rates follow the serving station's CINR: the traffic so far is kept
// and counted on from now at the rates of the CINR it has now.
void Model::SetRates(Clock::time_point now) {
    if (Serving()) {
        Traffic(now, receivedBefore_, sentBefore_);
        connectedSince_ = now;
    }
    double cinr = std::clamp(live_[static_cast<size_t>(serving_)].cinr.At(TimelineNow(now)), 0.0, 30.0);
    receiveRate_ = 4000 + 2500 * cinr;  // bytes per second
    sendRate_ = receiveRate_ / 4;
}

// Counter1 received bytes, Counter2 sent bytes, Counter3 received packets,
// Counter4 sent packets.
VendorLinkStatistics Model::Statistics(Clock::time_point now) const {
    uint64_t received = 0, sent = 0;
    Traffic(now, received, sent);
    VendorLinkStatistics statistics{};
    statistics.Counter1 = received;
    statistics.Counter2 = sent;
    statistics.Counter3 = static_cast<uint32_t>(received / 1200);
    statistics.Counter4 = static_cast<uint32_t>(sent / 400);
    return statistics;
}

VendorDeviceInfo Model::DeviceInformation() const {
    VendorDeviceInfo info{};
    std::memcpy(info.MacAddress, scenario_.mac, sizeof info.MacAddress);
    CopyNarrow(info.DeviceText, sizeof info.DeviceText, scenario_.deviceText);
    CopyNarrow(info.SoftwareVersion, sizeof info.SoftwareVersion, scenario_.softwareVersion);
    CopyNarrow(info.DriverVersion, sizeof info.DriverVersion, scenario_.driverVersion);
    CopyNarrow(info.ExtraText, sizeof info.ExtraText, scenario_.extraText);
    std::memcpy(info.SerialNumber, scenario_.serial, sizeof info.SerialNumber);
    return info;
}

// ProgressValue0 is the part done, ProgressValue1 the whole (100); both
// are 0 before the first download.
ZarnDownloadProgress Model::DownloadProgress(Clock::time_point now) const {
    ZarnDownloadProgress progress{};
    if (!downloading_) return progress;
    double elapsed = std::chrono::duration<double, std::milli>(now - downloadStart_).count();
    progress.ProgressValue0 = static_cast<uint32_t>(std::min(100.0, 100.0 * elapsed / scenario_.downloadMs));
    progress.ProgressValue1 = 100;
    return progress;
}

int32_t Model::StartDownload(const void* input, size_t size, Clock::time_point now) {
    if (input && size > 0) {
        const char* text = static_cast<const char*>(input);
        std::string path(text, strnlen(text, size));
        if (!path.empty() && !std::ifstream(path, std::ios::binary)) return kResultNoImage;
    }
    downloading_ = true;
    downloadStart_ = now;
    return 0;
}

// The connection comes up after the scenario's connect delay.
int32_t Model::Connect(const void* input, size_t size, Clock::time_point now, Outcome& outcome) {
    VendorConnectRequest request{};
    if (!input || size < sizeof request) return kResultBadRequest;
    std::memcpy(&request, input, sizeof request);
    if (request.RequestType != 1) return kResultBadRequest;
    if (state_ == kStateRadioOff) return kResultRadioOff;
    int index = FindStation(request.BSID);
    if (index < 0 || !live_[static_cast<size_t>(index)].onAir) return kResultUnknownStation;
    StopTraffic(now);
    serving_ = index;
    SetRates(now);
    state_ = kStateConnecting;
    outcome.events.push_back({StatusEvent(kStateConnecting), 0});
    Schedule(now, scenario_.connectDelayMs, kStateConnected,
             {NetworkEvent(EventKind::NetworkConnect), StatusEvent(kStateConnected)}, outcome);
    return 0;
}

// The connection goes down after the scenario's disconnect delay; with
// no connection there is nothing to do.
int32_t Model::Disconnect(Clock::time_point now, Outcome& outcome) {
    if (!LinkUp()) return 0;
    StopTraffic(now);
    state_ = kStateDisconnecting;
    outcome.events.push_back({StatusEvent(kStateDisconnecting), 0});
    Schedule(now, scenario_.disconnectDelayMs, kStateReady,
             {NetworkEvent(EventKind::NetworkDisconnect), StatusEvent(kStateReady)}, outcome);
    return 0;
}

// While the device's own switch is off, the radio cannot be switched on.
int32_t Model::Power(int32_t power, Clock::time_point now, Outcome& outcome) {
    if (power != 0 && power != 1) return kResultBadRequest;
    if (power == 0) {
        hostRadioOn_ = false;
        if (state_ == kStateRadioOff) return 0;
        bool wasUp = LinkUp();
        StopTraffic(now);
        pending_ = false;
        ++epoch_;
        state_ = kStateRadioOff;
        if (wasUp) outcome.events.push_back({NetworkEvent(EventKind::NetworkDisconnect), kPowerEventDelayMs});
        outcome.events.push_back({StatusEvent(kStateRadioOff), kPowerEventDelayMs});
        return 0;
    }
    if (switchOff_) return kResultRadioOff;
    hostRadioOn_ = true;
    if (state_ != kStateRadioOff) return 0;
    ++epoch_;
    state_ = kStateReady;
    outcome.events.push_back({StatusEvent(kStateReady), kPowerEventDelayMs});
    return 0;
}

void Model::Schedule(Clock::time_point now, int delayMs, uint32_t state, std::vector<Event> completion,
                     Outcome& outcome) {
    pending_ = true;
    pendingAt_ = now + std::chrono::milliseconds(delayMs);
    pendingState_ = state;
    uint64_t epoch = ++epoch_;
    outcome.actions.push_back(
        {[this, epoch, completion] { Complete(epoch, completion); }, std::chrono::milliseconds(delayMs), false});
}

// On the event thread, when a scheduled change is due: its events, unless a
// later change overtook it.
void Model::Complete(uint64_t epoch, const std::vector<Event>& completion) {
    Outcome outcome;
    {
        std::lock_guard<std::mutex> guard(lock_);
        Begin();
        if (!ModelEnabled() || epoch != epoch_) return;
        for (const Event& event : completion) outcome.events.push_back({event, 0});
    }
    Announce(outcome);
}

Model& TheModel() {
    static Model model;
    return model;
}

}  // namespace model

// Events and actions are queued outside the model's lock: the event
// thread's relays call back into the model.
bool ModelFill(const char* function, void* record, size_t size) {
    model::Outcome outcome;
    bool filled = model::TheModel().Fill(function, record, size, outcome);
    model::Announce(outcome);
    return filled;
}

bool ModelResult(const char* function, const void* input, size_t size, int32_t& result) {
    model::Outcome outcome;
    bool answered = model::TheModel().Result(function, input, size, result, outcome);
    model::Announce(outcome);
    return answered;
}

}  // namespace sim
