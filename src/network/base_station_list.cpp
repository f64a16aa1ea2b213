/*
 * Obtains the vendor's station records and bounds how many of them callers read. Allocated must be
 * checked before Fetch or Count, as neither tests the buffer for null.
 */
#include "base_station_list.h"

#include <string.h>

#include "vendor_binding.h"

namespace zarn {

CBaseStationList::CBaseStationList() : list_(AllocateOwned<VendorNetworkList>()) {
    if (list_) memset(list_.get(), 0, sizeof(VendorNetworkList));
}

bool CBaseStationList::Fetch(int32_t& vendorResult) {
    auto getNetworkList = ResolveVendorFunction<vendor_api::CMAPI_GetNetworkList>();
    // On this path vendorResult keeps the caller's value.
    if (!getNetworkList) return false;
    vendorResult = getNetworkList(vendor::kDevice, list_.get(), sizeof(VendorNetworkList));
    return true;
}

int CBaseStationList::Count() const {
    int32_t number = list_->BsNumber;
    if (number < 0) return 0;
    if (number > VENDOR_MAX_BS) return VENDOR_MAX_BS;
    return number;
}

}  // namespace zarn
