// Operator names of base stations, from "MTKSdkConfig.ini" beside the
// adapter (section NAPIDList, keyed by the first three BSID bytes), or else
// the BSID as text.  The file is read afresh at every lookup.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "zarnwimax.h"

namespace zarn {

// Looks up the operator name of `napKey`; writes the value (possibly empty,
// cut to `room` - 1 characters) with its terminator into `destination`.
// Returns true when the value is not empty.
bool QueryNspNameFromFile(const ZarnWChar* napKey, ZarnWChar* destination, size_t room);

// The operator-name rule: the configured name of the station's NAP key, or
// the BSID text "%02X-%02X-%02X-%02X-%02X-%02X".
void NameBaseStation(const uint8_t* bsid, ZarnWChar* destination, size_t room);

template <size_t N>
void NameBaseStation(const uint8_t* bsid, ZarnWChar (&destination)[N]) {
    NameBaseStation(bsid, destination, N);
}

// The NAP key of a BSID: its first three bytes as six lower-case hex digits.
void FormatNapKey(const uint8_t* bsid, ZarnWChar (&key)[7]);

}  // namespace zarn
