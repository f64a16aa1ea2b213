// The world that changes under the simulated modem: stations that fade,
// appear and leave, a link that drops or hands over, a device pulled out and
// plugged in again, its radio switch, vendor calls that fail or answer
// slowly.  The scenario's timeline runs these actions on the event thread at
// their times; a test injects them at once with SimAct.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sim_model_core.h"
#include "sim_model_text.h"

namespace sim::model {

namespace {

// How often a `wait` line looks at the device state again (real time).
constexpr auto kWaitPoll = std::chrono::milliseconds(20);

// The vendor's device-change values.
enum : uint32_t { kDeviceArrived = 0, kDeviceRemoved = 1 };

Event DeviceChangeEvent(uint32_t value) {
    Event event;
    event.kind = EventKind::DeviceChange;
    event.value = value;
    return event;
}

}  // namespace

bool IsFault(const Action& action) {
    return action.kind == ActionKind::kFail || action.kind == ActionKind::kSlow || action.kind == ActionKind::kRecover;
}

// The delay of `slow` passes on the timeline's clock, at its pace.
void ApplyFault(const Action& action, double timeScale) {
    if (action.kind == ActionKind::kFail) Faults().Fail(action.function, action.result, action.calls);
    if (action.kind == ActionKind::kSlow) {
        Faults().Slow(action.function, std::max(1, static_cast<int>(std::lround(action.delayMs * timeScale))),
                      action.calls);
    }
    if (action.kind == ActionKind::kRecover) Faults().Recover(action.function);
}

// The event pump is made before the model, so that it outlives the model.
Model::Model() { EventStops(); }

Model::~Model() {
#if !defined(_WIN32)
    // No step of the timeline may run on a model that is gone.  (On Windows
    // the model goes inside DllMain, where no thread may be waited for; the
    // SDK's end has stopped the thread before then.)
    StopEvents();
#endif
}

void Model::Load(const Scenario& scenario, double timeScale, Outcome& outcome) {
    std::lock_guard<std::mutex> guard(lock_);
    Start(scenario, timeScale, Clock::now());
    KickTimeline(outcome);
}

bool Model::Act(const Action& action, std::string& error, Outcome& outcome) {
    std::lock_guard<std::mutex> guard(lock_);
    Clock::time_point now = Begin();
    if (action.kind == ActionKind::kWait || action.kind == ActionKind::kRepeat) {
        error = "wait and repeat are lines of the timeline only";
        return false;
    }
    return Apply(action, now, error, outcome);
}

double Model::TimeScale() {
    std::lock_guard<std::mutex> guard(lock_);
    return loaded_ ? scale_ : 1;
}

void Model::Start(const Scenario& scenario, double timeScale, Clock::time_point now) {
    scenario_ = scenario;
    live_.clear();
    for (const Station& station : scenario_.stations) {
        Live live;
        live.onAir = station.onAir;
        live.rssi.Set(station.rssiDbm);
        live.cinr.Set(station.cinrDb);
        live_.push_back(live);
    }
    removed_ = removalPending_ = switchOff_ = false;
    hostRadioOn_ = scenario_.radioOn;
    state_ = RadioState();
    serving_ = -1;
    pending_ = false;
    ++epoch_;
    receiveRate_ = sendRate_ = 0;
    receivedBefore_ = sentBefore_ = 0;
    downloading_ = false;
    origin_ = now;
    scale_ = timeScale > 0 ? timeScale : 1;
    next_ = 0;
    passStart_ = lastRun_ = 0;
    ++ticket_;
    scheduled_ = false;
    loaded_ = true;
}

double Model::TimelineNow(Clock::time_point now) const {
    return std::chrono::duration<double>(now - origin_).count() / scale_;
}

int Model::FindStation(const uint8_t* bsid) const {
    for (size_t i = 0; i < scenario_.stations.size(); ++i) {
        if (std::memcmp(scenario_.stations[i].bsid, bsid, 6) == 0) return static_cast<int>(i);
    }
    return -1;
}

uint32_t Model::RadioState() const { return hostRadioOn_ && !switchOff_ ? kStateReady : kStateRadioOff; }

bool Model::Apply(const Action& action, Clock::time_point now, std::string& error, Outcome& outcome) {
    const Station& given = action.station;
    int index = FindStation(given.bsid);
    auto unknown = [&] {
        error = "station " + BsidText(given.bsid) + " is not in the scenario";
        return false;
    };
    double t = TimelineNow(now);
    switch (action.kind) {
        case ActionKind::kLevels: {
            if (index < 0) return unknown();
            Live& live = live_[static_cast<size_t>(index)];
            if (action.fields & kFieldRssi) live.rssi.Move(t, given.rssiDbm, action.overSeconds);
            if (action.fields & kFieldCinr) live.cinr.Move(t, given.cinrDb, action.overSeconds);
            if (action.fields & kFieldTxPower) scenario_.stations[static_cast<size_t>(index)].txPowerDbm = given.txPowerDbm;
            if (index == serving_) SetRates(now);
            return true;
        }
        case ActionKind::kAppear: {
            if (index < 0) {
                if ((action.fields & kFieldsNeeded) != kFieldsNeeded) {
                    error = "appear " + BsidText(given.bsid) +
                            ": a station new to the scenario needs rssi, cinr, frequency and preamble";
                    return false;
                }
                if (scenario_.stations.size() == kMaxStations) {
                    error = "more than 20 stations (the modem lists at most that many)";
                    return false;
                }
                scenario_.stations.push_back(given);
                live_.push_back(Live{});
                index = static_cast<int>(scenario_.stations.size() - 1);
                live_.back().rssi.Set(given.rssiDbm);
                live_.back().cinr.Set(given.cinrDb);
            } else {
                Station& station = scenario_.stations[static_cast<size_t>(index)];
                Live& live = live_[static_cast<size_t>(index)];
                if (action.fields & kFieldRssi) live.rssi.Set(given.rssiDbm);
                if (action.fields & kFieldCinr) live.cinr.Set(given.cinrDb);
                if (action.fields & kFieldFrequency) station.frequency = given.frequency;
                if (action.fields & kFieldPreamble) station.preamble = given.preamble;
                if (action.fields & kFieldTxPower) station.txPowerDbm = given.txPowerDbm;
                if (action.fields & kFieldAttribute) station.attribute = given.attribute;
            }
            live_[static_cast<size_t>(index)].onAir = true;
            return true;
        }
        case ActionKind::kLeave:
            if (index < 0) return unknown();
            live_[static_cast<size_t>(index)].onAir = false;
            if (index == serving_ && LinkUp()) LoseLink(now, outcome);
            return true;
        case ActionKind::kDrop:
            if (LinkUp()) LoseLink(now, outcome);
            return true;
        case ActionKind::kHandover: {
            if (index < 0) return unknown();
            // Only while connected, to another station of the serving
            // station's operator that is on the air.
            if (!Serving() || index == serving_ || !live_[static_cast<size_t>(index)].onAir ||
                std::memcmp(scenario_.stations[static_cast<size_t>(serving_)].bsid, given.bsid, 3) != 0) {
                return true;
            }
            serving_ = index;
            SetRates(now);
            outcome.events.push_back({StatusEvent(kStateConnected), 0});
            return true;
        }
        case ActionKind::kRemove:
            if (removed_ || removalPending_) return true;
            if (!LinkUp()) {
                RemoveNow(now, outcome);
                return true;
            }
            // The link goes first, its events while the device is still
            // there to be asked; then the device.
            LoseLink(now, outcome);
            removalPending_ = true;
            outcome.actions.push_back({[this] { FinishRemoval(); }, Clock::duration::zero(), false});
            return true;
        case ActionKind::kInsert:
            if (!removed_ && !removalPending_) return true;
            removed_ = removalPending_ = false;
            pending_ = false;
            ++epoch_;
            serving_ = -1;
            state_ = RadioState();
            receivedBefore_ = sentBefore_ = 0;  // a device plugged in counts afresh
            downloading_ = false;
            outcome.events.push_back({DeviceChangeEvent(kDeviceArrived), 0});
            outcome.events.push_back({StatusEvent(state_), 0});
            return true;
        case ActionKind::kRadioSwitch:
            switchOff_ = !action.on;
            if (removed_) return true;
            if (switchOff_ && state_ != kStateRadioOff) {
                bool wasUp = LinkUp();
                StopTraffic(now);
                pending_ = false;
                ++epoch_;
                state_ = kStateRadioOff;
                if (wasUp) outcome.events.push_back({NetworkEvent(EventKind::NetworkDisconnect), 0});
                outcome.events.push_back({StatusEvent(kStateRadioOff), 0});
            } else if (!switchOff_ && state_ == kStateRadioOff && hostRadioOn_) {
                ++epoch_;
                state_ = kStateReady;
                outcome.events.push_back({StatusEvent(kStateReady), 0});
            }
            return true;
        case ActionKind::kFail:
        case ActionKind::kSlow:
        case ActionKind::kRecover:
            ApplyFault(action, scale_);
            return true;
        case ActionKind::kWait:
        case ActionKind::kRepeat:
            break;  // the timeline's own (Step)
    }
    return true;
}

// A link that is up ends at once, as a lost link does: the device is ready
// again.  A connection still coming up fails: its connect event finds the
// device ready.
void Model::LoseLink(Clock::time_point now, Outcome& outcome) {
    bool connected = state_ == kStateConnected;
    StopTraffic(now);
    pending_ = false;
    ++epoch_;
    state_ = kStateReady;
    outcome.events.push_back({NetworkEvent(connected ? EventKind::NetworkDisconnect : EventKind::NetworkConnect), 0});
    outcome.events.push_back({StatusEvent(kStateReady), 0});
}

void Model::RemoveNow(Clock::time_point now, Outcome& outcome) {
    StopTraffic(now);
    removed_ = true;
    removalPending_ = false;
    pending_ = false;
    ++epoch_;
    state_ = kStateNotReady;
    downloading_ = false;
    outcome.events.push_back({DeviceChangeEvent(kDeviceRemoved), 0});
    outcome.events.push_back({StatusEvent(kStateNotReady), 0});
}

// On the event thread, after the events of the link a removal took down.
void Model::FinishRemoval() {
    Outcome outcome;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (!ModelEnabled() || !removalPending_) return;
        RemoveNow(Clock::now(), outcome);
    }
    Announce(outcome);
}

// Makes sure that a step of the timeline is queued while lines are left: a
// step is lost when the event thread stops (the SDK's end), and the next
// vendor call queues it again.
void Model::KickTimeline(Outcome& outcome) {
    if (!ModelEnabled() || next_ >= scenario_.timeline.size()) return;
    if (scheduled_ && scheduledStops_ == EventStops()) return;
    ScheduleStep(Clock::duration::zero(), outcome);
}

void Model::ScheduleStep(Clock::duration delay, Outcome& outcome) {
    uint64_t ticket = ++ticket_;
    scheduled_ = true;
    scheduledStops_ = EventStops();
    outcome.actions.push_back({[this, ticket] { Step(ticket); }, delay, true});
}

// One step of the timeline, on the event thread: runs the next line if its
// time has come (and, for `wait`, its state), then queues the step after it.
void Model::Step(uint64_t ticket) {
    Outcome outcome;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (ticket != ticket_ || !ModelEnabled() || !loaded_) return;
        scheduled_ = false;
        Clock::time_point now = Begin();
        const std::vector<TimelineLine>& lines = scenario_.timeline;
        if (next_ >= lines.size()) return;
        const TimelineLine& line = lines[next_];
        double t = TimelineNow(now);
        double due = std::max(lastRun_, (line.after ? lastRun_ : passStart_) + line.seconds);
        if (t < due) {
            ScheduleStep(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>((due - t) * scale_)),
                         outcome);
        } else if (line.action.kind == ActionKind::kWait) {
            if (state_ == line.action.state) {
                lastRun_ = std::max(due, t);
                ++next_;
                ScheduleStep(Clock::duration::zero(), outcome);
            } else {
                ScheduleStep(kWaitPoll, outcome);
            }
        } else if (line.action.kind == ActionKind::kRepeat) {
            passStart_ = lastRun_ = due;
            next_ = 0;
            ScheduleStep(Clock::duration::zero(), outcome);
        } else {
            std::string ignored;  // the scenario's check found its stations
            Apply(line.action, now, ignored, outcome);
            lastRun_ = due;
            ++next_;
            // After this line's events and what they set going.
            if (next_ < lines.size()) ScheduleStep(Clock::duration::zero(), outcome);
        }
    }
    Announce(outcome);
}

}  // namespace sim::model

// ---- Control interface for tests ---------------------------------------------

namespace {

void CopyText(const std::string& text, char* out, int size) {
    if (!out || size <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

// Switches the scenario model on with the scenario `text` (the format of a
// scenario file), started afresh: the timeline from its first line, at
// `timeScale` real seconds for each of its seconds (0 or less: what
// ZARN_SIM_TIME_SCALE says, else 1).  Injected faults end.  0, or -1 with
// the parser's message ("line N: ...") in `error`.
SIM_API int SimLoadScenario(const char* text, double timeScale, char* error, int size) {
    sim::model::Scenario scenario;
    std::string message;
    if (!text || !sim::model::ParseScenario(text, scenario, message)) {
        CopyText(text ? message : "no scenario text", error, size);
        return -1;
    }
    sim::Faults().Recover("");
    sim::model::Outcome outcome;
    sim::model::TheModel().Load(scenario,
                                timeScale > 0 ? timeScale : sim::model::TimeScaleFromEnvironment(), outcome);
    sim::SetModelEnabled(true);
    sim::model::Announce(outcome);
    CopyText("", error, size);
    return 0;
}

// Applies one action now, in the words of a timeline line after its time:
// "drop", "station 3C-A1-0F-00-10-01 rssi=-90 cinr=0 over=5s",
// "fail CMAPI_GetLinkStatus 1 calls=2".  The faults (fail, slow, recover)
// work with the scenario model on or off; the other actions need it on
// (SimLoadScenario).  0, or -1 with what is wrong in `error`.
SIM_API int SimAct(const char* text, char* error, int size) {
    sim::model::Action action;
    std::string message;
    if (!text || !sim::model::ParseAction(text, action, message)) {
        CopyText(text ? message : "no action text", error, size);
        return -1;
    }
    sim::model::Outcome outcome;
    bool done = true;
    if (!sim::ModelEnabled()) {
        if (!sim::model::IsFault(action)) {
            CopyText("the scenario model is off (SimReset); SimLoadScenario switches it on", error, size);
            return -1;
        }
        sim::model::ApplyFault(action, 1);
    } else {
        done = sim::model::TheModel().Act(action, message, outcome);
    }
    sim::model::Announce(outcome);
    CopyText(done ? std::string() : message, error, size);
    return done ? 0 : -1;
}
