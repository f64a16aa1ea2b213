// The trace writer: a queue that the calls and events fill, emptied into the
// trace files by a thread of its own.  The files are bounded: when one
// reaches its size the next is begun, and of the files after the first only
// the newest are kept.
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
    std::string (*header)(int file, uint64_t firstSeq) = nullptr;
    std::atomic<bool> failed{false};  // reported; lines are dropped from then on

    // The open file: used by the one thread that writes (the writer's, or
    // the unloading thread when none runs).
    void* file = nullptr;
    int fileNumber = 0;  // of the open or last file; 0 before the first
    uint64_t fileBytes = 0;
};

Writer& State() {
    static Writer writer;
    return writer;
}

std::atomic<uint64_t> g_seq{0};

// The path of file `number`: the first is the configured path, the others
// carry their number before the extension (trace.jsonl, trace.2.jsonl, ...).
std::string FileName(const std::string& path, int number) {
    if (number <= 1) return path;
    size_t slash = path.find_last_of("/\\");
    size_t dot = path.find_last_of('.');
    std::string suffix = "." + std::to_string(number);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) {
        return path + suffix;
    }
    return path.substr(0, dot) + suffix + path.substr(dot);
}

void Fail(Writer& w, const std::string& what) {
    if (w.failed.exchange(true)) return;
    platform::Report("cannot write the trace file " + FileName(w.settings.path, w.fileNumber) + ": " + what +
                     "; the calls go on without a trace");
}

bool Open(Writer& w, int number, bool truncate, uint64_t firstSeq) {
    std::string error;
    w.fileNumber = number;
    w.file = platform::OpenFile(FileName(w.settings.path, number), truncate, error);
    if (!w.file) {
        Fail(w, error);
        return false;
    }
    w.fileBytes = 0;
    if (truncate && w.header) {
        std::string header = w.header(number, firstSeq) + "\n";
        if (!platform::WriteFile(w.file, header, error)) {
            Fail(w, error);
            return false;
        }
        w.fileBytes = header.size();
    }
    return true;
}

void CloseFile(Writer& w) {
    if (w.file) platform::CloseFile(w.file);
    w.file = nullptr;
}

// Writes one line, beginning the next file when this one is full.
void WriteLine(Writer& w, const Line& line) {
    if (w.failed) return;
    if (!w.file && !Open(w, w.fileNumber ? w.fileNumber : 1, w.fileNumber == 0, line.seq)) return;
    if (w.fileBytes + line.text.size() > w.settings.maxFileBytes && w.fileBytes > 0) {
        CloseFile(w);
        int next = w.fileNumber + 1;
        int oldest = next - (w.settings.keepFiles - 1);  // the first file always stays
        if (oldest >= 2) platform::RemoveFile(FileName(w.settings.path, oldest));
        if (!Open(w, next, true, line.seq)) return;
    }
    std::string error;
    if (!platform::WriteFile(w.file, line.text, error)) {
        Fail(w, error);
        return;
    }
    w.fileBytes += line.text.size();
}

Line DroppedNote(uint64_t dropped) {
    uint64_t seq = NextSeq();
    return {seq, "{\"seq\":" + std::to_string(seq) + ",\"kind\":\"note\",\"ms\":" + vtrace::Millis(Now()) +
                     ",\"text\":\"" + std::to_string(dropped) +
                     " entries were dropped: the trace could not be written as fast as they came\"}\n"};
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

void ConfigureWriter(const WriterSettings& settings, std::string (*header)(int file, uint64_t firstSeq)) {
    Writer& w = State();
    std::lock_guard<std::mutex> guard(w.mutex);
    w.settings = settings;
    w.header = header;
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

void FinishWriter(const std::string& last, uint64_t seq, bool processEnding) {
    Writer& w = State();
    std::unique_lock<std::mutex> lock(w.mutex, std::defer_lock);
    // A thread that the process's end stopped may have held the lock.
    if (processEnding ? !lock.try_lock() : (lock.lock(), false)) return;
    w.threadsAllowed = false;
    if (!processEnding) {
        if (!StopThread(w, lock, 5000)) return;
        // A thread that ended on its own, idle, is let go of too.
        platform::ReapWriterThread();
    }
    if (w.settings.path.empty()) return;
    std::deque<Line> lines;
    lines.swap(w.queue);
    lines.push_back({seq, last + "\n"});
    if (w.dropped) lines.push_back(DroppedNote(w.dropped));
    w.dropped = 0;
    lock.unlock();
    for (const Line& line : lines) WriteLine(w, line);
    CloseFile(w);
}

}  // namespace rec
