// The library's own export names on Windows: the image's export name table,
// sorted for the loader's binary search.
#include <windows.h>

#include <cstring>
#include <string>

#include "own_exports.h"

namespace zarn::own_exports {
namespace {

// Walks from a module's base through the PE headers to its export name array and returns the
// address of a name's last character, which PatchImageByte can overwrite. ModuleOf supplies the
// base. A missing module, export directory or name ends in null.
HMODULE ModuleOf(const void* inModule) {
    const void* address = inModule ? inModule : reinterpret_cast<const void*>(&ModuleOf);
    HMODULE module = nullptr;
    // With the from-address flag the name parameter carries an address, hence the cast. The
    // reference count is left alone, so no FreeLibrary is owed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(address), &module);
    return module;
}

}  // namespace

bool PatchImageByte(char* at, char value) {
    DWORD old = 0;
    if (!VirtualProtect(at, 1, PAGE_READWRITE, &old)) return false;
    *at = value;
    VirtualProtect(at, 1, old, &old);
    return true;
}

char* FindNameEnd(const char* name, const void* inModule, bool toLower) {
    auto* base = reinterpret_cast<unsigned char*>(ModuleOf(inModule));
    if (!base) return nullptr;
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!dir.VirtualAddress) return nullptr;
    auto* exports = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* names = reinterpret_cast<DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        char* entry = reinterpret_cast<char*>(base + names[i]);
        if (std::strcmp(entry, name) != 0) continue;
        // Without toLower the name is matched as it now stands, with no order check.
        if (!toLower) return entry + std::strlen(entry) - 1;
        // Lowering moves a name towards its predecessor only, so the next entry needs no check.
        // After "OpenA", "OpenC" may become "OpenB"; after "OpenB" it would be a duplicate, and
        // null is returned.
        std::string altered(entry);
        altered.back() = static_cast<char>(altered.back() - 1);
        // The altered name must keep its place between its neighbours.
        if (i > 0 && std::strcmp(reinterpret_cast<char*>(base + names[i - 1]), altered.c_str()) >= 0) return nullptr;
        return entry + altered.size() - 1;
    }
    return nullptr;
}

}  // namespace zarn::own_exports
