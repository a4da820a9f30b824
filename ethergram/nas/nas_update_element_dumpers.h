// Element dumpers of the tracking area update family, reused by the attach, detach, service,
// GUTI reallocation and security mode trees (3GPP TS 24.301 clause 9.9, TS 24.008 clause 10.5):
// the octet after the header, the reject octet, nonce, EPS bearer context status, GPRS timer,
// EMM/ESM cause, PLMN list, EPS network feature support, additional update result, DCN-ID, SMS
// services status, non-3GPP policies, the tracking area identity list and the mobile identity.
#pragma once

#include <cstdint>

#include "ethergram/nas/nas_member_rows.h"

namespace qn::ethergram::nas {

void DumpUpdateSubMv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// Header and EMM cause octet: TRACKING AREA UPDATE REJECT and SERVICE REJECT.
void DumpRejectSubV(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpNonce(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// Also the header compression configuration status (one layout).
void DumpEpsBearerContextStatus(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpGprsTimer(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// EMM cause and ESM cause (one layout).
void DumpCause(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpPlmnList(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpPlmnIdentity(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpEpsNwFeatureSupport(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpAddUpdateResult(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpDcnId(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpSmsServicesStatus(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpNon3gppNwPolicies(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpTaiListIe(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpTaiListLv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpMobileIdIe(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// One branch of the six identity forms chosen by the type of identity; none for 6 and 7.
void DumpMobileIdStruct(const std::uint8_t* data, Nodes& out, const DumpContext& context);

void DumpNasKeySetIdentifier(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The UE network capability with its tag (TRACKING AREA UPDATE REQUEST).
void DumpUeNwCapabIe(const std::uint8_t* data, Nodes& out, const DumpContext& context);
// The extended EMM cause of TRACKING AREA UPDATE REJECT.
void DumpExtendedEmmCause(const std::uint8_t* data, Nodes& out, const DumpContext& context);

}  // namespace qn::ethergram::nas
