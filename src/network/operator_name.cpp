#include "operator_name.h"

#include "format.h"
#include "log.h"
#include "platform.h"
#include "state.h"
#include "text.h"
#include "zarnlib_api.h"

namespace zarn {
namespace {

constexpr size_t kPathRoom = 260;
constexpr size_t kValueRoom = 260;
constexpr char16_t kConfigFileName[] = u"MTKSdkConfig.ini";

// The configuration file's path: the adapter's directory (with its trailing
// separator) and the file name.  False when it does not fit, when the
// module's file name fills its whole buffer (a name cut there could end in
// an ancestor directory, whose file is not the adapter's), and when there is
// no module name (a bare file name would be looked for elsewhere).
bool ConfigFilePath(ZarnWChar (&path)[kPathRoom]) {
    // Not cleared: the support library terminates the name, and the last
    // unit is set in case a platform does not.
    ZarnWChar module[kPathRoom];
    module[0] = 0;
    zarn_get_modulefilename(State().moduleHandle, module, static_cast<int>(kPathRoom));
    module[kPathRoom - 1] = 0;
    size_t end = Length(module);
    if (end == 0 || end >= kPathRoom - 1) return false;
    while (end > 0 && module[end - 1] != platform::kPathSeparator) --end;
    module[end] = 0;
    size_t nameLength = sizeof kConfigFileName / sizeof kConfigFileName[0] - 1;
    if (end + nameLength + 1 > kPathRoom) return false;
    CopyText(path, module);
    CopyText(path + end, kPathRoom - end, kConfigFileName);
    return true;
}

}  // namespace

bool QueryNspNameFromFile(const ZarnWChar* napKey, ZarnWChar* destination, size_t room) {
    ZarnWChar path[kPathRoom];
    ZarnWChar value[kValueRoom];
    value[0] = 0;
    // A directory too long for the path reads as a missing file.
    if (ConfigFilePath(path)) {
        zarn_get_privateprofilestring(u"NAPIDList", napKey, u"", value, static_cast<int>(kValueRoom), path);
        value[kValueRoom - 1] = 0;
    }
    // Kept as log readers and hosts know it: these two lines end without a line break.
    WriteLogW(LOG_LEVEL_ERROR, u"QueryNspNameFromFile - szTemp = %s", value);
    CopyText(destination, room, value);
    if (value[0] == 0) {
        WriteLogW(LOG_LEVEL_ERROR, u"QueryNspNameFromFile return false");
        return false;
    }
    return true;
}

void FormatNapKey(const uint8_t* bsid, ZarnWChar (&key)[7]) {
    Format(key, 7, u"%02x%02x%02x", bsid[0], bsid[1], bsid[2]);
}

void NameBaseStation(const uint8_t* bsid, ZarnWChar* destination, size_t room) {
    ZarnWChar key[7];
    FormatNapKey(bsid, key);
    if (!QueryNspNameFromFile(key, destination, room)) {
        Format(destination, room, u"%02X-%02X-%02X-%02X-%02X-%02X", bsid[0], bsid[1], bsid[2], bsid[3], bsid[4],
               bsid[5]);
    }
}

}  // namespace zarn
