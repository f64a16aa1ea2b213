// The simulated modem's control interface, bound by name from the same
// library file the adapter loads.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "hostkit.h"

// Event kinds of SimFireEvent; SIM_EVENT_WITHOUT_RECORD added hands the relay
// a null record.  For a status change a = State, b = Detail; for a device
// change a = the value; network events take neither.
enum SimEventKind : uint32_t {
    SIM_EVENT_STATUS_CHANGE = 0,
    SIM_EVENT_DEVICE_CHANGE = 1,
    SIM_EVENT_NETWORK_CONNECT = 2,
    SIM_EVENT_NETWORK_DISCONNECT = 3,
    SIM_EVENT_WITHOUT_RECORD = 0x100,
};

// The values SimFireBurst gave an event, read back from the low byte of its
// device index (the selector).
inline uint32_t SimBurstState(uint8_t selector) { return (selector >> 4) == 15 ? 0xFFFFFFFFu : selector >> 4u; }
inline uint32_t SimBurstDetail(uint8_t selector) { return (selector & 15) == 15 ? 0xFFFFFFFFu : selector & 15u; }
inline uint32_t SimBurstValue(uint8_t selector) { return (selector & 3) == 3 ? 0xFFFFFFFFu : selector & 3u; }

struct SimControl {
    void (*SimReset)() = nullptr;
    void (*SimSetResult)(const char*, int32_t) = nullptr;
    void (*SimClearResult)(const char*) = nullptr;
    int (*SimSetMissing)(const char*, int) = nullptr;
    void (*SimSetInitResult)(int) = nullptr;
    void (*SimSetCreateReturnsNull)(int) = nullptr;
    // A refused registration keeps the relay it was handed all the same.
    void (*SimSetRefusalKeepsRelay)(int) = nullptr;
    void (*SimSetRecord)(const char*, const void*, int) = nullptr;
    int (*SimGetReceived)(const char*, void*, int) = nullptr;
    int (*SimGetCallLog)(char*, int) = nullptr;
    void (*SimClearCalls)() = nullptr;
    // Optional: stops the simulator's own threads before it is unloaded.
    void (*SimShutdown)() = nullptr;

    // Events from the simulator's own thread (kinds: SimEventKind).
    int (*SimFireEvent)(uint32_t kind, uint32_t deviceIndex, uint32_t a, uint32_t b) = nullptr;
    int (*SimFireEventAfter)(int delayMs, uint32_t kind, uint32_t deviceIndex, uint32_t a, uint32_t b) = nullptr;
    int (*SimFireBurst)(int count, uint32_t seed) = nullptr;
    int (*SimWaitEvents)(int timeoutMs) = nullptr;
    void (*SimGetEventCounts)(uint32_t* delivered, uint32_t* dropped) = nullptr;

    // The world that changes under the modem: a scenario with its timeline,
    // and actions injected at once (the words of a timeline line).
    int (*SimLoadScenario)(const char* text, double timeScale, char* error, int size) = nullptr;
    int (*SimAct)(const char* action, char* error, int size) = nullptr;

    bool Bind(const hostkit::Library& library);

    // SimLoadScenario and SimAct; 0, or -1 with the modem's message in `error`.
    int LoadScenario(const std::string& text, double timeScale, std::string* error = nullptr) const;
    int Act(const std::string& action, std::string* error = nullptr) const;

    template <typename Record>
    void Preset(const char* function, const Record& record) {
        SimSetRecord(function, &record, static_cast<int>(sizeof record));
    }
    // The bytes the adapter last handed to `function` (empty if none).
    std::vector<uint8_t> Received(const char* function) const;
    template <typename Record>
    bool ReceivedAs(const char* function, Record& out) const {
        std::vector<uint8_t> bytes = Received(function);
        if (bytes.size() < sizeof out) return false;
        memcpy(&out, bytes.data(), sizeof out);
        return true;
    }
    // The calls received, one "name(args)" per entry, in order.
    std::vector<std::string> Calls() const;
    // The calls whose name is `function`.
    std::vector<std::string> CallsOf(const std::string& function) const;
    // Events handed to a relay / dropped without one, since the library loaded.
    uint32_t EventsDelivered() const;
    uint32_t EventsDropped() const;
};
