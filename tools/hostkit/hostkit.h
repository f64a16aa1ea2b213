// What a host program needs around the adapter: loading libraries and
// binding their exports by name, reading the debugger output, texts.
#pragma once

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zarnwimax.h"

namespace hostkit {

// Platform file names of the project's libraries.
#if defined(_WIN32)
constexpr const char* kAdapterFile = "zarnwimaxformtk.dll";
constexpr const char* kSupportLibraryFile = "zarnlib.dll";
constexpr const char* kVendorFile = "MTKWimaxSDK.dll";
constexpr char kPathSeparator = '\\';
#else
constexpr const char* kAdapterFile = "zarnwimaxformtk.so";
constexpr const char* kSupportLibraryFile = "zarnlib.so";
constexpr const char* kVendorFile = "MTKWimaxSDK.so";
constexpr char kPathSeparator = '/';
#endif

std::string JoinPath(const std::string& directory, const std::string& name);
// Directory of the running program.
std::string ProgramDirectory();
bool FileExists(const std::string& path);

// Owners of the operating system's handles: each releases what it holds
// once, when reset or destroyed, so that no path out of a function leaks a
// handle or releases it twice.
struct LibraryCloser {
    void operator()(void* handle) const;  // FreeLibrary / dlclose
};
using OwnedLibrary = std::unique_ptr<void, LibraryCloser>;
#if defined(_WIN32)
struct HandleCloser {
    void operator()(void* handle) const;  // CloseHandle
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;
struct ViewUnmapper {
    void operator()(const void* view) const;  // UnmapViewOfFile
};
using OwnedView = std::unique_ptr<const void, ViewUnmapper>;
#else
// A file descriptor, closed once.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() { reset(); }
    OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes the descriptor held, if any, and holds `fd` instead.
    void reset(int fd = -1);

private:
    int fd_ = -1;
};
#endif

// A dynamically loaded library.
class Library {
public:
    Library() = default;
    explicit Library(const std::string& path) { Open(path); }
    ~Library() { Close(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }
    void* Symbol(const char* name) const;
    template <typename Fn>
    Fn Bind(const char* name) const {
        return reinterpret_cast<Fn>(Symbol(name));
    }
    // Whether the library at `path` is loaded in this process now.
    static bool IsLoaded(const std::string& path);

private:
    OwnedLibrary handle_;
    std::string error_;
};

// Receives the debugger-output lines of this process as they are written
// (a DBWIN listener on Windows; the ZARN_DEBUG_OUTPUT_FD socket on Linux,
// which Start sets up and must precede loading the adapter).
class DebugOutputReader {
public:
    using Handler = std::function<void(const std::string& line)>;
    DebugOutputReader() = default;
    ~DebugOutputReader() { Stop(); }

    bool Start(Handler handler = nullptr);
    void Stop();
    // Waits until every line written before the call has been received.
    bool Sync(int timeoutMs = 5000);
    // Lines received (and not handed to a handler) since the last Take.
    std::vector<std::string> Take();

private:
    void Deliver(const std::string& line);
    void Run();

    Handler handler_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    uint64_t syncsSeen_ = 0;
    uint64_t syncsSent_ = 0;
    bool running_ = false;
    bool stop_ = false;
    std::thread thread_;
#if defined(_WIN32)
    // The DBWIN events and shared buffer; released in the reverse order.
    OwnedHandle bufferReady_;
    OwnedHandle dataReady_;
    OwnedHandle mapping_;
    OwnedView view_;
#else
    OwnedFd readFd_;
    // Not owned: the write end stays open for good, since the adapter may
    // still write to the number ZARN_DEBUG_OUTPUT_FD gives it.
    int writeFd_ = -1;
#endif
};

// Text conversions between UTF-8 and the interface's UTF-16.
std::u16string Utf16(const std::string& utf8);
std::string Utf8(const ZarnWChar* text, size_t room = static_cast<size_t>(-1));
inline std::string Utf8(const std::u16string& text) { return Utf8(text.c_str(), text.size()); }

// The name of a result code ("ZARNWIMAX_ERR_FAILED"), or its hexadecimal value.
std::string ResultName(ZarnResult result);

}  // namespace hostkit
