// The simulated modem: the vendor SDK MTKWimaxSDK as a simulator.  Every
// CMAPI_ function records its call, answers with the result a test set (0 by
// default) and fills its records from a test's preset, or from the model.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "vendor_sdk.h"

#if defined(_WIN32)
#define SIM_API extern "C" __declspec(dllexport)
#else
#define SIM_API extern "C" __attribute__((visibility("default")))
#endif

namespace sim {

// One argument of a recorded call, shown as text: numbers in decimal,
// pointers as "ptr" or "null".
std::string Arg(int32_t value);
std::string Arg(uint32_t value);
std::string Arg(const void* pointer);

template <typename... Values>
std::string Args(Values... args) {
    std::string out;
    ((out += (out.empty() ? "" : ","), out += Arg(args)), ...);
    return out;
}

class Simulator {
public:
    static Simulator& Get();

    // Records "name(args)" and returns the result set for name (default 0).
    int32_t Enter(const char* name, const std::string& args);
    // The result set for name, if any.
    bool ConfiguredResult(const char* name, int32_t& result);
    // Copies the preset record of name into `record` (at most `size` bytes).
    bool Fill(const char* name, void* record, size_t size);
    // Keeps the bytes the adapter handed to name, for tests to read.
    void Receive(const char* name, const void* data, size_t size);

    void Reset();
    void SetResult(const char* name, int32_t result);
    void ClearResult(const char* name);
    void SetRecord(const char* name, const void* data, size_t size);
    int GetReceived(const char* name, void* out, size_t size);
    std::string CallLog();
    void ClearCalls();

    // Instance behaviour.
    int initResult = 1;
    bool createReturnsNull = false;

    std::recursive_mutex lock;

private:
    std::map<std::string, int32_t> results_;
    std::map<std::string, std::vector<uint8_t>> presets_;
    std::map<std::string, std::vector<uint8_t>> received_;
    std::vector<std::string> calls_;
};

// Hides or shows one of the library's own exports, so that looking it up by
// name finds nothing (the export's name is altered in the loaded image).
bool SetExportHidden(const char* name, bool hidden);

}  // namespace sim
