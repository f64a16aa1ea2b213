// Event relays of the simulated modem: the adapter registers its relays
// through CMAPI_Register*, and the simulator's own event thread calls them.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "sim.h"

using sim::Args;
using sim::Event;
using sim::EventKind;
using sim::Simulator;

namespace sim {
namespace {

constexpr size_t kEventKinds = 4;

// The relays registered for each kind; read by the event thread at every
// event, written by the adapter's registrations on the host's threads.
std::atomic<void*> g_relays[kEventKinds];

thread_local bool t_eventThread = false;  // set on the event thread

std::atomic<void*>& RelayOf(EventKind kind) { return g_relays[static_cast<size_t>(kind)]; }

// Calls the relay registered for the event's kind; false when none is.
bool Deliver(const Event& event) {
    void* relay = RelayOf(event.kind).load();
    if (!relay) return false;
    switch (event.kind) {
        case EventKind::StatusChange: {
            VendorStatusEvent record{event.state, event.detail, 0};
            reinterpret_cast<VendorStatusRelay>(relay)(event.deviceIndex, event.withoutRecord ? nullptr : &record);
            break;
        }
        case EventKind::DeviceChange: {
            uint32_t value = event.value;
            reinterpret_cast<VendorDeviceRelay>(relay)(event.deviceIndex, event.withoutRecord ? nullptr : &value);
            break;
        }
        case EventKind::NetworkConnect:
        case EventKind::NetworkDisconnect:
            reinterpret_cast<VendorNetworkRelay>(relay)(event.deviceIndex);
            break;
    }
    return true;
}

// The event thread and its queue, ordered by the time each item is due
// (items due at the same time keep the order they were queued in).  An item
// is an event for a relay or an action of the simulated modem (a change that
// completes, a step of the scenario's timeline).
class EventPump {
public:
    ~EventPump() {
#if defined(_WIN32)
        // Destroyed inside DllMain, where no thread may be waited for.
        Stop(/*wait=*/false);
#else
        Stop(/*wait=*/true);
#endif
    }

    void Queue(const Event& event, int delayMs) {
        Item item;
        item.event = event;
        Add(std::move(item), std::chrono::milliseconds(delayMs > 0 ? delayMs : 0));
    }

    // Events due at the same time keep the order they were queued in.
    void QueueAt(const Event& event, std::chrono::steady_clock::time_point due) {
        Item item;
        item.event = event;
        AddAt(std::move(item), due);
    }

    void Queue(std::function<void()> action, std::chrono::steady_clock::duration delay, bool background) {
        Item item;
        item.action = std::move(action);
        item.background = background;
        Add(std::move(item), delay.count() > 0 ? delay : std::chrono::steady_clock::duration::zero());
    }

    void Stop(bool wait) {
        std::thread thread;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++generation_;  // the running thread, if any, ends
            queue_.clear();
            waited_ = 0;
            ++stops_;
            thread = std::move(thread_);
            wake_.notify_all();
        }
        if (thread.joinable()) {
            // A relay's host code may end the SDK from the event thread itself.
            if (wait && thread.get_id() != std::this_thread::get_id()) {
                thread.join();
            } else {
                thread.detach();
            }
        }
        std::lock_guard<std::mutex> guard(mutex_);
        idle_.notify_all();
    }

    // Waits until every queued event and action (background ones aside) has
    // been handled (or dropped).
    bool WaitIdle(int timeoutMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0),
                              [this] { return waited_ == 0 && inFlight_ == 0; });
    }

    void Counts(uint32_t& delivered, uint32_t& dropped) {
        std::lock_guard<std::mutex> guard(mutex_);
        delivered = delivered_;
        dropped = dropped_;
    }

    uint64_t Stops() {
        std::lock_guard<std::mutex> guard(mutex_);
        return stops_;
    }

private:
    struct Item {
        Event event;
        std::function<void()> action;  // set for an action
        bool background = false;
    };

    void Add(Item item, std::chrono::steady_clock::duration delay) {
        AddAt(std::move(item), std::chrono::steady_clock::now() + delay);
    }

    void AddAt(Item item, std::chrono::steady_clock::time_point due) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!thread_.joinable()) thread_ = std::thread(&EventPump::Run, this, generation_);
        if (!item.background) ++waited_;
        queue_.emplace(due, std::move(item));
        wake_.notify_one();
    }

    void Run(uint64_t generation) {
        t_eventThread = true;
        std::unique_lock<std::mutex> lock(mutex_);
        while (generation_ == generation) {
            if (queue_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto next = queue_.begin();
            // A copy: the wait reads the time again on waking, and Stop may
            // have cleared the queue meanwhile.
            const auto due = next->first;
            if (std::chrono::steady_clock::now() < due) {
                wake_.wait_until(lock, due);
                continue;
            }
            Item item = std::move(next->second);
            queue_.erase(next);
            bool waited = !item.background;
            if (waited) {
                --waited_;
                ++inFlight_;
            }
            lock.unlock();
            bool isEvent = !item.action;
            bool delivered = false;
            if (isEvent) {
                delivered = Deliver(item.event);
            } else {
                item.action();
            }
            item = Item{};  // what the action held goes before the lock is taken again
            lock.lock();
            if (isEvent) ++(delivered ? delivered_ : dropped_);
            if (waited) {
                --inFlight_;
                if (waited_ == 0 && inFlight_ == 0) idle_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::multimap<std::chrono::steady_clock::time_point, Item> queue_;
    size_t waited_ = 0;  // queued items that WaitIdle waits for
    size_t inFlight_ = 0;
    uint32_t delivered_ = 0;
    uint32_t dropped_ = 0;
    uint64_t generation_ = 0;
    uint64_t stops_ = 0;
    std::thread thread_;
};

EventPump& Pump() {
    static EventPump pump;
    return pump;
}

// A registration keeps the relay (null ends the calls) unless the test made
// the function fail, and then too if the test asked for a refusal that keeps it.
int32_t Register(const char* name, EventKind kind, void* relay, uint32_t reserved) {
    Simulator& s = Simulator::Get();
    int32_t result = s.Enter(name, Args(static_cast<const void*>(relay), reserved));
    if (result == 0 || s.refusalKeepsRelay) RelayOf(kind).store(relay);
    return result;
}

// A small deterministic generator for bursts.
uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

void QueueEvent(const Event& event, int delayMs) { Pump().Queue(event, delayMs); }

void QueueEventAt(const Event& event, std::chrono::steady_clock::time_point due) { Pump().QueueAt(event, due); }

void QueueAction(std::function<void()> action, std::chrono::steady_clock::duration delay, bool background) {
    Pump().Queue(std::move(action), delay, background);
}

uint64_t EventStops() { return Pump().Stops(); }

void StopEvents() { Pump().Stop(/*wait=*/true); }

bool OnEventThread() { return t_eventThread; }

}  // namespace sim

SIM_API int32_t CMAPI_RegisterStatusChange(VendorStatusRelay relay, uint32_t reserved) {
    return sim::Register("CMAPI_RegisterStatusChange", EventKind::StatusChange, reinterpret_cast<void*>(relay),
                         reserved);
}
SIM_API int32_t CMAPI_RegisterDeviceChange(VendorDeviceRelay relay, uint32_t reserved) {
    return sim::Register("CMAPI_RegisterDeviceChange", EventKind::DeviceChange, reinterpret_cast<void*>(relay),
                         reserved);
}
SIM_API int32_t CMAPI_RegisterNetworkConnect(VendorNetworkRelay relay, uint32_t reserved) {
    return sim::Register("CMAPI_RegisterNetworkConnect", EventKind::NetworkConnect, reinterpret_cast<void*>(relay),
                         reserved);
}
SIM_API int32_t CMAPI_RegisterNetworkDisconnect(VendorNetworkRelay relay, uint32_t reserved) {
    return sim::Register("CMAPI_RegisterNetworkDisconnect", EventKind::NetworkDisconnect,
                         reinterpret_cast<void*>(relay), reserved);
}

// ---- Control interface for tests --------------------------------------------

namespace {
constexpr uint32_t kWithoutRecord = 0x100;
}

// Queues one event of `kind` (0 status change, 1 device change, 2 network
// connect, 3 network disconnect; kWithoutRecord added: a null record) for
// `deviceIndex`, due after `delayMs`.  For a status change `a` is State and
// `b` Detail; for a device change `a` is the value.  -1 for an unknown kind.
SIM_API int SimFireEventAfter(int delayMs, uint32_t kind, uint32_t deviceIndex, uint32_t a, uint32_t b) {
    uint32_t base = kind & ~kWithoutRecord;
    if (base >= sim::kEventKinds) return -1;
    Event event;
    event.kind = static_cast<EventKind>(base);
    event.deviceIndex = deviceIndex;
    event.state = a;
    event.detail = b;
    event.value = a;
    event.withoutRecord = (kind & kWithoutRecord) != 0;
    sim::QueueEvent(event, delayMs);
    return 0;
}

SIM_API int SimFireEvent(uint32_t kind, uint32_t deviceIndex, uint32_t a, uint32_t b) {
    return SimFireEventAfter(0, kind, deviceIndex, a, b);
}

// Queues `count` events of random kinds.  Each event's device index carries
// in its low byte the selector its values come from (random bits above it):
// a status change has State = selector >> 4 and Detail = selector & 15, where
// 15 stands for 0xFFFFFFFF; a device change has the value selector & 3, where
// 3 stands for 0xFFFFFFFF.  Returns the count queued.
SIM_API int SimFireBurst(int count, uint32_t seed) {
    uint32_t random = seed ? seed : 1;
    auto widen = [](uint32_t v, uint32_t all) { return v == all ? 0xFFFFFFFFu : v; };
    int queued = 0;
    for (; queued < count; ++queued) {
        uint32_t r = sim::NextRandom(random);
        uint32_t selector = (r >> 2) & 0xFF;
        Event event;
        event.kind = static_cast<EventKind>(r & 3);
        event.deviceIndex = ((r >> 10) & 0xFFFF) << 8 | selector;
        event.state = widen(selector >> 4, 15);
        event.detail = widen(selector & 15, 15);
        event.value = widen(selector & 3, 3);
        sim::QueueEvent(event);
    }
    return queued;
}

// 1 when every queued event has been handed over (or dropped), and every
// queued action of the modem run, within `timeoutMs`, else 0.  The next step
// of the scenario's timeline is not waited for.
SIM_API int SimWaitEvents(int timeoutMs) { return sim::Pump().WaitIdle(timeoutMs) ? 1 : 0; }

// Events handed to a relay, and events dropped for want of one, since load.
SIM_API void SimGetEventCounts(uint32_t* delivered, uint32_t* dropped) {
    uint32_t d = 0, x = 0;
    sim::Pump().Counts(d, x);
    if (delivered) *delivered = d;
    if (dropped) *dropped = x;
}

// Stops the simulator's own thread; called before the library is unloaded.
SIM_API void SimShutdown() { sim::StopEvents(); }
