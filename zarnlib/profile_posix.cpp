// The support library's profile lookup on Linux: the portable reader of
// profile_reader.cpp (Windows has GetPrivateProfileStringW).
#include "profile_reader.h"
#include "zarnlib_api.h"

extern "C" ZARNLIB_API int zarn_get_privateprofilestring(const ZarnWChar* section, const ZarnWChar* key,
                                                         const ZarnWChar* defaultValue, ZarnWChar* buffer,
                                                         int size, const ZarnWChar* path) {
    return zarnlib::ReadProfileString(section, key, defaultValue, buffer, size, path);
}
