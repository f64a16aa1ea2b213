// The modem's identity: versions, MAC address, descriptive texts and the
// capability code.
#include <string.h>

#include "exports.h"
#include "format.h"
#include "info_codes.h"
#include "log.h"
#include "platform.h"
#include "result.h"
#include "text.h"
#include "vendor_binding.h"

using namespace zarn;

namespace {

constexpr size_t kWideningRoom = 255;
constexpr size_t kSerialTextRoom = 260;

// A narrow vendor text, terminated within its field or filling it, widened
// under the current locale into a temporary of 255 units and copied, cut to
// fit, into `dst`.
template <size_t N, size_t M>
void Widen(ZarnWChar (&dst)[N], const char (&src)[M]) {
    // The extra zero byte terminates a field that uses all M bytes, since memcpy takes the field
    // whole and a missing terminator would let the conversion read on.
    char narrow[M + 1] = {};
    memcpy(narrow, src, M);
    ZarnWChar wide[kWideningRoom + 1] = {};
    platform::LocaleToWide(wide, narrow, kWideningRoom);
    CopyText(dst, wide);
}

// Sets the name and size only; the caller writes Version itself, because each entry builds that
// text differently.
void FillVersion(ZarnVersionInfo& entry, const ZarnWChar* name) {
    CopyText(entry.Name, name);
    entry.StructureSize = sizeof(ZarnVersionInfo);
}

void LogSerialNumber(const uint8_t (&serial)[16]) {
    if (!LogLevelOn(LOG_LEVEL_DETAIL)) return;
    ZarnWChar text[kSerialTextRoom] = {};
    // Each byte becomes two digits at offset 2 * i, and the room shrinks by the same amount: byte
    // 15 starts at unit 30 with 230 left. The 16 bytes give 32 digits, and 0x0A is written as
    // "0a", keeping its leading zero.
    for (size_t i = 0; i < sizeof serial; ++i) Format(text + 2 * i, kSerialTextRoom - 2 * i, u"%02x", serial[i]);
    // Kept as log readers and hosts know it: "\n\r." after the number.
    WriteLogW(LOG_LEVEL_DETAIL, u"Device SN = %s.\n\r.", text);
}

void FillDeviceFields(const VendorDeviceInfo& vendorInfo, ZarnDeviceInfo* info) {
    VendorConfigInfo config{};
    // Without a configuration answer Versions[0] stays as the host passed it, while the fields
    // below are still filled.
    if (vendor::GetConfigInformation(&config) == 0) {
        ZarnVersionInfo& hardware = info->Versions[0];
        FillVersion(hardware, u"hardware");
        CopyField(hardware.Version, config.HardwareVersion);
    }
    info->StructureSize = sizeof(ZarnDeviceInfo);

    ZarnWChar software[sizeof vendorInfo.SoftwareVersion + 1] = {};
    ZarnWChar driver[sizeof vendorInfo.DriverVersion + 1] = {};
    Widen(software, vendorInfo.SoftwareVersion);
    Widen(driver, vendorInfo.DriverVersion);
    ZarnVersionInfo& softwareEntry = info->Versions[1];
    FillVersion(softwareEntry, u"software");
    // Software "1.2" and driver "3.4" give "(1.2)Driver(3.4)": one entry carries both versions.
    Format(softwareEntry.Version, sizeof softwareEntry.Version / sizeof(ZarnWChar), u"(%s)Driver(%s)", software,
           driver);

    memcpy(info->MacAddress, vendorInfo.MacAddress, sizeof info->MacAddress);
    info->ExtraTextPresent = 1;
    Widen(info->DeviceText, vendorInfo.DeviceText);
    Widen(info->ExtraText, vendorInfo.ExtraText);
    LogSerialNumber(vendorInfo.SerialNumber);
}

}  // namespace

// The two vendor queries are independent, and the result is that of the capability query alone.
// When the information query fails, its fields keep what the host passed in, yet the capability is
// still asked for and can return ZARNWIMAX_OK.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetDeviceInformation(ZarnDeviceID* device, ZarnDeviceInfo* info) {
    CLogFunction log(u"ZarnWiMaxGetDeviceInformation");
    // Done ahead of the queries because Widen converts the vendor texts under the current locale.
    platform::SetUserDefaultLocale();
    if (!device || !info) return ZARNWIMAX_ERR_INVALID_PARAM;

    VendorDeviceInfo vendorInfo{};
    if (TranslateVendorResult(vendor::GetDeviceInformation(&vendorInfo)) == ZARNWIMAX_OK) {
        FillDeviceFields(vendorInfo, info);
    }

    VendorDeviceCapability capability{};
    ZarnResult result = TranslateVendorResult(vendor::GetDeviceCapability(&capability));
    if (result == ZARNWIMAX_OK) info->CapabilityCode = CapabilityCode(capability.CapabilityFlags);
    return result;
}
