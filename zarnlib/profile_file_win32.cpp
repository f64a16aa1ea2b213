/*
 * Stamps and reads files through Win32 calls, with no state kept between them. StampFile asks by
 * path and ReadWholeFile by open handle, before and after the read; both refuse directories and
 * end in StampOf, which leaves device and inode at 0. The two kinds of stamp can therefore be
 * compared field by field.
 */
#include <windows.h>

#include "profile_file.h"

namespace zarnlib {
namespace {

// FILETIME counts 100 ns from 1601.
constexpr int64_t kFileTimeTo1970 = 116444736000000000;

int64_t Nanoseconds(const FILETIME& t) {
    // The low half is unsigned, so its top bit does not spread into the high half.
    int64_t ticks = (static_cast<int64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    // 116444736010000000 ticks lie 10000000 past 1970, which gives 1000000000 ns, one second.
    return (ticks - kFileTimeTo1970) * 100;
}

FileStamp StampOf(DWORD sizeHigh, DWORD sizeLow, const FILETIME& written, const FILETIME& created) {
    FileStamp stamp;
    stamp.size = (static_cast<uint64_t>(sizeHigh) << 32) | sizeLow;
    stamp.modified = Nanoseconds(written);
    stamp.changed = Nanoseconds(created);
    return stamp;
}

bool StampHandle(HANDLE file, FileStamp& stamp) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file, &info)) return false;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    stamp = StampOf(info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime, info.ftCreationTime);
    return true;
}

}  // namespace

NativePath ToNativePath(const char16_t* path) { return NativePath(reinterpret_cast<const wchar_t*>(path)); }

bool StampFile(const NativePath& path, FileStamp& stamp) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    stamp = StampOf(data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime, data.ftCreationTime);
    return true;
}

bool ReadWholeFile(const NativePath& path, std::unique_ptr<char[]>& bytes, size_t& size, FileStamp& stamp,
                   bool& steady) {
    // Others may write, rename or delete the file while it is open here, hence the second stamp
    // after the read.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // The size limit keeps room + 1 within a DWORD, the type ReadFile counts in.
    bool ok = StampHandle(file, stamp) && stamp.size < 0x7FFFFFFF;
    size = 0;
    if (ok) {
        DWORD room = static_cast<DWORD>(stamp.size);
        bytes.reset(new char[room + 1]);
        DWORD n = 0;
        while (ok && size < room + 1) {
            ok = ::ReadFile(file, bytes.get() + size, room + 1 - static_cast<DWORD>(size), &n, nullptr) != 0;
            // A successful read of 0 bytes is the end of the file.
            if (!ok || n == 0) break;
            size += n;
        }
        if (size > room) size = room;
        FileStamp after;
        steady = ok && size == room && StampHandle(file, after) && after == stamp;
    }
    ::CloseHandle(file);
    return ok;
}

int64_t CalendarNanoseconds() {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return Nanoseconds(now);
}

}  // namespace zarnlib
