// What the recorder and replay tests share: directories staged with the
// adapter in front of the simulated modem, the recording SDK or a partial
// SDK; one host session as a table of steps, whose results, host records,
// callbacks and log lines are kept so that two runs can be compared.
#pragma once

#include <gtest/gtest.h>

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "adapter_test.h"
#include "vendor_trace.h"

// What stands beside the adapter as MTKWimaxSDK.
enum class Sdk {
    kSimulator,            // the simulated modem
    kRecorder,             // the recorder, the simulated modem as MTKWimaxSDK.real
    kRecorderAlone,        // the recorder without a target
    kRecorderOfGarbage,    // the recorder, a target file that is not a library
    kPartial,              // an SDK with only a few functions
    kRecorderOfPartial,    // the recorder in front of it
    kEmpty,                // an SDK without any of the functions
};
// Copies the adapter, zarnlib, MTKSdkConfig.ini and `sdk` into `dir`; a
// recorder gets an MTKWimaxRecorder.ini that sends its trace to trace.jsonl
// in `dir` (unless `extraIni`, lines added to its section, names another).
void Stage(const TempDir& dir, Sdk sdk, const std::string& extraIni = "");
std::string RecorderTrace(const TempDir& dir);
std::string TargetFile();  // MTKWimaxSDK.real.dll / .so

// The thread's id as the operating system numbers it (a trace's "thread").
uint64_t OsThreadId();

// One step's outcome, as a host sees it.
struct Observation {
    std::string step;
    int32_t result = 0;
    std::vector<uint8_t> output;       // the host records the step filled
    std::vector<std::string> events;   // callbacks: kind, values, record fields
    std::vector<std::string> log;      // level, last error, writer, whose thread, message
    std::vector<uint64_t> threads;     // the callbacks' threads (not compared)
    bool operator==(const Observation& other) const {
        return step == other.step && result == other.result && output == other.output && events == other.events &&
               log == other.log;
    }
};
void PrintTo(const Observation& observation, std::ostream* out);

// The adapter loaded from a staged directory, with the simulated modem's
// control interface bound from the file the adapter ends up using.
class HostFixture : public ::testing::Test {
protected:
    // The first session of a process primes what the process keeps for
    // good (the C library's locale data, which leaves a last error of its
    // own): the sessions a test compares are never the first.
    void SetUp() override;
    void TearDown() override { Unload(); }
    void Load(const TempDir& dir, Sdk sdk);
    void Unload();

    // How a run's events come: fired by the test through the simulated
    // modem, or by the modem replaying a trace (then `expected` callbacks
    // are waited for).
    struct Events {
        bool replayed = false;
        size_t expected = 0;
    };
    // The session of the step table, each step observed.
    std::vector<Observation> RunSession(const Events& events);
    // Presets every record and result the session reads (no effect while a
    // trace is replayed).
    void PresetModem();

    hostkit::Library adapter_, vendor_, sim_;
    AdapterApi api;
    SimControl sim;
    int (*SimReplay)(const char*) = nullptr;
    int (*SimReplayReport)(char*, int) = nullptr;
    std::string ReplayReport();
    ZarnDeviceID device{};
    int reserved_ = 0;
};

// The callbacks seen since the last call, and the OS threads they ran on.
std::vector<std::string> TakeCallbacks(std::vector<uint64_t>* threads = nullptr);
size_t CallbackCount();

// The log lines' keys, without time and thread numbers (the thread told as
// "host" for this test's own thread and "other" for any other).
std::vector<std::string> LogKeys(const std::vector<LogLine>& lines);

vtrace::Trace ReadTraceOrFail(const std::string& path);
