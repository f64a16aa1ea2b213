// The scenario model's events go to the simulator's event thread through
// sim::QueueEvent, which the event part of the simulator (sim_events.cpp)
// provides.
#include "sim_model.h"

namespace sim {

// A stand-in for builds of the simulator without its event thread: a weak
// definition that drops the event.  When sim_events.cpp is linked in, its
// (strong) QueueEvent replaces this one, on both toolchains.
__attribute__((weak)) void QueueEvent(const Event& /*event*/, int /*delayMs*/) {}

namespace model {

void Announce(const std::vector<TimedEvent>& events) {
    for (const TimedEvent& timed : events) QueueEvent(timed.event, timed.delayMs);
}

}  // namespace model
}  // namespace sim
