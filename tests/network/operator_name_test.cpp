// Operator names from "MTKSdkConfig.ini" beside the adapter, the BSID text
// when the file has none, and the signal codes every caller reports.
#include "network_test.h"

namespace {

// Gets the name of one station by two routes, the network list and the connected record, so that
// tests can compare what each caller reports.
class OperatorNameTest : public NetworkTest {
protected:
    // The device is set to not connected first; a serving operator with another name would be
    // merged over entry 0, the entry read here.
    std::string ListedName(const Bsid& bsid) {
        NotConnected();
        Stations({Station(bsid)});
        std::vector<ZarnNetworkListEntry> entries(ZARNWIMAX_MAX_NETWORKS);
        uint32_t count = 0;
        // EXPECT is used because GoogleTest's ASSERT macros return without a value and so do not
        // compile in a function that returns a string.
        EXPECT_EQ(List(entries, count), ZARNWIMAX_OK);
        EXPECT_EQ(count, 1u);
        return Text(entries[0].NspName);
    }
    std::string ConnectedName(const Bsid& bsid) {
        // An earlier ListedName leaves the result forced to 1, which would make this call fail.
        sim.SimClearResult("CMAPI_GetBSInformation");
        Connected(Station(bsid));
        ZarnConnectedNspInfo info = Filled<ZarnConnectedNspInfo>();
        EXPECT_EQ(api.ZarnWiMaxGetConnectedNSP(&device, &info), ZARNWIMAX_OK);
        return Text(info.NspName);
    }
};

TEST_F(OperatorNameTest, ConfiguredNameAppliesToEveryStationOfItsNapKey) {
    // The key is the first three BSID bytes in lower-case hex, so the last three bytes play no
    // part in the lookup.
    StartWithConfig(Config({{"001a2b", "Example Net"}, {"0a0b0c", "Padded Net"}}));
    NotConnected();
    // The last station differs from the first in its third byte alone, 2C against 2B.
    Stations({Station(kExampleA), Station({0x00, 0x1A, 0x2B, 0x99, 0x88, 0x77}),
              Station({0x0A, 0x0B, 0x0C, 0x01, 0x02, 0x03}), Station({0x00, 0x1A, 0x2C, 0x3C, 0x4D, 0x5E})});
    std::vector<ZarnNetworkListEntry> entries(ZARNWIMAX_MAX_NETWORKS);
    uint32_t count = 0;
    ASSERT_EQ(List(entries, count), ZARNWIMAX_OK);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(Text(entries[0].NspName), "Example Net");
    EXPECT_EQ(Text(entries[1].NspName), "Example Net");
    // Two digits per byte: 0A 0B 0C is the key 0a0b0c.
    EXPECT_EQ(Text(entries[2].NspName), "Padded Net");
    // One byte off in the NAP part is another operator.
    EXPECT_EQ(Text(entries[3].NspName), "00-1A-2C-3C-4D-5E");
    EXPECT_TRUE(ContainsInOrder(LogMessages(), {"QueryNspNameFromFile - szTemp = Example Net",
                                                "QueryNspNameFromFile - szTemp = Example Net",
                                                "QueryNspNameFromFile - szTemp = Padded Net",
                                                "QueryNspNameFromFile - szTemp = ",
                                                "QueryNspNameFromFile return false"}));
}

TEST_F(OperatorNameTest, WithoutAFileEveryStationIsNamedByItsBsid) {
    Start();
    EXPECT_EQ(ListedName({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), "00-1A-2B-3C-4D-5E");
    EXPECT_TRUE(ContainsRun(LogMessages(), {"QueryNspNameFromFile - szTemp = ", "QueryNspNameFromFile return false"}));
    // Upper-case digits in the name, whatever the bytes.
    EXPECT_EQ(ConnectedName({0x0A, 0x0B, 0x0C, 0xDE, 0xAD, 0xF0}), "0A-0B-0C-DE-AD-F0");
}

// The right key sits in the wrong section and the right section holds only a neighbouring key, so
// neither may be used.
TEST_F(OperatorNameTest, SectionOrKeyMissingFallsBackToTheBsid) {
    StartWithConfig("[OtherSection]\r\n001a2b=Elsewhere\r\n[NAPIDList]\r\n001a2c=Neighbour\r\n");
    EXPECT_EQ(ListedName({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}), "00-1A-2B-3C-4D-5E");
    EXPECT_TRUE(ContainsRun(LogMessages(), {"QueryNspNameFromFile - szTemp = ", "QueryNspNameFromFile return false"}));
}

// The adapter stays loaded while the file changes, so a name kept from an earlier call would fail
// the test.
TEST_F(OperatorNameTest, FileIsReadAfreshAtEveryCall) {
    const Bsid bsid = kExampleA;
    StartWithConfig(Config({{"001a2b", "Example Net"}}));
    EXPECT_EQ(ListedName(bsid), "Example Net");
    WriteConfig(Config({{"001a2b", "Renamed Example Network"}}));
    EXPECT_EQ(ListedName(bsid), "Renamed Example Network");
    EXPECT_EQ(ConnectedName(bsid), "Renamed Example Network");
    // Leaves the section header with no keys, which removes the name without removing the file.
    WriteConfig(Config({}));
    EXPECT_EQ(ListedName(bsid), "00-1A-2B-3C-4D-5E");
}

// Each destination keeps what fits with its terminator: 129 characters in a
// list entry, 257 in the connected record; the lookup itself sees at most
// 259 characters of a value.
TEST_F(OperatorNameTest, LongNamesAreCutToEachDestination) {
    struct Case {
        size_t length;
        size_t listed;
        size_t connected;
    };
    StartWithConfig(Config({}));
    // 130 is the first length cut in the list and 258 the first cut in the connected record. At
    // 300 the lookup already shortens the value to 259, and the record still keeps 257.
    for (const Case& c : {Case{129, 129, 129}, Case{130, 129, 130}, Case{200, 129, 200}, Case{257, 129, 257},
                          Case{258, 129, 257}, Case{300, 129, 257}}) {
        SCOPED_TRACE("name of " + std::to_string(c.length) + " characters");
        std::string name = LongName(c.length);
        WriteConfig(Config({{"001a2b", name}}));
        EXPECT_EQ(ListedName({0x00, 0x1A, 0x2B, 1, 2, 3}), name.substr(0, c.listed));
        EXPECT_EQ(ConnectedName({0x00, 0x1A, 0x2B, 1, 2, 3}), name.substr(0, c.connected));
        // The log shows the value as the lookup read it, before either destination cuts it: all
        // 258 characters of a name of 258, and 259 of one of 300.
        std::string seen = name.substr(0, c.length < 259 ? c.length : 259);
        EXPECT_TRUE(ContainsRun(LogMessages(), {"QueryNspNameFromFile - szTemp = " + seen}));
    }
}

TEST_F(OperatorNameTest, ConnectedRecordKeepsTheAreaBeyondTheName) {
    StartWithConfig(Config({{"001a2b", "Example Net"}}));
    Connected(Station(kExampleA));
    ZarnConnectedNspInfo info = Filled<ZarnConnectedNspInfo>();
    ASSERT_EQ(api.ZarnWiMaxGetConnectedNSP(&device, &info), ZARNWIMAX_OK);
    EXPECT_EQ(Text(info.NspName), "Example Net");
    // "Example Net" has 11 characters, so its terminator is at index 11 and the old fill must
    // begin right after it.
    EXPECT_EQ(info.NspName[11], 0);
    // Stops at the first difference, as one overlong write could otherwise report up to 246
    // failures.
    for (size_t i = 12; i < 258; ++i) ASSERT_EQ(info.NspName[i], 0xABAB) << "character " << i;
}

// The codes of the signal levels, as the network list and the connected
// record report them: RSSI in 1/128 dBm to 0..83 (one step per dBm from
// -123 dBm), CINR in 1/128 dB to 0..63 (from -10 dB); values are truncated
// toward zero before they are bounded.
TEST_F(OperatorNameTest, SignalCodesAtTheirBoundaries) {
    enum Kind { kRssi, kCinr };
    struct Case {
        Kind kind;
        int32_t raw;
        uint8_t code;
    };
    // Neighbouring values show where a code changes. RSSI -5247 / 128 is -40.99, truncated to -40
    // for code 83, while -5248 gives -41 and 82. CINR -127 truncates to 0 for code 10, and -128
    // gives 9. At the lower end -1279 gives -9 and code 1; at the upper end 6783 gives 52 and 62,
    // and 6784 gives 53 and 63.
    const Case cases[] = {
        {kRssi, 0, 83},        {kRssi, 12800, 83},     {kRssi, -5119, 83},     {kRssi, -5120, 83},
        {kRssi, -5121, 83},    {kRssi, -5247, 83},     {kRssi, -5248, 82},     {kRssi, -5376, 81},
        {kRssi, -15616, 1},    {kRssi, -15743, 1},     {kRssi, -15744, 0},     {kRssi, -15871, 0},
        {kRssi, -15872, 0},    {kRssi, INT32_MIN, 0},  {kRssi, INT32_MAX, 83}, {kCinr, 0, 10},
        {kCinr, 127, 10},      {kCinr, -127, 10},      {kCinr, 128, 11},       {kCinr, -128, 9},
        {kCinr, -1279, 1},     {kCinr, -1280, 0},      {kCinr, -1407, 0},      {kCinr, -1408, 0},
        {kCinr, 2560, 30},     {kCinr, 6783, 62},      {kCinr, 6784, 63},      {kCinr, 6911, 63},
        {kCinr, 6912, 63},     {kCinr, INT32_MIN, 0},  {kCinr, INT32_MAX, 63},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind == kRssi ? "RSSI " : "CINR ") + std::to_string(c.raw));
        // The signal not under test keeps an ordinary value; the line below replaces the other
        // with the raw value of the case.
        VendorBSInfo station = Station(kExampleA, /*cinr=*/0, /*rssi=*/-7680);
        (c.kind == kRssi ? station.RSSI : station.CINR) = c.raw;

        // Keeps the connected operator out of the list, since a merge could replace the CINR of
        // entry 0.
        sim.SimSetResult("CMAPI_GetBSInformation", 1);
        sim.Preset("CMAPI_GetNetworkList", NetworkList({station}));
        std::vector<ZarnNetworkListEntry> entries(ZARNWIMAX_MAX_NETWORKS);
        uint32_t count = 0;
        ASSERT_EQ(List(entries, count), ZARNWIMAX_OK);
        EXPECT_EQ(c.kind == kRssi ? entries[0].RSSI : entries[0].CINR, c.code);
        std::string line = c.kind == kRssi ? "ZarnWiMaxGetNetworkList RSSI = [" : "ZarnWiMaxGetNetworkList CINR = [";
        // The log carries the converted code, not the vendor's raw value.
        EXPECT_TRUE(ContainsRun(LogMessages(), {line + std::to_string(c.code) + "] \r\n"}));

        // Lifts the forced result so that the same station can be read through the connected
        // record, which must give the same code.
        sim.SimClearResult("CMAPI_GetBSInformation");
        sim.Preset("CMAPI_GetBSInformation", station);
        ZarnConnectedNspInfo info{};
        ASSERT_EQ(api.ZarnWiMaxGetConnectedNSP(&device, &info), ZARNWIMAX_OK);
        EXPECT_EQ(c.kind == kRssi ? info.RSSI : info.CINR, c.code);
    }
}

}  // namespace
