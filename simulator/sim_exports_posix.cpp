// Hiding an export of the loaded simulator on Linux: the symbol's name in the
// mapped dynamic string table is changed in place (its last character
// lowered by one), so the dynamic linker's lookup by name no longer matches.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "sim.h"

namespace sim {
namespace {

struct StringTable {
    char* begin = nullptr;
    size_t size = 0;
};

StringTable FindDynamicStrings() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&FindDynamicStrings), &info) || !info.dli_fbase) return {};
    auto* base = static_cast<unsigned char*>(info.dli_fbase);
    auto* header = reinterpret_cast<ElfW(Ehdr)*>(base);
    auto* programs = reinterpret_cast<ElfW(Phdr)*>(base + header->e_phoff);
    for (int i = 0; i < header->e_phnum; ++i) {
        if (programs[i].p_type != PT_DYNAMIC) continue;
        StringTable table;
        for (auto* d = reinterpret_cast<ElfW(Dyn)*>(base + programs[i].p_vaddr); d->d_tag != DT_NULL; ++d) {
            if (d->d_tag == DT_STRTAB) {
                // The loader may already have relocated the entry in place.
                uintptr_t value = d->d_un.d_ptr;
                table.begin = reinterpret_cast<char*>(value >= reinterpret_cast<uintptr_t>(base) ? value
                                                                                                  : value + reinterpret_cast<uintptr_t>(base));
            } else if (d->d_tag == DT_STRSZ) {
                table.size = d->d_un.d_val;
            }
        }
        return table;
    }
    return {};
}

bool Patch(char* at, char value) {
    long page = sysconf(_SC_PAGESIZE);
    auto start = reinterpret_cast<uintptr_t>(at) & ~static_cast<uintptr_t>(page - 1);
    if (mprotect(reinterpret_cast<void*>(start), static_cast<size_t>(page), PROT_READ | PROT_WRITE) != 0) return false;
    *at = value;
    mprotect(reinterpret_cast<void*>(start), static_cast<size_t>(page), PROT_READ);
    return true;
}

}  // namespace

bool SetExportHidden(const char* name, bool hidden) {
    static std::map<std::string, char*> hiddenNames;  // hidden name -> its altered last character
    std::lock_guard<std::recursive_mutex> guard(Simulator::Get().lock);
    if (!name || !*name) return false;
    auto known = hiddenNames.find(name);
    if (known != hiddenNames.end()) {
        if (hidden) return true;
        bool ok = Patch(known->second, static_cast<char>(*known->second + 1));
        if (ok) hiddenNames.erase(known);
        return ok;
    }
    if (!hidden) return true;
    StringTable table = FindDynamicStrings();
    if (!table.begin) return false;
    size_t length = std::strlen(name);
    // Find "\0name\0" in the table.
    for (size_t i = 1; i + length < table.size; ++i) {
        if (table.begin[i - 1] != '\0' || std::memcmp(table.begin + i, name, length + 1) != 0) continue;
        char* last = table.begin + i + length - 1;
        if (!Patch(last, static_cast<char>(*last - 1))) return false;
        hiddenNames[name] = last;
        return true;
    }
    return false;
}

}  // namespace sim
