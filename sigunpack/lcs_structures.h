// The C structures of the decoded LCS operations (TS 24.080 operations with TS 29.002 data
// types), as the BER decoder fills them and the LCS trees read them. Every SEQUENCE with
// OPTIONAL members or extension additions opens with one presence word whose one-bit fields
// (OP_) follow member order from the least significant bit. Strings and bit strings of a size
// range hold a UINT32 length (in bits for bit strings) before their data; lists a UINT32 count
// before an array of their upper bound.
#pragma once

#include <cstdint>

namespace sigunpack {

using ENUMB_MOLR_TYPE = std::uint32_t;
using ENUMB_LOCAT_METHOD = std::uint32_t;
using ENUMB_MAP_SS_DataTypes_TERMINATION_CAUSE = std::uint32_t;
using ENUMB_MAP_SS_DataTypes_AREA_TYPE = std::uint32_t;
using ENUMB_VERIF_RSP = std::uint32_t;
using ENUMB_LOCAT_ESTIMAT_TYPE = std::uint32_t;
using ENUMB_LCS_FORMAT_IND = std::uint32_t;
using ENUMB_RSP_TIME_CATEGORY = std::uint32_t;
using ENUMB_OCCUR_INFO = std::uint32_t;
using ENUMB_RAN_TECHNOLOGY = std::uint32_t;
using ENUMB_NOTIFICATION_TO_MS_USER = std::uint32_t;

// OCTET STRING (SIZE (lower..Upper)) stored in place.
template <int Upper>
struct StbOctets {
  std::uint32_t ulLen;
  std::uint8_t aucValue[Upper];
};
using STB_ISDN_ADDRESS_STRING = StbOctets<9>;
using STB_GPS_ASSIST_DATA = StbOctets<38>;
using STB_GANSS_ASSIST_DATA = StbOctets<40>;
using STB_GSN_ADDRESS = StbOctets<17>;
using STB_EXT_GEOGRAPHICAL_INFO = StbOctets<20>;
using STB_VELOCITY_ESTIMAT = StbOctets<7>;
using STB_ADD_GEOGRAPHICAL_INFO = StbOctets<91>;
using STB_MAP_SS_DataTypes_AREA_ID = StbOctets<7>;
using STB_NAME_STRING = StbOctets<63>;
using STB_REQUESTOR_ID_STRING = StbOctets<63>;
using STB_LCS_CODEWORD_STRING = StbOctets<20>;

// OCTET STRING (SIZE (n)): the n octets, no length.
using STB_LCS_REF_NUM = std::uint8_t[1];
using STB_HORIZONTAL_ACCUR = std::uint8_t[1];
using STB_VERTICAL_ACCUR = std::uint8_t[1];
using STB_DECIPHERING_KEYS = std::uint8_t[15];
using STB_PLMN_ID = std::uint8_t[3];

// BIT STRING (SIZE (lower..upper)), upper at most 32: the bit count, then the bits as a number
// whose last bit is bit 0.
template <typename Value>
struct StbBits {
  std::uint32_t ulLen;
  Value value;
};
using STB_SUPPT_GAD_SHAPES = StbBits<std::uint16_t>;
using STB_DEFERRED_LOCAT_EVT_TYPE = StbBits<std::uint16_t>;
using STB_DEFERRED_LOCAT_EXT = StbBits<std::uint16_t>;
using STB_LOCAT_INFO = StbBits<std::uint32_t>;

// PositioningProtocolPDU ::= OCTET STRING, its octets in a block of the result's chain.
struct STB_POS_PROT_PDU {
  std::uint32_t ulLen;
  std::uint8_t* pucValue;
};

struct STB_MULTIPLE_POS_PROT_PD_US {
  std::uint32_t ulCnt;
  STB_POS_PROT_PDU astPdu[3];
};

struct STB_PERIOD_LDR_INFO {
  std::uint32_t ulRptngAmount;
  std::uint32_t ulRptngInterval;
};

struct STB_RSP_TIME {
  ENUMB_RSP_TIME_CATEGORY enResponseTimeCategory;
};

struct STB_PRIVATE_EXTEN {
  std::uint8_t ucPlaceholder;
};

struct STB_PRIVATE_EXTEN_LIST {
  std::uint32_t ulCnt;
  STB_PRIVATE_EXTEN astPrivateExten[10];
};

struct STB_EXTEN_CONTAIN {
  std::uint32_t OP_PrivateExtenList : 1;
  std::uint32_t OP_PcsExtens : 1;
  std::uint32_t : 30;  // the rest of the presence word
  STB_PRIVATE_EXTEN_LIST PrivateExtenList;
  std::uint8_t PcsExtens;  // PCS-Extensions ::= SEQUENCE { ... }
};

struct STB_LCS_QO_S {
  std::uint32_t OP_HoriAccur : 1;
  std::uint32_t OP_VerticalCoordinateReq : 1;
  std::uint32_t OP_VerticalAccur : 1;
  std::uint32_t OP_ResponseTime : 1;
  std::uint32_t OP_ExtenContain : 1;
  std::uint32_t OP_VelocityReq : 1;
  std::uint32_t : 26;  // the rest of the presence word
  STB_HORIZONTAL_ACCUR HoriAccur;
  std::uint8_t VerticalCoordinateReq;
  STB_VERTICAL_ACCUR VerticalAccur;
  STB_RSP_TIME ResponseTime;
  STB_EXTEN_CONTAIN ExtenContain;
  std::uint8_t VelocityReq;
};

struct STB_LCS_CLIENT_EXTERNAL_ID {
  std::uint32_t OP_ExternalAddress : 1;
  std::uint32_t OP_ExtenContain : 1;
  std::uint32_t : 30;  // the rest of the presence word
  STB_ISDN_ADDRESS_STRING ExternalAddress;
  STB_EXTEN_CONTAIN ExtenContain;
};

struct STB_LOCAT_TYPE {
  std::uint32_t OP_DeferredLocatEvtType : 1;
  std::uint32_t : 31;  // the rest of the presence word
  ENUMB_LOCAT_ESTIMAT_TYPE enLocationEstimatType;
  STB_DEFERRED_LOCAT_EVT_TYPE DeferredLocatEvtType;
};

struct STB_LCS_CLIENT_NAME {
  std::uint32_t OP_enLcsFormatInd : 1;
  std::uint32_t : 31;  // the rest of the presence word
  STB_NAME_STRING NameString;
  ENUMB_LCS_FORMAT_IND enLcsFormatInd;
};

struct STB_LCS_REQUESTOR_ID {
  std::uint32_t OP_enLcsFormatInd : 1;
  std::uint32_t : 31;  // the rest of the presence word
  STB_REQUESTOR_ID_STRING RequestorIdString;
  ENUMB_LCS_FORMAT_IND enLcsFormatInd;
};

struct STB_LCS_CODEWORD {
  STB_LCS_CODEWORD_STRING LcsCodewordString;
};

struct STB_RPTNG_PLMN {
  std::uint32_t OP_enRanTechnology : 1;
  std::uint32_t OP_RanPeriodLocatSuppt : 1;
  std::uint32_t : 30;  // the rest of the presence word
  STB_PLMN_ID PlmnId;
  ENUMB_RAN_TECHNOLOGY enRanTechnology;
  std::uint8_t RanPeriodLocatSuppt;
};

struct STB_PLMN_LIST {
  std::uint32_t ulCnt;
  STB_RPTNG_PLMN astRptngPlmn[20];
};

struct STB_RPTNG_PLMN_LIST {
  std::uint32_t OP_PlmnListPrioritized : 1;
  std::uint32_t : 31;  // the rest of the presence word
  std::uint8_t PlmnListPrioritized;
  STB_PLMN_LIST PlmnList;
};

struct STB_PERIOD_LOCAT {
  STB_PERIOD_LDR_INFO PeriodLdrInfo;
};

struct STB_MAP_SS_DataTypes_AREA {
  ENUMB_MAP_SS_DataTypes_AREA_TYPE enAreaType;
  STB_MAP_SS_DataTypes_AREA_ID AreaId;
};

struct STB_MAP_SS_DataTypes_AREA_LIST {
  std::uint32_t ulCnt;
  STB_MAP_SS_DataTypes_AREA astArea[250];
};

struct STB_AREA_EVT_RPTNG {
  std::uint32_t OP_enOccurrenceInfo : 1;
  std::uint32_t OP_usIntervalTime : 1;
  std::uint32_t OP_ulMaxInterval : 1;
  std::uint32_t OP_usSamplingInterval : 1;
  std::uint32_t OP_ulDur : 1;
  std::uint32_t OP_LocationInfo : 1;
  std::uint32_t : 26;  // the rest of the presence word
  STB_DEFERRED_LOCAT_EVT_TYPE DeferredLocatEvtType;
  STB_MAP_SS_DataTypes_AREA_LIST AreaList;
  ENUMB_OCCUR_INFO enOccurrenceInfo;
  std::uint16_t usIntervalTime;
  std::uint32_t ulMaxInterval;
  std::uint16_t usSamplingInterval;
  std::uint32_t ulDur;
  STB_LOCAT_INFO LocationInfo;
};

struct STB_MOTION_EVT_RPTNG {
  std::uint32_t OP_enOccurrenceInfo : 1;
  std::uint32_t OP_usIntervalTime : 1;
  std::uint32_t OP_ulMaxInterval : 1;
  std::uint32_t OP_usSamplingInterval : 1;
  std::uint32_t OP_ulDur : 1;
  std::uint32_t OP_LocationInfo : 1;
  std::uint32_t : 26;  // the rest of the presence word
  std::uint16_t usLinearDistance;
  ENUMB_OCCUR_INFO enOccurrenceInfo;
  std::uint16_t usIntervalTime;
  std::uint32_t ulMaxInterval;
  std::uint16_t usSamplingInterval;
  std::uint32_t ulDur;
  STB_LOCAT_INFO LocationInfo;
};

// Operation 0: LCS-MOLRArg.
struct STB_LCS_MOLR_ARG {
  std::uint32_t OP_enLocationMethod : 1;
  std::uint32_t OP_LcsQoS : 1;
  std::uint32_t OP_LcsClientExternalId : 1;
  std::uint32_t OP_MlcNum : 1;
  std::uint32_t OP_GpsAssistData : 1;
  std::uint32_t OP_SupptGadShapes : 1;
  std::uint32_t OP_ucLcsServTypeId : 1;
  std::uint32_t OP_usAgeOfLocatInfo : 1;
  std::uint32_t OP_LocationType : 1;
  std::uint32_t OP_PseudonymInd : 1;
  std::uint32_t OP_HGmlcAddress : 1;
  std::uint32_t OP_LocationEstimat : 1;
  std::uint32_t OP_VelocityEstimat : 1;
  std::uint32_t OP_RefNum : 1;
  std::uint32_t OP_PeriodLdrInfo : 1;
  std::uint32_t OP_LocationUpdateReq : 1;
  std::uint32_t OP_ulSequenceNum : 1;
  std::uint32_t OP_enTerminationCause : 1;
  std::uint32_t OP_MoLrShortCircuit : 1;
  std::uint32_t OP_GanssAssistData : 1;
  std::uint32_t OP_MultiplePosProtPdUs : 1;
  std::uint32_t OP_LocationInfo : 1;
  std::uint32_t : 10;  // the rest of the presence word
  ENUMB_MOLR_TYPE enMolrType;
  ENUMB_LOCAT_METHOD enLocationMethod;
  STB_LCS_QO_S LcsQoS;
  STB_LCS_CLIENT_EXTERNAL_ID LcsClientExternalId;
  STB_ISDN_ADDRESS_STRING MlcNum;
  STB_GPS_ASSIST_DATA GpsAssistData;
  STB_SUPPT_GAD_SHAPES SupptGadShapes;
  std::uint8_t ucLcsServTypeId;
  std::uint16_t usAgeOfLocatInfo;
  STB_LOCAT_TYPE LocationType;
  std::uint8_t PseudonymInd;
  STB_GSN_ADDRESS HGmlcAddress;
  STB_EXT_GEOGRAPHICAL_INFO LocationEstimat;
  STB_VELOCITY_ESTIMAT VelocityEstimat;
  STB_LCS_REF_NUM RefNum;
  STB_PERIOD_LDR_INFO PeriodLdrInfo;
  std::uint8_t LocationUpdateReq;
  std::uint32_t ulSequenceNum;
  ENUMB_MAP_SS_DataTypes_TERMINATION_CAUSE enTerminationCause;
  std::uint8_t MoLrShortCircuit;
  STB_GANSS_ASSIST_DATA GanssAssistData;
  STB_MULTIPLE_POS_PROT_PD_US MultiplePosProtPdUs;
  STB_LOCAT_INFO LocationInfo;
};

// Operation 1: LCS-MOLRRes.
struct STB_LCS_MOLR_RES {
  std::uint32_t OP_LocationEstimat : 1;
  std::uint32_t OP_DecipheringKeys : 1;
  std::uint32_t OP_AddLocatEstimat : 1;
  std::uint32_t OP_VelocityEstimat : 1;
  std::uint32_t OP_RefNum : 1;
  std::uint32_t OP_HGmlcAddress : 1;
  std::uint32_t OP_MoLrShortCircuit : 1;
  std::uint32_t OP_RptngPlmnList : 1;
  std::uint32_t : 24;  // the rest of the presence word
  STB_EXT_GEOGRAPHICAL_INFO LocationEstimat;
  STB_DECIPHERING_KEYS DecipheringKeys;
  STB_ADD_GEOGRAPHICAL_INFO AddLocatEstimat;
  STB_VELOCITY_ESTIMAT VelocityEstimat;
  STB_LCS_REF_NUM RefNum;
  STB_GSN_ADDRESS HGmlcAddress;
  std::uint8_t MoLrShortCircuit;
  STB_RPTNG_PLMN_LIST RptngPlmnList;
};

// Operation 2: LocationNotificationArg.
struct STB_LOCAT_NOTIFICATION_ARG {
  std::uint32_t OP_LcsClientExternalId : 1;
  std::uint32_t OP_LcsClientName : 1;
  std::uint32_t OP_LcsRequestorId : 1;
  std::uint32_t OP_LcsCodeword : 1;
  std::uint32_t OP_ucLcsServTypeId : 1;
  std::uint32_t OP_DeferredLocatExt : 1;
  std::uint32_t : 26;  // the rest of the presence word
  ENUMB_NOTIFICATION_TO_MS_USER enNotificationType;
  STB_LOCAT_TYPE LocationType;
  STB_LCS_CLIENT_EXTERNAL_ID LcsClientExternalId;
  STB_LCS_CLIENT_NAME LcsClientName;
  STB_LCS_REQUESTOR_ID LcsRequestorId;
  STB_LCS_CODEWORD LcsCodeword;
  std::uint8_t ucLcsServTypeId;
  STB_DEFERRED_LOCAT_EXT DeferredLocatExt;
};

// Operation 3: LocationNotificationRes.
struct STB_LOCAT_NOTIFICATION_RES {
  std::uint32_t OP_enVerificationRsp : 1;
  std::uint32_t : 31;  // the rest of the presence word
  ENUMB_VERIF_RSP enVerificationRsp;
};

// Operation 4: LCS-PeriodicLocationCancellationArg.
struct STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG {
  std::uint32_t OP_HGmlcAddress : 1;
  std::uint32_t : 31;  // the rest of the presence word
  STB_LCS_REF_NUM RefNum;
  STB_GSN_ADDRESS HGmlcAddress;
};

// Operation 5: LCS-PeriodicTriggeredInvokeArg.
struct STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG {
  std::uint32_t OP_QoS : 1;
  std::uint32_t OP_RptngPlmnList : 1;
  std::uint32_t OP_PeriodLocat : 1;
  std::uint32_t OP_AreaEvtRptng : 1;
  std::uint32_t OP_MotionEvtRptng : 1;
  std::uint32_t : 27;  // the rest of the presence word
  STB_LCS_REF_NUM RefNum;
  STB_GSN_ADDRESS HGmlcAddress;
  STB_LCS_QO_S QoS;
  STB_RPTNG_PLMN_LIST RptngPlmnList;
  STB_PERIOD_LOCAT PeriodLocat;
  STB_AREA_EVT_RPTNG AreaEvtRptng;
  STB_MOTION_EVT_RPTNG MotionEvtRptng;
};

// Operation 6: LCS-PeriodicTriggeredInvokeRes ::= SEQUENCE { ... }.
struct STB_LCS_PERIOD_TRIGGERED_INVOKE_RES {
  std::uint8_t ucPlaceholder;
};

}  // namespace sigunpack
