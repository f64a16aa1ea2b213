// Hiding an export of a loaded library (own_exports.h).  Each platform finds
// the name in the library's table and writes the byte.
#include "own_exports.h"

#include <cstring>
#include <mutex>
#include <string>

namespace zarn::own_exports {

bool SetHidden(const char* name, bool hidden, const void* inModule) {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    if (!name || !*name) return false;
    const size_t length = std::strlen(name);
    std::string altered(name);
    altered.back() = static_cast<char>(altered.back() - 1);
    char* shown = FindNameEnd(name, inModule, /*toLower=*/true);
    char* concealed = FindNameEnd(altered.c_str(), inModule, /*toLower=*/false);
    if (shown && concealed) return false;
    if (hidden) return concealed || (shown && PatchImageByte(shown, altered.back()));
    // A name that is not among the exports is shown as far as anyone can tell.
    return !concealed || PatchImageByte(concealed, name[length - 1]);
}

}  // namespace zarn::own_exports
