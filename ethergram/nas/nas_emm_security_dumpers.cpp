// The trees of the identity, authentication failure and security mode messages (3GPP TS 24.301
// clauses 8.2.4, 8.2.18-8.2.22) and of the elements only they carry. Every member is shown,
// present or not: an element the message did not carry is all zero.
#include <array>
#include <cstddef>

#include "ethergram/nas/nas_element_dumpers.h"
#include "ethergram/nas/nas_emm_dumpers.h"
#include "ethergram/nas/nas_update_element_dumpers.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;

constexpr std::size_t kOctet3 = sizeof(ST_LTE_MSG_HEADER);

// The type of identity in bits 0-2; the spare half octet is not shown.
constexpr std::array kTypeOfIdentity = {Bits("b3TypeOfIdentity", kOctet3, 0, 3)};
// The EMM cause octet whole, under the name of the identity request's field.
constexpr std::array kCauseOctet = {U8("b3TypeOfIdentity", kOctet3)};

constexpr std::array kIdentityResponse = {
    QN_MEMBER(ST_LTE_ID_RESPONSE, "ST_LTE_ID_RESPONSE_SUB_V", IdentResponMsgSubMV, DumpMsgHeader),
    QN_MEMBER(ST_LTE_ID_RESPONSE, "ST_MOBILE_ID_LV", MobileIdentity, DumpMobileIdLv),
};

constexpr std::array kAuthFailMv = {
    QN_MEMBER(ST_AUTH_FAIL_IE_MV, "ST_LTE_MSG_HEADER", MsgHeader, DumpMsgHeader),
    U8("ucEmmCause", offsetof(ST_AUTH_FAIL_IE_MV, ucEmmCause)),
};
// The AUTS (TS 24.301 9.9.3.1) is 14 octets; the tree shows the first six, as the viewer always
// has.
constexpr std::array kAuthFailParameter = {
    U8("ucIei", 0),
    U8("ucLen", offsetof(ST_AUTH_FAIL_PARAMETER_IE, ucLen)),
    ByteArray("UINT8[6]", "aucAuthFailPara", offsetof(ST_AUTH_FAIL_PARAMETER_IE, aucAuthFailPara),
              6),
};
constexpr std::array kAuthenticationFailure = {
    QN_MEMBER(ST_AUTH_FAIL_IE, "ST_AUTH_FAIL_IE_MV", AuthFailMV, DumpRows<kAuthFailMv>),
    QN_MEMBER(ST_AUTH_FAIL_IE, "ST_AUTH_FAIL_PARAMETER_IE", AuthFailParameter,
              DumpRows<kAuthFailParameter>),
};

// TS 24.301 9.9.3.23: integrity algorithm in bits 0-2, ciphering in bits 4-6.
constexpr std::array kNasSecurityAlgorithms = {
    Bits("b3TypeOfIntegProtectionAlgor", 0, 0, 3),
    Bits("b3TypeOfCipherAlgor", 0, 4, 3),
};
// The key set identifier octet after the algorithms octet.
constexpr std::size_t kSmcKeySetOctet =
    offsetof(ST_LTE_SECUR_MODE_COMMAND_SUB_V, SlectedNasSecurAlgorithms) + 1;
constexpr std::array kSecurityModeCommandSubV = {
    QN_MEMBER(ST_LTE_SECUR_MODE_COMMAND_SUB_V, "ST_LTE_MSG_HEADER", MsgHeader, DumpMsgHeader),
    QN_MEMBER(ST_LTE_SECUR_MODE_COMMAND_SUB_V, "ST_NAS_SECUR_ALGORITHMS_IE",
              SlectedNasSecurAlgorithms, DumpRows<kNasSecurityAlgorithms>),
    Bits("b3NasKeySetIdentifier", kSmcKeySetOctet, 0, 3),
    Bits("b1Tsc", kSmcKeySetOctet, 3, 1),
    Bits("b4SpareHalfOct", kSmcKeySetOctet, 4, 4),
};
// All five capability octets whatever the length says.
constexpr std::array kUeSecurityCapability = {
    U8("ucLen", 0),
    QN_MEMBER(ST_UE_SECUR_CAPAB_IE, "ST_UE_SECUR_CAPAB_IE_EEA", Eea, DumpEeaOctet),
    QN_MEMBER(ST_UE_SECUR_CAPAB_IE, "ST_UE_SECUR_CAPAB_IE_EIA", Eia, DumpEiaOctet),
    QN_MEMBER(ST_UE_SECUR_CAPAB_IE, "ST_UE_SECUR_CAPAB_IE_UEA", Uea, DumpUeaOctet),
    QN_MEMBER(ST_UE_SECUR_CAPAB_IE, "ST_UE_SECUR_CAPAB_IE_UIA", Uia, DumpUiaOctet),
    QN_MEMBER(ST_UE_SECUR_CAPAB_IE, "ST_UE_SECUR_CAPAB_IE_GEA", Gea, DumpGeaOctet),
};
constexpr std::array kImeisvRequest = {
    Bits("b3ImeiSvReqVal", 0, 0, 3),
    Bits("b1Spare", 0, 3, 1),
    Bits("b4Iei", 0, 4, 4),
};
// The HashMME the structure keeps after the nonces is not shown.
constexpr std::array kSecurityModeCommand = {
    QN_MEMBER(ST_LTE_SECUR_MODE_COMMAND, "ST_LTE_SECUR_MODE_COMMAND_SUB_V", SmcIeTypeV,
              DumpRows<kSecurityModeCommandSubV>),
    QN_MEMBER(ST_LTE_SECUR_MODE_COMMAND, "ST_UE_SECUR_CAPAB_IE", ReplayedUeSecurCapabilities,
              DumpRows<kUeSecurityCapability>),
    QN_MEMBER(ST_LTE_SECUR_MODE_COMMAND, "ST_IMEISV_REQ_IE", ImeisvReq, DumpRows<kImeisvRequest>),
    QN_MEMBER(ST_LTE_SECUR_MODE_COMMAND, "ST_NONCE_IE", ReplayedNonceUe, DumpNonce),
    QN_MEMBER(ST_LTE_SECUR_MODE_COMMAND, "ST_NONCE_IE", NonceMme, DumpNonce),
};

constexpr std::array kReplayedNasMessageContainer = {
    U8("ucIei", 0),
    U16("usLen", offsetof(ST_REPLAYED_NAS_MESSAGE_CONTAINER_IE, usLen)),
    Hex("UINT8", "pucReplayedNasMsgContainerContents",
        offsetof(ST_REPLAYED_NAS_MESSAGE_CONTAINER_IE, pucReplayedNasMsgContainerContents),
        offsetof(ST_REPLAYED_NAS_MESSAGE_CONTAINER_IE, usLen), 2),
};
// The replayed NAS message container is shown from Release 14 on.
constexpr std::array kSecurityModeComplete = {
    QN_MEMBER(ST_LTE_MSG_SECUR_MODE_CMPL, "ST_LTE_SECUR_MODE_CMPL_SUB_MV", SecModeCmplMsgSubMV,
              DumpHeaderBranch),
    QN_MEMBER(ST_LTE_MSG_SECUR_MODE_CMPL, "ST_MOBILE_ID_IE", Imeisv, DumpMobileIdIe),
    FromRelease14(QN_MEMBER(ST_LTE_MSG_SECUR_MODE_CMPL, "ST_REPLAYED_NAS_MESSAGE_CONTAINER_IE",
                            ReplayedNasMesgContainer, DumpRows<kReplayedNasMessageContainer>)),
};

}  // namespace

void DumpIdentityRequest(const std::uint8_t* data, AirStructRoot& root,
                         const DumpContext& context) {
  DumpHeaderLeavesAnd<kTypeOfIdentity>(data, root.items, context);
}
void DumpIdentityResponse(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context) {
  AddMemberRows(root.items, data, kIdentityResponse, context);
}
void DumpAuthenticationFailure(const std::uint8_t* data, AirStructRoot& root,
                               const DumpContext& context) {
  AddMemberRows(root.items, data, kAuthenticationFailure, context);
}
void DumpSecurityModeCommand(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context) {
  AddMemberRows(root.items, data, kSecurityModeCommand, context);
}
void DumpSecurityModeComplete(const std::uint8_t* data, AirStructRoot& root,
                              const DumpContext& context) {
  AddMemberRows(root.items, data, kSecurityModeComplete, context);
}
void DumpHeaderAndCause(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  DumpHeaderLeavesAnd<kCauseOctet>(data, root.items, context);
}

}  // namespace qn::ethergram::nas
