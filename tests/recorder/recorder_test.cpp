// The recording vendor SDK in front of the simulated modem and of SDKs that
// lack functions: the adapter and the host cannot tell it is there, and its
// trace holds every call and event with what was handed over either way.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "host_script.h"
#include "vendor_records.h"
#include "vendor_sdk.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Fixture whose one helper runs a whole session beside a chosen SDK and hands back what the host
// observed, so that two ways of staging can be compared step by step.
class RecorderTest : public HostFixture {
protected:
    // The session in a directory staged with `sdk`; the modem preset where
    // there is one.  Events are fired only where the simulated modem is.
    std::vector<Observation> Session(const TempDir& dir, Sdk sdk) {
        // Load comes before the preset and Unload after the session. RecorderTrace(dir) is read by
        // the tests only once Session has returned, because the trace is complete only when the
        // recorder has been unloaded.
        Load(dir, sdk);
        // Only these two stagings have the simulated modem behind them. The partial, empty and
        // garbage ones have nothing to preset and nothing that could fire an event.
        bool live = sdk == Sdk::kSimulator || sdk == Sdk::kRecorder;
        if (live) PresetModem();
        Events events;
        events.replayed = !live;  // nothing to fire: no callbacks are awaited
        std::vector<Observation> observations = RunSession(events);
        Unload();
        return observations;
    }
};

// The fatal size check ends only this helper, not the calling test. It keeps the loop from
// indexing past the shorter vector when the sessions differ in length.
void ExpectSame(const std::vector<Observation>& actual, const std::vector<Observation>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "step " << expected[i].step;
}

// Returns a reference into the vector passed in, so the vector must outlive the use of the result.
// A caller that passes a temporary has to copy the observation in the same statement.
const Observation& StepOf(const std::vector<Observation>& observations, const std::string& step) {
    for (const Observation& o : observations) {
        if (o.step == step) return o;
    }
    // Static, so the reference stays valid after the return. The failure recorded below is not
    // fatal, and the caller goes on with this empty observation.
    static const Observation none;
    ADD_FAILURE() << "no step " << step;
    return none;
}

TEST_F(RecorderTest, ASessionThroughTheRecorderIsTheSessionWithoutIt) {
    TempDir plain, recorded;
    Stage(plain, Sdk::kSimulator);
    Stage(recorded, Sdk::kRecorder);
    // The direct session runs first and serves as the reference. The checks that follow prove it
    // did real work, since two sessions that both failed at every step would also be equal.
    std::vector<Observation> expected = Session(plain, Sdk::kSimulator);
    // The session reaches the modem: records come back, events arrive.
    // (the status event without a record reaches no callback).
    EXPECT_EQ(StepOf(expected, "events").events.size(), 4u);
    EXPECT_EQ(StepOf(expected, "network list").result, ZARNWIMAX_OK);
    // One step is expected to fail, so the comparison also covers an error code passed back
    // through the recorder.
    EXPECT_NE(StepOf(expected, "scan parameters").result, ZARNWIMAX_OK);
    ExpectSame(Session(recorded, Sdk::kRecorder), expected);
}

// The names the simulated modem's call log gives the instance's slots.
std::string SimName(const std::string& traced) {
    // Only the instance's slots are named differently on the two sides. A name that is not in the
    // map, such as "CMAPI_Open", is returned unchanged.
    static const std::map<std::string, std::string> kSlots = {
        {"IZarnCommonForMTK::Reserved0", "Slot0"}, {"IZarnCommonForMTK::Reserved2", "Slot2"},
        {"IZarnCommonForMTK::Init", "Init"},       {"IZarnCommonForMTK::Uninit", "Uninit"},
        {"IZarnCommonForMTK::Release", "Release"}};
    auto it = kSlots.find(traced);
    return it == kSlots.end() ? traced : it->second;
}

// Finds the earliest call in trace order. The result points into the trace, which must outlive it.
// A missing call gives null and a recorded failure, so callers assert on the pointer before they
// look at its arguments.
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
    // The trace is compared below with the modem's whole call log, so the log is emptied right
    // before the session.
    sim.SimClearCalls();
    RunSession(Events{});
    std::vector<uint64_t> threads;
    // The modem's own view of the calls and records is copied before Unload. It is the independent
    // side against which the trace is checked afterwards.
    std::vector<std::string> calls = sim.Calls();
    std::vector<uint8_t> request = sim.Received("CMAPI_ConnectToNetwork");
    std::vector<uint8_t> custom = sim.Received("CMAPI_WriteCustomData");
    std::vector<uint8_t> eap = sim.Received("CMAPI_SetEAPParameters");
    Unload();  // the recorder too: its trace is complete

    vtrace::Trace trace = ReadTraceOrFail(RecorderTrace(dir));
    ASSERT_NE(trace.Header(), nullptr);
    EXPECT_EQ(trace.Header()->version, vtrace::kFormatVersion);
    // The simulator provides the full set of functions, so nothing may be listed as lacking.
    EXPECT_EQ(trace.Header()->lacking, std::vector<std::string>{});
    EXPECT_EQ(trace.Header()->pointerBits, static_cast<int>(sizeof(void*) * 8));

    // Every call the modem received, in its order, and nothing else.
    std::vector<std::string> traced, received;
    // Events, notes and the end entry are passed over, as they have no counterpart in the modem's
    // call log.
    for (const vtrace::Entry& entry : trace.entries) {
        if (entry.kind == vtrace::Entry::kCall) traced.push_back(SimName(entry.name));
    }
    // A log entry is cut at its opening parenthesis: "CMAPI_Open(...)" becomes "CMAPI_Open". An
    // entry without one is kept whole, since find then returns npos and substr takes everything.
    for (const std::string& call : calls) received.push_back(call.substr(0, call.find('(')));
    EXPECT_EQ(traced, received);

    const vtrace::Entry* list = FirstCall(trace, "CMAPI_GetNetworkList");
    // The count is asserted along with the pointer because the lines below index the arguments
    // directly.
    ASSERT_TRUE(list && list->args.size() == 3);
    EXPECT_EQ(list->args[1].size, sizeof(VendorNetworkList));
    EXPECT_EQ(list->args[1].type, "VendorNetworkList*");
    EXPECT_EQ(list->args[1].name, "list");
    EXPECT_EQ(list->args[1].before, std::vector<uint8_t>(sizeof(VendorNetworkList), 0));  // zero-filled by the adapter
    ASSERT_TRUE(list->args[1].hasAfter);
    EXPECT_EQ(list->args[1].after[0], 2);  // BsNumber as preset
    // The size argument and the traced extent of the record must agree, as the former tells the
    // SDK how much it may write.
    EXPECT_EQ(list->args[2].number, static_cast<int64_t>(sizeof(VendorNetworkList)));

    const vtrace::Entry* devices = FirstCall(trace, "CMAPI_GetDeviceList");
    ASSERT_TRUE(devices && devices->args.size() == 3);
    EXPECT_EQ(static_cast<int64_t>(devices->args[0].size), devices->args[1].number);  // the buffer's given size
    EXPECT_EQ(devices->args[0].after.size(), devices->args[0].size);
    EXPECT_EQ(devices->args[2].size, 4u);

    const vtrace::Entry* connect = FirstCall(trace, "CMAPI_ConnectToNetwork");
    ASSERT_TRUE(connect && connect->args.size() == 2);
    // The bytes traced on the recorder's side must be the bytes that arrived at the modem, which
    // shows that the request passed through unaltered.
    EXPECT_EQ(connect->args[1].before, request);
    EXPECT_FALSE(connect->args[1].hasAfter);  // a const record is only read

    // The parameters as handed over, but for the secret text: zeros in the
    // trace, and the range named.
    const vtrace::Entry* parameters = FirstCall(trace, "CMAPI_SetEAPParameters");
    ASSERT_TRUE(parameters && parameters->args.size() == 2);
    EXPECT_EQ(parameters->args[1].size, sizeof(VendorEapParameters));
    EXPECT_EQ(parameters->args[1].redacted.offset, offsetof(VendorEapParameters, EapText7));
    EXPECT_EQ(parameters->args[1].redacted.length, sizeof(VendorEapParameters::EapText7));
    std::vector<uint8_t> withoutSecret = eap;
    // Fatal, because the fill below writes at a fixed offset and needs the whole record to be
    // there.
    ASSERT_EQ(withoutSecret.size(), sizeof(VendorEapParameters));
    // Builds the expected trace from what the modem received by zeroing just the secret's range.
    // The comparison then also shows that the bytes around the range were traced as they were.
    std::fill_n(withoutSecret.begin() + offsetof(VendorEapParameters, EapText7), sizeof(VendorEapParameters::EapText7), 0);
    // If the secret were all zeros already, the comparison below would hold even with no redaction
    // at all.
    EXPECT_NE(withoutSecret, eap) << "the session hands over a secret";
    EXPECT_EQ(parameters->args[1].before, withoutSecret);

    const vtrace::Entry* data = FirstCall(trace, "CMAPI_WriteCustomData");
    ASSERT_TRUE(data && data->args.size() == 4);
    EXPECT_EQ(data->args[2].before, custom);
    EXPECT_EQ(data->args[2].size, CUSTOM_DATA_SIZE);

    const vtrace::Entry* image = FirstCall(trace, "CMAPI_DownloadImage");
    ASSERT_TRUE(image && image->args.size() == 2);
    EXPECT_EQ(image->args[1].kind, vtrace::Arg::kText);
    const char path[] = "/images/modem-2.4.2.bin";
    // sizeof counts the terminating zero, so the traced text must include it: 23 characters and
    // the zero make 24 bytes.
    EXPECT_EQ(image->args[1].before, std::vector<uint8_t>(path, path + sizeof path));

    const vtrace::Entry* create = FirstCall(trace, "ZarnCreateInterface");
    ASSERT_TRUE(create);
    EXPECT_EQ(create->resultKind, vtrace::Entry::kInstanceResult);
    const vtrace::Entry* init = FirstCall(trace, "IZarnCommonForMTK::Init");
    ASSERT_TRUE(init);
    // The result traced for the creating call is the number that later calls on that instance
    // carry, which is how a reader of the trace links a method call to its object.
    EXPECT_EQ(init->instance, static_cast<uint64_t>(create->result));
    EXPECT_EQ(init->result, 1);
}

// The authentication secret reaches the modem, and nowhere in the trace
// files: neither as text nor as the hexadecimal of its bytes.
TEST_F(RecorderTest, TheAuthenticationSecretNeverReachesTheTrace) {
    TempDir dir;
    Stage(dir, Sdk::kRecorder);
    Load(dir, Sdk::kRecorder);
    PresetModem();
    RunSession(Events{});
    // Fetched to prove that the secret really was handed over. Without that, its absence from the
    // trace would show nothing.
    std::vector<uint8_t> eap = sim.Received("CMAPI_SetEAPParameters");
    Unload();

    std::string secretHex;
    // Building the string from the pointer stops at the terminator, so the search text holds only
    // the characters themselves and matches whatever follows them in the record.
    for (char16_t c : std::u16string(kSecretEapText)) {
        const char digits[] = "0123456789abcdef";
        // The low byte comes first, as UTF-16 text lies in memory on a little-endian machine. 'A'
        // (0x0041) gives "4100".
        for (uint8_t byte : {static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)}) {
            secretHex += digits[byte >> 4];
            secretHex += digits[byte & 15];
        }
    }
    ASSERT_GE(eap.size(), sizeof(VendorEapParameters));
    // sizeof takes in the terminator too, so the modem must have received the text with its end.
    EXPECT_EQ(std::memcmp(eap.data() + offsetof(VendorEapParameters, EapText7), kSecretEapText, sizeof kSecretEapText), 0)
        << "the modem received the secret";
    size_t files = 0;
    // The whole directory is searched rather than one known path, so that a trace continued in
    // further files is covered as well.
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::u8path(dir.Path()))) {
        if (file.path().extension() != ".jsonl") continue;
        ++files;
        std::ifstream in(file.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Lower case on both sides lets the search find hexadecimal digits written in capitals.
        // The parameter is an unsigned char because tolower is undefined for negative values other
        // than EOF.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_EQ(text.find(secretHex), std::string::npos) << file.path();
        EXPECT_EQ(text.find("s3cret"), std::string::npos) << file.path();
    }
    // With no trace file present, the loop would have checked nothing and the test would pass.
    EXPECT_GT(files, 0u);
}

TEST_F(RecorderTest, EventsReachTheHostOnTheModemsThreadAndAreTraced) {
    TempDir dir;
    Stage(dir, Sdk::kRecorder);
    Load(dir, Sdk::kRecorder);
    PresetModem();
    // Copied rather than bound to a reference: StepOf returns a reference into the vector that
    // RunSession returned, and that temporary is gone at the end of this statement.
    const Observation fired = StepOf(RunSession(Events{}), "events");
    Unload();

    vtrace::Trace trace = ReadTraceOrFail(RecorderTrace(dir));
    // For the status and device events, withRecord tells a record from a null pointer. The network
    // events carry the device alone, and there the flag and the bytes are not compared.
    struct Expected {
        const char* name;
        uint32_t device;
        bool withRecord;
        std::vector<uint8_t> record;
    };
    // In firing order. There are five entries although the host observes four callbacks: the
    // status event with a null record is traced but reaches no callback.
    const Expected expected[] = {
        {"StatusChange", 0, true, {3, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}},
        {"StatusChange", 0, false, {}},
        {"DeviceChange", 2, true, {1, 0, 0, 0}},
        {"NetworkConnect", 0x105, false, {}},
        {"NetworkDisconnect", 0, false, {}},
    };
    // Pointers into trace.entries, valid as long as the trace is neither changed nor destroyed.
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
        // OsThreadId() is the test's own thread here, so an event relayed on the thread that
        // drives the session would fail.
        EXPECT_NE(event.thread, OsThreadId());
        ASSERT_FALSE(event.args.empty());
        EXPECT_EQ(event.args[0].number, expected[i].device);
        // Told by the argument count: a network event has only the device, so there is no second
        // argument to look at.
        bool network = event.args.size() == 1;
        if (!network) {
            EXPECT_EQ(event.args[1].kind, expected[i].withRecord ? vtrace::Arg::kRecord : vtrace::Arg::kNull);
            EXPECT_EQ(event.args[1].before, expected[i].record);
        }
    }
    // Each callback ran on the thread the modem relayed its event on.
    ASSERT_EQ(fired.threads.size(), fired.events.size());
    // The fired events are not matched one to one with the traced ones, as one of those has no
    // callback. It is enough that the thread of each callback is among the threads of the traced
    // events.
    for (uint64_t thread : fired.threads) {
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const vtrace::Entry* e) { return e->thread == thread; }))
            << "callback on thread " << thread;
    }
    // The network relays' state reads are traced inside their events.
    const vtrace::Entry* connect = events[3];
    const vtrace::Entry* read = nullptr;
    for (const vtrace::Entry& entry : trace.entries) {
        // inEvent holds the sequence number of the event during which a call was made. If several
        // calls match, the last one is kept.
        if (entry.kind == vtrace::Entry::kCall && entry.inEvent == connect->seq) read = &entry;
    }
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->name, "CMAPI_GetDeviceStatusEx");
    EXPECT_EQ(read->args[0].number, 0x105);
    // The read runs inside the relay, so it has to be on the very thread that delivered the event.
    EXPECT_EQ(read->thread, connect->thread);
}

TEST_F(RecorderTest, ATargetThatLacksFunctionsLooksToTheAdapterAsLackingThem) {
    // Pairs a recorder staging with the direct staging it must be indistinguishable from. A target
    // that is absent or unreadable has to look like an SDK without any function.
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
    // What the partial SDK exports. It has to be kept in step with that library, because each
    // function not named here is expected to be missing.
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
        // Filled in the order of ZARN_VENDOR_FUNCTIONS and later compared as a vector, so the
        // trace header must list the lacking functions in that same order.
        std::vector<std::string> lacking;
#define CHECK_EXPORT(function, result, parameters)                                                   \
    {                                                                                              \
        bool has = c.listed && std::count(partial.begin(), partial.end(), #function) != 0;         \
        EXPECT_EQ(library.Symbol(#function) != nullptr, has) << #function;                         \
        if (!has) lacking.push_back(#function);                                                    \
    }
        // Expands the block above once for each vendor function, so a function added to the list
        // is checked here without further edits.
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
        // A target that was read is noted function by function, while one that could not be loaded
        // is noted as a whole.
        EXPECT_NE(notes.find(c.listed ? "lacks CMAPI_GetDeviceList" : "cannot load the target SDK"), std::string::npos)
            << notes;
    }
}

#if defined(_WIN32)
// Reads the bytes unchanged, in binary mode. A file that cannot be opened gives an empty string.
std::string FileText(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Counts lines, not occurrences: a line that holds the part twice counts once.
size_t Count(const std::vector<std::string>& lines, const std::string& part) {
    return static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// Where the parts of a 32-bit library file's export table lie in the file.
struct ExportLayout {
    size_t nt = 0, sections = 0, exportSection = 0;  // the section header that holds the table
    size_t directory = 0;                            // IMAGE_EXPORT_DIRECTORY
    size_t names = 0;                                // the names' addresses
    size_t ordinals = 0;                             // the names' ordinals
};

// Follows the headers to the export directory and turns its addresses into file offsets. Nothing
// is checked against the image's size, so it must be given an intact 32-bit library. Returns false
// when there are no names or when a table lies in no section.
bool Layout(const std::string& image, ExportLayout& layout) {
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, image.data(), sizeof dos);
    layout.nt = static_cast<size_t>(dos.e_lfanew);
    IMAGE_NT_HEADERS32 headers;
    std::memcpy(&headers, image.data() + layout.nt, sizeof headers);
    // The section headers follow the optional header, whose length the file itself states. With
    // the usual 224 bytes they begin 24 + 224 = 248 bytes after the PE header.
    layout.sections = layout.nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + headers.FileHeader.SizeOfOptionalHeader;
    // Maps a loaded address to a file offset through the section that contains it. With a section
    // at address 0x1000 and file offset 0x400, 0x1010 becomes 0x410. The optional index receives
    // the offset of that section's header, for the patches that alter it.
    auto offsetOf = [&](DWORD rva, size_t& offset, size_t* index) {
        for (size_t i = 0; i < headers.FileHeader.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            std::memcpy(&section, image.data() + layout.sections + i * sizeof section, sizeof section);
            // The distance from the section's start is compared with its size. Adding start and
            // size instead could overflow 32 bits.
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < section.SizeOfRawData) {
                offset = rva - section.VirtualAddress + section.PointerToRawData;
                if (index) *index = layout.sections + i * sizeof section;
                return true;
            }
        }
        return false;
    };
    IMAGE_EXPORT_DIRECTORY exports;
    DWORD rva = headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress;
    if (!offsetOf(rva, layout.directory, &layout.exportSection)) return false;
    std::memcpy(&exports, image.data() + layout.directory, sizeof exports);
    return exports.NumberOfNames > 0 && offsetOf(exports.AddressOfNames, layout.names, nullptr) &&
           offsetOf(exports.AddressOfNameOrdinals, layout.ordinals, nullptr);
}

// Both writers overwrite bytes in place in the machine's byte order, which on Windows is also the
// file format's. The offset must leave room for the value within the image.
void Put32(std::string& image, size_t offset, uint32_t value) { std::memcpy(&image[offset], &value, sizeof value); }
void Put16(std::string& image, size_t offset, uint16_t value) { std::memcpy(&image[offset], &value, sizeof value); }

// The handles this process holds to threads that have ended, as the system
// lists them.
size_t HandlesToEndedThreads() {
    struct Entry {
        USHORT process, creatorBackTrace;
        UCHAR type, attributes;
        USHORT handle;
        PVOID object;
        ULONG access;
    };
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll"), "NtQuerySystemInformation")));
    // A thread handle of the test's own tells which type the threads' are.
    HANDLE known = OpenThread(THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId());
    std::vector<char> buffer(1 << 20);
    ULONG needed = 0;
    const ULONG kSystemHandleInformation = 16;
    LONG status;
    // The size needed is not known beforehand and can change between calls, so the buffer doubles
    // from 1 MiB until the list fits. Any other status ends the loop and is checked below.
    while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) ==
           static_cast<LONG>(0xC0000004)) {  // STATUS_INFO_LENGTH_MISMATCH
        buffer.resize(buffer.size() * 2);
    }
    // From here on the handle serves only as a number to look up in the snapshot. Its entry adds
    // nothing to the result either, since the exit code query fails on a closed handle.
    CloseHandle(known);
    EXPECT_EQ(status, 0);
    ULONG count = 0;
    std::memcpy(&count, buffer.data(), sizeof count);
    // The entries start at pointer alignment, so the 4-byte count is followed by padding in a
    // 64-bit process: they begin at byte 8 there and at byte 4 in a 32-bit one.
    const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(ULONG_PTR));
    // Process and handle are 16 bits wide in these entries, so both sides of the comparisons are
    // cut to that width.
    const USHORT self = static_cast<USHORT>(GetCurrentProcessId());
    int type = -1;
    for (ULONG i = 0; i < count; ++i) {
        if (entries[i].process == self && entries[i].handle == static_cast<USHORT>(reinterpret_cast<uintptr_t>(known))) {
            type = entries[i].type;
        }
    }
    EXPECT_NE(type, -1) << "the test's own thread handle is not listed";
    size_t ended = 0;
    for (ULONG i = 0; i < count; ++i) {
        // The handle values of other processes mean nothing here, and handles of other types have
        // no exit code to ask for.
        if (entries[i].process != self || entries[i].type != type) continue;
        DWORD code = 0;
        HANDLE thread = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(entries[i].handle));
        // Adds 1 if the query succeeds and the thread has an exit code other than the one reported
        // while it runs.
        ended += GetExitCodeThread(thread, &code) && code != STILL_ACTIVE;
    }
    return ended;
}
#endif

// A target whose export table does not lie whole in its file is one that
// lacks every function: the recorder reads no byte outside the file (on
// 32-bit Windows a count times four used to wrap around), reports it once,
// and the adapter sees what it sees beside an SDK without any function.
TEST_F(RecorderTest, ATargetWhoseExportTableDoesNotParseIsRefusedAsLackingEverything) {
#if !defined(_WIN32)
    GTEST_SKIP() << "on Linux the system's loader reads the target; the recorder reads no export table";
#else
    using Patch = std::function<void(std::string&, const ExportLayout&)>;
    struct Case {
        const char* what;
        Patch patch;
    };
    const size_t kNumberOfFunctions = offsetof(IMAGE_EXPORT_DIRECTORY, NumberOfFunctions);
    const size_t kNumberOfNames = offsetof(IMAGE_EXPORT_DIRECTORY, NumberOfNames);
    const size_t kAddressOfFunctions = offsetof(IMAGE_EXPORT_DIRECTORY, AddressOfFunctions);
    const size_t kAddressOfNames = offsetof(IMAGE_EXPORT_DIRECTORY, AddressOfNames);
    const size_t kAddressOfOrdinals = offsetof(IMAGE_EXPORT_DIRECTORY, AddressOfNameOrdinals);
    // The export table is entry 0 of the data directories and its address is the entry's first
    // field, so a write at this offset replaces the export directory's address.
    const size_t kExportDirectory = offsetof(IMAGE_NT_HEADERS32, OptionalHeader.DataDirectory);
    // Each case damages a copy of an intact file in one respect, and the offsets come from the
    // undamaged original. The last one leaves six bytes of the names' table: one whole address and
    // half of the next.
    const Case cases[] = {
        {"0x40000001 names (four bytes each: 4 in 32 bits)",
         [&](std::string& f, const ExportLayout& l) { Put32(f, l.directory + kNumberOfNames, 0x40000001); }},
        {"0xFFFFFFFF names and functions",
         [&](std::string& f, const ExportLayout& l) {
             // Both counts are raised together, so that a mere check for more names than functions
             // would not refuse the file.
             Put32(f, l.directory + kNumberOfNames, 0xFFFFFFFF);
             Put32(f, l.directory + kNumberOfFunctions, 0xFFFFFFFF);
         }},
        {"0x40000001 functions",
         [&](std::string& f, const ExportLayout& l) { Put32(f, l.directory + kNumberOfFunctions, 0x40000001); }},
        {"more names than functions",
         [&](std::string& f, const ExportLayout& l) { Put32(f, l.directory + kNumberOfFunctions, 1); }},
        {"the names' addresses past the file's end",
         [&](std::string& f, const ExportLayout& l) { Put32(f, l.directory + kAddressOfNames, 0xFFFFFFF0); }},
        {"the ordinals past the file's end",
         [&](std::string& f, const ExportLayout& l) { Put32(f, l.directory + kAddressOfOrdinals, 0xFFFFFFF0); }},
        {"the functions past the file's end",
         [&](std::string& f, const ExportLayout& l) { Put32(f, l.directory + kAddressOfFunctions, 0x7FFFFFFF); }},
        {"a name's address past the file's end",
         [&](std::string& f, const ExportLayout& l) { Put32(f, l.names, 0xFFFFFFFF); }},
        {"an ordinal with no function", [&](std::string& f, const ExportLayout& l) { Put16(f, l.ordinals, 0xFFFF); }},
        {"the export directory past the file's end",
         [&](std::string& f, const ExportLayout& l) { Put32(f, l.nt + kExportDirectory, 0xFFFFFF00); }},
        {"the PE header past the file's end",
         [&](std::string& f, const ExportLayout&) { Put32(f, offsetof(IMAGE_DOS_HEADER, e_lfanew), 0x7FFFFFF0); }},
        {"a negative PE header offset",
         [&](std::string& f, const ExportLayout&) { Put32(f, offsetof(IMAGE_DOS_HEADER, e_lfanew), 0x80000000); }},
        {"more sections than the file holds",
         [&](std::string& f, const ExportLayout& l) {
             // 65535 section headers of 40 bytes each would take 2,621,400 bytes.
             Put16(f, l.nt + offsetof(IMAGE_NT_HEADERS32, FileHeader.NumberOfSections), 0xFFFF);
         }},
        {"an optional header too short for the export directory",
         [&](std::string& f, const ExportLayout& l) {
             // 0x20 is 32 bytes, while the data directories of a 32-bit optional header begin only
             // at byte 96. The export entry thus lies outside the stated header.
             Put16(f, l.nt + offsetof(IMAGE_NT_HEADERS32, FileHeader.SizeOfOptionalHeader), 0x20);
         }},
        {"the table's section placed where its offset wraps around",
         [&](std::string& f, const ExportLayout& l) {
             // In 32 bits the sum of this and an offset within the section can wrap to a small
             // value: 0xFFFFFF00 + 0x120 gives 0x20, which looks like a place inside the file.
             Put32(f, l.exportSection + offsetof(IMAGE_SECTION_HEADER, PointerToRawData), 0xFFFFFF00);
         }},
        {"the table's section longer than the file",
         [&](std::string& f, const ExportLayout& l) {
             // With this size nearly any address above the section's start seems to belong to it,
             // so the section's bounds alone no longer keep an offset inside the file.
             Put32(f, l.exportSection + offsetof(IMAGE_SECTION_HEADER, SizeOfRawData), 0xFFFFFFF0);
         }},
        {"the file cut inside the names", [&](std::string& f, const ExportLayout& l) { f.resize(l.names + 6); }},
    };
    const std::string real = FileText(hostkit::JoinPath(hostkit::JoinPath(hostkit::ProgramDirectory(), "partial_sdk"),
                                                        hostkit::kVendorFile));
    ExportLayout layout;
    // Fatal, because the patches write wherever the layout says, and a layout left half filled
    // would put them in the wrong place.
    ASSERT_TRUE(Layout(real, layout));
    TempDir direct;
    Stage(direct, Sdk::kEmpty);
    // Run once and reused, since the reference session is the same for all the damaged targets.
    const std::vector<Observation> expected = Session(direct, Sdk::kEmpty);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir recorded;
        Stage(recorded, Sdk::kRecorderOfPartial);
        // A fresh copy for each case, so that damage does not pile up from one to the next.
        std::string image = real;
        c.patch(image, layout);
        // A patch that happened to write the values already there would leave a good library, and
        // the case would test nothing.
        ASSERT_NE(image, real);
        // Replaces the intact partial SDK that Stage put in the target's place.
        recorded.Write(TargetFile(), image);

        // Loaded (where the recorder used to read out of bounds): every
        // function missing, the target reported once on the debugger output.
        TakeLog();
        hostkit::Library library(recorded.File(hostkit::kVendorFile));
        // Reported without ending the test, so that the remaining cases still run.
        if (!library.IsOpen()) {
            ADD_FAILURE() << "the recorder does not load: " << library.Error();
            continue;
        }
#define EXPECT_MISSING(function, result, parameters) EXPECT_EQ(library.Symbol(#function), nullptr) << #function;
        ZARN_VENDOR_FUNCTIONS(EXPECT_MISSING)
#undef EXPECT_MISSING
        library.Close();
        // The log was drained just before the library was opened, so the single expected report
        // belongs to this one load.
        std::vector<std::string> lines;
        for (const LogLine& line : TakeLog()) lines.push_back(line.raw);
        EXPECT_EQ(Count(lines, "MTKWimaxSDK recorder: cannot load the target SDK"), 1u) << testing::PrintToString(lines);

        // The adapter's session is the one beside an SDK without any function.
        ExpectSame(Session(recorded, Sdk::kRecorderOfPartial), expected);
        vtrace::Trace trace = ReadTraceOrFail(RecorderTrace(recorded));
        std::vector<std::string> notes;
        size_t loads = 0;
        for (const vtrace::Entry& entry : trace.entries) {
            if (entry.kind == vtrace::Entry::kNote) notes.push_back(entry.text);
            // An end entry is written at the close of a load, so their number is the number of
            // loads traced. The direct load above and the session can both contribute, which is
            // why the count is not fixed.
            loads += entry.kind == vtrace::Entry::kEnd;
        }
        // One report a load.
        EXPECT_GE(loads, 1u);
        EXPECT_EQ(Count(notes, "cannot load the target SDK"), loads) << testing::PrintToString(notes);
        ASSERT_NE(trace.Header(), nullptr);
#define REC_TEST_ONE(function, result, parameters) +1
        // Expands to 0 +1 +1 ..., one for each vendor function, so the expected size follows the
        // list by itself.
        EXPECT_EQ(trace.Header()->lacking.size(), size_t{0 ZARN_VENDOR_FUNCTIONS(REC_TEST_ONE)});
#undef REC_TEST_ONE
    }
#endif
}

// The writer's thread, ended on its own after an idle time, is let go of
// when the recorder is unloaded: loads and unloads leave no handle to a
// thread that has ended.
TEST_F(RecorderTest, EachLoadLetsGoOfItsWriterThread) {
#if !defined(_WIN32)
    GTEST_SKIP() << "a thread's handle is a Windows object";
#else
    TempDir dir;
    Stage(dir, Sdk::kRecorder);
    // The process may already hold such handles for other reasons. Only an increase over this
    // count would come from the loads.
    const size_t before = HandlesToEndedThreads();
    const size_t kLoads = 6;
    // The library object lives for one pass, so the recorder is unloaded and loaded afresh each
    // time. A handle left behind by each load would show up as six in the final count.
    for (size_t i = 0; i < kLoads; ++i) {
        hostkit::Library recorder(dir.File(hostkit::kVendorFile));
        ASSERT_TRUE(recorder.IsOpen()) << recorder.Error();
        auto version = recorder.Bind<vendor_api::CMAPI_GetVersion::Pointer>("CMAPI_GetVersion");
        ASSERT_NE(version, nullptr);
        version();  // the target is loaded, the writer's thread started
        // Past the writer's idle time (250 ms), its thread ends on its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(750));
    }
    EXPECT_EQ(HandlesToEndedThreads(), before);
#endif
}

TEST_F(RecorderTest, ATraceThatCannotBeWrittenLeavesTheCallsAsTheyAre) {
    TempDir plain, recorded;
    Stage(plain, Sdk::kSimulator);
    // The trace is directed into a directory that does not exist, so opening it must fail.
    Stage(recorded, Sdk::kRecorder, "Trace=" + recorded.File("no-such-directory") + "/trace.jsonl\n");
    std::vector<Observation> expected = Session(plain, Sdk::kSimulator);
    ExpectSame(Session(recorded, Sdk::kRecorder), expected);
    // The recorder must not create the directory on its own to get its trace written.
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
    // The same number as MaxFileBytes in the settings below; the two must be changed together.
    const uint64_t kMax = 8192;
    Stage(dir, Sdk::kRecorder, "MaxFileBytes=8192\nKeepFiles=3\n");
    Load(dir, Sdk::kRecorder);
    PresetModem();
    RunSession(Events{});
    Unload();

    // Ordered by number, so walking the map visits the files in the order in which they were
    // written.
    std::map<int, std::string> files;  // number -> path
    for (const auto& item : std::filesystem::directory_iterator(dir.Path())) {
        std::string name = item.path().filename().string();
        // The first file carries no number in its name, and the pattern below does not match it,
        // so it is entered as number 1 by hand.
        if (name == "trace.jsonl") files[1] = item.path().string();
        int number = 0;
        if (std::sscanf(name.c_str(), "trace.%d.jsonl", &number) == 1) files[number] = item.path().string();
    }
    // The first file and the newest two after it; the ones between are gone.
    ASSERT_EQ(files.size(), 3u);
    int last = files.rbegin()->first;
    // A highest number of 4 with three files kept means that at least one was dropped. With 5 as
    // the last, files 1, 4 and 5 must remain.
    EXPECT_GE(last, 4);
    EXPECT_TRUE(files.count(1) && files.count(last) && files.count(last - 1));

    std::string all;
    uint64_t previous = 0;
    for (const auto& file : files) {
        std::vector<std::string> lines = Lines(file.second);
        // A header and at least one entry: a file is not to be begun without something to put in
        // it.
        ASSERT_GE(lines.size(), 2u) << file.second;
        // Each file begins with a header of its own, and is no larger than
        // the bound unless one entry alone is larger.
        vtrace::Trace one;
        std::string error;
        std::ifstream in(file.second, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(vtrace::ReadTraceText(text, one, error)) << error;
        EXPECT_EQ(one.Header()->file, file.first);
        // Two lines are a header and a single entry. An entry is not split, so only such a file
        // may exceed the bound.
        EXPECT_TRUE(text.size() <= kMax || lines.size() == 2) << file.second << ": " << text.size() << " bytes";
        for (const vtrace::Entry& entry : one.entries) {
            // The previous number is carried over from file to file. Gaps are allowed, as the
            // dropped files leave them, but a repeated or earlier entry is not.
            EXPECT_GT(entry.seq, previous);
            previous = entry.seq;
        }
        all += text;
    }
    vtrace::Trace joined;
    std::string error;
    // The kept files joined in order must read as one trace, even though each brings its own
    // header in the middle of the text.
    ASSERT_TRUE(vtrace::ReadTraceText(all, joined, error)) << error;
    EXPECT_EQ(joined.entries.front().seq, 1u);  // the session's start is kept
    // The end entry is the last thing written, so finding it here shows that the newest file was
    // kept to its end.
    EXPECT_EQ(joined.entries.back().kind, vtrace::Entry::kEnd);
}

}  // namespace
