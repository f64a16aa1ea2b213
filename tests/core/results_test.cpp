// Vendor results translated into result codes, and the exports that answer
// not supported.
#include <climits>

#include "adapter_test.h"

namespace {

// Drives two contracts of the adapter through the simulated vendor library. A vendor result preset
// for CMAPI_Open must come back from ZarnWiMaxAPIOpen as its result code and leave a matching log
// line, once for each row of a table. A separate test pins the numbers behind the symbolic codes
// that the table relies on. The last fixture calls the not-supported exports by name, before and
// after initialisation, and expects one fixed code, no log line and no vendor call.
struct Translation {
    int32_t vendor;
    ZarnResult code;
};

class TranslationTest : public AdapterTest, public ::testing::WithParamInterface<Translation> {};

// ZarnWiMaxAPIOpen returns the translation of CMAPI_Open's result.
TEST_P(TranslationTest, VendorResultBecomesItsCodeAndIsLogged) {
    InitSdk();
    sim.SimSetResult("CMAPI_Open", GetParam().vendor);
    // Takes away the lines that initialisation logged, so the search below sees only what the open
    // wrote.
    Log();
    ZarnDeviceID record{};
    EXPECT_EQ(api.ZarnWiMaxAPIOpen(&record), GetParam().code);
    std::vector<LogLine> lines = Log();
    std::string expected = Returned(GetParam().vendor);
    bool logged = false;
    for (const LogLine& line : lines) {
        if (line.text != expected) continue;
        logged = true;
        EXPECT_FALSE(line.wide);
        EXPECT_EQ(line.level, 4u);
    }
    // The loop checks nothing when no line matches, so this flag is what makes a missing log line
    // fail.
    EXPECT_TRUE(logged) << Joined(Messages(lines));
}

// Rows 0 to 17 run without a gap, followed by values outside that range. 0x10004 has 4 in its low
// 16 bits: a lookup that cut the value to 16 bits would answer ZARNWIMAX_ERR_INVALID_PARAM instead
// of ZARNWIMAX_ERR_FAILED.
INSTANTIATE_TEST_SUITE_P(
    AllRows, TranslationTest,
    ::testing::Values(Translation{0, ZARNWIMAX_OK}, Translation{1, ZARNWIMAX_ERR_12003},
                      Translation{2, ZARNWIMAX_ERR_2013}, Translation{3, ZARNWIMAX_ERR_12007},
                      Translation{4, ZARNWIMAX_ERR_INVALID_PARAM}, Translation{5, ZARNWIMAX_ERR_FAILED},
                      Translation{6, ZARNWIMAX_ERR_FAILED}, Translation{7, ZARNWIMAX_ERR_12010},
                      Translation{8, ZARNWIMAX_ERR_FAILED}, Translation{9, ZARNWIMAX_ERR_FAILED},
                      Translation{10, ZARNWIMAX_ERR_FAILED}, Translation{11, ZARNWIMAX_ERR_FAILED},
                      Translation{12, ZARNWIMAX_ERR_FAILED}, Translation{13, ZARNWIMAX_ERR_12004},
                      Translation{14, ZARNWIMAX_ERR_FAILED}, Translation{15, ZARNWIMAX_ERR_FAILED},
                      Translation{16, ZARNWIMAX_ERR_12012}, Translation{17, ZARNWIMAX_ERR_FAILED},
                      Translation{-1, ZARNWIMAX_ERR_FAILED}, Translation{INT_MIN, ZARNWIMAX_ERR_FAILED},
                      Translation{INT_MAX, ZARNWIMAX_ERR_FAILED}, Translation{0x10004, ZARNWIMAX_ERR_FAILED}));

TEST(ResultCodes, FailuresCarryTheFamilyInTheUpperHalf) {
    const ZarnResult failures[] = {ZARNWIMAX_ERR_NOT_SUPPORTED, ZARNWIMAX_ERR_INVALID_PARAM, ZARNWIMAX_ERR_2013,
                                   ZARNWIMAX_ERR_FAILED,        ZARNWIMAX_ERR_12003,         ZARNWIMAX_ERR_12004,
                                   ZARNWIMAX_ERR_12007,         ZARNWIMAX_ERR_12010,         ZARNWIMAX_ERR_12012};
    // Paired with failures by index, and the loop bound counts failures only, so both arrays must
    // grow together. For example ZARNWIMAX_ERR_FAILED has 12001 (0x2EE1) below 0x6777, which makes
    // 0x67772EE1.
    const unsigned lower[] = {2003, 2010, 2013, 12001, 12003, 12004, 12007, 12010, 12012};
    for (size_t i = 0; i < sizeof failures / sizeof failures[0]; ++i) {
        EXPECT_EQ(static_cast<uint32_t>(failures[i]) >> 16, 0x6777u);
        EXPECT_EQ(static_cast<uint32_t>(failures[i]) & 0xFFFF, lower[i]);
    }
}

// The 35 names bound to the not-supported routine.
#define ZARN_NOT_SUPPORTED_NAME(name) #name,
const char* const kNotSupported[] = {ZARNWIMAX_NOT_SUPPORTED_EXPORTS(ZARN_NOT_SUPPORTED_NAME)};
#undef ZARN_NOT_SUPPORTED_NAME
static_assert(sizeof kNotSupported / sizeof kNotSupported[0] == 35, "the interface has 35 not-supported exports");

class NotSupportedTest : public AdapterTest {
protected:
    // Calls every stub with no, one, three and six arguments (cdecl: the
    // caller removes them), nulls and garbage among them.
    void ExpectAllNotSupported() {
        using Call0 = ZarnResult(ZARNWIMAX_CALL*)();
        using Call1 = ZarnResult(ZARNWIMAX_CALL*)(void*);
        using Call3 = ZarnResult(ZARNWIMAX_CALL*)(void*, uint32_t, void*);
        using Call6 = ZarnResult(ZARNWIMAX_CALL*)(void*, void*, void*, uint32_t, uint32_t, void*);
        ZarnDeviceID record{};
        for (const char* name : kNotSupported) {
            void* symbol = adapterLibrary_.Symbol(name);
            // A fatal assertion returns from this helper only: the remaining names are skipped,
            // but the calling test goes on.
            ASSERT_NE(symbol, nullptr) << name;
            EXPECT_EQ(reinterpret_cast<Call0>(symbol)(), ZARNWIMAX_ERR_NOT_SUPPORTED) << name;
            EXPECT_EQ(reinterpret_cast<Call1>(symbol)(nullptr), ZARNWIMAX_ERR_NOT_SUPPORTED) << name;
            EXPECT_EQ(reinterpret_cast<Call3>(symbol)(&record, 7, nullptr), ZARNWIMAX_ERR_NOT_SUPPORTED) << name;
            EXPECT_EQ(reinterpret_cast<Call6>(symbol)(nullptr, &record, reinterpret_cast<void*>(1), 0xFFFFFFFFu, 0,
                                                      nullptr),
                      ZARNWIMAX_ERR_NOT_SUPPORTED)
                << name;
        }
    }
};

TEST_F(NotSupportedTest, EveryStubAnswersBeforeAndAfterInitWithoutALogLine) {
    ExpectAllNotSupported();
    EXPECT_TRUE(LogMessages().empty());
    InitSdk();
    // Initialisation logs and calls the vendor itself, so both records are emptied before the
    // second round; what they hold afterwards can only come from the stubs.
    Log();
    sim.SimClearCalls();
    ExpectAllNotSupported();
    EXPECT_TRUE(LogMessages().empty());
    EXPECT_TRUE(sim.Calls().empty()) << "a stub must not reach the vendor";
}

}  // namespace
