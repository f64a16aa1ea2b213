// What the profile reader asks of the file system: a file's stamp (what
// changes whenever the file does) and its whole content.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

namespace zarnlib {

// A file's identity, size and times (nanoseconds since 1970).  On Linux the
// device and inode, the modification and the status-change time; on Windows
// the last-write and the creation time (no identity: the path stands for it).
struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modified = 0;
    int64_t changed = 0;

    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified == other.modified && changed == other.changed;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
    int64_t Latest() const { return modified > changed ? modified : changed; }
};

#if defined(_WIN32)
using NativePath = std::wstring;
#else
using NativePath = std::string;  // UTF-8
#endif

NativePath ToNativePath(const char16_t* path);

// The stamp of the file at `path`; false when there is no such file.
bool StampFile(const NativePath& path, FileStamp& stamp);

// The whole content of a regular file: `bytes` and `size`, the stamp taken
// before the read, and whether the file was the same after it (a file
// changed while it was read gives steady = false).
bool ReadWholeFile(const NativePath& path, std::unique_ptr<char[]>& bytes, size_t& size, FileStamp& stamp,
                   bool& steady);

// The calendar time now, in nanoseconds since 1970.
int64_t CalendarNanoseconds();

}  // namespace zarnlib
