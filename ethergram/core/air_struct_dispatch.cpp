/*
 * Finds the dumper for a decoded air-interface structure by the structure's name and runs it on
 * the raw bytes, so that a tree grows under the caller's root. One constant table drives
 * everything: a name is searched for from the top, its place counted from 1 becomes its position,
 * and the position leads back to the name or on to the dumper. Zero means an unknown name
 * throughout. The table is constant and the functions keep no state of their own, so calls need no
 * set order.
 */
#include "ethergram/core/air_struct_dispatch.h"

#include <array>

#include "ethergram/core/root_dumper.h"
#include "ethergram/nas/esm_message_trees.h"
#include "ethergram/nas/nas_emm_dumpers.h"
#include "ethergram/nas/supplementary_service_trees.h"
#include "ethergram/nas/test_loop_trees.h"
#include "ethergram/positioning/lcs_dumpers.h"
#include "ethergram/positioning/lpp_shared_dumpers.h"
#include "ethergram/rrc/rrc_root_dumpers.h"

namespace qn::ethergram {
namespace {

// One row of the table. The array's size is fixed by kAirStructCount, so a new row needs that
// count raised with it: too many rows do not compile, while too few leave blank rows at the end,
// with an empty name and no dumper, and an empty name would then match one of them.
struct DispatchEntry {
  // Refers to a string literal, so the view stays valid for the life of the program.
  std::string_view name;
  // Receives the address of the structure without its length, so name and data have to belong
  // together: the dumper reads the bytes as the structure that its row names.
  RootDumper dump;
};

// The structure names in the order they are compared, each with its top-level dumper;
// STB_LCS_PERIOD_TRIGGERED_INVOKE_RES always shows the placeholder tree.
constexpr std::array<DispatchEntry, kAirStructCount> kDispatch = {{
    // NB-IoT RRC
    {"ST_BCCH_BCH_MSG_NB", rrc::DumpBcchBchMsgNb},
    {"ST_BCCH_DL_SCH_MSG_NB", rrc::DumpBcchDlSchMsgNb},
    {"ST_PCCH_MSG_NB", rrc::DumpPcchMsgNb},
    {"ST_DL_CCCH_MSG_NB", rrc::DumpDlCcchMsgNb},
    {"ST_DL_DCCH_MSG_NB", rrc::DumpDlDcchMsgNb},
    {"ST_UL_CCCH_MSG_NB", rrc::DumpUlCcchMsgNb},
    {"ST_UL_DCCH_MSG_NB", rrc::DumpUlDcchMsgNb},
    // LPP
    {"ST_LPP_MSG", positioning::DumpLppMsg},
    {"ST_LPP_MSG_DYN", positioning::DumpLppMsgDyn},
    // LCS; the seventh operation is a one-byte structure that always shows the placeholder
    {"STB_LCS_MOLR_ARG", positioning::DumpLcsMolrArgBer},
    {"STB_LCS_MOLR_RES", positioning::DumpLcsMolrResBer},
    {"STB_LOCAT_NOTIFICATION_ARG", positioning::DumpLocatNotificationArgBer},
    {"STB_LOCAT_NOTIFICATION_RES", positioning::DumpLocatNotificationResBer},
    {"STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG", positioning::DumpLcsPeriodLocatCancellationArgBer},
    {"STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG", positioning::DumpLcsPeriodTriggeredInvokeArgBer},
    {"STB_LCS_PERIOD_TRIGGERED_INVOKE_RES", DumpPlaceholder},
    // ESM
    {"ST_LTE_PDN_CONNECTIVITY_REQ", nas::DumpPdnConnectivityReq},
    {"ST_LTE_PDN_CONNECTIVITY_REJECT", nas::DumpPdnConnectivityReject},
    {"ST_LTE_PDN_DISCONNECT_REJECT", nas::DumpPdnDisconnectReject},
    {"ST_LTE_PDN_DISCONNECT_REQ", nas::DumpPdnDisconnectReq},
    // EMM
    {"ST_LTE_TRACKING_AREA_UPDATE_REQ", nas::DumpTauReq},
    {"ST_LTE_TRACKING_AREA_UPDATE_ACCEPT", nas::DumpTauAccept},
    {"ST_LTE_TAU_COMPLETE", nas::DumpHeaderOnly},
    {"ST_LTE_TRACKING_AREA_UPDATE_REJECT", nas::DumpTauReject},
    {"ST_LTE_ATTACH_REJECT", nas::DumpAttachReject},
    {"ST_LTE_ATTACH_REQ", nas::DumpAttachReq},
    {"ST_LTE_ATTACH_ACCEPT", nas::DumpAttachAccept},
    {"ST_LTE_ATTACH_COMPLETE", nas::DumpAttachComplete},
    {"ST_LTE_DETACH_REQUEST_TER", nas::DumpDetachRequestTer},
    {"ST_LTE_DETACH_REQUEST_ORI", nas::DumpDetachRequestOri},
    {"ST_LTE_DETACH_ACCEPT_ORI", nas::DumpHeaderOnly},
    {"ST_LTE_DETACH_ACCEPT_TER", nas::DumpHeaderOnly},
    {"ST_LTE_EXTENDED_SERVICE_REQ", nas::DumpExtendedServiceReq},
    {"ST_LTE_CTRL_PLANE_SERV_REQ", nas::DumpCtrlPlaneServiceReq},
    {"ST_LTE_SERV_REJECT", nas::DumpServiceReject},
    {"ST_LTE_SERV_ACCEPT", nas::DumpServiceAccept},
    {"ST_LTE_GUTI_REALLOCATION_COMMAND", nas::DumpGutiReallocationCommand},
    {"ST_LTE_GUTI_REALLOCATION_COMPLETE", nas::DumpHeaderOnly},
    {"ST_LTE_AUTHENTICATION_REQUEST", nas::DumpAuthenticationRequest},
    {"ST_LTE_AUTHENTICATION_RESPONSE", nas::DumpAuthenticationResponse},
    {"ST_LTE_AUTHENTICATION_REJECT", nas::DumpHeaderOnly},
    {"ST_LTE_IDENTITY_REQUEST", nas::DumpIdentityRequest},
    {"ST_LTE_ID_RESPONSE", nas::DumpIdentityResponse},
    {"ST_AUTH_FAIL_IE", nas::DumpAuthenticationFailure},
    {"ST_LTE_SECUR_MODE_COMMAND", nas::DumpSecurityModeCommand},
    {"ST_LTE_MSG_SECUR_MODE_CMPL", nas::DumpSecurityModeComplete},
    {"ST_LTE_SECURITY_MODE_REJECT", nas::DumpHeaderAndCause},
    {"ST_LTE_EMM_STATUS", nas::DumpHeaderAndCause},
    {"ST_LTE_EMM_INFORMATION", nas::DumpEmmInformation},
    {"ST_LTE_DOWNLINK_NAS_TRANSPORT", nas::DumpDownlinkNasTransport},
    {"ST_LTE_UL_NAS_TRANSP", nas::DumpUplinkNasTransport},
    {"ST_LTE_DL_GENERIC_NAS_TRANSP", nas::DumpDownlinkGenericNasTransport},
    {"ST_LTE_UL_GENERIC_NAS_TRANSP", nas::DumpUplinkGenericNasTransport},
    // ESM
    {"ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ", nas::DumpActivateDefaultBearerReq},
    {"ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT", nas::DumpActivateDefaultBearerAccept},
    {"ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT", nas::DumpActivateDefaultBearerReject},
    {"ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ", nas::DumpActivateDedicatedBearerReq},
    {"ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT", nas::DumpActivateDedicatedBearerAccept},
    {"ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT", nas::DumpActivateDedicatedBearerReject},
    {"ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ", nas::DumpModifyBearerReq},
    {"ST_LTE_MODIFY_EPS_BEARER_CONTEXT_ACCEPT", nas::DumpModifyBearerAccept},
    {"ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT", nas::DumpModifyBearerReject},
    {"ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ", nas::DumpDeactivateBearerReq},
    {"ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT", nas::DumpDeactivateBearerAccept},
    {"ST_LTE_BEARER_RESOURCE_ALLOC_REQ", nas::DumpBearerResourceAllocReq},
    {"ST_LTE_BEARER_RESOURCE_ALLOC_REJECT", nas::DumpBearerResourceAllocReject},
    {"ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ", nas::DumpBearerResourceModificationReq},
    {"ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT", nas::DumpBearerResourceModificationReject},
    {"ST_LTE_ESM_INFO_REQ", nas::DumpEsmHeaderOnly},
    {"ST_LTE_ESM_INFO_RESPONSE", nas::DumpEsmInfoResponse},
    {"ST_LTE_NOTIFICATION_IE", nas::DumpNotification},
    {"ST_LTE_ESM_DUMMY_MSG", nas::DumpEsmHeaderOnly},
    {"ST_LTE_ESM_STA", nas::DumpEsmStatus},
    {"ST_LTE_ESM_DATA_TRANSP", nas::DumpEsmDataTransport},
    // EMM
    {"ST_LTE_SECUR_PROTECTED_NAS_MSG", nas::DumpSecurityProtectedMsg},
    {"ST_LTE_SERVICE_REQ", nas::DumpShortServiceRequest},
    // UE test loop
    {"ST_LTC_CLOSE_UE_TEST_LOOP", nas::DumpCloseUeTestLoop},
    {"ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE", nas::DumpTestLoopHeaderOnly},
    {"ST_LTC_OPEN_UE_TEST_LOOP", nas::DumpTestLoopHeaderOnly},
    {"ST_LTC_OPEN_UE_TEST_LOOP_COMPLETE", nas::DumpTestLoopHeaderOnly},
    {"ST_LTC_ACTIVATE_TEST_MODE", nas::DumpActivateTestMode},
    {"ST_LTC_ACTIVATE_TEST_MODE_COMPLETE", nas::DumpTestLoopHeaderOnly},
    {"ST_LTC_DEACTIVATE_TEST_MODE", nas::DumpTestLoopHeaderOnly},
    {"ST_LTC_DEACTIVATE_TEST_MODE_COMPLETE", nas::DumpTestLoopHeaderOnly},
    // supplementary services
    {"ST_LTE_MSG_REGISTER_MS_TO_NETWORK", nas::DumpRegisterMsToNetwork},
    {"ST_LTE_MSG_REGISTER_NETWORK_TO_MS", nas::DumpRegisterNetworkToMs},
    {"ST_LTE_MSG_FACILITY", nas::DumpFacility},
    {"ST_LTE_MSG_RELEASE_COMPLETE", nas::DumpReleaseComplete},
}};

}  // namespace

// Compares whole names, case included, so "ST_LPP_MSG" and "ST_LPP_MSG_DYN" stay apart although
// one begins with the other. The result is the index plus one: "ST_BCCH_BCH_MSG_NB" gives 1, and
// "ST_LPP_MSG", after the seven NB-IoT rows, gives 8. Starting at 1 keeps 0 free for a name that
// is not found.
int AirStructPosition(std::string_view struct_name) {
  // The first match wins. Positions follow the order of the rows, so inserting or moving one
  // changes the number of those after it, which matters to any caller that keeps a position.
  for (std::size_t i = 0; i < kDispatch.size(); ++i)
    if (kDispatch[i].name == struct_name) return static_cast<int>(i) + 1;
  return 0;
}

// The reverse of AirStructPosition: 8 gives "ST_LPP_MSG" again. The position returned for an
// unknown name, 0, gives an empty view here, so the two can be chained without a check between
// them.
std::string_view AirStructName(int position) {
  // The position is signed, so both ends are tested before it is used as an index; 0 or a negative
  // number would otherwise reach memory in front of the table.
  if (position < 1 || position > static_cast<int>(kDispatch.size())) return {};
  return kDispatch[position - 1].name;
}

// Returns 1 when a dumper was run and 0 when none was. The 1 says nothing about what the dumper
// made of the data, since no result is taken from it.
int DispatchAirStruct(std::string_view struct_name, const std::uint8_t* data, AirStructRoot& root,
                      const DumpContext& context) {
  const int position = AirStructPosition(struct_name);
  // Both refusals come before the root is touched, so after a 0 it is just as the caller passed
  // it. Null data is refused for any name, even the one whose dumper shows a placeholder.
  if (position == 0 || data == nullptr) return 0;
  // Position 0 has been turned away above, so subtracting one gives a valid index.
  const DispatchEntry& entry = kDispatch[position - 1];
  // The name comes from the table and not from the argument: the text is equal, but the table's
  // characters outlive the caller's buffer. It is set before the dumper runs, so the dumper
  // receives a root that already has its name.
  root.name = entry.name;
  entry.dump(data, root, context);
  return 1;
}

}  // namespace qn::ethergram
