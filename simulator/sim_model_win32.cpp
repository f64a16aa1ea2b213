// Where the scenario model looks for its file, on Windows.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "sim_model.h"

namespace sim::model {

// Gives the model two places to look: the folder of the module that holds this code, which need
// not be the program's, and a path named by an environment variable. An empty path means there is
// none.
std::filesystem::path LibraryDirectory() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LibraryDirectory), &module)) {
        return {};
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A result that fills the buffer was cut short, so the size doubles, 260 to 520, and the
        // call is repeated.
        DWORD n = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return std::filesystem::path(path).parent_path();
}

std::filesystem::path EnvironmentPath(const char* name) {
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace sim::model
