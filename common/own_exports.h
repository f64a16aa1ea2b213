// Hiding one of a library's exports, so that looking it up by name finds
// nothing.  The name of the function in the loaded image's name table is
// changed in place: the last character is lowered by one, so a lookup by the
// true name no longer matches (and, on Windows, the sorted export table
// keeps its order).  Raising it again restores the export.  Whether a name
// is hidden is read from the image itself, so a library loaded again starts
// with every export shown.
// Used by the simulated modem (an SDK that lacks a function, for tests), by
// the recording SDK (the functions its target lacks), and by the tests that
// put the recording SDK in front of the simulated modem (the recorder lacks
// what the simulated modem is made to lack).
#pragma once

namespace zarn::own_exports {

// Hides or shows `name` among the exports of the library this file is
// compiled into, or, when `inModule` is given, of the loaded library that
// holds that address.  False when the name is not among the exports, when it
// cannot be altered without breaking the table's order, or when both the
// name and its altered form are exports (which one is hidden is unknown).
bool SetHidden(const char* name, bool hidden, const void* inModule = nullptr);

// The platform's part: the last character of the export name `name`, exactly,
// in the loaded image's table of export names of the library holding
// `inModule` (this library when null); null when it is not there, or when
// `toLower` and the name with its last character lowered would break the
// table's order.  And writing one byte of the image.
char* FindNameEnd(const char* name, const void* inModule, bool toLower);
bool PatchImageByte(char* at, char value);

}  // namespace zarn::own_exports
