/*
 * Implements path, library and text helpers twice, for Windows and for POSIX systems, plus a
 * reader for the debug output of the running process. Start opens the platform's channel and
 * launches a thread in Run, which passes each received line to Deliver. Deliver hands a line to
 * the handler, or stores it until Take empties the store. Sync sends a numbered marker down the
 * same channel and waits until Deliver has seen it. One mutex guards the stored lines and the
 * marker counters, and Stop joins the thread before closing what that thread reads from.
 */
#include "hostkit.h"

#include "utf.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace hostkit {

namespace {

// Units of `text` before its terminator, at most `room`.
size_t TextLength(const ZarnWChar* text, size_t room) {
    // The bound is tested before the unit is read, so a fixed-size field filled to its last unit
    // with no terminator is not read past its end.
    size_t n = 0;
    while (n < room && text[n]) ++n;
    return n;
}

// The hex escape ends at the 'h', which is no hex digit, so the marker is one control byte and 13
// characters. sizeof also counts the terminator, hence the "- 1" wherever the length is used.
const char kSyncMarker[] = "\x01hostkit-sync:";
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    // An empty directory must give the bare name: adding a separator would point at the root, and
    // back() needs a non-empty string.
    if (directory.empty()) return name;
    char last = directory.back();
    if (last == '/' || last == '\\') return directory + name;
    return directory + kPathSeparator + name;
}

#if defined(_WIN32)

std::string ProgramDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::string utf8 = Utf8(reinterpret_cast<const ZarnWChar*>(path));
    size_t cut = utf8.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : utf8.substr(0, cut);
}

bool FileExists(const std::string& path) {
    std::u16string wide = Utf16(path);
    DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(wide.c_str()));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void LibraryCloser::operator()(void* handle) const { FreeLibrary(static_cast<HMODULE>(handle)); }
void HandleCloser::operator()(void* handle) const { CloseHandle(handle); }
void ViewUnmapper::operator()(const void* view) const { UnmapViewOfFile(view); }

bool Library::Open(const std::string& path) {
    // The earlier library is released first, so after a failed load the object holds nothing. The
    // error text is written on failure only and means something just after a false result.
    Close();
    std::u16string wide = Utf16(path);
    handle_.reset(LoadLibraryW(reinterpret_cast<const wchar_t*>(wide.c_str())));
    if (!handle_) error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return handle_ != nullptr;
}

void Library::Close() { handle_.reset(); }

void* Library::Symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_.get()), name)) : nullptr;
}

bool Library::IsLoaded(const std::string& path) {
    std::u16string wide = Utf16(path);
    // GetModuleHandleW takes no reference, so there is nothing to give back.
    return GetModuleHandleW(reinterpret_cast<const wchar_t*>(wide.c_str())) != nullptr;
}

bool DebugOutputReader::Start(Handler handler) {
    if (running_) return true;
    handler_ = std::move(handler);
    bufferReady_.reset(CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY"));
    dataReady_.reset(CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY"));
    mapping_.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, L"DBWIN_BUFFER"));
    if (mapping_) view_.reset(MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 4096));
    if (!bufferReady_ || !dataReady_ || !view_) {
        // The thread does not exist yet and running_ is false, so Stop skips the join and just
        // releases whichever handles were created.
        Stop();
        return false;
    }
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void DebugOutputReader::Run() {
    const DWORD self = GetCurrentProcessId();
    while (true) {
        // Tells writers that the shared buffer is free. The text of the previous turn has been
        // copied out by now; signalling earlier would let a writer overwrite it.
        SetEvent(bufferReady_.get());
        // The 50 ms limit bounds how long a stop request goes unnoticed when nobody writes.
        DWORD wait = WaitForSingleObject(dataReady_.get(), 50);
        if (wait == WAIT_OBJECT_0) {
            DWORD pid;
            std::memcpy(&pid, view_.get(), sizeof pid);
            // The buffer holds a four-byte process id, then at most 4092 bytes of text. Other
            // processes write to the same buffer, so lines with a foreign id are dropped.
            const char* text = static_cast<const char*>(view_.get()) + sizeof(DWORD);
            if (pid == self) Deliver(std::string(text, strnlen(text, 4096 - sizeof(DWORD))));
        }
        std::lock_guard<std::mutex> guard(mutex_);
        if (stop_) break;
    }
}

void DebugOutputReader::Stop() {
    if (running_) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stop_ = true;
        }
        // Joined with the mutex released, because Run takes it on each turn and would otherwise
        // never finish. The handler runs on that thread, so it must not call Stop.
        thread_.join();
        running_ = false;
    }
    view_.reset();
    mapping_.reset();
    dataReady_.reset();
    bufferReady_.reset();
}

static void WriteMarker(const std::string& marker, int) { OutputDebugStringA(marker.c_str()); }

#else

std::string ProgramDirectory() {
    char path[PATH_MAX] = {};
    // readlink writes no terminator; the length comes from its result, and a failure ends up as
    // ".".
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
    size_t cut = self.find_last_of('/');
    return cut == std::string::npos ? std::string(".") : self.substr(0, cut);
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void LibraryCloser::operator()(void* handle) const { dlclose(handle); }

void OwnedFd::reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
}

bool Library::Open(const std::string& path) {
    Close();
    // RTLD_NOW resolves the undefined functions at once, so a missing dependency fails here and
    // not at a first call. RTLD_LOCAL keeps the library's symbols out of the lookup for libraries
    // loaded later.
    handle_.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle_) {
        // dlerror clears its message when read, so it is called once and the pointer kept.
        const char* why = dlerror();
        error_ = why ? why : ("cannot load " + path);
    }
    return handle_ != nullptr;
}

void Library::Close() { handle_.reset(); }

void* Library::Symbol(const char* name) const { return handle_ ? dlsym(handle_.get(), name) : nullptr; }

bool Library::IsLoaded(const std::string& path) {
    // RTLD_NOLOAD still counts a reference, given back here.
    OwnedLibrary handle(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD));
    return handle != nullptr;
}

bool DebugOutputReader::Start(Handler handler) {
    if (running_) return true;
    handler_ = std::move(handler);
    const char* existing = getenv("ZARN_DEBUG_OUTPUT_FD");
    int fds[2] = {-1, -1};
    // Stop leaves the variable set, so a Start after a Stop is refused too.
    if (existing && *existing) return false;  // one reader per process
    // SOCK_SEQPACKET keeps message boundaries: one send arrives as one recv, so lines need no
    // delimiter.
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) return false;
    readFd_.reset(fds[0]);
    writeFd_ = fds[1];
    setenv("ZARN_DEBUG_OUTPUT_FD", std::to_string(writeFd_).c_str(), 1);
    stop_ = false;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void DebugOutputReader::Run() {
    std::vector<char> buffer(256 * 1024);
    while (true) {
        ssize_t n = recv(readFd_.get(), buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        Deliver(std::string(buffer.data(), static_cast<size_t>(n)));
    }
}

void DebugOutputReader::Stop() {
    if (!running_) return;
    // Wakes the thread blocked in recv, which then returns 0 and ends the loop in Run. The
    // descriptor is closed only after the join.
    shutdown(readFd_.get(), SHUT_RDWR);
    thread_.join();
    readFd_.reset();
    running_ = false;
}

// MSG_NOSIGNAL turns a write to a closed peer into an error result instead of a SIGPIPE that would
// end the process.
static void WriteMarker(const std::string& marker, int fd) { send(fd, marker.data(), marker.size(), MSG_NOSIGNAL); }

#endif

void DebugOutputReader::Deliver(const std::string& line) {
    std::unique_lock<std::mutex> guard(mutex_);
    // Markers stop here and reach neither the handler nor Take. A line ending in "sync:7" raises
    // syncsSeen_ to 7; a lower number leaves it alone.
    if (line.compare(0, sizeof kSyncMarker - 1, kSyncMarker) == 0) {
        uint64_t n = std::strtoull(line.c_str() + sizeof kSyncMarker - 1, nullptr, 10);
        if (n > syncsSeen_) syncsSeen_ = n;
        changed_.notify_all();
        return;
    }
    if (handler_) {
        // The handler is copied and called unlocked, so it may call Take without deadlock.
        Handler handler = handler_;
        guard.unlock();
        handler(line);
        return;
    }
    lines_.push_back(line);
    changed_.notify_all();
}

bool DebugOutputReader::Sync(int timeoutMs) {
    if (!running_) return false;
    uint64_t n;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        n = ++syncsSent_;
    }
#if defined(_WIN32)
    WriteMarker(kSyncMarker + std::to_string(n), 0);
#else
    WriteMarker(kSyncMarker + std::to_string(n), writeFd_);
#endif
    std::unique_lock<std::mutex> guard(mutex_);
    // Lines are delivered in order by one thread, so once marker n is seen, earlier lines have
    // been stored or their handler calls have returned. The condition is tested before waiting, so
    // a marker that arrived already is not missed, and a later caller's higher number satisfies it
    // as well.
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return syncsSeen_ >= n; });
}

std::vector<std::string> DebugOutputReader::Take() {
    std::lock_guard<std::mutex> guard(mutex_);
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
}

std::u16string Utf16(const std::string& utf8) { return zarn::utf::ToUtf16(utf8.data(), utf8.size()); }

std::string Utf8(const ZarnWChar* text, size_t room) {
    if (!text) return std::string();
    return zarn::utf::ToUtf8(text, TextLength(text, room));
}

std::string ResultName(ZarnResult result) {
    switch (result) {
        case ZARNWIMAX_OK: return "ZARNWIMAX_OK";
        case ZARNWIMAX_ERR_NOT_SUPPORTED: return "ZARNWIMAX_ERR_NOT_SUPPORTED";
        case ZARNWIMAX_ERR_INVALID_PARAM: return "ZARNWIMAX_ERR_INVALID_PARAM";
        case ZARNWIMAX_ERR_2013: return "ZARNWIMAX_ERR_2013";
        case ZARNWIMAX_ERR_FAILED: return "ZARNWIMAX_ERR_FAILED";
        case ZARNWIMAX_ERR_12003: return "ZARNWIMAX_ERR_12003";
        case ZARNWIMAX_ERR_12004: return "ZARNWIMAX_ERR_12004";
        case ZARNWIMAX_ERR_12007: return "ZARNWIMAX_ERR_12007";
        case ZARNWIMAX_ERR_12010: return "ZARNWIMAX_ERR_12010";
        case ZARNWIMAX_ERR_12012: return "ZARNWIMAX_ERR_12012";
        default: {
            // "0x", eight digits and the terminator take 11 of the 16 bytes.
            char text[16];
            std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
            return text;
        }
    }
}

}  // namespace hostkit
