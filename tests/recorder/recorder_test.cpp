// The recording vendor SDK in front of the simulated modem and of SDKs that
// lack functions: the adapter and the host cannot tell it is there, and its
// trace holds every call and event with what was handed over either way.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "host_script.h"
#include "vendor_records.h"
#include "vendor_sdk.h"

namespace {

class RecorderTest : public HostFixture {
protected:
    // The session in a directory staged with `sdk`; the modem preset where
    // there is one.  Events are fired only where the simulated modem is.
    std::vector<Observation> Session(const TempDir& dir, Sdk sdk) {
        Load(dir, sdk);
        bool live = sdk == Sdk::kSimulator || sdk == Sdk::kRecorder;
        if (live) PresetModem();
        Events events;
        events.replayed = !live;  // nothing to fire: no callbacks are awaited
        std::vector<Observation> observations = RunSession(events);
        Unload();
        return observations;
    }
};

void ExpectSame(const std::vector<Observation>& actual, const std::vector<Observation>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "step " << expected[i].step;
}

const Observation& StepOf(const std::vector<Observation>& observations, const std::string& step) {
    for (const Observation& o : observations) {
        if (o.step == step) return o;
    }
    static const Observation none;
    ADD_FAILURE() << "no step " << step;
    return none;
}

TEST_F(RecorderTest, ASessionThroughTheRecorderIsTheSessionWithoutIt) {
    TempDir plain, recorded;
    Stage(plain, Sdk::kSimulator);
    Stage(recorded, Sdk::kRecorder);
    std::vector<Observation> expected = Session(plain, Sdk::kSimulator);
    // The session reaches the modem: records come back, events arrive.
    // (the status event without a record reaches no callback).
    EXPECT_EQ(StepOf(expected, "events").events.size(), 4u);
    EXPECT_EQ(StepOf(expected, "network list").result, ZARNWIMAX_OK);
    EXPECT_NE(StepOf(expected, "scan parameters").result, ZARNWIMAX_OK);
    ExpectSame(Session(recorded, Sdk::kRecorder), expected);
}

// The names the simulated modem's call log gives the instance's slots.
std::string SimName(const std::string& traced) {
    static const std::map<std::string, std::string> kSlots = {
        {"IZarnCommonForMTK::Reserved0", "Slot0"}, {"IZarnCommonForMTK::Reserved2", "Slot2"},
        {"IZarnCommonForMTK::Init", "Init"},       {"IZarnCommonForMTK::Uninit", "Uninit"},
        {"IZarnCommonForMTK::Release", "Release"}};
    auto it = kSlots.find(traced);
    return it == kSlots.end() ? traced : it->second;
}

const vtrace::Entry* FirstCall(const vtrace::Trace& trace, const std::string& name) {
    for (const vtrace::Entry& entry : trace.entries) {
        if (entry.kind == vtrace::Entry::kCall && entry.name == name) return &entry;
    }
    ADD_FAILURE() << "no call of " << name << " in the trace";
    return nullptr;
}

template <typename Record>
std::vector<uint8_t> Bytes(const Record& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    return std::vector<uint8_t>(p, p + sizeof record);
}

TEST_F(RecorderTest, TheTraceHoldsEveryCallWithTheRecordsItReadAndWrote) {
    TempDir dir;
    Stage(dir, Sdk::kRecorder);
    Load(dir, Sdk::kRecorder);
    PresetModem();
    sim.SimClearCalls();
    RunSession(Events{});
    std::vector<uint64_t> threads;
    std::vector<std::string> calls = sim.Calls();
    std::vector<uint8_t> request = sim.Received("CMAPI_ConnectToNetwork");
    std::vector<uint8_t> custom = sim.Received("CMAPI_WriteCustomData");
    std::vector<uint8_t> eap = sim.Received("CMAPI_SetEAPParameters");
    Unload();  // the recorder too: its trace is complete

    vtrace::Trace trace = ReadTraceOrFail(RecorderTrace(dir));
    ASSERT_NE(trace.Header(), nullptr);
    EXPECT_EQ(trace.Header()->version, vtrace::kFormatVersion);
    EXPECT_EQ(trace.Header()->lacking, std::vector<std::string>{});
    EXPECT_EQ(trace.Header()->pointerBits, static_cast<int>(sizeof(void*) * 8));

    // Every call the modem received, in its order, and nothing else.
    std::vector<std::string> traced, received;
    for (const vtrace::Entry& entry : trace.entries) {
        if (entry.kind == vtrace::Entry::kCall) traced.push_back(SimName(entry.name));
    }
    for (const std::string& call : calls) received.push_back(call.substr(0, call.find('(')));
    EXPECT_EQ(traced, received);

    const vtrace::Entry* list = FirstCall(trace, "CMAPI_GetNetworkList");
    ASSERT_TRUE(list && list->args.size() == 3);
    EXPECT_EQ(list->args[1].size, sizeof(VendorNetworkList));
    EXPECT_EQ(list->args[1].type, "VendorNetworkList*");
    EXPECT_EQ(list->args[1].name, "list");
    EXPECT_EQ(list->args[1].before, std::vector<uint8_t>(sizeof(VendorNetworkList), 0));  // zero-filled by the adapter
    ASSERT_TRUE(list->args[1].hasAfter);
    EXPECT_EQ(list->args[1].after[0], 2);  // BsNumber as preset
    EXPECT_EQ(list->args[2].number, static_cast<int64_t>(sizeof(VendorNetworkList)));

    const vtrace::Entry* devices = FirstCall(trace, "CMAPI_GetDeviceList");
    ASSERT_TRUE(devices && devices->args.size() == 3);
    EXPECT_EQ(static_cast<int64_t>(devices->args[0].size), devices->args[1].number);  // the buffer's given size
    EXPECT_EQ(devices->args[0].after.size(), devices->args[0].size);
    EXPECT_EQ(devices->args[2].size, 4u);

    const vtrace::Entry* connect = FirstCall(trace, "CMAPI_ConnectToNetwork");
    ASSERT_TRUE(connect && connect->args.size() == 2);
    EXPECT_EQ(connect->args[1].before, request);
    EXPECT_FALSE(connect->args[1].hasAfter);  // a const record is only read

    const vtrace::Entry* parameters = FirstCall(trace, "CMAPI_SetEAPParameters");
    ASSERT_TRUE(parameters && parameters->args.size() == 2);
    EXPECT_EQ(parameters->args[1].before, eap);
    EXPECT_EQ(parameters->args[1].size, sizeof(VendorEapParameters));

    const vtrace::Entry* data = FirstCall(trace, "CMAPI_WriteCustomData");
    ASSERT_TRUE(data && data->args.size() == 4);
    EXPECT_EQ(data->args[2].before, custom);
    EXPECT_EQ(data->args[2].size, CUSTOM_DATA_SIZE);

    const vtrace::Entry* image = FirstCall(trace, "CMAPI_DownloadImage");
    ASSERT_TRUE(image && image->args.size() == 2);
    EXPECT_EQ(image->args[1].kind, vtrace::Arg::kText);
    const char path[] = "/images/modem-2.4.2.bin";
    EXPECT_EQ(image->args[1].before, std::vector<uint8_t>(path, path + sizeof path));

    const vtrace::Entry* create = FirstCall(trace, "ZarnCreateInterface");
    ASSERT_TRUE(create);
    EXPECT_EQ(create->resultKind, vtrace::Entry::kInstanceResult);
    const vtrace::Entry* init = FirstCall(trace, "IZarnCommonForMTK::Init");
    ASSERT_TRUE(init);
    EXPECT_EQ(init->instance, static_cast<uint64_t>(create->result));
    EXPECT_EQ(init->result, 1);
}

TEST_F(RecorderTest, EventsReachTheHostOnTheModemsThreadAndAreTraced) {
    TempDir dir;
    Stage(dir, Sdk::kRecorder);
    Load(dir, Sdk::kRecorder);
    PresetModem();
    const Observation fired = StepOf(RunSession(Events{}), "events");
    Unload();

    vtrace::Trace trace = ReadTraceOrFail(RecorderTrace(dir));
    struct Expected {
        const char* name;
        uint32_t device;
        bool withRecord;
        std::vector<uint8_t> record;
    };
    const Expected expected[] = {
        {"StatusChange", 0, true, {3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}},
        {"StatusChange", 0, false, {}},
        {"DeviceChange", 2, true, {1, 0, 0, 0}},
        {"NetworkConnect", 0x105, false, {}},
        {"NetworkDisconnect", 0, false, {}},
    };
    std::vector<const vtrace::Entry*> events;
    for (const vtrace::Entry& entry : trace.entries) {
        if (entry.kind == vtrace::Entry::kEvent) events.push_back(&entry);
    }
    // The event fired after unsubscribing never reached the recorder: the
    // registration with a null relay was forwarded.
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        const vtrace::Entry& event = *events[i];
        SCOPED_TRACE(event.name);
        EXPECT_EQ(event.name, expected[i].name);
        EXPECT_TRUE(event.delivered);
        EXPECT_NE(event.thread, OsThreadId());
        ASSERT_FALSE(event.args.empty());
        EXPECT_EQ(event.args[0].number, expected[i].device);
        bool network = event.args.size() == 1;
        if (!network) {
            EXPECT_EQ(event.args[1].kind, expected[i].withRecord ? vtrace::Arg::kRecord : vtrace::Arg::kNull);
            EXPECT_EQ(event.args[1].before, expected[i].record);
        }
    }
    // Each callback ran on the thread the modem relayed its event on.
    ASSERT_EQ(fired.threads.size(), fired.events.size());
    for (uint64_t thread : fired.threads) {
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const vtrace::Entry* e) { return e->thread == thread; }))
            << "callback on thread " << thread;
    }
    // The network relays' state reads are traced inside their events.
    const vtrace::Entry* connect = events[3];
    const vtrace::Entry* read = nullptr;
    for (const vtrace::Entry& entry : trace.entries) {
        if (entry.kind == vtrace::Entry::kCall && entry.inEvent == connect->seq) read = &entry;
    }
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name, "CMAPI_GetDeviceStatusEx");
    EXPECT_EQ(read->args[0].number, 0x105);
    EXPECT_EQ(read->thread, connect->thread);
}

TEST_F(RecorderTest, ATargetThatLacksFunctionsLooksToTheAdapterAsLackingThem) {
    struct Case {
        const char* what;
        Sdk recorder;
        Sdk direct;
        bool listed;  // the target could be read
    };
    const Case cases[] = {
        {"a target with a few functions", Sdk::kRecorderOfPartial, Sdk::kPartial, true},
        {"no target file", Sdk::kRecorderAlone, Sdk::kEmpty, false},
        {"a target file that is no library", Sdk::kRecorderOfGarbage, Sdk::kEmpty, false},
    };
    const std::vector<std::string> partial = {"ZarnCreateInterface", "CMAPI_GetVersion", "CMAPI_Open", "CMAPI_Close"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir direct, recorded;
        Stage(direct, c.direct);
        Stage(recorded, c.recorder);
        std::vector<Observation> expected = Session(direct, c.direct);
        std::vector<Observation> actual = Session(recorded, c.recorder);
        ExpectSame(actual, expected);

        // The recorder's own exports are missing for what the target lacks.
        hostkit::Library library(recorded.File(hostkit::kVendorFile));
        ASSERT_TRUE(library.IsOpen()) << library.Error();
        std::vector<std::string> lacking;
#define CHECK_EXPORT(function, result, parameters)                                                   \
    {                                                                                              \
        bool has = c.listed && std::count(partial.begin(), partial.end(), #function) != 0;         \
        EXPECT_EQ(library.Symbol(#function) != nullptr, has) << #function;                         \
        if (!has) lacking.push_back(#function);                                                    \
    }
        ZARN_VENDOR_FUNCTIONS(CHECK_EXPORT)
#undef CHECK_EXPORT
        library.Close();

        vtrace::Trace trace = ReadTraceOrFail(RecorderTrace(recorded));
        ASSERT_NE(trace.Header(), nullptr);
        EXPECT_EQ(trace.Header()->lacking, lacking);
        std::string notes;
        for (const vtrace::Entry& entry : trace.entries) {
            if (entry.kind == vtrace::Entry::kNote) notes += entry.text + "\n";
        }
        EXPECT_NE(notes.find(c.listed ? "lacks CMAPI_GetDeviceList" : "cannot load the target SDK"), std::string::npos)
            << notes;
    }
}

TEST_F(RecorderTest, ATraceThatCannotBeWrittenLeavesTheCallsAsTheyAre) {
    TempDir plain, recorded;
    Stage(plain, Sdk::kSimulator);
    Stage(recorded, Sdk::kRecorder, "Trace=" + recorded.File("no-such-directory") + "/trace.jsonl\n");
    std::vector<Observation> expected = Session(plain, Sdk::kSimulator);
    ExpectSame(Session(recorded, Sdk::kRecorder), expected);
    EXPECT_FALSE(std::filesystem::exists(recorded.File("no-such-directory")));
}

// The lines of a file.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(RecorderTest, TheTraceStaysWithinItsFilesAndKeepsTheFirst) {
    TempDir dir;
    const uint64_t kMax = 8192;
    Stage(dir, Sdk::kRecorder, "MaxFileBytes=8192\nKeepFiles=3\n");
    Load(dir, Sdk::kRecorder);
    PresetModem();
    RunSession(Events{});
    Unload();

    std::map<int, std::string> files;  // number -> path
    for (const auto& item : std::filesystem::directory_iterator(dir.Path())) {
        std::string name = item.path().filename().string();
        if (name == "trace.jsonl") files[1] = item.path().string();
        int number = 0;
        if (std::sscanf(name.c_str(), "trace.%d.jsonl", &number) == 1) files[number] = item.path().string();
    }
    // The first file and the newest two after it; the ones between are gone.
    ASSERT_EQ(files.size(), 3u);
    int last = files.rbegin()->first;
    EXPECT_GE(last, 4);
    EXPECT_TRUE(files.count(1) && files.count(last) && files.count(last - 1));

    std::string all;
    uint64_t previous = 0;
    for (const auto& file : files) {
        std::vector<std::string> lines = Lines(file.second);
        ASSERT_GE(lines.size(), 2u) << file.second;
        // Each file begins with a header of its own, and is no larger than
        // the bound unless one entry alone is larger.
        vtrace::Trace one;
        std::string error;
        std::ifstream in(file.second, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(vtrace::ReadTraceText(text, one, error)) << error;
        EXPECT_EQ(one.Header()->file, file.first);
        EXPECT_TRUE(text.size() <= kMax || lines.size() == 2) << file.second << ": " << text.size() << " bytes";
        for (const vtrace::Entry& entry : one.entries) {
            EXPECT_GT(entry.seq, previous);
            previous = entry.seq;
        }
        all += text;
    }
    vtrace::Trace joined;
    std::string error;
    ASSERT_TRUE(vtrace::ReadTraceText(all, joined, error)) << error;
    EXPECT_EQ(joined.entries.front().seq, 1u);  // the session's start is kept
    EXPECT_EQ(joined.entries.back().kind, vtrace::Entry::kEnd);
}

}  // namespace
