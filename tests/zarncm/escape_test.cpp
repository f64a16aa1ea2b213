// zarncm run as a person runs it, where the texts from outside hold what a
// terminal acts on: operator names in MTKSdkConfig.ini that set the window
// title, clear the screen, introduce a C1 control sequence or turn the text
// right to left; a device whose name and descriptions (answered by a
// replayed trace) move the cursor and write the clipboard; a trace whose
// note and event carry escape sequences.  Every command that shows such a
// text shows it escaped, its tables aligned on what is shown, and writes
// nothing a terminal would act on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "display_text.h"
#include "host_script.h"
#include "log_capture.h"
#include "vendor_trace.h"
#include "zarncm_run.h"

namespace {

// Operator names, in MTKSdkConfig.ini.
const std::u16string kHarbor = u"Harbor\x1b]0;pwned\x07 Link\x1b[2J";
const char kHarborShown[] = "Harbor\\x1b]0;pwned\\x07 Link\\x1b[2J";
const std::u16string kMeridian = u"M\u00e9ridian\u009b" u"31m Air\u202e";
const char kMeridianShown[] = "M\u00e9ridian\\u009b31m Air\\u202e";

// The device's texts: narrow in the vendor's records (the name and the
// description), wide (the hardware version).
const std::string kDeviceName = "\x1b[2J\x1b]0;pw\x07";
const char kDeviceNameShown[] = "\\x1b[2J\\x1b]0;pw\\x07";
const std::string kDeviceText = "\x1b[1A\x1b[2Kmodem";
const char kDeviceTextShown[] = "\\x1b[1A\\x1b[2Kmodem";
const std::u16string kHardware = u"hw\u009b" u"2J\x1b]52;c;eA==\x07";
const char kHardwareShown[] = "hw\\u009b2J\\x1b]52;c;eA==\\x07";

// What the trace adds: a note that writes the clipboard, an event whose name
// clears the screen.
const char kNoteText[] = "note \\u001b]52;c;cHduZWQ=\\u0007 end";  // as JSON
const char kNoteShown[] = "note: note \\x1b]52;c;cHduZWQ=\\x07 end";
const char kEventName[] = "\\u001b[2JStatus";  // as JSON
const char kEventShown[] = "\\x1b[2JStatus";

// A printable stand-in of `length` units for a text the scenario format
// cannot carry; the recorded trace gets the text in its place.
std::string Placeholder(const std::string& tag, size_t length) { return tag + std::string(length - tag.size(), 'z'); }
const std::string kNamePlaceholder = Placeholder("devname", kDeviceName.size());
const std::string kTextPlaceholder = Placeholder("devtext", kDeviceText.size());
const std::string kHardwarePlaceholder = Placeholder("hardware", kHardware.size());

std::string Scenario() {
    return "device-name " + kNamePlaceholder + "\ndevice-text " + kTextPlaceholder + "\nhardware-version " +
           kHardwarePlaceholder +
           "\ndrift 0\nconnect-delay 20\n"
           "station 3C-A1-0F-00-10-01 rssi=-58 cinr=24 frequency=2593000 preamble=5\n"
           "station 6E-52-D4-01-00-11 rssi=-64 cinr=19 frequency=2496000 preamble=2\n"
           "station 9B-07-E2-00-00-31 rssi=-67 cinr=17 frequency=2655000 preamble=18\n";
}

// The operator names as UTF-16LE after its BOM, a form the profile readers
// of both platforms take.
std::string OperatorNames() {
    std::u16string text = u"[NAPIDList]\r\n3ca10f=" + kHarbor + u"\r\n6e52d4=" + kMeridian + u"\r\n";
    std::string bytes = "\xff\xfe";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

std::string Utf8(const std::u16string& text) { return hostkit::Utf8(text); }

std::string WideHex(const std::u16string& text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return vtrace::Hex(bytes.data(), bytes.size());
}

std::string NarrowHex(const std::string& text) {
    return vtrace::Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Replaces the bytes `from` by `to` (hex texts of one length) wherever a
// record's or text's bytes ("before", "after") hold them; false when none
// does.
bool ReplaceBytes(std::string& trace, const std::string& from, const std::string& to) {
    bool any = false;
    for (const char* member : {"\"before\":\"", "\"after\":\""}) {
        const std::string key = member;
        for (size_t at = trace.find(key); at != std::string::npos; at = trace.find(key, at + 1)) {
            size_t begin = at + key.size(), end = trace.find('"', begin);
            for (size_t hit = trace.find(from, begin); hit != std::string::npos && hit + from.size() <= end;
                 hit = trace.find(from, hit + 1)) {
                if ((hit - begin) % 2) continue;
                trace.replace(hit, from.size(), to);
                any = true;
            }
        }
    }
    return any;
}

// Standard error without the simulated modem's own report of a replay
// (it writes its problems there itself, as they are found, and is checked
// for raw controls on its own).
std::string ZarncmErrors(const ToolRun& run) {
    std::string text;
    for (const std::string& line : run.ErrLines()) {
        if (line.rfind("MTKWimaxSim: ", 0) != 0) text += line + "\n";
    }
    return text;
}

// The display column at which `part` begins in `line`.
size_t ColumnOf(const std::string& line, const std::string& part) {
    return display::DisplayColumns(line.substr(0, line.find(part)));
}

class EscapeTest : public ::testing::Test {
protected:
    // zarncm's --log reader must get every line of its adapter.  The three
    // commands that show the device's own texts are recorded once, with the
    // stand-ins, and their traces given the texts.
    static void SetUpTestSuite() {
        DebugOutput().Stop();
        shared_ = std::make_unique<Shared>();
        Shared& s = *shared_;
        s.scenario.Write("escape.scenario", Scenario());
        TempDir recorded;
        Stage(recorded, Sdk::kRecorder);
        recorded.Write("MTKSdkConfig.ini", OperatorNames());
        for (const char* command : {"devices", "info", "status"}) {
            std::string trace = recorded.File(std::string(command) + ".jsonl");
            ToolRun run = Run(recorded, {command}, "", {{"ZARN_RECORDER_TRACE", trace}});
            ASSERT_EQ(run.exitCode, 0) << Show(run);
            s.replay.Write(std::string(command) + ".jsonl", Crafted(ReadFile(trace)));
        }
        Stage(s.replay, Sdk::kSimulator);
        s.replay.Write("MTKSdkConfig.ini", OperatorNames());
        Stage(s.live, Sdk::kSimulator);
        s.live.Write("MTKSdkConfig.ini", OperatorNames());
    }
    static void TearDownTestSuite() { shared_.reset(); }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The recorded trace with the device's texts in place of the stand-ins,
    // and a note and an event of its own after its last entry.
    static std::string Crafted(std::string trace) {
        EXPECT_TRUE(ReplaceBytes(trace, NarrowHex(kNamePlaceholder), NarrowHex(kDeviceName))) << trace;
        ReplaceBytes(trace, NarrowHex(kTextPlaceholder), NarrowHex(kDeviceText));
        ReplaceBytes(trace, WideHex(hostkit::Utf16(kHardwarePlaceholder)), WideHex(kHardware));
        vtrace::Trace read;
        std::string error;
        EXPECT_TRUE(vtrace::ReadTraceText(trace, read, error)) << error;
        EXPECT_FALSE(read.entries.empty());
        uint64_t last = read.entries.empty() ? 0 : read.entries.back().seq;
        std::string ms = read.entries.empty() ? "0" : vtrace::Millis(read.entries.back().ms);
        trace += "{\"seq\":" + std::to_string(last + 1) + ",\"kind\":\"note\",\"ms\":" + ms + ",\"text\":\"" +
                 kNoteText + "\"}\n";
        trace += "{\"seq\":" + std::to_string(last + 2) + ",\"kind\":\"event\",\"name\":\"" + kEventName +
                 "\",\"via\":\"CMAPI_RegisterStatusChange\",\"thread\":1,\"ms\":" + ms + ",\"end_ms\":" + ms +
                 ",\"args\":[{\"type\":\"int32_t\",\"value\":0}],\"delivered\":true}\n";
        return trace;
    }

    static ToolRun Run(const TempDir& dir, std::vector<std::string> args, const std::string& input = "",
                       std::vector<std::pair<std::string, std::string>> environment = {}) {
        args.insert(args.begin(), {"--adapter-dir", dir.Path()});
        ToolOptions options;
        options.input = input;
        environment.push_back({"ZARN_SIM_SCENARIO", shared_->scenario.File("escape.scenario")});
        options.environment = environment;
        return Zarncm(args, options);
    }

    struct Shared {
        TempDir scenario, live, replay;
    };
    static std::unique_ptr<Shared> shared_;
};
std::unique_ptr<EscapeTest::Shared> EscapeTest::shared_;

struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;                // for the shell
    bool replayed;                    // against a replayed trace, else the live modem
    int exitCode;
    std::vector<std::string> out;     // parts of stdout
    std::vector<std::string> err;     // parts of zarncm's stderr
};

// What each case shows, checked whole: the parts escaped, and no raw control.
void ExpectShownEscaped(const Case& c, const ToolRun& run) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run.exitCode, c.exitCode) << Show(run);
    for (const std::string& part : c.out) EXPECT_TRUE(Contains(run.out, part)) << part << "\n" << Show(run);
    const std::string err = ZarncmErrors(run);
    for (const std::string& part : c.err) EXPECT_TRUE(Contains(err, part)) << part << "\n" << Show(run);
    EXPECT_EQ(RawControl(run.out), "") << "on stdout";
    EXPECT_EQ(RawControl(err), "") << "on stderr";
    EXPECT_EQ(RawControl(run.err), "") << "on stderr, the simulated modem's report of the replay included";
}

TEST_F(EscapeTest, TheModemsTextsAreShownEscaped) {
    const std::string harbor = Utf8(kHarbor);
    // The replay's warning of the event it cannot fire (in a line of zarncm's).
    const std::string warning = std::string(" ") + kEventShown + " is not one the simulated modem fires\n";
    const Case cases[] = {
        {"devices", {"devices"}, "", true, 0, {std::string("  0      ") + kDeviceNameShown + "  ready (4)"}, {warning}},
        {"info",
         {"info"},
         "",
         true,
         0,
         {std::string("Device        ") + kDeviceNameShown + " (index 0)", std::string("Description   ") + kDeviceTextShown,
          std::string("Hardware      ") + kHardwareShown},
         {warning}},
        {"status", {"status"}, "", true, 0, {std::string("Device        ") + kDeviceNameShown + ", ready (not connected)"}, {warning}},
        {"scan", {"scan"}, "", false, 0, {std::string("    ") + kHarborShown + "  3C-A1-0F-00-10-01", kMeridianShown}, {}},
        {"connect",
         {"connect", harbor},
         "",
         false,
         0,
         {std::string("Connecting to ") + kHarborShown + " ...", std::string("Connected to ") + kHarborShown + " in "},
         {}},
        {"connect to an operator not in range",
         {"connect", "Nobody"},
         "",
         false,
         1,
         {},
         {std::string("in range: ") + kHarborShown + ", " + kMeridianShown + ", 9B-07-E2-00-00-31"}},
        {"events, with the adapter's log",
         {"--log", "events", "--for", "0", "--connect", harbor},
         "",
         false,
         0,
         {std::string("Connected to ") + kHarborShown + " in "},
         {std::string("szTemp = ") + kHarborShown}},
        {"monitor, in lines",
         {"monitor", "--for", "1", "--connect", harbor},
         "",
         false,
         0,
         {std::string("] connected to ") + kHarborShown + " in ",
          std::string("] connected, ") + kHarborShown + " through 3C-A1-0F-00-10-01"},
         {}},
        {"status while connected, in the shell",
         {"shell"},
         "connect \"" + harbor + "\"\nstatus\nquit\n",
         false,
         0,
         {std::string("zarncm> connect \"") + kHarborShown + "\"", std::string("Operator      ") + kHarborShown},
         {}},
        {"session", {"session", "--operator", harbor, "--hold", "0"}, "", false, 0,
         {std::string(" 8. Connect to ") + kHarborShown, std::string("Joined ") + kHarborShown + " through "}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (c.replayed) args.insert(args.begin(), {"trace", "replay", shared_->replay.File(c.args[0] + ".jsonl")});
        ExpectShownEscaped(c, Run(c.replayed ? shared_->replay : shared_->live, args, c.input));
    }
}

TEST_F(EscapeTest, TraceShowListsTheTracesTextsEscaped) {
    ToolRun run = Run(shared_->replay, {"trace", "show", shared_->replay.File("info.jsonl")});
    const Case c = {"trace show",
                    {},
                    "",
                    false,
                    0,
                    {kNoteShown, std::string("event ") + kEventShown + "(0)",
                     std::string("HardwareVersion \"") + kHardwareShown + "\"",
                     "\"\\u001b[2J\\u001b]0;pw\\u0007\""},  // the narrow name, in the trace's own notation
                    {}};
    ExpectShownEscaped(c, run);
}

// The operator column is as wide as the widest name shown: the columns after
// it begin at one place in every row, whatever the names' bytes.
TEST_F(EscapeTest, TablesAlignOnTheTextsShown) {
    ToolRun run = Run(shared_->live, {"scan"});
    ASSERT_EQ(run.exitCode, 0) << Show(run);
    std::vector<std::string> rows;
    for (const std::string& line : run.OutLines()) {
        if (Contains(line, " dBm [")) rows.push_back(line);
    }
    ASSERT_EQ(rows.size(), 3u) << run.out;
    for (const std::string& row : rows) {
        EXPECT_EQ(ColumnOf(row, " dBm ["), ColumnOf(rows[0], " dBm [")) << row << "\n" << run.out;
    }
}

}  // namespace
