/*
 * Turns the decoded ATTACH and TRACKING AREA UPDATE structures into display trees. Each message
 * has a constant table whose rows pair a type label and shown name with a member offset and the
 * dumper that fills that branch; the message functions pass their table and the root's item list
 * to AddMemberRows. Nested parts work the same way, but their dumpers receive a pointer to the
 * part, so their offsets count from its start. The input must be laid out as the structures of
 * nas_structs.h, not as the octets of the air message, because members are found by offsetof and
 * absent elements still occupy their place. Nothing is kept between calls.
 */
#include "ethergram/nas/nas_emm_dumpers.h"

#include <array>
#include <cstddef>

#include "ethergram/nas/nas_element_dumpers.h"
#include "ethergram/nas/nas_update_element_dumpers.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;

// Every member is shown, present or not: an element the message did not carry is all zero.
constexpr std::array kAttachReq = {
    Branch("ST_LTE_ATTACH_REQ_MV", "AttachReqMV", offsetof(ST_LTE_ATTACH_REQ, AttachReqMV),
           DumpAttachReqMv),
    Branch("ST_EPS_MOBILE_IDENTITY_LV", "EpsMobileIdentity",
           offsetof(ST_LTE_ATTACH_REQ, EpsMobileIdentity), DumpEpsMobileIdentityLv),
    Branch("ST_UE_NW_CAPAB_IE_LV", "UeNetworkCapability",
           offsetof(ST_LTE_ATTACH_REQ, UeNetworkCapability), DumpUeNwCapabLv),
    Branch("ST_ESM_MESSAGE_CONTAINER_LVE", "EsmMsgContainer",
           offsetof(ST_LTE_ATTACH_REQ, EsmMsgContainer), DumpEsmMessageContainerLve),
    Branch("ST_LTE_EPS_MOBILE_ID_GUTI_TLV", "AddGuti", offsetof(ST_LTE_ATTACH_REQ, AddGuti),
           DumpGutiTlv),
    Branch("ST_TRACKING_AREA_IDENTITY_IE", "LastVisitedRegisteredTai",
           offsetof(ST_LTE_ATTACH_REQ, LastVisitedRegisteredTai), DumpTrackingAreaIdentity),
    Branch("ST_ADD_UPDATE_TYPE_IE", "AddUpdateType", offsetof(ST_LTE_ATTACH_REQ, AddUpdateType),
           DumpAddUpdateType),
    Branch("ST_DEVICE_PROPERTIES_IE", "DeviceProperties",
           offsetof(ST_LTE_ATTACH_REQ, DeviceProperties), DumpDeviceProperties),
    Branch("ST_GUTI_TYPE_IE", "OldGutiType", offsetof(ST_LTE_ATTACH_REQ, OldGutiType),
           DumpGutiType),
    Branch("ST_MS_NW_FEATURE_SUPPT_IE", "MsNwFeatureSuppt",
           offsetof(ST_LTE_ATTACH_REQ, MsNwFeatureSuppt), DumpMsNwFeatureSupport),
    Branch("ST_GPRS_TIMER2_IE", "T3324Value", offsetof(ST_LTE_ATTACH_REQ, T3324Value),
           DumpGprsTimer2),
    Branch("ST_GPRS_TIMER3_IE", "T3412ExtendedValue",
           offsetof(ST_LTE_ATTACH_REQ, T3412ExtendedValue), DumpGprsTimer2),
    Branch("ST_EXTENDED_DRX_PARAMS_IE", "ExtendedDrxParams",
           offsetof(ST_LTE_ATTACH_REQ, ExtendedDrxParams), DumpExtendedDrxParams),
};

// Bit 7 of the octet after the header (the security context type) is not shown.
constexpr std::array kAttachReqMv = {
    Branch("ST_LTE_MSG_HEADER", "MsgHeader", offsetof(ST_LTE_ATTACH_REQ_MV, MsgHeader),
           DumpMsgHeader),
    Bits("b3EpsAttachType", sizeof(ST_LTE_MSG_HEADER), 0, 3),
    Bits("b1Spare", sizeof(ST_LTE_MSG_HEADER), 3, 1),
    Bits("b3NasKeySetIdentifier", sizeof(ST_LTE_MSG_HEADER), 4, 3),
};

// ATTACH REJECT shows its header leaves without a header branch, then the EMM cause.
constexpr std::array kAttachRejectCause = {
    U8("ucEmmCause", offsetof(ST_LTE_ATTACH_REJECT_SUB_MV, ucEmmCause)),
};
// Fills the mandatory branch of ATTACH REJECT, with `data` at the start of
// ST_LTE_ATTACH_REJECT_SUB_MV rather than of the whole message. It does the same two steps as
// DumpHeaderLeavesAnd would with kAttachRejectCause. It has to stand before kAttachReject, which
// takes its address.
void DumpAttachRejectSubMv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  // The leaves are appended to the same list as the cause, so all of them become siblings; a
  // MsgHeader row like the one in kAttachReqMv would put them a level deeper.
  DumpMsgHeader(data, out, context);
  // `data` is not moved past the header, because the row's offsetof already counts the header;
  // advancing the pointer as well would skip it twice.
  AddMemberRows(out, data, kAttachRejectCause, context);
}

// The member name given to QN_MEMBER is also the name shown, so renaming a structure member
// changes the tree. T3346Value and T3402Value have the same label and dumper and differ only by
// that name. The ESM container is optional here and carries a tag, hence
// DumpEsmMessageContainerIe, where ATTACH ACCEPT and ATTACH COMPLETE use the form without one. No
// row depends on the release.
constexpr std::array kAttachReject = {
    QN_MEMBER(ST_LTE_ATTACH_REJECT, "ST_LTE_ATTACH_REJECT_SUB_MV", ATttachrMsgSubMV,
              DumpAttachRejectSubMv),
    QN_MEMBER(ST_LTE_ATTACH_REJECT, "ST_ESM_MESSAGE_CONTAINER_IE", EsmMsgContainer,
              DumpEsmMessageContainerIe),
    QN_MEMBER(ST_LTE_ATTACH_REJECT, "ST_GPRS_TIMER2_IE", T3346Value, DumpGprsTimer2),
    QN_MEMBER(ST_LTE_ATTACH_REJECT, "ST_GPRS_TIMER2_IE", T3402Value, DumpGprsTimer2),
    QN_MEMBER(ST_LTE_ATTACH_REJECT, "ST_LTE_EXTENDED_EMM_CAUSE_IE", ExtendedEmmCause,
              DumpAttachExtendedEmmCause),
};

// Bits 4-7 of the octet after the header are spare.
constexpr std::array kAttachAcceptSubMv = {
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT_SUB_MV, "ST_LTE_MSG_HEADER", MsgHeader, DumpMsgHeader),
    Bits("b4EpsAttachResult", sizeof(ST_LTE_MSG_HEADER), 0, 4),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT_SUB_MV, "ST_GPRS_TIMER_IE_MV", T3412value, DumpGprsTimerMv),
};

// The last four members are shown from Release 14 on.
constexpr std::array kAttachAccept = {
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_LTE_ATTACH_ACCEPT_SUB_MV", ATttachaMsgSubMV,
              DumpRows<kAttachAcceptSubMv>),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_TRACKING_AREA_IDENTITY_LIST_LV", TaiList, DumpTaiListLv),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_ESM_MESSAGE_CONTAINER_LVE", EsmMsgContainer,
              DumpEsmMessageContainerLve),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_LTE_EPS_MOBILE_ID_GUTI_TLV", Guti, DumpGutiTlv),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_MOBILE_ID_IE", MsIdentity, DumpMobileIdIe),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_EMM_CAUSE_IE", EmmCause, DumpCause),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_GPRS_TIMER_IE", T3402Value, DumpGprsTimer),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_GPRS_TIMER_IE", T3423Value, DumpGprsTimer),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_PLMN_LIST_IE", EquivalentPLmNs, DumpPlmnList),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_EPS_NW_FEATURE_SUPPT_IE_OCT3", EpsNwFeatureSuppt,
              DumpEpsNwFeatureSupport),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_ADD_UPDATE_RESULT_IE", AddUpdateResult,
              DumpAddUpdateResult),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_GPRS_TIMER3_IE", T3412ExtendedValue, DumpGprsTimer2),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_GPRS_TIMER2_IE", T3324Value, DumpGprsTimer2),
    QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_EXTENDED_DRX_PARAMS_IE", ExtendedDrxParams,
              DumpExtendedDrxParams),
    FromRelease14(QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_DCN_ID_IE", DCNID, DumpDcnId)),
    FromRelease14(QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_SMS_SERVICES_STATUS_IE", SMSServicesStatus,
                            DumpSmsServicesStatus)),
    FromRelease14(QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_NON3GPP_NW_PROVIDED_POLICIES_IE",
                            Non3GPPAccessProvEmerNumPolicy, DumpNon3gppNwPolicies)),
    FromRelease14(QN_MEMBER(ST_LTE_ATTACH_ACCEPT, "ST_GPRS_TIMER2_IE", T3448Value, DumpGprsTimer2)),
};

// DumpMsgHeader is itself the dumper of the first row, so the header leaves lie directly under
// AttachCompleteMsgSubMV with no MsgHeader branch between. The type label of that row is plain
// text that happens to equal the name of the whole message structure; the offset comes from the
// member, not from the label.
constexpr std::array kAttachComplete = {
    QN_MEMBER(ST_LTE_ATTACH_COMPLETE, "ST_LTE_ATTACH_COMPLETE", AttachCompleteMsgSubMV,
              DumpMsgHeader),
    QN_MEMBER(ST_LTE_ATTACH_COMPLETE, "ST_ESM_MESSAGE_CONTAINER_LVE", EsmMsgContainer,
              DumpEsmMessageContainerLve),
};

// OldGuti and AddGuti both hold a GUTI but need different dumpers: the first is length and value,
// the second has a tag in front, so exchanging them would read the fields from the wrong places.
// The same holds for the UE network capability, which is tagged here and goes through
// DumpUeNwCapabIe, while ATTACH REQUEST uses the LV dumper. T3412ExtendedValue keeps its timer 3
// label yet uses DumpGprsTimer2, as both timers have one layout. All 16 rows are free of a release
// condition.
constexpr std::array kTauReq = {
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_LTE_TRACKING_AREA_UPDATE_SUB_MV", TaurMsgSubMV,
              DumpUpdateSubMv),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_LTE_EPS_MOBILE_ID_GUTI_LV", OldGuti, DumpGutiLv),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_NAS_KEY_SET_IDENTIFIER_IE",
              NonCurrtNativeNasKeySetIdentifier, DumpNasKeySetIdentifier),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_LTE_EPS_MOBILE_ID_GUTI_TLV", AddGuti,
              DumpGutiTlv),
    // The UE's nonce (IEI 0x55) under the name of the MME's.
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_NONCE_IE", NonceMme, DumpNonce),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_UE_NW_CAPAB_IE", UeNwCapab, DumpUeNwCapabIe),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_TRACKING_AREA_IDENTITY_IE",
              LastVisitedRegisteredTai, DumpTrackingAreaIdentity),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_EPS_BEARER_CONTEXT_STA_IE", EpsBearerContextSta,
              DumpEpsBearerContextStatus),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_LOCAT_AREA_IDENTIFICATION_IE",
              OldLocationAreaIdentification, DumpLocationAreaIdentification),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_ADD_UPDATE_TYPE_IE", AddUpdateType,
              DumpAddUpdateType),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_GUTI_TYPE_IE", OldGutiType, DumpGutiType),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_DEVICE_PROPERTIES_IE", DeviceProperties,
              DumpDeviceProperties),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_MS_NW_FEATURE_SUPPT_IE", MsNwFeatureSuppt,
              DumpMsNwFeatureSupport),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_GPRS_TIMER2_IE", T3324Value, DumpGprsTimer2),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_GPRS_TIMER3_IE", T3412ExtendedValue,
              DumpGprsTimer2),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REQ, "ST_EXTENDED_DRX_PARAMS_IE", ExtendedDrxParams,
              DumpExtendedDrxParams),
};

// The last four members are shown from Release 14 on.
constexpr std::array kTauAccept = {
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_LTE_TRACKING_AREA_UPDATE_SUB_MV",
              TauaMsgSubMV, DumpUpdateSubMv),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_GPRS_TIMER_IE", T3412Value, DumpGprsTimer),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_LTE_EPS_MOBILE_ID_GUTI_TLV", Guti,
              DumpGutiTlv),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_TRACKING_AREA_IDENTITY_LIST_IE", TaiList,
              DumpTaiListIe),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_EPS_BEARER_CONTEXT_STA_IE",
              EpsBearerContextSta, DumpEpsBearerContextStatus),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_MOBILE_ID_IE", MsIdentity, DumpMobileIdIe),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_EMM_CAUSE_IE", EmmCause, DumpCause),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_GPRS_TIMER_IE", T3402Value, DumpGprsTimer),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_GPRS_TIMER_IE", T3423Value, DumpGprsTimer),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_PLMN_LIST_IE", EquivalentPlmNs, DumpPlmnList),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_EPS_NW_FEATURE_SUPPT_IE_OCT3",
              EpsNwFeatureSuppt, DumpEpsNwFeatureSupport),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_ADD_UPDATE_RESULT_IE", AddUpdateResult,
              DumpAddUpdateResult),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_GPRS_TIMER3_IE", T3412ExtendedValue,
              DumpGprsTimer2),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_GPRS_TIMER2_IE", T3324Value, DumpGprsTimer2),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_EXTENDED_DRX_PARAMS_IE", ExtendedDrxParams,
              DumpExtendedDrxParams),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_HEAD_COMPRESSION_CFG_STA_IE",
              HeadCompressionCfgSta, DumpEpsBearerContextStatus),
    FromRelease14(QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_DCN_ID_IE", DCNID, DumpDcnId)),
    FromRelease14(QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_SMS_SERVICES_STATUS_IE",
                            SMSServicesStatus, DumpSmsServicesStatus)),
    FromRelease14(QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT,
                            "ST_NON3GPP_NW_PROVIDED_POLICIES_IE", Non3GPPAccessProvEmerNumPolicy,
                            DumpNon3gppNwPolicies)),
    FromRelease14(QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_ACCEPT, "ST_GPRS_TIMER2_IE", T3448Value,
                            DumpGprsTimer2)),
};

// ExtendedEmmCause goes through DumpExtendedEmmCause and not through the dumper ATTACH REJECT
// uses, because the two structures name their members differently; sharing one would change the
// leaf names in one of the trees. DumpRejectSubV also fills the mandatory part of SERVICE REJECT,
// so a change to it shows in both messages.
constexpr std::array kTauReject = {
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REJECT, "ST_LTE_TRACKING_AREA_UPDATE_REJECT_SUB_V",
              TaurejectMsgSubMV, DumpRejectSubV),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REJECT, "ST_GPRS_TIMER2_IE", T3346Value, DumpGprsTimer2),
    QN_MEMBER(ST_LTE_TRACKING_AREA_UPDATE_REJECT, "ST_EXTENDED_EMM_CAUSE_IE", ExtendedEmmCause,
              DumpExtendedEmmCause),
};

}  // namespace

// `data` must point at a whole ST_LTE_ATTACH_REJECT; the mandatory part is reached through the
// first row of the table.
void DumpAttachReject(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // The rows go straight into the root's items, so the members are top-level nodes and no branch
  // stands for the message itself.
  AddMemberRows(root.items, data, kAttachReject, context);
}
// The size of this tree depends on the release in `context`: the table has 18 rows, the last four
// wrapped in FromRelease14, which leaves 14 members for an earlier release.
void DumpAttachAccept(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // T3412 comes out inside the mandatory branch, through kAttachAcceptSubMv and the dumper for a
  // timer without a tag, whereas T3402 and T3423 are members of the message with tagged timers.
  AddMemberRows(root.items, data, kAttachAccept, context);
}
// Gives two top-level branches, the header part and the ESM container, whatever the release.
void DumpAttachComplete(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddMemberRows(root.items, data, kAttachComplete, context);
}
// Takes an ST_LTE_TRACKING_AREA_UPDATE_REQ. Elements the UE left out still give their branches, so
// a branch in the tree does not prove that the element was sent.
void DumpTauReq(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddMemberRows(root.items, data, kTauReq, context);
}
// As with ATTACH ACCEPT, the release decides the size: 20 rows from Release 14 on, 16 before.
void DumpTauAccept(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // Two members differ in form from ATTACH ACCEPT: T3412Value and TaiList are tagged elements
  // here, so their rows use DumpGprsTimer and DumpTaiListIe instead of the dumpers for the
  // untagged forms. HeadCompressionCfgSta borrows the dumper of the EPS bearer context status.
  AddMemberRows(root.items, data, kTauAccept, context);
}
// Gives three top-level branches; unlike ATTACH REJECT, the table has neither an ESM container nor
// T3402.
void DumpTauReject(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddMemberRows(root.items, data, kTauReject, context);
}

// The entry for the whole ATTACH REQUEST. Its first row leads to DumpAttachReqMv, which then works
// from the AttachReqMV member instead of from `data` as passed here.
void DumpAttachReq(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddMemberRows(root.items, data, kAttachReq, context);
}

// A branch dumper, not a message entry, so it takes a node list in place of the root. It is
// declared in nas_emm_dumpers.h, which lets kAttachReq name it above this definition and keeps it
// callable from other sources; kAttachReqMv itself stays private here. `data` must point at an
// ST_LTE_ATTACH_REQ_MV.
void DumpAttachReqMv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  // The octet after the header is split by bit position, counted from the lowest bit. For 0x72 the
  // leaves are attach type 2, spare 0 and key set identifier 7; 0xF2 gives the same three values,
  // since its top bit has no row.
  AddMemberRows(out, data, kAttachReqMv, context);
}

}  // namespace qn::ethergram::nas
