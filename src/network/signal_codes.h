// The one-byte report codes of signal levels, shared by the network list,
// connect, the connected operator and the link status.
#pragma once

#include <stdint.h>

namespace zarn {

// A vendor value in 1/128 units, in whole units truncated toward zero.
inline int WholeUnits(int32_t raw) { return static_cast<int>(raw * 0.0078125); }

// RSSI (1/128 dBm): 0 for -123 dBm and below, 83 for -40 dBm and above.
inline uint8_t RssiCode(int32_t raw) {
    int v = WholeUnits(raw);
    if (v < -123) return 0;
    if (v > -40) return 83;
    return static_cast<uint8_t>(v + 123);
}

// CINR (1/128 dB): 0 for -10 dB and below, 63 for 53 dB and above.
inline uint8_t CinrCode(int32_t raw) {
    int v = WholeUnits(raw);
    if (v < -10) return 0;
    if (v > 53) return 63;
    return static_cast<uint8_t>(v + 10);
}

}  // namespace zarn
