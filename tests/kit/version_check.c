/*
 * version_check VERSION PRODUCT FILE...
 *
 * Reads the version resource of each FILE back with GetFileVersionInfoW and
 * VerQueryValueW and compares it with the project's: the fixed file and
 * product versions and the FileVersion and ProductVersion texts must read
 * VERSION, ProductName must read PRODUCT, OriginalFilename the file's own
 * name, and FileDescription must not be empty.  Prints what it read; exits
 * with 1 when any file differs.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static int failures;

static void Fail(const char* file, const char* what, const char* found, const char* wanted) {
    printf("%s: %s reads \"%s\", not \"%s\"\n", file, what, found, wanted);
    ++failures;
}

/* A string value of the first language block, in UTF-8; empty when absent. */
static void StringValue(void* info, const wchar_t* name, char* out, size_t room) {
    struct Translation { WORD language, codePage; } * translation;
    UINT size = 0;
    out[0] = 0;
    if (!VerQueryValueW(info, L"\\VarFileInfo\\Translation", (void**)&translation, &size) ||
        size < sizeof *translation) {
        return;
    }
    /* \StringFileInfo\llllcccc\name, the block named in hexadecimal digits. */
    static const wchar_t kHex[] = L"0123456789abcdef";
    unsigned long block = ((unsigned long)translation->language << 16) | translation->codePage;
    wchar_t digits[9];
    for (int i = 0; i < 8; ++i) digits[i] = kHex[(block >> (28 - 4 * i)) & 15];
    digits[8] = 0;
    wchar_t query[128] = L"\\StringFileInfo\\";
    wcscat(query, digits);
    wcscat(query, L"\\");
    wcscat(query, name);
    wchar_t* value = NULL;
    if (!VerQueryValueW(info, query, (void**)&value, &size) || !value) return;
    WideCharToMultiByte(CP_UTF8, 0, value, -1, out, (int)room, NULL, NULL);
}

static void Check(const char* path, const char* version, const char* product) {
    const char* name = strrchr(path, '\\');
    const char* slash = strrchr(path, '/');
    if (!name || (slash && slash > name)) name = slash;
    name = name ? name + 1 : path;

    wchar_t widePath[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, path, -1, widePath, MAX_PATH);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(widePath, &handle);
    if (size == 0) {
        printf("%s: no version resource (error %lu)\n", name, (unsigned long)GetLastError());
        ++failures;
        return;
    }
    void* info = malloc(size);
    if (!info || !GetFileVersionInfoW(widePath, 0, size, info)) {
        printf("%s: the version resource cannot be read\n", name);
        ++failures;
        free(info);
        return;
    }

    VS_FIXEDFILEINFO* fixed = NULL;
    UINT fixedSize = 0;
    char fileVersion[64] = "", productVersion[64] = "";
    if (VerQueryValueW(info, L"\\", (void**)&fixed, &fixedSize) && fixed && fixed->dwSignature == 0xFEEF04BD) {
        snprintf(fileVersion, sizeof fileVersion, "%lu.%lu.%lu.%lu", (unsigned long)HIWORD(fixed->dwFileVersionMS),
                 (unsigned long)LOWORD(fixed->dwFileVersionMS), (unsigned long)HIWORD(fixed->dwFileVersionLS),
                 (unsigned long)LOWORD(fixed->dwFileVersionLS));
        snprintf(productVersion, sizeof productVersion, "%lu.%lu.%lu.%lu",
                 (unsigned long)HIWORD(fixed->dwProductVersionMS), (unsigned long)LOWORD(fixed->dwProductVersionMS),
                 (unsigned long)HIWORD(fixed->dwProductVersionLS), (unsigned long)LOWORD(fixed->dwProductVersionLS));
    }
    if (strcmp(fileVersion, version) != 0) Fail(name, "the fixed file version", fileVersion, version);
    if (strcmp(productVersion, version) != 0) Fail(name, "the fixed product version", productVersion, version);

    static const struct {
        const wchar_t* key;
        const char* label;
        int which; /* 0: the version, 1: the product, 2: the file name, 3: any text */
    } kTexts[] = {
        {L"FileVersion", "FileVersion", 0},
        {L"ProductVersion", "ProductVersion", 0},
        {L"ProductName", "ProductName", 1},
        {L"OriginalFilename", "OriginalFilename", 2},
        {L"FileDescription", "FileDescription", 3},
    };
    char description[256] = "";
    for (size_t i = 0; i < sizeof kTexts / sizeof kTexts[0]; ++i) {
        char value[256];
        StringValue(info, kTexts[i].key, value, sizeof value);
        const char* wanted = kTexts[i].which == 0 ? version : kTexts[i].which == 1 ? product : name;
        if (kTexts[i].which == 3) {
            if (value[0] == 0) Fail(name, kTexts[i].label, value, "a description");
            strcpy(description, value);
        } else if (kTexts[i].which == 2 ? _stricmp(value, wanted) != 0 : strcmp(value, wanted) != 0) {
            Fail(name, kTexts[i].label, value, wanted);
        }
    }
    printf("%s: %s %s, \"%s\"\n", name, product, fileVersion, description);
    free(info);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        printf("usage: version_check VERSION PRODUCT FILE...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i) Check(argv[i], argv[1], argv[2]);
    return failures ? 1 : 0;
}
