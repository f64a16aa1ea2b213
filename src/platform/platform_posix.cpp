// Linux stand-ins for the Windows services of the platform interface.
#include "platform.h"
#include "utf.h"

#include <errno.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>

namespace zarn::platform {
namespace {

// Implements the platform services with POSIX and C library calls. Debug text goes to the observer
// held in g_observer and then, when the environment names a descriptor, through Deliver; wide text
// becomes UTF-8 on the way. AnsiToWide, WideToAnsi and NarrowPath treat narrow text as UTF-8,
// while LocaleToWide and WideToLocale follow the current C locale and so depend on what
// SetUserDefaultLocale has set. errno plays the part of the thread's last error, so the debug
// output and local time functions save and restore it.
std::atomic<DebugOutputObserver> g_observer{nullptr};

// The descriptor named by ZARN_DEBUG_OUTPUT_FD, read once per load.
int DebugOutputFd() {
    static const int fd = [] {
        const char* value = std::getenv("ZARN_DEBUG_OUTPUT_FD");
        if (!value || !*value) return -1;
        char* end = nullptr;
        long n = std::strtol(value, &end, 10);
        // strtol stops at the first character it cannot use, so "7" gives 7, while "7x", "-3" and
        // "65536" all give -1, which turns delivery off.
        return (end && *end == '\0' && n >= 0 && n < 65536) ? static_cast<int>(n) : -1;
    }();
    return fd;
}

void Deliver(const char* text, size_t length) {
    int fd = DebugOutputFd();
    if (fd < 0) return;
    // One message per send on a datagram or sequenced-packet socket; plain
    // descriptors get whole messages by holding the lock around write.
    if (::send(fd, text, length, MSG_NOSIGNAL) >= 0) return;
    // On a socket a failed send drops the message, for instance when the peer has closed; only a
    // descriptor that is no socket falls through to write.
    if (errno != ENOTSOCK) return;
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    // write may take only part of the text: if 4 of 10 bytes go out, the next round offers the
    // other 6. A failed or empty write ends the loop.
    while (length > 0) {
        ssize_t n = ::write(fd, text, length);
        if (n <= 0) return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

size_t WideLength(const ZarnWChar* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

void SetDebugOutputObserver(DebugOutputObserver observer) { g_observer.store(observer); }

void DebugOutputW(const ZarnWChar* text) {
    // Saved before the observer runs, because the observer, the conversion and send may all change
    // errno, which LastError reports to callers.
    int saved = errno;
    if (auto observer = g_observer.load()) observer(text, nullptr);
    // Converted only for a listener.
    if (DebugOutputFd() >= 0) {
        std::string utf8 = utf::ToUtf8(text, WideLength(text));
        Deliver(utf8.data(), utf8.size());
    }
    errno = saved;
}

void DebugOutputA(const char* text) {
    int saved = errno;
    if (auto observer = g_observer.load()) observer(nullptr, text);
    Deliver(text, std::strlen(text));
    errno = saved;
}

LocalTime GetLocalTime() {
    int saved = errno;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm parts;
    localtime_r(&now.tv_sec, &parts);
    errno = saved;
    return LocalTime{parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                     static_cast<int>(now.tv_nsec / 1000000)};
}

uint32_t CurrentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }
uint32_t LastError() { return static_cast<uint32_t>(errno); }
void SetLastError(uint32_t error) { errno = static_cast<int>(error); }

int AnsiToWide(const char* text, int length, ZarnWChar* out, int room) {
    if (room <= 0 || length == 0) return 0;
    size_t count = length < 0 ? std::strlen(text) + 1 : static_cast<size_t>(length);
    int written = 0;
    // The loop has no increment of its own: NextUtf8 advances i past each character it reads.
    for (size_t i = 0; i < count;) {
        int n = utf::PutUtf16(utf::NextUtf8(text, count, i), out + written, static_cast<size_t>(room - written));
        if (n == 0) return 0;  // like the Windows call: too small a buffer fails
        written += n;
    }
    return written;
}

int WideToAnsi(const ZarnWChar* text, int length, char* out, int room) {
    if (room <= 0 || length == 0) return 0;
    size_t count = length < 0 ? WideLength(text) + 1 : static_cast<size_t>(length);
    std::string utf8 = utf::ToUtf8(text, count);
    // Checked before copying, so a buffer that is too small stays untouched; AnsiToWide may
    // already have written part of its output when it returns 0.
    if (utf8.size() > static_cast<size_t>(room)) return 0;
    std::memcpy(out, utf8.data(), utf8.size());
    return static_cast<int>(utf8.size());
}

size_t LocaleToWide(ZarnWChar* out, const char* text, size_t room) {
    std::mbstate_t state{};
    size_t written = 0;
    const char* p = text;
    while (written < room) {
        wchar_t c;
        size_t n = std::mbrtowc(&c, p, MB_LEN_MAX, &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) return static_cast<size_t>(-1);
        // Zero means the terminator was reached. It is stored but not counted, and if room runs
        // out first none is stored.
        if (n == 0) {
            out[written] = 0;
            return written;
        }
        int units = utf::PutUtf16(static_cast<char32_t>(c), out + written, room - written);
        if (units == 0) return written;
        written += static_cast<size_t>(units);
        p += n;
    }
    return written;
}

// Stops before a character that would pass `room`.
size_t WideToLocale(char* out, const ZarnWChar* text, size_t room) {
    std::mbstate_t state{};
    size_t written = 0;
    size_t length = WideLength(text);
    for (size_t i = 0; i < length;) {
        char bytes[MB_LEN_MAX];
        // wcrtomb takes no buffer size, so the character goes to a scratch array first. A two-byte
        // character with one byte left is then dropped whole instead of being split.
        size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(utf::NextUtf16(text, length, i)), &state);
        if (n == static_cast<size_t>(-1)) return n;
        if (written + n > room) return written;
        std::memcpy(out + written, bytes, n);
        written += n;
    }
    if (written < room) out[written] = 0;
    return written;
}

bool NarrowPath(const ZarnWChar* text, size_t length, char* out, size_t room) {
    std::string utf8;
    // The strict comparison keeps a byte for the terminator: with a room of 260, a 259-byte form
    // fits and a 260-byte one is refused.
    bool exact = room > 0 && utf::ToUtf8Exact(text, length, utf8) && utf8.size() < room;
    if (!exact) {
        if (room > 0) std::memset(out, 0, room);
        return false;
    }
    std::memcpy(out, utf8.data(), utf8.size());
    out[utf8.size()] = 0;
    return true;
}

void SetUserDefaultLocale() { std::setlocale(LC_ALL, ""); }

int64_t CalendarTime() { return static_cast<int64_t>(::time(nullptr)); }

}  // namespace zarn::platform
