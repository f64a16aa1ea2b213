// The vendor's list of base stations (CMAPI_GetNetworkList), fetched into a
// heap buffer that lives for one call.
#pragma once

#include <stdint.h>

#include "memory.h"
#include "vendor_records.h"
#include "zarnwimax.h"

namespace zarn {

class CBaseStationList {
public:
    // Allocates the list buffer (cleared, so that a vendor answering success
    // without writing reads as an empty list).
    CBaseStationList();

    bool Allocated() const { return list_ != nullptr; }

    // Resolves and calls CMAPI_GetNetworkList (0, buffer, its size).  False
    // when the function does not resolve (the not-found line is written);
    // otherwise true with the vendor's raw result.
    bool Fetch(int32_t& vendorResult);

    // The number of valid records: the vendor's BsNumber, where a negative
    // number reads as none and a number above the buffer's room as the 20
    // records it holds.
    int Count() const;
    const VendorBSInfo& Station(int index) const { return list_->BaseStations[index]; }

private:
    Buffer<VendorNetworkList> list_;
};

}  // namespace zarn
