// What the benchmarks measure on: the adapter beside the simulated modem in a
// directory of its own (answers preset, scenario model off), the support
// library bound by name as the adapter binds it, and the floors - the work an
// export cannot avoid, done directly: the vendor function looked up by name
// and called, the profile file read once and scanned for the key, the module
// name, the locale and the platform's network calls.
#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include "api.h"
#include "hostkit.h"
#include "sim_control.h"
#include "vendor_sdk.h"
#include "zarnlib_api.h"

namespace bench {

// One row of the table: an export (or a piece of one) and a case, measured
// on the adapter and on its floor.
struct Case {
    std::string exportName;
    std::string caseName;
    std::function<void()> prepare;  // run before each measurement of either side
    std::function<void()> adapter;
    std::function<void()> floor;
    int instructionRuns = 20;  // iterations per measurement under callgrind
};

// A file's path as the floors open it: UTF-8 on Linux, UTF-16 on Windows.
#if defined(_WIN32)
using FloorPath = std::wstring;
#else
using FloorPath = std::string;
#endif

// A profile file of `keys` keys in section NAPIDList ("%06x=Operator %d",
// CRLF lines), and the last key, which a scan meets at the very end.
struct ProfileFile {
    int keys = 0;
    FloorPath path;
    std::u16string widePath;
    std::u16string lastKey;
    std::string lastKeyBytes;
};

class Env {
public:
    // Stages the adapter, the support library and the simulator from the
    // program's directory into a directory of its own, writes the operator
    // name file and the profile files, loads and initialises the adapter.
    // Waits until the files are older than a reader waits before it keeps a
    // file (see the support library's profile reader).
    bool Start(std::string& problem);
    ~Env();

    AdapterApi api;
    SimControl sim;
    ZarnDeviceID device{};

    // The support library's functions, bound by name.
    decltype(&::zarn_lib_open) libOpen = nullptr;
    decltype(&::zarn_lib_symbol) libSymbol = nullptr;
    decltype(&::zarn_get_modulefilename) moduleFileName = nullptr;
    decltype(&::zarn_get_privateprofilestring) profileString = nullptr;
    decltype(&::os_net_get_bitrate) bitRate = nullptr;

    ZarnResult (*notSupported)() = nullptr;  // one of the exports bound to the not-supported stub

    void* vendorLibrary = nullptr;  // the handle the adapter looks its functions up in
    void* adapterModule = nullptr;  // what names the adapter to zarn_get_modulefilename
    std::u16string configPath;      // MTKSdkConfig.ini beside the adapter
    FloorPath configFloorPath;
    std::vector<ProfileFile> profiles;  // left unchanged: a reader keeps them
    std::vector<ProfileFile> changing;  // written again before each measurement
    void Rewrite(const ProfileFile& file) const;

    // The network list the simulator answers with: `stations` base stations.
    void PresetNetworkList(int stations);
    int stations = 0;

    // Floors.
    void* Lookup(const char* name) const;
    template <typename F>
    typename F::Pointer Vendor() const {
        return reinterpret_cast<typename F::Pointer>(Lookup(F::kName));
    }
    void ModuleName() const;
    // One profile lookup's floor: the file read once, its bytes scanned for
    // the key.
    static bool ReadAndScan(const FloorPath& path, const std::string& key);
    // The NAP key of base station i of the preset list, as the adapter forms it.
    std::string NapKeyBytes(int station) const;

    // The simulated modem records every call; both sides of a case clear it
    // as often.
    // (Under callgrind each measurement starts with a cleared record instead.)
    void ClearCalls(uint32_t& count) const {
        if (clearCalls && (++count & 255) == 0) sim.SimClearCalls();
    }
    bool clearCalls = true;

private:
    std::string dir_;
    hostkit::Library adapterLibrary_, simLibrary_, supportLibrary_;
};

// The cases both benchmark programs share.
std::vector<Case> NetworkListCases(Env& env, const std::vector<int>& stationCounts, bool withLoggingOn);
std::vector<Case> ExportCases(Env& env);  // link status, statistics, device information, stub
// The profile lookup through the support library against the read-and-scan
// floor, per file.
std::vector<Case> ProfileCases(Env& env);

// Sets the adapter's log: off (mask 0) or on (every level, to the debugger
// output).
void SetLogging(Env& env, bool on);

// Prints a table row; the header first.
void PrintHeader();
void PrintRow(const std::string& exportName, const std::string& caseName, double adapter, double floor,
              const char* unit);

}  // namespace bench
