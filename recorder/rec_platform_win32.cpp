// The recorder's platform part on Windows.  The library is loaded inside the
// loader's lock, where no other library may be loaded: which functions the
// target has is read from its file's export table, and the target itself is
// loaded at the first call.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "recorder.h"
#include "utf.h"

namespace rec::platform {

// Gives the recorder its system services on Windows, taking UTF-8 text and passing it to the
// wide-character calls through Wide and Narrow. ListFunctions reads the target as plain bytes with
// ReadWhole and lets ExportNames walk its export table, so no code of the target runs; OpenLibrary
// is what loads it. Open files travel as a void* that is the HANDLE itself, and a FileId ties a
// reopened path to the file first made. The writer thread holds its own reference to this library
// and drops it as its last act.
const char* const kPlatformName = "win32";
const bool kThreadsAtLoad = false;
const int kWriterIdleMs = 250;

namespace {

// Written by DllMain at unload and read through ProcessEnding.
bool g_processEnding = false;
HANDLE g_writer = nullptr;

std::wstring Wide(const std::string& utf8) {
    std::u16string text = zarn::utf::ToUtf16(utf8.data(), utf8.size());
    // wchar_t is 16 bits wide here, so the UTF-16 units are copied one for one, surrogate pairs
    // included.
    return std::wstring(text.begin(), text.end());
}

std::string Narrow(const wchar_t* text, size_t length) {
    return zarn::utf::ToUtf8(reinterpret_cast<const char16_t*>(text), length);
}

std::string ErrorText(DWORD code) {
    wchar_t* message = nullptr;
    // With ALLOCATE_BUFFER the call stores a pointer to a buffer of its own in `message`, hence
    // the cast of its address; the text is copied out before LocalFree.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = n ? Narrow(message, n) : "";
    if (message) LocalFree(message);
    // System messages end in a full stop and a line break; without them code 5 reads "Access is
    // denied (5)" in English. A code with no message reads "error (code)".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return (text.empty() ? "error" : text) + " (" + std::to_string(code) + ")";
}

HMODULE Self() {
    HMODULE module = nullptr;
    // UNCHANGED_REFCOUNT: the handle is only borrowed and must not be freed, unlike the one
    // StartWriterThread takes.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&Self), &module);
    return module;
}

std::string Stamp(bool utc) {
    SYSTEMTIME t{};
    if (utc) {
        GetSystemTime(&t);
    } else {
        GetLocalTime(&t);
    }
    char text[64];
    if (utc) {
        std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", t.wYear, t.wMonth, t.wDay, t.wHour,
                      t.wMinute, t.wSecond, t.wMilliseconds);
    } else {
        std::snprintf(text, sizeof text, "%04u%02u%02u-%02u%02u%02u-%03u", t.wYear, t.wMonth, t.wDay, t.wHour,
                      t.wMinute, t.wSecond, t.wMilliseconds);
    }
    return text;
}

// The whole file, up to 256 MiB.
bool ReadWhole(const std::string& path, std::string& content, std::string& error) {
    // Sharing everything lets the file be read while others have it open or loaded.
    HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = ErrorText(GetLastError());
        return false;
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= (256 << 20);
    if (!ok) error = "it cannot be read whole";
    // A file that is too large or has no known size leaves `content` empty, and the loop is then
    // skipped.
    content.assign(ok ? static_cast<size_t>(size.QuadPart) : 0, '\0');
    DWORD done = 0;
    for (size_t at = 0; ok && at < content.size(); at += done) {
        // A read of zero bytes counts as a failure: a file that shrank after its size was taken
        // would otherwise keep the loop going for ever. The leading :: picks the system's ReadFile
        // over this namespace's own.
        ok = ::ReadFile(file, &content[at], static_cast<DWORD>(content.size() - at), &done, nullptr) && done > 0;
        if (!ok) error = ErrorText(GetLastError());
    }
    CloseHandle(file);
    return ok;
}

// The names in a 32-bit library file's export table.  Every count, offset
// and address is checked against the file in 64-bit arithmetic: a table that
// does not lie whole within the file is not read at all.
bool ExportNames(const std::string& image, std::vector<std::string>& names, std::string& error) {
    const uint64_t fileSize = image.size();
    // Comparing with what is left after `offset` cannot wrap round, as offset + size could: in a
    // file of 100 bytes, 20 bytes at offset 90 are refused because only 10 are left.
    auto at = [fileSize](uint64_t offset, uint64_t size) { return offset <= fileSize && size <= fileSize - offset; };
    // Copies with memcpy, since an offset from the file need not be aligned for its type. It
    // checks nothing: `at` or `offsetOf` must have accepted the range first.
    auto read = [&image](uint64_t offset, auto& value) {
        std::memcpy(&value, image.data() + static_cast<size_t>(offset), sizeof value);
    };
    IMAGE_DOS_HEADER dos{};
    if (!at(0, sizeof dos) || (read(0, dos), dos.e_magic != IMAGE_DOS_SIGNATURE)) {
        error = "it is not a library (no MZ header)";
        return false;
    }
    // e_lfanew is signed; a negative one becomes an offset above 2 GiB, which the next check
    // refuses for a file within ReadWhole's limit.
    const uint64_t nt = static_cast<uint32_t>(dos.e_lfanew);
    IMAGE_NT_HEADERS32 headers{};
    if (!at(nt, sizeof headers) || (read(nt, headers), headers.Signature != IMAGE_NT_SIGNATURE)) {
        error = "it is not a library (no PE header)";
        return false;
    }
    if (headers.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        error = "it is not a 32-bit library";
        return false;
    }
    // Set ahead for the plain `return false` lines below; the two successful ends clear it.
    error = "its export table cannot be read";
    // Both the count of directories and the size of the optional header must cover the export
    // entry, which is the first: 96 bytes before the directories and 8 for the entry make 104.
    if (headers.OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT ||
        headers.FileHeader.SizeOfOptionalHeader <
            offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory) +
                (IMAGE_DIRECTORY_ENTRY_EXPORT + 1) * sizeof(IMAGE_DATA_DIRECTORY)) {
        return false;
    }
    const IMAGE_DATA_DIRECTORY& directory = headers.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!directory.VirtualAddress) {
        error.clear();
        return true;  // exports nothing
    }
    // The section table follows the optional header at the size the file states, not at the size
    // of the structure.
    const uint64_t sections =
        nt + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) + headers.FileHeader.SizeOfOptionalHeader;
    const uint64_t sectionCount = headers.FileHeader.NumberOfSections;
    if (!at(sections, sectionCount * sizeof(IMAGE_SECTION_HEADER))) return false;
    for (uint64_t i = 0; i < sectionCount; ++i) {
        IMAGE_SECTION_HEADER section{};
        read(sections + i * sizeof section, section);
        // A section without data in the file, such as one of zeroed memory, has no range to check.
        if (section.SizeOfRawData && !at(section.PointerToRawData, section.SizeOfRawData)) return false;
    }
    // The file offset of `size` bytes at `rva`, all within one section's data in the file.
    auto offsetOf = [&](uint64_t rva, uint64_t size, uint64_t& offset) {
        for (uint64_t i = 0; i < sectionCount; ++i) {
            IMAGE_SECTION_HEADER section{};
            read(sections + i * sizeof section, section);
            uint64_t begin = section.VirtualAddress, raw = section.SizeOfRawData;
            // Only bytes stored in the file count, so the raw size is the bound. With a section at
            // address 0x1000 and 0x200 raw bytes at file offset 0x400, address 0x1010 maps to
            // 0x410, while 0x1200 is passed over.
            if (rva < begin || rva - begin >= raw || size > raw - (rva - begin)) continue;
            offset = section.PointerToRawData + (rva - begin);
            return at(offset, size);
        }
        return false;
    };
    uint64_t exportsAt = 0, namesAt = 0, ordinalsAt = 0, functionsAt = 0;
    IMAGE_EXPORT_DIRECTORY exports{};
    if (!offsetOf(directory.VirtualAddress, sizeof exports, exportsAt)) return false;
    read(exportsAt, exports);
    const uint64_t nameCount = exports.NumberOfNames, functionCount = exports.NumberOfFunctions;
    // A file with more names than functions is refused. Zero counts need no table, so their
    // addresses are not looked at.
    if (nameCount > functionCount ||
        (nameCount && (!offsetOf(exports.AddressOfNames, nameCount * sizeof(DWORD), namesAt) ||
                       !offsetOf(exports.AddressOfNameOrdinals, nameCount * sizeof(WORD), ordinalsAt))) ||
        (functionCount && !offsetOf(exports.AddressOfFunctions, functionCount * sizeof(DWORD), functionsAt))) {
        return false;
    }
    // Names gather here first, so the caller's list stays untouched when a later entry turns out
    // bad.
    std::vector<std::string> found;
    for (uint64_t i = 0; i < nameCount; ++i) {
        DWORD rva = 0;
        WORD ordinal = 0;
        uint64_t nameAt = 0;
        read(namesAt + i * sizeof rva, rva);
        read(ordinalsAt + i * sizeof ordinal, ordinal);
        // The ordinal is an index into the function table, so it must be below functionCount. For
        // the name only its first byte can be placed yet, as its length is not known.
        if (ordinal >= functionCount || !offsetOf(rva, 1, nameAt)) return false;
        // The name ends within the file.
        const char* name = image.data() + static_cast<size_t>(nameAt);
        size_t length = strnlen(name, static_cast<size_t>(fileSize - nameAt));
        // strnlen returns the limit itself when it finds no terminator before the end of the file.
        if (length == fileSize - nameAt) return false;
        found.emplace_back(name, length);
    }
    names.swap(found);
    error.clear();
    return true;
}

// What the new thread needs, made on the heap by StartWriterThread. The thread owns and deletes it
// once it has been created; `module` carries one counted reference to this library.
struct WriterStart {
    void (*body)();
    HMODULE module;
};

DWORD WINAPI WriterMain(void* parameter) {
    // Copied and freed before the body runs, since the thread never returns to this function after
    // its last call.
    WriterStart start = *static_cast<WriterStart*>(parameter);
    delete static_cast<WriterStart*>(parameter);
    start.body();
    // The thread held the library while it ran; this may unload it.
    FreeLibraryAndExitThread(start.module, 0);
}

}  // namespace

bool ProcessEnding() { return g_processEnding; }

std::string OwnDirectory() {
    wchar_t path[32768];
    DWORD n = GetModuleFileNameW(Self(), path, 32768);
    // A return of 32768 means the path was cut; it is treated like a failure, and the directory
    // becomes ".".
    std::string text = Narrow(path, n < 32768 ? n : 0);
    size_t slash = text.find_last_of("\\/");
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

bool Environment(const char* name, std::string& value) {
    wchar_t text[32768];
    DWORD n = GetEnvironmentVariableW(Wide(name).c_str(), text, 32768);
    // Zero stands for an unset name and also for an empty value. A count that reaches the buffer's
    // size is the size needed, and the buffer then holds no value to use.
    if (n == 0 || n >= 32768) return false;
    value = Narrow(text, n);
    return true;
}

bool IsFullPath(const std::string& path) {
    // "C:\a" and "\\host\a" pass; "C:a", which depends on the drive's current directory, does not.
    return (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) ||
           (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    char last = directory.back();
    return last == '\\' || last == '/' ? directory + name : directory + "\\" + name;
}

std::string ExpandEnvironment(const std::string& text) {
    std::wstring wide = Wide(text);
    wchar_t out[32768];
    DWORD n = ExpandEnvironmentStringsW(wide.c_str(), out, 32768);
    // The count includes the terminator, hence n - 1. If the result does not fit, the text is
    // returned unexpanded.
    return n == 0 || n > 32768 ? text : Narrow(out, n - 1);
}

uint64_t ThreadId() { return GetCurrentThreadId(); }
uint64_t ProcessId() { return GetCurrentProcessId(); }

std::string ProcessIdentity() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    // The creation time, in units of 100 ns, tells this process from an earlier one that had the
    // same id.
    uint64_t start = (uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(start);
}

// The last parameter has no use here: Windows keeps its own copy of the value, so no string has to
// be rewritten in place.
void SetEnvironment(const char* name, const std::string& value, bool) {
    SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());
}
std::string UtcTimestamp() { return Stamp(true); }
std::string FileStamp() { return Stamp(false); }
uint32_t LastError() { return GetLastError(); }
// The :: is needed; without it the function would call itself.
void SetLastError(uint32_t error) { ::SetLastError(error); }

void Report(const std::string& line) {
    std::string text = "MTKWimaxSDK recorder: " + line + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    // Also sent to a debugger, as a process without a console may have no stderr to show.
    OutputDebugStringA(text.c_str());
}

bool ListFunctions(const std::string& path, std::vector<bool>& present, void*& handle, std::string& error) {
    // Stays null even on success, as nothing has been loaded; on Linux the same call returns an
    // open library.
    handle = nullptr;
    std::string image;
    std::vector<std::string> names;
    if (!ReadWhole(path, image, error) || !ExportNames(image, names, error)) return false;
    for (size_t i = 0; i < present.size(); ++i) {
        present[i] = false;
        // The match is exact and minds case, so an export decorated as "F@4" does not count as
        // "F".
        for (const std::string& name : names) present[i] = present[i] || name == kFunctionNames[i];
    }
    return true;
}

void* OpenLibrary(const std::string& path, std::string& error) {
    // Its own dependencies are looked for beside it, as for the adapter's SDK.
    HMODULE module = LoadLibraryExW(Wide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) error = ErrorText(GetLastError());
    return module;
}

void* LibrarySymbol(void* handle, const char* name) {
    return handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)) : nullptr;
}

void CloseLibrary(void* handle) {
    if (handle) FreeLibrary(static_cast<HMODULE>(handle));
}

bool ReadFile(const std::string& path, std::string& text) {
    std::string error;
    return ReadWhole(path, text, error);
}

namespace {

// FILE_FLAG_OPEN_REPARSE_POINT: a link or any other reparse point is opened
// itself, never what it points to.
HANDLE OpenForAppending(const std::string& path, DWORD disposition) {
    // FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the end of the file,
    // wherever that is by then. FILE_READ_ATTRIBUTES is what Identify needs.
    return CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// Which file the handle is, and its size; false for anything but a plain file.
bool Identify(HANDLE file, FileId& id, uint64_t& size) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        return false;
    }
    // Volume and index together name the file whatever its path is. The halves join as high * 2^32
    // + low: 1 and 2 give 0x100000002. Both outputs are set only on success.
    id = FileId{info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

}  // namespace

void* CreateNewFile(const std::string& path, FileId& id, bool& exists, std::string& error) {
    // CREATE_NEW: a name that holds anything, a link too, is refused.
    HANDLE file = OpenForAppending(path, CREATE_NEW);
    // Taken at once, before another call can change it; `exists` and the error text both rest on
    // it.
    DWORD code = GetLastError();
    exists = file == INVALID_HANDLE_VALUE && (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS);
    if (file == INVALID_HANDLE_VALUE) {
        error = ErrorText(code);
        return nullptr;
    }
    uint64_t size = 0;
    if (!Identify(file, id, size)) {
        error = ErrorText(GetLastError());
        CloseHandle(file);
        return nullptr;
    }
    return file;
}

void* ReopenFile(const std::string& path, const FileId& id, uint64_t& size, std::string& error) {
    HANDLE file = OpenForAppending(path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        error = ErrorText(GetLastError());
        return nullptr;
    }
    FileId found;
    // The check is made on the open handle, so the name cannot come to mean another file between
    // the check and the writes.
    if (!Identify(file, found, size) || !(found == id)) {
        error = "it is no longer the file the recorder made";
        CloseHandle(file);
        return nullptr;
    }
    return file;
}

bool WriteFile(void* file, const std::string& text, std::string& error) {
    size_t done = 0;
    while (done < text.size()) {
        DWORD n = 0;
        // A call may take less than it was given, so the loop goes on from `done`; an empty text
        // succeeds without a write.
        if (!::WriteFile(static_cast<HANDLE>(file), text.data() + done, static_cast<DWORD>(text.size() - done), &n,
                         nullptr) ||
            n == 0) {
            error = ErrorText(GetLastError());
            return false;
        }
        done += n;
    }
    return true;
}

void CloseFile(void* file) { CloseHandle(static_cast<HANDLE>(file)); }
void RemoveFile(const std::string& path) { DeleteFileW(Wide(path).c_str()); }

bool StartWriterThread(void (*body)()) {
    ReapWriterThread();
    HMODULE module = nullptr;
    // Without UNCHANGED_REFCOUNT this adds a reference, so the library stays mapped while the
    // thread runs its code, even if the host frees it meanwhile.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&WriterMain), &module)) {
        return false;
    }
    auto* start = new WriterStart{body, module};
    g_writer = CreateThread(nullptr, 0, &WriterMain, start, 0, nullptr);
    // No thread took over `start` or the reference, so both are given back here.
    if (!g_writer) {
        delete start;
        FreeLibrary(module);
        return false;
    }
    return true;
}

// The thread's last step only lets the library go; it need not be waited for.
void ReapWriterThread() {
    // Closing the handle neither stops the thread nor waits for it, unlike the join on Linux; a
    // caller that needs the body's work done must learn that by other means.
    if (g_writer) CloseHandle(g_writer);
    g_writer = nullptr;
}

// The thread's own reference already keeps the library loaded, so letting go of the handle is
// enough.
void AbandonWriterThread() { ReapWriterThread(); }

}  // namespace rec::platform

// Tells the session at unload whether the process is ending.  The library's
// static objects are made before and destroyed after this runs.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // At a detach `reserved` is null when the library is being freed and not null when the process
    // is ending; in the second case the other threads have already been stopped, so nothing may
    // wait for them.
    if (reason == DLL_PROCESS_DETACH) rec::platform::g_processEnding = reserved != nullptr;
    return TRUE;
}
