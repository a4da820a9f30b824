// The trees of the detach, service, GUTI reallocation and authentication messages (3GPP TS 24.301
// clauses 8.2.9-8.2.11, 8.2.15-8.2.18, 8.2.25-8.2.26, 8.2.33). Every member is shown, present or
// not: an element the message did not carry is all zero.
#include <array>
#include <cstddef>

#include "ethergram/nas/nas_element_dumpers.h"
#include "ethergram/nas/nas_emm_dumpers.h"
#include "ethergram/nas/nas_update_element_dumpers.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;

// The octet after the header. The network's detach request shows its low half whole (bit 3,
// spare in TS 24.301 9.9.3.7, included); the UE's splits the octet four ways.
constexpr std::size_t kOctet3 = sizeof(ST_LTE_MSG_HEADER);
// Four bits are read from bit 0, so an octet of 0x0A shows 10, where a three-bit field would show
// 2. The high half has no leaf. The table is a template argument of DumpHeaderLeavesAnd, taken by
// reference, so it must have static storage and be declared before its use.
constexpr std::array kDetachTypeTer = {Bits("b4DetachType", kOctet3, 0, 4)};
// The four fields cover all eight bits. For 0x79 they give detach type 1, switch-off 1, key set
// identifier 7 and security context type 0.
constexpr std::array kDetachTypeOri = {
    Bits("b3DetachType", kOctet3, 0, 3),
    Bits("b1SwitchOff", kOctet3, 3, 1),
    Bits("b3NasKeySetIdentifier", kOctet3, 4, 3),
    Bits("b1Tsc", kOctet3, 7, 1),
};

// The header leaves and the detach type are siblings under DetachReqTerMsgSubMV. kOctet3 is right
// there because the row's dumper receives the address of that member, which begins with the
// header.
constexpr std::array kDetachRequestTer = {
    QN_MEMBER(ST_LTE_DETACH_REQUEST_TER, "ST_LTE_DETACH_REQUEST_TER_SUB_MV", DetachReqTerMsgSubMV,
              DumpHeaderLeavesAnd<kDetachTypeTer>),
    QN_MEMBER(ST_LTE_DETACH_REQUEST_TER, "ST_EMM_CAUSE_IE", EmmCause, DumpCause),
};
// The table must match the direction of the message: with kDetachTypeTer in the first row, the
// switch-off bit would be read as part of the detach type.
constexpr std::array kDetachRequestOri = {
    QN_MEMBER(ST_LTE_DETACH_REQUEST_ORI, "ST_LTE_DETACH_REQUEST_ORI_SUB_MV", DetachReqOriMsgSubMV,
              DumpHeaderLeavesAnd<kDetachTypeOri>),
    QN_MEMBER(ST_LTE_DETACH_REQUEST_ORI, "ST_EPS_MOBILE_IDENTITY_LV", EpsMobileIdentity,
              DumpEpsMobileIdentityLv),
};

// Service type (four bits; three in the control plane request, whose bit 3 is the active flag),
// key set identifier and type of security context.
constexpr std::array kExtendedServiceReqMv = {
    Branch("ST_LTE_MSG_HEADER", "MsgHeader", 0, DumpMsgHeader),
    Bits("b4ServiceType", kOctet3, 0, 4),
    Bits("b3NasKeySetIdentifier", kOctet3, 4, 3),
    Bits("b1Tsc", kOctet3, 7, 1),
};
// The low half is divided here, so 0x19 shows service type 1 with the active flag set, while
// kExtendedServiceReqMv would show the same octet as service type 9. Both give key set identifier
// 1.
constexpr std::array kCtrlPlaneServSubMv = {
    Branch("ST_LTE_MSG_HEADER", "MsgHeader", 0, DumpMsgHeader),
    Bits("b4ServiceType", kOctet3, 0, 3),
    Bits("b1Activeflag", kOctet3, 3, 1),
    Bits("b3NasKeySetIdentifier", kOctet3, 4, 3),
    Bits("b1Tsc", kOctet3, 7, 1),
};

// The first branch holds a nested MsgHeader branch, unlike the detach requests, whose header
// leaves are not nested. MTmsi goes through the general mobile identity dumper, which picks the
// form from the type in the data and not from the member's name.
constexpr std::array kExtendedServiceReq = {
    QN_MEMBER(ST_LTE_EXTENDED_SERVICE_REQ, "ST_LTE_EXTENDED_SERVICE_REQ_MV", ExtServiceReqMV,
              DumpRows<kExtendedServiceReqMv>),
    QN_MEMBER(ST_LTE_EXTENDED_SERVICE_REQ, "ST_MOBILE_ID_LV", MTmsi, DumpMobileIdLv),
    QN_MEMBER(ST_LTE_EXTENDED_SERVICE_REQ, "ST_EPS_BEARER_CONTEXT_STA_IE", EpsBearerContextSta,
              DumpEpsBearerContextStatus),
    QN_MEMBER(ST_LTE_EXTENDED_SERVICE_REQ, "ST_DEVICE_PROPERTIES_IE", DeviceProperties,
              DumpDeviceProperties),
};

// The two containers cannot share a dumper: the ESM one has a 16-bit length and the NAS one an
// 8-bit length, so the wrong choice would misread both length and contents.
constexpr std::array kCtrlPlaneServiceReq = {
    QN_MEMBER(ST_LTE_CTRL_PLANE_SERV_REQ, "ST_LTE_CTRL_PLANE_SERV_SUB_MV", CtrlPlaneServSubMV,
              DumpRows<kCtrlPlaneServSubMv>),
    QN_MEMBER(ST_LTE_CTRL_PLANE_SERV_REQ, "ST_ESM_MSG_CONTAINER_IE", EsmMsgContainer,
              DumpEsmMsgContainerIe),
    QN_MEMBER(ST_LTE_CTRL_PLANE_SERV_REQ, "ST_NAS_MSG_CONTAINER_IE", NasMsgContainer,
              DumpNasMsgContainerIe),
    QN_MEMBER(ST_LTE_CTRL_PLANE_SERV_REQ, "ST_EPS_BEARER_CONTEXT_STA_IE", EpsBearerContextSta,
              DumpEpsBearerContextStatus),
    QN_MEMBER(ST_LTE_CTRL_PLANE_SERV_REQ, "ST_DEVICE_PROPERTIES_IE", DeviceProperties,
              DumpDeviceProperties),
};

// T3448 is shown from Release 14 on.
constexpr std::array kServiceReject = {
    QN_MEMBER(ST_LTE_SERV_REJECT, "ST_LTE_SERV_REJECT_SUB_V", SjIeTypeMsgSubMV, DumpRejectSubV),
    QN_MEMBER(ST_LTE_SERV_REJECT, "ST_GPRS_TIMER_IE", T3442Value, DumpGprsTimer),
    QN_MEMBER(ST_LTE_SERV_REJECT, "ST_GPRS_TIMER2_IE", T3346Value, DumpGprsTimer2),
    FromRelease14(QN_MEMBER(ST_LTE_SERV_REJECT, "ST_GPRS_TIMER2_IE", T3448Value, DumpGprsTimer2)),
};
// Two members are shown before Release 14 and three from it on. BcsMsgSubMV holds nothing but the
// header, which DumpHeaderBranch places in a MsgHeader branch of its own.
constexpr std::array kServiceAccept = {
    QN_MEMBER(ST_LTE_SERV_ACCEPT, "ST_LTE_SERV_ACCEPT_SUB_V", BcsMsgSubMV, DumpHeaderBranch),
    QN_MEMBER(ST_LTE_SERV_ACCEPT, "ST_EPS_BEARER_CONTEXT_STA_IE", EpsBearerContextSta,
              DumpEpsBearerContextStatus),
    FromRelease14(QN_MEMBER(ST_LTE_SERV_ACCEPT, "ST_GPRS_TIMER2_IE", T3448Value, DumpGprsTimer2)),
};

// The DCN-ID is shown from Release 14 on.
constexpr std::array kGutiReallocationCommand = {
    QN_MEMBER(ST_LTE_GUTI_REALLOCATION_COMMAND, "ST_LTE_GUTI_REALLOCATION_COMMAND_SUB_MV",
              GutiRealloComdSubMV, DumpHeaderBranch),
    QN_MEMBER(ST_LTE_GUTI_REALLOCATION_COMMAND, "ST_LTE_EPS_MOBILE_ID_GUTI_LV", Guti, DumpGutiLv),
    QN_MEMBER(ST_LTE_GUTI_REALLOCATION_COMMAND, "ST_TRACKING_AREA_IDENTITY_LIST_IE", TaiList,
              DumpTaiListIe),
    FromRelease14(QN_MEMBER(ST_LTE_GUTI_REALLOCATION_COMMAND, "ST_DCN_ID_IE", DCNID, DumpDcnId)),
};

// The key set identifier in the low half of the octet after the header (TS 24.301 8.2.7), RAND
// after it; the spare high half is not shown.
constexpr std::array kAuthenticationRequestTail = {
    Bits("b3NasKeySetIdentifier", kOctet3, 0, 3),
    Bits("b1Tsc", kOctet3, 3, 1),
    ByteArray("UINT8[16]", "aucRandValue",
              offsetof(ST_LTE_AUTHENTICATION_REQUEST_SUB_MV, aucRandValue), 16),
};
// RAND is a leaf of the mandatory part, next to the header leaves, while AUTN has its own
// top-level branch. The key set identifier sits in bits 0-2 here, not in bits 4-6 as in the
// service requests, so their rows cannot be reused.
constexpr std::array kAuthenticationRequest = {
    QN_MEMBER(ST_LTE_AUTHENTICATION_REQUEST, "ST_LTE_AUTHENTICATION_REQUEST_SUB_MV",
              AuthenticationrMsgSubMV, DumpHeaderLeavesAnd<kAuthenticationRequestTail>),
    QN_MEMBER(ST_LTE_AUTHENTICATION_REQUEST, "ST_AUTH_PARAMETER_AUTN_IE", AuthParameterAutn,
              DumpAuthParameterAutn),
};
// The header leaves lie directly under AuthenResponMsgSubMV. The RES branch shows its full array,
// so only the length leaf tells how many of the octets count.
constexpr std::array kAuthenticationResponse = {
    QN_MEMBER(ST_LTE_AUTHENTICATION_RESPONSE, "ST_LTE_AUTHENTICATION_RESPONSE_SUB_V",
              AuthenResponMsgSubMV, DumpMsgHeader),
    QN_MEMBER(ST_LTE_AUTHENTICATION_RESPONSE, "ST_LTE_AUTHENTICATION_RESPONSE_PARA_LV",
              AuthResponseParameter, DumpAuthResponseParameter),
};

}  // namespace

// For the network's direction; `data` must be an ST_LTE_DETACH_REQUEST_TER, whose members differ
// from those of the UE's request.
void DumpDetachRequestTer(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context) {
  AddMemberRows(root.items, data, kDetachRequestTer, context);
}
// For the UE's direction, which carries a mobile identity where the network's request carries an
// EMM cause.
void DumpDetachRequestOri(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context) {
  AddMemberRows(root.items, data, kDetachRequestOri, context);
}
// Serves several messages without a table, since it reads nothing beyond the header; it relies on
// the header being at the very start of the structure passed in.
void DumpHeaderOnly(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // Passing the root's items as the node list is what makes the three leaves top-level nodes.
  DumpMsgHeader(data, root.items, context);
}
void DumpExtendedServiceReq(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context) {
  AddMemberRows(root.items, data, kExtendedServiceReq, context);
}
// Gives five top-level branches, with both containers shown even if the request carried only one
// or neither.
void DumpCtrlPlaneServiceReq(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context) {
  AddMemberRows(root.items, data, kCtrlPlaneServiceReq, context);
}
// Three members are shown before Release 14, and T3448Value makes a fourth from then on.
void DumpServiceReject(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddMemberRows(root.items, data, kServiceReject, context);
}
void DumpServiceAccept(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddMemberRows(root.items, data, kServiceAccept, context);
}
// The GUTI is mandatory and untagged, the tracking area list optional and tagged, hence the LV
// dumper for one and the IE dumper for the other.
void DumpGutiReallocationCommand(const std::uint8_t* data, AirStructRoot& root,
                                 const DumpContext& context) {
  AddMemberRows(root.items, data, kGutiReallocationCommand, context);
}
void DumpAuthenticationRequest(const std::uint8_t* data, AirStructRoot& root,
                               const DumpContext& context) {
  AddMemberRows(root.items, data, kAuthenticationRequest, context);
}
// Gives two top-level branches, the header part and RES, with no release condition.
void DumpAuthenticationResponse(const std::uint8_t* data, AirStructRoot& root,
                                const DumpContext& context) {
  AddMemberRows(root.items, data, kAuthenticationResponse, context);
}

}  // namespace qn::ethergram::nas
