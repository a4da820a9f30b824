/*
 * Builds the top-level tree of each ESM message from a table that names the members of that
 * message's struct. A public function passes its table and the root's item list to AddMemberRows,
 * which hands the members on to the element dumpers. Small templates make the rows that many
 * messages share, once per message type, because the same element lies at a different offset in
 * each struct. The tables are fixed at compile time, so adding a member means adding a row, at the
 * position where it is to be shown.
 */
#include "ethergram/nas/esm_message_trees.h"

#include <array>
#include <cstddef>

#include "ethergram/nas/esm_elements.h"
#include "ethergram/nas/nas_element_dumpers.h"
#include "ethergram/nas/nas_update_element_dumpers.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;

// The two option elements most ESM messages carry.
template <typename Message>
constexpr MemberRow Pco() {
  // QN_MEMBER ties the row to a member of Message by name, so using this template for a struct
  // without ProtCfgOptions fails to compile instead of showing wrong data.
  return QN_MEMBER(Message, "ST_PROT_CFG_OPTIONS_IE", ProtCfgOptions, DumpProtCfgOptions);
}
// The extended form is a member of its own beside the ordinary one, with a 16-bit length, so a
// message that has both gets two separate branches.
template <typename Message>
constexpr MemberRow Epco() {
  return QN_MEMBER(Message, "ST_EXTENDED_PROT_CFG_OPTIONS_IE", ExtendedProtCfgOptions,
                   DumpExtendedProtCfgOptions);
}
// A message of its fixed part and the two option elements.
template <typename Message>
constexpr std::array<MemberRow, 3> WithOptions(MemberRow fixed_part) {
  // Only the first row differs between the messages of this shape, and the caller builds it. The
  // two option rows follow in this order.
  return {fixed_part, Pco<Message>(), Epco<Message>()};
}
// The type text says acceptability while the member is called WlanOffloadIndication, so both
// spellings are needed: one for the label, one to find the member.
template <typename Message>
constexpr MemberRow Wlan() {
  return QN_MEMBER(Message, "ST_WLAN_OFFLOAD_ACCEPTABILITY_IE", WlanOffloadIndication,
                   DumpWlanOffloadAcceptability);
}
// For the messages that carry a header compression configuration; they place this row themselves,
// since its neighbours differ from message to message.
template <typename Message>
constexpr MemberRow HeadCompression() {
  return QN_MEMBER(Message, "ST_HEAD_COMPRESSION_CFG_IE", HeadCompressionCfg,
                   DumpHeadCompressionCfg);
}
// The dumper is not an ESM one: it comes from the NAS element dumpers included above, so a change
// to it also reaches outside this set of messages.
template <typename Message>
constexpr MemberRow DevicePropertiesRow() {
  return QN_MEMBER(Message, "ST_DEVICE_PROPERTIES_IE", DeviceProperties, DumpDeviceProperties);
}

// PDN CONNECTIVITY REJECT and the two bearer resource rejects: one layout, their own first
// member's texts.
template <typename Message>
constexpr std::array<MemberRow, 5> RejectWithBackOff(MemberRow fixed_part) {
  // The back-off timer and re-attempt indicator stand between the two option elements, so this
  // cannot be WithOptions with rows added at the end. The timer is typed GPRS timer 3 but goes to
  // the timer 2 dumper, as both elements are a tag, a length and one value octet.
  return {
      fixed_part,
      Pco<Message>(),
      QN_MEMBER(Message, "ST_GPRS_TIMER3_IE", BackOffTimerValue, DumpGprsTimer2),
      QN_MEMBER(Message, "ST_RE_ATTEMPT_IND_IE", ReAttemptInd, DumpReAttemptInd),
      Epco<Message>(),
  };
}

// The access point name is optional here and has a tag, so it takes the dumper that shows an array
// of numbers, not the text form used for the default bearer request.
constexpr std::array kPdnConnectivityReq = {
    QN_MEMBER(ST_LTE_PDN_CONNECTIVITY_REQ, "ST_LTE_PDN_CONNECTIVITY_REQ_SUB_MV",
              PdnConnectivityReqSubMV, DumpPdnConnectivityReqSubMv),
    QN_MEMBER(ST_LTE_PDN_CONNECTIVITY_REQ, "ST_ESM_INFO_TRANSFER_FLAG_IE", EsmInfoTransferFlag,
              DumpEsmInfoTransferFlag),
    QN_MEMBER(ST_LTE_PDN_CONNECTIVITY_REQ, "ST_ACS_POINT_NAME_IE", AcsPointName,
              DumpAcsPointNameIe),
    Pco<ST_LTE_PDN_CONNECTIVITY_REQ>(),
    DevicePropertiesRow<ST_LTE_PDN_CONNECTIVITY_REQ>(),
    HeadCompression<ST_LTE_PDN_CONNECTIVITY_REQ>(),
    Epco<ST_LTE_PDN_CONNECTIVITY_REQ>(),
};
// The cause is inside the first member, together with the header, so it needs no row of its own.
constexpr auto kPdnConnectivityReject = RejectWithBackOff<ST_LTE_PDN_CONNECTIVITY_REJECT>(
    QN_MEMBER(ST_LTE_PDN_CONNECTIVITY_REJECT, "ST_LTE_PDN_CONNECTIVITY_REJECT_MV", PdnConnRejMv,
              DumpHeaderWithEsmCause));
// The linked identity in the first member tells which PDN connection is to be released, so this
// request needs the dumper with the half octet after the header.
constexpr auto kPdnDisconnectReq = WithOptions<ST_LTE_PDN_DISCONNECT_REQ>(
    QN_MEMBER(ST_LTE_PDN_DISCONNECT_REQ, "ST_LTE_PDN_DISCONNECT_REQ_SUB_MV", PdnDisconnectReqSubMV,
              DumpHeaderWithLinkedBearer));
// Unlike the connectivity reject, this one has no back-off timer or re-attempt rows and uses the
// shorter shape.
constexpr auto kPdnDisconnectReject = WithOptions<ST_LTE_PDN_DISCONNECT_REJECT>(
    QN_MEMBER(ST_LTE_PDN_DISCONNECT_REJECT, "ST_LTE_PDN_DISCONNECT_REJECT_MV", PdnDiscRejMv,
              DumpHeaderWithEsmCause));

using DefaultReq = ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ;
// The QoS, access point name and PDN address are mandatory and have no tag, hence the untagged
// dumpers at the top of the table. The ESM cause is a separate optional member here, shown by
// DumpCause, whereas the rejects keep theirs inside the first member.
constexpr std::array kActivateDefaultBearerReq = {
    QN_MEMBER(DefaultReq, "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ_SUB_MV",
              AdefauebcreqMsgSubMV, DumpBearerHeaderSubMv),
    QN_MEMBER(DefaultReq, "ST_EPS_QUAL_OF_SERVICE_IE_M", EpsQoS, DumpEpsQosM),
    QN_MEMBER(DefaultReq, "ST_ACS_POINT_NAME_IE_MLV", AcsPointName, DumpAcsPointNameMlv),
    QN_MEMBER(DefaultReq, "ST_PDN_ADDRESS_IE", PdnAddress, DumpPdnAddress),
    QN_MEMBER(DefaultReq, "ST_QUAL_OF_SERVICE_IE", NegotiatedQoS, DumpQos),
    QN_MEMBER(DefaultReq, "ST_APN_AGGREGATE_MAX_BIT_RATE_IE", ApnAmbr, DumpApnAmbr),
    QN_MEMBER(DefaultReq, "ST_ESM_CAUSE_IE", EsmCause, DumpCause),
    Pco<DefaultReq>(),
    Wlan<DefaultReq>(),
    HeadCompression<DefaultReq>(),
    QN_MEMBER(DefaultReq, "ST_CTRL_PLANE_ONLY_INDICATION_IE", CtrlPlaneOnlyIndication,
              DumpCtrlPlaneOnlyIndication),
    Epco<DefaultReq>(),
    QN_MEMBER(DefaultReq, "ST_SERV_PLMN_RATE_CONTROL_IE", ServPlmnRateControl,
              DumpServPlmnRateControl),
};
// The first member holds the header alone, so the tree has the sub-structure branch, then
// MsgHeader, then the header's fields.
constexpr auto kActivateDefaultBearerAccept =
    WithOptions<ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT>(
        QN_MEMBER(ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT,
                  "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV",
                  ActDefultEpsbeaConAccSubMV, DumpBearerHeaderSubMv));
// The reject's ESM cause stands after the header in its first member and is shown there.
constexpr auto kActivateDefaultBearerReject =
    WithOptions<ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT>(
        QN_MEMBER(ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT,
                  "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT_SUB_MV",
                  ActDefultEpsbeaConRejSubMV, DumpHeaderWithEsmCause));

using DedicatedReq = ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ;
// The linked identity names the default bearer that the new one belongs to, which is why the first
// member differs from the default bearer request. QoS and flow template are mandatory and so
// untagged; the modify request below has the same elements with tags.
constexpr std::array kActivateDedicatedBearerReq = {
    QN_MEMBER(DedicatedReq, "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ_SUB_V",
              AddctdebcrMsgSubMV, DumpHeaderWithLinkedBearer),
    QN_MEMBER(DedicatedReq, "ST_EPS_QUAL_OF_SERVICE_IE_M", EpsQoS, DumpEpsQosM),
    QN_MEMBER(DedicatedReq, "ST_TRAF_FLOW_TEMPLATE_IE_M", Tft, DumpTftM),
    QN_MEMBER(DedicatedReq, "ST_QUAL_OF_SERVICE_IE", NegotiatedQoS, DumpQos),
    Pco<DedicatedReq>(),
    Wlan<DedicatedReq>(),
    Epco<DedicatedReq>(),
};
// Same shape as the default bearer accept. The two differ in the struct, the type text and the
// member name, and all three must be changed together when a row is copied.
constexpr auto kActivateDedicatedBearerAccept =
    WithOptions<ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT>(
        QN_MEMBER(ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT,
                  "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV",
                  ActDdctEpsbeaConAccSubMV, DumpBearerHeaderSubMv));
// Its first member alone: the option elements of this reject are never filled.
constexpr std::array kActivateDedicatedBearerReject = {
    QN_MEMBER(ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT,
              "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT_SUB_MV", ActDdctEpsbeaConRejSubMV,
              DumpHeaderWithEsmCause),
};

using ModifyReq = ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ;
// The header is itself the first member, with no sub-structure around it, so its fields stand one
// level higher than in the activation requests. QoS and flow template are optional here, and their
// tagged dumpers add the tag and one more branch.
constexpr std::array kModifyBearerReq = {
    QN_MEMBER(ModifyReq, "ST_LTE_BEARER_MSG_HEADER", MsgHeader, DumpBearerMsgHeader),
    QN_MEMBER(ModifyReq, "ST_EPS_QUAL_OF_SERVICE_IE_O", NewEPSQoS, DumpEpsQosO),
    QN_MEMBER(ModifyReq, "ST_TRAF_FLOW_TEMPLATE_IE_O", Tft, DumpTftO),
    QN_MEMBER(ModifyReq, "ST_QUAL_OF_SERVICE_IE", NewQoS, DumpQos),
    QN_MEMBER(ModifyReq, "ST_APN_AGGREGATE_MAX_BIT_RATE_IE", ApnAmbr, DumpApnAmbr),
    Pco<ModifyReq>(),
    Wlan<ModifyReq>(),
    HeadCompression<ModifyReq>(),
    Epco<ModifyReq>(),
};
// As in the modify request, the header is a direct member, so this accept takes
// DumpBearerMsgHeader where the activation accepts take DumpBearerHeaderSubMv.
constexpr auto kModifyBearerAccept = WithOptions<ST_LTE_MODIFY_EPS_BEARER_CONTEXT_ACCEPT>(
    QN_MEMBER(ST_LTE_MODIFY_EPS_BEARER_CONTEXT_ACCEPT, "ST_LTE_BEARER_MSG_HEADER", MsgHeader,
              DumpBearerMsgHeader));
// Here a sub-structure does surround the header, since the cause has to follow it. The member name
// must be kept exactly as the struct spells it, because the row finds the member by that name.
constexpr auto kModifyBearerReject = WithOptions<ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT>(QN_MEMBER(
    ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT, "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT_SUB_V",
    MebcjejectMsgSuvMV, DumpHeaderWithEsmCause));

using DeactivateReq = ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ;
// The first member shows the ESM cause after the header, as the MODIFY reject does.
constexpr std::array kDeactivateBearerReq = {
    QN_MEMBER(DeactivateReq, "ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ_SUB_V", DebcrMsgSuvMV,
              DumpHeaderWithEsmCause),
    Pco<DeactivateReq>(),
    QN_MEMBER(DeactivateReq, "ST_GPRS_TIMER3_IE", T3396Value, DumpGprsTimer2),
    Wlan<DeactivateReq>(),
    Epco<DeactivateReq>(),
};
// Back to the sub-structure form: the header sits inside DeacEpsBeaConAccSubMV, unlike in the
// modify accept.
constexpr auto kDeactivateBearerAccept = WithOptions<ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT>(
    QN_MEMBER(ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT,
              "ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV", DeacEpsBeaConAccSubMV,
              DumpBearerHeaderSubMv));

using AllocReq = ST_LTE_BEARER_RESOURCE_ALLOC_REQ;
// Both the flow template and the required QoS are mandatory and untagged. The linked identity in
// the first member tells which default bearer the resources are asked for.
constexpr std::array kBearerResourceAllocReq = {
    QN_MEMBER(AllocReq, "ST_LTE_BEARER_RESOURCE_ALLOC_REQ_SUB_MV", BearerResAllocReqSubMV,
              DumpHeaderWithLinkedBearer),
    QN_MEMBER(AllocReq, "ST_TRAF_FLOW_TEMPLATE_IE_M", TrafFlowAggregate, DumpTftM),
    QN_MEMBER(AllocReq, "ST_EPS_QUAL_OF_SERVICE_IE_M", RequiredTrafFlowQoSM, DumpEpsQosM),
    Pco<AllocReq>(),
    DevicePropertiesRow<AllocReq>(),
    Epco<AllocReq>(),
};
// The three users of this template name their first member differently, here BrarMsgSubMV, and
// that is why the row is passed in rather than built inside.
constexpr auto kBearerResourceAllocReject = RejectWithBackOff<ST_LTE_BEARER_RESOURCE_ALLOC_REJECT>(
    QN_MEMBER(ST_LTE_BEARER_RESOURCE_ALLOC_REJECT, "ST_LTE_BEARER_RESOURCE_ALLOC_REJECT_SUB_V",
              BrarMsgSubMV, DumpHeaderWithEsmCause));

using ModificationReq = ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ;
// Close to the allocation request, but the required QoS is optional and so goes to the tagged
// dumper, and there are rows for an ESM cause and header compression. The struct names the QoS
// member with a final O here and a final M there.
constexpr std::array kBearerResourceModificationReq = {
    QN_MEMBER(ModificationReq, "ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ_SUB_MV",
              BearerResModefiReqSubMV, DumpHeaderWithLinkedBearer),
    QN_MEMBER(ModificationReq, "ST_TRAF_FLOW_TEMPLATE_IE_M", TrafFlowAggregate, DumpTftM),
    QN_MEMBER(ModificationReq, "ST_EPS_QUAL_OF_SERVICE_IE_O", RequiredTrafFlowQoSO, DumpEpsQosO),
    QN_MEMBER(ModificationReq, "ST_ESM_CAUSE_IE", EsmCause, DumpCause),
    Pco<ModificationReq>(),
    DevicePropertiesRow<ModificationReq>(),
    HeadCompression<ModificationReq>(),
    Epco<ModificationReq>(),
};
// The back-off and re-attempt rows are the template's, so a change made there for one reject shows
// in this one too.
constexpr auto kBearerResourceModificationReject =
    RejectWithBackOff<ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT>(QN_MEMBER(
        ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT,
        "ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT_SUB_V", BrmrMsgSubMV, DumpHeaderWithEsmCause));

// The header is a direct member. The access point name is the tagged form, shown as numbers just
// as in the connectivity request.
constexpr std::array kEsmInfoResponse = {
    QN_MEMBER(ST_LTE_ESM_INFO_RESPONSE, "ST_LTE_BEARER_MSG_HEADER", MsgHeader, DumpBearerMsgHeader),
    QN_MEMBER(ST_LTE_ESM_INFO_RESPONSE, "ST_ACS_POINT_NAME_IE", AcsPointName, DumpAcsPointNameIe),
    Pco<ST_LTE_ESM_INFO_RESPONSE>(),
    Epco<ST_LTE_ESM_INFO_RESPONSE>(),
};
// The indicator has a length but no tag, which is the reason for its own small dumper instead of
// one of the tagged ones.
constexpr std::array kNotification = {
    QN_MEMBER(ST_LTE_NOTIFICATION_IE, "ST_LTE_BEARER_MSG_HEADER", MsgHeader, DumpBearerMsgHeader),
    QN_MEMBER(ST_LTE_NOTIFICATION_IE, "ST_NOTIFICATION_IND_IE_LV", NotificationInd,
              DumpNotificationIndLv),
};
// The user data is a length and a pointer in the struct, so the container's buffer must still
// exist when this table is used.
constexpr std::array kEsmDataTransport = {
    QN_MEMBER(ST_LTE_ESM_DATA_TRANSP, "ST_LTE_ESM_DATA_TRANSP_SUB_MV", EsmDataTranspSubMV,
              DumpBearerHeaderSubMv),
    QN_MEMBER(ST_LTE_ESM_DATA_TRANSP, "ST_USER_DATA_CONTAINER_IE_MLV", UserDataContainer,
              DumpUserDataContainer),
    QN_MEMBER(ST_LTE_ESM_DATA_TRANSP, "ST_REL_ASSIST_INDICATION_IE", RelAssistIndication,
              DumpRelAssistIndication),
};

}  // namespace

// The data pointer carries no type, and nothing here can check it: it must point to the start of
// the very struct whose members the table names, or the offsets land on unrelated octets. The same
// holds for the message functions that follow.
void DumpPdnConnectivityReq(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context) {
  AddMemberRows(root.items, data, kPdnConnectivityReq, context);
}
// Appends to the root's items without clearing them, as its neighbours do, so a root that already
// has items keeps them in front.
void DumpPdnConnectivityReject(const std::uint8_t* data, AirStructRoot& root,
                               const DumpContext& context) {
  AddMemberRows(root.items, data, kPdnConnectivityReject, context);
}
void DumpPdnDisconnectReq(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context) {
  AddMemberRows(root.items, data, kPdnDisconnectReq, context);
}
void DumpPdnDisconnectReject(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context) {
  AddMemberRows(root.items, data, kPdnDisconnectReject, context);
}
// Shows optional elements through the same rows as mandatory ones; the table itself has no
// condition on whether an element was received.
void DumpActivateDefaultBearerReq(const std::uint8_t* data, AirStructRoot& root,
                                  const DumpContext& context) {
  AddMemberRows(root.items, data, kActivateDefaultBearerReq, context);
}
void DumpActivateDefaultBearerAccept(const std::uint8_t* data, AirStructRoot& root,
                                     const DumpContext& context) {
  AddMemberRows(root.items, data, kActivateDefaultBearerAccept, context);
}
void DumpActivateDefaultBearerReject(const std::uint8_t* data, AirStructRoot& root,
                                     const DumpContext& context) {
  AddMemberRows(root.items, data, kActivateDefaultBearerReject, context);
}
void DumpActivateDedicatedBearerReq(const std::uint8_t* data, AirStructRoot& root,
                                    const DumpContext& context) {
  AddMemberRows(root.items, data, kActivateDedicatedBearerReq, context);
}
void DumpActivateDedicatedBearerAccept(const std::uint8_t* data, AirStructRoot& root,
                                       const DumpContext& context) {
  AddMemberRows(root.items, data, kActivateDedicatedBearerAccept, context);
}
// Yields a single top-level branch, with the header and the cause beneath it.
void DumpActivateDedicatedBearerReject(const std::uint8_t* data, AirStructRoot& root,
                                       const DumpContext& context) {
  AddMemberRows(root.items, data, kActivateDedicatedBearerReject, context);
}
// Its first top-level branch is MsgHeader itself, so code that looks for the header in a tree must
// allow for both depths.
void DumpModifyBearerReq(const std::uint8_t* data, AirStructRoot& root,
                         const DumpContext& context) {
  AddMemberRows(root.items, data, kModifyBearerReq, context);
}
void DumpModifyBearerAccept(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context) {
  AddMemberRows(root.items, data, kModifyBearerAccept, context);
}
void DumpModifyBearerReject(const std::uint8_t* data, AirStructRoot& root,
                            const DumpContext& context) {
  AddMemberRows(root.items, data, kModifyBearerReject, context);
}
// The timer T3396 has a row here as well, through the same dumper as the back-off timer of the
// rejects.
void DumpDeactivateBearerReq(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context) {
  AddMemberRows(root.items, data, kDeactivateBearerReq, context);
}
void DumpDeactivateBearerAccept(const std::uint8_t* data, AirStructRoot& root,
                                const DumpContext& context) {
  AddMemberRows(root.items, data, kDeactivateBearerAccept, context);
}
// The template and QoS branches are named after the traffic flow aggregate and the required flow
// QoS, not Tft and EpsQoS as in the dedicated bearer request, because the labels follow the
// struct's member names.
void DumpBearerResourceAllocReq(const std::uint8_t* data, AirStructRoot& root,
                                const DumpContext& context) {
  AddMemberRows(root.items, data, kBearerResourceAllocReq, context);
}
void DumpBearerResourceAllocReject(const std::uint8_t* data, AirStructRoot& root,
                                   const DumpContext& context) {
  AddMemberRows(root.items, data, kBearerResourceAllocReject, context);
}
void DumpBearerResourceModificationReq(const std::uint8_t* data, AirStructRoot& root,
                                       const DumpContext& context) {
  AddMemberRows(root.items, data, kBearerResourceModificationReq, context);
}
void DumpBearerResourceModificationReject(const std::uint8_t* data, AirStructRoot& root,
                                          const DumpContext& context) {
  AddMemberRows(root.items, data, kBearerResourceModificationReject, context);
}
// For messages that consist of the bearer header alone. The element dumper writes straight into
// the root, so MsgHeader is a top-level branch and no message struct is named; the header must
// stand at the start of data.
void DumpEsmHeaderOnly(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  DumpBearerHeaderSubMv(data, root.items, context);
}
void DumpEsmInfoResponse(const std::uint8_t* data, AirStructRoot& root,
                         const DumpContext& context) {
  AddMemberRows(root.items, data, kEsmInfoResponse, context);
}
// Gives two branches, the header and the indicator, both direct members of the message.
void DumpNotification(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddMemberRows(root.items, data, kNotification, context);
}
// Header and cause become top-level items side by side. In the rejects the same dumper is called
// for the first member, so there the pair lies one level deeper.
void DumpEsmStatus(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  DumpHeaderWithEsmCause(data, root.items, context);
}
// The container's dump grows with the message's own 16-bit length, so this tree can hold far more
// text than those built from fixed-size elements.
void DumpEsmDataTransport(const std::uint8_t* data, AirStructRoot& root,
                          const DumpContext& context) {
  AddMemberRows(root.items, data, kEsmDataTransport, context);
}

}  // namespace qn::ethergram::nas
