// The library's own export names on Linux: the mapped dynamic string table.
#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "own_exports.h"

namespace zarn::own_exports {
namespace {

// Turns an export name into an address inside the mapped image: the module's ELF headers lead to
// its dynamic section, that to the string table, and a linear scan of the table to the name.
// PatchImageByte then writes a byte at the address found. A null begin means no table was found.
struct StringTable {
    char* begin = nullptr;
    size_t size = 0;
};

StringTable FindDynamicStrings(const void* inModule) {
    Dl_info info{};
    const void* address = inModule ? inModule : reinterpret_cast<const void*>(&FindDynamicStrings);
    if (!dladdr(address, &info) || !info.dli_fbase) return {};
    auto* base = static_cast<unsigned char*>(info.dli_fbase);
    auto* header = reinterpret_cast<ElfW(Ehdr)*>(base);
    auto* programs = reinterpret_cast<ElfW(Phdr)*>(base + header->e_phoff);
    for (int i = 0; i < header->e_phnum; ++i) {
        if (programs[i].p_type != PT_DYNAMIC) continue;
        StringTable table;
        // Both entries are collected up to DT_NULL, so their order does not matter. If DT_STRSZ is
        // absent the size stays 0 and the scan in FindNameEnd finds nothing.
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

}  // namespace

bool PatchImageByte(char* at, char value) {
    long page = sysconf(_SC_PAGESIZE);
    // mprotect needs a page-aligned start, so the offset within the page is masked off: with
    // 4096-byte pages, 0x12345 becomes 0x12000.
    auto start = reinterpret_cast<uintptr_t>(at) & ~static_cast<uintptr_t>(page - 1);
    if (mprotect(reinterpret_cast<void*>(start), static_cast<size_t>(page), PROT_READ | PROT_WRITE) != 0) return false;
    *at = value;
    mprotect(reinterpret_cast<void*>(start), static_cast<size_t>(page), PROT_READ);
    return true;
}

// The symbol lookup goes by hash, not by order: any altered name will do.
char* FindNameEnd(const char* name, const void* inModule, bool /*toLower*/) {
    StringTable table = FindDynamicStrings(inModule);
    if (!table.begin) return nullptr;
    size_t length = std::strlen(name);
    // Find "\0name\0" in the table.
    for (size_t i = 1; i + length < table.size; ++i) {
        // The NUL before the name rules out tails, so "Open" is not matched inside "APIOpen";
        // comparing length + 1 bytes takes in the terminator, so longer names are ruled out too.
        if (table.begin[i - 1] == '\0' && std::memcmp(table.begin + i, name, length + 1) == 0) {
            return table.begin + i + length - 1;
        }
    }
    return nullptr;
}

}  // namespace zarn::own_exports
