// Hiding an export of the loaded simulator on Windows: the name in the
// image's export name table is changed in place (its last character lowered
// by one, keeping the table sorted for the loader's binary search).
#include <windows.h>

#include <cstring>
#include <map>
#include <string>

#include "sim.h"

namespace sim {
namespace {

HMODULE SelfModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&SelfModule), &module);
    return module;
}

bool Patch(char* at, char value) {
    DWORD old = 0;
    if (!VirtualProtect(at, 1, PAGE_READWRITE, &old)) return false;
    *at = value;
    VirtualProtect(at, 1, old, &old);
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
    auto* base = reinterpret_cast<unsigned char*>(SelfModule());
    if (!base) return false;
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!dir.VirtualAddress) return false;
    auto* exports = reinterpret_cast<IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto* names = reinterpret_cast<DWORD*>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        char* entry = reinterpret_cast<char*>(base + names[i]);
        if (std::strcmp(entry, name) != 0) continue;
        std::string altered(entry);
        altered.back() = static_cast<char>(altered.back() - 1);
        // The altered name must keep its place between its neighbours.
        if (i > 0 && std::strcmp(reinterpret_cast<char*>(base + names[i - 1]), altered.c_str()) >= 0) return false;
        char* last = entry + altered.size() - 1;
        if (!Patch(last, altered.back())) return false;
        hiddenNames[name] = last;
        return true;
    }
    return false;
}

}  // namespace sim
