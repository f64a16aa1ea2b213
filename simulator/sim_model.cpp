// The scenario model: a simulated network behind the modem, used when a
// test has not preset what a function answers.  It keeps the modem's state
// (radio, connection, traffic, download) and answers the CMAPI_ functions by
// name; the scenario (sim_model_scenario.cpp) says what is in range.
//
// The model has no thread of its own: a state change that takes time (a
// connection coming up, going down) is stored with the moment it completes
// and applied by the first call at or after that moment, and the matching
// events are queued for the event thread with the same delay.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>

#include "sim_model.h"

namespace sim {
namespace {
std::atomic<bool> g_modelEnabled{true};
}

bool ModelEnabled() { return g_modelEnabled.load(); }
void SetModelEnabled(bool enabled) { g_modelEnabled.store(enabled); }

namespace model {
namespace {

using Clock = std::chrono::steady_clock;

// Device states of the simulated modem, the vendor's own.
enum : uint32_t {
    kStateRadioOff = DEVICE_STATE_RADIO_OFF,
    kStateReady = DEVICE_STATE_READY,
    kStateConnecting = DEVICE_STATE_CONNECTING,
    kStateDisconnecting = DEVICE_STATE_DISCONNECTING,
    kStateConnected = DEVICE_STATE_CONNECTED,
};

// Vendor results of the simulated modem's refusals.
enum : int32_t {
    kResultNoLink = 1,           // link queries while not connected
    kResultNoImage = 2,          // a download of a file that does not exist
    kResultUnknownStation = 3,   // a connect request for a BSID not in range
    kResultBadRequest = 4,       // a malformed request or power state
    kResultRadioOff = 7,         // a connect request while the radio is off
};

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

class Model {
public:
    bool Fill(const char* function, void* record, size_t size) {
        std::lock_guard<std::mutex> guard(lock_);
        Clock::time_point now = Begin();
        if (Is(function, "CMAPI_GetDeviceList")) return FillDeviceList(record, size);
        if (Is(function, "CMAPI_GetDeviceStatus")) return Put(record, size, uint32_t{state_ == kStateRadioOff ? 0u : 1u});
        if (Is(function, "CMAPI_GetDeviceStatusEx")) {
            VendorDeviceStatus status{};
            status.DeviceState = state_;
            return Put(record, size, status);
        }
        if (Is(function, "CMAPI_GetNetworkList")) return FillNetworkList(record, size);
        if (Is(function, "CMAPI_GetBSInformation")) {
            return Serving() && Put(record, size, StationInfo(static_cast<size_t>(serving_)));
        }
        if (Is(function, "CMAPI_GetLinkStatus")) return Serving() && Put(record, size, LinkStatus());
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

    bool Result(const char* function, const void* input, size_t size, int32_t& result,
                std::vector<TimedEvent>& events) {
        std::lock_guard<std::mutex> guard(lock_);
        Clock::time_point now = Begin();
        if (Is(function, "CMAPI_ConnectToNetwork")) {
            result = Connect(input, size, now, events);
            return true;
        }
        if (Is(function, "CMAPI_Disconnect")) {
            result = Disconnect(now, events);
            return true;
        }
        if (Is(function, "CMAPI_PowerControl")) {
            int32_t power = 0;
            if (!input || size < sizeof power) {
                result = kResultBadRequest;
                return true;
            }
            std::memcpy(&power, input, sizeof power);
            result = Power(power, now, events);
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

private:
    static bool Is(const char* function, const char* name) { return function && std::strcmp(function, name) == 0; }

    // Loads the scenario on first use and applies a transition that is due.
    Clock::time_point Begin() {
        Clock::time_point now = Clock::now();
        if (!loaded_) {
            scenario_ = LoadScenario();
            state_ = scenario_.radioOn ? kStateReady : kStateRadioOff;
            loaded_ = true;
        }
        if (pending_ && now >= pendingAt_) {
            pending_ = false;
            state_ = pendingState_;
            if (state_ == kStateConnected) {
                connectedSince_ = pendingAt_;
            } else {
                serving_ = -1;
            }
        }
        return now;
    }

    bool Serving() const { return state_ == kStateConnected && serving_ >= 0; }

    // The drifting levels of station `index` now: each station swings
    // slowly around its mean on a period of its own.
    VendorBSInfo StationInfo(size_t index) const {
        const Station& station = scenario_.stations[index];
        double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        double period = 17.0 + 6.0 * static_cast<double>(index);
        double swing = scenario_.driftDb * std::sin(2 * kPi * std::fmod(seconds, period) / period + 1.3 * index);
        VendorBSInfo info{};
        info.CenterFrequency = station.frequency;
        info.BsAttribute = station.attribute;
        std::memcpy(info.BSID, station.bsid, sizeof info.BSID);
        info.PreambleIndex = station.preamble;
        info.RSSI = static_cast<int32_t>(std::lround((station.rssiDbm + swing) * 128));
        info.CINR = static_cast<int32_t>(std::lround((station.cinrDb + swing * 0.8) * 128));
        info.TxPower = station.txPowerDbm;
        return info;
    }

    bool FillDeviceList(void* record, size_t size) const {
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

    bool FillNetworkList(void* record, size_t size) const {
        if (!record || size < sizeof(int32_t)) return false;
        VendorNetworkList list{};
        size_t room = (size - sizeof(int32_t)) / sizeof(VendorBSInfo);
        size_t count = state_ == kStateRadioOff ? 0 : std::min({scenario_.stations.size(), room, size_t{VENDOR_MAX_BS}});
        for (size_t i = 0; i < count; ++i) list.BaseStations[i] = StationInfo(i);
        list.BsNumber = static_cast<int32_t>(count);
        return Put(record, size, list);
    }

    VendorLinkStatus LinkStatus() const {
        VendorBSInfo info = StationInfo(static_cast<size_t>(serving_));
        VendorLinkStatus status{};
        status.RSSI = info.RSSI;
        status.CINR_R1 = info.CINR;
        ChooseMcs(info.CINR / 128.0, status.ULMCSIndex, status.DLMCSIndex);
        return status;
    }

    // Traffic counted so far: what earlier connections moved plus what the
    // current one has moved since it came up.
    void Traffic(Clock::time_point now, uint64_t& received, uint64_t& sent) const {
        received = receivedBefore_;
        sent = sentBefore_;
        if (!Serving()) return;
        double seconds = std::chrono::duration<double>(now - connectedSince_).count();
        received += static_cast<uint64_t>(seconds * receiveRate_);
        sent += static_cast<uint64_t>(seconds * sendRate_);
    }

    // The traffic of the current connection ends now.
    void StopTraffic(Clock::time_point now) {
        Traffic(now, receivedBefore_, sentBefore_);
        serving_ = -1;
    }

    // Counter1 received bytes, Counter2 sent bytes, Counter3 received
    // packets, Counter4 sent packets.
    VendorLinkStatistics Statistics(Clock::time_point now) const {
        uint64_t received = 0, sent = 0;
        Traffic(now, received, sent);
        VendorLinkStatistics statistics{};
        statistics.Counter1 = received;
        statistics.Counter2 = sent;
        statistics.Counter3 = static_cast<uint32_t>(received / 1200);
        statistics.Counter4 = static_cast<uint32_t>(sent / 400);
        return statistics;
    }

    VendorDeviceInfo DeviceInformation() const {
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
    ZarnDownloadProgress DownloadProgress(Clock::time_point now) const {
        ZarnDownloadProgress progress{};
        if (!downloading_) return progress;
        double elapsed = std::chrono::duration<double, std::milli>(now - downloadStart_).count();
        progress.ProgressValue0 = static_cast<uint32_t>(std::min(100.0, 100.0 * elapsed / scenario_.downloadMs));
        progress.ProgressValue1 = 100;
        return progress;
    }

    int32_t StartDownload(const void* input, size_t size, Clock::time_point now) {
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
    int32_t Connect(const void* input, size_t size, Clock::time_point now, std::vector<TimedEvent>& events) {
        VendorConnectRequest request{};
        if (!input || size < sizeof request) return kResultBadRequest;
        std::memcpy(&request, input, sizeof request);
        if (request.RequestType != 1) return kResultBadRequest;
        if (state_ == kStateRadioOff) return kResultRadioOff;
        int index = -1;
        for (size_t i = 0; i < scenario_.stations.size() && index < 0; ++i) {
            if (std::memcmp(scenario_.stations[i].bsid, request.BSID, sizeof request.BSID) == 0) index = static_cast<int>(i);
        }
        if (index < 0) return kResultUnknownStation;
        StopTraffic(now);
        serving_ = index;
        double cinr = std::clamp(scenario_.stations[static_cast<size_t>(index)].cinrDb, 0.0, 30.0);
        receiveRate_ = 4000 + 2500 * cinr;  // bytes per second
        sendRate_ = receiveRate_ / 4;
        state_ = kStateConnecting;
        Schedule(now, scenario_.connectDelayMs, kStateConnected);
        events.push_back({StatusEvent(kStateConnecting), 0});
        events.push_back({NetworkEvent(EventKind::NetworkConnect), scenario_.connectDelayMs});
        events.push_back({StatusEvent(kStateConnected), scenario_.connectDelayMs});
        return 0;
    }

    // The connection goes down after the scenario's disconnect delay; with
    // no connection there is nothing to do.
    int32_t Disconnect(Clock::time_point now, std::vector<TimedEvent>& events) {
        if (state_ != kStateConnected && state_ != kStateConnecting) return 0;
        StopTraffic(now);
        state_ = kStateDisconnecting;
        Schedule(now, scenario_.disconnectDelayMs, kStateReady);
        events.push_back({StatusEvent(kStateDisconnecting), 0});
        events.push_back({NetworkEvent(EventKind::NetworkDisconnect), scenario_.disconnectDelayMs});
        events.push_back({StatusEvent(kStateReady), scenario_.disconnectDelayMs});
        return 0;
    }

    int32_t Power(int32_t power, Clock::time_point now, std::vector<TimedEvent>& events) {
        if (power != 0 && power != 1) return kResultBadRequest;
        bool wasUp = state_ == kStateConnected || state_ == kStateConnecting;
        if (power == 0) {
            if (state_ == kStateRadioOff) return 0;
            StopTraffic(now);
            pending_ = false;
            state_ = kStateRadioOff;
            if (wasUp) events.push_back({NetworkEvent(EventKind::NetworkDisconnect), kPowerEventDelayMs});
            events.push_back({StatusEvent(kStateRadioOff), kPowerEventDelayMs});
            return 0;
        }
        if (state_ != kStateRadioOff) return 0;
        state_ = kStateReady;
        events.push_back({StatusEvent(kStateReady), kPowerEventDelayMs});
        return 0;
    }

    void Schedule(Clock::time_point now, int delayMs, uint32_t state) {
        pending_ = true;
        pendingAt_ = now + std::chrono::milliseconds(delayMs);
        pendingState_ = state;
    }

    std::mutex lock_;
    bool loaded_ = false;
    Scenario scenario_;
    uint32_t state_ = kStateReady;
    int serving_ = -1;  // index of the serving station while connecting or connected
    bool pending_ = false;
    Clock::time_point pendingAt_;
    uint32_t pendingState_ = kStateReady;
    Clock::time_point connectedSince_;
    double receiveRate_ = 0, sendRate_ = 0;
    uint64_t receivedBefore_ = 0, sentBefore_ = 0;
    bool downloading_ = false;
    Clock::time_point downloadStart_;
};

Model& TheModel() {
    static Model model;
    return model;
}

}  // namespace
}  // namespace model

bool ModelFill(const char* function, void* record, size_t size) {
    return model::TheModel().Fill(function, record, size);
}

bool ModelResult(const char* function, const void* input, size_t size, int32_t& result) {
    std::vector<model::TimedEvent> events;
    bool answered = model::TheModel().Result(function, input, size, result, events);
    // Queued outside the model's lock: the event thread's relays call back
    // into the model.
    model::Announce(events);
    return answered;
}

}  // namespace sim
