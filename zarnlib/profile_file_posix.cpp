/*
 * Stamps and reads regular files through POSIX calls, keeping no state between them. StampFile
 * goes by path, while ReadWholeFile takes both its stamps from the open descriptor, so they
 * describe the file being read even if the path is meanwhile given to another. StampOf builds them
 * all, which makes them comparable.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "profile_file.h"
#include "utf.h"

namespace zarnlib {
namespace {

int64_t Nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

FileStamp StampOf(const struct stat& status) {
    FileStamp stamp;
    stamp.device = static_cast<uint64_t>(status.st_dev);
    stamp.inode = static_cast<uint64_t>(status.st_ino);
    stamp.size = static_cast<uint64_t>(status.st_size);
    stamp.modified = Nanoseconds(status.st_mtim);
    stamp.changed = Nanoseconds(status.st_ctim);
    return stamp;
}

}  // namespace

NativePath ToNativePath(const char16_t* path) {
    size_t length = 0;
    while (path[length]) ++length;
    return zarn::utf::ToUtf8(path, length);
}

bool StampFile(const NativePath& path, FileStamp& stamp) {
    struct stat status;
    // stat follows symbolic links, so a link turned to another file shows as a new device or
    // inode.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    stamp = StampOf(status);
    return true;
}

bool ReadWholeFile(const NativePath& path, std::unique_ptr<char[]>& bytes, size_t& size, FileStamp& stamp,
                   bool& steady) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return false;
    }
    stamp = StampOf(status);
    size_t room = static_cast<size_t>(status.st_size);
    // One byte more than the size: a file that grew shows as not steady.
    bytes.reset(new char[room + 1]);
    size = 0;
    while (size < room + 1) {
        ssize_t n = ::read(fd, bytes.get() + size, room + 1 - size);
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        size += static_cast<size_t>(n);
    }
    if (size > room) size = room;
    // A file that shrank leaves size below room. One that grew from 10 to 11 bytes has been cut
    // back to 10, so only the second stamp tells.
    steady = size == room && ::fstat(fd, &status) == 0 && StampOf(status) == stamp;
    ::close(fd);
    return true;
}

int64_t CalendarNanoseconds() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

}  // namespace zarnlib
