// `download`: hands an image file to the device and follows its progress.
#include <algorithm>
#include <cstdlib>

#include "arguments.h"
#include "command_runs.h"
#include "console.h"
#include "format.h"

namespace zarncm {

namespace {

// Draws 30 cells, rounding down: 45 percent gives 13 '#' and 17 '.'. The number is padded to three
// places, so each bar has the same length and covers the one before it. `percent` must not exceed
// 100, or the unsigned count of dots would wrap around.
std::string ProgressBar(uint32_t percent) {
    const uint32_t kWidth = 30;
    uint32_t filled = percent * kWidth / 100;
    return "[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " +
           (percent < 10 ? "  " : percent < 100 ? " " : "") + std::to_string(percent) + "%";
}

uint32_t ImageType(const CommandArgs& args) {
    auto it = args.options.find("--type");
    if (it == args.options.end()) return ZARNWIMAX_IMAGE_TYPE_DOWNLOAD;
    const std::string& text = it->second;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 10);
    // "14x" is refused because parsing stops at the 'x'. An empty text would parse as 0 with
    // nothing left over, so it needs its own test.
    if (text.empty() || *end || value > 0xFFFFFFFFul) throw Failure(kExitUsage, "--type wants an image type number");
    return static_cast<uint32_t>(value);
}

// The request for `image`, refused when the file is not there or its path
// does not fit.
ZarnDownloadImageInfo ImageRequest(const std::string& image, uint32_t type) {
    if (!hostkit::FileExists(image)) throw Failure(kExitFailed, "cannot find the image file " + image);
    ZarnDownloadImageInfo info{};
    info.imageType = type;
    std::u16string path = hostkit::Utf16(image);
    // The path must be shorter than the field: `info` starts zeroed, and the element left after
    // the copy is the terminator.
    if (path.size() >= ZARNWIMAX_IMAGE_PATH_MAX) {
        throw Failure(kExitFailed, "the image path is longer than " + std::to_string(ZARNWIMAX_IMAGE_PATH_MAX - 1) + " characters");
    }
    std::copy(path.begin(), path.end(), info.imagePath);
    return info;
}

// Polls the progress of a download started at `start` until it completes,
// drawing a bar for people: rewritten in place on a terminal, else a line at
// each tenth.  Only a firmware download (type 14) reports progress.
ZarnDownloadProgress FollowProgress(Context& context, uint32_t type, double start, double timeout) {
    const Api& api = context.adapter.api();
    bool terminal = StdoutIsTerminal() && !context.json;
    ZarnDownloadProgress progress{};
    // Starts above any real percentage so that the first poll prints a line.
    uint32_t shown = 101;  // the last percentage printed
    // For other image types the loop never runs and the caller gets a zeroed progress.
    bool complete = type != ZARNWIMAX_IMAGE_TYPE_DOWNLOAD;
    while (!complete) {
        progress = ZarnDownloadProgress{};
        ZarnResult result = api.ZarnWiMaxGetDownloadProgress(&context.host.device(), &progress);
        if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed("ZarnWiMaxGetDownloadProgress", result));
        // A total of 0 is replaced by 100, which avoids a division by zero. Capping `done` at the
        // total keeps the percentage within 100, as ProgressBar needs, and the 64-bit product
        // holds sizes such as 50,000,000 * 100.
        uint32_t total = progress.ProgressValue1 ? progress.ProgressValue1 : 100;
        uint32_t done = std::min(progress.ProgressValue0, total);
        uint32_t percent = static_cast<uint32_t>(uint64_t{done} * 100 / total);
        // A total of 0 never counts as complete; otherwise a first report of 0 of 0 would end the
        // wait at once.
        complete = progress.ProgressValue1 > 0 && progress.ProgressValue0 >= progress.ProgressValue1;
        if (!context.json) {
            if (terminal) {
                Rewrite(ProgressBar(percent));
            } else if (shown > 100 || percent / 10 > shown / 10 || (complete && shown != 100)) {
                // After a line at 34, a poll at 39 prints nothing (3 against 3) and one at 41
                // prints (4 against 3).
                Line(ProgressBar(percent));
                shown = percent;
            }
        }
        // Tested before the timeout, so a download found complete on a late poll still succeeds.
        if (complete) break;
        if (Elapsed() - start > timeout) {
            // Ends the bar's line so that the error text does not run on behind it.
            if (terminal) Line("");
            throw Failure(kExitFailed, "the download did not finish within " + Fixed(timeout, 1) + " s (" +
                                           std::to_string(percent) + "% done)");
        }
        SleepFor(0.1);
    }
    if (terminal) Line("");
    return progress;
}

}  // namespace

void RunDownload(Context& context) {
    CommandArgs args = ParseArgs(context, "download", {"--type", "--timeout"}, 1, 1);
    double timeout = Seconds(args, "--timeout", 300);
    const std::string& image = args.positionals[0];
    uint32_t type = ImageType(args);
    // The arguments, the exports and the file are all checked before the device is opened, so a
    // mistake there starts nothing.
    context.adapter.Require({"ZarnWiMaxCmdDownloadImage", "ZarnWiMaxGetDownloadProgress"});
    ZarnDownloadImageInfo info = ImageRequest(image, type);
    context.host.Ensure(Host::Level::kDevice);
    // Taken before the request, so both the timeout and the reported seconds include the time the
    // call itself takes.
    double start = Elapsed();
    ZarnResult result = context.adapter.api().ZarnWiMaxCmdDownloadImage(&context.host.device(), &info);
    if (result != ZARNWIMAX_OK) throw Failure(kExitFailed, CallFailed("ZarnWiMaxCmdDownloadImage", result));
    if (!context.json) Line("Downloading " + image + " (image type " + std::to_string(type) + ")");
    ZarnDownloadProgress progress = FollowProgress(context, type, start, timeout);
    double seconds = Elapsed() - start;
    if (context.json) {
        Json json;
        // "complete" can be a constant because each failure before this point throws.
        json.Begin().Field("image", image).Field("type", type).Field("complete", true).Field("seconds", seconds);
        json.Field("progress_value0", progress.ProgressValue0).Field("progress_value1", progress.ProgressValue1).End();
        Line(json.Text());
    } else {
        Line("Download complete in " + Fixed(seconds, 1) + " s.");
    }
}

}  // namespace zarncm
