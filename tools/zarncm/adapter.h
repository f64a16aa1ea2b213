// The adapter as zarncm drives it: the library loaded from a directory with
// every export bound by name, the steps that bring the device up and down,
// and the events the adapter relays.
#pragma once

#include <stdint.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "hostkit.h"
#include "zarn_exports.h"
#include "zarnwimax.h"

namespace zarncm {

// Exit codes.
enum ExitCode { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitAdapter = 3 };

// A command that cannot go on: its one-line message and exit code.
struct Failure : std::runtime_error {
    Failure(int code, const std::string& message) : std::runtime_error(message), exitCode(code) {}
    int exitCode;
};

struct Api {
#define ZARNCM_DECLARE(name) decltype(&::name) name = nullptr;
    ZARN_TYPED_EXPORTS(ZARNCM_DECLARE)
#undef ZARNCM_DECLARE
    ZarnSetMRUScanParamFn ZarnWiMaxSetMRUScanParam = nullptr;
};

class Adapter {
public:
    Adapter() = default;
    ~Adapter();
    Adapter(const Adapter&) = delete;
    Adapter& operator=(const Adapter&) = delete;

    // Loads the adapter from `directory` and binds every export; throws a
    // Failure when there is no adapter to load.
    void Load(const std::string& directory);
    const Api& api() const { return api_; }
    const std::string& Directory() const { return directory_; }
    const std::string& Path() const { return path_; }
    // Names of the exports that could not be bound, in interface order.
    const std::vector<std::string>& Missing() const { return missing_; }
    size_t ExportCount() const { return exportCount_; }
    bool Has(const std::string& name) const;
    // Throws a Failure naming every one of `names` that is not bound.
    void Require(const std::vector<std::string>& names) const;

private:
    hostkit::Library library_;
    // The vendor library, held while the adapter runs so that it stays
    // loaded until the simulator's own threads are stopped (SimShutdown).
    hostkit::Library vendor_;
    Api api_;
    std::string directory_, path_;
    std::vector<std::string> missing_;
    size_t exportCount_ = 0;
    friend class Host;
};

// One event the adapter relayed to zarncm's callbacks.
struct EventRecord {
    enum Kind { kStatus, kInsertRemove, kConnect, kDisconnect } kind = kStatus;
    uint32_t value = 0;   // status, flag or result
    uint32_t detail = 0;  // status events only
    double seconds = 0;   // since zarncm started
};
const char* EventKindName(EventRecord::Kind kind);
std::string EventText(const EventRecord& event);

// The events received so far, and who is told of each as it arrives.  The
// newest kKept are kept; older ones are dropped, and counted.  Events are
// numbered from 0 in the order they arrive, kept or not.
class EventHub {
public:
    static constexpr size_t kKept = 1024;

    static EventHub& Get();
    void SetListener(std::function<void(const EventRecord&)> listener);
    void Push(EventRecord event);
    // Every event received so far; those of them still kept; those dropped.
    size_t Count();
    size_t Kept();
    size_t Dropped();
    // The events kept from number `first` on; `next`, if given, is set to
    // the number of the next event to arrive.
    std::vector<EventRecord> Since(size_t first, size_t* next = nullptr);
    // Waits until an event of `kind` (with `value`, if given) arrives as
    // number `first` or later.
    bool WaitFor(EventRecord::Kind kind, size_t first, std::chrono::milliseconds timeout,
                 const uint32_t* value = nullptr);

private:
    // The index in events_ of event number `first` (or of the oldest kept).
    size_t IndexOf(size_t first) const { return first > dropped_ ? first - dropped_ : 0; }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<EventRecord> events_;
    size_t dropped_ = 0;  // the events before events_.front()
    std::function<void(const EventRecord&)> listener_;
};

// Seconds since zarncm started.
double Elapsed();
// Waits `seconds`.
inline void SleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The steps from a loaded adapter to a device with its radio on, and back.
class Host {
public:
    enum class Level { kNone, kSdk, kApi, kDevice, kRadio };

    explicit Host(Adapter& adapter) : adapter_(adapter) {}
    ~Host() { TearDown(); }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const Api& api() const { return adapter_.api(); }
    Adapter& adapter() { return adapter_; }
    ZarnDeviceID& device() { return device_; }
    Level level() const { return level_; }
    // Whether ZarnWiMaxSDKInit was called (successfully or not) and
    // ZarnWiMaxSDKUninit has not followed.
    bool Initialised() const { return initialised_; }

    // Each step calls its export and returns its result; a step that needs
    // a missing export throws a Failure.
    ZarnResult Init();
    ZarnResult OpenApi();
    ZarnResult ListDevices(std::vector<ZarnDeviceListEntry>& devices);
    ZarnResult OpenDevice();
    ZarnResult PowerOn();
    ZarnResult CloseDevice();
    ZarnResult CloseApi();
    ZarnResult Uninit();

    // Brings the host up to `level`, throwing a Failure at the first step
    // that fails.
    void Ensure(Level level);
    // Closes what is open, in reverse order.
    void TearDown();

    // Subscribes to the four relayed event kinds whose exports are bound;
    // returns the names of the kinds subscribed.
    std::vector<std::string> Subscribe();
    bool Subscribed(EventRecord::Kind kind) const;

    // The device status (ZarnWiMaxGetDeviceStatus).
    ZarnResult Status(uint32_t& status);
    // The name of the opened device in the device list ("" if unknown).
    const std::string& DeviceName() const { return deviceName_; }

private:
    void Check(ZarnResult result, const char* exportName);

    Adapter& adapter_;
    ZarnDeviceID device_{};
    Level level_ = Level::kNone;
    bool deviceOpen_ = false;
    bool initialised_ = false;
    bool subscribed_[4] = {};
    std::string deviceName_;
    int reserved_ = 0;  // what ZarnWiMaxSDKInit's first argument points to
};

// A result as "NAME" for people ("ZARNWIMAX_OK", "ZARNWIMAX_ERR_FAILED").
inline std::string Named(ZarnResult result) { return hostkit::ResultName(result); }
// "Export: NAME" for a failed call.
std::string CallFailed(const char* exportName, ZarnResult result);

}  // namespace zarncm
