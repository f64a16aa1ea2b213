// The profile-file lookup with the meaning of GetPrivateProfileStringW (the
// rules are profile_text.h's): the value of `key` in `section` of the file
// at `path`, cut to size - 1 characters and terminated in `buffer`; a
// missing file, section or key gives `defaultValue` without its trailing
// blanks.  Returns the characters written before the terminator.
//
// A file that has not changed for a while is kept, with all its keys found,
// and read again only when its stamp (identity, size, modification and
// status-change time) differs; see profile_reader.cpp.  Safe to call from
// several threads at once.
#pragma once

namespace zarnlib {

int ReadProfileString(const char16_t* section, const char16_t* key, const char16_t* defaultValue, char16_t* buffer,
                      int size, const char16_t* path);

}  // namespace zarnlib
