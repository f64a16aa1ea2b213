// The radio figures of the current link.
#include <string.h>

#include "exports.h"
#include "info_codes.h"
#include "log.h"
#include "operator_name.h"
#include "result.h"
#include "signal_codes.h"
#include "text.h"
#include "vendor_binding.h"

using namespace zarn;

namespace {

// The serving base station's part of the record; written only when the
// vendor answered, StructureSize last.
void FillBaseStation(const VendorBSInfo& station, ZarnLinkStatusInfo* info) {
    NameBaseStation(station.BSID, info->NapName);
    info->CenterFrequency = station.CenterFrequency;
    // The length is that of the host's field, so the vendor's BSID must be at least as long.
    memcpy(info->BSID, station.BSID, sizeof info->BSID);
    // For example, 23 dBm is stored as 2 * (23 + 84) = 214.
    info->TxPower = TxPowerCode(station.TxPower);
    info->PreambleIndex = station.PreambleIndex;
    info->StructureSize = sizeof(ZarnLinkStatusInfo);
}

// Runs only after a successful link query. An MCS index without a name leaves an empty text, which
// the log shows as "[]". CINR is logged both raw and as its code, RSSI only as the code the host
// receives.
void FillLink(const VendorLinkStatus& link, ZarnLinkStatusInfo* info) {
    CopyText(info->ULMCS, McsName(link.ULMCSIndex));
    CopyText(info->DLMCS, McsName(link.DLMCSIndex));
    WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxGetLinkStatus ULMCS = [%s] \r\n", info->ULMCS);
    WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxGetLinkStatus DLMCS = [%s] \r\n", info->DLMCS);
    info->CINR = CinrCode(link.CINR_R1);
    WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxGetLinkStatus CINR_R1 = [%d]; CINR = [%d] \r\n", link.CINR_R1,
              info->CINR);
    info->RSSI = RssiCode(link.RSSI);
    WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxGetLinkStatus RSSI = [%d] \r\n", info->RSSI);
}

}  // namespace

// The base station and link halves are filled independently, but only the link query decides the
// result. A failed station query leaves its fields as the host passed them, and a failed link
// query does not undo station fields already written.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetLinkStatus(ZarnDeviceID* device, ZarnLinkStatusInfo* info) {
    CLogFunction log(u"ZarnWiMaxGetLinkStatus");
    if (!device || !info) return ZARNWIMAX_ERR_INVALID_PARAM;
    VendorBSInfo station{};
    VendorLinkStatus link{};

    if (TranslateVendorResult(vendor::GetBSInformation(&station)) == ZARNWIMAX_OK) FillBaseStation(station, info);

    ZarnResult result = TranslateVendorResult(vendor::GetLinkStatus(&link));
    // Logged before the result is tested, so a failed query leaves a line too.
    WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxGetLinkStatus return = [%d] \r\n", result);
    if (result == ZARNWIMAX_OK) FillLink(link, info);
    return result;
}
