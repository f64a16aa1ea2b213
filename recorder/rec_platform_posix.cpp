// The recorder's platform part on Linux.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "recorder.h"

namespace rec::platform {

// Gives the recorder its system services on Linux: paths, environment, clocks, errno, libraries,
// files and one writer thread. An open file travels as a void* to a descriptor on the heap:
// CreateNewFile and ReopenFile make it, WriteFile borrows it, CloseFile closes and frees it. The
// FileId taken when a file is made lets ReopenFile check that the path still names that file.
// StartWriterThread, ReapWriterThread and AbandonWriterThread share g_writer without a lock, so
// calls to them must not overlap.
const char* const kPlatformName = "linux";
const bool kThreadsAtLoad = true;
const int kWriterIdleMs = 0;

bool ProcessEnding() { return false; }

namespace {

std::string OwnPath() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&OwnPath), &info) || !info.dli_fname) return "";
    return info.dli_fname;
}

// A bare pointer, since a static std::thread that is still joinable when it is destroyed would
// terminate the process.
std::thread* g_writer = nullptr;

std::string Stamp(const char* format, bool utc) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    if (utc) {
        gmtime_r(&now.tv_sec, &parts);
    } else {
        localtime_r(&now.tv_sec, &parts);
    }
    char text[64];
    size_t n = strftime(text, sizeof text, format, &parts);
    // The milliseconds are cut, not rounded, and go where strftime stopped: 7,900,000 ns gives
    // ".007Z" in UTC and "-007" in local time.
    std::snprintf(text + n, sizeof text - n, utc ? ".%03ldZ" : "-%03ld", static_cast<long>(now.tv_nsec / 1000000));
    return text;
}

}  // namespace

std::string OwnDirectory() {
    std::string path = OwnPath();
    size_t slash = path.rfind('/');
    // A slash at index 0 is kept, so "/a.so" gives "/" and not an empty path; a path without a
    // slash, or one that was not found, gives ".".
    return slash == std::string::npos ? "." : path.substr(0, slash ? slash : 1);
}

bool Environment(const char* name, std::string& value) {
    const char* text = std::getenv(name);
    if (!text) return false;
    value = text;
    return true;
}

bool IsFullPath(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string JoinPath(const std::string& directory, const std::string& name) {
    // An empty directory adds no slash, which would turn a relative name into a full path.
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string ExpandEnvironment(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Replaces %NAME% by its value. When NAME is empty or unset only the first '%' is copied,
        // so the closing one can still open the next name: with A=x and B unset, "%B%A%" becomes
        // "%Bx".
        size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string::npos;
        const char* value = close != std::string::npos && close > i + 1
                                ? std::getenv(text.substr(i + 1, close - i - 1).c_str())
                                : nullptr;
        if (!value) {
            out += text[i];
            continue;
        }
        out += value;
        i = close;
    }
    return out;
}

uint64_t ThreadId() { return static_cast<uint64_t>(syscall(SYS_gettid)); }
uint64_t ProcessId() { return static_cast<uint64_t>(getpid()); }

std::string ProcessIdentity() {
    // The start, in clock ticks after the boot: the 22nd field of
    // /proc/self/stat, the 20th after the command's closing parenthesis.
    std::string stat, start = "0";
    // The command may itself hold spaces and parentheses, so the fields are counted from the last
    // ')'. If the file cannot be read the start stays "0".
    if (ReadFile("/proc/self/stat", stat) && stat.rfind(')') != std::string::npos) {
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        for (int i = 0; i < 20 && fields >> start; ++i) {
        }
    }
    return std::to_string(getpid()) + "-" + start;
}

void SetEnvironment(const char* name, const std::string& value, bool rewrite) {
    // setenv keeps every value it was ever given; the recorder's value is
    // one string of its own, put in the environment once and rewritten in
    // place while its length stays.
    char* current = std::getenv(name);
    if (rewrite && current && std::strlen(current) == value.size()) {
        std::memcpy(current, value.data(), value.size());
        return;
    }
    size_t length = std::strlen(name);
    // The two extra bytes are the '=' and the terminator: "A" and "bc" take 1 + 2 + 2 = 5 bytes.
    char* entry = static_cast<char*>(std::malloc(length + value.size() + 2));
    if (!entry) return;
    std::memcpy(entry, name, length);
    entry[length] = '=';
    std::memcpy(entry + length + 1, value.c_str(), value.size() + 1);
    // After putenv succeeds this very buffer is part of the environment and must not be freed;
    // only a refused one is.
    if (putenv(entry) != 0) std::free(entry);
}
std::string UtcTimestamp() { return Stamp("%Y-%m-%dT%H:%M:%S", true); }
std::string FileStamp() { return Stamp("%Y%m%d-%H%M%S", false); }
// errno belongs to the calling thread. Forward and Relay::Call save it and put it back around
// their own work, so that the recorder's file and library calls do not change what the adapter or
// the target sees.
uint32_t LastError() { return static_cast<uint32_t>(errno); }
void SetLastError(uint32_t error) { errno = static_cast<int>(error); }

void Report(const std::string& line) { std::fprintf(stderr, "MTKWimaxSDK recorder: %s\n", line.c_str()); }

bool ListFunctions(const std::string& path, std::vector<bool>& present, void*& handle, std::string& error) {
    // This loads the target for good: on success the handle is left open and passes to the caller.
    // `present` must be no longer than kFunctionNames, which it indexes.
    handle = OpenLibrary(path, error);
    if (!handle) return false;
    for (size_t i = 0; i < present.size(); ++i) present[i] = dlsym(handle, kFunctionNames[i]) != nullptr;
    return true;
}

void* OpenLibrary(const std::string& path, std::string& error) {
    // RTLD_NOW makes a missing symbol fail here and not in the middle of a later call; RTLD_LOCAL
    // keeps the target's names from resolving other libraries' symbols.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = why ? why : "it does not load";
    }
    return handle;
}

void* LibrarySymbol(void* handle, const char* name) { return handle ? dlsym(handle, name) : nullptr; }
void CloseLibrary(void* handle) {
    if (handle) dlclose(handle);
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    // Reads to the end without asking for a size, as files under /proc report none. An empty file
    // sets only the failbit of `content`, so it still counts as read.
    content << in.rdbuf();
    text = content.str();
    return true;
}

namespace {

FileId IdOf(const struct stat& status) {
    return FileId{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

}  // namespace

void* CreateNewFile(const std::string& path, FileId& id, bool& exists, std::string& error) {
    // O_EXCL: a name that holds anything, a link (even to nothing) too, is refused.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND | O_CLOEXEC, 0644);
    exists = fd < 0 && errno == EEXIST;
    struct stat status {};
    if (fd >= 0 && fstat(fd, &status) != 0) {
        close(fd);
        fd = -1;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    id = IdOf(status);
    return new int(fd);
}

void* ReopenFile(const std::string& path, const FileId& id, uint64_t& size, std::string& error) {
    // O_NOFOLLOW: a link is not followed; O_NONBLOCK: a pipe put in the
    // file's place does not hold the open.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ELOOP ? "it is a link" : std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    // The open descriptor is checked, not the path, so the file compared is the one that will be
    // written even if the name changes hands meanwhile.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || !(IdOf(status) == id)) {
        error = "it is no longer the file the recorder made";
        close(fd);
        return nullptr;
    }
    // Only the open had to be non-blocking; O_APPEND stays set.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    size = static_cast<uint64_t>(status.st_size);
    return new int(fd);
}

bool WriteFile(void* file, const std::string& text, std::string& error) {
    int fd = *static_cast<int*>(file);
    size_t done = 0;
    while (done < text.size()) {
        // write may take only a part: of 10 bytes, a return of 4 leaves 6 to write from offset 4.
        // After a failure the part already taken stays in the file.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing was written";
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void CloseFile(void* file) {
    int* fd = static_cast<int*>(file);
    close(*fd);
    delete fd;
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

bool StartWriterThread(void (*body)()) {
    // Joins an earlier writer first, so this blocks until that one's body has returned.
    ReapWriterThread();
    try {
        g_writer = new std::thread(body);
    } catch (...) {
        return false;
    }
    return true;
}

void ReapWriterThread() {
    if (!g_writer) return;
    // Waits for the thread's end, so the writer itself must not call this.
    if (g_writer->joinable()) g_writer->join();
    delete g_writer;
    g_writer = nullptr;
}

void AbandonWriterThread() {
    if (!g_writer) return;
    // The thread still runs this library's code: the library stays loaded.
    dlopen(OwnPath().c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // Detaching has to come before the delete, which would terminate the process on a joinable
    // thread.
    g_writer->detach();
    delete g_writer;
    g_writer = nullptr;
}

}  // namespace rec::platform
