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

// Both paths are handed on in their exact narrow form (platform::NarrowPath,
// the system's ANSI code page): a path whose narrow form does not fit, or
// that holds a character the code page lacks, is refused before the vendor
// is called, never cut or given with a default character or a look-alike in
// its place, which could name another file.

// The type 1 path: the narrow path at the start of a zero-filled custom-data
// block.  Like a path without its terminator, a refused path is refused
// before the first step line is written, so it never shows as an attempted
// write.
ZarnResult WriteImagePathAsCustomData(const ZarnWChar* path, size_t length) {
    static_assert(kCustomDataPathRoom <= CUSTOM_DATA_SIZE, "the path lies inside the block");
    uint8_t block[CUSTOM_DATA_SIZE] = {};
    if (!platform::NarrowPath(path, length, reinterpret_cast<char*>(block), kCustomDataPathRoom))
        return ZARNWIMAX_ERR_INVALID_PARAM;
    // Kept as log readers and hosts know it: no line breaks, and a leading blank in the path line.
    WriteLogW(LOG_LEVEL_DETAIL, u"Enter write custom data mtkwimax");
    WriteLogW(LOG_LEVEL_DETAIL, u" ZarnWiMaxCmdDownloadImage - imagePath = %s", path);
    int32_t vendorResult = vendor::WriteCustomData(block);
    WriteLogW(LOG_LEVEL_DETAIL, u"Exit write custom data mtkwimax");
    return TranslateVendorResult(vendorResult);
}

// The type 14 path: the narrow path with its terminator in 260 bytes.
ZarnResult DownloadImageFile(const ZarnWChar* path, size_t length) {
    char narrow[kDownloadPathRoom] = {};
    if (!platform::NarrowPath(path, length, narrow, sizeof narrow)) return ZARNWIMAX_ERR_INVALID_PARAM;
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
    return customData ? WriteImagePathAsCustomData(info->imagePath, length)
                      : DownloadImageFile(info->imagePath, length);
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
