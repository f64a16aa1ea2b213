// The operator the device is attached to, from the serving base station.
#include <string.h>

#include "exports.h"
#include "log.h"
#include "operator_name.h"
#include "result.h"
#include "signal_codes.h"
#include "vendor_binding.h"

using namespace zarn;

namespace {
// Tells the connected operator's entry apart when MergeConnectedOperator adds it to the network
// list; ConvertStation gives scanned stations 0.
constexpr uint32_t kConnectedNetworkKind = 3;
}

// Converts the vendor's station record into the host's. A vendor failure returns before info is
// touched.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetConnectedNSP(ZarnDeviceID* device, ZarnConnectedNspInfo* info) {
    CLogFunction log(u"ZarnWiMaxGetConnectedNSP");
    if (!device || !info) return ZARNWIMAX_ERR_INVALID_PARAM;

    VendorBSInfo station{};
    ZarnResult result = TranslateVendorResult(vendor::GetBSInformation(&station));
    if (result != ZARNWIMAX_OK) return result;

    info->CurrentFlag = 1;
    info->CINR = CinrCode(station.CINR);
    info->PreambleIndex = station.PreambleIndex;
    info->NetworkKind = kConnectedNetworkKind;
    // The operator's name is derived from the BSID, as in the network list, so the two can be
    // compared.
    NameBaseStation(station.BSID, info->NspName);
    info->RSSI = RssiCode(station.RSSI);
    memcpy(info->BSID, station.BSID, sizeof info->BSID);
    info->StructureSize = sizeof(ZarnConnectedNspInfo);
    return ZARNWIMAX_OK;
}
