#include "ethergram/nas/nas_emm_dumpers.h"

#include <array>
#include <cstddef>

#include "ethergram/nas/nas_element_dumpers.h"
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

}  // namespace

void DumpAttachReq(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddMemberRows(root.items, data, kAttachReq, context);
}

void DumpAttachReqMv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kAttachReqMv, context);
}

}  // namespace qn::ethergram::nas
