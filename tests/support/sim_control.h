// The simulated modem's control interface, bound by name from the same
// library file the adapter loads.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "hostkit.h"

struct SimControl {
    void (*SimReset)() = nullptr;
    void (*SimSetResult)(const char*, int32_t) = nullptr;
    void (*SimClearResult)(const char*) = nullptr;
    int (*SimSetMissing)(const char*, int) = nullptr;
    void (*SimSetInitResult)(int) = nullptr;
    void (*SimSetCreateReturnsNull)(int) = nullptr;
    void (*SimSetRecord)(const char*, const void*, int) = nullptr;
    int (*SimGetReceived)(const char*, void*, int) = nullptr;
    int (*SimGetCallLog)(char*, int) = nullptr;
    void (*SimClearCalls)() = nullptr;
    // Optional: stops the simulator's own threads before it is unloaded.
    void (*SimShutdown)() = nullptr;

    bool Bind(const hostkit::Library& library);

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
};
