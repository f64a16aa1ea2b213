// The text side of the profile-file reader: how a file's bytes read as text
// and how a value is found in it, with the meaning of
// GetPrivateProfileStringW.  Pure functions, no file access.
#pragma once

#include <string>

namespace zarnlib {

// The file's text: UTF-16LE after a BOM FF FE (an odd last byte is dropped),
// otherwise UTF-8 (a BOM is allowed and read as a blank).
std::u16string DecodeProfileText(const std::string& bytes);

// The value of `key` in `section`: sections and keys match without regard to
// the case of A-Z, blanks around names and values are trimmed, and one pair
// of matching quotes around a value is removed.  False when the section or
// the key is missing.
bool LookupProfileValue(const std::u16string& text, const std::u16string& section, const std::u16string& key,
                        std::u16string& value);

}  // namespace zarnlib
