// Authentication parameters handed to the vendor, the identity kept for the
// auto-provisioning report, and the one fixed profile.
#include "network_test.h"

namespace {

// The vendor record for SampleParameters, built byte by byte at the
// interface's offsets.
std::vector<uint8_t> ExpectedVendorBytes(uint8_t autoProvSwitch, const std::string& loginId) {
    // The record is 3608 bytes because its last text starts at 3352 and has room for 128 two-byte
    // characters, 256 bytes. Starting from zeros means that padding and the unused tail of each
    // text are compared too, so stray bytes in the vendor record fail the test.
    std::vector<uint8_t> bytes(3608, 0);
    PutNumber(bytes, 0, 0x11111111);
    bytes[4] = 1;
    PutNumber(bytes, 8, 0x22222222);
    PutNumber(bytes, 12, 0x33333333);
    bytes[16] = 1;
    // This is the one switch that differs between callers, and it has to be exactly 0 or 1 in the
    // vendor record.
    bytes[17] = autoProvSwitch;
    bytes[18] = 0;
    bytes[19] = 1;
    PutText(bytes, 20, loginId);
    PutText(bytes, 276, "text1");
    PutText(bytes, 532, "text2-longer");
    PutText(bytes, 1044, "text3");
    // The text at 1044 ends at 1300, where this one-byte switch sits. The next text starts at 1302
    // and not 1301, so the two-byte characters stay aligned. The switch at 2326 and the text at
    // 2328 follow the same pattern.
    bytes[1300] = 1;
    PutText(bytes, 1302, "text4");
    PutText(bytes, 1814, "text5");
    bytes[2326] = 1;
    PutText(bytes, 2328, "text6");
    PutText(bytes, 2840, "text7-vendor-only");
    PutText(bytes, 3352, "text8");
    return bytes;
}

class ConnectParametersTest : public NetworkTest {};

TEST_F(ConnectParametersTest, VendorRecordNarrowsSwitchesAndCarriesEveryField) {
    Start();
    // Narrowing has to test for non-zero and not just keep the low byte: 2 must arrive as 1, and
    // 0x10000, whose low 16 bits are all zero, must also arrive as 1.
    for (uint32_t autoProv : {0u, 1u, 2u, 0x10000u}) {
        SCOPED_TRACE("AutoProvSwitch " + std::to_string(autoProv));
        ZarnConnectParameters params = SampleParameters(autoProv);
        ASSERT_EQ(api.ZarnWiMaxSetConnectParamters(&device, &params), ZARNWIMAX_OK);
        EXPECT_EQ(sim.Received("CMAPI_SetEAPParameters"), ExpectedVendorBytes(autoProv != 0, "user1"));
    }
    EXPECT_EQ(sim.CallsOf("CMAPI_SetEAPParameters").front(), "CMAPI_SetEAPParameters(0,ptr)");
}

// A text that fills its whole room without a terminator reaches the vendor
// cut by one character and terminated, never running into the next field.
TEST_F(ConnectParametersTest, UnterminatedTextsAreCutToTheirRoom) {
    Start();
    ZarnConnectParameters params = SampleParameters();
    // The loop writes every element, the last one included, so no terminator is left inside the
    // field.
    for (ZarnWChar& c : params.LoginId) c = u'L';
    for (ZarnWChar& c : params.EapText2) c = u'T';
    for (ZarnWChar& c : params.EapText8) c = u'E';
    ASSERT_EQ(api.ZarnWiMaxSetConnectParamters(&device, &params), ZARNWIMAX_OK);
    VendorEapParameters received;
    ASSERT_TRUE(sim.ReceivedAs("CMAPI_SetEAPParameters", received));
    // The room is 128 characters, so 127 survive and index 127 becomes the terminator. EapText2
    // has room for 256 and keeps 255.
    EXPECT_EQ(Text(received.LoginId), std::string(127, 'L'));
    EXPECT_EQ(received.LoginId[127], 0);
    // EapText1 starts right where LoginId ends in the vendor record (20 + 256 = 276), so an
    // overlong copy of LoginId would damage it. EapText3 plays the same part after EapText2.
    EXPECT_EQ(Text(received.EapText1), "text1");
    EXPECT_EQ(Text(received.EapText2), std::string(255, 'T'));
    EXPECT_EQ(received.EapText2[255], 0);
    EXPECT_EQ(Text(received.EapText3), "text3");
    EXPECT_EQ(Text(received.EapText8), std::string(127, 'E'));
    EXPECT_EQ(received.EapText8[127], 0);
    // The logged identity is cut in the same way, so the log line cannot run past the field
    // either.
    EXPECT_TRUE(ContainsRun(LogMessages(), {"ZarnWiMaxSetConnectParamters pGlobalAutoProvInfo.LoginId = [" +
                                            std::string(127, 'L') + "] \r\n"}));
}

// Runs the same call against three vendor outcomes. The log order shows that the identity is
// stored first, and reading it back shows that it stays stored whether or not the vendor accepts
// it.
TEST_F(ConnectParametersTest, OwnIdentityIsKeptBeforeTheVendorIsAsked) {
    Start();
    struct Case {
        const char* name;
        int32_t vendorResult;  // -1: the function is missing
        ZarnResult result;
        std::vector<std::string> lines;
    };
    // Both failures log the vendor's code but return the adapter's own: 3 becomes
    // ZARNWIMAX_ERR_12007. A missing function is logged as code 12 and becomes
    // ZARNWIMAX_ERR_FAILED.
    const Case cases[] = {
        {"vendor accepts", 0, ZARNWIMAX_OK, {"__ZARNWIMAX_RETURN Return value = [0] \r\n"}},
        {"vendor refuses", 3, ZARNWIMAX_ERR_12007, {"__ZARNWIMAX_RETURN Return value = [3] \r\n"}},
        {"function missing", -1, ZARNWIMAX_ERR_FAILED,
         {"function name CMAPI_SetEAPParameters not found.\r\n", "__ZARNWIMAX_RETURN Return value = [12] \r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.vendorResult < 0) {
            ASSERT_EQ(sim.SimSetMissing("CMAPI_SetEAPParameters", 1), 0);
        } else {
            sim.SimSetResult("CMAPI_SetEAPParameters", c.vendorResult);
        }
        // Each case uses its own login, for example "user-vendor refuses", so an identity left
        // over from the case before cannot satisfy the checks.
        ZarnConnectParameters params = SampleParameters(0, std::string("user-") + c.name);
        EXPECT_EQ(api.ZarnWiMaxSetConnectParamters(&device, &params), c.result);
        // The identity line stands ahead of the vendor's lines in the expected list. Moving the
        // store after the vendor call would break this order.
        std::vector<std::string> expected = {"Enter function [ZarnWiMaxSetConnectParamers].\r\n",
                                             "ZarnWiMaxSetConnectParamters pGlobalAutoProvInfo.LoginId = [user-" +
                                                 std::string(c.name) + "] \r\n"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        expected.push_back("ZarnWiMaxSetConnectParamters Return value = [" + std::to_string(c.result) + "] \r\n");
        expected.push_back(c.result == ZARNWIMAX_OK ? "function name ZarnWiMaxSetConnectParamters success.\r\n"
                                                    : "function name ZarnWiMaxSetConnectParamters failed.\r\n");
        expected.push_back("Leave function [ZarnWiMaxSetConnectParamers].\r\n");
        // Reading the log also empties it, so it is read once here and used both for the text
        // comparison and for the width and level checks below.
        std::vector<LogLine> log = Log();
        EXPECT_EQ(Messages(log), expected);
        for (const LogLine& line : log) {
            // rfind with position 0 can only match at the start of the line, so this is a prefix
            // test.
            if (line.text.rfind("ZarnWiMaxSetConnectParamters pGlobalAutoProvInfo", 0) == 0 ||
                line.text.rfind("ZarnWiMaxSetConnectParamters Return", 0) == 0) {
                EXPECT_FALSE(line.wide) << line.text;
                EXPECT_EQ(line.level, 4u) << line.text;
            }
            // The closing success or failure line is the exception: it is written as wide text at
            // level 1, while the two lines above are narrow at level 4.
            if (line.text.rfind("function name ZarnWiMaxSetConnectParamters", 0) == 0) {
                EXPECT_TRUE(line.wide);
                EXPECT_EQ(line.level, 1u);
            }
        }
        // The check is skipped when the loaded library does not offer this export. Where it does,
        // the read must succeed even after the vendor refused the parameters.
        if (api.ZarnWiMaxGetAutoProvInfo) {
            ZarnAutoProvInfo info{};
            EXPECT_EQ(api.ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_OK);
            EXPECT_EQ(Text(info.LoginId), std::string("user-") + c.name);
            Log();  // its own lines are not this case's
        }
        // Results and missing marks stay set in the simulated modem until they are undone, so both
        // are reset before the next case.
        sim.SimClearResult("CMAPI_SetEAPParameters");
        ASSERT_EQ(sim.SimSetMissing("CMAPI_SetEAPParameters", 0), 0);
    }
}

TEST_F(ConnectParametersTest, DeviceIdentityLeavesTheKeptOneAlone) {
    Start();
    ZarnConnectParameters first = SampleParameters(0, "user1");
    ASSERT_EQ(api.ZarnWiMaxSetConnectParamters(&device, &first), ZARNWIMAX_OK);
    // Drops the first call's lines, so that the comparison below sees the second call alone.
    Log();
    ZarnConnectParameters second = SampleParameters(1, "user2");
    ASSERT_EQ(api.ZarnWiMaxSetConnectParamters(&device, &second), ZARNWIMAX_OK);
    VendorEapParameters received;
    ASSERT_TRUE(sim.ReceivedAs("CMAPI_SetEAPParameters", received));
    EXPECT_EQ(Text(received.LoginId), "user2");
    // Offset 17 is the narrowed AutoProvSwitch, which tells the vendor that this is the device's
    // identity.
    EXPECT_EQ(sim.Received("CMAPI_SetEAPParameters")[17], 1);
    // The evidence is the line that is absent: with the switch set, no pGlobalAutoProvInfo.LoginId
    // line appears between entering and the vendor's result.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxSetConnectParamers].\r\n",
                                                       "__ZARNWIMAX_RETURN Return value = [0] \r\n",
                                                       "ZarnWiMaxSetConnectParamters Return value = [0] \r\n",
                                                       "function name ZarnWiMaxSetConnectParamters success.\r\n",
                                                       "Leave function [ZarnWiMaxSetConnectParamers].\r\n"}));
}

// Before ZarnWiMaxSDKInit and after ZarnWiMaxSDKUninit there is no buffer:
// the identity is not kept, and the vendor is not bound.
TEST_F(ConnectParametersTest, WithoutABufferTheIdentityIsNotKept) {
    // One list serves both phases, since a call before init and a call after uninit must look the
    // same. It holds no LoginId line because nothing was stored.
    const std::vector<std::string> expected = {
        "Enter function [ZarnWiMaxSetConnectParamers].\r\n",
        "function name CMAPI_SetEAPParameters not found.\r\n",
        "__ZARNWIMAX_RETURN Return value = [12] \r\n",
        "ZarnWiMaxSetConnectParamters Return value = [" + std::to_string(ZARNWIMAX_ERR_FAILED) + "] \r\n",
        "function name ZarnWiMaxSetConnectParamters failed.\r\n",
        "Leave function [ZarnWiMaxSetConnectParamers].\r\n"};
    ZarnConnectParameters params = SampleParameters(0, "early");
    // Start has not run yet, so this call meets the adapter before its initialisation.
    EXPECT_EQ(api.ZarnWiMaxSetConnectParamters(&device, &params), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(LogMessages(), expected);

    Start();
    ASSERT_EQ(api.ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    Log();
    EXPECT_EQ(api.ZarnWiMaxSetConnectParamters(&device, &params), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(LogMessages(), expected);
    EXPECT_TRUE(sim.CallsOf("CMAPI_SetEAPParameters").empty());
}

// ---- Profiles ---------------------------------------------------------------------

TEST_F(ConnectParametersTest, ProfileListHoldsOneFixedProfile) {
    Start();
    // The entries are prefilled with a pattern, which makes any write beyond the one reported
    // profile visible.
    std::vector<ZarnProfileInfo> profiles(5, Filled<ZarnProfileInfo>());
    // The count goes in as the room available, 5, and comes back as the number of profiles
    // written, 1.
    uint32_t count = 5;
    ASSERT_EQ(api.ZarnWiMaxGetProfileList(&device, profiles.data(), &count), ZARNWIMAX_OK);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(profiles[0].StructureSize, 520u);
    EXPECT_EQ(profiles[0].ProfileId, 0u);
    EXPECT_EQ(Text(profiles[0].ProfileName), "Unnamed Profile");
    EXPECT_EQ(BytesOf(profiles[1]), BytesOf(Filled<ZarnProfileInfo>()));

    ZarnProfileInfo one = Filled<ZarnProfileInfo>();
    // Room for exactly one entry is enough; the limit is not off by one.
    count = 1;
    EXPECT_EQ(api.ZarnWiMaxGetProfileList(&device, &one, &count), ZARNWIMAX_OK);
    EXPECT_EQ(Text(one.ProfileName), "Unnamed Profile");
    // The profile comes from the adapter itself, so listing it must not reach the vendor.
    EXPECT_TRUE(sim.Calls().empty());
    EXPECT_TRUE(ContainsRun(LogMessages(), {"Enter function [ZarnWiMaxGetProfileList].\r\n",
                                            "Leave function [ZarnWiMaxGetProfileList].\r\n"}));
}

TEST_F(ConnectParametersTest, ProfileListRefusesNoRoomAndNullArguments) {
    Start();
    ZarnProfileInfo profile = Filled<ZarnProfileInfo>();
    uint32_t count = 0;
    EXPECT_EQ(api.ZarnWiMaxGetProfileList(&device, &profile, &count), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(count, 0u);
    // A non-zero count makes the null pointer the only reason for each refusal, and shows
    // afterwards that a refused call leaves the count alone.
    count = 3;
    EXPECT_EQ(api.ZarnWiMaxGetProfileList(nullptr, &profile, &count), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxGetProfileList(&device, nullptr, &count), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxGetProfileList(&device, &profile, nullptr), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(BytesOf(profile), BytesOf(Filled<ZarnProfileInfo>()));
}

TEST_F(ConnectParametersTest, SelectProfileOnlyChecksItsArguments) {
    Start();
    // The argument check turns down 0 alone among the values tried; 1, 7 and the largest 32-bit
    // number pass without being looked up in the profile list.
    for (uint32_t profile : {1u, 7u, 0xFFFFFFFFu}) {
        EXPECT_EQ(api.ZarnWiMaxSetSelectProfile(&device, profile), ZARNWIMAX_OK);
    }
    EXPECT_EQ(api.ZarnWiMaxSetSelectProfile(&device, 0), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_EQ(api.ZarnWiMaxSetSelectProfile(nullptr, 1), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_TRUE(sim.Calls().empty());
    std::vector<std::string> log = LogMessages();
    // Five calls, three accepted and two refused, write an enter and a leave line each, which
    // makes 10. The assertion stops the test before log[9] could be read out of range.
    ASSERT_EQ(log.size(), 10u) << Joined(log);
    EXPECT_EQ(log[0], "Enter function [ZarnWiMaxSetSelectProfile].\r\n");
    EXPECT_EQ(log[9], "Leave function [ZarnWiMaxSetSelectProfile].\r\n");
}

}  // namespace
