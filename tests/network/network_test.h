// Vendor records and a fixture for tests of the network exports.
#pragma once

#include <stdint.h>
#include <string.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "adapter_test.h"
#include "records.h"
#include "vendor_records.h"

using Bsid = std::array<uint8_t, 6>;

// Stations of two configured operators (kExampleConfig names the NAP keys
// 001a2b "Example Net" and 0a0b0c "Other Net") and one without a name.
inline const Bsid kExampleA = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
inline const Bsid kExampleB = {0x00, 0x1A, 0x2B, 0x99, 0x88, 0x77};
inline const Bsid kExampleC = {0x00, 0x1A, 0x2B, 0x01, 0x02, 0x03};
inline const Bsid kOther = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
inline const Bsid kUnnamed = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
extern const std::string kExampleConfig;

// One base station as the vendor reports it.
VendorBSInfo Station(const Bsid& bsid, int32_t cinr = 2560, int32_t rssi = -7680, uint8_t preamble = 0,
                     uint32_t frequency = 2500000, uint32_t attribute = 0);
// The vendor's list of `stations` (at most 20), with BsNumber their number
// unless `bsNumber` is given.
VendorNetworkList NetworkList(const std::vector<VendorBSInfo>& stations, std::optional<int32_t> bsNumber = {});

// Writers of an expected record's bytes at interface offsets: a 32-bit
// little-endian number, a UTF-16 text (without its terminator).
void PutNumber(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
void PutText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text);
// A text of `length` characters.
std::string LongName(size_t length, char first = 'N');

// A configuration file of one NAPIDList section: "key=value" lines.
std::string Config(const std::vector<std::pair<std::string, std::string>>& names);

// Host authentication parameters whose every field is told apart: numbers,
// switches of assorted non-zero values (one set only above its lowest byte),
// and a distinct text in each field: LoginId `loginId`, EapText1 "text1",
// EapText2 "text2-longer", EapText3 "text3" ... EapText7 "text7-vendor-only",
// EapText8 "text8"; EapValue1..3 0x11111111, 0x22222222, 0x33333333.
ZarnConnectParameters SampleParameters(uint32_t autoProvSwitch = 0, const std::string& loginId = "user1");

class NetworkTest : public AdapterTest {
protected:
    // Initialises the adapter loaded from the build directory (where no
    // configuration file lies) and opens the API; the log and the call log
    // start empty.
    void Start();
    // The same with the adapter loaded from a directory of its own holding
    // `config` as "MTKSdkConfig.ini".
    void StartWithConfig(const std::string& config);
    // Replaces the configuration file of StartWithConfig.
    void WriteConfig(const std::string& config);

    // The serving station (the device is connected), or none.
    void Connected(const VendorBSInfo& serving) { sim.Preset("CMAPI_GetBSInformation", serving); }
    void NotConnected() { sim.SimSetResult("CMAPI_GetBSInformation", 1); }
    void Stations(const std::vector<VendorBSInfo>& stations, std::optional<int32_t> bsNumber = {}) {
        sim.Preset("CMAPI_GetNetworkList", NetworkList(stations, bsNumber));
    }

    // ZarnWiMaxGetNetworkList into `entries`; returns its result.
    ZarnResult List(std::vector<ZarnNetworkListEntry>& entries, uint32_t& count);

    TempDir dir_;
};
