// The scenario model's events and actions go to the simulator's event thread
// through sim::QueueEvent and sim::QueueAction, which the event part of the
// simulator (sim_events.cpp) provides.
#include "sim_model.h"

namespace sim {

// Stand-ins for builds of the simulator without its event thread: weak
// definitions that drop what they are given.  When sim_events.cpp is linked
// in, its (strong) definitions replace these, on both toolchains.
__attribute__((weak)) void QueueEvent(const Event& /*event*/, int /*delayMs*/) {}
__attribute__((weak)) void QueueAction(std::function<void()> /*action*/, std::chrono::steady_clock::duration /*delay*/,
                                       bool /*background*/) {}
__attribute__((weak)) uint64_t EventStops() { return 0; }

namespace model {

void Announce(Outcome& outcome) {
    for (const TimedEvent& timed : outcome.events) QueueEvent(timed.event, timed.delayMs);
    for (TimedAction& timed : outcome.actions) QueueAction(std::move(timed.action), timed.delay, timed.background);
    outcome.events.clear();
    outcome.actions.clear();
}

}  // namespace model
}  // namespace sim
