/*
 * Sets up the adapter, a simulated modem and a set of files in a temporary directory, and builds
 * the cases that time an adapter call against the least work it could do. Env::Start stages and
 * loads the libraries, initialises the adapter and presets the simulator's answers; the case
 * builders then return closures for the two sides, and the destructor takes everything down. The
 * closures hold references to the Env and to its ProfileFile entries, so Env must be started
 * before the cases are built and must outlive them. The floors look vendor functions up by name
 * and scan raw file bytes, with no parsing. PrintHeader and PrintRow write the results as a
 * Markdown table.
 */
#include "bench_env.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace bench {
namespace {

// Base station i of the preset list: five named operators and one that the
// operator name file does not name.
void StationBsid(int i, uint8_t (&bsid)[6]) {
    // The third byte runs from 0x10 to 0x15 and repeats every six stations, so stations 0 and 6
    // share an operator prefix; the last byte keeps their BSIDs apart.
    const uint8_t b[6] = {0x3c, 0xa1, static_cast<uint8_t>(0x10 + i % 6), 0x00, 0x10, static_cast<uint8_t>(i)};
    // bsid is a reference to an array, so sizeof gives 6 and not the size of a pointer.
    memcpy(bsid, b, sizeof bsid);
}

// The first five keys, 3ca110 to 3ca114, are the leading three BSID bytes that StationBsid
// produces, in lower-case hex. The 77000x keys match no preset station, and 3ca115 is left out, so
// every sixth station finds no name.
std::string OperatorFile() {
    std::string content = "[NAPIDList]\r\n";
    for (int i = 0; i < 5; ++i) content += "3ca11" + std::to_string(i) + "=Operator " + std::to_string(i) + "\r\n";
    for (int i = 0; i < 5; ++i) content += "77000" + std::to_string(i) + "=Elsewhere " + std::to_string(i) + "\r\n";
    return content;
}

// Keys ascend from 000000, so the last one, keys - 1, stands in the last line. Start relies on
// this when it forms lastKey: 1000 keys end with 0003e7.
std::string ProfileContent(int keys) {
    std::string content = "[NAPIDList]\r\n";
    char line[64];
    for (int i = 0; i < keys; ++i) {
        snprintf(line, sizeof line, "%06x=Operator %d\r\n", i, i);
        content += line;
    }
    return content;
}

FloorPath ToFloorPath(const fs::path& path) {
#if defined(_WIN32)
    return path.wstring();
#else
    return path.string();
#endif
}

std::u16string ToWide(const fs::path& path) { return hostkit::Utf16(path.string()); }

// Binary mode keeps the CRLF line ends as written; text mode on Windows would turn each into CR CR
// LF.
bool Write(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    return static_cast<bool>(out);
}

// The record's bytes are handed over as they lie in memory, so Record must be a plain structure
// with the vendor's layout.
template <typename Record>
void Preset(const SimControl& sim, const char* function, const Record& record) {
    sim.SimSetRecord(function, &record, static_cast<int>(sizeof record));
}

// Where a floor's comparison stands: the least any export call costs.
ZarnResult FloorStub() { return ZARNWIMAX_ERR_NOT_SUPPORTED; }

// Where a scan's answer goes, so that no compiler drops the scan.
volatile bool g_found = false;

}  // namespace

// On failure returns false with the reason in problem. Each stage needs the one before: files
// staged, libraries loaded, functions bound, adapter initialised, answers preset.
bool Env::Start(std::string& problem) {
    std::string bin = hostkit::ProgramDirectory();
    fs::path dir = fs::temp_directory_path() / ("zarn-bench-" + std::to_string(std::chrono::steady_clock::now()
                                                                                     .time_since_epoch()
                                                                                     .count()));
    std::error_code error;
    // The error is not tested here because a missing directory makes the first copy below fail,
    // and that one is reported.
    fs::create_directories(dir, error);
    // Set before anything can fail, so that the destructor removes the directory even after an
    // unsuccessful Start.
    dir_ = dir.string();
    for (const char* file : {hostkit::kAdapterFile, hostkit::kSupportLibraryFile, hostkit::kVendorFile}) {
        fs::copy_file(fs::path(bin) / file, dir / file, fs::copy_options::overwrite_existing, error);
        if (error) {
            problem = "cannot stage " + std::string(file) + " from " + bin + ": " + error.message();
            return false;
        }
    }
    fs::path config = dir / "MTKSdkConfig.ini";
    configPath = ToWide(config);
    configFloorPath = ToFloorPath(config);
    bool written = Write(config, OperatorFile());
    for (int n = 0; n < 6; ++n) {
        // n = 0, 1, 2 give the kept files of 10, 1000 and 100000 keys, and n = 3, 4, 5 the
        // changing ones of the same sizes; n = 4 is changing-1000.ini.
        int keys = n % 3 == 0 ? 10 : n % 3 == 1 ? 1000 : 100000;
        ProfileFile file;
        file.keys = keys;
        fs::path path = dir / ((n < 3 ? "kept-" : "changing-") + std::to_string(keys) + ".ini");
        file.path = ToFloorPath(path);
        file.widePath = ToWide(path);
        char key[16];
        snprintf(key, sizeof key, "%06x", keys - 1);
        file.lastKeyBytes = key;
        file.lastKey = hostkit::Utf16(key);
        written = written && Write(path, ProfileContent(keys));
        (n < 3 ? profiles : changing).push_back(file);
    }
    if (!written) {
        problem = "cannot write the profile files in " + dir_;
        return false;
    }

    std::string adapterPath = hostkit::JoinPath(dir_, hostkit::kAdapterFile);
    std::string vendorPath = hostkit::JoinPath(dir_, hostkit::kVendorFile);
    // The order matters: each library is opened before anything is bound from it, and the first
    // failure skips the rest.
    if (!simLibrary_.Open(vendorPath) || !sim.Bind(simLibrary_) ||
        !supportLibrary_.Open(hostkit::JoinPath(dir_, hostkit::kSupportLibraryFile)) ||
        !adapterLibrary_.Open(adapterPath)) {
        problem = "cannot load the adapter beside the simulated modem in " + dir_;
        return false;
    }
    sim.SimReset();
    api.Bind(adapterLibrary_);
    libOpen = supportLibrary_.Bind<decltype(libOpen)>("zarn_lib_open");
    libSymbol = supportLibrary_.Bind<decltype(libSymbol)>("zarn_lib_symbol");
    moduleFileName = supportLibrary_.Bind<decltype(moduleFileName)>("zarn_get_modulefilename");
    profileString = supportLibrary_.Bind<decltype(profileString)>("zarn_get_privateprofilestring");
    bitRate = supportLibrary_.Bind<decltype(bitRate)>("os_net_get_bitrate");
    notSupported = adapterLibrary_.Bind<ZarnResult (*)()>("ZarnWiMaxGetScanMode");
    if (!libOpen || !libSymbol || !moduleFileName || !profileString || !bitRate || !notSupported) {
        problem = "the support library lacks a function";
        return false;
    }
    // The same handles the adapter holds.
    libOpen(vendorPath.c_str(), 0, &vendorLibrary);
#if defined(_WIN32)
    libOpen(adapterPath.c_str(), 0, &adapterModule);
#else
    // Here an address inside the adapter stands for the module, not a library handle.
    adapterModule = reinterpret_cast<void*>(api.ZarnWiMaxGetNetworkList);
#endif

    // Static, so the address given to the adapter stays valid after Start returns.
    static int reserved = 0;
    // APIOpen fills in device, which the device list below and the export calls of the cases use.
    if (api.ZarnWiMaxSDKInit(&reserved, nullptr) != ZARNWIMAX_OK || api.ZarnWiMaxAPIOpen(&device) != ZARNWIMAX_OK) {
        problem = "the adapter does not initialise beside the simulated modem";
        return false;
    }

    // Has the BSID, frequency, RSSI and CINR of station 0 in the network list, so its operator key
    // is NapKeyBytes(0), which the floors look up.
    VendorBSInfo serving{};
    serving.CenterFrequency = 2600000;
    StationBsid(0, serving.BSID);
    serving.PreambleIndex = 7;
    serving.RSSI = -7680;
    serving.CINR = 2560;
    serving.TxPower = 10;
    Preset(sim, "CMAPI_GetBSInformation", serving);
    VendorLinkStatus link{};
    link.RSSI = -7000;
    link.ULMCSIndex = 13;
    link.DLMCSIndex = 20;
    link.CINR_R1 = 3000;
    Preset(sim, "CMAPI_GetLinkStatus", link);
    VendorLinkStatistics counters{};
    counters.Counter1 = 123456789;
    counters.Counter2 = 987654321;
    counters.Counter3 = 4242;
    counters.Counter4 = 2424;
    Preset(sim, "CMAPI_GetLinkStatistics", counters);
    struct {
        int32_t count;
        VendorDeviceListEntry entries[1];
    } devices{};
    devices.count = 1;
    // The list must name the device just opened, hence its own index.
    devices.entries[0].Index = device.DeviceIndex;
    // The statistics floor asks for the bit rate of this same interface name.
    strcpy(devices.entries[0].Name, "lo");
    Preset(sim, "CMAPI_GetDeviceList", devices);
    VendorDeviceInfo info{};
    strcpy(info.DeviceText, "WiMAX USB modem");
    strcpy(info.SoftwareVersion, "1.0.2");
    strcpy(info.DriverVersion, "3.4");
    strcpy(info.ExtraText, "simulated modem for the benchmarks");
    for (int i = 0; i < 16; ++i) info.SerialNumber[i] = static_cast<uint8_t>(i);
    Preset(sim, "CMAPI_GetDeviceInformation", info);
    VendorConfigInfo configInfo{};
    const char16_t hardware[] = u"HW 2.1";
    // The size includes the terminating null: seven 16-bit units, 14 bytes.
    memcpy(configInfo.HardwareVersion, hardware, sizeof hardware);
    Preset(sim, "CMAPI_GetConfigInformation", configInfo);
    VendorDeviceCapability capability{};
    capability.CapabilityFlags = 3;
    Preset(sim, "CMAPI_GetDeviceCapability", capability);
    // Stays in force until the prepare step of a network list case presets its own count.
    PresetNetworkList(20);

    // Readers keep only a file that has been still for a while (2.1 s).
    std::this_thread::sleep_for(std::chrono::milliseconds(2300));
    return true;
}

// Also runs after a Start that failed early, so the function pointers are tested first. The
// adapter is uninitialised while the libraries are still loaded, since the pointers lead into
// them, and the directory goes last because Windows does not delete a DLL in use.
Env::~Env() {
    if (api.ZarnWiMaxSDKUninit) api.ZarnWiMaxSDKUninit();
    if (sim.SimShutdown) sim.SimShutdown();
    adapterLibrary_.Close();
    supportLibrary_.Close();
    simLibrary_.Close();
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

// The count must fit in BaseStations. Values step with the index so that stations differ: station
// 5 gets frequency 2650000, RSSI -8320 and CINR 2240.
void Env::PresetNetworkList(int count) {
    VendorNetworkList list{};
    list.BsNumber = count;
    for (int i = 0; i < count; ++i) {
        VendorBSInfo& station = list.BaseStations[i];
        station.CenterFrequency = 2600000 + 10000 * static_cast<uint32_t>(i);
        station.BsAttribute = 1;
        StationBsid(i, station.BSID);
        station.PreambleIndex = static_cast<uint8_t>(i);
        station.RSSI = -7680 - 128 * i;
        station.CINR = 2560 - 64 * i;
    }
    Preset(sim, "CMAPI_GetNetworkList", list);
    stations = count;
}

// The first three BSID bytes as six lower-case hex digits: station 0 gives 3ca110, station 5 gives
// 3ca115, which the operator file lacks.
std::string Env::NapKeyBytes(int station) const {
    uint8_t bsid[6];
    StationBsid(station, bsid);
    char key[8];
    snprintf(key, sizeof key, "%02x%02x%02x", bsid[0], bsid[1], bsid[2]);
    return key;
}

// Nothing is cached, so each vendor call in a floor pays for its own lookup.
void* Env::Lookup(const char* name) const {
    void* function = nullptr;
    libSymbol(vendorLibrary, name, &function);
    return function;
}

void Env::ModuleName() const {
    ZarnWChar path[260];
    moduleFileName(adapterModule, path, 260);
}

// Looks for the key's bytes anywhere in the file, without regard to sections or line starts. A key
// that is absent, or last, costs a scan of the whole file. Returns false if the file cannot be
// opened.
bool Env::ReadAndScan(const FloorPath& path, const std::string& key) {
#if defined(_WIN32)
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    GetFileSizeEx(file, &size);
    // Plain new leaves the buffer uninitialised; make_unique would zero it first and add that time
    // to the floor, over 2 MB of it for the largest file.
    std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(size.QuadPart)]);
    DWORD got = 0;
    ReadFile(file, bytes.get(), static_cast<DWORD>(size.QuadPart), &got, nullptr);
    CloseHandle(file);
    const char* begin = bytes.get();
    const char* end = begin + got;
    g_found = std::search(begin, end, std::boyer_moore_horspool_searcher(key.begin(), key.end())) != end;
    return g_found;
#else
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    fstat(fd, &status);
    std::unique_ptr<char[]> bytes(new char[static_cast<size_t>(status.st_size)]);
    ssize_t got = read(fd, bytes.get(), static_cast<size_t>(status.st_size));
    close(fd);
    // The test for got > 0 comes before the cast, as a failed read returns -1, which would become
    // a huge length.
    g_found = got > 0 && memmem(bytes.get(), static_cast<size_t>(got), key.data(), key.size()) != nullptr;
    return g_found;
#endif
}

// Writes the same content again, so the lookup's answer stays the same and only the file's age
// changes.
void Env::Rewrite(const ProfileFile& file) const { Write(fs::path(file.path), ProfileContent(file.keys)); }

void SetLogging(Env& env, bool on) { env.api.ZarnSetLog(on ? 15u : 0u, ZARNWIMAX_LOG_SINK_DEBUGGER); }

// Gives one case per station count with logging off, then the same counts with logging on if
// asked: three counts with both make six cases.
std::vector<Case> NetworkListCases(Env& env, const std::vector<int>& stationCounts, bool withLoggingOn) {
    std::vector<Case> cases;
    for (bool logging : {false, true}) {
        if (logging && !withLoggingOn) continue;
        for (int count : stationCounts) {
            Case c;
            c.exportName = "ZarnWiMaxGetNetworkList";
            c.caseName = std::to_string(count) + (count == 1 ? " station" : " stations") +
                         (logging ? ", logging on" : ", logging off");
            // Cases share one simulator and one adapter log, and their measurements may be
            // interleaved, so each sets both again.
            c.prepare = [&env, count, logging] {
                env.PresetNetworkList(count);
                SetLogging(env, logging);
            };
            // Allocated once, outside the measured call. Shared pointers let every copy of the
            // closures use the same buffer and the same counter, so adapter and floor calls count
            // together towards clearing the record.
            auto entries = std::make_shared<std::vector<ZarnNetworkListEntry>>(VENDOR_MAX_BS);
            auto calls = std::make_shared<uint32_t>(0);
            c.adapter = [&env, entries, calls] {
                uint32_t listed = 0;
                env.api.ZarnWiMaxGetNetworkList(&env.device, entries->data(), &listed);
                env.ClearCalls(*calls);
            };
            // The list, then per station the module name and one profile
            // lookup, then the serving station for the connected operator
            // (named by the same rule).
            std::vector<std::string> keys;
            // Formed ahead so that the floor is not charged for building the station keys.
            for (int i = 0; i < count; ++i) keys.push_back(env.NapKeyBytes(i));
            c.floor = [&env, keys, calls] {
                auto list = std::make_unique<VendorNetworkList>();
                env.Vendor<vendor_api::CMAPI_GetNetworkList>()(0, list.get(), sizeof(VendorNetworkList));
                // For 20 stations this makes 20 module names and file scans, and the serving
                // station adds one more of each. Stations 5, 11 and 17 have no key in the file.
                for (const std::string& key : keys) {
                    env.ModuleName();
                    Env::ReadAndScan(env.configFloorPath, key);
                }
                VendorBSInfo serving{};
                env.Vendor<vendor_api::CMAPI_GetBSInformation>()(0, &serving);
                env.ModuleName();
                Env::ReadAndScan(env.configFloorPath, env.NapKeyBytes(0));
                env.ClearCalls(*calls);
            };
            cases.push_back(c);
        }
    }
    return cases;
}

// Builds four cases with logging off and the same four with logging on. The two sides are filled
// in after each Case is constructed, and instructionRuns stays at its default except for the stub.
std::vector<Case> ExportCases(Env& env) {
    std::vector<Case> cases;
    auto calls = std::make_shared<uint32_t>(0);
    for (bool logging : {false, true}) {
        std::string suffix = logging ? "logging on" : "logging off";
        auto prepare = [&env, logging] { SetLogging(env, logging); };

        Case link{"ZarnWiMaxGetLinkStatus", suffix, prepare, nullptr, nullptr};
        link.adapter = [&env, calls] {
            ZarnLinkStatusInfo info{};
            env.api.ZarnWiMaxGetLinkStatus(&env.device, &info);
            env.ClearCalls(*calls);
        };
        std::string servingKey = env.NapKeyBytes(0);
        link.floor = [&env, calls, servingKey] {
            VendorBSInfo station{};
            env.Vendor<vendor_api::CMAPI_GetBSInformation>()(0, &station);
            env.ModuleName();
            Env::ReadAndScan(env.configFloorPath, servingKey);
            VendorLinkStatus status{};
            env.Vendor<vendor_api::CMAPI_GetLinkStatus>()(0, &status);
            env.ClearCalls(*calls);
        };
        cases.push_back(link);

        Case statistics{"ZarnWiMaxGetStatistics", suffix, prepare, nullptr, nullptr};
        statistics.adapter = [&env, calls] {
            ZarnLinkStatistics stats{};
            env.api.ZarnWiMaxGetStatistics(&env.device, &stats);
            env.ClearCalls(*calls);
        };
        // Its own locale call and counters, the device list's locale call
        // and list, the adapter's bit rate and the time.
        statistics.floor = [&env, calls] {
            std::setlocale(LC_ALL, "");
            VendorLinkStatistics counters{};
            env.Vendor<vendor_api::CMAPI_GetLinkStatistics>()(0, &counters);
            std::setlocale(LC_ALL, "");
            uint8_t devices[16 * 100 + 4] = {};
            uint32_t reserved = 0;
            env.Vendor<vendor_api::CMAPI_GetDeviceList>()(devices, sizeof devices, &reserved);
            uint32_t rate = 0;
            env.bitRate("lo", &rate);
            // Storing to a volatile makes the otherwise unused time count as used.
            volatile time_t now = time(nullptr);
            (void)now;
            env.ClearCalls(*calls);
        };
        cases.push_back(statistics);

        Case information{"ZarnWiMaxGetDeviceInformation", suffix, prepare, nullptr, nullptr};
        information.adapter = [&env, calls] {
            auto info = std::make_unique<ZarnDeviceInfo>();
            env.api.ZarnWiMaxGetDeviceInformation(&env.device, info.get());
            env.ClearCalls(*calls);
        };
        information.floor = [&env, calls] {
            // Never filled in; it charges the floor for the same allocation and zeroing as the
            // adapter side's result.
            auto info = std::make_unique<ZarnDeviceInfo>();
            std::setlocale(LC_ALL, "");
            VendorDeviceInfo device{};
            env.Vendor<vendor_api::CMAPI_GetDeviceInformation>()(0, &device);
            VendorConfigInfo config{};
            env.Vendor<vendor_api::CMAPI_GetConfigInformation>()(0, &config);
            VendorDeviceCapability capability{};
            env.Vendor<vendor_api::CMAPI_GetDeviceCapability>()(0, &capability);
            env.ClearCalls(*calls);
        };
        cases.push_back(information);

        // The stub calls nothing: its floor is a call of a function that
        // answers the same code.
        Case stub{"ZarnWiMaxGetScanMode (not supported)", suffix, prepare, nullptr, nullptr};
        stub.adapter = [&env] { env.notSupported(); };
        stub.floor = [] {
            // The pointer is volatile, so the compiler must load it and make a real call instead
            // of inlining FloorStub.
            static ZarnResult (*volatile answer)() = FloorStub;
            answer();
        };
        // One call is only a handful of instructions, so many are needed to outweigh the loop and
        // the measuring around them.
        stub.instructionRuns = 10000;
        cases.push_back(stub);
    }
    return cases;
}

// The closures refer to the elements of env.profiles and env.changing, so neither vector may grow
// or be cleared while the cases are in use.
std::vector<Case> ProfileCases(Env& env) {
    std::vector<Case> cases;
    auto add = [&](const ProfileFile& file, const char* kind, std::function<void()> prepare, int bigRuns) {
        Case c;
        c.exportName = "zarn_get_privateprofilestring";
        c.caseName = std::to_string(file.keys) + " keys, " + kind;
        c.prepare = std::move(prepare);
        c.adapter = [&env, &file] {
            ZarnWChar value[260];
            env.profileString(u"NAPIDList", file.lastKey.c_str(), u"", value, 260, file.widePath.c_str());
        };
        c.floor = [&file] { Env::ReadAndScan(file.path, file.lastKeyBytes); };
        // The largest files get the smaller count, 5 runs for a kept file and 3 for a changing
        // one, while those of 10 and 1000 keys get 20.
        c.instructionRuns = file.keys >= 100000 ? bigRuns : 20;
        cases.push_back(c);
    };
    // A null prepare leaves the function empty, which callers test for before they call it.
    for (const ProfileFile& file : env.profiles) add(file, "kept file", nullptr, 5);
    // A file changed a moment ago is read afresh at each lookup.
    for (const ProfileFile& file : env.changing) add(file, "file just changed", [&env, &file] { env.Rewrite(file); }, 3);
    return cases;
}

void PrintHeader() {
    printf("| export | case | adapter | floor | ratio |\n");
    printf("|---|---|---:|---:|---:|\n");
}

// The ratio comes from the unrounded values, not from the printed ones, and shows as 0.00 when the
// floor is zero.
void PrintRow(const std::string& exportName, const std::string& caseName, double adapter, double floor,
              const char* unit) {
    char a[32], f[32];
    auto format = [unit](char* out, double value) {
        // From 10000 ns on, times are shown in microseconds: 9999 prints as "9999 ns" and 12345 as
        // "12.3 us". Other units are printed as whole numbers with their name.
        if (std::string(unit) == "ns" && value >= 10000) {
            snprintf(out, 32, "%.1f us", value / 1000);
        } else if (std::string(unit) == "ns") {
            snprintf(out, 32, "%.0f ns", value);
        } else {
            snprintf(out, 32, "%.0f %s", value, unit);
        }
    };
    format(a, adapter);
    format(f, floor);
    printf("| %s | %s | %s | %s | %.2f |\n", exportName.c_str(), caseName.c_str(), a, f,
           floor > 0 ? adapter / floor : 0.0);
    // Shows each row at once, even when the output goes to a pipe or a file.
    fflush(stdout);
}

}  // namespace bench
