// The network list: one entry per vendor base station, and the connected
// operator merged in when the list lacks it.
#include "network_test.h"

namespace {

// Every entry starts as 0xAB bytes, so a test can tell a field the call wrote from one it left
// alone. GoogleTest builds a new fixture for each test, so the fill and the count need renewing
// only when one test calls List more than once.
class NetworkListTest : public NetworkTest {
protected:
    // A host array of 20 entries holding 0xAB in every byte.
    std::vector<ZarnNetworkListEntry> entries_ =
        std::vector<ZarnNetworkListEntry>(ZARNWIMAX_MAX_NETWORKS, Filled<ZarnNetworkListEntry>());
    // A value no list of at most 20 entries can produce. If it survives a call, the call did not
    // write the count; a failed call that does write it leaves 0 instead.
    uint32_t count_ = 0xDEADBEEF;

    // Hides the two-argument List of the base class, so a test that passes its own array has to
    // write NetworkTest::List.
    ZarnResult List() { return NetworkTest::List(entries_, count_); }
};

// Checks an entry that came straight from a vendor station. The signal codes are passed in because
// they are converted, while the remaining station fields must arrive unchanged. The padding checks
// hold only if the array was filled with 0xAB before the call. NetworkKind 0 separates such an
// entry from a merged one, which carries 3.
void ExpectConverted(const ZarnNetworkListEntry& entry, const VendorBSInfo& station, const std::string& name,
                     uint8_t rssi, uint8_t cinr) {
    EXPECT_EQ(entry.StructureSize, 296u);
    EXPECT_EQ(Text(entry.NspName), name);
    EXPECT_EQ(entry.PreambleIndex, station.PreambleIndex);
    EXPECT_EQ(entry.RSSI, rssi);
    EXPECT_EQ(entry.CINR, cinr);
    EXPECT_EQ(entry.CenterFrequency, station.CenterFrequency);
    EXPECT_EQ(entry.BsAttribute, station.BsAttribute);
    EXPECT_EQ(entry.NetworkKind, 0u);
    EXPECT_EQ(0, memcmp(entry.BSID, station.BSID, 6));
    // Padding is not written.
    EXPECT_EQ(entry.Padding1[0], 0xAB);
    EXPECT_EQ(entry.Padding1[1], 0xAB);
    for (uint8_t b : entry.Padding2) EXPECT_EQ(b, 0xAB);
}

// Stations 0, 2 and 3 share one operator name and still get an entry each, so the list is per
// station and not per operator.
TEST_F(NetworkListTest, EveryStationBecomesOneEntryInVendorOrder) {
    StartWithConfig(kExampleConfig);
    NotConnected();
    // RSSI is raw / 128 + 123 bounded to 0..83, and CINR is raw / 128 + 10 bounded to 0..63.
    // Station 0 gives -60 + 123 = 63 and 20 + 10 = 30. Station 2 gives -123 + 123 = 0 and -11 + 10
    // = -1, raised to 0. Station 3 gives -40 + 123 = 83 and 54 + 10 = 64, lowered to 63.
    const std::vector<VendorBSInfo> stations = {
        Station(kExampleA, 2560, -7680, 200, 2496000, 0x11), Station(kOther, 1280, -10240, 3, 2600000, 0x22),
        Station(kExampleB, -1408, -15744, 0, 3500000, 0xFFFFFFFF), Station(kExampleC, 6912, -5120, 255, 0, 0)};
    Stations(stations);
    ASSERT_EQ(List(), ZARNWIMAX_OK);
    // Asserted, not expected: with a smaller count the comparisons below would read entries that
    // were never filled.
    ASSERT_EQ(count_, 4u);
    ExpectConverted(entries_[0], stations[0], "Example Net", 63, 30);
    ExpectConverted(entries_[1], stations[1], "Other Net", 43, 20);
    ExpectConverted(entries_[2], stations[2], "Example Net", 0, 0);
    ExpectConverted(entries_[3], stations[3], "Example Net", 83, 63);
    // Entries beyond the count are not touched.
    EXPECT_EQ(BytesOf(entries_[4]), BytesOf(Filled<ZarnNetworkListEntry>()));
    // The whole list comes from a single vendor call; CallsOf picks out this function, so the
    // query for the connected operator does not show here.
    EXPECT_EQ(sim.CallsOf("CMAPI_GetNetworkList"), (std::vector<std::string>{"CMAPI_GetNetworkList(0,ptr,564)"}));
}

// Runs without a configuration file, so the name lookup fails and the station is named by its
// BSID.
TEST_F(NetworkListTest, LogsEveryStationAndTheEndOfTheList) {
    Start();
    NotConnected();
    Stations({Station(kExampleA, 2560, -7680, 7, 2500000)});
    ASSERT_EQ(List(), ZARNWIMAX_OK);
    // Compares the complete log, so an added, dropped or reordered line fails the test. The lookup
    // lines come before the BSID line, CINR before RSSI, and the connected operator is queried
    // after the last station. The BSID is logged as bare lower-case digits, whereas the name made
    // from it has upper-case digits and dashes.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "Enter function [ZarnWiMaxGetNetworkList].\r\n",
                                 "MTK: function name ZarnWiMaxGetNetworkList CMAPI_GetNetworkList from API = "
                                 "[0].+++++++++++++\r\n",
                                 "MTK: function name ZarnWiMaxGetNetworkList get BS Number =1.+++++++++++++\r\n",
                                 "ZarnWiMaxGetNetworkList PreambleIndex = [7] \r\n",
                                 "QueryNspNameFromFile - szTemp = ",
                                 "QueryNspNameFromFile return false",
                                 "+++++++++++++BSID = 001a2b3c4d5e.+++++++++++++\r\n",
                                 "+++++++++++++NspName = 00-1A-2B-3C-4D-5E.+++++++++++++\r\n",
                                 "ZarnWiMaxGetNetworkList CINR = [30] \r\n",
                                 "ZarnWiMaxGetNetworkList RSSI = [63] \r\n",
                                 "ZarnWiMaxGetNetworkList CenterFrequency = [2500000] \r\n",
                                 "Enter function [ZarnWiMaxGetConnectedNSP].\r\n",
                                 "__ZARNWIMAX_RETURN Return value = [1] \r\n",
                                 "Leave function [ZarnWiMaxGetConnectedNSP].\r\n",
                                 "MTK: function name ZarnWiMaxGetNetworkList get BS Number =1 in the end of "
                                 "function.+++++++++++++\r\n",
                                 "Leave function [ZarnWiMaxGetNetworkList].\r\n",
                             }));
}

// A BsNumber beyond the 20 records the buffer holds lists those 20; a
// negative one lists nothing.  The host's 20 entries are never overrun.
TEST_F(NetworkListTest, BsNumberIsBoundedByTheRecordsTheBufferHolds) {
    Start();
    NotConnected();
    std::vector<VendorBSInfo> stations;
    // The last BSID byte carries the station's position, which lets the loop below prove that
    // entry i came from record i.
    for (uint8_t i = 0; i < ZARNWIMAX_MAX_NETWORKS; ++i) stations.push_back(Station({0x00, 0x1A, 0x2B, 0, 0, i}));
    struct Case {
        int32_t bsNumber;
        uint32_t count;
        ZarnResult result;
    };
    // A negative number counts as 0. The result is then a failure because the device is not
    // connected either, so nothing is left to report.
    for (const Case& c : {Case{25, 20, ZARNWIMAX_OK}, Case{INT32_MAX, 20, ZARNWIMAX_OK}, Case{20, 20, ZARNWIMAX_OK},
                          Case{-1, 0, ZARNWIMAX_ERR_FAILED}, Case{INT32_MIN, 0, ZARNWIMAX_ERR_FAILED}}) {
        SCOPED_TRACE("BsNumber " + std::to_string(c.bsNumber));
        // The 20 records stay the same in every case; only the number the vendor claims changes.
        Stations(stations, c.bsNumber);
        // Exactly as many entries as the interface allows, so a 21st write would leave the
        // allocation instead of landing in a spare entry.
        std::vector<ZarnNetworkListEntry> exact(ZARNWIMAX_MAX_NETWORKS, Filled<ZarnNetworkListEntry>());
        uint32_t count = 0xDEADBEEF;
        EXPECT_EQ(NetworkTest::List(exact, count), c.result);
        EXPECT_EQ(count, c.count);
        for (uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(exact[i].BSID[5], i);
        // The log shows the number after bounding: a claimed 25 is logged as 20, and -1 as 0.
        EXPECT_TRUE(ContainsRun(LogMessages(), {"MTK: function name ZarnWiMaxGetNetworkList get BS Number =" +
                                                std::to_string(c.count) + ".+++++++++++++\r\n"}));
    }
}

// A failed vendor call and an empty list end alike, with count 0 and a failure, but their logs
// differ: after a vendor failure the connected query follows directly, with no station number
// logged in between.
TEST_F(NetworkListTest, WithoutAUsableListAndNotConnectedTheListFails) {
    Start();
    NotConnected();
    // Written when the device is not connected; the tests with a serving station check that it is
    // absent.
    const std::string endLine = "MTK: function name ZarnWiMaxGetNetworkList get BS Number =0 in the end of "
                                "function.+++++++++++++\r\n";
    struct Case {
        const char* name;
        int32_t vendorResult;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"vendor failure", 3,
         {"MTK: function name ZarnWiMaxGetNetworkList CMAPI_GetNetworkList from API = [3].+++++++++++++\r\n",
          "Enter function [ZarnWiMaxGetConnectedNSP].\r\n"}},
        {"empty list", 0,
         {"MTK: function name ZarnWiMaxGetNetworkList CMAPI_GetNetworkList from API = [0].+++++++++++++\r\n",
          "MTK: function name ZarnWiMaxGetNetworkList get BS Number =0.+++++++++++++\r\n",
          "Enter function [ZarnWiMaxGetConnectedNSP].\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stations({}, 0);
        // Set in both cases, so the second runs with an explicit 0 and does not depend on the 3
        // forced by the first.
        sim.SimSetResult("CMAPI_GetNetworkList", c.vendorResult);
        // Renewed for each case; otherwise the 0 from the first would hide a missing write in the
        // second.
        count_ = 0xDEADBEEF;
        EXPECT_EQ(List(), ZARNWIMAX_ERR_FAILED);
        EXPECT_EQ(count_, 0u);
        std::vector<std::string> log = LogMessages();
        EXPECT_TRUE(ContainsRun(log, c.lines));
        // Both lines are looked for as one run, so the end line has to come directly before the
        // function is left.
        EXPECT_TRUE(ContainsRun(log, {endLine, "Leave function [ZarnWiMaxGetNetworkList].\r\n"}));
        // The array is not refilled between the cases, so this also shows that neither of them
        // wrote to entry 0.
        EXPECT_EQ(BytesOf(entries_[0]), BytesOf(Filled<ZarnNetworkListEntry>()));
    }
}

// Differs from a vendor call that fails: there the count becomes 0 and the connected operator is
// still queried, here the function leaves before either happens.
TEST_F(NetworkListTest, MissingVendorFunctionEndsTheListAtOnce) {
    Start();
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetNetworkList", 1), 0);
    EXPECT_EQ(List(), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(count_, 0xDEADBEEFu);
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxGetNetworkList].\r\n",
                                                       "function name CMAPI_GetNetworkList not found.\r\n",
                                                       "Leave function [ZarnWiMaxGetNetworkList].\r\n"}));
    // Not even the connected operator is asked for.
    EXPECT_TRUE(sim.CallsOf("CMAPI_GetBSInformation").empty());
}

// ---- The connected operator ---------------------------------------------------

TEST_F(NetworkListTest, ConnectedOperatorAlreadyListedLeavesTheListAsConverted) {
    // Lists the same stations twice, first unconnected as the reference and then connected, and
    // expects identical bytes.
    StartWithConfig(kExampleConfig);
    const std::vector<VendorBSInfo> stations = {Station(kOther, 1280), Station(kExampleA, 2560, -7680, 9)};
    Stations(stations);
    NotConnected();
    ASSERT_EQ(List(), ZARNWIMAX_OK);
    std::vector<ZarnNetworkListEntry> unconnected = entries_;
    // Empties the log. The unconnected call above wrote the end line, which would otherwise fail
    // the last check of this test.
    Log();

    // Served by another station of a listed operator: matched by name.
    sim.SimClearResult("CMAPI_GetBSInformation");
    // This BSID is not in the list, but its first three bytes give the key 001a2b and so the name
    // "Example Net", which entry 1 already has. Its preamble 77 and its signal values must not
    // turn up in any entry.
    Connected(Station(kExampleB, 6000, -6000, 77));
    // Back to the same fill as before the first call, since the comparison below covers padding
    // and unused entries too.
    entries_.assign(ZARNWIMAX_MAX_NETWORKS, Filled<ZarnNetworkListEntry>());
    ASSERT_EQ(List(), ZARNWIMAX_OK);
    EXPECT_EQ(count_, 2u);
    for (size_t i = 0; i < entries_.size(); ++i) EXPECT_EQ(BytesOf(entries_[i]), BytesOf(unconnected[i])) << i;
    EXPECT_EQ(entries_[1].NetworkKind, 0u);
    std::vector<std::string> log = LogMessages();
    for (const std::string& line : log) EXPECT_EQ(line.find("in the end of function"), std::string::npos) << line;
}

// The merge overwrites entry 0 instead of adding one, so the count stays 2. Only the name,
// preamble, CINR and kind are replaced, which leaves an entry that mixes two stations.
TEST_F(NetworkListTest, ConnectedOperatorMissingFromTheListTakesEntryZero) {
    StartWithConfig(kExampleConfig);
    const std::vector<VendorBSInfo> stations = {Station(kExampleA, 2560, -7680, 4, 2496000, 0x11),
                                                Station(kExampleB, 1280, -10240, 5, 2600000, 0x22)};
    Stations(stations);
    Connected(Station(kOther, 6400, -6400, 201, 3000000, 0x33));
    ASSERT_EQ(List(), ZARNWIMAX_OK);
    EXPECT_EQ(count_, 2u);
    // CINR 6400 / 128 + 10 = 60 comes from the serving station. Its RSSI of -6400 would give 73,
    // but the 63 of station 0 stays.
    const ZarnNetworkListEntry& merged = entries_[0];
    EXPECT_EQ(Text(merged.NspName), "Other Net");
    EXPECT_EQ(merged.PreambleIndex, 201u);
    EXPECT_EQ(merged.CINR, 60);
    EXPECT_EQ(merged.NetworkKind, 3u);
    // The rest is still base station 0's.
    EXPECT_EQ(merged.StructureSize, 296u);
    EXPECT_EQ(merged.RSSI, 63);
    EXPECT_EQ(merged.CenterFrequency, 2496000u);
    EXPECT_EQ(merged.BsAttribute, 0x11u);
    EXPECT_EQ(0, memcmp(merged.BSID, kExampleA.data(), 6));
    // Entry 1 is untouched by the merge: -10240 / 128 + 123 = 43 and 1280 / 128 + 10 = 20.
    ExpectConverted(entries_[1], stations[1], "Example Net", 43, 20);
}

// Both listed stations are "example net" and the serving one is "Example Net". A comparison that
// ignored case would find it listed and leave entry 0 with kind 0.
TEST_F(NetworkListTest, NamesDifferingInCaseAreDifferentOperators) {
    StartWithConfig(Config({{"001a2b", "example net"}, {"0a0b0c", "Example Net"}}));
    Stations({Station(kExampleA), Station(kExampleB)});
    Connected(Station(kOther, 1280));
    ASSERT_EQ(List(), ZARNWIMAX_OK);
    EXPECT_EQ(count_, 2u);
    EXPECT_EQ(Text(entries_[0].NspName), "Example Net");
    EXPECT_EQ(entries_[0].NetworkKind, 3u);
    EXPECT_EQ(Text(entries_[1].NspName), "example net");
}

// When the vendor lists nothing, entry 0 holds the connected operator and
// nothing else of what the host's array held: even a stale entry carrying
// the same name is rewritten.
TEST_F(NetworkListTest, ConnectedWithoutAListGivesOneEntry) {
    StartWithConfig(kExampleConfig);
    struct Case {
        const char* name;
        int32_t vendorResult;
        int32_t bsNumber;
    };
    // Three ways to end up with no stations: the call fails, it reports 0, or it reports a
    // negative number that is bounded to 0.
    for (const Case& c : {Case{"vendor failure", 7, 0}, Case{"empty list", 0, 0}, Case{"negative BsNumber", 0, -3}}) {
        SCOPED_TRACE(c.name);
        // One record lies in the vendor's buffer in every case, so a station listed in spite of
        // the result or the number would show up.
        Stations({Station(kExampleA)}, c.bsNumber);
        sim.SimSetResult("CMAPI_GetNetworkList", c.vendorResult);
        Connected(Station(kOther, 2560, -7680, 12, 3000000, 0x44));
        // Every host entry already carries the connected operator's name. A search that ran past
        // the zero listed entries would find a match and skip the merge.
        ZarnNetworkListEntry stale = Filled<ZarnNetworkListEntry>();
        std::u16string staleName = U16("Other Net");
        // One character more than the text, to copy the terminator as well.
        memcpy(stale.NspName, staleName.c_str(), (staleName.size() + 1) * sizeof(ZarnWChar));
        entries_.assign(ZARNWIMAX_MAX_NETWORKS, stale);
        count_ = 0xDEADBEEF;
        ASSERT_EQ(List(), ZARNWIMAX_OK);
        EXPECT_EQ(count_, 1u);
        ZarnNetworkListEntry expected;
        // Clears padding as well as fields, because the comparison is by bytes. Entry 0 must come
        // out zeroed before it is filled: RSSI, BSID, frequency and attribute stay 0 although the
        // serving station has values for them.
        memset(&expected, 0, sizeof expected);
        expected.StructureSize = 296;
        std::u16string name = U16("Other Net");
        memcpy(expected.NspName, name.c_str(), (name.size() + 1) * 2);
        expected.PreambleIndex = 12;
        // 2560 / 128 + 10 = 30.
        expected.CINR = 30;
        expected.NetworkKind = 3;
        EXPECT_EQ(BytesOf(entries_[0]), BytesOf(expected));
        // Just one entry is rewritten; the next still holds the stale bytes.
        EXPECT_EQ(BytesOf(entries_[1]), BytesOf(stale));
        std::vector<std::string> log = LogMessages();
        for (const std::string& line : log) EXPECT_EQ(line.find("in the end of function"), std::string::npos) << line;
    }
}

// A name longer than an entry holds is listed cut; the connected operator
// of that name is recognised in its cut form, and merged cut.
TEST_F(NetworkListTest, LongConnectedNameIsComparedAndMergedAsAnEntryHoldsIt) {
    // The two long names differ in their first character alone, so they remain different operators
    // after being cut to 129 characters.
    const std::string longName = LongName(200, 'L');
    StartWithConfig(Config({{"001a2b", longName}, {"0a0b0c", LongName(220, 'M')}}));
    Stations({Station(kExampleA, 1280), Station(kExampleB, 2560)});
    // Another station of the 'L' operator. Its full name has 200 characters and the entry holds
    // 129, so comparing the uncut name would miss the match and merge it into entry 0.
    Connected(Station(kExampleC, 6400));
    ASSERT_EQ(List(), ZARNWIMAX_OK);
    EXPECT_EQ(count_, 2u);
    EXPECT_EQ(Text(entries_[0].NspName), longName.substr(0, 129));
    // Kind 0 in both entries shows that no merge took place.
    EXPECT_EQ(entries_[0].NetworkKind, 0u);
    EXPECT_EQ(entries_[1].NetworkKind, 0u);

    // Now the 'M' operator serves, and no listed station has its name. The second call converts
    // the stations anew before it merges.
    Connected(Station(kOther, 6400));
    ASSERT_EQ(List(), ZARNWIMAX_OK);
    EXPECT_EQ(Text(entries_[0].NspName), LongName(220, 'M').substr(0, 129));
    // The last of the 130 characters in the field, which the terminator needs even when the name
    // is cut.
    EXPECT_EQ(entries_[0].NspName[129], 0);
    EXPECT_EQ(entries_[0].NetworkKind, 3u);
}

// Start has cleared the call log, so the comparison covers everything List asks of the vendor: the
// list first, then the serving station, once each.
TEST_F(NetworkListTest, ConnectedRecordIsAskedForWithAPreparedRecord) {
    Start();
    Stations({Station(kExampleA)});
    Connected(Station(kExampleA));
    ASSERT_EQ(List(), ZARNWIMAX_OK);
    EXPECT_EQ(sim.Calls(),
              (std::vector<std::string>{"CMAPI_GetNetworkList(0,ptr,564)", "CMAPI_GetBSInformation(0,ptr)"}));
    // The connected query runs inside the list function, so its enter and leave lines are nested
    // between those of the list.
    EXPECT_TRUE(ContainsInOrder(LogMessages(), {"Enter function [ZarnWiMaxGetNetworkList].\r\n",
                                                "Enter function [ZarnWiMaxGetConnectedNSP].\r\n",
                                                "Leave function [ZarnWiMaxGetConnectedNSP].\r\n",
                                                "Leave function [ZarnWiMaxGetNetworkList].\r\n"}));
}

// ---- The connected operator on its own ----------------------------------------------

class ConnectedNspTest : public NetworkTest {};

// Unlike a merged list entry, this record also takes RSSI and BSID from the serving station, and
// it sets CurrentFlag to 1.
TEST_F(ConnectedNspTest, ReportsTheServingStation) {
    Start();
    Connected(Station(kExampleA, 2560, -7680, 200, 2496000, 0x55));
    // Filled with 0xAB, so that the padding checks below can show those bytes were not written.
    ZarnConnectedNspInfo info = Filled<ZarnConnectedNspInfo>();
    ASSERT_EQ(api.ZarnWiMaxGetConnectedNSP(&device, &info), ZARNWIMAX_OK);
    EXPECT_EQ(info.StructureSize, 548u);
    EXPECT_EQ(Text(info.NspName), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(info.PreambleIndex, 200u);
    EXPECT_EQ(info.CurrentFlag, 1u);
    EXPECT_EQ(info.RSSI, 63);
    EXPECT_EQ(info.CINR, 30);
    EXPECT_EQ(info.NetworkKind, 3u);
    EXPECT_EQ(0, memcmp(info.BSID, kExampleA.data(), 6));
    for (uint8_t b : info.Padding1) EXPECT_EQ(b, 0xAB);
    for (uint8_t b : info.Padding2) EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"CMAPI_GetBSInformation(0,ptr)"}));
    // The vendor's result is logged before the name is looked up, which is why a failed call has
    // no lookup lines.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxGetConnectedNSP].\r\n",
                                                       "__ZARNWIMAX_RETURN Return value = [0] \r\n",
                                                       "QueryNspNameFromFile - szTemp = ",
                                                       "QueryNspNameFromFile return false",
                                                       "Leave function [ZarnWiMaxGetConnectedNSP].\r\n"}));
}

// On failure the host's record must come back byte for byte, whatever it held before.
TEST_F(ConnectedNspTest, VendorFailureLeavesTheRecordAsGiven) {
    Start();
    Connected(Station(kExampleA));
    ZarnConnectedNspInfo prepared;
    memset(&prepared, 0, sizeof prepared);
    prepared.StructureSize = 548;
    struct Case {
        const char* name;
        int32_t vendorResult;  // -1: the function is missing
        ZarnResult result;
    };
    // Vendor result 4 maps to the invalid-parameter code and 1 to ZARNWIMAX_ERR_12003, while a
    // missing function gives the general failure.
    for (const Case& c : {Case{"refused", 4, ZARNWIMAX_ERR_INVALID_PARAM},
                          Case{"not connected", 1, ZARNWIMAX_ERR_12003}, Case{"missing", -1, ZARNWIMAX_ERR_FAILED}}) {
        SCOPED_TRACE(c.name);
        if (c.vendorResult < 0) {
            ASSERT_EQ(sim.SimSetMissing("CMAPI_GetBSInformation", 1), 0);
        } else {
            sim.SimSetResult("CMAPI_GetBSInformation", c.vendorResult);
        }
        // Two starting contents, because one could hide a write: storing 548 again would not show
        // in the prepared record, but it would in the filled one.
        for (const ZarnConnectedNspInfo& given : {prepared, Filled<ZarnConnectedNspInfo>()}) {
            ZarnConnectedNspInfo info = given;
            EXPECT_EQ(api.ZarnWiMaxGetConnectedNSP(&device, &info), c.result);
            EXPECT_EQ(BytesOf(info), BytesOf(given));
        }
        // Covers the calls with both records; neither may have reached the name lookup.
        std::vector<std::string> log = LogMessages();
        for (const std::string& line : log) EXPECT_EQ(line.find("QueryNspNameFromFile"), std::string::npos) << line;
        if (c.vendorResult < 0) {
            EXPECT_TRUE(ContainsRun(log, {"function name CMAPI_GetBSInformation not found.\r\n"}));
        }
        // Undoes whichever of the two settings the case made, so that the next one starts from a
        // present function without a forced result.
        sim.SimClearResult("CMAPI_GetBSInformation");
        ASSERT_EQ(sim.SimSetMissing("CMAPI_GetBSInformation", 0), 0);
    }
}

}  // namespace
