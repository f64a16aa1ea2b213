// Image download, custom data and scan parameters of the simulated modem.
#include <chrono>
#include <cstring>
#include <mutex>

#include "sim.h"

using sim::Args;
using sim::Simulator;

namespace {

// A download takes this long from CMAPI_DownloadImage to 100 percent.
constexpr int kDownloadMs = 500;

std::mutex g_downloadLock;
bool g_downloadStarted = false;
std::chrono::steady_clock::time_point g_downloadStart;

}  // namespace

// Keeps the path (with its terminator) and starts the download's clock.
SIM_API int32_t CMAPI_DownloadImage(int32_t device, const char* path) {
    Simulator& s = Simulator::Get();
    size_t size = path ? std::strlen(path) + 1 : 0;
    int32_t result = s.Enter("CMAPI_DownloadImage", Args(device, static_cast<const void*>(path)), path, size);
    s.Receive("CMAPI_DownloadImage", path, size);
    if (result == 0) {
        std::lock_guard<std::mutex> guard(g_downloadLock);
        g_downloadStarted = true;
        g_downloadStart = std::chrono::steady_clock::now();
    }
    return result;
}

// A preset record is copied as it is.  Otherwise ProgressValue0 is the
// percentage done since the last download started and ProgressValue1 its
// stage: 0 no download, 1 running, 2 complete.  The record is filled also
// when a test made the function fail.
SIM_API int32_t CMAPI_GetDownloadProgress(int32_t device, ZarnDownloadProgress* progress) {
    Simulator& s = Simulator::Get();
    bool faulted = false;
    int32_t result =
        s.Enter("CMAPI_GetDownloadProgress", Args(device, static_cast<const void*>(progress)), nullptr, 0, &faulted);
    if (faulted || !progress || s.Fill("CMAPI_GetDownloadProgress", progress, sizeof *progress)) return result;
    std::lock_guard<std::mutex> guard(g_downloadLock);
    if (!g_downloadStarted) return result;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                         g_downloadStart).count();
    uint32_t percent = elapsed >= kDownloadMs ? 100u : static_cast<uint32_t>(elapsed * 100 / kDownloadMs);
    progress->ProgressValue0 = percent;
    progress->ProgressValue1 = percent < 100 ? 1u : 2u;
    return result;
}

// Keeps the `size` bytes of the block, as the device would read them.
SIM_API int32_t CMAPI_WriteCustomData(int32_t device, uint32_t offset, const void* data, uint32_t size) {
    Simulator& s = Simulator::Get();
    int32_t result = s.Enter("CMAPI_WriteCustomData", Args(device, offset, data, size), data, data ? size : 0);
    s.Receive("CMAPI_WriteCustomData", data, data ? size : 0);
    return result;
}

SIM_API int32_t CMAPI_SetMRUScanParam(uint32_t count, uint32_t value) {
    return Simulator::Get().Enter("CMAPI_SetMRUScanParam", Args(count, value));
}
