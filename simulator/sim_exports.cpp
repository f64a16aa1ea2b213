// Hiding an export of the loaded simulator, so that a test can make the
// adapter meet an SDK that lacks a function.  The simulator changes its own
// name of the function in the loaded image's name table, in place: the last
// character is lowered by one, so a lookup by the true name no longer
// matches (and, on Windows, the sorted export table keeps its order).
// Lowering it again restores the export.  Each platform finds the name in its
// own table and writes the byte.
#include <cstring>
#include <map>
#include <string>

#include "sim.h"

namespace sim {

bool SetExportHidden(const char* name, bool hidden) {
    static std::map<std::string, char*> hiddenNames;  // hidden name -> its altered last character
    std::lock_guard<std::recursive_mutex> guard(Simulator::Get().lock);
    if (!name || !*name) return false;
    auto known = hiddenNames.find(name);
    if (known != hiddenNames.end()) {
        if (hidden) return true;
        bool ok = PatchImageByte(known->second, static_cast<char>(*known->second + 1));
        if (ok) hiddenNames.erase(known);
        return ok;
    }
    if (!hidden) return true;
    char* last = FindExportNameEnd(name);
    if (!last || !PatchImageByte(last, static_cast<char>(*last - 1))) return false;
    hiddenNames[name] = last;
    return true;
}

}  // namespace sim
