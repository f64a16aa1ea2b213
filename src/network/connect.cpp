// Connecting by operator name to the strongest of its base stations, and
// disconnecting.
#include <string.h>

#include "base_station_list.h"
#include "exports.h"
#include "format.h"
#include "log.h"
#include "operator_name.h"
#include "result.h"
#include "signal_codes.h"
#include "text.h"
#include "vendor_binding.h"

using namespace zarn;

namespace {

// Names are compared as the network list shows them, so a name cut to an
// entry's room still finds its stations.
constexpr size_t kNameRoom = sizeof(ZarnNetworkListEntry::NspName) / sizeof(ZarnWChar);

// The strongest station (by raw CINR, the first of equals) among those whose
// operator name is exactly `nspName`; null when none is.
const VendorBSInfo* ChooseStation(const CBaseStationList& list, const ZarnWChar* nspName) {
    const VendorBSInfo* best = nullptr;
    for (int i = 0; i < list.Count(); ++i) {
        const VendorBSInfo& station = list.Station(i);
        ZarnWChar name[kNameRoom] = {};
        NameBaseStation(station.BSID, name);
        const uint8_t* b = station.BSID;
        WriteLogW(LOG_LEVEL_DETAIL, u"+++++++++++++BSID = %02X-%02X-%02X-%02X-%02X-%02X+++++++++++++\r\n", b[0], b[1],
                  b[2], b[3], b[4], b[5]);
        WriteLogW(LOG_LEVEL_DETAIL, u"+++++++++++++NapName = %s.+++++++++++++\r\n", name);
        WriteLogW(LOG_LEVEL_DETAIL, u"+++++++++++++NapName CINR = %d.+++++++++++++\r\n", CinrCode(station.CINR));
        if (!TextEquals(name, nspName)) continue;
        WriteLogW(LOG_LEVEL_DETAIL, u"+++++++++++++NspName Found = %s.+++++++++++++\r\n", name);
        if (!best || station.CINR > best->CINR) best = &station;
    }
    return best;
}

}  // namespace

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxConnectToNetwork(ZarnDeviceID* device, const ZarnWChar* nspName) {
    CLogFunction log(u"ZarnWiMaxConnectToNetwork");
    if (!device || !nspName) return ZARNWIMAX_ERR_INVALID_PARAM;

    CBaseStationList list;
    if (!list.Allocated()) return ZARNWIMAX_ERR_FAILED;
    int32_t vendorResult = 0;
    if (!list.Fetch(vendorResult) || vendorResult != 0) return ZARNWIMAX_ERR_FAILED;
    // Kept as log readers and hosts know it: the spacing and the row of plus signs.
    WriteLogW(LOG_LEVEL_DETAIL, u"MTK: function name %s get BS Number =%d.+++++++++++++\r\n", u"CMAPI_GetNetworkList",
              list.Count());
    if (list.Count() == 0) return ZARNWIMAX_ERR_FAILED;

    const VendorBSInfo* best = ChooseStation(list, nspName);
    if (!best) return ZARNWIMAX_ERR_FAILED;

    if (LogLevelOn(LOG_LEVEL_DETAIL)) {
        const uint8_t* b = best->BSID;
        ZarnWChar bsidText[13];
        Format(bsidText, 13, u"%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
        WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxConnectToNetwork BSID = %s \r\n", bsidText);
    }

    VendorConnectRequest request;
    memset(&request, 0, sizeof request);
    request.RequestType = 1;
    memcpy(request.BSID, best->BSID, sizeof request.BSID);
    request.RequestParam = 0;
    ZarnResult result = TranslateVendorResult(vendor::ConnectToNetwork(&request));
    if (result != ZARNWIMAX_OK) {
        // Kept as log readers and hosts know it: the vendor function under an older name.
        WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxConnectToNetwork MTKWIMAX_API_ConnectToNetwork Failed = [%d] \r\n",
                  result);
    }
    return result;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxDisconnectFromNetwork(ZarnDeviceID* device) {
    CLogFunction log(u"ZarnWiMaxDisconnectFromNetwork");
    if (!device) return ZARNWIMAX_ERR_INVALID_PARAM;
    return TranslateVendorResult(vendor::Disconnect());
}
