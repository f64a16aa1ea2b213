// The text side of the profile-file reader: how a file's bytes read as text
// and how a value is found in them, with the meaning of
// GetPrivateProfileStringW.  Pure functions, no file access.
//
// The file is UTF-16LE after a BOM FF FE (an odd last byte is dropped),
// otherwise UTF-8 (a BOM is allowed and read as a blank).  Sections and keys
// match without regard to the case of A-Z, blanks (space, tab, CR, LF, U+FEFF)
// around names and values are trimmed, and one pair of matching quotes
// around a value is removed.  Lines end at CR or LF.  A key counts from the
// first section of the wanted name on; the first matching key in the file
// wins, also across sections of the same name.
//
// The bytes are scanned in place: only the names compared and the value
// found are converted to UTF-16.
#pragma once

#include <stddef.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zarnlib {

// Where a value lies in the text: units [begin, end), already trimmed and
// unquoted.  (Units are bytes of UTF-8, or 16-bit units of UTF-16LE.)
struct ProfileValue {
    size_t begin = 0;
    size_t end = 0;
};

// A file's bytes read as profile text.  Keeps a view of the bytes (or, for
// the rare UTF-8 that the plain byte scan cannot read, a UTF-16 copy).
class ProfileText {
public:
    explicit ProfileText(std::string_view bytes);

    // Finds the value of `key` in `section` by one pass over the text.
    bool Find(std::u16string_view section, std::u16string_view key, ProfileValue& value) const;

    // Writes the value, cut to room - 1 units, and a terminator into
    // `buffer` (room > 0); returns the units written before the terminator.
    size_t Copy(const ProfileValue& value, char16_t* buffer, size_t room) const;
    std::u16string Text(const ProfileValue& value) const;

private:
    friend class ProfileIndex;
    bool utf16_ = false;
    std::string_view units_;      // the units' bytes (after a UTF-16 BOM)
    std::string decoded_;         // UTF-16LE copy of UTF-8 that needs decoding first
};

// All keys of one file, found in one pass, for repeated lookups in an
// unchanged file.  Owns the file's bytes.
class ProfileIndex {
public:
    // Takes the `size` bytes at `bytes`.
    ProfileIndex(std::unique_ptr<char[]> bytes, size_t size);
    explicit ProfileIndex(std::string_view bytes);
    ProfileIndex(const ProfileIndex&) = delete;
    ProfileIndex& operator=(const ProfileIndex&) = delete;

    // The same answer as ProfileText::Find on the same bytes.
    bool Find(std::u16string_view section, std::u16string_view key, ProfileValue& value) const;
    const ProfileText& text() const { return *text_; }

private:
    struct Section {
        std::u16string foldedName;
        std::unordered_map<std::u16string, ProfileValue> keys;  // folded key -> first value
    };
    void Build();

    std::unique_ptr<char[]> bytes_;
    std::unique_ptr<ProfileText> text_;
    std::vector<Section> sections_;
};

}  // namespace zarnlib
