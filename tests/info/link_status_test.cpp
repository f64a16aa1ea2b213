// ZarnWiMaxGetLinkStatus: the serving base station and the link, their
// report codes, the modulation names and the operator name.
#include <limits.h>

#include "info_test.h"

namespace {

// Fixture for reading the link status. Station() and Link() build the two vendor records, Read()
// presets them and calls the export, and the tests then compare the fields it wrote and the bytes
// it left alone.
class LinkStatusTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        InitSdk();
        // Drops the vendor calls recorded during initialisation, so that a test comparing
        // sim.Calls() sees just those made by the export.
        sim.SimClearCalls();
    }

    // Presets both vendor records and reads the link status into a marked record.
    ZarnResult Read(const VendorBSInfo& station, const VendorLinkStatus& link, ZarnLinkStatusInfo& info) {
        // Both records are set before the call because the export queries the base station first
        // and the link second. The marking lets a test tell a field that was written from one that
        // was skipped.
        sim.Preset("CMAPI_GetBSInformation", station);
        sim.Preset("CMAPI_GetLinkStatus", link);
        info = Filled<ZarnLinkStatusInfo>();
        return api.ZarnWiMaxGetLinkStatus(&device, &info);
    }

    static VendorBSInfo Station() {
        VendorBSInfo station{};
        station.CenterFrequency = 2593000;
        const uint8_t bsid[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        memcpy(station.BSID, bsid, sizeof bsid);
        // The top bit is set on purpose: widened with its sign, 0xFE would become 0xFFFFFFFE
        // instead of 0xFE.
        station.PreambleIndex = 0xFE;
        station.RSSI = -3 * 128;  // not used for the link status
        // A decoy, since the reported CINR has to come from the link record. 40 dB here would give
        // code 50, while the default link's 20 dB gives 30.
        station.CINR = 40 * 128;
        station.TxPower = 0;
        return station;
    }

    // Signal values are in 1/128 units, so the defaults mean -60 dBm and 20 dB, well inside both
    // code ranges (codes 63 and 30). A test overrides just the arguments it is about.
    static VendorLinkStatus Link(int32_t rssi = -60 * 128, int32_t cinr = 20 * 128, int32_t ul = 13, int32_t dl = 18) {
        VendorLinkStatus link{};
        link.RSSI = rssi;
        link.CINR_R1 = cinr;
        link.ULMCSIndex = ul;
        link.DLMCSIndex = dl;
        return link;
    }
};

struct CodeCase {
    int32_t value;
    unsigned code;
};

// The code is the whole dBm value plus 123, limited to 0 to 83. For -15000 the division gives
// -117.19, cut to -117, so the code is 6. Rounding downward instead would give 5, and -122 * 128 -
// 127 would give 0 instead of 1.
TEST_F(LinkStatusTest, RssiCodeBoundaries) {
    // 1/128 dBm, truncated toward zero; 0 at -123 dBm and below, 83 at -40 and above.
    const CodeCase cases[] = {
        {-15000, 6}, {-5000, 83},  {-16000, 0},     {-123 * 128, 0},  {-122 * 128, 1}, {-124 * 128 + 1, 0},
        {-41 * 128, 82}, {-40 * 128, 83}, {-39 * 128, 83}, {-127, 83}, {0, 83}, {INT32_MIN, 0}, {INT32_MAX, 83},
        {-122 * 128 - 127, 1},
    };
    for (const CodeCase& c : cases) {
        ZarnLinkStatusInfo info;
        // A fatal check, because the code compared next means nothing if the read failed.
        ASSERT_EQ(Read(Station(), Link(c.value), info), ZARNWIMAX_OK);
        EXPECT_EQ(info.RSSI, c.code) << "RSSI " << c.value;
    }
}

// Same scheme as for RSSI with an offset of 10 and a top of 63. -127 is less than one whole dB, so
// it truncates to 0 and gives 10; -11 * 128 + 1 truncates to -10 and gives 0.
TEST_F(LinkStatusTest, CinrCodeComesFromTheLinkRecordWithItsBoundaries) {
    // 1/128 dB, truncated toward zero; 0 at -10 dB and below, 63 at 53 dB and above.
    const CodeCase cases[] = {
        {-127, 10}, {6784, 63},   {6912, 63},   {-10 * 128, 0}, {-9 * 128, 1}, {-11 * 128 + 1, 0},
        {0, 10},    {52 * 128, 62}, {53 * 128 + 127, 63}, {-9 * 128 - 127, 1}, {INT32_MIN, 0}, {INT32_MAX, 63},
    };
    for (const CodeCase& c : cases) {
        ZarnLinkStatusInfo info;
        ASSERT_EQ(Read(Station(), Link(-60 * 128, c.value), info), ZARNWIMAX_OK);
        EXPECT_EQ(info.CINR, c.code) << "CINR_R1 " << c.value;
    }
}

// Unlike RSSI and CINR, this value comes from the base station record and isn't divided by 128.
// The limits have to apply before the sum: INT32_MAX + 84 doesn't fit 32 bits, yet the expected
// code is 254, that is 2 * (43 + 84).
TEST_F(LinkStatusTest, TransmitPowerCodeBoundaries) {
    // Whole dBm: 2 * (clamp(dBm, -84, 43) + 84).
    const CodeCase cases[] = {
        {-84, 0}, {-85, 0}, {-83, 2}, {0, 168}, {42, 252}, {43, 254}, {44, 254}, {INT32_MIN, 0}, {INT32_MAX, 254},
    };
    for (const CodeCase& c : cases) {
        VendorBSInfo station = Station();
        station.TxPower = c.value;
        ZarnLinkStatusInfo info;
        ASSERT_EQ(Read(station, Link(), info), ZARNWIMAX_OK);
        EXPECT_EQ(info.TxPower, c.code) << "TxPower " << c.value;
    }
}

// The table runs from index 0 to 52. An index on either side of it, negative ones included, gives
// an empty name and still a successful result.
TEST_F(LinkStatusTest, ModulationNamesAndIndexesOutsideTheTable) {
    const struct {
        int32_t index;
        const char* name;
    } cases[] = {
        {0, "QPSK [CC] 1/2"},
        {14, "Reserved"},
        {44, "QPSK [CC with optional interleaver] 1/2"},
        {52, "64-QAM [LDPC] 5/6"},
        {53, ""},
        {-1, ""},
        {INT32_MAX, ""},
        {INT32_MIN, ""},
    };
    for (const auto& c : cases) {
        ZarnLinkStatusInfo info;
        // The downlink index stays between 49 and 52 whatever the uplink index is, so it is valid
        // even while the uplink one is outside the table. For -1, the low two bits are 3 and the
        // downlink index is 49.
        ASSERT_EQ(Read(Station(), Link(-60 * 128, 0, c.index, 52 - (c.index & 3)), info), ZARNWIMAX_OK);
        EXPECT_EQ(Text(info.ULMCS), c.name) << "index " << c.index;
        // Only the name and its terminator are written.
        size_t written = (strlen(c.name) + 1) * sizeof(ZarnWChar);
        // Checks the rest of ULMCS up to the start of DLMCS. For an empty name one unit is
        // written, and everything after it must keep its marking.
        EXPECT_TRUE(Untouched(info, offsetof(ZarnLinkStatusInfo, ULMCS) + written, offsetof(ZarnLinkStatusInfo, DLMCS)));
    }
    ZarnLinkStatusInfo info;
    ASSERT_EQ(Read(Station(), Link(-60 * 128, 0, 0, 14), info), ZARNWIMAX_OK);
    EXPECT_EQ(Text(info.DLMCS), "Reserved");
}

// Takes every field through one call, with the base station and the link each supplying their
// share. The values are chosen so that the two sources can't be confused.
TEST_F(LinkStatusTest, FillsTheRecordFromBothQueries) {
    ZarnLinkStatusInfo info;
    ASSERT_EQ(Read(Station(), Link(-15000, -127, 13, 52), info), ZARNWIMAX_OK);
    EXPECT_EQ(info.StructureSize, 1304u);
    EXPECT_EQ(info.CenterFrequency, 2593000u);
    EXPECT_EQ(info.RSSI, 6);
    EXPECT_EQ(info.CINR, 10);
    EXPECT_EQ(info.TxPower, 168);
    const uint8_t bsid[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_EQ(memcmp(info.BSID, bsid, 6), 0);
    EXPECT_EQ(Text(info.ULMCS), "QPSK [CTC] 1/2");
    EXPECT_EQ(Text(info.DLMCS), "64-QAM [LDPC] 5/6");
    // No operator name configured: the BSID as text.
    EXPECT_EQ(Text(info.NapName), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(info.PreambleIndex, 0xFEu) << "widened without sign";
    // These bytes stay as the caller had them even when all fields are filled, so clearing or
    // copying the record as a whole would fail here.
    EXPECT_TRUE(Untouched(info, 17, 18));
    EXPECT_TRUE(Untouched(info, 1298, 1300));
    // Compares the complete call list: one query each, the base station first, both with device
    // index 0.
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"CMAPI_GetBSInformation(0,ptr)", "CMAPI_GetLinkStatus(0,ptr)"}));
}

TEST_F(LinkStatusTest, LogsTheResultNamesAndCodesInDetail) {
    ZarnLinkStatusInfo info;
    // Reading the log also empties it, so the lines collected below start with this call's own
    // "Enter function".
    Log();
    ASSERT_EQ(Read(Station(), Link(-15000, -127, 14, 52), info), ZARNWIMAX_OK);
    std::vector<LogLine> lines = Log();
    std::vector<std::string> details;
    for (const LogLine& line : lines) {
        // Keeps the level 1 lines, which carry the decoded values. The list is compared whole, so
        // an additional line at this level or a changed order fails.
        if (line.level == 1) {
            EXPECT_TRUE(line.wide) << line.text;
            details.push_back(line.text);
        }
    }
    EXPECT_EQ(details, (std::vector<std::string>{
                           "ZarnWiMaxGetLinkStatus return = [0] \r\n",
                           "ZarnWiMaxGetLinkStatus ULMCS = [Reserved] \r\n",
                           "ZarnWiMaxGetLinkStatus DLMCS = [64-QAM [LDPC] 5/6] \r\n",
                           "ZarnWiMaxGetLinkStatus CINR_R1 = [-127]; CINR = [10] \r\n",
                           "ZarnWiMaxGetLinkStatus RSSI = [6] \r\n",
                       }));
    std::vector<std::string> messages = Messages(lines);
    EXPECT_EQ(messages.front(), "Enter function [ZarnWiMaxGetLinkStatus].\r\n");
    EXPECT_EQ(messages.back(), "Leave function [ZarnWiMaxGetLinkStatus].\r\n");
}

// The base station query supplies the size, frequency, transmit power, BSID, operator name and
// preamble index. When it fails these stay unwritten, but the export goes on to the link query and
// returns that one's result.
TEST_F(LinkStatusTest, FailedBaseStationQueryLeavesItsFieldsAndTheResultIsTheLinks) {
    sim.SimSetResult("CMAPI_GetBSInformation", 1);
    ZarnLinkStatusInfo info;
    ASSERT_EQ(Read(Station(), Link(-15000, -127, 0, 14), info), ZARNWIMAX_OK);
    EXPECT_EQ(info.RSSI, 6);
    EXPECT_EQ(info.CINR, 10);
    EXPECT_EQ(Text(info.ULMCS), "QPSK [CC] 1/2");
    EXPECT_EQ(Text(info.DLMCS), "Reserved");
    EXPECT_TRUE(Untouched(info, 0, offsetof(ZarnLinkStatusInfo, RSSI)));                 // size, frequency
    EXPECT_TRUE(Untouched(info, offsetof(ZarnLinkStatusInfo, TxPower), offsetof(ZarnLinkStatusInfo, ULMCS)));
    EXPECT_TRUE(Untouched(info, offsetof(ZarnLinkStatusInfo, NapName)));                 // name, index
    EXPECT_TRUE(ContainsInOrder(LogMessages(), {"__ZARNWIMAX_RETURN Return value = [1] \r\n",
                                                "__ZARNWIMAX_RETURN Return value = [0] \r\n"}));
}

// The reverse case: the base station's fields are filled, but the caller gets the link's error.
// Vendor result 7 is logged as it came and returned as ZARNWIMAX_ERR_12010.
TEST_F(LinkStatusTest, FailedLinkQueryIsTheResultAndLeavesTheLinkFields) {
    sim.SimSetResult("CMAPI_GetLinkStatus", 7);
    ZarnLinkStatusInfo info;
    EXPECT_EQ(Read(Station(), Link(), info), ZARNWIMAX_ERR_12010);
    EXPECT_EQ(info.StructureSize, 1304u);
    EXPECT_EQ(Text(info.NapName), "00-1A-2B-3C-4D-5E");
    // RSSI and CINR lie in this range, the two modulation names in the next. TxPower and BSID
    // between them come from the base station and are written.
    EXPECT_TRUE(Untouched(info, offsetof(ZarnLinkStatusInfo, RSSI), offsetof(ZarnLinkStatusInfo, TxPower)));
    EXPECT_TRUE(Untouched(info, offsetof(ZarnLinkStatusInfo, ULMCS), offsetof(ZarnLinkStatusInfo, NapName)));
    EXPECT_TRUE(ContainsRun(LogMessages(), {"__ZARNWIMAX_RETURN Return value = [7] \r\n",
                                            "ZarnWiMaxGetLinkStatus return = [1735864042] \r\n",
                                            "Leave function [ZarnWiMaxGetLinkStatus].\r\n"}));
}

// Both lookups are tried and logged, the second one even though the first has already failed, and
// the record isn't touched, not even its size.
TEST_F(LinkStatusTest, MissingVendorFunctionsAnswerFailed) {
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetLinkStatus", 1), 0);
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetBSInformation", 1), 0);
    ZarnLinkStatusInfo info = Filled<ZarnLinkStatusInfo>();
    EXPECT_EQ(api.ZarnWiMaxGetLinkStatus(&device, &info), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(Untouched(info, 0));
    EXPECT_TRUE(ContainsInOrder(LogMessages(), {"function name CMAPI_GetBSInformation not found.\r\n",
                                                "function name CMAPI_GetLinkStatus not found.\r\n"}));
}

// Loads the SDK a second time, from a directory of its own that holds a configuration file with
// one operator entry.
class LinkStatusOperatorTest : public LinkStatusTest {
protected:
    // The file is written before loading and initialising, so it is in place whenever the SDK
    // reads it. The key 001a2b is the first three bytes of Station()'s BSID, 00-1A-2B, in lower
    // case; a different BSID there would no longer match.
    void LoadWithOperator(const std::string& name) {
        StageAdapter(dir_);
        dir_.Write("MTKSdkConfig.ini", "[NAPIDList]\r\n001a2b=" + name + "\r\n");
        LoadFrom(dir_.Path());
        InitSdk();
        sim.SimClearCalls();
    }
    TempDir dir_;
};

TEST_F(LinkStatusOperatorTest, ConfiguredOperatorNamesTheStation) {
    LoadWithOperator("Zarn Net");
    ZarnLinkStatusInfo info;
    ASSERT_EQ(Read(Station(), Link(), info), ZARNWIMAX_OK);
    EXPECT_EQ(Text(info.NapName), "Zarn Net");
}

// NapName holds 128 units, so 200 characters are cut to 127 and a terminator. The preamble index
// follows shortly after the field, which is why it is checked for an overrun too.
TEST_F(LinkStatusOperatorTest, OverlongOperatorNameIsCutToTheField) {
    std::string longName(200, 'n');
    LoadWithOperator(longName);
    ZarnLinkStatusInfo info;
    ASSERT_EQ(Read(Station(), Link(), info), ZARNWIMAX_OK);
    EXPECT_EQ(Text(info.NapName), longName.substr(0, 127));
    EXPECT_EQ(info.NapName[127], 0);
    EXPECT_TRUE(Untouched(info, 1298, 1300));
    EXPECT_EQ(info.PreambleIndex, 0xFEu);
}

}  // namespace
