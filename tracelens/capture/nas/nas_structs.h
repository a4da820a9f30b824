// The ST_ structures that NasDecode fills and the NAS structure trees read: EMM, ESM and
// UE test-loop messages (3GPP TS 24.301, TS 24.008, TS 36.509) and non-call-related
// supplementary services (TS 24.080).
//
// Layout: members in message order, natural alignment, native pointers. Byte members hold the
// IE octets as they stand (IEI, length, value); bit fields are declared from bit 0 up so that an
// octet reads as the standard draws it. At a pointer width of 4 the offsets and sizes are those
// of the 32-bit layout the trees were written against (checked by nas_layout_width4.cpp).
//
// This header includes nothing, so that the width-4 check can compile it without a 32-bit
// standard library.
#pragma once

namespace qn::nas {

using u8 = unsigned char;
using u16 = unsigned short;
using u32 = unsigned int;

// ---- Message headers ----------------------------------------------------------------------

struct ST_LTE_MSG_HEADER {
  u8 b4ProtDiscriminator : 4;
  u8 b4SecurHeadType : 4;
  u8 ucMsgType;
};

struct ST_LTE_BEARER_MSG_HEADER {
  u8 b4ProtDiscriminator : 4;
  u8 b4EpsBearerIdentity : 4;
  u8 ucProcedureTransactionIdentity;
  u8 ucMsgType;
};

struct ST_LTC_MSG_HEADER {
  u8 b4ProtDiscriminator : 4;
  u8 b4SkipIndicator : 4;
  u8 ucMsgType;
};

struct ST_LTE_SS_MSG_HEADER {
  u8 b4ProtDiscriminator : 4;
  u8 b4TransId : 4;
  u8 ucMsgType;
};

// ---- Common information elements ---------------------------------------------------------

// A type-1 IE: the value in the low half-octet, the IEI in the high half.
struct ST_HALF_OCTET_IE {
  u8 b4Value : 4;
  u8 b4Iei : 4;
};
struct ST_ADD_UPDATE_TYPE_IE {
  u8 b1Autv : 1;
  u8 b1Saf : 1;
  u8 b2PNBCIoT : 2;
  u8 b4Iei : 4;
};
struct ST_DEVICE_PROPERTIES_IE {
  u8 b1LowPriority : 1;
  u8 b3Spare : 3;
  u8 b4Iei : 4;
};
struct ST_GUTI_TYPE_IE {
  u8 b1GutiType : 1;
  u8 b3Spare : 3;
  u8 b4Iei : 4;
};
struct ST_MS_NW_FEATURE_SUPPT_IE {
  u8 b1ExtPidiTimers : 1;
  u8 b3Spare : 3;
  u8 b4Iei : 4;
};
struct ST_IMEISV_REQ_IE {
  u8 b3ImeiSvReqVal : 3;
  u8 b1Spare : 1;
  u8 b4Iei : 4;
};
using ST_NAS_KEY_SET_IDENTIFIER_IE = ST_HALF_OCTET_IE;
using ST_ADD_UPDATE_RESULT_IE = ST_HALF_OCTET_IE;
using ST_SMS_SERVICES_STATUS_IE = ST_HALF_OCTET_IE;
using ST_NON3GPP_NW_PROVIDED_POLICIES_IE = ST_HALF_OCTET_IE;
using ST_EXTENDED_EMM_CAUSE_IE = ST_HALF_OCTET_IE;
using ST_LTE_EXTENDED_EMM_CAUSE_IE = ST_HALF_OCTET_IE;
using ST_WLAN_OFFLOAD_ACCEPTABILITY_IE = ST_HALF_OCTET_IE;
using ST_CTRL_PLANE_ONLY_INDICATION_IE = ST_HALF_OCTET_IE;
using ST_ESM_INFO_TRANSFER_FLAG_IE = ST_HALF_OCTET_IE;
using ST_REL_ASSIST_INDICATION_IE = ST_HALF_OCTET_IE;

struct ST_GPRS_TIMER_IE_MV {
  u8 b5TimerValue : 5;
  u8 b3Unit : 3;
};
struct ST_GPRS_TIMER_IE {
  u8 ucIei;
  u8 b5TimerValue : 5;
  u8 b3Unit : 3;
};
struct ST_GPRS_TIMER2_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b5TimerValue : 5;
  u8 b3Unit : 3;
};
using ST_GPRS_TIMER3_IE = ST_GPRS_TIMER2_IE;

struct ST_EXTENDED_DRX_PARAMS_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b4EdrxValue : 4;
  u8 b4PagingTimeWin : 4;
};

struct ST_EMM_CAUSE_IE {
  u8 ucIei;
  u8 ucCauseValue;
};
using ST_ESM_CAUSE_IE = ST_EMM_CAUSE_IE;

struct ST_DCN_ID_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucDCNIDValue[2];
};

struct ST_NONCE_IE {
  u8 ucIei;
  u8 aucNonceValue[4];
};

struct ST_EPS_BEARER_CONTEXT_STA_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b1Ebi0 : 1, b1Ebi1 : 1, b1Ebi2 : 1, b1Ebi3 : 1, b1Ebi4 : 1, b1Ebi5 : 1, b1Ebi6 : 1, b1Ebi7 : 1;
  u8 b1Ebi8 : 1, b1Ebi9 : 1, b1Ebi10 : 1, b1Ebi11 : 1, b1Ebi12 : 1, b1Ebi13 : 1, b1Ebi14 : 1,
      b1Ebi15 : 1;
};

// Three octets of MCC and MNC digits (TS 24.008 figure 10.5.13).
struct ST_PLMN_IDENTITY {
  u8 b4MccD1 : 4;
  u8 b4MccD2 : 4;
  u8 b4MccD3 : 4;
  u8 b4MncD3 : 4;
  u8 b4MncD1 : 4;
  u8 b4MncD2 : 4;
};

struct ST_TRACKING_AREA_IDENTITY_IE {
  u8 ucIei;
  ST_PLMN_IDENTITY Plmn;
  u8 aucTac[2];
};

struct ST_LOCAT_AREA_IDENTIFICATION_IE {
  u8 ucIei;
  ST_PLMN_IDENTITY Plmn;
  u8 aucLac[2];
};

struct ST_PLMN_LIST_IE {
  u8 ucIei;
  u8 ucLen;
  ST_PLMN_IDENTITY aPlmnListStruct[15];
};

struct ST_LTE_EPS_MOBILE_ID_GUTI_TLV {
  u8 ucIei;
  u8 ucLen;
  u8 b3TypeOfIdentity : 3;
  u8 b1OddEvenIndication : 1;
  u8 b4AllOne : 4;
  u8 b4MccDigit1 : 4;
  u8 b4MccDigit2 : 4;
  u8 b4MccDigit3 : 4;
  u8 b4MncDigit3 : 4;
  u8 b4MncDigit1 : 4;
  u8 b4MncDigit2 : 4;
  u8 aucDigit[2];
  u8 ucMmeCode;
  u8 aucMTmsi[4];
};

struct ST_LTE_EPS_MOBILE_ID_GUTI_LV {
  u8 ucLen;
  u8 b3TypeOfId : 3;
  u8 b1OddEvenIndic : 1;
  u8 b4Const : 4;
  u8 b4MccD1 : 4;
  u8 b4MccD2 : 4;
  u8 b4MccD3 : 4;
  u8 b4MncD3 : 4;
  u8 b4MncD1 : 4;
  u8 b4MncD2 : 4;
  u8 ucMmeGroupId[2];
  u8 ucMmeCode;
  u8 aucMTmsi[4];
};

struct ST_LTE_EPS_MOBILE_ID_IMSI_LV {
  u8 ucLen;
  u8 b3TypeOfId : 3;
  u8 b1OddEvenIndic : 1;
  u8 b4D1 : 4;
  u8 aucDigit[7];
};
using ST_LTE_EPS_MOBILE_ID_IMEI_LV = ST_LTE_EPS_MOBILE_ID_IMSI_LV;

// The three forms overlay one another; the type of identity picks one.
union ST_EPS_MOBILE_IDENTITY_LV {
  ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti;
  ST_LTE_EPS_MOBILE_ID_IMSI_LV Imsi;
  ST_LTE_EPS_MOBILE_ID_IMEI_LV Imei;
};

// Mobile identity of TS 24.008 (IMSI, IMEI, IMEISV, TMSI), as it stands.
struct ST_MOBILE_ID_LV {
  u8 ucLen;
  u8 aucIdentity[9];
};
struct ST_MOBILE_ID_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucIdentity[9];
};

struct ST_UE_NW_CAPAB_IE_LV {
  u8 ucLen;
  u8 aucCapab[8];
};
struct ST_UE_NW_CAPAB_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucCapab[7];
};

struct ST_UE_SECUR_CAPAB_IE {
  u8 ucLen;
  u8 aucCapab[5];
};

struct ST_EPS_NW_FEATURE_SUPPT_IE_OCT3 {
  u8 ucIei;
  u8 ucLen;
  u8 aucFeatures[2];
};
struct ST_HEAD_COMPRESSION_CFG_STA_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucStatus[2];
};

struct ST_NW_NAME_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucName[255];
};
struct ST_TIMER_ZONE_IE {
  u8 ucIei;
  u8 ucTimeZone;
};
struct ST_TIME_ZONE_AND_TIME_IE {
  u8 ucIei;
  u8 aucTimeAndZone[7];
};
struct ST_DAYLIGHT_SAVING_TIME_IE {
  u8 ucIei;
  u8 ucLen;
  u8 ucValue;
};

// ---- Containers (length and a pointer to a chain block) -----------------------------------

struct ST_ESM_MESSAGE_CONTAINER_LVE {
  u16 usLen;
  u8* pucEsmMessageContainerContents;
};
struct ST_ESM_MESSAGE_CONTAINER_IE {
  u8 ucIei;
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMessageContainer;
};
struct ST_ESM_MSG_CONTAINER_IE {
  u8 ucIei;
  u16 usLen;
  u8* pucEsmMsgContainerContents;
};
struct ST_NAS_MSG_CONTAINER_IE {
  u8 ucIei;
  u8 ucLen;
  u8* pucNasMsgContainerContents;
};
struct ST_NAS_MSG_CONTAINER_IE_MLV {
  u8 ucLen;
  u8* pucNasMsgContainerContents;
};
struct ST_GENERIC_MSG_CONTAINER_IE {
  u16 usLen;
  u8* pucGenericMsgContainerContents;
};
struct ST_ADDITIONAL_INFO_IE {
  u8 ucIei;
  u8 ucLen;
  u8* pucAddInfoContents;
};
struct ST_REPLAYED_NAS_MESSAGE_CONTAINER_IE {
  u8 ucIei;
  u16 usLen;
  u8* pucReplayedNasMsgContainerContents;
};
struct ST_USER_DATA_CONTAINER_IE_MLV {
  u16 usLen;
  u8* pucUserDataContainerContents;
};

// ---- Tracking area identity list ----------------------------------------------------------

// One partial list as it stands, its type/number octet first: up to 16 TACs after a PLMN
// (type 0), one TAI (type 1) or 16 TAIs (type 2, 5 octets each).
struct ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST {
  u8 aucPartialList[81];
};
struct ST_TRACKING_AREA_IDENTITY_LIST_LV {
  u8 ucListTypeNum;
  ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST aPartialTrackingAreaIdentityList[16];
};
struct ST_TRACKING_AREA_IDENTITY_LIST_IE {
  u8 ucIei;
  ST_TRACKING_AREA_IDENTITY_LIST_LV TaiList;
};

// ---- Protocol configuration options (TS 24.008 10.5.6.3, TS 24.301 9.9.4.26) -------------

inline constexpr int kPcoEntries = 83;

struct ST_PROTOCOL_ID {
  u8 aucProtocolId[2];
  u8 ucLen;
  u8* pProtocolIdContents;
};
struct ST_CONTAINER_ID {
  u8 aucContainerId[2];
  u8 ucLen;
  u8* pContainerIdContents;
};

struct ST_PROT_CFG_OPTIONS_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b3CfgProtocol : 3;
  u8 b4Spare : 4;
  u8 b1Ext : 1;
  ST_PROTOCOL_ID pProtocoId[kPcoEntries];
  ST_CONTAINER_ID pContainerId[kPcoEntries];
};

struct ST_EXTENDED_PROT_CFG_OPTIONS_IE {
  u8 ucIei;
  u16 usLen;
  u8 b3CfgProtocol : 3;
  u8 b4Spare : 4;
  u8 b1Ext : 1;
  ST_PROTOCOL_ID pProtocoId[kPcoEntries];
  ST_CONTAINER_ID pContainerId[kPcoEntries];
};

// ---- Traffic flow template (TS 24.008 10.5.6.12) -------------------------------------------

inline constexpr int kTftFilters = 15;
inline constexpr int kTftParameters = 127;
inline constexpr int kTftOpDeletePacketFilters = 5;

struct ST_PACKET_FILTER_LIST_STRUCT_TYPE2 {
  u8 b4PacketFilterIdentifier : 4;
  u8 b2PacketFilterDirection : 2;
  u8 b2Spare : 2;
  u8 ucPacketFilterEvaluationPrecedence;
  u8 ucLen;
  u8* pucPacketFilterContents;
};
struct ST_TRAF_FLOW_TEMPLATE_IE_SEQ4 {
  u8 b4PacketFilterIdentifier : 4;
  u8 b4Spare : 4;
};
union ST_TRAF_FLOW_TEMPLATE_IE_TFTOC {
  ST_PACKET_FILTER_LIST_STRUCT_TYPE2 CreateNewTft[kTftFilters];
  ST_PACKET_FILTER_LIST_STRUCT_TYPE2 AddPacketFiltersToExistingTft[kTftFilters];
  ST_PACKET_FILTER_LIST_STRUCT_TYPE2 ReplacePacketFiltersInExistingTft[kTftFilters];
  ST_TRAF_FLOW_TEMPLATE_IE_SEQ4 DeletePacketFiltersFromExistingTft[kTftFilters];
};
struct ST_TFT_PARAMETER {
  u8 ucParameterId;
  u8 ucLen;
  u8* pucParameterContents;
};
struct ST_TRAF_FLOW_TEMPLATE_IE_M {
  u8 ucLen;
  u8 b4NumberOfPacketFilter : 4;
  u8 b1EBit : 1;
  u8 b3TftOperationCode : 3;
  ST_TRAF_FLOW_TEMPLATE_IE_TFTOC MsgHeader;
  ST_TFT_PARAMETER aParametersList[kTftParameters];
};
struct ST_TRAF_FLOW_TEMPLATE_IE_O {
  u8 ucIei;
  ST_TRAF_FLOW_TEMPLATE_IE_M Tft;
};

// ---- ESM information elements -------------------------------------------------------------

struct ST_EPS_QUAL_OF_SERVICE_IE_M {
  u8 ucLen;
  u8 ucQci;
  u8 aucBitRates[12];
};
struct ST_EPS_QUAL_OF_SERVICE_IE_O {
  u8 ucIei;
  ST_EPS_QUAL_OF_SERVICE_IE_M EpsQoS;
};
struct ST_ACS_POINT_NAME_IE_MLV {
  u8 ucLen;
  u8 aucAcsPointNameValue[100];
};
struct ST_ACS_POINT_NAME_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucAcsPointNameValue[100];
};
struct ST_PDN_ADDRESS_IE {
  u8 ucLen;
  u8 b3PdnType : 3;
  u8 b5Spare : 5;
  u8 aucPdnAddressInfo[12];
};
struct ST_QUAL_OF_SERVICE_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucQoS[20];
};
struct ST_APN_AGGREGATE_MAX_BIT_RATE_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucApnAmbr[6];
};
struct ST_HEAD_COMPRESSION_CFG_IE_P0X {
  u8 b1P0x0002 : 1, b1P0x0003 : 1, b1P0x0004 : 1, b1P0x0006 : 1, b1P0x0102 : 1, b1P0x0103 : 1,
      b1P0x0104 : 1, b1Spare : 1;
};
struct ST_HEAD_COMPRESSION_CFG_IE {
  u8 ucIei;
  u8 ucLen;
  ST_HEAD_COMPRESSION_CFG_IE_P0X P0X;
  u8 aucMaxCid[2];
  u8 ucAddHeadCompressionCtxtSetupParamType;
  u8 aucAddHeadCompressionCtxtSetupParamContainer[251];
};
// The rate control value is one host-order number made from its two octets, first octet high.
struct ST_SERV_PLMN_RATE_CONTROL_IE {
  u8 ucIei;
  u8 ucLen;
  u16 usNotificationIndValue;
};
struct ST_RE_ATTEMPT_IND_IE {
  u8 ucIei;
  u8 ucLen;
  u8 ucReAttemptInd;
};
// The indicator's length and value octets sit in the members the trees label ucIei and ucLen.
struct ST_NOTIFICATION_IND_IE_LV {
  u8 ucIei;
  u8 ucLen;
};

// ---- Supplementary services (TS 24.080) -----------------------------------------------------

struct ST_COMPONENT_ID {
  u8 ucTag;
  u8 ucLen;
  u8 ucId;
};
struct ST_SEQUENCE {
  u8 ucTag;
  u8 ucLen;
};
struct ST_INVOKE_COMPONENT_IE_SEQ1 {
  u8 ucComponentTypeTag;
  u8 ucComponentLen;
  ST_COMPONENT_ID InvokeId;
  ST_COMPONENT_ID LinkedId;
  u8 ucOperationCodeTag;
  u8 ucOperationCodeLen;
  u8 ucParametersLen;
  u8* pucOperationCode;
  u8* pucParameters;
};
struct ST_RETURN_RLT_COMPONENT_IE_SEQ2 {
  u8 ucComponentTypeTag;
  u8 ucComponentLen;
  ST_COMPONENT_ID InvokeId;
  ST_SEQUENCE Sequence;
  u8 ucOperationCodeTag;
  u8 ucOperationCodeLen;
  u8 ucParametersLen;
  u8* pucOperationCode;
  u8* pucParameters;
};
struct ST_RETURN_ERROR_COMPONENT_IE_SEQ3 {
  u8 ucComponentTypeTag;
  u8 ucComponentLen;
  ST_COMPONENT_ID InvokeId;
  u8 ucErrorCodeTag;
  u8 ucOperationCodeLen;
  u8 ucParametersLen;
  u8* pucErrorCode;
  u8* pucParameters;
};
// A reject component as it stands (tag, length, contents).
struct ST_REJECT_COMPONENT_IE_SEQ4 {
  u8 ucComponentTypeTag;
  u8 ucComponentLen;
  u8 aucContents[18];
};
union ST_COMPONENT_IE_CHO {
  ST_INVOKE_COMPONENT_IE_SEQ1 InvokeComponent;
  ST_RETURN_RLT_COMPONENT_IE_SEQ2 ReturnRltComponent;
  ST_RETURN_ERROR_COMPONENT_IE_SEQ3 ReturnErrorComponent;
  ST_REJECT_COMPONENT_IE_SEQ4 RejectComponent;
};

// After decoding, ucLen holds the number of components, not the IE's length.
struct ST_FACILITY_LV {
  u8 ucLen;
  ST_COMPONENT_IE_CHO* pComponent;
};
struct ST_FACILITY_TLV {
  u8 ucIei;
  ST_FACILITY_LV FacilityLv;
};
struct ST_CAUSE_TLV {
  u8 ucIei;
  u8 ucLen;
  u8 aucCause[32];
};
struct ST_SS_VERSION_TLV {
  u8 ucIei;
  u8 ucLen;
  u8 ucSSVersionInfo;
};

// ---- EMM messages ------------------------------------------------------------------------

// Header octet, message type and one octet of half-octet fields or a cause.
struct ST_LTE_EMM_SUB_MV3 {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 ucOctet3;
};

struct ST_LTE_ATTACH_REQ_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b3EpsAttachType : 3;
  u8 b1Spare : 1;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
};
struct ST_LTE_ATTACH_REQ {
  ST_LTE_ATTACH_REQ_MV AttachReqMV;
  ST_EPS_MOBILE_IDENTITY_LV EpsMobileIdentity;
  ST_UE_NW_CAPAB_IE_LV UeNetworkCapability;
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer;
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV AddGuti;
  ST_TRACKING_AREA_IDENTITY_IE LastVisitedRegisteredTai;
  ST_ADD_UPDATE_TYPE_IE AddUpdateType;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
  ST_GUTI_TYPE_IE OldGutiType;
  ST_MS_NW_FEATURE_SUPPT_IE MsNwFeatureSuppt;
  ST_GPRS_TIMER2_IE T3324Value;
  ST_GPRS_TIMER3_IE T3412ExtendedValue;
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams;
};

struct ST_LTE_ATTACH_ACCEPT_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b4EpsAttachResult : 4;
  u8 b4Spare : 4;
  ST_GPRS_TIMER_IE_MV T3412value;
};
struct ST_LTE_ATTACH_ACCEPT {
  ST_LTE_ATTACH_ACCEPT_SUB_MV ATttachaMsgSubMV;
  ST_TRACKING_AREA_IDENTITY_LIST_LV TaiList;
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer;
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV Guti;
  ST_MOBILE_ID_IE MsIdentity;
  ST_EMM_CAUSE_IE EmmCause;
  ST_GPRS_TIMER_IE T3402Value;
  ST_GPRS_TIMER_IE T3423Value;
  ST_PLMN_LIST_IE EquivalentPLmNs;
  ST_EPS_NW_FEATURE_SUPPT_IE_OCT3 EpsNwFeatureSuppt;
  ST_ADD_UPDATE_RESULT_IE AddUpdateResult;
  ST_GPRS_TIMER3_IE T3412ExtendedValue;
  ST_GPRS_TIMER2_IE T3324Value;
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams;
  ST_DCN_ID_IE DCNID;
  ST_SMS_SERVICES_STATUS_IE SMSServicesStatus;
  ST_NON3GPP_NW_PROVIDED_POLICIES_IE Non3GPPAccessProvEmerNumPolicy;
  ST_GPRS_TIMER2_IE T3448Value;
};

struct ST_LTE_ATTACH_COMPLETE {
  ST_LTE_MSG_HEADER AttachCompleteMsgSubMV;
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer;
};

struct ST_LTE_ATTACH_REJECT_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 ucEmmCause;
};
struct ST_LTE_ATTACH_REJECT {
  ST_LTE_ATTACH_REJECT_SUB_MV ATttachrMsgSubMV;
  ST_ESM_MESSAGE_CONTAINER_IE EsmMsgContainer;
  ST_GPRS_TIMER2_IE T3346Value;
  ST_GPRS_TIMER2_IE T3402Value;
  ST_LTE_EXTENDED_EMM_CAUSE_IE ExtendedEmmCause;
};

struct ST_LTE_DETACH_REQUEST_TER_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b4DetachType : 4;
  u8 b4SpareHalfOct : 4;
};
struct ST_LTE_DETACH_REQUEST_TER {
  ST_LTE_DETACH_REQUEST_TER_SUB_MV DetachReqTerMsgSubMV;
  ST_EMM_CAUSE_IE EmmCause;
};

struct ST_LTE_DETACH_REQUEST_ORI_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b3DetachType : 3;
  u8 b1SwitchOff : 1;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
};
struct ST_LTE_DETACH_REQUEST_ORI {
  ST_LTE_DETACH_REQUEST_ORI_SUB_MV DetachReqOriMsgSubMV;
  ST_EPS_MOBILE_IDENTITY_LV EpsMobileIdentity;
};

// The messages that are their header alone.
struct ST_LTE_DETACH_ACCEPT_TER {
  ST_LTE_MSG_HEADER MsgHeader;
};
using ST_LTE_DETACH_ACCEPT_ORI = ST_LTE_DETACH_ACCEPT_TER;
using ST_LTE_TAU_COMPLETE = ST_LTE_DETACH_ACCEPT_TER;
using ST_LTE_GUTI_REALLOCATION_COMPLETE = ST_LTE_DETACH_ACCEPT_TER;
using ST_LTE_AUTHENTICATION_REJECT = ST_LTE_DETACH_ACCEPT_TER;

struct ST_LTE_TRACKING_AREA_UPDATE_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b3EpsUpdateType : 3;
  u8 b1ActFlag : 1;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
};
struct ST_LTE_TRACKING_AREA_UPDATE_REQ {
  ST_LTE_TRACKING_AREA_UPDATE_SUB_MV TaurMsgSubMV;
  ST_LTE_EPS_MOBILE_ID_GUTI_LV OldGuti;
  ST_NAS_KEY_SET_IDENTIFIER_IE NonCurrtNativeNasKeySetIdentifier;
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV AddGuti;
  ST_NONCE_IE NonceMme;
  ST_UE_NW_CAPAB_IE UeNwCapab;
  ST_TRACKING_AREA_IDENTITY_IE LastVisitedRegisteredTai;
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta;
  ST_LOCAT_AREA_IDENTIFICATION_IE OldLocationAreaIdentification;
  ST_ADD_UPDATE_TYPE_IE AddUpdateType;
  ST_GUTI_TYPE_IE OldGutiType;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
  ST_MS_NW_FEATURE_SUPPT_IE MsNwFeatureSuppt;
  ST_GPRS_TIMER2_IE T3324Value;
  ST_GPRS_TIMER3_IE T3412ExtendedValue;
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams;
};

struct ST_LTE_TRACKING_AREA_UPDATE_ACCEPT {
  ST_LTE_EMM_SUB_MV3 TauaMsgSubMV;
  ST_GPRS_TIMER_IE T3412Value;
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV Guti;
  ST_TRACKING_AREA_IDENTITY_LIST_IE TaiList;
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta;
  ST_MOBILE_ID_IE MsIdentity;
  ST_EMM_CAUSE_IE EmmCause;
  ST_GPRS_TIMER_IE T3402Value;
  ST_GPRS_TIMER_IE T3423Value;
  ST_PLMN_LIST_IE EquivalentPlmNs;
  ST_EPS_NW_FEATURE_SUPPT_IE_OCT3 EpsNwFeatureSuppt;
  ST_ADD_UPDATE_RESULT_IE AddUpdateResult;
  ST_GPRS_TIMER3_IE T3412ExtendedValue;
  ST_GPRS_TIMER2_IE T3324Value;
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams;
  ST_HEAD_COMPRESSION_CFG_STA_IE HeadCompressionCfgSta;
  ST_DCN_ID_IE DCNID;
  ST_SMS_SERVICES_STATUS_IE SMSServicesStatus;
  ST_NON3GPP_NW_PROVIDED_POLICIES_IE Non3GPPAccessProvEmerNumPolicy;
  ST_GPRS_TIMER2_IE T3448Value;
};

struct ST_LTE_TRACKING_AREA_UPDATE_REJECT {
  ST_LTE_EMM_SUB_MV3 TaurejectMsgSubMV;
  ST_GPRS_TIMER2_IE T3346Value;
  ST_EXTENDED_EMM_CAUSE_IE ExtendedEmmCause;
};

struct ST_LTE_SERVICE_TYPE_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b4ServiceType : 4;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
};
struct ST_LTE_EXTENDED_SERVICE_REQ {
  ST_LTE_SERVICE_TYPE_SUB_MV ExtServiceReqMV;
  ST_MOBILE_ID_LV MTmsi;
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
};

struct ST_LTE_CTRL_PLANE_SERV_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b4ServiceType : 3;  // three bits: the control plane service type (TS 24.301 9.9.3.47)
  u8 b1Activeflag : 1;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
};
struct ST_LTE_CTRL_PLANE_SERV_REQ {
  ST_LTE_CTRL_PLANE_SERV_SUB_MV CtrlPlaneServSubMV;
  ST_ESM_MSG_CONTAINER_IE EsmMsgContainer;
  ST_NAS_MSG_CONTAINER_IE NasMsgContainer;
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
};

struct ST_LTE_SERV_REJECT {
  ST_LTE_EMM_SUB_MV3 SjIeTypeMsgSubMV;
  ST_GPRS_TIMER_IE T3442Value;
  ST_GPRS_TIMER2_IE T3346Value;
  ST_GPRS_TIMER2_IE T3448Value;
};

struct ST_LTE_SERV_ACCEPT {
  ST_LTE_MSG_HEADER MsgHeader;
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta;
  ST_GPRS_TIMER2_IE T3448Value;
};

struct ST_LTE_GUTI_REALLOCATION_COMMAND {
  ST_LTE_MSG_HEADER MsgHeader;
  ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti;
  ST_TRACKING_AREA_IDENTITY_LIST_IE TaiList;
  ST_DCN_ID_IE DCNID;
};

struct ST_LTE_AUTHENTICATION_REQUEST_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
  u8 b4SpareHalfOct : 4;
  u8 aucRandValue[16];
};
struct ST_AUTH_PARAMETER_AUTN_IE {
  u8 ucLen;
  u8 aucSqnXorAk[6];
  u8 ucMsbAmf;
  u8 ucLsbAmf;
  u8 aucMac[8];
};
struct ST_LTE_AUTHENTICATION_REQUEST {
  ST_LTE_AUTHENTICATION_REQUEST_SUB_MV AuthenticationrMsgSubMV;
  ST_AUTH_PARAMETER_AUTN_IE AuthParameterAutn;
};

struct ST_AUTH_RESPONSE_PARAMETER_IE {
  u8 ucLen;
  u8 aucRes[16];
};
struct ST_LTE_AUTHENTICATION_RESPONSE {
  ST_LTE_MSG_HEADER AuthenResponMsgSubMV;
  ST_AUTH_RESPONSE_PARAMETER_IE AuthResponseParameter;
};

struct ST_LTE_IDENTITY_REQUEST {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b3TypeOfIdentity : 3;
  u8 b5Spare : 5;
};

struct ST_LTE_ID_RESPONSE {
  ST_LTE_MSG_HEADER IdentResponMsgSubMV;
  ST_MOBILE_ID_LV MobileIdentity;
};

struct ST_AUTH_FAIL_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 ucEmmCause;
};
struct ST_AUTH_FAIL_PARAMETER_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucAuthFailPara[14];
};
struct ST_AUTH_FAIL_IE {
  ST_AUTH_FAIL_MV AuthFailMV;
  ST_AUTH_FAIL_PARAMETER_IE AuthFailParameter;
};

struct ST_SLECTED_NAS_SECUR_ALGORITHMS {
  u8 b3IntegProtAlgorithm : 3;
  u8 b1Spare : 1;
  u8 b3CipherAlgorithm : 3;
  u8 b1Spare1 : 1;
};
struct ST_LTE_SECUR_MODE_COMMAND_SUB_V {
  ST_LTE_MSG_HEADER MsgHeader;
  ST_SLECTED_NAS_SECUR_ALGORITHMS SlectedNasSecurAlgorithms;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
  u8 b4SpareHalfOct : 4;
};
struct ST_HASH_MME_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucHashMme[8];
};
struct ST_LTE_SECUR_MODE_COMMAND {
  ST_LTE_SECUR_MODE_COMMAND_SUB_V SmcIeTypeV;
  ST_UE_SECUR_CAPAB_IE ReplayedUeSecurCapabilities;
  ST_IMEISV_REQ_IE ImeisvReq;
  ST_NONCE_IE ReplayedNonceUe;
  ST_NONCE_IE NonceMme;
  ST_HASH_MME_IE HashMme;
};

struct ST_LTE_MSG_SECUR_MODE_CMPL {
  ST_LTE_MSG_HEADER SecModeCmplMsgSubMV;
  ST_MOBILE_ID_IE Imeisv;
  ST_REPLAYED_NAS_MESSAGE_CONTAINER_IE ReplayedNasMesgContainer;  // never filled
};

// SECURITY MODE REJECT and EMM STATUS: the header and the EMM cause.
struct ST_LTE_SECURITY_MODE_REJECT {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 ucEmmCause;
};
using ST_LTE_EMM_STATUS = ST_LTE_SECURITY_MODE_REJECT;

struct ST_LTE_EMM_INFORMATION {
  ST_LTE_MSG_HEADER MsgHeader;
  ST_NW_NAME_IE FullNameForNetwork;
  ST_NW_NAME_IE ShortNameForNetwork;
  ST_TIMER_ZONE_IE TimeZone;
  ST_TIME_ZONE_AND_TIME_IE UniversalTimeAndLocalTimeZone;
  ST_DAYLIGHT_SAVING_TIME_IE NetworkDaylightSavingTime;
};

struct ST_LTE_DOWNLINK_NAS_TRANSPORT {
  ST_LTE_MSG_HEADER MsgHeader;
  ST_NAS_MSG_CONTAINER_IE_MLV NasMsgContainer;
};
using ST_LTE_UL_NAS_TRANSP = ST_LTE_DOWNLINK_NAS_TRANSPORT;

struct ST_LTE_DL_GENERIC_NAS_TRANSP {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 ucGenericMsgContainerType;
  ST_GENERIC_MSG_CONTAINER_IE GenericMsgContainer;
  ST_ADDITIONAL_INFO_IE AddInfo;
};
using ST_LTE_UL_GENERIC_NAS_TRANSP = ST_LTE_DL_GENERIC_NAS_TRANSP;

struct ST_LTE_SECUR_PROTECTED_NAS_MSG {
  u8 b4ProtDiscriminator : 4;
  u8 b4SecurHeadType : 4;
  u8 aucMsgAuthenticationCode[4];
  u8 ucSeqNum;
  u32 ulNasMsgLen;
  u8* pucNasMsg;
};

struct ST_LTE_SERVICE_REQ {
  u8 b4ProtDiscriminator : 4;
  u8 b4SecurHeadType : 4;
  u8 b5KsiAndSequenceNum : 5;
  u8 b3KSI : 3;
  u8 ucShortMacValue;
  u8 ucShortMacValueContinued;
};

// ---- ESM messages ------------------------------------------------------------------------

struct ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  ST_EPS_QUAL_OF_SERVICE_IE_M EpsQoS;
  ST_ACS_POINT_NAME_IE_MLV AcsPointName;
  ST_PDN_ADDRESS_IE PdnAddress;
  ST_QUAL_OF_SERVICE_IE NegotiatedQoS;
  ST_APN_AGGREGATE_MAX_BIT_RATE_IE ApnAmbr;
  ST_ESM_CAUSE_IE EsmCause;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_WLAN_OFFLOAD_ACCEPTABILITY_IE WlanOffloadIndication;
  ST_HEAD_COMPRESSION_CFG_IE HeadCompressionCfg;
  ST_CTRL_PLANE_ONLY_INDICATION_IE CtrlPlaneOnlyIndication;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
  ST_SERV_PLMN_RATE_CONTROL_IE ServPlmnRateControl;
};

// The accepts: the header, and options the decoder leaves empty.
struct ST_LTE_ESM_ACCEPT {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
using ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT = ST_LTE_ESM_ACCEPT;
using ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT = ST_LTE_ESM_ACCEPT;
using ST_LTE_MODIFY_EPS_BEARER_CONTEXT_ACCEPT = ST_LTE_ESM_ACCEPT;
using ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT = ST_LTE_ESM_ACCEPT;

// The header and the ESM cause (octets 1-4).
struct ST_LTE_ESM_CAUSE_SUB_MV {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  u8 ucEsmCause;
};
// The header and the linked EPS bearer identity (octets 1-4).
struct ST_LTE_LINKED_BEARER_SUB_MV {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  u8 b4LinkedEpsBearerIdentity : 4;
  u8 b4SpareHalfOct : 4;
};

// The rejects and the PDN disconnect request: octets 1-4 and options left empty.
struct ST_LTE_ESM_REJECT {
  ST_LTE_ESM_CAUSE_SUB_MV MsgSubMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
using ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT = ST_LTE_ESM_REJECT;
using ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT = ST_LTE_ESM_REJECT;
using ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT = ST_LTE_ESM_REJECT;
struct ST_LTE_PDN_DISCONNECT_REQ {
  ST_LTE_LINKED_BEARER_SUB_MV PdnDiscReqMv;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

using ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ_SUB_V = ST_LTE_LINKED_BEARER_SUB_MV;
struct ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ {
  ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ_SUB_V AddctdebcrMsgSubMV;
  ST_EPS_QUAL_OF_SERVICE_IE_M EpsQoS;
  ST_TRAF_FLOW_TEMPLATE_IE_M Tft;
  ST_QUAL_OF_SERVICE_IE NegotiatedQoS;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_WLAN_OFFLOAD_ACCEPTABILITY_IE WlanOffloadIndication;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  ST_EPS_QUAL_OF_SERVICE_IE_O NewEPSQoS;
  ST_TRAF_FLOW_TEMPLATE_IE_O Tft;
  ST_QUAL_OF_SERVICE_IE NewQoS;
  ST_APN_AGGREGATE_MAX_BIT_RATE_IE ApnAmbr;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_WLAN_OFFLOAD_ACCEPTABILITY_IE WlanOffloadIndication;
  ST_HEAD_COMPRESSION_CFG_IE HeadCompressionCfg;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ {
  ST_LTE_ESM_CAUSE_SUB_MV MsgSubMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_GPRS_TIMER3_IE T3396Value;
  ST_WLAN_OFFLOAD_ACCEPTABILITY_IE WlanOffloadIndication;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

// PDN connectivity, bearer resource allocation and modification rejects share one layout.
struct ST_LTE_ESM_BACKOFF_REJECT {
  ST_LTE_ESM_CAUSE_SUB_MV PdnConnRejMv;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_GPRS_TIMER3_IE BackOffTimerValue;
  ST_RE_ATTEMPT_IND_IE ReAttemptInd;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
using ST_LTE_PDN_CONNECTIVITY_REJECT = ST_LTE_ESM_BACKOFF_REJECT;
using ST_LTE_BEARER_RESOURCE_ALLOC_REJECT = ST_LTE_ESM_BACKOFF_REJECT;
using ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT = ST_LTE_ESM_BACKOFF_REJECT;

struct ST_LTE_PDN_DISCONNECT_REJECT {
  ST_LTE_ESM_CAUSE_SUB_MV PdnDiscRejMv;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_PDN_CONNECTIVITY_REQ_SUB_MV {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  u8 b3ReqType : 3;
  u8 b1Spare : 1;
  u8 b3PdnType : 3;
  u8 b1Spare1 : 1;
};
struct ST_LTE_PDN_CONNECTIVITY_REQ {
  ST_LTE_PDN_CONNECTIVITY_REQ_SUB_MV PdnConnectivityReqSubMV;
  ST_ESM_INFO_TRANSFER_FLAG_IE EsmInfoTransferFlag;
  ST_ACS_POINT_NAME_IE AcsPointName;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
  ST_HEAD_COMPRESSION_CFG_IE HeadCompressionCfg;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_BEARER_RESOURCE_ALLOC_REQ {
  ST_LTE_LINKED_BEARER_SUB_MV BearerResAllocReqSubMV;
  ST_TRAF_FLOW_TEMPLATE_IE_M TrafFlowAggregate;
  ST_EPS_QUAL_OF_SERVICE_IE_M RequiredTrafFlowQoSM;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ {
  ST_LTE_LINKED_BEARER_SUB_MV BearerResModefiReqSubMV;
  ST_TRAF_FLOW_TEMPLATE_IE_M TrafFlowAggregate;
  ST_EPS_QUAL_OF_SERVICE_IE_O RequiredTrafFlowQoSO;
  ST_ESM_CAUSE_IE EsmCause;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
  ST_HEAD_COMPRESSION_CFG_IE HeadCompressionCfg;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

// ESM INFORMATION REQUEST and ESM DUMMY MESSAGE: the header alone.
struct ST_LTE_ESM_INFO_REQ {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
};
using ST_LTE_ESM_DUMMY_MSG = ST_LTE_ESM_INFO_REQ;

struct ST_LTE_ESM_INFO_RESPONSE {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  ST_ACS_POINT_NAME_IE AcsPointName;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_NOTIFICATION_IE {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  ST_NOTIFICATION_IND_IE_LV NotificationInd;
};

using ST_LTE_ESM_STA = ST_LTE_ESM_CAUSE_SUB_MV;

struct ST_LTE_ESM_DATA_TRANSP {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  ST_USER_DATA_CONTAINER_IE_MLV UserDataContainer;
  ST_REL_ASSIST_INDICATION_IE RelAssistIndication;
};

// ---- UE test-loop messages (TS 36.509) ----------------------------------------------------

struct ST_LTC_LOOP_A_LB_SETUP_LIST {
  u8 ucLBSetupDrb[3];
};
struct ST_LTC_CLOSE_UE_TEST_LOOP_A_LB_SETUP {
  u8 ucALBSetupListNumber;
  ST_LTC_LOOP_A_LB_SETUP_LIST LoopALBSetupList[8];
};
struct ST_LTC_CLOSE_UE_TEST_LOOP_B_LB_SETUP {
  u8 ucIpPduDelay;
};
struct ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP {
  u8 ucOperMode;
  u8 ucReptNum;
  u8 ucUplinkDataDelay;
};
union ST_LTC_CLOSE_UE_TEST_LOOP_SETUP {
  ST_LTC_CLOSE_UE_TEST_LOOP_A_LB_SETUP UeTestLoopALBSetup;
  ST_LTC_CLOSE_UE_TEST_LOOP_B_LB_SETUP UeTestLoopBLBSetup;
  ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP UeTestLoopGHLBSetup;
};
struct ST_LTC_CLOSE_UE_TEST_LOOP {
  ST_LTC_MSG_HEADER MsgHeader;
  u8 ucUeTestLoopMode;
  ST_LTC_CLOSE_UE_TEST_LOOP_SETUP Setup;
};

struct ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE {
  ST_LTC_MSG_HEADER MsgHeader;
};
using ST_LTC_OPEN_UE_TEST_LOOP = ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE;
using ST_LTC_OPEN_UE_TEST_LOOP_COMPLETE = ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE;
using ST_LTC_ACTIVATE_TEST_MODE_COMPLETE = ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE;
using ST_LTC_DEACTIVATE_TEST_MODE = ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE;
using ST_LTC_DEACTIVATE_TEST_MODE_COMPLETE = ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE;

struct ST_LTC_ACTIVATE_TEST_MODE {
  ST_LTC_MSG_HEADER MsgHeader;
  u8 ucUeTestLoopMode;
};

// ---- Supplementary-service messages -------------------------------------------------------

struct ST_LTE_MSG_RELEASE_COMPLETE {
  ST_LTE_SS_MSG_HEADER MsgHeader;
  ST_CAUSE_TLV Cause;
  ST_FACILITY_TLV Facility;
};
struct ST_LTE_MSG_FACILITY {
  ST_LTE_SS_MSG_HEADER MsgHeader;
  ST_FACILITY_LV FacilityLv;
};
struct ST_LTE_MSG_REGISTER_NETWORK_TO_MS {
  ST_LTE_SS_MSG_HEADER MsgHeader;
  ST_FACILITY_TLV Facility;
};
struct ST_LTE_MSG_REGISTER_MS_TO_NETWORK {
  ST_LTE_SS_MSG_HEADER MsgHeader;
  ST_FACILITY_TLV Facility;
  ST_SS_VERSION_TLV SSVersionIndicator;
};

}  // namespace qn::nas
