// Connecting by operator name to the strongest of its base stations, and
// disconnecting.
#include <stdio.h>

#include "network_test.h"

namespace {

class ConnectTest : public NetworkTest {
protected:
    // The wide copy is a named local so that the pointer handed to the export stays valid for the
    // whole call.
    ZarnResult Connect(const std::string& name) {
        std::u16string wide = U16(name);
        return api.ZarnWiMaxConnectToNetwork(&device, wide.c_str());
    }
    // The BSID of the last connect request the vendor received.
    Bsid RequestedBsid() {
        // Zeroed first, so that when no request was received the failed expectation is followed by
        // a defined BSID and not by leftover memory.
        VendorConnectRequest request{};
        EXPECT_TRUE(sim.ReceivedAs("CMAPI_ConnectToNetwork", request));
        Bsid bsid;
        memcpy(bsid.data(), request.BSID, 6);
        return bsid;
    }
};

std::string Hex(const Bsid& b) {
    // Six bytes give 12 digits, and the thirteenth character is the terminator. There are no
    // dashes, because the line that logs the chosen station has none.
    char text[13];
    snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

// Among the stations of the requested operator, the greatest raw CINR wins
// (not its code: 6900 and 7000 are both code 63); the first listed of equals.
TEST_F(ConnectTest, ChoosesTheStrongestStationOfTheOperator) {
    struct Case {
        const char* name;
        std::vector<VendorBSInfo> stations;
        Bsid chosen;
    };
    // The rows with negative values guard the starting point of the search: a best value starting
    // at 0 would pass over -1000 or -900. The stronger stations of the other operator must not
    // raise the mark to beat, so -900 wins although 9000 is in the same list.
    const Case cases[] = {
        {"stronger second", {Station(kExampleA, 1280), Station(kExampleB, 2560)}, kExampleB},
        {"stronger first", {Station(kExampleB, 2560), Station(kExampleA, 1280)}, kExampleB},
        {"equal: first listed", {Station(kExampleA, 2560), Station(kExampleB, 2560)}, kExampleA},
        {"equal codes, raw differs", {Station(kExampleA, 6900), Station(kExampleB, 7000)}, kExampleB},
        {"equal codes near zero", {Station(kExampleA, -1), Station(kExampleB, 0)}, kExampleB},
        {"negative, after an unrelated stronger one", {Station(kOther, 6000), Station(kExampleA, -1000)}, kExampleA},
        {"both negative", {Station(kExampleA, -1500), Station(kOther, 9000), Station(kExampleB, -900)}, kExampleB},
    };
    // The configuration gives kExampleA and kExampleB the same operator name, which is what makes
    // them compete with each other.
    StartWithConfig(kExampleConfig);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stations(c.stations);
        EXPECT_EQ(Connect("Example Net"), ZARNWIMAX_OK);
        // Checks the request the vendor got, while the log line below checks that the adapter
        // reports the same station.
        EXPECT_EQ(RequestedBsid(), c.chosen);
        EXPECT_TRUE(ContainsRun(LogMessages(), {"ZarnWiMaxConnectToNetwork BSID = " + Hex(c.chosen) + " \r\n"}));
    }
}

TEST_F(ConnectTest, RequestRecordCarriesTheChosenBsid) {
    Start();
    Stations({Station(kOther), Station(kExampleA)});
    // No configuration is loaded here, so a station's name is its BSID in upper-case hex with
    // dashes.
    ASSERT_EQ(Connect("00-1A-2B-3C-4D-5E"), ZARNWIMAX_OK);
    // The 16 bytes are a four-byte 1 in little-endian order, the six BSID bytes and six zeros. The
    // station stands second in the list, so sending the first entry by mistake would show.
    EXPECT_EQ(sim.Received("CMAPI_ConnectToNetwork"),
              (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x00, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x00, 0x00, 0x00, 0x00,
                                    0x00, 0x00}));
    // One list call and one connect call are the whole exchange; no vendor call is made for the
    // stations one by one.
    EXPECT_EQ(sim.Calls(),
              (std::vector<std::string>{"CMAPI_GetNetworkList(0,ptr,564)", "CMAPI_ConnectToNetwork(0,ptr)"}));
}

TEST_F(ConnectTest, LogsEveryStationAndTheChoice) {
    StartWithConfig(kExampleConfig);
    Stations({Station(kOther, 1280), Station(kExampleA, 2560)});
    ASSERT_EQ(Connect("Example Net"), ZARNWIMAX_OK);
    // The log shows CINR as a code, 20 for raw 1280 and 30 for raw 2560, although the choice uses
    // the raw value. Stations are logged in list order, and the Found line comes directly after
    // the lines of the station that matched. The szTemp lines carry no line end, and the
    // comparison is exact.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "Enter function [ZarnWiMaxConnectToNetwork].\r\n",
                                 "MTK: function name CMAPI_GetNetworkList get BS Number =2.+++++++++++++\r\n",
                                 "QueryNspNameFromFile - szTemp = Other Net",
                                 "+++++++++++++BSID = 0A-0B-0C-0D-0E-0F+++++++++++++\r\n",
                                 "+++++++++++++NapName = Other Net.+++++++++++++\r\n",
                                 "+++++++++++++NapName CINR = 20.+++++++++++++\r\n",
                                 "QueryNspNameFromFile - szTemp = Example Net",
                                 "+++++++++++++BSID = 00-1A-2B-3C-4D-5E+++++++++++++\r\n",
                                 "+++++++++++++NapName = Example Net.+++++++++++++\r\n",
                                 "+++++++++++++NapName CINR = 30.+++++++++++++\r\n",
                                 "+++++++++++++NspName Found = Example Net.+++++++++++++\r\n",
                                 "ZarnWiMaxConnectToNetwork BSID = 001A2B3C4D5E \r\n",
                                 "__ZARNWIMAX_RETURN Return value = [0] \r\n",
                                 "Leave function [ZarnWiMaxConnectToNetwork].\r\n",
                             }));
}

// Matching is by the whole name, with no folding of case, trimming or prefix match. The same holds
// for a BSID used as a name.
TEST_F(ConnectTest, NameMustMatchExactly) {
    StartWithConfig(kExampleConfig);
    Stations({Station(kExampleA), Station(kOther), Station(kUnnamed)});
    // The lower-case BSID texts belong to a station with a configured name and to one without;
    // neither is accepted. The empty name must not match anything either.
    for (const char* name : {"example net", "EXAMPLE NET", "Example Net ", " Example Net", "Example", "Example Net2",
                             "00-1a-2b-3c-4d-5e", "12-34-56-78-9a-bc", ""}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        EXPECT_EQ(Connect(name), ZARNWIMAX_ERR_FAILED);
        std::vector<std::string> log = LogMessages();
        // Every station was looked at, none chosen.
        size_t looked = 0;
        for (const std::string& line : log) {
            // The comparison adds 1 for a line that starts with the prefix and 0 otherwise, which
            // counts the stations examined.
            looked += line.rfind("+++++++++++++NapName CINR = ", 0) == 0;
            EXPECT_EQ(line.find("NspName Found"), std::string::npos) << line;
        }
        // All three stations are examined for each name, and the count stays at three per round
        // because reading the log empties it.
        EXPECT_EQ(looked, 3u);
    }
    // A name without a match must end before the vendor is asked to connect, so nine failed names
    // leave no connect call.
    EXPECT_TRUE(sim.CallsOf("CMAPI_ConnectToNetwork").empty());
    // The station without a configured name is reached by its BSID text.
    EXPECT_EQ(Connect("12-34-56-78-9A-BC"), ZARNWIMAX_OK);
    EXPECT_EQ(RequestedBsid(), kUnnamed);
    EXPECT_TRUE(ContainsRun(LogMessages(), {"ZarnWiMaxConnectToNetwork BSID = 123456789ABC \r\n"}));
}

// A name longer than a list entry holds is reached by the name as the
// network list showed it.
TEST_F(ConnectTest, LongNameIsMatchedAsTheListShowsIt) {
    const std::string longName = LongName(200, 'L');
    // The configured name has 200 characters, more than a list entry can hold, so the listed name
    // is a shortened one.
    StartWithConfig(Config({{"001a2b", longName}}));
    // The station wanted is the weaker one, so reaching it proves that the name decided and not
    // the strength.
    Stations({Station(kExampleA, 1280), Station(kOther, 2560)});
    sim.SimSetResult("CMAPI_GetBSInformation", 1);
    std::vector<ZarnNetworkListEntry> entries(ZARNWIMAX_MAX_NETWORKS);
    uint32_t count = 0;
    ASSERT_EQ(List(entries, count), ZARNWIMAX_OK);
    // The name goes back exactly as the list export wrote it. Connecting has to shorten the
    // configured name in the same way as listing does, or a host could not use the names it was
    // shown.
    ASSERT_EQ(api.ZarnWiMaxConnectToNetwork(&device, entries[0].NspName), ZARNWIMAX_OK);
    EXPECT_EQ(RequestedBsid(), kExampleA);
}

TEST_F(ConnectTest, BsNumberIsBoundedByTheRecordsTheBufferHolds) {
    Start();
    std::vector<VendorBSInfo> stations;
    // The last BSID byte is the index, so each station has a distinct name and the last of the 20
    // ends in 0x13, which is 19.
    for (uint8_t i = 0; i < ZARNWIMAX_MAX_NETWORKS; ++i) stations.push_back(Station({0x00, 0x1A, 0x2B, 0, 0, i}));
    // The vendor claims 1000 stations while the buffer has records for 20. Trusting the number
    // would read past the buffer.
    Stations(stations, 1000);
    // Connecting to the last record shows that the bound does not cut off a valid station at the
    // end.
    EXPECT_EQ(Connect("00-1A-2B-00-00-13"), ZARNWIMAX_OK);
    EXPECT_EQ(RequestedBsid(), (Bsid{0x00, 0x1A, 0x2B, 0, 0, 0x13}));
    std::vector<std::string> log = LogMessages();
    EXPECT_TRUE(ContainsRun(log, {"MTK: function name CMAPI_GetNetworkList get BS Number =20.+++++++++++++\r\n"}));
    size_t looked = 0;
    for (const std::string& line : log) looked += line.rfind("+++++++++++++NapName CINR = ", 0) == 0;
    EXPECT_EQ(looked, 20u);

    // A negative number counts as no stations. If it were taken as unsigned before the bound is
    // applied, -1 would turn into 20 and old records would be searched.
    Stations(stations, -1);
    EXPECT_EQ(Connect("00-1A-2B-00-00-00"), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{"Enter function [ZarnWiMaxConnectToNetwork].\r\n",
                                        "MTK: function name CMAPI_GetNetworkList get BS Number =0.+++++++++++++\r\n",
                                        "Leave function [ZarnWiMaxConnectToNetwork].\r\n"}));
}

// Goes through the steps in the order a connect takes them and fixes which log lines each failure
// leaves. A fault set in the simulated modem is undone before the next step, since it would
// otherwise hide the later ones.
TEST_F(ConnectTest, FailuresAndTheirLines) {
    Start();
    const std::string enter = "Enter function [ZarnWiMaxConnectToNetwork].\r\n";
    const std::string leave = "Leave function [ZarnWiMaxConnectToNetwork].\r\n";
    const std::string emptyLine = "MTK: function name CMAPI_GetNetworkList get BS Number =0.+++++++++++++\r\n";

    // The vendor's list call failing ends the export without another line.
    Stations({Station(kExampleA)});
    sim.SimSetResult("CMAPI_GetNetworkList", 1);
    EXPECT_EQ(Connect("00-1A-2B-3C-4D-5E"), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{enter, leave}));
    sim.SimClearResult("CMAPI_GetNetworkList");

    // An empty list is a successful vendor call, so unlike the failure above it does log the
    // number of stations, 0, before the export fails.
    Stations({});
    EXPECT_EQ(Connect("00-1A-2B-3C-4D-5E"), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{enter, emptyLine, leave}));

    // The vendor refusing: its code, and the failure line with it.
    Stations({Station(kExampleA)});
    sim.SimSetResult("CMAPI_ConnectToNetwork", 7);
    EXPECT_EQ(Connect("00-1A-2B-3C-4D-5E"), ZARNWIMAX_ERR_12010);
    EXPECT_TRUE(ContainsRun(LogMessages(),
                            {"ZarnWiMaxConnectToNetwork BSID = 001A2B3C4D5E \r\n",
                             "__ZARNWIMAX_RETURN Return value = [7] \r\n",
                             "ZarnWiMaxConnectToNetwork MTKWIMAX_API_ConnectToNetwork Failed = [" +
                                 std::to_string(ZARNWIMAX_ERR_12010) + "] \r\n",
                             leave}));
    sim.SimClearResult("CMAPI_ConnectToNetwork");

    // With only the connect function missing, the station is still chosen and its BSID logged; the
    // failure comes afterwards, as code 12 turned into ZARNWIMAX_ERR_FAILED.
    ASSERT_EQ(sim.SimSetMissing("CMAPI_ConnectToNetwork", 1), 0);
    EXPECT_EQ(Connect("00-1A-2B-3C-4D-5E"), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(ContainsRun(LogMessages(),
                            {"ZarnWiMaxConnectToNetwork BSID = 001A2B3C4D5E \r\n",
                             "function name CMAPI_ConnectToNetwork not found.\r\n",
                             "__ZARNWIMAX_RETURN Return value = [12] \r\n",
                             "ZarnWiMaxConnectToNetwork MTKWIMAX_API_ConnectToNetwork Failed = [" +
                                 std::to_string(ZARNWIMAX_ERR_FAILED) + "] \r\n",
                             leave}));
    ASSERT_EQ(sim.SimSetMissing("CMAPI_ConnectToNetwork", 0), 0);

    // A missing list function ends the export after the "not found" line. There is no
    // __ZARNWIMAX_RETURN line here, unlike for a missing connect function.
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetNetworkList", 1), 0);
    EXPECT_EQ(Connect("00-1A-2B-3C-4D-5E"), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{enter, "function name CMAPI_GetNetworkList not found.\r\n", leave}));
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetNetworkList", 0), 0);

    // Across all the steps a single connect request reached the vendor, the one it refused with 7.
    // The other failures stopped before that call.
    EXPECT_EQ(sim.CallsOf("CMAPI_ConnectToNetwork"), (std::vector<std::string>{"CMAPI_ConnectToNetwork(0,ptr)"}));
}

TEST_F(ConnectTest, DisconnectAsksTheVendor) {
    Start();
    EXPECT_EQ(api.ZarnWiMaxDisconnectFromNetwork(&device), ZARNWIMAX_OK);
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"CMAPI_Disconnect(0)"}));
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxDisconnectFromNetwork].\r\n",
                                                       "__ZARNWIMAX_RETURN Return value = [0] \r\n",
                                                       "Leave function [ZarnWiMaxDisconnectFromNetwork].\r\n"}));
    // The vendor's code 16 is turned into ZARNWIMAX_ERR_12012 and not passed on as it is.
    sim.SimSetResult("CMAPI_Disconnect", 16);
    EXPECT_EQ(api.ZarnWiMaxDisconnectFromNetwork(&device), ZARNWIMAX_ERR_12012);
    sim.SimClearResult("CMAPI_Disconnect");
    ASSERT_EQ(sim.SimSetMissing("CMAPI_Disconnect", 1), 0);
    // Drops the lines of the refused call, so that the comparison below holds only those of the
    // missing function.
    Log();
    EXPECT_EQ(api.ZarnWiMaxDisconnectFromNetwork(&device), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxDisconnectFromNetwork].\r\n",
                                                       "function name CMAPI_Disconnect not found.\r\n",
                                                       "__ZARNWIMAX_RETURN Return value = [12] \r\n",
                                                       "Leave function [ZarnWiMaxDisconnectFromNetwork].\r\n"}));
    // Makes the function available again, so the missing mark does not outlast this test.
    ASSERT_EQ(sim.SimSetMissing("CMAPI_Disconnect", 0), 0);
}

}  // namespace
