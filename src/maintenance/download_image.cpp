// Handing a firmware image or a custom-data path to the device, and the
// progress of a download.
#include "exports.h"
#include "log.h"
#include "platform.h"
#include "result.h"
#include "text.h"
#include "vendor_binding.h"

using namespace zarn;

namespace {

// Narrow path buffers: the path and its terminator.
constexpr size_t kCustomDataPathRoom = 256;
constexpr size_t kDownloadPathRoom = 260;

// The type 1 path: the path in the system's ANSI code page at the start of a
// zero-filled custom-data block.  A path whose narrow form does not fit is
// refused before the vendor is called, never cut; like a path without its
// terminator, it is refused before the first step line is written, so a
// refused path never shows as an attempted write.
ZarnResult WriteImagePathAsCustomData(const ZarnWChar* path, size_t length) {
    static_assert(kCustomDataPathRoom <= CUSTOM_DATA_SIZE, "the path lies inside the block");
    uint8_t block[CUSTOM_DATA_SIZE] = {};
    // The conversion fails, rather than cuts, when the whole path does not
    // fit its room.
    int converted = platform::WideToAnsi(path, static_cast<int>(length), reinterpret_cast<char*>(block),
                                         static_cast<int>(kCustomDataPathRoom - 1));
    if (length > 0 && converted <= 0) return ZARNWIMAX_ERR_INVALID_PARAM;
    // Kept as log readers and hosts know it: no line breaks, and a leading blank in the path line.
    WriteLogW(LOG_LEVEL_DETAIL, u"Enter write custom data mtkwimax");
    WriteLogW(LOG_LEVEL_DETAIL, u" ZarnWiMaxCmdDownloadImage - imagePath = %s", path);
    int32_t vendorResult = vendor::WriteCustomData(block);
    WriteLogW(LOG_LEVEL_DETAIL, u"Exit write custom data mtkwimax");
    return TranslateVendorResult(vendorResult);
}

// The type 14 path: the path under the standard library's locale.  A path
// that does not convert, or whose whole narrow form leaves no room for the
// terminator, is refused rather than cut.
ZarnResult DownloadImageFile(const ZarnWChar* path) {
    size_t narrowLength = platform::LocaleLength(path);
    if (narrowLength == static_cast<size_t>(-1) || narrowLength >= kDownloadPathRoom) return ZARNWIMAX_ERR_INVALID_PARAM;
    char narrow[kDownloadPathRoom] = {};
    if (platform::WideToLocale(narrow, path, sizeof narrow) != narrowLength) return ZARNWIMAX_ERR_INVALID_PARAM;
    return TranslateVendorResult(vendor::DownloadImage(narrow));
}

}  // namespace

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxCmdDownloadImage(ZarnDeviceID* device,
                                                                const ZarnDownloadImageInfo* info) {
    CLogFunction log(u"ZarnWiMaxCmdDownloadImage");
    platform::SetUserDefaultLocale();
    if (!info || !device) return ZARNWIMAX_ERR_INVALID_PARAM;
    const bool customData = info->imageType == ZARNWIMAX_IMAGE_TYPE_CUSTOM_DATA;
    const bool download = info->imageType == ZARNWIMAX_IMAGE_TYPE_DOWNLOAD;
    // Other image types do nothing.
    if (!customData && !download) return TranslateVendorResult(0);

    // A path without its terminator inside the record is refused.
    size_t length = BoundedLength(info->imagePath, ZARNWIMAX_IMAGE_PATH_MAX);
    if (length == ZARNWIMAX_IMAGE_PATH_MAX) return ZARNWIMAX_ERR_INVALID_PARAM;
    return customData ? WriteImagePathAsCustomData(info->imagePath, length) : DownloadImageFile(info->imagePath);
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetDownloadProgress(ZarnDeviceID* device,
                                                                   ZarnDownloadProgress* progress) {
    CLogFunction log(u"ZarnWiMaxGetDownloadProgress");
    if (!device || !progress) return ZARNWIMAX_ERR_INVALID_PARAM;
    ZarnDownloadProgress vendorProgress{};
    int32_t vendorResult = vendor::GetDownloadProgress(&vendorProgress);
    // Copied whatever the vendor answered.
    progress->ProgressValue0 = vendorProgress.ProgressValue0;
    progress->ProgressValue1 = vendorProgress.ProgressValue1;
    return TranslateVendorResult(vendorResult);
}
