// Hiding an export of the library this file is compiled into (own_exports.h).
// Each platform finds the name in its own table and writes the byte.
#include "own_exports.h"

#include <map>
#include <mutex>
#include <string>

namespace zarn::own_exports {

bool SetHidden(const char* name, bool hidden) {
    static std::mutex lock;
    static std::map<std::string, char*> hiddenNames;  // hidden name -> its altered last character
    std::lock_guard<std::mutex> guard(lock);
    if (!name || !*name) return false;
    auto known = hiddenNames.find(name);
    if (known != hiddenNames.end()) {
        if (hidden) return true;
        bool ok = PatchImageByte(known->second, static_cast<char>(*known->second + 1));
        if (ok) hiddenNames.erase(known);
        return ok;
    }
    if (!hidden) return true;
    char* last = FindNameEnd(name);
    if (!last || !PatchImageByte(last, static_cast<char>(*last - 1))) return false;
    hiddenNames[name] = last;
    return true;
}

}  // namespace zarn::own_exports
