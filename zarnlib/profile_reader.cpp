#include "profile_reader.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "profile_file.h"
#include "profile_text.h"

namespace zarnlib {
namespace {

// A file is kept only once its last change is this old.  Timestamps come
// from a clock that moves in ticks, and some file systems keep them coarser
// still (FAT: 2 s), so a file edited twice within one tick, with the same
// size, can show the same stamp after both edits.  Keeping a file only when
// its last change lies further back than any such tick means that every
// later edit shows as a new stamp: the status-change time, which no program
// can set back, moves past the one kept.  A file changed less than this ago
// is read afresh at every lookup.
constexpr int64_t kSettledNanoseconds = 2100000000;

// A file kept with its index, shared by the lookups that use it.
struct KeptFile {
    KeptFile(std::u16string_view path, NativePath nativePath, const FileStamp& stamp, std::unique_ptr<char[]> bytes,
             size_t size)
        : path(path), nativePath(std::move(nativePath)), stamp(stamp), index(std::move(bytes), size) {}
    std::u16string path;
    NativePath nativePath;
    FileStamp stamp;
    ProfileIndex index;
};

// The files kept, a few of them, the oldest kept replaced first.
class KeptFiles {
public:
    std::shared_ptr<const KeptFile> Find(std::u16string_view path) {
        std::lock_guard<std::mutex> guard(mutex_);
        std::shared_ptr<const KeptFile>* slot = Slot(path);
        return slot ? *slot : nullptr;
    }

    void Keep(std::shared_ptr<const KeptFile> file) {
        std::lock_guard<std::mutex> guard(mutex_);
        std::shared_ptr<const KeptFile>* slot = Slot(file->path);
        if (!slot) {
            slot = &files_[next_];
            next_ = (next_ + 1) % kFiles;
        }
        *slot = std::move(file);
    }

    void Forget(std::u16string_view path) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (std::shared_ptr<const KeptFile>* slot = Slot(path)) slot->reset();
    }

private:
    static constexpr size_t kFiles = 4;

    std::shared_ptr<const KeptFile>* Slot(std::u16string_view path) {
        for (std::shared_ptr<const KeptFile>& file : files_) {
            if (file && file->path == path) return &file;
        }
        return nullptr;
    }

    std::mutex mutex_;
    std::shared_ptr<const KeptFile> files_[kFiles];
    size_t next_ = 0;
};

KeptFiles& Files() {
    static KeptFiles files;
    return files;
}

size_t Length(const char16_t* text) {
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Looks the value up in the file at `path`, kept or read now; writes it to
// `buffer` and sets `written` when found.
bool LookUp(std::u16string_view section, std::u16string_view key, const char16_t* path, char16_t* buffer,
            size_t room, size_t& written) {
    std::u16string_view pathView(path, Length(path));
    std::shared_ptr<const KeptFile> kept = Files().Find(pathView);
    FileStamp stamp;
    if (kept && StampFile(kept->nativePath, stamp) && stamp == kept->stamp) {
        ProfileValue value;
        if (!kept->index.Find(section, key, value)) return false;
        written = kept->index.text().Copy(value, buffer, room);
        return true;
    }
    NativePath nativePath = kept ? kept->nativePath : ToNativePath(path);
    if (kept) Files().Forget(pathView);

    int64_t started = CalendarNanoseconds();
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
    bool steady = false;
    if (!ReadWholeFile(nativePath, bytes, size, stamp, steady)) return false;
    ProfileValue value;
    if (steady && stamp.Latest() + kSettledNanoseconds < started) {
        kept = std::make_shared<const KeptFile>(pathView, std::move(nativePath), stamp, std::move(bytes), size);
        Files().Keep(kept);
        if (!kept->index.Find(section, key, value)) return false;
        written = kept->index.text().Copy(value, buffer, room);
        return true;
    }
    // A file that is changing, or changed a moment ago: one pass over it.
    ProfileText text(std::string_view(bytes.get(), size));
    if (!text.Find(section, key, value)) return false;
    written = text.Copy(value, buffer, room);
    return true;
}

}  // namespace

int ReadProfileString(const char16_t* section, const char16_t* key, const char16_t* defaultValue, char16_t* buffer,
                      int size, const char16_t* path) {
    if (!buffer || size <= 0) return 0;
    size_t room = static_cast<size_t>(size);
    size_t written = 0;
    if (section && key && path &&
        LookUp(std::u16string_view(section, Length(section)), std::u16string_view(key, Length(key)), path, buffer,
               room, written)) {
        return static_cast<int>(written);
    }
    size_t length = defaultValue ? Length(defaultValue) : 0;
    while (length > 0 && (defaultValue[length - 1] == u' ' || defaultValue[length - 1] == u'\t')) --length;
    written = length < room ? length : room - 1;
    for (size_t i = 0; i < written; ++i) buffer[i] = defaultValue[i];
    buffer[written] = 0;
    return static_cast<int>(written);
}

}  // namespace zarnlib
