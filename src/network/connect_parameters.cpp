// Authentication (EAP) settings for the next connection, and the one fixed
// profile.
#include <string.h>

#include "exports.h"
#include "log.h"
#include "result.h"
#include "state.h"
#include "text.h"
#include "vendor_binding.h"

using namespace zarn;

namespace {

uint8_t Switch(uint32_t value) { return value != 0 ? 1 : 0; }

// The vendor's record: numbers as given, switches narrowed to one byte 0/1,
// texts cut to their room and terminated.
void FillVendorParameters(const ZarnConnectParameters& in, VendorEapParameters& out) {
    memset(&out, 0, sizeof out);
    out.EapValue1 = in.EapValue1;
    out.EapSwitch1 = Switch(in.EapSwitch1);
    out.EapValue2 = in.EapValue2;
    out.EapValue3 = in.EapValue3;
    out.EapSwitch2 = Switch(in.EapSwitch2);
    out.AutoProvSwitch = Switch(in.AutoProvSwitch);
    out.EapSwitch3 = Switch(in.EapSwitch3);
    out.EapSwitch4 = Switch(in.EapSwitch4);
    CopyField(out.LoginId, in.LoginId);
    CopyField(out.EapText1, in.EapText1);
    CopyField(out.EapText2, in.EapText2);
    CopyField(out.EapText3, in.EapText3);
    out.EapSwitch5 = Switch(in.EapSwitch5);
    CopyField(out.EapText4, in.EapText4);
    CopyField(out.EapText5, in.EapText5);
    out.EapSwitch6 = Switch(in.EapSwitch6);
    CopyField(out.EapText6, in.EapText6);
    CopyField(out.EapText7, in.EapText7);
    CopyField(out.EapText8, in.EapText8);
}

// The identity the host gave, kept for ZarnWiMaxGetAutoProvInfo.  Taken
// from the vendor's record, so that a text cut to its room is kept as the
// vendor received it.
void KeepIdentity(const VendorEapParameters& in, ZarnAutoProvInfo& kept) {
    CopyField(kept.LoginId, in.LoginId);
    WriteLogA(LOG_LEVEL_ERROR, "ZarnWiMaxSetConnectParamters pGlobalAutoProvInfo.LoginId = [%S] \r\n", kept.LoginId);
    CopyField(kept.EapText2, in.EapText2);
    CopyField(kept.EapText6, in.EapText6);
    CopyField(kept.EapText8, in.EapText8);
    CopyField(kept.EapText3, in.EapText3);
    CopyField(kept.EapText4, in.EapText4);
    CopyField(kept.EapText5, in.EapText5);
    CopyField(kept.EapText1, in.EapText1);
    kept.EapValue2 = in.EapValue2;
    kept.EapValue1 = in.EapValue1;
}

}  // namespace

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSetConnectParamters(ZarnDeviceID* device,
                                                                   const ZarnConnectParameters* params) {
    // Kept as log readers and hosts know it: the tag lacks a "t", the export's name an "e".
    CLogFunction log(u"ZarnWiMaxSetConnectParamers");
    if (!device || !params) return ZARNWIMAX_ERR_INVALID_PARAM;

    VendorEapParameters vendorParameters;
    FillVendorParameters(*params, vendorParameters);

    AdapterState& state = State();
    state.autoProvValid = Switch(params->AutoProvSwitch);
    // Without a buffer (before ZarnWiMaxSDKInit, after ZarnWiMaxSDKUninit)
    // there is nothing to keep the identity in.
    if (state.autoProvValid == 0 && state.pGlobalAutoProvInfo) {
        KeepIdentity(vendorParameters, *state.pGlobalAutoProvInfo);
    }

    ZarnResult result = TranslateVendorResult(vendor::SetEAPParameters(&vendorParameters));
    WriteLogA(LOG_LEVEL_ERROR, "ZarnWiMaxSetConnectParamters Return value = [%d] \r\n", result);
    const ZarnWChar* outcome =
        result == ZARNWIMAX_OK ? u"function name %s success.\r\n" : u"function name %s failed.\r\n";
    WriteLogW(LOG_LEVEL_DETAIL, outcome, u"ZarnWiMaxSetConnectParamters");
    return result;
}

ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxGetProfileList(ZarnDeviceID* device, ZarnProfileInfo* profiles,
                                                              uint32_t* count) {
    CLogFunction log(u"ZarnWiMaxGetProfileList");
    if (!device || !profiles || !count || *count == 0) return ZARNWIMAX_ERR_INVALID_PARAM;
    profiles[0].ProfileId = 0;
    CopyText(profiles[0].ProfileName, u"Unnamed Profile");
    profiles[0].StructureSize = sizeof(ZarnProfileInfo);
    *count = 1;
    return ZARNWIMAX_OK;
}

// The profile argument carries no meaning here: only a zero is refused.
ZARN_EXPORT ZarnResult ZARNWIMAX_CALL ZarnWiMaxSetSelectProfile(ZarnDeviceID* device, uint32_t profile) {
    CLogFunction log(u"ZarnWiMaxSetSelectProfile");
    if (!device || profile == 0) return ZARNWIMAX_ERR_INVALID_PARAM;
    return ZARNWIMAX_OK;
}
