// The list of networks the device sees: one entry per base station, named by
// its operator, with the connected operator added when the list lacks it.
#include <string.h>

#include "base_station_list.h"
#include "exports.h"
#include "format.h"
#include "log.h"
#include "operator_name.h"
#include "signal_codes.h"
#include "text.h"

using namespace zarn;

namespace {

constexpr const ZarnWChar* kTag = u"ZarnWiMaxGetNetworkList";

void ConvertStation(const VendorBSInfo& station, ZarnNetworkListEntry& entry) {
    entry.NetworkKind = 0;
    entry.StructureSize = sizeof(ZarnNetworkListEntry);
    entry.PreambleIndex = station.PreambleIndex;
    WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxGetNetworkList PreambleIndex = [%d] \r\n", station.PreambleIndex);
    NameBaseStation(station.BSID, entry.NspName);

    if (LogLevelOn(LOG_LEVEL_DETAIL)) {
        ZarnWChar bsidText[13];
        const uint8_t* b = station.BSID;
        Format(bsidText, 13, u"%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
        WriteLogW(LOG_LEVEL_DETAIL, u"+++++++++++++BSID = %s.+++++++++++++\r\n", bsidText);
    }
    WriteLogW(LOG_LEVEL_DETAIL, u"+++++++++++++NspName = %s.+++++++++++++\r\n", entry.NspName);

    entry.CINR = CinrCode(station.CINR);
    WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxGetNetworkList CINR = [%d] \r\n", entry.CINR);
    entry.RSSI = RssiCode(station.RSSI);
    WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxGetNetworkList RSSI = [%d] \r\n", entry.RSSI);
    entry.CenterFrequency = station.CenterFrequency;
    WriteLogW(LOG_LEVEL_DETAIL, u"ZarnWiMaxGetNetworkList CenterFrequency = [%d] \r\n", station.CenterFrequency);
    entry.BsAttribute = station.BsAttribute;
    memcpy(entry.BSID, station.BSID, sizeof entry.BSID);
}

// Fills the entries from the vendor's list.  False when the export ends at
// once (no buffer, or the vendor function missing); otherwise `count` and
// the provisional `result` are set.
bool ReadBaseStations(ZarnNetworkListEntry* entries, uint32_t& count, ZarnResult& result) {
    CBaseStationList list;
    if (!list.Allocated()) return false;
    int32_t vendorResult = 0;
    if (!list.Fetch(vendorResult)) return false;
    WriteLogW(LOG_LEVEL_DETAIL, u"MTK: function name %s CMAPI_GetNetworkList from API = [%d].+++++++++++++\r\n", kTag,
              vendorResult);
    result = ZARNWIMAX_ERR_FAILED;
    count = 0;
    if (vendorResult != 0) return true;

    count = static_cast<uint32_t>(list.Count());
    // Kept as log readers and hosts know it: the spacing and the row of plus signs.
    WriteLogW(LOG_LEVEL_DETAIL, u"MTK: function name %s get BS Number =%d.+++++++++++++\r\n", kTag, count);
    if (count == 0) return true;
    for (uint32_t i = 0; i < count; ++i) ConvertStation(list.Station(static_cast<int>(i)), entries[i]);
    result = ZARNWIMAX_OK;
    return true;
}

// Makes sure the connected operator is listed: an entry of that name leaves
// the list as it is; otherwise the last entry without a name (else entry 0)
// takes the operator's name, preamble index, CINR and network kind.
void MergeConnectedOperator(const ZarnConnectedNspInfo& connected, ZarnNetworkListEntry* entries, uint32_t& count) {
    if (count == 0) {
        // An entry the list did not fill holds nothing of the host's.
        memset(&entries[0], 0, sizeof entries[0]);
        entries[0].StructureSize = sizeof(ZarnNetworkListEntry);
        count = 1;
    }
    // Compared as an entry would show it: names longer than an entry holds
    // are listed cut.
    ZarnWChar name[sizeof entries[0].NspName / sizeof(ZarnWChar)];
    CopyField(name, connected.NspName);

    uint32_t slot = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (entries[i].NspName[0] == 0) {
            slot = i;
            continue;
        }
        if (TextEquals(entries[i].NspName, name)) return;
    }
    ZarnNetworkListEntry& entry = entries[slot];
    entry.CINR = connected.CINR;
    entry.NetworkKind = connected.NetworkKind;
    entry.PreambleIndex = connected.PreambleIndex;
    CopyText(entry.NspName, name);
}

}  // namespace

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetNetworkList(ZarnDeviceID* device, ZarnNetworkListEntry* entries,
                                                              uint32_t* count) {
    CLogFunction log(kTag);
    if (!device || !entries || !count) return ZARNWIMAX_ERR_INVALID_PARAM;

    uint32_t listed = 0;
    ZarnResult result = ZARNWIMAX_ERR_FAILED;
    if (!ReadBaseStations(entries, listed, result)) return ZARNWIMAX_ERR_FAILED;
    *count = listed;

    ZarnConnectedNspInfo connected;
    memset(&connected, 0, sizeof connected);
    connected.StructureSize = sizeof connected;
    if (ZarnWiMaxGetConnectedNSP(device, &connected) != ZARNWIMAX_OK) {
        WriteLogW(LOG_LEVEL_DETAIL,
                  u"MTK: function name %s get BS Number =%d in the end of function.+++++++++++++\r\n", kTag, listed);
        return result;
    }
    MergeConnectedOperator(connected, entries, listed);
    *count = listed;
    return ZARNWIMAX_OK;
}
