/*
 * Connects tests to the simulator's C functions and wraps those that fill caller buffers in C++
 * types. Bind has to succeed before the wrappers are used, since they call through the bound
 * pointers without checking them. Lists and byte records are fetched in two calls, one for the
 * size and one for the content.
 */
#include "sim_control.h"

#include <functional>
#include <sstream>

// Looks up every function before judging the result, so after a false return some pointers may be
// set and others null.
bool SimControl::Bind(const hostkit::Library& library) {
// The member's name doubles as the exported name, and its declared type as the type of the lookup.
#define ZARN_SIM_BIND(name) name = library.Bind<decltype(name)>(#name);
    ZARN_SIM_BIND(SimReset)
    ZARN_SIM_BIND(SimSetResult)
    ZARN_SIM_BIND(SimClearResult)
    ZARN_SIM_BIND(SimSetMissing)
    ZARN_SIM_BIND(SimSetInitResult)
    ZARN_SIM_BIND(SimSetCreateReturnsNull)
    ZARN_SIM_BIND(SimSetRefusalKeepsRelay)
    ZARN_SIM_BIND(SimSetRecord)
    ZARN_SIM_BIND(SimGetReceived)
    ZARN_SIM_BIND(SimGetCallLog)
    ZARN_SIM_BIND(SimClearCalls)
    ZARN_SIM_BIND(SimShutdown)
    ZARN_SIM_BIND(SimFireEvent)
    ZARN_SIM_BIND(SimFireEventAfter)
    ZARN_SIM_BIND(SimFireBurst)
    ZARN_SIM_BIND(SimWaitEvents)
    ZARN_SIM_BIND(SimGetEventCounts)
    ZARN_SIM_BIND(SimLoadScenario)
    ZARN_SIM_BIND(SimAct)
#undef ZARN_SIM_BIND
    return SimReset && SimSetResult && SimClearResult && SimSetMissing && SimSetInitResult &&
           SimSetCreateReturnsNull && SimSetRefusalKeepsRelay && SimSetRecord && SimGetReceived && SimGetCallLog &&
           SimClearCalls && SimShutdown && SimFireEvent && SimFireEventAfter && SimFireBurst && SimWaitEvents && SimGetEventCounts &&
           SimLoadScenario && SimAct;
}

namespace {

int WithMessage(std::string* error, const std::function<int(char*, int)>& call) {
    // Zeroed, so a call that writes no message leaves `error` empty rather than holding an older
    // text.
    char message[512] = {};
    int result = call(message, static_cast<int>(sizeof message));
    if (error) *error = message;
    return result;
}

}  // namespace

int SimControl::LoadScenario(const std::string& text, double timeScale, std::string* error) const {
    return WithMessage(error, [&](char* message, int size) { return SimLoadScenario(text.c_str(), timeScale, message, size); });
}

int SimControl::Act(const std::string& action, std::string* error) const {
    return WithMessage(error, [&](char* message, int size) { return SimAct(action.c_str(), message, size); });
}

// Asks for one count and passes null for the one it does not need, as EventsDropped does the other
// way round.
uint32_t SimControl::EventsDelivered() const {
    uint32_t delivered = 0;
    SimGetEventCounts(&delivered, nullptr);
    return delivered;
}

uint32_t SimControl::EventsDropped() const {
    uint32_t dropped = 0;
    SimGetEventCounts(nullptr, &dropped);
    return dropped;
}

std::vector<uint8_t> SimControl::Received(const char* function) const {
    int size = SimGetReceived(function, nullptr, 0);
    // Zero and negative sizes both come back as an empty vector, so callers cannot tell them
    // apart.
    if (size <= 0) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    SimGetReceived(function, bytes.data(), size);
    return bytes;
}

std::vector<std::string> SimControl::Calls() const {
    int size = SimGetCallLog(nullptr, 0);
    // The extra character holds the terminator and is cut off again before splitting. A newline at
    // the end of the log adds no empty entry.
    std::string text(static_cast<size_t>(size) + 1, '\0');
    SimGetCallLog(&text[0], size + 1);
    text.resize(static_cast<size_t>(size));
    std::vector<std::string> calls;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) calls.push_back(line);
    return calls;
}

std::vector<std::string> SimControl::CallsOf(const std::string& function) const {
    std::vector<std::string> out;
    for (const std::string& call : Calls()) {
        // The parenthesis is compared too, so asking for "Open" does not also return "OpenEx(1)".
        if (call.compare(0, function.size() + 1, function + "(") == 0) out.push_back(call);
    }
    return out;
}
