// Firmware image download, custom data and the MRU scan parameters, as a
// host drives them: what reaches the modem and what is logged.
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "adapter_test.h"

namespace {

// The block size drives the buffers and size checks below, while the expected call texts spell it
// out as 10240. A change of the constant therefore has to be carried into those strings too.
constexpr size_t kBlock = ZARNWIMAX_CUSTOM_DATA_SIZE;

// Step lines of the image download when it writes custom data. They carry no line break, unlike
// the similar lines ZarnWiMaxWriteCustomData logs, so the two pairs are not interchangeable in
// exact comparisons.
const std::string kEnterCustom = "Enter write custom data mtkwimax";
const std::string kExitCustom = "Exit write custom data mtkwimax";

// The path in the system's ANSI code page, as the platform itself converts it.
std::optional<std::string> AnsiForm(const std::u16string& path) {
#if defined(_WIN32)
    // The cast relies on wchar_t being 16 bits wide on Windows, the same unit size as char16_t.
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(path.c_str());
    // The first call only measures: with no output buffer it returns the number of bytes needed.
    // The length is given explicitly, so no terminator is counted and callers add their own. An
    // empty path gives 0 and so nullopt. A character that was merely replaced does not, because
    // flags of 0 ask for no error.
    int n = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(path.size()), &out[0], n, nullptr, nullptr);
    return out;
#else
    return hostkit::Utf8(path);
#endif
}

// Fixture that starts each test with an initialised SDK and an empty call list and log, so that a
// test can compare the complete list of vendor calls and log lines instead of searching in them.
class MaintenanceTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        InitSdk();
        // Initialisation has to come first and the clearing after it; otherwise the calls and
        // lines it leaves behind would show up in the exact comparisons.
        sim.SimClearCalls();
        // Fetching the log also empties it. The loops below depend on this: they compare the whole
        // log in each round without clearing it themselves.
        Log();
    }

    static ZarnDownloadImageInfo Image(uint32_t type, const std::u16string& path) {
        ZarnDownloadImageInfo info;
        memset(&info, 0, sizeof info);
        // A conspicuous non-zero value: the downloads below must succeed with it, so the adapter
        // may not demand that this field be zero.
        info.Reserved = 0xDEADBEEF;
        info.imageType = type;
        // Copies at most the capacity of the field, two bytes per unit. A shorter path ends at the
        // zeros left by memset, while one that fills the field has no terminator at all, which the
        // refusal cases use deliberately.
        memcpy(info.imagePath, path.data(), std::min(path.size(), size_t{ZARNWIMAX_IMAGE_PATH_MAX}) * 2);
        return info;
    }

    ZarnResult Download(uint32_t type, const std::u16string& path) {
        ZarnDownloadImageInfo info = Image(type, path);
        return api.ZarnWiMaxCmdDownloadImage(&device, &info);
    }

    // Builds the string from the full byte range, so embedded and trailing zeros are kept and can
    // be compared.
    std::string ReceivedText(const char* function) {
        std::vector<uint8_t> bytes = sim.Received(function);
        return std::string(bytes.begin(), bytes.end());
    }
};

// ---- Image download ------------------------------------------------------------

TEST_F(MaintenanceTest, OtherImageTypesDoNothing) {
    // Unhandled types count as success: the path is ignored, no vendor function is called, and the
    // log shows only entry, result 0 and exit.
    for (uint32_t type : {0u, 2u, 13u, 15u, 0xFFFFFFFFu}) {
        SCOPED_TRACE("type " + std::to_string(type));
        EXPECT_EQ(Download(type, u"C:\\images\\any.bin"), ZARNWIMAX_OK);
        EXPECT_TRUE(sim.Calls().empty());
        EXPECT_EQ(LogMessages(), (std::vector<std::string>{Enter("ZarnWiMaxCmdDownloadImage"), Returned(0),
                                                           Leave("ZarnWiMaxCmdDownloadImage")}));
    }
}

TEST_F(MaintenanceTest, CustomDataImageWritesItsPathIntoTheCustomDataBlock) {
    const std::u16string path = u"C:\\images\\custom.bin";
    EXPECT_EQ(Download(ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, path), ZARNWIMAX_OK);
    EXPECT_EQ(sim.Calls(), std::vector<std::string>{"CMAPI_WriteCustomData(0,219088,ptr,10240)"});
    std::string block = ReceivedText("CMAPI_WriteCustomData");
    ASSERT_EQ(block.size(), kBlock);
    std::string expected = "C:\\images\\custom.bin";
    expected.resize(kBlock, '\0');
    EXPECT_EQ(block, expected) << "the path, then zeros to the end of the block";

    std::vector<LogLine> lines = Log();
    EXPECT_EQ(Messages(lines), (std::vector<std::string>{Enter("ZarnWiMaxCmdDownloadImage"), kEnterCustom,
                                                         " ZarnWiMaxCmdDownloadImage - imagePath = C:\\images\\custom.bin",
                                                         kExitCustom, Returned(0),
                                                         Leave("ZarnWiMaxCmdDownloadImage")}));
    // Index 0 is the entry line and 1 to 3 are the step lines. The size check is needed because
    // the failed EXPECT_EQ above would not stop the test, and a short log would then be read past
    // its end.
    for (size_t i = 1; i <= 3 && i < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].wide) << lines[i].text;
        EXPECT_EQ(lines[i].level, 1u) << lines[i].text;
    }
}

TEST_F(MaintenanceTest, CustomDataImagePathIsInTheAnsiCodePage) {
    // The accented letters are written as escapes, so the test does not depend on the encoding of
    // the source file.
    const std::u16string path = u"C:\\d\u00e9j\u00e0\\fa\u00e7ade.bin";
    std::optional<std::string> ansi = AnsiForm(path);
    ASSERT_TRUE(ansi.has_value());
    EXPECT_EQ(Download(ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, path), ZARNWIMAX_OK);
    std::string block = ReceivedText("CMAPI_WriteCustomData");
    ASSERT_EQ(block.size(), kBlock);
    // One byte more than the path is compared, to include the terminator. The 18 characters here
    // make 18 bytes in code page 1252, so 19 are compared; in UTF-8 the three accented letters
    // make it 21 bytes, so 22 are.
    EXPECT_EQ(block.substr(0, ansi->size() + 1), *ansi + '\0');
}

TEST_F(MaintenanceTest, DownloadImageHandsTheNarrowPathToTheModem) {
    EXPECT_EQ(Download(ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, u"C:\\images\\firmware.img"), ZARNWIMAX_OK);
    EXPECT_EQ(sim.Calls(), std::vector<std::string>{"CMAPI_DownloadImage(0,ptr)"});
    // The vendor call carries a pointer but no length, so the terminator must arrive with the
    // path. Unlike the custom data image, this type logs no step lines.
    EXPECT_EQ(ReceivedText("CMAPI_DownloadImage"), std::string("C:\\images\\firmware.img") + '\0');
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Enter("ZarnWiMaxCmdDownloadImage"), Returned(0),
                                                       Leave("ZarnWiMaxCmdDownloadImage")}));
}

// The same narrow form as the custom-data path's, whatever the standard
// library's locale: the one in which the system's file functions read it.
TEST_F(MaintenanceTest, DownloadImagePathIsInTheAnsiCodePage) {
    const std::u16string path = u"C:\\d\u00e9j\u00e0\\image.img";
    std::optional<std::string> ansi = AnsiForm(path);
    ASSERT_TRUE(ansi.has_value());
    EXPECT_EQ(Download(ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, path), ZARNWIMAX_OK);
    EXPECT_EQ(ReceivedText("CMAPI_DownloadImage"), *ansi + '\0');
}

// A path with a character that has no exact narrow form is refused for both
// image types, before the vendor is called: given with a look-alike in its
// place (a best fit to an ASCII letter or a separator), it would name a file
// the host never named, where another image may have been planted; given
// with a default character, yet another.
TEST_F(MaintenanceTest, PathsWithoutAnExactNarrowFormAreRefused) {
    struct Case {
        const char* what;
        std::u16string path;
    };
    const Case cases[] = {
        {"an unpaired surrogate", u"C:\\images\\lone" + std::u16string(1, char16_t(0xD800)) + u".img"},
#if defined(_WIN32)
        {"a fullwidth letter, best fit to its ASCII letter", u"C:\\images\\\uFF2Cook.img"},
        {"a division slash, best fit to a separator", u"C:\\images\u2215planted.img"},
        {"a fullwidth backslash, best fit to a separator", u"C:\\images\uFF3Cplanted.img"},
        {"a character code page 1252 lacks", u"C:\\images\\\u0416.img"},
#endif
    };
    for (uint32_t type : {uint32_t{ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA}, uint32_t{ZARNWIMAX_IMAGE_TYPE_DOWNLOAD}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", type " + std::to_string(type));
            sim.SimClearCalls();
            EXPECT_EQ(Download(type, c.path), ZARNWIMAX_ERR_INVALID_PARAM);
            EXPECT_TRUE(sim.Calls().empty()) << "a path reached the modem";
            // A refusal shows only entry and exit: no result line is logged, because no vendor
            // result exists.
            EXPECT_EQ(LogMessages(), (std::vector<std::string>{Enter("ZarnWiMaxCmdDownloadImage"),
                                                               Leave("ZarnWiMaxCmdDownloadImage")}));
        }
    }
}

TEST_F(MaintenanceTest, PathsWhoseNarrowFormDoesNotFitAreRefused) {
    struct Case {
        const char* what;
        uint32_t type;
        std::u16string path;
        bool accepted;
    };
    // The 200 characters fit the wide field, but at two bytes each they need 400, more than the
    // 259 a download path may have. Where the code page lacks the character, the path is refused
    // for that reason instead, so the expected result is the same.
    const std::u16string cjk(200, u'\u4E00');  // at least two bytes each, or no narrow form at all
    // The limits differ by type. Custom data takes 255 bytes and refuses 256, although 256
    // characters still leave room for a terminator in the wide field. A download takes 259; 260
    // characters fill the field. In the last row, 258 bytes plus at least two make 260, one too
    // many, although only 259 characters were given.
    const Case cases[] = {
        {"custom data, 255 bytes", ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, std::u16string(255, u'a'), true},
        {"custom data, 256 bytes", ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, std::u16string(256, u'a'), false},
        {"custom data, no terminator", ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, std::u16string(260, u'a'), false},
        {"download, 259 bytes", ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, std::u16string(259, u'a'), true},
        {"download, no terminator", ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, std::u16string(260, u'a'), false},
        {"download, 200 wide characters", ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, cjk, false},
        {"download, 258 bytes and one wide character", ZARNWIMAX_IMAGE_TYPE_DOWNLOAD,
         std::u16string(258, u'a') + u'\u4E00', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.SimClearCalls();
        ZarnResult result = Download(c.type, c.path);
        // The log is taken before the branch, so that the lines of an accepted case are not left
        // over for the next one.
        std::vector<std::string> log = LogMessages();
        const char* function = c.type == ZARNWIMAX_IMAGE_TYPE_DOWNLOAD ? "CMAPI_DownloadImage" : "CMAPI_WriteCustomData";
        if (c.accepted) {
            EXPECT_EQ(result, ZARNWIMAX_OK);
            ASSERT_EQ(sim.CallsOf(function).size(), 1u);
            std::string received = ReceivedText(function);
            // Narrowing unit by unit is enough here because the accepted paths consist of ASCII
            // letters only.
            std::string path(c.path.begin(), c.path.end());
            EXPECT_EQ(received.substr(0, path.size() + 1), path + '\0');
        } else {
            EXPECT_EQ(result, ZARNWIMAX_ERR_INVALID_PARAM);
            EXPECT_TRUE(sim.Calls().empty());
            // Refused before the first step line, whatever the reason.
            for (const std::string& line : log) {
                EXPECT_NE(line, kEnterCustom);
                EXPECT_NE(line, kExitCustom);
                EXPECT_EQ(line.find("__ZARNWIMAX_RETURN"), std::string::npos) << line;
            }
        }
    }
}

TEST_F(MaintenanceTest, NullArgumentsAreRefusedAfterTheLocaleIsSet) {
    // The name is copied into a string at once, since later setlocale calls may overwrite the
    // buffer it points to.
    std::string user = std::setlocale(LC_ALL, "");
    ZarnDownloadImageInfo info = Image(ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, u"C:\\x.img");
    for (int which = 0; which < 2; ++which) {
        // Resetting to "C" in each round makes the adapter's change visible: even a call refused
        // for a null argument must leave the user's locale in force, so the locale has to be set
        // before the arguments are checked.
        std::setlocale(LC_ALL, "C");
        ZarnResult result = which == 0 ? api.ZarnWiMaxCmdDownloadImage(nullptr, &info)
                                       : api.ZarnWiMaxCmdDownloadImage(&device, nullptr);
        EXPECT_EQ(result, ZARNWIMAX_ERR_INVALID_PARAM);
        EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), user);
        EXPECT_EQ(LogMessages(), (std::vector<std::string>{Enter("ZarnWiMaxCmdDownloadImage"),
                                                           Leave("ZarnWiMaxCmdDownloadImage")}));
    }
    EXPECT_TRUE(sim.Calls().empty());
}

TEST_F(MaintenanceTest, MissingOrFailingVendorFunctionsAreTranslated) {
    struct Case {
        uint32_t type;
        const char* function;
        bool missing;
        int32_t vendorResult;
        ZarnResult expected;
        std::vector<std::string> lines;
    };
    const std::string path = "C:\\i.bin";
    const std::string pathLine = " ZarnWiMaxCmdDownloadImage - imagePath = " + path;
    // The log keeps the vendor's own code while the caller gets the translated one: 7 is logged
    // and ZARNWIMAX_ERR_12010 returned, 13 is logged and ZARNWIMAX_ERR_12004 returned. A missing
    // function is logged as 12 and returned as ZARNWIMAX_ERR_FAILED. The closing step line of
    // custom data appears even after a failure.
    const Case cases[] = {
        {ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, "CMAPI_WriteCustomData", true, 0, ZARNWIMAX_ERR_FAILED,
         {kEnterCustom, pathLine, "function name CMAPI_WriteCustomData not found.\r\n", kExitCustom, Returned(12)}},
        {ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA, "CMAPI_WriteCustomData", false, 7, ZARNWIMAX_ERR_12010,
         {kEnterCustom, pathLine, kExitCustom, Returned(7)}},
        {ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, "CMAPI_DownloadImage", true, 0, ZARNWIMAX_ERR_FAILED,
         {"function name CMAPI_DownloadImage not found.\r\n", Returned(12)}},
        {ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, "CMAPI_DownloadImage", false, 13, ZARNWIMAX_ERR_12004, {Returned(13)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + (c.missing ? " missing" : " failing"));
        if (c.missing) {
            ASSERT_EQ(sim.SimSetMissing(c.function, 1), 0);
        } else {
            sim.SimSetResult(c.function, c.vendorResult);
        }
        EXPECT_EQ(Download(c.type, std::u16string(path.begin(), path.end())), c.expected);
        std::vector<std::string> expected = c.lines;
        expected.insert(expected.begin(), Enter("ZarnWiMaxCmdDownloadImage"));
        expected.push_back(Leave("ZarnWiMaxCmdDownloadImage"));
        EXPECT_EQ(LogMessages(), expected);
        // Both settings are undone whichever was made, because consecutive cases use the same
        // function: the failing case needs the one that was missing before it.
        ASSERT_EQ(sim.SimSetMissing(c.function, 0), 0);
        sim.SimClearResult(c.function);
    }
}

// ---- Download progress -----------------------------------------------------------

TEST_F(MaintenanceTest, ProgressIsCopiedEvenWhenTheModemFails) {
    ZarnDownloadProgress preset{7, 9};
    sim.Preset("CMAPI_GetDownloadProgress", preset);
    sim.SimSetResult("CMAPI_GetDownloadProgress", 3);
    // The fill values differ from the preset 7 and 9, so finding those afterwards proves that the
    // output was written despite the error result.
    ZarnDownloadProgress progress{0xAAAAAAAA, 0xBBBBBBBB};
    EXPECT_EQ(api.ZarnWiMaxGetDownloadProgress(&device, &progress), ZARNWIMAX_ERR_12007);
    EXPECT_EQ(progress.ProgressValue0, 7u);
    EXPECT_EQ(progress.ProgressValue1, 9u);
    EXPECT_EQ(sim.Calls(), std::vector<std::string>{"CMAPI_GetDownloadProgress(0,ptr)"});
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{Enter("ZarnWiMaxGetDownloadProgress"), Returned(3),
                                                       Leave("ZarnWiMaxGetDownloadProgress")}));
}

TEST_F(MaintenanceTest, ProgressWithoutTheVendorFunctionIsZero) {
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetDownloadProgress", 1), 0);
    // Starting from non-zero values shows that the adapter itself clears the output when there is
    // no vendor function to fill it.
    ZarnDownloadProgress progress{0xAAAAAAAA, 0xBBBBBBBB};
    EXPECT_EQ(api.ZarnWiMaxGetDownloadProgress(&device, &progress), ZARNWIMAX_ERR_FAILED);
    EXPECT_EQ(progress.ProgressValue0, 0u);
    EXPECT_EQ(progress.ProgressValue1, 0u);
    EXPECT_TRUE(ContainsRun(LogMessages(), {"function name CMAPI_GetDownloadProgress not found.\r\n", Returned(12)}));
    ASSERT_EQ(sim.SimSetMissing("CMAPI_GetDownloadProgress", 0), 0);
}

TEST_F(MaintenanceTest, ProgressFollowsARunningDownload) {
    ZarnDownloadProgress progress{};
    EXPECT_EQ(api.ZarnWiMaxGetDownloadProgress(&device, &progress), ZARNWIMAX_OK);
    EXPECT_EQ(progress.ProgressValue0, 0u) << "no download yet";
    EXPECT_EQ(progress.ProgressValue1, 0u);

    ASSERT_EQ(Download(ZARNWIMAX_IMAGE_TYPE_DOWNLOAD, u"C:\\images\\firmware.img"), ZARNWIMAX_OK);
    // A successful download call need not mean that the image is complete, so the test polls for
    // the end. The deadline uses the steady clock, which changes of the system time do not affect,
    // and keeps a stalled download from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    uint32_t last = 0;
    do {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(api.ZarnWiMaxGetDownloadProgress(&device, &progress), ZARNWIMAX_OK);
        EXPECT_GE(progress.ProgressValue0, last) << "progress only advances";
        last = progress.ProgressValue0;
        // The second value goes with the first: a reading of 40 must come with 1 and keeps the
        // loop going, while 100 must come with 2 and ends it.
        EXPECT_EQ(progress.ProgressValue1, last < 100 ? 1u : 2u);
    } while (last < 100);
    EXPECT_EQ(last, 100u);
}

// ---- Custom data ---------------------------------------------------------------

TEST_F(MaintenanceTest, WriteCustomDataNeedsEveryArgument) {
    std::vector<uint8_t> block(kBlock, 'x');
    struct Case {
        const char* what;
        ZarnDeviceID* device;
        uint32_t second;
        const void* data;
        uint32_t fourth;
    };
    // Each row spoils one argument and keeps the others valid, so the refusal can only come from
    // that one. The value 1 is enough for the second and fourth, as a later test shows by
    // succeeding with it.
    const Case cases[] = {
        {"null device", nullptr, 1, block.data(), 1},
        {"zero second", &device, 0, block.data(), 1},
        {"null data", &device, 1, nullptr, 1},
        {"zero fourth", &device, 1, block.data(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(api.ZarnWiMaxWriteCustomData(c.device, c.second, c.data, c.fourth), ZARNWIMAX_ERR_INVALID_PARAM);
        // Here the first step line is logged before the arguments are checked, unlike in the image
        // download, and a refusal leaves it without its closing line.
        EXPECT_EQ(LogMessages(), (std::vector<std::string>{Enter("ZarnWiMaxWriteCustomData"),
                                                           "Enter write custom data\n",
                                                           Leave("ZarnWiMaxWriteCustomData")}));
    }
    EXPECT_TRUE(sim.Calls().empty());
}

TEST_F(MaintenanceTest, CustomDataIsLoggedLiterallyAndWrittenUnchanged) {
    // Conversions of a format, a zero byte, then more bytes the modem reads.
    std::vector<uint8_t> block(kBlock);
    // The pattern wraps at 256 and holds zeros of its own, the first at index 73, where 73 * 7 + 1
    // = 512. The text copied over it takes 13 bytes with its terminator, so the log must stop
    // after 12 characters while the modem still receives the entire block.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
    const char text[] = "%s%n%x %S %d";
    memcpy(block.data(), text, sizeof text);

    // The second and fourth arguments only have to be non-zero: neither 0x1234 nor 0x5678 appears
    // in the vendor call, which is the same as for a custom data image.
    EXPECT_EQ(api.ZarnWiMaxWriteCustomData(&device, 0x1234, block.data(), 0x5678), ZARNWIMAX_OK);
    EXPECT_EQ(sim.Calls(), std::vector<std::string>{"CMAPI_WriteCustomData(0,219088,ptr,10240)"});
    EXPECT_EQ(sim.Received("CMAPI_WriteCustomData"), block);

    std::vector<LogLine> lines = Log();
    EXPECT_EQ(Messages(lines), (std::vector<std::string>{Enter("ZarnWiMaxWriteCustomData"), "Enter write custom data\n",
                                                         "%s%n%x %S %d", "Exit write custom data\n", Returned(0),
                                                         Leave("ZarnWiMaxWriteCustomData")}));
    // The step lines are wide; only the data line is narrow.
    for (size_t i = 1; i <= 3 && i < lines.size(); ++i) {
        // These lines are at level 4, whereas the step lines of the image download are at level 1.
        // Index 2 is the data line.
        EXPECT_EQ(lines[i].level, 4u) << lines[i].text;
        EXPECT_EQ(lines[i].wide, i != 2) << lines[i].text;
    }
}

TEST_F(MaintenanceTest, CustomDataWithoutAZeroByteIsLoggedNoFurtherThanTheBlock) {
    // Exactly the block, nothing behind it: reading past it would be caught.
    std::vector<uint8_t> block(kBlock, 'A');
    EXPECT_EQ(api.ZarnWiMaxWriteCustomData(&device, 1, block.data(), 1), ZARNWIMAX_OK);
    std::vector<LogLine> lines = Log();
    // Stops the test if the data line is absent, since the checks below index it directly.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2].raw.size(), 4000u) << "a narrow line is cut at 4000 characters";
    // Checks the content only, against as many letters as the text has; the length is fixed by the
    // raw size above.
    EXPECT_EQ(lines[2].text, std::string(lines[2].text.size(), 'A'));
    EXPECT_EQ(sim.Received("CMAPI_WriteCustomData"), block);
}

TEST_F(MaintenanceTest, FailingOrMissingCustomDataWriteIsReported) {
    std::vector<uint8_t> block(kBlock, 0);
    // One letter followed by zeros makes the logged data line exactly "d".
    block[0] = 'd';
    struct Case {
        bool missing;
        int32_t vendorResult;
        ZarnResult expected;
        std::vector<std::string> lines;
    };
    const std::string notSuccess = "function name CMAPI_WriteCustomData not success.\r\n";
    // The "not success" line follows the closing step line and appears for both kinds of failure.
    // A missing function adds its "not found" line before that closing line.
    const Case cases[] = {
        {false, 3, ZARNWIMAX_ERR_12007, {"d", "Exit write custom data\n", notSuccess, Returned(3)}},
        {true, 0, ZARNWIMAX_ERR_FAILED,
         {"d", "function name CMAPI_WriteCustomData not found.\r\n", "Exit write custom data\n", notSuccess,
          Returned(12)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing ? "missing" : "failing");
        if (c.missing) {
            ASSERT_EQ(sim.SimSetMissing("CMAPI_WriteCustomData", 1), 0);
        } else {
            sim.SimSetResult("CMAPI_WriteCustomData", c.vendorResult);
        }
        EXPECT_EQ(api.ZarnWiMaxWriteCustomData(&device, 1, block.data(), 1), c.expected);
        std::vector<std::string> expected = c.lines;
        expected.insert(expected.begin(), {Enter("ZarnWiMaxWriteCustomData"), "Enter write custom data\n"});
        expected.push_back(Leave("ZarnWiMaxWriteCustomData"));
        EXPECT_EQ(LogMessages(), expected);
        ASSERT_EQ(sim.SimSetMissing("CMAPI_WriteCustomData", 0), 0);
        sim.SimClearResult("CMAPI_WriteCustomData");
    }
}

// ---- MRU scan parameters ----------------------------------------------------------

TEST_F(MaintenanceTest, MruCountZeroIsRefusedWithItsFourTraceLines) {
    // The export is called through a pointer, so a null one must end the test here before the call
    // below uses it.
    ASSERT_NE(api.ZarnWiMaxSetMRUScanParam, nullptr);
    EXPECT_EQ(api.ZarnWiMaxSetMRUScanParam(0, 5), ZARNWIMAX_ERR_INVALID_PARAM);
    EXPECT_TRUE(sim.Calls().empty());
    const std::string message = "ZarnWiMaxSetMRUScanParam MRUList count should be not zero.";
    std::vector<LogLine> lines = Log();
    // The refusal is logged as an entry and exit pair of its own, nested in the function's pair,
    // with the message in the place of a function name. No result line follows.
    EXPECT_EQ(Messages(lines), (std::vector<std::string>{Enter("ZarnWiMaxSetMRUScanParam"), Enter(message),
                                                         Leave(message), Leave("ZarnWiMaxSetMRUScanParam")}));
    for (const LogLine& line : lines) EXPECT_EQ(line.level, 8u) << line.text;
}

TEST_F(MaintenanceTest, MruParametersReachTheModemUnchanged) {
    ASSERT_NE(api.ZarnWiMaxSetMRUScanParam, nullptr);
    struct Case {
        unsigned count;
        unsigned value;
        std::string call;
    };
    // Only the count must be non-zero; a value of 0 is passed on. The last row sets the top bit of
    // both numbers, which must still read as the unsigned 4294967295 and 2147483648, not as
    // negative numbers.
    const Case cases[] = {
        {3, 0, "CMAPI_SetMRUScanParam(3,0)"},
        {1, 5, "CMAPI_SetMRUScanParam(1,5)"},
        {0xFFFFFFFFu, 0x80000000u, "CMAPI_SetMRUScanParam(4294967295,2147483648)"},
    };
    for (const Case& c : cases) {
        sim.SimClearCalls();
        EXPECT_EQ(api.ZarnWiMaxSetMRUScanParam(c.count, c.value), ZARNWIMAX_OK);
        EXPECT_EQ(sim.Calls(), std::vector<std::string>{c.call});
        EXPECT_EQ(LogMessages(), (std::vector<std::string>{Enter("ZarnWiMaxSetMRUScanParam"), Returned(0),
                                                           Leave("ZarnWiMaxSetMRUScanParam")}));
    }
}

TEST_F(MaintenanceTest, MruVendorFailuresAreTranslated) {
    sim.SimSetResult("CMAPI_SetMRUScanParam", 3);
    EXPECT_EQ(api.ZarnWiMaxSetMRUScanParam(2, 2), ZARNWIMAX_ERR_12007);
    // The forced result is removed before the function is made missing, so the second half tests
    // the absence alone.
    sim.SimClearResult("CMAPI_SetMRUScanParam");
    ASSERT_EQ(sim.SimSetMissing("CMAPI_SetMRUScanParam", 1), 0);
    // Drops the lines of the first call, so the search below can only match what the second one
    // logs.
    Log();
    EXPECT_EQ(api.ZarnWiMaxSetMRUScanParam(2, 2), ZARNWIMAX_ERR_FAILED);
    EXPECT_TRUE(ContainsRun(LogMessages(), {"function name CMAPI_SetMRUScanParam not found.\r\n", Returned(12)}));
    ASSERT_EQ(sim.SimSetMissing("CMAPI_SetMRUScanParam", 0), 0);
}

}  // namespace
