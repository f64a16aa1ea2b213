// The device status and, while connected, the link: what `status` shows and
// a session reads after connecting.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "answer.h"
#include "commands.h"

namespace zarncm {

// Device status values that zarncm waits for.
constexpr uint32_t kStatusConnected = ZARNWIMAX_DEVICE_STATUS_CONNECTED;
constexpr uint32_t kStatusConnecting = ZARNWIMAX_DEVICE_STATUS_CONNECTING;
constexpr uint32_t kStatusDisconnecting = ZARNWIMAX_DEVICE_STATUS_DISCONNECTING;

struct StatusReport {
    uint32_t status = 0;
    bool connected = false;
    std::string deviceName;
    // The link, its traffic and speed are asked for only while connected.
    Answer<ZarnLinkStatusInfo> link;
    Answer<ZarnLinkStatistics> statistics;
    Answer<uint32_t> speed;
    Answer<ZarnIPInfo> ip;
};

// Opens the device and reads its status; the rest is read as far as the
// adapter answers.
StatusReport GatherStatus(Context& context);
std::vector<std::string> StatusLines(const StatusReport& report);
// The report as one object.
void StatusJson(Json& json, const StatusReport& report);

}  // namespace zarncm
