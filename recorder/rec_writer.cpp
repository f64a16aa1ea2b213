// The trace writer: a queue that the calls and events fill, emptied into the
// trace files by a thread of its own.  The files are bounded: when one
// reaches its size (counted from what the file holds, whenever it is opened
// again) the next is begun, and of the files after the first only the newest
// are kept.  Each file is created new; none is ever truncated, and none is
// reached through a link.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "recorder.h"
#include "vendor_trace.h"

namespace rec {
namespace {

// Lines queued and not yet written, at most; past that lines are dropped
// (and counted in a note) rather than held.
constexpr size_t kMaxPendingBytes = 8u << 20;

struct Line {
    uint64_t seq;
    std::string text;
};

struct Writer {
    std::mutex mutex;
    std::condition_variable wake;     // lines to write, or stop
    std::condition_variable drained;  // the thread has ended
    std::deque<Line> queue;
    size_t pendingBytes = 0;
    uint64_t dropped = 0;
    bool running = false;  // a writer thread runs its body
    bool stop = false;
    bool threadsAllowed = true;
    WriterSettings settings;
    HeaderLine header = nullptr;
    std::atomic<bool> failed{false};  // reported; lines are dropped from then on

    // The files: used by the one thread that writes (the writer's, or the
    // unloading thread when none runs).
    TracePosition position;
    void* file = nullptr;  // the file `position.file` while open
    uint64_t fileBytes = 0;
};

Writer& State() {
    static Writer writer;
    return writer;
}

std::atomic<uint64_t> g_seq{0};

// The first file's names, tried in turn; past the last the trace is given up.
constexpr int kMaxTakenNames = 1000;

// `path` with `suffix` before its extension (trace.jsonl -> trace<suffix>.jsonl).
std::string WithSuffix(const std::string& path, const std::string& suffix) {
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) {
        return path + suffix;
    }
    return path.substr(0, dot) + suffix + path.substr(dot);
}

std::string First(const Writer& w) { return TakenName(w.settings.path, w.position.taken); }

// The path of file `number`: the first is the first file's, the others
// carry their number before the extension (trace.jsonl, trace.2.jsonl, ...).
std::string FileName(const Writer& w, int number) {
    return number <= 1 ? First(w) : WithSuffix(First(w), "." + std::to_string(number));
}

void Fail(Writer& w, const std::string& path, const std::string& what) {
    if (w.failed.exchange(true)) return;
    platform::Report("cannot write the trace file " + path + ": " + what + "; the calls go on without a trace");
}

bool WriteText(Writer& w, const std::string& text) {
    std::string error;
    if (!platform::WriteFile(w.file, text, error)) {
        Fail(w, FileName(w, w.position.file), error);
        return false;
    }
    w.fileBytes += text.size();
    return true;
}

// Creates file `number` with its header.  The first file takes the first
// of its names that no file holds; a later file's name must be free.
bool Begin(Writer& w, int number, uint64_t firstSeq) {
    std::string error;
    bool exists = false;
    FileId id;
    if (number == 1) {
        for (int taken = 1; taken <= kMaxTakenNames && !w.file; ++taken) {
            w.file = platform::CreateNewFile(TakenName(w.settings.path, taken), id, exists, error);
            if (!w.file && !exists) {
                Fail(w, TakenName(w.settings.path, taken), error);
                return false;
            }
            if (w.file) w.position.taken = taken;
        }
        if (!w.file) {
            Fail(w, w.settings.path, "it and every name from " + TakenName(w.settings.path, 2) + " to " +
                                         TakenName(w.settings.path, kMaxTakenNames) + " are taken");
            return false;
        }
    } else {
        std::string path = FileName(w, number);
        w.file = platform::CreateNewFile(path, id, exists, error);
        if (!w.file) {
            Fail(w, path, exists ? "a file of that name exists already, and is left as it is" : error);
            return false;
        }
    }
    w.position.file = number;
    w.position.id = id;
    w.fileBytes = 0;
    return !w.header || WriteText(w, w.header(First(w), number, firstSeq) + "\n");
}

// Opens the file being written again, counting from its size; when its name
// no longer holds the file the writer made, that name is left alone and the
// next file is begun.
bool Reopen(Writer& w, uint64_t seq) {
    std::string path = FileName(w, w.position.file), error;
    uint64_t size = 0;
    w.file = platform::ReopenFile(path, w.position.id, size, error);
    if (w.file) {
        w.fileBytes = size;
        return true;
    }
    std::string text = "the trace file " + path + " cannot be opened again (" + error +
                       "); it is left as it is and the trace goes on in " + FileName(w, w.position.file + 1);
    platform::Report(text);
    return Begin(w, w.position.file + 1, seq) && WriteText(w, NoteLine(NextSeq(), text) + "\n");
}

void CloseFile(Writer& w) {
    if (w.file) platform::CloseFile(w.file);
    w.file = nullptr;
}

// Writes one line, beginning the next file when this one is full.
void WriteLine(Writer& w, const Line& line) {
    if (w.failed) return;
    if (!w.file && !(w.position.taken ? Reopen(w, line.seq) : Begin(w, 1, line.seq))) return;
    if (w.fileBytes + line.text.size() > w.settings.maxFileBytes && w.fileBytes > 0) {
        CloseFile(w);
        int next = w.position.file + 1;
        int oldest = next - (w.settings.keepFiles - 1);  // the first file always stays
        if (oldest >= 2) platform::RemoveFile(FileName(w, oldest));
        if (!Begin(w, next, line.seq)) return;
    }
    WriteText(w, line.text);
}

Line DroppedNote(uint64_t dropped) {
    uint64_t seq = NextSeq();
    return {seq, NoteLine(seq, std::to_string(dropped) +
                                   " entries were dropped: the trace could not be written as fast as they came") +
                     "\n"};
}

void Body() {
    Writer& w = State();
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        if (w.queue.empty()) {
            if (w.stop) break;
            auto ready = [&w] { return !w.queue.empty() || w.stop; };
            if (platform::kWriterIdleMs > 0) {
                if (!w.wake.wait_for(lock, std::chrono::milliseconds(platform::kWriterIdleMs), ready)) break;
            } else {
                w.wake.wait(lock, ready);
            }
            continue;
        }
        std::deque<Line> lines;
        lines.swap(w.queue);
        w.pendingBytes = 0;
        uint64_t dropped = w.dropped;
        w.dropped = 0;
        lock.unlock();
        for (const Line& line : lines) WriteLine(w, line);
        if (dropped) WriteLine(w, DroppedNote(dropped));
        lock.lock();
    }
    // The file is let go while the thread is idle, so that it can be copied.
    CloseFile(w);
    w.running = false;
    w.drained.notify_all();
}

// Ends the writer's thread after it has written what is queued; false when
// it did not end within `timeoutMs`.
bool StopThread(Writer& w, std::unique_lock<std::mutex>& lock, int timeoutMs) {
    if (!w.running) return true;
    w.stop = true;
    w.wake.notify_all();
    bool ended = w.drained.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&w] { return !w.running; });
    w.stop = false;
    if (ended) {
        platform::ReapWriterThread();
    } else {
        platform::AbandonWriterThread();
        w.running = false;  // the thread ends on its own; a new one may start
    }
    return ended;
}

}  // namespace

uint64_t NextSeq() { return ++g_seq; }
void ContinueSeq(uint64_t last) { g_seq = last; }

std::string TakenName(const std::string& path, int taken) {
    return taken <= 1 ? path : WithSuffix(path, "-" + std::to_string(taken));
}

void ConfigureWriter(const WriterSettings& settings, HeaderLine header, const TracePosition& position) {
    Writer& w = State();
    std::lock_guard<std::mutex> guard(w.mutex);
    w.settings = settings;
    w.header = header;
    w.position = position;
}

void AllowWriterThread(bool allowed) {
    Writer& w = State();
    std::lock_guard<std::mutex> guard(w.mutex);
    w.threadsAllowed = allowed;
}

void Write(std::string line, uint64_t seq) {
    Writer& w = State();
    std::lock_guard<std::mutex> guard(w.mutex);
    if (w.failed || w.settings.path.empty()) return;
    if (w.pendingBytes + line.size() > kMaxPendingBytes) {
        ++w.dropped;
        return;
    }
    w.pendingBytes += line.size() + 1;
    w.queue.push_back({seq, std::move(line) + "\n"});
    if (!w.running && w.threadsAllowed) w.running = platform::StartWriterThread(&Body);
    w.wake.notify_one();
}

void FlushWriter(int timeoutMs) {
    Writer& w = State();
    std::unique_lock<std::mutex> lock(w.mutex);
    StopThread(w, lock, timeoutMs);
}

bool FinishWriter(const std::string& last, uint64_t seq, bool processEnding) {
    Writer& w = State();
    std::unique_lock<std::mutex> lock(w.mutex, std::defer_lock);
    // A thread that the process's end stopped may have held the lock.
    if (processEnding ? !lock.try_lock() : (lock.lock(), false)) return false;
    w.threadsAllowed = false;
    if (!processEnding) {
        if (!StopThread(w, lock, 5000)) return false;
        // A thread that ended on its own, idle, is let go of too.
        platform::ReapWriterThread();
    }
    if (w.settings.path.empty()) return true;
    std::deque<Line> lines;
    lines.swap(w.queue);
    lines.push_back({seq, last + "\n"});
    if (w.dropped) lines.push_back(DroppedNote(w.dropped));
    w.dropped = 0;
    lock.unlock();
    for (const Line& line : lines) WriteLine(w, line);
    CloseFile(w);
    return true;
}

TracePosition WriterPosition() {
    Writer& w = State();
    std::lock_guard<std::mutex> guard(w.mutex);
    return w.position;
}

}  // namespace rec
