// A library loaded from a path of a test's choosing, named the way
// zarn_get_modulefilename takes a module (the handle on Windows, an address
// inside it on Linux), for tests that make the adapter believe it lives there.
#pragma once

#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "adapter_test.h"

class ModuleProbe {
public:
    explicit ModuleProbe(const std::string& path) {
#if defined(_WIN32)
        // The wide loader takes paths beyond 260 characters in their
        // extended form.
        std::u16string wide = U16(path);
        handle_ = ::LoadLibraryW(reinterpret_cast<const wchar_t*>(wide.c_str()));
        if (!handle_) {
            std::u16string extended = u"\\\\?\\" + wide;
            handle_ = ::LoadLibraryW(reinterpret_cast<const wchar_t*>(extended.c_str()));
        }
        address_ = handle_;
#else
        handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        address_ = handle_ ? ::dlsym(handle_, "zarn_lib_open") : nullptr;
#endif
    }
    ~ModuleProbe() {
#if defined(_WIN32)
        if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
#else
        if (handle_) ::dlclose(handle_);
#endif
    }
    void* Handle() const { return address_; }

private:
    void* handle_ = nullptr;
    void* address_ = nullptr;
};

