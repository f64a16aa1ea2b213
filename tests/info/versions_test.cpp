// ZarnWiMaxGetFXMLVersion, ZarnWiMaxGetISOVersion, ZarnWiMaxGetAutoProvInfo
// and ZarnWiMAXGetDeviceRoamingInterface, as a host sees them.
#include "info_test.h"

namespace {

// Fixture for four queries with different sources: the FXML version has none, the ISO version
// comes from the vendor's configuration, the stored identity from the SDK's own memory, and the
// roaming interface from the adapter's IP information.
class VersionsTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        InitSdk();
        sim.SimClearCalls();
    }

    // Copies up to 260 units and adds no terminator. Shorter texts end in the zeros of the cleared
    // record; one of 260 units is left unterminated, which the cutting test needs.
    static VendorConfigInfo Config(const std::u16string& iso) {
        VendorConfigInfo config{};
        memcpy(config.IsoVersion, iso.data(), std::min(iso.size(), size_t{260}) * sizeof(ZarnWChar));
        // A second version text in the same record, so that reading the wrong field would show up
        // as "HW 2.1".
        const std::u16string hardware = u"HW 2.1";
        memcpy(config.HardwareVersion, hardware.data(), hardware.size() * sizeof(ZarnWChar));
        return config;
    }

    // The ISO version into a marked buffer of 260 units and 4 more.
    ZarnResult IsoVersion(std::vector<ZarnWChar>& text, uint32_t& code, ZarnDeviceID* id) {
        text.assign(264, ZarnWChar(0xABAB));
        code = 0xABABABAB;
        return api.ZarnWiMaxGetISOVersion(id, text.data(), &code);
    }
};

// With three usable pointers the answer is still a failure; a null one gets the parameter error
// instead. The sum of 6 shows that none of the values was overwritten, and in the log the leave
// line directly follows the enter line.
TEST_F(VersionsTest, FxmlVersionIsNeverAnswered) {
    int a = 1, b = 2, c = 3;
    EXPECT_EQ(api.ZarnWiMaxGetFXMLVersion(&a, &b, &c), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(api.ZarnWiMaxGetFXMLVersion(nullptr, &b, &c), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxGetFXMLVersion(&a, nullptr, &c), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxGetFXMLVersion(&a, &b, nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(a + b + c, 6);
    EXPECT_TRUE(sim.Calls().empty());
    EXPECT_TRUE(ContainsRun(LogMessages(), {"Enter function [ZarnWiMaxGetFXMLVersion].\r\n",
                                            "Leave function [ZarnWiMaxGetFXMLVersion].\r\n"}));
}

TEST_F(VersionsTest, IsoVersionComesFromTheConfigurationWithCode4) {
    std::vector<ZarnWChar> text;
    uint32_t code;
    // An empty version is a success like any other: it writes a terminator and the same code 4.
    for (const std::u16string& iso : {std::u16string(u"ISO 1.2.3"), std::u16string()}) {
        sim.Preset("CMAPI_GetConfigInformation", Config(iso));
        // The device record is not used at all.
        EXPECT_EQ(IsoVersion(text, code, nullptr), ZARNWIMAX_OK);
        EXPECT_EQ(Text(text.data(), 260), hostkit::Utf8(iso));
        EXPECT_EQ(code, 4u);
        // "ISO 1.2.3" takes units 0 to 8 and its terminator unit 9, so unit 10 must still be
        // marked.
        EXPECT_EQ(text[iso.size() + 1], 0xABAB) << "only the text and its terminator";
    }
    // The vendor is asked with device index 0 even though the host passed no device record.
    EXPECT_EQ(sim.CallsOf("CMAPI_GetConfigInformation").back(), "CMAPI_GetConfigInformation(0,ptr)");
}

// A text filling all 260 units loses its last character to the terminator at index 259. Index 260
// is the first spare unit and must stay marked.
TEST_F(VersionsTest, UnterminatedIsoVersionIsCutToItsRoom) {
    sim.Preset("CMAPI_GetConfigInformation", Config(std::u16string(260, u'i')));
    std::vector<ZarnWChar> text;
    uint32_t code;
    EXPECT_EQ(IsoVersion(text, code, &device), ZARNWIMAX_OK);
    EXPECT_EQ(Text(text.data(), 260), std::string(259, 'i'));
    EXPECT_EQ(text[259], 0);
    EXPECT_EQ(text[260], 0xABAB);
}

// Whatever the vendor's reason, the host gets the same "not supported" and neither output is
// written.
TEST_F(VersionsTest, IsoVersionWithoutConfigurationIsNotSupported) {
    sim.Preset("CMAPI_GetConfigInformation", Config(u"ISO 1.2.3"));
    std::vector<ZarnWChar> text;
    uint32_t code;
    // Failing: any value but 0, not translated and not logged.
    for (int32_t vendorResult : {1, 4, -1}) {
        sim.SimSetResult("CMAPI_GetConfigInformation", vendorResult);
        // Empties the log in each round, so the comparison below can be exact: the enter and leave
        // lines and nothing between them.
        Log();
        EXPECT_EQ(IsoVersion(text, code, &device), ZARNWIMAX_ERR_NOT_SUPPORTED);
        EXPECT_EQ(text[0], 0xABAB);
        EXPECT_EQ(code, 0xABABABABu);
        EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxGetISOVersion].\r\n",
                                                           "Leave function [ZarnWiMaxGetISOVersion].\r\n"}));
    }
    // Missing: the lookup's line.
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetConfigInformation", 1), 0);
    EXPECT_EQ(IsoVersion(text, code, &device), ZARNWIMAX_ERR_NOT_SUPPORTED);
    EXPECT_EQ(text[0], 0xABAB);
    EXPECT_EQ(code, 0xABABABABu);
    bool logged = false;
    // A missing function gives the same result as a failing one, but it can be told apart in the
    // log by this level 4 line.
    for (const LogLine& line : Log()) {
        if (line.text != "function name CMAPI_GetConfigInformation not found.\r\n") continue;
        logged = true;
        EXPECT_EQ(line.level, 4u);
    }
    EXPECT_TRUE(logged);
}

// Both pointers are checked before the vendor is asked and before anything is written. With a null
// text the code stays marked too, so the host never gets half an answer.
TEST_F(VersionsTest, IsoVersionWithANullOutputWritesNothing) {
    sim.Preset("CMAPI_GetConfigInformation", Config(u"ISO 1.2.3"));
    std::vector<ZarnWChar> text(264, ZarnWChar(0xABAB));
    uint32_t code = 0xABABABAB;
    EXPECT_EQ(api.ZarnWiMaxGetISOVersion(&device, nullptr, &code), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxGetISOVersion(&device, text.data(), nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(code, 0xABABABABu);
    EXPECT_EQ(text[0], 0xABAB);
    EXPECT_TRUE(sim.Calls().empty());
}

// SetUp() has initialised the SDK and no identity has been stored since, so the export succeeds
// with an empty one instead of failing.
TEST_F(VersionsTest, StoredIdentityAfterInitIsEmpty) {
    // The buffer is cleared when allocated: empty texts and zeros, each text
    // written only up to its terminator.
    ZarnAutoProvInfo info = Filled<ZarnAutoProvInfo>();
    EXPECT_EQ(api.ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_OK);
    EXPECT_EQ(info.EapValue1, 0u);
    EXPECT_EQ(info.EapValue2, 0u);
    for (const ZarnWChar* text : {info.LoginId, info.EapText1, info.EapText4, info.EapText5, info.EapText2,
                                  info.EapText6, info.EapText8, info.EapText3}) {
        EXPECT_EQ(text[0], 0);
        // The second unit is still marked, so an empty text costs one written unit and the rest of
        // the field isn't cleared.
        EXPECT_EQ(text[1], 0xABAB);
    }
    EXPECT_TRUE(sim.Calls().empty()) << "the stored identity is not the vendor's";
    std::vector<LogLine> lines = Log();
    std::vector<std::string> identityLines;
    for (const LogLine& line : lines) {
        // The login name is logged twice, first from the stored identity and then from the host's
        // record after copying. Both are narrow lines, and their order is part of the check.
        if (line.text.find(".LoginId = ") == std::string::npos) continue;
        EXPECT_FALSE(line.wide);
        EXPECT_EQ(line.level, 4u);
        identityLines.push_back(line.text);
    }
    EXPECT_EQ(identityLines, (std::vector<std::string>{"ZarnWiMaxGetAutoProvInfo pGlobalAutoProvInfo.LoginId = [] \r\n",
                                                       "ZarnWiMaxGetAutoProvInfo pAutoProvInfo.LoginId = [] \r\n"}));
}

// The identity exists between initialisation and uninitialisation. Outside that span the export
// fails without touching the record, which is why the same marked record can serve for both calls.
TEST_F(VersionsTest, StoredIdentityOutsideInitAndUninitIsAFailureThatWritesNothing) {
    ASSERT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    ZarnAutoProvInfo info = Filled<ZarnAutoProvInfo>();
    EXPECT_EQ(api.ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(Untouched(info, 0));
    // Nor before the first initialisation.
    LoadFrom(BinDir());
    EXPECT_EQ(api.ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(Untouched(info, 0));
}

// Reads the roaming record, which the SDK puts together from a nested ZarnWiMaxGetIPInfo. Its
// tests thus depend on the device list and the support library, as the IP information does.
class RoamingInterfaceTest : public VersionsTest {
protected:
    ZarnDeviceRoamingInterface Read() {
        ZarnDeviceRoamingInterface record = Filled<ZarnDeviceRoamingInterface>();
        EXPECT_EQ(api.ZarnWiMAXGetDeviceRoamingInterface(&device, &record), ZARNWIMAX_OK);
        return record;
    }
};

TEST_F(RoamingInterfaceTest, DescribesTheAdapterFromItsIpInformation) {
    // The library is switched first and the SDK initialised again after it, since SetUp() has
    // already initialised it with the real one.
    UseFakeSupportLibrary();
    InitSdk();
    PresetDevices({{0, "wimax0"}});
    NetIpInfo reply = AddressedReply();
    fake.FakeSetIpInfo(&reply, 0);
    Log();
    ZarnDeviceRoamingInterface record = Read();
    EXPECT_EQ(record.StructureSize, 1292u);
    EXPECT_EQ(record.InterfaceCode, 4099u);
    // The MAC address as 12 lower-case hex digits without separators, unlike the BSID text of the
    // link status. With the terminator that makes 13 units; the rest of the field isn't written.
    EXPECT_EQ(Text(record.MacText), "001a2b3c4d5e");
    EXPECT_TRUE(Untouched(record, offsetof(ZarnDeviceRoamingInterface, MacText) + 13 * sizeof(ZarnWChar),
                          offsetof(ZarnDeviceRoamingInterface, IpAddress)));
    EXPECT_STREQ(record.IpAddress, "10.1.2.3");
    EXPECT_STREQ(record.SubnetMask, "255.255.255.0");
    EXPECT_STREQ(record.Gateway, "10.1.2.1");
    EXPECT_STREQ(record.ExtraAddress1, "8.8.8.8");
    EXPECT_TRUE(Untouched(record, offsetof(ZarnDeviceRoamingInterface, ExtraAddress1) + 8));
    // The IP information's enter and leave lines lie inside this export's own, which shows the
    // nested call.
    EXPECT_TRUE(ContainsInOrder(LogMessages(), {"Enter function [ZarnWiMAXGetDeviceRoamingInterface].\r\n",
                                                "Enter function [ZarnWiMaxGetIPInfo].\r\n",
                                                "ZarnWiMaxGetIPInfo try to find wimax0 .\n",
                                                "Leave function [ZarnWiMaxGetIPInfo].\r\n",
                                                "Leave function [ZarnWiMAXGetDeviceRoamingInterface].\r\n"}));
}

// Uses the real support library, which has no such adapter. Since the IP information succeeds in
// that case, this export does as well, and the zero MAC address becomes twelve zeros rather than
// an empty text.
TEST_F(RoamingInterfaceTest, AdapterWithoutSettingsGivesZerosAndNoAddresses) {
    PresetDevices({{0, "zarn-no-such-adapter"}});
    ZarnDeviceRoamingInterface record = Read();
    EXPECT_EQ(Text(record.MacText), "000000000000");
    EXPECT_STREQ(record.IpAddress, "0.0.0.0");
    EXPECT_STREQ(record.SubnetMask, "0.0.0.0");
    EXPECT_STREQ(record.Gateway, "0.0.0.0");
    EXPECT_STREQ(record.ExtraAddress1, "0.0.0.0");
}

// The 100 characters fit the 128-byte fields of the IP information uncut. The cut comes in the
// second step, where the first three fields have 64 bytes: 63 characters and a terminator remain.
TEST_F(RoamingInterfaceTest, LongAddressTextsAreCutToTheNarrowFields) {
    UseFakeSupportLibrary();
    InitSdk();
    PresetDevices({{0, "wimax0"}});
    NetIpInfo reply = IpInfoReply(std::string(100, '7'));
    fake.FakeSetIpInfo(&reply, 0);
    ZarnDeviceRoamingInterface record = Read();
    for (const char* text : {record.IpAddress, record.SubnetMask, record.Gateway}) {
        EXPECT_EQ(std::string(text, strnlen(text, 64)), std::string(63, '7'));
    }
    // The last area has room for the whole text.
    EXPECT_EQ(std::string(record.ExtraAddress1), std::string(100, '7'));
}

}  // namespace
