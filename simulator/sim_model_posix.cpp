// Where the scenario model looks for its file, on Linux.
#include <dlfcn.h>

#include <cstdlib>

#include "sim_model.h"

namespace sim::model {

std::filesystem::path LibraryDirectory() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LibraryDirectory), &info) || !info.dli_fname) return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

std::filesystem::path EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace sim::model
