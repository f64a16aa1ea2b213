// Traffic counters, link speed, connection time and IP settings of the
// modem's network adapter.
#include <string.h>

#include <initializer_list>

#include "adapter_name.h"
#include "exports.h"
#include "log.h"
#include "platform.h"
#include "result.h"
#include "state.h"
#include "text.h"
#include "vendor_binding.h"
#include "zarnlib_api.h"

using namespace zarn;

namespace {

// What the statistics report for a platform that gives no bit rate.
constexpr uint32_t kDefaultBitRate = 100000000;
// Preset for the six address texts in ZarnWiMaxGetIPInfo, so an address the platform leaves
// unwritten reads as this text and not as an empty one.
constexpr char kNoAddress[] = "0.0.0.0";

// Seconds since the last connection came up, in 32 bits; 0 while no
// connection has come up yet.
uint32_t ConnectedSeconds() {
    // Read once, so the zero test and the subtraction work on the same value even if connectTime
    // changes in between.
    int64_t since = State().connectTime.load();
    if (since == 0) return 0;
    // Unsigned 64-bit subtraction cannot overflow as a signed one could; the low 32 bits are kept.
    // A start of 1700000000 and a present time of 1700000125 give 125.
    return static_cast<uint32_t>(static_cast<uint64_t>(platform::CalendarTime()) - static_cast<uint64_t>(since));
}

}  // namespace

// Joins three sources: the counters from the vendor, the speed from the platform by adapter name,
// the time from the shared state. Only a vendor failure ends the call, and it does so before stats
// is written.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetStatistics(ZarnDeviceID* device, ZarnLinkStatistics* stats) {
    CLogFunction log(u"ZarnWiMaxGetStatistics");
    platform::SetUserDefaultLocale();
    if (!device || !stats) return ZARNWIMAX_ERR_INVALID_PARAM;

    VendorLinkStatistics counters{};
    ZarnResult result = TranslateVendorResult(vendor::GetLinkStatistics(&counters));
    if (result != ZARNWIMAX_OK) return result;
    stats->Counter1 = counters.Counter1;
    stats->Counter2 = counters.Counter2;
    stats->Counter3 = counters.Counter3;
    stats->Counter4 = counters.Counter4;
    stats->StructureSize = sizeof(ZarnLinkStatistics);

    char devName[kAdapterNameRoom];
    FindAdapterName(device, u"ZarnWiMaxGetStatistics failed call function ZarnWiMaxGetListDevice .\r\n", devName);
    uint32_t bitRate = 0;
    os_net_get_bitrate(devName, &bitRate);
    WriteLogA(LOG_LEVEL_ERROR, "ZarnWiMaxGetStatistics call function os_net_get_bitrate:devName:%s,pLinkSpeed = %d.\r\n",
              devName, bitRate);
    // The zero test comes before the integer division: a rate of 0 reports 100000000 / 100 =
    // 1000000, 54000000 reports 540000, and a rate of 1 to 99 reports 0, not the default.
    stats->LinkSpeed = (bitRate == 0 ? kDefaultBitRate : bitRate) / 100;
    stats->ConnectedTime = ConnectedSeconds();
    return ZARNWIMAX_OK;
}

// Unlike the LinkSpeed of ZarnWiMaxGetStatistics, the rate is given undivided and without a
// default, and a negative platform result becomes an error.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetLinkSpeed(ZarnDeviceID* device, uint32_t* pLinkSpeed) {
    CLogFunction log(u"ZarnWiMaxGetLinkSpeed");
    platform::SetUserDefaultLocale();
    if (!pLinkSpeed || !device) return ZARNWIMAX_ERR_INVALID_PARAM;

    char devName[kAdapterNameRoom];
    FindAdapterName(device, u"ZarnWiMaxGetLinkSpeed failed call function ZarnWiMaxGetListDevice .\r\n", devName);
    *pLinkSpeed = 0;
    return os_net_get_bitrate(devName, pLinkSpeed) < 0 ? ZARNWIMAX_ERR_FAILED : ZARNWIMAX_OK;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetIPInfo(ZarnDeviceID* device, ZarnIPInfo* pIPInfo) {
    CLogFunction log(u"ZarnWiMaxGetIPInfo");
    platform::SetUserDefaultLocale();
    if (!pIPInfo || !device) {
        WriteLogW(LOG_LEVEL_ERROR, u"ZarnWiMaxGetIPInfo failed invalid pIPInfo.\r\n");
        return ZARNWIMAX_ERR_INVALID_PARAM;
    }

    char devName[kAdapterNameRoom];
    FindAdapterName(device, u"ZarnWiMaxGetIPInfo failed call function ZarnWiMaxGetListDevice .\r\n", devName);
    // Kept as log readers and hosts know it: the blank before the full stop, and "\n" alone.
    WriteLogA(LOG_LEVEL_DETAIL, "ZarnWiMaxGetIPInfo try to find %s .\n", devName);

    // Zeroed first, so MacAddress and ExtraValue read as zero if the platform does not write them.
    NetIpInfo platformInfo{};
    platformInfo.StructureSize = sizeof(NetIpInfo);
    for (char* text : {platformInfo.IpAddress, platformInfo.SubnetMask, platformInfo.Gateway, platformInfo.DhcpServer,
                       platformInfo.ExtraAddress1, platformInfo.ExtraAddress2}) {
        // Here text is a pointer, so sizeof text would give the pointer's size. The room is taken
        // from IpAddress, and the other five arrays must be no smaller.
        CopyText(text, sizeof platformInfo.IpAddress, kNoAddress);
    }
    // The result is not examined: the call still returns ZARNWIMAX_OK, with the presets standing
    // wherever nothing was written.
    os_net_get_ipinfo(devName, &platformInfo);

    // The platform's texts are cut to the host's fields should one lack its
    // terminator.
    CopyField(pIPInfo->IpAddress, platformInfo.IpAddress);
    CopyField(pIPInfo->SubnetMask, platformInfo.SubnetMask);
    CopyField(pIPInfo->Gateway, platformInfo.Gateway);
    CopyField(pIPInfo->DhcpServer, platformInfo.DhcpServer);
    CopyField(pIPInfo->ExtraAddress1, platformInfo.ExtraAddress1);
    CopyField(pIPInfo->ExtraAddress2, platformInfo.ExtraAddress2);
    // Raw bytes, not text, so no terminator is involved; the host field's size sets the length.
    memcpy(pIPInfo->MacAddress, platformInfo.MacAddress, sizeof pIPInfo->MacAddress);
    pIPInfo->ExtraValue = platformInfo.ExtraValue;
    // Prints the host's copies, which are already cut to their fields, not the platform's texts.
    WriteLogA(LOG_LEVEL_DETAIL, "ZarnWiMaxGetIPInfo ip %s , subnetmask = %s gateway = %s dhcpserver = %s.\n",
              pIPInfo->IpAddress, pIPInfo->SubnetMask, pIPInfo->Gateway, pIPInfo->DhcpServer);
    return ZARNWIMAX_OK;
}
