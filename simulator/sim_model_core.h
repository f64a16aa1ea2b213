// The scenario model itself: the modem's state behind the CMAPI_ functions
// (sim_model.cpp) and the world that changes under it, by the scenario's
// timeline or a test's SimAct (sim_model_world.cpp).
//
// The model has no thread of its own.  A state change that takes time (a
// connection coming up, going down) is stored with the moment it completes
// and applied by the first call at or after that moment; an action on the
// event thread completes it at that moment too, with its events, unless a
// later change has overtaken it.  The timeline's steps are actions on the
// event thread, one line a step, so that each line's events are handed over
// before the next line runs.
#pragma once

#include <mutex>

#include "sim_model.h"

namespace sim::model {

using Clock = std::chrono::steady_clock;

// Device states of the simulated modem, the vendor's own.
enum : uint32_t {
    kStateNotReady = DEVICE_STATE_NOT_READY,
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
    kResultRadioOff = 7,         // a connect request while the radio is off; radio on while its switch is off
    kResultNoDevice = 13,        // a call on a device that has been removed
};

Event StatusEvent(uint32_t state);
Event NetworkEvent(EventKind kind);

// A level that moves from one value to another over a stretch of the
// timeline's clock (seconds).
struct Ramp {
    double from = 0, to = 0;
    double start = 0, end = 0;
    double At(double t) const;
    void Set(double value) {
        from = to = value;
        start = end = 0;
    }
    void Move(double now, double target, double seconds) {
        from = At(now);
        to = target;
        start = now;
        end = now + seconds;
    }
};

// A station as the air has it now.
struct Live {
    bool onAir = true;
    Ramp rssi, cinr;  // mean levels, dBm and dB
};

// fail, slow and recover, which need no model; `timeScale` paces a delay.
bool IsFault(const Action& action);
void ApplyFault(const Action& action, double timeScale);

class Model {
public:
    Model();
    ~Model();

    // ---- The CMAPI_ functions (sim_model.cpp)
    // Fills `record` for `function`; false when the model has nothing to say.
    bool Fill(const char* function, void* record, size_t size, Outcome& outcome);
    // The model's result for `function`; false for "0, success".
    bool Result(const char* function, const void* input, size_t size, int32_t& result, Outcome& outcome);

    // ---- The world (sim_model_world.cpp)
    // Starts afresh with `scenario`: the state of a modem just plugged in,
    // the timeline from its first line, `timeScale` real seconds for each
    // of its seconds.
    void Load(const Scenario& scenario, double timeScale, Outcome& outcome);
    // Applies `action` now; false with `error` when it names a station that
    // is not in the scenario, or is `wait` or `repeat`, which only the
    // timeline runs.
    bool Act(const Action& action, std::string& error, Outcome& outcome);
    // Real seconds for a second of the timeline (1 before the scenario loads).
    double TimeScale();

private:
    // sim_model.cpp
    // Loads the scenario on first use and applies a transition that is due.
    Clock::time_point Begin();
    bool Serving() const { return state_ == kStateConnected && serving_ >= 0; }
    bool LinkUp() const { return state_ == kStateConnected || state_ == kStateConnecting; }
    VendorBSInfo StationInfo(size_t index, Clock::time_point now) const;
    bool FillDeviceList(void* record, size_t size) const;
    bool FillNetworkList(void* record, size_t size, Clock::time_point now) const;
    VendorLinkStatus LinkStatus(Clock::time_point now) const;
    void Traffic(Clock::time_point now, uint64_t& received, uint64_t& sent) const;
    void StopTraffic(Clock::time_point now);
    void SetRates(Clock::time_point now);
    VendorLinkStatistics Statistics(Clock::time_point now) const;
    VendorDeviceInfo DeviceInformation() const;
    ZarnDownloadProgress DownloadProgress(Clock::time_point now) const;
    int32_t StartDownload(const void* input, size_t size, Clock::time_point now);
    int32_t Connect(const void* input, size_t size, Clock::time_point now, Outcome& outcome);
    int32_t Disconnect(Clock::time_point now, Outcome& outcome);
    int32_t Power(int32_t power, Clock::time_point now, Outcome& outcome);
    // The state becomes `state` after `delayMs`, with `completion`'s events.
    void Schedule(Clock::time_point now, int delayMs, uint32_t state, std::vector<Event> completion, Outcome& outcome);
    void Complete(uint64_t epoch, const std::vector<Event>& completion);

    // sim_model_world.cpp
    void Start(const Scenario& scenario, double timeScale, Clock::time_point now);
    double TimelineNow(Clock::time_point now) const;
    int FindStation(const uint8_t* bsid) const;
    bool Apply(const Action& action, Clock::time_point now, std::string& error, Outcome& outcome);
    void LoseLink(Clock::time_point now, Outcome& outcome);
    void RemoveNow(Clock::time_point now, Outcome& outcome);
    void FinishRemoval();
    uint32_t RadioState() const;
    void KickTimeline(Outcome& outcome);
    void ScheduleStep(Clock::duration delay, Outcome& outcome);
    void Step(uint64_t ticket);

    std::mutex lock_;
    bool loaded_ = false;
    Scenario scenario_;
    std::vector<Live> live_;  // beside scenario_.stations
    uint32_t state_ = kStateReady;
    int serving_ = -1;  // index of the serving station while connecting or connected
    bool pending_ = false;
    Clock::time_point pendingAt_;
    uint32_t pendingState_ = kStateReady;
    uint64_t epoch_ = 0;  // counts the changes of state that overtake a pending one
    Clock::time_point connectedSince_;
    double receiveRate_ = 0, sendRate_ = 0;
    uint64_t receivedBefore_ = 0, sentBefore_ = 0;
    bool downloading_ = false;
    Clock::time_point downloadStart_;

    // The device and its radio switch.
    bool removed_ = false;
    bool removalPending_ = false;  // removed once the lost link's events are out
    bool switchOff_ = false;       // the device's own radio switch
    bool hostRadioOn_ = true;      // what CMAPI_PowerControl asked for last

    // The timeline and its clock.
    Clock::time_point origin_;
    double scale_ = 1;
    size_t next_ = 0;       // the line to run next
    double passStart_ = 0;  // timeline seconds: the start of this pass (repeat)
    double lastRun_ = 0;    // when the line above ran
    uint64_t ticket_ = 0;   // the step that may run; older ones are stale
    bool scheduled_ = false;
    uint64_t scheduledStops_ = 0;  // EventStops() when the step was queued
};

Model& TheModel();

}  // namespace sim::model
