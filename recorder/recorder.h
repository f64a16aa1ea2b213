// The recording vendor SDK: a library named as the vendor SDK that loads the
// real SDK (its target), forwards every call, instance slot and relay
// registration to it and writes a trace of each (vendor_trace.h).  This
// header holds what its parts share: the trace entries, the session (its
// configuration and the target), the trace writer and the platform's part.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "vendor_sdk.h"
#include "vendor_trace.h"

namespace rec {

// A parameter as the vendor header declares it.
struct Parameter {
    std::string type, name;
};
// "(int32_t device, VendorNetworkList* list, uint32_t size)" -> its
// parameters, from the text of a function's parameter list in the header.
std::vector<Parameter> Parameters(const char* list);

// ---- One entry of the trace -----------------------------------------------------------
// Made when a call or an event begins (which gives it its seq), filled while
// it runs, written when it ends.  Reads only what the adapter or the target
// handed over: a record's declared size, a buffer's given size, a text up to
// its terminator; each bounded (vendor_trace.h).
class Entry {
public:
    enum Kind { kCall, kEvent };
    Entry(Kind kind, std::string name);

    void AddNumber(const char* type, int64_t value);
    void AddNull(const char* type);
    void AddRelay(const char* type);
    void AddPointer(const char* type);  // a pointer whose extent nothing tells: not read
    // `secret`: a range of the record that is never written to the trace
    // (zeros stand in its place, and the range is named as redacted).
    void AddRecord(const char* type, const void* record, uint64_t size, bool written,
                   vtrace::Redaction secret = {});
    void AddText(const char* type, const char* text);
    // The parameters as declared, in order (calls).
    void SetParameters(const std::vector<Parameter>& parameters) { parameters_ = &parameters; }

    // After the call: the records it may have written are read again.
    void ReadAfter();
    void SetResult(int64_t value);
    void SetInstanceResult(uint64_t instance);
    void SetNullResult();
    void SetInstance(uint64_t instance) { instance_ = instance; }
    void SetMissing() { missing_ = true; }
    // The thread's last-error value (errno on Linux) as the call found it
    // and as it left it.
    void SetLastErrors(uint32_t before, uint32_t after) {
        lastErrors_ = ",\"last_error_before\":" + std::to_string(before) + ",\"last_error\":" + std::to_string(after);
    }
    void SetVia(const char* registration) { via_ = registration; }
    void SetDelivered(bool delivered) { delivered_ = delivered; }
    uint64_t Seq() const { return seq_; }
    // Hands the finished line to the writer.
    void Finish();

private:
    struct Argument {
        std::string type;  // as the compiler spells it
        std::string json;  // the members after the name and type
        const void* record = nullptr;
        size_t readable = 0;  // bytes read before and after
        bool written = false;
        vtrace::Redaction secret{};
    };
    Kind kind_;
    std::string name_;
    uint64_t seq_, thread_, inEvent_;
    double ms_;
    const std::vector<Parameter>* parameters_ = nullptr;
    std::vector<Argument> args_;
    std::string result_, via_, lastErrors_;
    uint64_t instance_ = 0;
    bool missing_ = false, delivered_ = true;
};

// The event whose relay this thread runs, for the calls made inside it.
class EventScope {
public:
    explicit EventScope(uint64_t seq);
    ~EventScope();

private:
    uint64_t outer_;
};

// A note in the trace (and, when `report` is set, on stderr as well).
void Note(const std::string& text, bool report = false);
// The line of note `seq`.
std::string NoteLine(uint64_t seq, const std::string& text);


// ---- The session: configuration, target, lifetime --------------------------------------
// Indexes of the vendor functions in the table's order.
enum FunctionIndex : size_t {
#define REC_FUNCTION_INDEX(function, result, parameters) kIndex_##function,
    ZARN_VENDOR_FUNCTIONS(REC_FUNCTION_INDEX)
#undef REC_FUNCTION_INDEX
    kFunctionCount
};
extern const char* const kFunctionNames[kFunctionCount];

// Reads the configuration, finds out which functions the target has and
// hides the recorder's own exports of those it lacks.  Called when the
// library is loaded; on Windows it loads nothing there.
void Start();
// Writes what is left of the trace and closes the target; `processEnding`:
// the process exits (Windows: its other threads are gone).
void Finish(bool processEnding);
// The target's function, loading the target at the first call where that
// waits for one (Windows); null when the target lacks it.
void* TargetFunction(size_t index);
// The end of a vendor instance: the trace written so far is written out.
void InstanceReleased();
// A vendor instance that forwards its slots to `target` and records them.
IZarnCommonForMTK* WrapInstance(IZarnCommonForMTK* target, uint64_t& number);

// Milliseconds since the recorder was first loaded in this process.
double Now();

// ---- The trace writer --------------------------------------------------------------------
// Lines are queued by the calls and events and written by a thread of the
// writer's own, so that no call waits for the file.  A file that cannot be
// written is reported once; the lines are then dropped and the calls go on.
//
// Every file is created new, never through a link, and only a file the
// writer created itself is ever opened again (the same file: its identity
// is kept).  The first file takes the configured name, or that name with a
// number (trace-2.jsonl, ...) when a file of that name exists already.
struct WriterSettings {
    std::string path;  // the configured first file; the others are numbered after it
    uint64_t maxFileBytes = 16u << 20;
    int keepFiles = 4;  // the first file and the newest keepFiles - 1 after it
};
// Which file a file is, as the system tells it (device and inode; volume and file index).
struct FileId {
    uint64_t volume = 0, index = 0;
    bool operator==(const FileId& other) const { return volume == other.volume && index == other.index; }
};
// Where the writer stands in its files, which a reload of the recorder in
// the same process takes up again.
struct TracePosition {
    int taken = 0;  // the number the first file's name took (1: the configured name); 0: no file yet
    int file = 0;   // the file being written
    FileId id;      // and which file it is
};
// `header`: the header line of a file, given the first file's path as taken.
using HeaderLine = std::string (*)(const std::string& first, int file, uint64_t firstSeq);
void ConfigureWriter(const WriterSettings& settings, HeaderLine header, const TracePosition& position);
// The first file's path when its name took `taken` (trace.jsonl, trace-2.jsonl, ...).
std::string TakenName(const std::string& path, int taken);
void Write(std::string line, uint64_t seq);
// Waits up to `timeoutMs` until the queued lines are written, and ends the
// writer's thread (a later line starts it again).
void FlushWriter(int timeoutMs);
// Whether a line may start the writer's thread (not while the library is
// being loaded or unloaded).
void AllowWriterThread(bool allowed);
// Writes the queued lines and `last` (entry `seq`) on the calling thread,
// at unload, and closes the file.  False when the writer's thread could not
// be ended (it may still write).
bool FinishWriter(const std::string& last, uint64_t seq, bool processEnding);
// Where the writer stands, once FinishWriter has returned true.
TracePosition WriterPosition();
uint64_t NextSeq();
// The entries go on after `last` (a reload).
void ContinueSeq(uint64_t last);

// ---- The platform's part -------------------------------------------------------------------
namespace platform {

extern const char* const kPlatformName;  // "win32", "linux"
// Whether the writer's thread may start while the library is being loaded
// (not on Windows, inside the loader's lock).
extern const bool kThreadsAtLoad;
// At unload: whether the process is ending (Windows: its other threads are gone).
bool ProcessEnding();
std::string OwnDirectory();               // of the recorder's library file
bool Environment(const char* name, std::string& value);
bool IsFullPath(const std::string& path);
std::string JoinPath(const std::string& directory, const std::string& name);
std::string ExpandEnvironment(const std::string& text);  // %NAME%
uint64_t ThreadId();
uint64_t ProcessId();
// The process as no other process, earlier or later, is: its id and when it began.
std::string ProcessIdentity();
// Sets a variable of the process's environment.  `rewrite`: the variable
// holds a value this process's recorder set, as long as `value`, which may
// then be written in its place.
void SetEnvironment(const char* name, const std::string& value, bool rewrite);
std::string UtcTimestamp();  // 2025-01-02T10:11:12.345Z
std::string FileStamp();     // 20250102-101112-345, local time
uint32_t LastError();
void SetLastError(uint32_t error);
void Report(const std::string& line);  // stderr, and the debugger output on Windows

// The target library.  ListFunctions tells which of the vendor functions the
// target file has; on Linux it opens the target to do so, on Windows it reads
// the file's export table and opens nothing (the library is loaded inside
// the loader's lock).
bool ListFunctions(const std::string& path, std::vector<bool>& present, void*& handle, std::string& error);
void* OpenLibrary(const std::string& path, std::string& error);
void* LibrarySymbol(void* handle, const char* name);
void CloseLibrary(void* handle);

// Files: the configuration, the trace.
bool ReadFile(const std::string& path, std::string& text);
// Creates the file new, for appending, never through a link: `exists` is
// set when the name is taken (by a file, a link or anything else).
void* CreateNewFile(const std::string& path, FileId& id, bool& exists, std::string& error);
// Opens the file `id` again for appending, through no link, and tells its
// size; null when the name holds anything else.
void* ReopenFile(const std::string& path, const FileId& id, uint64_t& size, std::string& error);
bool WriteFile(void* file, const std::string& text, std::string& error);
void CloseFile(void* file);
void RemoveFile(const std::string& path);

// The writer's thread.  On Windows it holds the library loaded while it
// runs, and ends on its own when it has been idle for kWriterIdleMs.
extern const int kWriterIdleMs;  // 0: never
bool StartWriterThread(void (*body)());
// Waits for a thread whose body has returned.
void ReapWriterThread();
// Lets a thread go whose body still runs (a file that does not answer),
// keeping the library's code loaded for it.
void AbandonWriterThread();

}  // namespace platform
}  // namespace rec
