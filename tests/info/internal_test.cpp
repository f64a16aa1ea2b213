// What shows only from inside the adapter: the provisioning identity in both
// of its states, the connection time from the connect stamp, and the narrow
// adapter name.  The adapter's code is linked into this program; its
// exports are called directly and reach the simulator the fixture binds.
#include <atomic>
#include <clocale>
#include <thread>

#include "adapter_name.h"
#include "info_test.h"
#include "platform.h"
#include "state.h"

namespace {

// The exports are called with a leading :: to reach the adapter linked into this program, whose
// zarn::State() the tests can set and read. The api table is not used here.
class InfoInternalTest : public InfoTest {
protected:
    void SetUp() override {
        InfoTest::SetUp();
        int reserved = 0;
        // Needed before StoreIdentity, which writes through pGlobalAutoProvInfo; that pointer is
        // null after an Uninit.
        ASSERT_EQ(::ZarnWiMaxSDKInit(&reserved, nullptr), ZARNWIMAX_OK);
        sim.SimClearCalls();
        Log();
    }
    // The adapter's state belongs to the program and outlives a single test, so whatever the tests
    // change is put back: the provisioning flag, the connect stamp and the log settings. Uninit's
    // result is ignored, since one test has already called it.
    void TearDown() override {
        ::ZarnWiMaxSDKUninit();
        zarn::State().autoProvValid = 0;
        zarn::State().connectTime.store(0);
        ::ZarnSetLog(ZARNWIMAX_LOG_MASK_DEFAULT, ZARNWIMAX_LOG_SINK_DEBUGGER);
        InfoTest::TearDown();
    }

    // Copies the text and its terminator and leaves the rest of the field as it was. There is no
    // bounds check, so the text must be shorter than the field.
    static void Put(ZarnWChar* field, const std::string& text) {
        std::u16string wide = U16(text);
        memcpy(field, wide.c_str(), (wide.size() + 1) * sizeof(ZarnWChar));
    }

    // The identity the host last set with its own credentials.
    static void StoreIdentity() {
        ZarnAutoProvInfo& stored = *zarn::State().pGlobalAutoProvInfo;
        stored.EapValue1 = 0x11111111;
        stored.EapValue2 = 0x22222222;
        Put(stored.LoginId, "user1");
        Put(stored.EapText1, "text1");
        Put(stored.EapText2, "text2");
        Put(stored.EapText3, "text3");
        Put(stored.EapText4, "text4");
        Put(stored.EapText5, "text5");
        Put(stored.EapText6, "text6");
        Put(stored.EapText8, "text8");
    }

    // The fields besides LoginId are set so that a test would notice if they reached the host.
    static ZarnAutoProvInfo DeviceIdentity(const std::string& login) {
        ZarnAutoProvInfo identity{};
        Put(identity.LoginId, login);
        Put(identity.EapText1, "device text");
        identity.EapValue1 = 99;
        return identity;
    }

    // ConnectedTime with connectTime `secondsAgo` before now, and the
    // seconds that passed while it was read.
    uint32_t ConnectedTime(int64_t secondsAgo, int64_t& elapsed) {
        // The time is taken before the stamp is set and again after the read, so the result lies
        // between secondsAgo and secondsAgo plus elapsed, even if the clock ticks in between.
        int64_t before = zarn::platform::CalendarTime();
        zarn::State().connectTime.store(before - secondsAgo);
        ZarnLinkStatistics stats{};
        EXPECT_EQ(::ZarnWiMaxGetStatistics(&device, &stats), ZARNWIMAX_OK);
        elapsed = zarn::platform::CalendarTime() - before;
        return stats.ConnectedTime;
    }
};

TEST_F(InfoInternalTest, StoredIdentityIsCopiedFieldByField) {
    StoreIdentity();
    ZarnAutoProvInfo info = Filled<ZarnAutoProvInfo>();
    ASSERT_EQ(::ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_OK);
    EXPECT_EQ(info.EapValue1, 0x11111111u);
    EXPECT_EQ(info.EapValue2, 0x22222222u);
    const std::pair<const ZarnWChar*, const char*> texts[] = {
        {info.LoginId, "user1"},  {info.EapText1, "text1"}, {info.EapText2, "text2"}, {info.EapText3, "text3"},
        {info.EapText4, "text4"}, {info.EapText5, "text5"}, {info.EapText6, "text6"}, {info.EapText8, "text8"},
    };
    for (const auto& text : texts) {
        EXPECT_EQ(Text(text.first, 256), text.second);
        // Each text has 5 characters and a terminator, so index 6 is the first unit beyond it and
        // still holds the marker, two bytes of 0xAB.
        EXPECT_EQ(text.first[6], 0xABAB) << text.second << ": bytes after the terminator are not copied";
    }
    // In this state the answer comes from the stored identity alone, without asking the modem.
    EXPECT_TRUE(sim.Calls().empty());
    std::vector<LogLine> lines = Log();
    std::vector<std::string> identityLines;
    for (const LogLine& line : lines) {
        if (line.text.find(".LoginId = ") != std::string::npos) identityLines.push_back(line.text);
    }
    // The LoginId is logged twice, once from the stored identity and once from the host's record.
    EXPECT_EQ(identityLines,
              (std::vector<std::string>{"ZarnWiMaxGetAutoProvInfo pGlobalAutoProvInfo.LoginId = [user1] \r\n",
                                        "ZarnWiMaxGetAutoProvInfo pAutoProvInfo.LoginId = [user1] \r\n"}));
}

TEST_F(InfoInternalTest, DeviceIdentityChangesOnlyTheLoginId) {
    StoreIdentity();
    zarn::State().autoProvValid = 1;
    sim.Preset("CMAPI_GetAutoProvInfo", DeviceIdentity("device@zarn"));
    ZarnAutoProvInfo info = Filled<ZarnAutoProvInfo>();
    ASSERT_EQ(::ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_OK);
    EXPECT_EQ(Text(info.LoginId, 256), "device@zarn");
    EXPECT_TRUE(Untouched(info, 0, offsetof(ZarnAutoProvInfo, LoginId)));
    // "device@zarn" has 11 characters, so 12 units are written with the terminator and the marker
    // must follow from there.
    EXPECT_TRUE(Untouched(info, offsetof(ZarnAutoProvInfo, LoginId) + 12 * sizeof(ZarnWChar)));
    EXPECT_EQ(sim.Calls(), (std::vector<std::string>{"CMAPI_GetAutoProvInfo(0,ptr)"}));
    // The complete list shows that the LoginId is not logged in this state.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"Enter function [ZarnWiMaxGetAutoProvInfo].\r\n",
                                                       "Leave function [ZarnWiMaxGetAutoProvInfo].\r\n"}));
    // The stored identity is kept for when the host's credentials return.
    zarn::State().autoProvValid = 0;
    ASSERT_EQ(::ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_OK);
    EXPECT_EQ(Text(info.LoginId, 256), "user1");
}

TEST_F(InfoInternalTest, UnterminatedDeviceLoginIdIsCutToItsField) {
    zarn::State().autoProvValid = 1;
    ZarnAutoProvInfo identity{};
    // LoginId is filled to its last unit and the next text uses another letter, so reading on past
    // the field would show as a y.
    for (ZarnWChar& c : identity.LoginId) c = u'x';
    for (ZarnWChar& c : identity.EapText1) c = u'y';
    sim.Preset("CMAPI_GetAutoProvInfo", identity);
    ZarnAutoProvInfo info = Filled<ZarnAutoProvInfo>();
    ASSERT_EQ(::ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_OK);
    EXPECT_EQ(Text(info.LoginId, 256), std::string(255, 'x'));
    EXPECT_EQ(info.LoginId[255], 0);
    EXPECT_TRUE(Untouched(info, offsetof(ZarnAutoProvInfo, EapText1)));
}

TEST_F(InfoInternalTest, FailingDeviceIdentityQueryIsAFailureThatWritesNothing) {
    zarn::State().autoProvValid = 1;
    sim.Preset("CMAPI_GetAutoProvInfo", DeviceIdentity("device@zarn"));
    // Filled once for all the attempts below, so a write by any one of them stays visible to the
    // end.
    ZarnAutoProvInfo info = Filled<ZarnAutoProvInfo>();
    // Not translated: every failure is ZARNWIMAX_ERR_FAILED.
    for (int32_t vendorResult : {1, 4, 7, -1}) {
        sim.SimSetResult("CMAPI_GetAutoProvInfo", vendorResult);
        EXPECT_EQ(::ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_ERR_FAILED) << vendorResult;
        EXPECT_TRUE(Untouched(info, 0));
    }
    // The preset failure is removed first, so that the missing function is the only cause left for
    // the next one.
    sim.SimClearResult("CMAPI_GetAutoProvInfo");
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetAutoProvInfo", 1), 0);
    EXPECT_EQ(::ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(Untouched(info, 0));
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetAutoProvInfo", 0), 0);
}

// With the flag at 0 the stored identity is gone, and with 1 the modem can no longer be asked.
// Both must fail cleanly and leave the host's record alone.
TEST_F(InfoInternalTest, AfterUninitNeitherStateReachesTheReleasedBuffer) {
    StoreIdentity();
    ASSERT_EQ(::ZarnWiMaxSDKUninit(), ZARNWIMAX_OK);
    ASSERT_EQ(zarn::State().pGlobalAutoProvInfo, nullptr);
    ZarnAutoProvInfo info = Filled<ZarnAutoProvInfo>();
    for (uint8_t valid : {0, 1}) {
        zarn::State().autoProvValid = valid;
        EXPECT_EQ(::ZarnWiMaxGetAutoProvInfo(&device, &info), ZARNWIMAX_ERR_FAILED) << int{valid};
        EXPECT_TRUE(Untouched(info, 0));
    }
}

TEST_F(InfoInternalTest, ConnectionTimeCountsFromTheConnectStamp) {
    const struct {
        int64_t secondsAgo;
        uint32_t expected;
    } cases[] = {
        {0, 0},
        {100, 100},
        {86400, 86400},
        // Only the low 32 bits of the difference are reported.
        {(int64_t{1} << 32) + 5, 5},
    };
    for (const auto& c : cases) {
        int64_t elapsed = 0;
        uint32_t seconds = ConnectedTime(c.secondsAgo, elapsed);
        EXPECT_GE(seconds, c.expected) << "connected " << c.secondsAgo << " s ago";
        EXPECT_LE(seconds, c.expected + elapsed) << "connected " << c.secondsAgo << " s ago";
    }
}

// A stamp of 0 needs its own case: subtracted like any other, it would report the whole calendar
// time as the connection time.
TEST_F(InfoInternalTest, NoConnectionYetGivesNoConnectionTime) {
    zarn::State().connectTime.store(0);
    ZarnLinkStatistics stats{};
    ASSERT_EQ(::ZarnWiMaxGetStatistics(&device, &stats), ZARNWIMAX_OK);
    EXPECT_EQ(stats.ConnectedTime, 0u);
}

TEST_F(InfoInternalTest, ConnectStampIsReadWhole) {
    // The stamp alternates between "never" and a value whose upper half is
    // all ones.  A read that took one half of each would see a non-zero stamp
    // with a zero lower half and report the current time itself.
    ::ZarnSetLog(0, ZARNWIMAX_LOG_SINK_DEBUGGER);
    // Read whole, the stamp gives a difference of 2^32 + 10, reported as 10. The opposite mix, a
    // zero upper half with this lower half, would also give 10, so only the mix described above
    // can be noticed.
    const int64_t stamp = zarn::platform::CalendarTime() - 10 - (int64_t{1} << 32);
    // Holds while the calendar time less 10 is below 2^32; otherwise the halves would not have the
    // values the test relies on.
    ASSERT_EQ(static_cast<uint64_t>(stamp) >> 32, 0xFFFFFFFFull);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop.load()) {
            zarn::State().connectTime.store(stamp);
            zarn::State().connectTime.store(0);
        }
    });
    int unexpected = 0;
    for (int i = 0; i < 1000; ++i) {
        ZarnLinkStatistics stats{};
        ::ZarnWiMaxGetStatistics(&device, &stats);
        // Accepted are 0 for "never" and 10 to 20, which leaves the loop ten seconds to run.
        if (stats.ConnectedTime != 0 && (stats.ConnectedTime < 10 || stats.ConnectedTime > 20)) ++unexpected;
    }
    stop.store(true);
    // The thread must be joined before the test returns, since destroying a joinable std::thread
    // ends the program. For that reason the loop counts errors instead of asserting.
    writer.join();
    EXPECT_EQ(unexpected, 0);
}

TEST_F(InfoInternalTest, AdapterNameIsCutAndTerminatedWithinItsRoom) {
    const struct {
        std::u16string name;
        size_t room;
        std::string expected;
    } cases[] = {
        {u"wimax0", 256, "wimax0"},
        {std::u16string(255, u'a'), 256, std::string(255, 'a')},
        {u"eth0-long-name", 8, "eth0-lo"},
        {u"abc", 4, "abc"},
        {u"abcd", 4, "abc"},
        {u"", 4, ""},
    };
    for (const auto& c : cases) {
        // Four more bytes than the adapter is told about, so a write past the room changes a '#'.
        std::vector<char> out(c.room + 4, '#');
        zarn::NarrowAdapterName(c.name.c_str(), out.data(), c.room);
        // The room counts the terminator: "eth0-long-name" in a room of 8 keeps 7 characters,
        // "eth0-lo". strnlen keeps the check itself within the room.
        EXPECT_EQ(std::string(out.data(), strnlen(out.data(), c.room)), c.expected);
        EXPECT_EQ(out[c.room - 1], 0) << "terminated within the room";
        EXPECT_EQ(out[c.room], '#') << "nothing written past the room";
    }
}

TEST_F(InfoInternalTest, AdapterNameNeedingMoreThanItsRoomIsCutAtACharacter) {
    // 128 characters of two bytes each in the locale: 256 bytes and a
    // terminator do not fit the 256-byte name.
#if defined(_WIN32)
    const char* locale = std::setlocale(LC_ALL, ".932");
    const std::u16string wide(128, u'\u3042');  // two bytes in code page 932
#else
    const char* locale = std::setlocale(LC_ALL, "C.UTF-8");
    const std::u16string wide(128, u'\u00E9');  // two bytes in UTF-8
#endif
    ASSERT_NE(locale, nullptr) << "no two-byte locale";
    char out[zarn::kAdapterNameRoom + 4];
    memset(out, '#', sizeof out);
    zarn::NarrowAdapterName(wide.c_str(), out, zarn::kAdapterNameRoom);
    // The locale applies to the whole program, so it is set back before the checks.
    std::setlocale(LC_ALL, "C");
    // With the terminator, 255 bytes are left for text. 127 characters take 254, and the one byte
    // remaining would hold only half of the next, so it stays unused.
    EXPECT_EQ(strnlen(out, zarn::kAdapterNameRoom), 254u) << "127 whole characters";
    EXPECT_EQ(out[255], 0);
    EXPECT_EQ(out[256], '#');
}

TEST_F(InfoInternalTest, AdapterNameWithoutANarrowFormIsEmpty) {
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    // Not representable in the "C" locale.
    const std::u16string wide = u"wimax\u4E2D";
    char out[16];
    memset(out, '#', sizeof out);
    zarn::NarrowAdapterName(wide.c_str(), out, sizeof out);
    // The name is dropped as a whole, not shortened to "wimax", the part that could be converted.
    EXPECT_EQ(out[0], 0) << "a part of the name could name another adapter";
}

}  // namespace
