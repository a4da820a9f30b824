// Top-level dumpers of the EMM messages (3GPP TS 24.301 clause 8.2), called by the name dispatch.
#pragma once

#include <cstdint>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/core/dump_context.h"
#include "ethergram/nas/nas_member_rows.h"

namespace qn::ethergram::nas {

void DumpAttachReq(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpAttachReject(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpAttachAccept(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpAttachComplete(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpTauReq(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpTauAccept(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpTauReject(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);

// Detach, service, GUTI reallocation and authentication (nas_emm_procedure_dumpers.cpp).
void DumpDetachRequestTer(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context);
void DumpDetachRequestOri(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context);
// The header's three leaves straight among the root's items, without a header branch: TRACKING
// AREA UPDATE COMPLETE, DETACH ACCEPT (both directions), GUTI REALLOCATION COMPLETE and
// AUTHENTICATION REJECT.
void DumpHeaderOnly(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpExtendedServiceReq(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context);
void DumpCtrlPlaneServiceReq(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context);
void DumpServiceReject(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpServiceAccept(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpGutiReallocationCommand(const std::uint8_t* data, AirStructRoot& root,
                                 const DumpContext& context);
void DumpAuthenticationRequest(const std::uint8_t* data, AirStructRoot& root,
                               const DumpContext& context);
void DumpAuthenticationResponse(const std::uint8_t* data, AirStructRoot& root,
                                const DumpContext& context);

// Identity, authentication failure and security mode (nas_emm_security_dumpers.cpp).
void DumpIdentityRequest(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpIdentityResponse(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context);
void DumpAuthenticationFailure(const std::uint8_t* data, AirStructRoot& root,
                               const DumpContext& context);
void DumpSecurityModeCommand(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context);
void DumpSecurityModeComplete(const std::uint8_t* data, AirStructRoot& root,
                              const DumpContext& context);
// SECURITY MODE REJECT and EMM STATUS: the header leaves and the whole cause octet.
void DumpHeaderAndCause(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);

// EMM information, NAS transports and the security-protected forms
// (nas_emm_transport_dumpers.cpp).
void DumpEmmInformation(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context);
void DumpDownlinkNasTransport(const std::uint8_t* data, AirStructRoot& root,
                              const DumpContext& context);
void DumpUplinkNasTransport(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context);
void DumpDownlinkGenericNasTransport(const std::uint8_t* data, AirStructRoot& root,
                                     const DumpContext& context);
void DumpUplinkGenericNasTransport(const std::uint8_t* data, AirStructRoot& root,
                                   const DumpContext& context);
void DumpSecurityProtectedMsg(const std::uint8_t* data, AirStructRoot& root,
                              const DumpContext& context);
// The short SERVICE REQUEST (security header type 12).
void DumpShortServiceRequest(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context);

// The mandatory part of ATTACH REQUEST: header, EPS attach type and NAS key set identifier.
void DumpAttachReqMv(const std::uint8_t* data, Nodes& out, const DumpContext& context);

}  // namespace qn::ethergram::nas
