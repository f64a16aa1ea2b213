/*
 * Runs one scripted host session against the adapter and records what each step leaves, so that
 * two sessions can be compared step by step. `Stage` fills a directory with the adapter and the
 * chosen SDK, `Load` opens the libraries from it, and `RunSession` then walks its step table. The
 * vendor-side callbacks may come on other threads, so they go through a locked global list that is
 * emptied after each step along with the log. `PresetModem` needs a loaded simulator and belongs
 * between `Load` and `RunSession`; `Unload` must come before the directory goes away.
 */
#include "host_script.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>

#include "records.h"
#include "vendor_records.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/syscall.h>
#include <unistd.h>
#endif

// The thread's last error, which the adapter shows in its log lines: each
// step starts from the same one, so that what the steps leave can be compared.
void ClearLastError() {
#if defined(_WIN32)
    SetLastError(0);
#else
    errno = 0;
#endif
}

uint64_t OsThreadId() {
#if defined(_WIN32)
    return GetCurrentThreadId();
#else
    // The raw system call gives the kernel's number for this thread without relying on a C library
    // wrapper for it.
    return static_cast<uint64_t>(syscall(SYS_gettid));
#endif
}

std::string TargetFile() { return RecorderTargetFile(); }
std::string RecorderTrace(const TempDir& dir) { return dir.File("trace.jsonl"); }

// A failed ASSERT here returns from this helper only, not from the test that called it, so a test
// that must stop on an incomplete directory has to check for the failure itself.
void Stage(const TempDir& dir, Sdk sdk, const std::string& extraIni) {
    const std::string bin = hostkit::ProgramDirectory();
    for (const char* file : {hostkit::kAdapterFile, hostkit::kSupportLibraryFile, "MTKSdkConfig.ini"}) {
        ASSERT_TRUE(dir.CopyFrom(bin, file)) << file;
    }
    switch (sdk) {
        case Sdk::kSimulator: ASSERT_TRUE(dir.CopyFrom(bin, hostkit::kVendorFile)); break;
        case Sdk::kRecorder: StageRecorder(dir, bin, extraIni); break;
        // With an empty source directory the recorder gets no library to pass calls on to.
        case Sdk::kRecorderAlone: StageRecorder(dir, "", extraIni); break;
        case Sdk::kRecorderOfGarbage:
            StageRecorder(dir, "", extraIni);
            // Written after the staging, under the name the recorder looks for: the target exists
            // as a file, but loading it as a library fails.
            dir.Write(TargetFile(), "this is not a library\n");
            break;
        case Sdk::kPartial: ASSERT_TRUE(dir.CopyFrom(hostkit::JoinPath(bin, "partial_sdk"), hostkit::kVendorFile)); break;
        case Sdk::kRecorderOfPartial: StageRecorder(dir, hostkit::JoinPath(bin, "partial_sdk"), extraIni); break;
        case Sdk::kEmpty: ASSERT_TRUE(dir.CopyFrom(hostkit::JoinPath(bin, "empty_sdk"), hostkit::kVendorFile)); break;
    }
}

// googletest uses this to show an observation when a comparison fails. Only the size of the output
// is printed, so two observations that differ in output bytes alone can print the same text.
void PrintTo(const Observation& o, std::ostream* out) {
    *out << o.step << ": result " << o.result << ", " << o.output.size() << " bytes out";
    for (const std::string& event : o.events) *out << "\n    event " << event;
    for (const std::string& line : o.log) *out << "\n    log " << line;
}

// ---- Callbacks -------------------------------------------------------------------------

namespace {

// Guards both lists below. They grow and are emptied together, so entry i of one belongs to entry
// i of the other.
std::mutex g_callbackLock;
std::vector<std::string> g_callbacks;
std::vector<uint64_t> g_callbackThreads;

// Turns a callback into one comparable line and appends it. `OnConnect` with result 261 gives
// "connect 261 0 0" followed by the device's fields; a null device leaves those fields out. The
// text is built before the lock is taken, which keeps the lock short.
void Seen(const char* kind, const ZarnDeviceID* device, uint32_t a, uint32_t b, uint32_t c) {
    std::ostringstream text;
    text << kind << " " << a << " " << b << " " << c;
    if (device) {
        // The cast makes the index print as a number, where a byte-wide type would print as a
        // character.
        text << " device " << unsigned(device->DeviceIndex) << " sdk " << device->SdkVersion << " context "
             << device->HostContext << " size " << device->StructureSize;
    }
    std::lock_guard<std::mutex> guard(g_callbackLock);
    g_callbacks.push_back(text.str());
    g_callbackThreads.push_back(OsThreadId());
}

void ZARNWIMAX_CALL OnStatus(ZarnDeviceID* d, uint32_t status, uint32_t reserved, uint32_t detail) {
    Seen("status", d, status, reserved, detail);
}
// Kinds with a single value pad the other two with zeros, so every recorded line has the same
// shape.
void ZARNWIMAX_CALL OnInsertRemove(ZarnDeviceID* d, uint32_t flag) { Seen("insert-remove", d, flag, 0, 0); }
void ZARNWIMAX_CALL OnConnect(ZarnDeviceID* d, uint32_t result) { Seen("connect", d, result, 0, 0); }
void ZARNWIMAX_CALL OnDisconnect(ZarnDeviceID* d, uint32_t result) { Seen("disconnect", d, result, 0, 0); }

}  // namespace

// Takes and empties under one lock, so a callback that arrives meanwhile falls wholly to this call
// or to the next. Thread ids are dropped when `threads` is null; they have to be cleared either
// way, or they would no longer line up with the texts.
std::vector<std::string> TakeCallbacks(std::vector<uint64_t>* threads) {
    std::lock_guard<std::mutex> guard(g_callbackLock);
    std::vector<std::string> out;
    out.swap(g_callbacks);
    if (threads) *threads = g_callbackThreads;
    g_callbackThreads.clear();
    return out;
}

// Counts what has come since the last `TakeCallbacks`, not since the start of the session.
size_t CallbackCount() {
    std::lock_guard<std::mutex> guard(g_callbackLock);
    return g_callbacks.size();
}

std::vector<std::string> LogKeys(const std::vector<LogLine>& lines) {
    // Fixed at the first call in the process, so that call must come from the test's own thread;
    // otherwise "host" and "other" are told apart wrongly from then on.
    static const unsigned host = static_cast<unsigned>(OsThreadId());
    std::vector<std::string> keys;
    for (const LogLine& line : lines) {
        // Lines that are not the adapter's (the recorder's own reports) are
        // not the adapter's behaviour.
        if (!line.parsed) continue;
        // A narrow line of level 2 with last error 0, written by the host thread with text
        // "opened", becomes "2/0 A host opened". The last error is part of the key, which is why
        // `RunSession` clears it before each step.
        keys.push_back(std::to_string(line.level) + "/" + std::to_string(line.lastError) + (line.wide ? " W " : " A ") +
                       (line.thread == host ? "host " : "other ") + line.text);
    }
    return keys;
}

// The checks do not end the test: after an unreadable file the caller still gets a trace, perhaps
// an empty one. Comparing the problems with an empty list makes a failure print them.
vtrace::Trace ReadTraceOrFail(const std::string& path) {
    vtrace::Trace trace;
    std::string error;
    EXPECT_TRUE(vtrace::ReadTrace(path, trace, error)) << error;
    EXPECT_EQ(trace.problems, std::vector<std::string>{});
    return trace;
}

// ---- The fixture ---------------------------------------------------------------------------

void HostFixture::SetUp() {
    static bool primed = false;
    if (primed) return;
    // Set before the work, so a priming session that fails is not tried again by the tests that
    // follow.
    primed = true;
    TempDir dir;
    Stage(dir, Sdk::kSimulator);
    Load(dir, Sdk::kSimulator);
    PresetModem();
    RunSession(Events{});
    // Closes the libraries while `dir` still exists; Windows does not delete the file of a loaded
    // library.
    Unload();
}

void HostFixture::Load(const TempDir& dir, Sdk sdk) {
    Unload();
    // The control interface lives in the simulated modem: beside the adapter,
    // or behind the recorder as its target (the same loaded library).
    std::string simulator = sdk == Sdk::kRecorder ? dir.File(TargetFile()) : dir.File(hostkit::kVendorFile);
    // For the other kinds `sim` stays empty after the `Unload` above, which is what `PresetModem`
    // tests for.
    if (sdk == Sdk::kSimulator || sdk == Sdk::kRecorder) {
        ASSERT_TRUE(sim_.Open(simulator)) << sim_.Error();
        ASSERT_TRUE(sim.Bind(sim_));
        SimReplay = sim_.Bind<int (*)(const char*)>("SimReplay");
        SimReplayReport = sim_.Bind<int (*)(char*, int)>("SimReplayReport");
        ASSERT_TRUE(SimReplay && SimReplayReport);
        sim.SimReset();
    }
    // The vendor library is held from before the adapter loads it, as zarncm
    // holds it: the adapter's loading finds it loaded, whatever it is.
    if (hostkit::FileExists(dir.File(hostkit::kVendorFile))) {
        ASSERT_TRUE(vendor_.Open(dir.File(hostkit::kVendorFile))) << vendor_.Error();
    }
    ASSERT_TRUE(adapter_.Open(dir.File(hostkit::kAdapterFile))) << adapter_.Error();
    api.Bind(adapter_);
    // A fresh device record, and empty log and callback lists, keep what an earlier session or the
    // loading itself left out of the first step's observation.
    device = ZarnDeviceID{};
    TakeLog();
    TakeCallbacks();
}

// The order matters: the adapter is released while the library behind it is still loaded, the
// simulator is shut down next, and the adapter is closed before the other two. After a full
// `RunSession` this is a second release, as the session ends with one.
void HostFixture::Unload() {
    if (adapter_.IsOpen() && api.ZarnWiMaxSDKUninit) api.ZarnWiMaxSDKUninit();
    if (sim_.IsOpen() && sim.SimShutdown) sim.SimShutdown();
    adapter_.Close();
    vendor_.Close();
    sim_.Close();
    // The tables hold pointers into libraries that are now closed; emptied, they make the null
    // checks above and in `PresetModem` work.
    api = AdapterApi{};
    sim = SimControl{};
    SimReplay = nullptr;
    SimReplayReport = nullptr;
}

std::string HostFixture::ReplayReport() {
    // The first call, without a buffer, only asks for the length. A report of 10 characters gets
    // an 11-byte buffer with room for the terminator, and the last resize cuts it back to 10. The
    // simulator must be loaded, and the report must not grow between the two calls.
    std::string text(static_cast<size_t>(SimReplayReport(nullptr, 0)) + 1, '\0');
    SimReplayReport(&text[0], static_cast<int>(text.size()));
    text.resize(text.size() - 1);
    return text;
}

void HostFixture::PresetModem() {
    if (!sim.SimSetRecord) return;
    // A count followed by room for just one entry, so the size passed on matches the one device it
    // announces.
    struct {
        uint32_t count;
        VendorDeviceListEntry entries[1];
    } devices{};
    devices.count = 1;
    std::strcpy(devices.entries[0].Name, "lo");
    sim.SimSetRecord("CMAPI_GetDeviceList", &devices, sizeof devices);
    VendorDeviceStatus status{};
    status.DeviceState = DEVICE_STATE_READY;
    sim.Preset("CMAPI_GetDeviceStatusEx", status);
    uint32_t word = DEVICE_STATE_READY;
    sim.Preset("CMAPI_GetDeviceStatus", word);
    VendorNetworkList list{};
    list.BsNumber = 2;
    const uint8_t harbor[6] = {0x3C, 0xA1, 0x0F, 0x00, 0x10, 0x01}, other[6] = {0x9B, 0x07, 0xE2, 0x00, 0x00, 0x31};
    // Station 0 gets frequency 2593000, RSSI -60 * 128 = -7680 and CINR 20 * 128 = 2560; station 1
    // gets 2603000, -8960 and 1920. No two of these agree, so swapped or repeated entries show in
    // the output.
    for (int i = 0; i < 2; ++i) {
        VendorBSInfo& bs = list.BaseStations[i];
        bs.CenterFrequency = 2593000 + 10000 * i;
        std::memcpy(bs.BSID, i ? other : harbor, 6);
        bs.PreambleIndex = static_cast<uint8_t>(5 + i);
        bs.RSSI = (-60 - 10 * i) * 128;
        bs.CINR = (20 - 5 * i) * 128;
        bs.TxPower = 21;
    }
    sim.Preset("CMAPI_GetNetworkList", list);
    // The same record as the first in the list, so both queries describe one station alike.
    sim.Preset("CMAPI_GetBSInformation", list.BaseStations[0]);
    VendorLinkStatus link{};
    // One step off the -60 of the first station above, so a value taken from the wrong record is
    // noticeable.
    link.RSSI = -61 * 128;
    link.ULMCSIndex = 4;
    link.DLMCSIndex = 9;
    link.CINR_R1 = 19 * 128;
    sim.Preset("CMAPI_GetLinkStatus", link);
    VendorLinkStatistics statistics{};
    // Larger than 32 bits can hold: cut to 32 bits it would read 3197704724.
    statistics.Counter1 = 123456789012ull;
    statistics.Counter2 = 98765;
    statistics.Counter3 = 4321;
    statistics.Counter4 = 1234;
    sim.Preset("CMAPI_GetLinkStatistics", statistics);
    VendorDeviceInfo info{};
    const uint8_t mac[6] = {0x00, 0x16, 0xE3, 0x5A, 0x20, 0x01};
    std::memcpy(info.MacAddress, mac, 6);
    std::strcpy(info.DeviceText, "Bench modem");
    std::strcpy(info.SoftwareVersion, "2.4.1");
    std::strcpy(info.DriverVersion, "1.9.0");
    std::strcpy(info.ExtraText, "recorded and replayed");
    sim.Preset("CMAPI_GetDeviceInformation", info);
    VendorConfigInfo config{};
    const char16_t iso[] = u"ISO 1.2.0", hardware[] = u"HW rev C";
    // `sizeof` counts the terminator too: 9 characters and a zero make 20 bytes.
    std::memcpy(config.IsoVersion, iso, sizeof iso);
    std::memcpy(config.HardwareVersion, hardware, sizeof hardware);
    sim.Preset("CMAPI_GetConfigInformation", config);
    VendorDeviceCapability capability{};
    capability.CapabilityFlags = 0x0B;
    sim.Preset("CMAPI_GetDeviceCapability", capability);
    ZarnAutoProvInfo provisioning{};
    const char16_t login[] = u"device@operator.example";
    std::memcpy(provisioning.LoginId, login, sizeof login);
    sim.Preset("CMAPI_GetAutoProvInfo", provisioning);
    ZarnDownloadProgress progress{100, 2};
    sim.Preset("CMAPI_GetDownloadProgress", progress);
    // Sets a result, not a record: the "scan parameters" step shows what the adapter makes of a 4.
    sim.SimSetResult("CMAPI_SetMRUScanParam", 4);
}

namespace {

template <typename Record>
void Append(std::vector<uint8_t>& out, const Record& record) {
    // The raw bytes are compared, so callers fill their records with a known pattern first. The
    // reference parameter lets arrays through whole instead of as pointers.
    std::vector<uint8_t> bytes = BytesOf(record);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Waits until `count` callbacks have arrived (or five seconds have passed).
void AwaitCallbacks(size_t count) {
    // At most 500 waits of 10 ms. Running out of time is not reported here; it shows as callbacks
    // lacking in the step's observation.
    for (int i = 0; i < 500 && CallbackCount() < count; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

std::vector<Observation> HostFixture::RunSession(const Events& events) {
    struct Step {
        const char* name;
        std::function<int32_t(std::vector<uint8_t>&)> run;
    };
    const AdapterApi& a = api;
    ZarnDeviceID* d = &device;
    // Steps run in table order and share `device`, so each open must stay ahead of the calls that
    // use it, and the release must stay last. The functions capture locals by reference and must
    // not outlive this call.
    const std::vector<Step> steps = {
        {"init", [&](std::vector<uint8_t>&) { return a.ZarnWiMaxSDKInit(&reserved_, nullptr); }},
        {"open the API",
         [&](std::vector<uint8_t>& out) {
             // A recognisable value: a callback that carries it back shows "context 14531089" in
             // its line.
             d->HostContext = 0x0DDBA11;
             int32_t r = a.ZarnWiMaxAPIOpen(d);
             Append(out, *d);
             return r;
         }},
        {"subscribe",
         [&](std::vector<uint8_t>& out) {
             // Braced initialisers are evaluated from left to right, so the subscriptions are made
             // in this order. All four results go into the output, since the step itself can
             // return only the first.
             int32_t results[4] = {a.ZarnWiMaxSubscribeDeviceStatusChange(d, OnStatus),
                                   a.ZarnWiMaxSubscribeDeviceInsertRemove(d, OnInsertRemove),
                                   a.ZarnWiMaxSubscribeConnectToNetwork(d, OnConnect),
                                   a.ZarnWiMaxSubscribeDisconnectToNetwork(d, OnDisconnect)};
             Append(out, results);
             return results[0];
         }},
        {"list the devices",
         [&](std::vector<uint8_t>& out) {
             ZarnDeviceListEntry list[4];
             // Bytes the adapter leaves alone stay 0xAB, so the comparison also covers how much of
             // the list it writes, and stack leftovers cannot make two runs differ.
             std::memset(list, 0xAB, sizeof list);
             // Goes in as the room in `list` and is recorded as the call leaves it.
             uint32_t count = 4;
             int32_t r = a.ZarnWiMaxGetListDevice(d, list, &count);
             Append(out, list);
             Append(out, count);
             return r;
         }},
        {"open the device", [&](std::vector<uint8_t>&) { return a.ZarnWiMaxDeviceOpen(d); }},
        {"radio on", [&](std::vector<uint8_t>&) { return a.ZarnWiMaxControlPower(d, 1); }},
        {"device status",
         [&](std::vector<uint8_t>& out) {
             uint32_t status = 0xABABABAB;
             int32_t r = a.ZarnWiMaxGetDeviceStatus(d, &status, &reserved_);
             Append(out, status);
             return r;
         }},
        {"network list",
         [&](std::vector<uint8_t>& out) {
             ZarnNetworkListEntry entries[8];
             std::memset(entries, 0xAB, sizeof entries);
             uint32_t count = 8;
             int32_t r = a.ZarnWiMaxGetNetworkList(d, entries, &count);
             Append(out, entries);
             Append(out, count);
             return r;
         }},
        {"connect", [&](std::vector<uint8_t>&) { return a.ZarnWiMaxConnectToNetwork(d, u"Harbor Link"); }},
        {"link status",
         [&](std::vector<uint8_t>& out) {
             ZarnLinkStatusInfo info = Filled<ZarnLinkStatusInfo>();
             int32_t r = a.ZarnWiMaxGetLinkStatus(d, &info);
             Append(out, info);
             return r;
         }},
        {"statistics",
         [&](std::vector<uint8_t>& out) {
             ZarnLinkStatistics statistics = Filled<ZarnLinkStatistics>();
             int32_t r = a.ZarnWiMaxGetStatistics(d, &statistics);
             // The connection time counts from the connect event's stamp.
             Append(out, statistics.Counter1);
             Append(out, statistics.Counter2);
             Append(out, statistics.Counter3);
             Append(out, statistics.Counter4);
             return r;
         }},
        {"device information",
         [&](std::vector<uint8_t>& out) {
             ZarnDeviceInfo info = Filled<ZarnDeviceInfo>();
             int32_t r = a.ZarnWiMaxGetDeviceInformation(d, &info);
             Append(out, info);
             return r;
         }},
        {"connect parameters",
         [&](std::vector<uint8_t>&) {
             ZarnConnectParameters parameters{};
             const char16_t login[] = u"user@operator.example";
             std::memcpy(parameters.LoginId, login, sizeof login);
             std::memcpy(parameters.EapText7, kSecretEapText, sizeof kSecretEapText);
             parameters.EapValue1 = 3;
             parameters.EapSwitch2 = 1;
             return a.ZarnWiMaxSetConnectParamters(d, &parameters);
         }},
        {"provisioning",
         [&](std::vector<uint8_t>& out) {
             ZarnAutoProvInfo info = Filled<ZarnAutoProvInfo>();
             int32_t r = a.ZarnWiMaxGetAutoProvInfo(d, &info);
             Append(out, info);
             return r;
         }},
        {"download an image",
         [&](std::vector<uint8_t>&) {
             ZarnDownloadImageInfo image{};
             image.imageType = ZARNWIMAX_IMAGE_TYPE_DOWNLOAD;
             const char16_t path[] = u"/images/modem-2.4.2.bin";
             std::memcpy(image.imagePath, path, sizeof path);
             return a.ZarnWiMaxCmdDownloadImage(d, &image);
         }},
        {"download progress",
         [&](std::vector<uint8_t>& out) {
             ZarnDownloadProgress progress = Filled<ZarnDownloadProgress>();
             int32_t r = a.ZarnWiMaxGetDownloadProgress(d, &progress);
             Append(out, progress);
             return r;
         }},
        {"custom data",
         [&](std::vector<uint8_t>&) {
             // The whole block has known content: "custom block", its terminator at index 12, then
             // 'c' to the end.
             std::vector<char> data(CUSTOM_DATA_SIZE, 'c');
             std::strcpy(data.data(), "custom block");
             return a.ZarnWiMaxWriteCustomData(d, 1, data.data(), 1);
         }},
        {"scan parameters", [&](std::vector<uint8_t>&) { return a.ZarnWiMaxSetMRUScanParam(3, 7); }},
        {"events",
         [&](std::vector<uint8_t>&) {
             // Firing goes through `sim`, so a session on an SDK without the simulator needs
             // `replayed` set; with `expected` at 0 it then waits for nothing.
             if (!events.replayed) {
                 sim.SimFireEvent(SIM_EVENT_STATUS_CHANGE, 0, 3, 4);
                 sim.SimFireEvent(SIM_EVENT_STATUS_CHANGE | SIM_EVENT_WITHOUT_RECORD, 0, 0, 0);
                 sim.SimFireEvent(SIM_EVENT_DEVICE_CHANGE, 2, 1, 0);
                 sim.SimFireEvent(SIM_EVENT_NETWORK_CONNECT, 0x105, 0, 0);
                 sim.SimFireEvent(SIM_EVENT_NETWORK_DISCONNECT, 0, 0, 0);
                 // Waiting here keeps the callbacks in this step's observation; late ones would be
                 // counted to a following step.
                 EXPECT_EQ(sim.SimWaitEvents(5000), 1);
             } else {
                 AwaitCallbacks(events.expected);
             }
             return 0;
         }},
        {"unsubscribe status", [&](std::vector<uint8_t>&) { return a.ZarnWiMaxUnsubscribeDeviceStatusChange(d); }},
        {"events after unsubscribing",
         [&](std::vector<uint8_t>&) {
             if (!events.replayed) {
                 // The status callback is no longer subscribed, so this step's events show whether
                 // the adapter still delivers one.
                 sim.SimFireEvent(SIM_EVENT_STATUS_CHANGE, 0, 5, 0);
                 EXPECT_EQ(sim.SimWaitEvents(5000), 1);
             }
             return 0;
         }},
        {"disconnect", [&](std::vector<uint8_t>&) { return a.ZarnWiMaxDisconnectFromNetwork(d); }},
        {"close the device", [&](std::vector<uint8_t>&) { return a.ZarnWiMaxDeviceClose(d); }},
        {"close the API", [&](std::vector<uint8_t>&) { return a.ZarnWiMaxAPIClose(d); }},
        {"release", [&](std::vector<uint8_t>&) { return a.ZarnWiMaxSDKUninit(); }},
    };
    std::vector<Observation> observations;
    // A step that returns an error does not end the session: its result is recorded and the next
    // step runs, so failing SDKs yield observations of the same length to compare.
    for (const Step& step : steps) {
        Observation o;
        o.step = step.name;
        ClearLastError();
        o.result = step.run(o.output);
        // Taken right after the step, before the next one can add to the lists, so each callback
        // and log line is filed under the step during which it came.
        o.events = TakeCallbacks(&o.threads);
        o.log = LogKeys(TakeLog());
        observations.push_back(o);
    }
    return observations;
}
