// The one-byte and small-number codes of the link and device information:
// modulation-and-coding names, the transmit-power code and the capability
// code.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "zarnwimax.h"

namespace zarn {

// Names of the modulation-and-coding indexes 0..52 (the FEC code types of
// the OFDMA burst profile).
constexpr size_t kMcsNameCount = 53;
extern const ZarnWChar* const mcsNameTable[kMcsNameCount];

// The name of a modulation-and-coding index; an index outside the table has
// no name and gives an empty text.
const ZarnWChar* McsName(int32_t index);

// Transmit power (whole dBm) as a code in 0.5 dB steps above -84 dBm:
// 0 for -84 dBm and below, 254 for 43 dBm and above.
inline uint8_t TxPowerCode(int32_t dBm) {
    int32_t clamped = dBm < -84 ? -84 : dBm > 43 ? 43 : dBm;
    return static_cast<uint8_t>(2 * (clamped + 84));
}

// The number of a combination of the four capability flags (bits 0..3):
// 0 none, 1..4 one flag, 5..10 two, 11..14 three, 15 all; flags above 15
// give 0.
inline uint32_t CapabilityCode(uint16_t flags) {
    static const uint8_t kCodes[16] = {0, 1, 2, 5, 3, 6, 8, 11, 4, 7, 9, 12, 10, 13, 14, 15};
    return flags < 16 ? kCodes[flags] : 0;
}

}  // namespace zarn
