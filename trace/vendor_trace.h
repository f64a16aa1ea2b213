// The vendor trace: what the recording SDK (recorder/) writes of every call
// the adapter makes on the vendor SDK and of every event the SDK relays, and
// what the simulated modem replays and `zarncm trace show` lists.  One JSON
// object a line; docs/trace.md describes the format.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace vtrace {

constexpr const char* kFormatName = "zarn-vendor-trace";
constexpr int kFormatVersion = 1;

// The bounds the recorder keeps to: the bytes of one record, one text.
constexpr size_t kMaxRecordBytes = 65536;
constexpr size_t kMaxTextBytes = 4096;

// The bounds of reading a trace.  A line longer than kMaxLineBytes is
// reported and skipped: the recorder's longest, a call with a whole record
// before and after it, is about a quarter of that.  Of the lines that
// cannot be read the first kMaxProblems are kept, each cut at
// kMaxProblemBytes, and the rest counted.
constexpr size_t kMaxLineBytes = size_t(1) << 20;
constexpr size_t kMaxProblems = 100;
constexpr size_t kMaxProblemBytes = 1024;
static_assert(kMaxLineBytes > 2 * (4 * kMaxRecordBytes + 8 * kMaxTextBytes), "a line the recorder writes fits");

// The name a trace gives the instance's slots: "IZarnCommonForMTK::Init".
constexpr const char* kInstancePrefix = "IZarnCommonForMTK::";

// A range of a record's bytes that a trace never holds in the clear: the
// recorder writes zeros there and names the range, and a replay does not
// compare it.
struct Redaction {
    size_t offset = 0;
    size_t length = 0;
    bool Any() const { return length != 0; }
};

// One argument of a call or an event.
struct Arg {
    enum Kind {
        kNumber,   // an integer: `number`
        kNull,     // a null pointer
        kRecord,   // a record: `size` bytes handed over, `before` (and `after`) as read
        kText,     // a narrow text: `before` holds its bytes with the terminator
        kRelay,    // a relay routine (its address is not kept)
        kPointer,  // a pointer whose extent nothing tells: not read
    };
    Kind kind = kNumber;
    std::string name;  // the parameter's name (calls only)
    std::string type;  // as declared: "VendorBSInfo*", "int32_t"
    int64_t number = 0;
    uint64_t size = 0;  // bytes handed over
    std::vector<uint8_t> before, after;
    bool hasAfter = false;
    bool truncated = false;  // more than the recorder keeps
    Redaction redacted;      // bytes of `before` and `after` that are zeros in place of a secret

    // The record type without const and *: "VendorBSInfo"; "" for others.
    std::string RecordType() const;
};

struct Entry {
    enum Kind { kHeader, kCall, kEvent, kNote, kEnd, kOther };
    Kind kind = kOther;
    size_t line = 0;    // its line in the file, from 1
    uint64_t seq = 0;   // calls and events: the order they began in, from 1
    std::string name;   // the function, slot ("IZarnCommonForMTK::Init") or event kind
    std::string via;    // events: the registration that set up their relay
    uint64_t thread = 0;
    double ms = 0;      // when it began, ms since the recorder was loaded
    double endMs = 0;   // when it returned
    uint64_t inEvent = 0;   // calls: the seq of the event whose relay made it, 0 for none
    uint64_t instance = 0;  // slots: the instance they were called on
    std::vector<Arg> args;
    enum Result { kNoResult, kNumberResult, kInstanceResult, kNullResult };
    Result resultKind = kNoResult;
    int64_t result = 0;      // kNumberResult: the value; kInstanceResult: the instance's number
    // Calls: the thread's last error (errno on Linux) as the call found it
    // and as it left it.
    bool hasLastError = false;
    uint32_t lastErrorBefore = 0, lastError = 0;
    bool missing = false;    // calls: the target lacked the function
    bool delivered = true;   // events: handed to the adapter's relay
    std::string text;        // notes

    // Header fields.
    int version = 0;
    int file = 0;            // the file's number in its recording, from 1
    std::string platform;    // "win32", "linux"
    int pointerBits = 0;
    std::string started;     // UTC, ISO 8601
    std::string target;      // the target SDK as configured
    std::vector<std::string> lacking;  // functions the target lacks

    bool IsSlot() const;
    // The first argument that the call wrote (a record with `after`), or null.
    const Arg* Written() const;
    // The first record or text the call only read, or null.
    const Arg* Read() const;
};

struct Trace {
    std::vector<Entry> entries;    // calls, events, notes and ends in seq order
    std::vector<Entry> headers;    // one a file
    std::vector<std::string> problems;  // lines that could not be read (the first kMaxProblems)
    size_t problemsDropped = 0;         // and how many more there were

    const Entry* Header() const { return headers.empty() ? nullptr : &headers.front(); }
    // Whether the first header says the target lacked `function`.
    bool Lacks(const std::string& function) const;
};

// Reads a trace file (or several, concatenated in order) line by line.
// False when the file cannot be read, holds no header or one of a format
// version this reader does not know; lines that are not entries (not JSON,
// too long, a member of the wrong type, an integer member that is not an
// integer within its range) are listed in `problems`.
bool ReadTrace(const std::string& path, Trace& trace, std::string& error);
bool ReadTraceText(const std::string& text, Trace& trace, std::string& error);

// `line` cut at kMaxProblemBytes (with "..." in place of the rest).
std::string CutProblem(std::string line);
// Keeps `line`, cut at kMaxProblemBytes, in `kept` while it holds fewer than
// kMaxProblems lines, else counts it in `dropped`.
void KeepProblem(std::vector<std::string>& kept, size_t& dropped, std::string line);

// ---- Writing -------------------------------------------------------------------------
std::string Hex(const uint8_t* bytes, size_t size);
bool FromHex(const std::string& text, std::vector<uint8_t>& out);
// A JSON string for bytes: printable ASCII as it is, everything else as a
// \u00XX escape per byte.
std::string JsonBytes(const char* bytes, size_t size);
inline std::string JsonBytes(const std::string& text) { return JsonBytes(text.data(), text.size()); }
// "12.345": milliseconds with three decimals.
std::string Millis(double ms);

}  // namespace vtrace
