// Hiding one of a library's own exports, so that looking it up by name finds
// nothing.  The library changes its own name of the function in the loaded
// image's name table, in place: the last character is lowered by one, so a
// lookup by the true name no longer matches (and, on Windows, the sorted
// export table keeps its order).  Raising it again restores the export.
// Used by the simulated modem (an SDK that lacks a function, for tests) and
// by the recording SDK (the functions its target lacks).  Each library that
// compiles these files in hides its own exports.
#pragma once

namespace zarn::own_exports {

// Hides or shows `name`; false when the name is not among the library's
// exports or cannot be altered without breaking the table's order.
bool SetHidden(const char* name, bool hidden);

// The platform's part: the last character of `name` in the loaded image's
// table of export names (null when it is not there, or when the altered
// name would break the table's order), and writing one byte of the image.
char* FindNameEnd(const char* name);
bool PatchImageByte(char* at, char value);

}  // namespace zarn::own_exports
