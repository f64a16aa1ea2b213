/*
 * Builds the vendor records, configuration text and host parameters that the network tests feed
 * in, and brings the adapter to an opened state. Station makes one record and NetworkList packs
 * several into the vendor's fixed array, while Config writes the text that StartWithConfig places
 * beside the adapter before loading it. Both start functions end in the same sequence, which
 * leaves the logs empty so that a test sees just its own calls.
 */
#include "network_test.h"

// Built during static initialisation, so initialisers of globals in other source files must not
// read it; tests run later and can.
const std::string kExampleConfig = Config({{"001a2b", "Example Net"}, {"0a0b0c", "Other Net"}});

// Lowest byte first: 0x11223344 becomes 44 33 22 11. The vector must already be long enough, as
// at() throws beyond its end.
void PutNumber(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

void PutText(std::vector<uint8_t>& bytes, size_t offset, const std::string& text) {
    std::u16string wide = U16(text);
    for (size_t i = 0; i < wide.size(); ++i) {
        bytes.at(offset + 2 * i) = static_cast<uint8_t>(wide[i]);
        bytes.at(offset + 2 * i + 1) = static_cast<uint8_t>(wide[i] >> 8);
    }
}

VendorBSInfo Station(const Bsid& bsid, int32_t cinr, int32_t rssi, uint8_t preamble, uint32_t frequency,
                     uint32_t attribute) {
    VendorBSInfo station{};
    station.CenterFrequency = frequency;
    station.BsAttribute = attribute;
    memcpy(station.BSID, bsid.data(), bsid.size());
    station.PreambleIndex = preamble;
    station.RSSI = rssi;
    station.CINR = cinr;
    station.TxPower = 23;
    return station;
}

VendorNetworkList NetworkList(const std::vector<VendorBSInfo>& stations, std::optional<int32_t> bsNumber) {
    VendorNetworkList list{};
    // Records beyond the array are dropped, but the default BsNumber below still counts them: 25
    // stations give 20 records and the number 25.
    size_t n = stations.size() < size_t{VENDOR_MAX_BS} ? stations.size() : size_t{VENDOR_MAX_BS};
    for (size_t i = 0; i < n; ++i) list.BaseStations[i] = stations[i];
    list.BsNumber = bsNumber.value_or(static_cast<int32_t>(stations.size()));
    return list;
}

std::string LongName(size_t length, char first) {
    std::string name;
    // Each letter depends on its position, so a name cut or shifted differs visibly: the default
    // starts "Nbcd", and index 26 is 'a' again.
    for (size_t i = 0; i < length; ++i) name += static_cast<char>(i == 0 ? first : 'a' + i % 26);
    return name;
}

std::string Config(const std::vector<std::pair<std::string, std::string>>& names) {
    std::string text = "[NAPIDList]\r\n";
    for (const auto& [key, value] : names) text += key + "=" + value + "\r\n";
    return text;
}

ZarnConnectParameters SampleParameters(uint32_t autoProvSwitch, const std::string& loginId) {
    ZarnConnectParameters p;
    // Also clears padding and the rest of each text field, so that records built alike are equal
    // byte for byte.
    memset(&p, 0, sizeof p);
    p.EapValue1 = 0x11111111;
    p.EapSwitch1 = 2;
    p.EapValue2 = 0x22222222;
    p.EapValue3 = 0x33333333;
    p.EapSwitch2 = 0x100;  // non-zero only above the lowest byte
    p.AutoProvSwitch = autoProvSwitch;
    p.EapSwitch3 = 0;
    p.EapSwitch4 = 0xFFFFFFFF;
    // Copies the terminator too and checks no length, so loginId has to fit its field with one
    // character to spare.
    auto put = [](ZarnWChar* field, const std::string& text) {
        std::u16string wide = U16(text);
        memcpy(field, wide.c_str(), (wide.size() + 1) * sizeof(ZarnWChar));
    };
    put(p.LoginId, loginId);
    put(p.EapText1, "text1");
    put(p.EapText2, "text2-longer");
    put(p.EapText3, "text3");
    p.EapSwitch5 = 1;
    put(p.EapText4, "text4");
    put(p.EapText5, "text5");
    p.EapSwitch6 = 0x80000000;
    put(p.EapText6, "text6");
    put(p.EapText7, "text7-vendor-only");
    put(p.EapText8, "text8");
    return p;
}

void NetworkTest::Start() {
    InitSdk();
    OpenApi();
    // Initialising and opening leave calls and log lines of their own, which are dropped here.
    sim.SimClearCalls();
    Log();
}

void NetworkTest::StartWithConfig(const std::string& config) {
    // The adapter is loaded from the test's own directory, so it has to be copied there first.
    StageAdapter(dir_);
    WriteConfig(config);
    LoadFrom(dir_.Path());
    Start();
}

void NetworkTest::WriteConfig(const std::string& config) { dir_.Write("MTKSdkConfig.ini", config); }

ZarnResult NetworkTest::List(std::vector<ZarnNetworkListEntry>& entries, uint32_t& count) {
    return api.ZarnWiMaxGetNetworkList(&device, entries.data(), &count);
}
