// ZarnWiMaxGetDeviceInformation: versions, MAC address, texts, the serial
// number's log line and the capability code.
#include "info_test.h"

namespace {

// The tests start with an initialised SDK and read one record each time, then tell written fields
// from unwritten ones by the marker that the record was filled with.
class DeviceInformationTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        // The call record is cleared after initialisation, because one test compares the complete
        // list of vendor calls made by a single query.
        InitSdk();
        sim.SimClearCalls();
    }

    // The record starts zeroed, so each text copied in is terminated. The serial bytes run from 0
    // to 15, which makes every byte recognisable in the logged number.
    static VendorDeviceInfo Device() {
        VendorDeviceInfo info{};
        const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        memcpy(info.MacAddress, mac, sizeof mac);
        strcpy(info.DeviceText, "Zarn USB modem");
        strcpy(info.SoftwareVersion, "1.0.2");
        strcpy(info.DriverVersion, "3.4");
        strcpy(info.ExtraText, "second text");
        for (uint8_t i = 0; i < 16; ++i) info.SerialNumber[i] = i;
        return info;
    }

    // At most 260 units are copied. A shorter text is ended by the zeroed record, while one of 260
    // units or more leaves no terminator.
    static VendorConfigInfo Config(const std::u16string& hardware) {
        VendorConfigInfo config{};
        memcpy(config.HardwareVersion, hardware.data(),
               std::min(hardware.size(), size_t{260}) * sizeof(ZarnWChar));
        return config;
    }

    // The record is refilled with the marker before every query, so a test that reads twice cannot
    // mistake a value from the first read for one of the second.
    ZarnResult Read(ZarnDeviceInfo& info) {
        info = Filled<ZarnDeviceInfo>();
        return api.ZarnWiMaxGetDeviceInformation(&device, &info);
    }
};

// Codes are ordered by the number of flags set, then by the lowest flags: single flags give 1 to
// 4, pairs 5 to 10, triples 11 to 14 and all four 15. For example, flags 9 (1 and 8) are the third
// pair, code 7. A bit above the low four gives 0, even beside valid ones, as 17 shows.
TEST_F(DeviceInformationTest, CapabilityCodeNumbersEveryCombinationOfTheFourFlags) {
    const struct {
        uint16_t flags;
        uint32_t code;
    } cases[] = {
        {0, 0},   {1, 1},   {2, 2},   {3, 5},   {4, 3},   {5, 6},   {6, 8},      {7, 11},     {8, 4},
        {9, 7},   {10, 9},  {11, 12}, {12, 10}, {13, 13}, {14, 14}, {15, 15},    {16, 0},     {17, 0},
        {0x1F, 0}, {0x8001, 0}, {0xFFFF, 0},
    };
    for (const auto& c : cases) {
        VendorDeviceCapability capability{};
        capability.CapabilityFlags = c.flags;
        capability.Unused = 0xFFFF;  // not part of the flags
        sim.Preset("CMAPI_GetDeviceCapability", capability);
        ZarnDeviceInfo info;
        ASSERT_EQ(Read(info), ZARNWIMAX_OK);
        EXPECT_EQ(info.CapabilityCode, c.code) << "flags " << c.flags;
    }
}

TEST_F(DeviceInformationTest, FillsVersionsAddressAndTexts) {
    sim.Preset("CMAPI_GetDeviceInformation", Device());
    sim.Preset("CMAPI_GetConfigInformation", Config(u"HW 2.1"));
    ZarnDeviceInfo info;
    ASSERT_EQ(Read(info), ZARNWIMAX_OK);
    EXPECT_EQ(info.StructureSize, 5668u);
    EXPECT_EQ(info.Versions[0].StructureSize, 1028u);
    EXPECT_EQ(Text(info.Versions[0].Name), "hardware");
    EXPECT_EQ(Text(info.Versions[0].Version), "HW 2.1");
    EXPECT_EQ(info.Versions[1].StructureSize, 1028u);
    EXPECT_EQ(Text(info.Versions[1].Name), "software");
    // One text is composed from two vendor fields, the software version and the driver version.
    EXPECT_EQ(Text(info.Versions[1].Version), "(1.0.2)Driver(3.4)");
    const uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    EXPECT_EQ(memcmp(info.MacAddress, mac, 6), 0);
    EXPECT_EQ(Text(info.DeviceText), "Zarn USB modem");
    EXPECT_EQ(info.ExtraTextPresent, 1u);
    EXPECT_EQ(Text(info.ExtraText), "second text");
    EXPECT_EQ(info.CapabilityCode, 0u);
    // The range starts after two whole entries and ends at the MAC address, so even the
    // StructureSize of the unused entries must keep the marker.
    EXPECT_TRUE(Untouched(info, offsetof(ZarnDeviceInfo, Versions) + 2 * sizeof(ZarnVersionInfo),
                          offsetof(ZarnDeviceInfo, MacAddress)))
        << "entries 2 and 3";
    // Bytes 4634 and 4635 keep the marker too, so the adapter may not clear or copy over the
    // record as a whole.
    EXPECT_TRUE(Untouched(info, 4634, 4636));
    // The order counts: the capability query comes last, so its failure finds the other fields
    // already written.
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"CMAPI_GetDeviceInformation(0,ptr)",
                                                     "CMAPI_GetConfigInformation(0,ptr)",
                                                     "CMAPI_GetDeviceCapability(0,ptr)"}));
}

TEST_F(DeviceInformationTest, SerialNumberIsLoggedNotStored) {
    sim.Preset("CMAPI_GetDeviceInformation", Device());
    ZarnDeviceInfo info;
    // Drops the lines logged so far, leaving those of the query to be searched below.
    Log();
    ASSERT_EQ(Read(info), ZARNWIMAX_OK);
    bool logged = false;
    for (const LogLine& line : Log()) {
        // Each of the 16 bytes appears as two lowercase hex digits, leading zero included. The
        // unusual ending is part of the expected text.
        if (line.text == "Device SN = 000102030405060708090a0b0c0d0e0f.\n\r.") {
            logged = true;
            EXPECT_TRUE(line.wide);
            EXPECT_EQ(line.level, 1u);
        }
    }
    EXPECT_TRUE(logged);
}

// The brackets and the word between them stay when both versions are empty. "()Driver()" has 10
// characters, so the terminator is at index 10 and everything from index 11 to the next entry must
// keep the marker.
TEST_F(DeviceInformationTest, EmptyVersionsGiveTheBareSoftwareText) {
    VendorDeviceInfo vendorInfo = Device();
    memset(vendorInfo.SoftwareVersion, 0, sizeof vendorInfo.SoftwareVersion);
    memset(vendorInfo.DriverVersion, 0, sizeof vendorInfo.DriverVersion);
    sim.Preset("CMAPI_GetDeviceInformation", vendorInfo);
    ZarnDeviceInfo info;
    ASSERT_EQ(Read(info), ZARNWIMAX_OK);
    EXPECT_EQ(Text(info.Versions[1].Version), "()Driver()");
    EXPECT_EQ(info.Versions[1].Version[10], 0);
    EXPECT_TRUE(Untouched(info, offsetof(ZarnDeviceInfo, Versions[1].Version) + 11 * sizeof(ZarnWChar),
                          offsetof(ZarnDeviceInfo, Versions[2])));
}

TEST_F(DeviceInformationTest, TextsThatFillTheirVendorFieldsAreReadNoFurther) {
    // Every narrow field full, without a terminator; the next field's text
    // must not run into it.
    VendorDeviceInfo vendorInfo{};
    memset(vendorInfo.DeviceText, 'd', sizeof vendorInfo.DeviceText);
    memset(vendorInfo.SoftwareVersion, 's', sizeof vendorInfo.SoftwareVersion);
    memset(vendorInfo.DriverVersion, 'v', sizeof vendorInfo.DriverVersion);
    memset(vendorInfo.ExtraText, 'e', sizeof vendorInfo.ExtraText);
    // Not zero, so that a read running into these bytes would not happen to find a terminator
    // here.
    memset(vendorInfo.SerialNumber, 0xFF, sizeof vendorInfo.SerialNumber);
    sim.Preset("CMAPI_GetDeviceInformation", vendorInfo);
    ZarnDeviceInfo info;
    ASSERT_EQ(Read(info), ZARNWIMAX_OK);
    EXPECT_EQ(Text(info.DeviceText), std::string(32, 'd'));
    EXPECT_EQ(Text(info.ExtraText), std::string(96, 'e'));
    // The limits are those of the vendor fields, 32 and 14 bytes. The result has 1 + 32 + 8 + 14 +
    // 1 = 56 characters.
    EXPECT_EQ(Text(info.Versions[1].Version), "(" + std::string(32, 's') + ")Driver(" + std::string(14, 'v') + ")");
}

TEST_F(DeviceInformationTest, OverlongHardwareVersionIsCutToItsField) {
    sim.Preset("CMAPI_GetDeviceInformation", Device());
    // 260 units and no terminator.
    sim.Preset("CMAPI_GetConfigInformation", Config(std::u16string(260, u'h')));
    ZarnDeviceInfo info;
    ASSERT_EQ(Read(info), ZARNWIMAX_OK);
    // Of the 260 units, 255 are kept, and index 255, the last of the field, holds the terminator.
    EXPECT_EQ(Text(info.Versions[0].Version), std::string(255, 'h'));
    EXPECT_EQ(info.Versions[0].Version[255], 0);
    EXPECT_EQ(Text(info.Versions[1].Name), "software");
}

// The hardware version is optional: when its query fails, the call still succeeds and fills the
// other fields. A text is preset all the same, so the test would notice if it were used despite
// the failure.
TEST_F(DeviceInformationTest, FailedConfigurationQueryLeavesTheHardwareEntry) {
    sim.Preset("CMAPI_GetDeviceInformation", Device());
    sim.Preset("CMAPI_GetConfigInformation", Config(u"HW 2.1"));
    // Any value but 0 is a failure, untranslated.
    for (int32_t vendorResult : {1, -1, 12}) {
        sim.SimSetResult("CMAPI_GetConfigInformation", vendorResult);
        ZarnDeviceInfo info;
        Log();
        ASSERT_EQ(Read(info), ZARNWIMAX_OK);
        // The whole first entry keeps the marker, its name and StructureSize included.
        EXPECT_TRUE(Untouched(info, offsetof(ZarnDeviceInfo, Versions), offsetof(ZarnDeviceInfo, Versions[1])));
        EXPECT_EQ(info.StructureSize, 5668u);
        EXPECT_EQ(Text(info.Versions[1].Version), "(1.0.2)Driver(3.4)");
        EXPECT_EQ(Text(info.DeviceText), "Zarn USB modem");
        // The failure must not leave the usual line for a returned vendor result in the log
        // either.
        for (const std::string& line : LogMessages()) {
            EXPECT_NE(line, Returned(vendorResult));
        }
    }
}

// A function that the vendor library lacks is treated like a failed query, except that the log
// names it.
TEST_F(DeviceInformationTest, MissingConfigurationQueryIsLoggedAndLeavesTheHardwareEntry) {
    sim.Preset("CMAPI_GetDeviceInformation", Device());
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetConfigInformation", 1), 0);
    ZarnDeviceInfo info;
    ASSERT_EQ(Read(info), ZARNWIMAX_OK);
    EXPECT_TRUE(Untouched(info, offsetof(ZarnDeviceInfo, Versions), offsetof(ZarnDeviceInfo, Versions[1])));
    EXPECT_EQ(Text(info.Versions[1].Name), "software");
    EXPECT_TRUE(ContainsRun(LogMessages(), {"function name CMAPI_GetConfigInformation not found.\r\n"}));
}

// The device query's failure does not become the result. The capability query still runs and
// decides it, while the configuration query is skipped.
TEST_F(DeviceInformationTest, FailedDeviceQueryWritesOnlyTheCapabilityCode) {
    sim.Preset("CMAPI_GetDeviceInformation", Device());
    sim.SimSetResult("CMAPI_GetDeviceInformation", 3);
    VendorDeviceCapability capability{};
    capability.CapabilityFlags = 0x000C;
    sim.Preset("CMAPI_GetDeviceCapability", capability);
    ZarnDeviceInfo info;
    ASSERT_EQ(Read(info), ZARNWIMAX_OK);
    // Flags 0x000C are 12, the pair of 4 and 8, which is code 10.
    EXPECT_EQ(info.CapabilityCode, 10u);
    EXPECT_TRUE(Untouched(info, 0, offsetof(ZarnDeviceInfo, CapabilityCode)));
    EXPECT_TRUE(sim.CallsOf("CMAPI_GetConfigInformation").empty());
}

// Unlike the other two queries, this one decides the result of the call. Its vendor result is
// translated, and a missing function gives the general failure. The fields written before it stay
// in the record, so a caller can receive a partly filled one.
TEST_F(DeviceInformationTest, FailedCapabilityQueryIsTheResult) {
    sim.Preset("CMAPI_GetDeviceInformation", Device());
    sim.SimSetResult("CMAPI_GetDeviceCapability", 2);
    ZarnDeviceInfo info;
    EXPECT_EQ(Read(info), ZARNWIMAX_ERR_2013);
    EXPECT_EQ(Text(info.DeviceText), "Zarn USB modem");
    EXPECT_TRUE(Untouched(info, offsetof(ZarnDeviceInfo, CapabilityCode)));

    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetDeviceCapability", 1), 0);
    EXPECT_EQ(Read(info), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(Untouched(info, offsetof(ZarnDeviceInfo, CapabilityCode)));
}

}  // namespace
