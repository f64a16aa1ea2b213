// Versions, the provisioning identity and the roaming interface.
#include <string.h>

#include "exports.h"
#include "format.h"
#include "log.h"
#include "state.h"
#include "text.h"
#include "vendor_binding.h"

using namespace zarn;

namespace {

constexpr uint32_t kIsoVersionCode = 4;
// Counted in characters, not bytes. ZarnWiMaxGetISOVersion takes no buffer size, so the host must
// supply at least this much room.
constexpr size_t kIsoVersionRoom = 260;
constexpr uint32_t kRoamingInterfaceCode = 4099;

// The host's own identity, as ZarnWiMaxSetConnectParamters last stored it.
void CopyStoredIdentity(const ZarnAutoProvInfo& stored, ZarnAutoProvInfo* out) {
    // Assigns field by field, so any member of out not named here keeps what the host had in it.
    out->EapValue1 = stored.EapValue1;
    CopyField(out->LoginId, stored.LoginId);
    CopyField(out->EapText1, stored.EapText1);
    out->EapValue2 = stored.EapValue2;
    CopyField(out->EapText4, stored.EapText4);
    CopyField(out->EapText5, stored.EapText5);
    CopyField(out->EapText2, stored.EapText2);
    CopyField(out->EapText6, stored.EapText6);
    CopyField(out->EapText8, stored.EapText8);
    CopyField(out->EapText3, stored.EapText3);
}

}  // namespace

// Fails for every call: the three pointers are tested for null but never read or written through.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetFXMLVersion(void* reserved1, void* reserved2, void* reserved3) {
    CLogFunction log(u"ZarnWiMaxGetFXMLVersion");
    if (!reserved1 || !reserved2 || !reserved3) return ZARNWIMAX_ERR_INVALID_PARAM;
    return ZARNWIMAX_ERR_FAILED;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetISOVersion(ZarnDeviceID* /*device*/, ZarnWChar* isoVersion,
                                                             uint32_t* isoVersionCode) {
    CLogFunction log(u"ZarnWiMaxGetISOVersion");
    if (!isoVersion || !isoVersionCode) return ZARNWIMAX_ERR_INVALID_PARAM;
    // A missing function (logged by the lookup) and a failing one both mean
    // the SDK has no configuration information to give.
    VendorConfigInfo config{};
    if (vendor::GetConfigInformation(&config) != 0) return ZARNWIMAX_ERR_NOT_SUPPORTED;
    // The last argument bounds the read in characters, so a vendor text without a terminator is
    // not read past its array. The division turns bytes into characters.
    CopyText(isoVersion, kIsoVersionRoom, config.IsoVersion, sizeof config.IsoVersion / sizeof(ZarnWChar));
    *isoVersionCode = kIsoVersionCode;
    return ZARNWIMAX_OK;
}

// Answers from one of two sources, picked by autoProvValid, which ZarnWiMaxSetConnectParamters
// sets from the host's AutoProvSwitch: 0 gives the stored host identity, 1 asks the device.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetAutoProvInfo(ZarnDeviceID* device, ZarnAutoProvInfo* pAutoProvInfo) {
    CLogFunction log(u"ZarnWiMaxGetAutoProvInfo");
    if (!device || !pAutoProvInfo) return ZARNWIMAX_ERR_INVALID_PARAM;
    AdapterState& state = State();

    if (state.autoProvValid == 0) {
        // Outside ZarnWiMaxSDKInit .. ZarnWiMaxSDKUninit there is no stored
        // identity to give.
        const ZarnAutoProvInfo* stored = state.pGlobalAutoProvInfo.get();
        if (!stored) return ZARNWIMAX_ERR_FAILED;
        WriteLogA(LOG_LEVEL_ERROR, "ZarnWiMaxGetAutoProvInfo pGlobalAutoProvInfo.LoginId = [%S] \r\n", stored->LoginId);
        CopyStoredIdentity(*stored, pAutoProvInfo);
        WriteLogA(LOG_LEVEL_ERROR, "ZarnWiMaxGetAutoProvInfo pAutoProvInfo.LoginId = [%S] \r\n",
                  pAutoProvInfo->LoginId);
        return ZARNWIMAX_OK;
    }

    // The device provisions itself: only its login identity is reported.
    ZarnAutoProvInfo deviceIdentity{};
    // Read into a local record, so a vendor failure leaves the host's record untouched. On success
    // only LoginId changes, and the other fields keep the host's earlier content.
    if (vendor::GetAutoProvInfo(&deviceIdentity) != 0) return ZARNWIMAX_ERR_FAILED;
    CopyField(pAutoProvInfo->LoginId, deviceIdentity.LoginId);
    return ZARNWIMAX_OK;
}

// Reshapes the answer of ZarnWiMaxGetIPInfo. A null device is not tested here, because that call
// refuses it and its error is passed on before roamingInterface is written.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMAXGetDeviceRoamingInterface(ZarnDeviceID* device,
                                                                         ZarnDeviceRoamingInterface* roamingInterface) {
    CLogFunction log(u"ZarnWiMAXGetDeviceRoamingInterface");
    if (!roamingInterface) return ZARNWIMAX_ERR_INVALID_PARAM;
    ZarnIPInfo ipInfo;
    memset(&ipInfo, 0, sizeof ipInfo);
    ZarnResult result = ZarnWiMaxGetIPInfo(device, &ipInfo);
    if (result != ZARNWIMAX_OK) return result;

    roamingInterface->InterfaceCode = kRoamingInterfaceCode;
    const uint8_t* mac = ipInfo.MacAddress;
    // The precision .2 pads each byte to two digits, so the text is always 12 digits and bytes
    // cannot run together: 00 1F 0A 2B 3C 04 gives "001f0a2b3c04". The room is passed in
    // characters, hence the division.
    Format(roamingInterface->MacText, sizeof roamingInterface->MacText / sizeof(ZarnWChar),
           u"%.2x%.2x%.2x%.2x%.2x%.2x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    roamingInterface->StructureSize = sizeof(ZarnDeviceRoamingInterface);
    // The DHCP server, the second extra address and ExtraValue are not carried over.
    CopyField(roamingInterface->IpAddress, ipInfo.IpAddress);
    CopyField(roamingInterface->SubnetMask, ipInfo.SubnetMask);
    CopyField(roamingInterface->ExtraAddress1, ipInfo.ExtraAddress1);
    CopyField(roamingInterface->Gateway, ipInfo.Gateway);
    return ZARNWIMAX_OK;
}
