// The LPP message tree of the embedded form (TS 36.355 LPP-Message, PDU 9): the header, the body
// with its two choice levels, and in full the four message types this form carries:
// requestCapabilities, requestLocationInformation, abort and error. The other four types, and the
// A-GNSS and EPDU members of the two requests, are one placeholder byte each. Tables are defined
// children first.
#include "ethergram/positioning/lpp_shared_dumpers.h"
#include "ethergram/positioning/positioning_rows.h"
#include "sigunpack/generated/per_structs.h"

namespace qn::ethergram::positioning {
namespace {

// ---- EPDUs

constexpr Row kEpduId[] = {
    Flag("OP_EpduName", 0),
    POS_LEAF("UINT16", "usEpduId", ST_EPDU_IDENTIFIER, ePDU_ID),
    IfFlag(0, POS_BRANCH("ST_EPDU_NAME", "EpduName", ST_EPDU_IDENTIFIER, ePDU_Name, DumpEpduName)),
};

// Identifier and body are both inline, and so is the name within the identifier, which is why that
// one uses DumpEpduName and not the pointed variant. The table describes one array element;
// kEpduSeq repeats it for the counted ones.
constexpr Row kEpdu[] = {
    POS_BRANCH("ST_EPDU_ID", "EpduId", ST_EPDU, ePDU_Identifier, DumpRows<kEpduId>),
    POS_BRANCH("ST_EPDU_BODY", "EpduBody", ST_EPDU, ePDU_Body, DumpEpduBody),
};

// maxEPDU is 16: a count past it shows neither the count nor the list.
constexpr Row kEpduSeq[] = {
    DroppedAboveCapacity(POS_ARRAY(kCountedStructs, "ST_EPDU", "aEpdu[16]", ST_EPDU_SEQUENCE, ulCnt,
                                   aElem, "", DumpRows<kEpdu>)),
};

// ---- RequestCapabilities

using SegReq = POS_MEMBER_TYPE(ST_COMMONIESREQUESTCAPABILITIES_GROUP1,
                               lpp_message_segmentation_req_r14);
// An unbounded bit string: its bytes without the count leaf.
constexpr Row kSegReqBits[] = {
    POS_OCTETS(kBitOctets, "UINT8", "*pucLppMsgSegReqR14", SegReq, ulCnt, pucData),
};

// The bit string struct is inline in the group, so SegReq needs no pointer stripped. Its bytes are
// still behind pucData, and the branch is shown only when flag 0 is set.
constexpr Row kCommIesReqCapabSeq1[] = {
    Flag("OP_LppMsgSegReqR14", 0),
    IfFlag(0, POS_BRANCH("ST_COMM_IES_REQ_CAPAB_BIT2", "LppMsgSegReqR14",
                         ST_COMMONIESREQUESTCAPABILITIES_GROUP1, lpp_message_segmentation_req_r14,
                         DumpRows<kSegReqBits>)),
};

// The extension group is the sole member here. A request without it shows the presence leaf alone,
// which is a complete result and not a sign of failed decoding.
constexpr Row kCommIesReqCapab[] = {
    Flag("OP_Exten", 0),
    IfFlag(0, POS_BRANCH("ST_COMM_IES_REQ_CAPAB_SEQ1", "Exten", ST_COMMONIESREQUESTCAPABILITIES,
                         group1, DumpRows<kCommIesReqCapabSeq1>)),
};

using ReqCapabR9 = ST_REQUESTCAPABILITIES_R9_IES;
// OTDOA and ECID requests are sequences without members of their own, so their presence is all
// there is to show, under the type text NULL_SEQ. A-GNSS and EPDU do have content, which is not
// shown here, and carry NULL_TYPE instead. Keep the two texts apart when adding rows.
constexpr Row kReqCapabR9[] = {
    Flag("OP_CommIesReqCapab", 0),
    Flag("OP_AGnssReqCapab", 1),
    Flag("OP_OtdoaReqCapab", 2),
    Flag("OP_EcidReqCapab", 3),
    Flag("OP_EpduReqCapab", 4),
    IfFlag(0, POS_BRANCH("ST_COMM_IES_REQ_CAPAB", "CommIesReqCapab", ReqCapabR9,
                         commonIEsRequestCapabilities, DumpRows<kCommIesReqCapab>)),
    IfFlag(1, POS_BYTE("NULL_TYPE", "AGnssReqCapab", ReqCapabR9, a_gnss_RequestCapabilities)),
    IfFlag(2, POS_BYTE("NULL_SEQ", "OtdoaReqCapab", ReqCapabR9, otdoa_RequestCapabilities)),
    IfFlag(3, POS_BYTE("NULL_SEQ", "EcidReqCapab", ReqCapabR9, ecid_RequestCapabilities)),
    IfFlag(4, POS_BYTE("NULL_TYPE", "EpduReqCapab", ReqCapabR9, epdu_RequestCapabilities)),
};

// The c1 choices of the three request-like messages: release-9 IEs, then three spares.
#define POS_C1_CHOICE(table, st, r9_type, r9_name, r9_member, r9_rows)               \
  constexpr Row table[] = {                                                          \
      Choice(),                                                                      \
      IfChoice(0, POS_BRANCH(r9_type, r9_name, st, u.r9_member, DumpRows<r9_rows>)), \
      IfChoice(1, POS_BYTE("NULL_TYPE", "Spare3", st, u.spare3)),                    \
      IfChoice(2, POS_BYTE("NULL_TYPE", "Spare2", st, u.spare2)),                    \
      IfChoice(3, POS_BYTE("NULL_TYPE", "Spare1", st, u.spare1)),                    \
  }

using ReqCapabC1 = ST_REQUESTCAPABILITIES_CRITICALEXTENSIONS_C1;
// Ordinal 0 leads to the release-9 table and 1 to 3 count the spares down, so ordinal 1 shows
// "Spare3" and ordinal 3 shows "Spare1". The pointer-linked form labels these same alternatives
// "CrtclExtensFuture".
POS_C1_CHOICE(kReqCapabCho2, ReqCapabC1, "ST_REQ_CAPAB_R9_IES", "ReqCapabR9",
              requestCapabilities_r9, kReqCapabR9);

using ReqCapabExt = ST_REQUESTCAPABILITIES_CRITICALEXTENSIONS;
// The c1 choice is stored inside the union, so the branch is named "C1" without the star of the
// pointer-linked form. The ordinal must be 0 before u.c1 means anything, as both alternatives
// share the union.
constexpr Row kReqCapabCho1[] = {
    Choice(),
    IfChoice(0, POS_BRANCH("ST_REQ_CAPAB_CHO2", "C1", ReqCapabExt, u.c1, DumpRows<kReqCapabCho2>)),
    // This one future alternative carries the type text UINT8, the others NULL_SEQ.
    IfChoice(1, POS_BYTE("UINT8", "CrtclExtensFuture", ReqCapabExt, u.criticalExtensionsFuture)),
};

// The message struct is wrapped in a one-row table so that the choice gets its own "CrtclExtens"
// level, as in the location request and the abort. The error message has no such level.
constexpr Row kReqCapab[] = {
    POS_BRANCH("ST_REQ_CAPAB_CHO1", "CrtclExtens", ST_REQUESTCAPABILITIES, criticalExtensions,
               DumpRows<kReqCapabCho1>),
};

// ---- RequestLocationInformation

constexpr Row kTriggeredRptng[] = {
    POS_LEAF("BOOL_TYPE", "bCellChg", ST_TRIGGEREDREPORTINGCRITERIA, cellChange),
    POS_LEAF("UINT8", "ucRptngDur", ST_TRIGGEREDREPORTINGCRITERIA, reportingDuration),
};

// An absent amount stands for the standard's default, reporting without an end, and not for zero
// reports. The table shows no substitute value, so the reader has to tell this from
// OP_RptngAmount. The interval is mandatory and always follows.
constexpr Row kPeriodRptng[] = {
    Flag("OP_RptngAmount", 0),
    IfFlag(0, POS_LEAF("ENUM_PERIOD_RPTNG_CRTR_ENUM1", "enRptngAmount",
                       ST_PERIODICALREPORTINGCRITERIA, reportingAmount)),
    POS_LEAF("ENUM_PERIOD_RPTNG_CRTR_ENUM2", "enRptngInterval", ST_PERIODICALREPORTINGCRITERIA,
             reportingInterval),
};

// One table serves the horizontal and the vertical accuracy.
static_assert(sizeof(ST_HORIZONTALACCURACY) == sizeof(ST_VERTICALACCURACY) &&
              offsetof(ST_VERTICALACCURACY, confidence) ==
                  offsetof(ST_HORIZONTALACCURACY, confidence));
// The rows take their offsets from the horizontal struct and are also applied to the vertical one,
// hence the check above. The accuracy is shown as the transmitted code, not in metres, and the two
// scales differ: code 20 means about 57 m horizontally but about 29 m vertically.
constexpr Row kAccuracy[] = {
    POS_LEAF("UINT8", "ucAccur", ST_HORIZONTALACCURACY, accuracy),
    POS_LEAF("UINT8", "ucConfidence", ST_HORIZONTALACCURACY, confidence),
};

// The early-fix time was added in a later release, so it sits in the extension group and not next
// to the main response time. Both flags, OP_Exten and the one here, must be set for it to appear.
constexpr Row kRspTimeSeq1[] = {
    Flag("OP_ResponseTimeEarlyFixR12", 0),
    IfFlag(0, POS_LEAF("UINT8", "ucResponseTimeEarlyFixR12", ST_RESPONSETIME_GROUP1,
                       responseTimeEarlyFix_r12)),
};

// The main time is mandatory within a response time and is shown even when the extension is
// absent. Whether there is a response time at all is decided by flag 2 of the QoS.
constexpr Row kRspTime[] = {
    Flag("OP_Exten", 0),
    POS_LEAF("UINT8", "ucTime", ST_RESPONSETIME, time),
    IfFlag(0, POS_BRANCH("ST_RSP_TIME_SEQ1", "Exten", ST_RESPONSETIME, group1,
                         DumpRows<kRspTimeSeq1>)),
};

// Narrowband response times go up to 512, too large for a UINT8, so both values are UINT16 here
// while those in kRspTime are bytes. Using the byte type would show 300 as 44.
constexpr Row kRspTimeNbR14[] = {
    Flag("OP_ResponseTimeEarlyFixNbR14", 0),
    POS_LEAF("UINT16", "usTimeNbR14", ST_RESPONSETIMENB_R14, timeNB_r14),
    IfFlag(0, POS_LEAF("UINT16", "usResponseTimeEarlyFixNbR14", ST_RESPONSETIMENB_R14,
                       responseTimeEarlyFixNB_r14)),
};

// The narrowband response time is a separate member of the extension group and does not replace
// the one in kQos. If both are sent, both are shown, at different depths.
constexpr Row kQosSeq1[] = {
    Flag("OP_ResponseTimeNbR14", 0),
    IfFlag(0, POS_BRANCH("ST_RSP_TIME_NB_R14", "ResponseTimeNbR14", ST_QOS_GROUP1,
                         responseTimeNB_r14, DumpRows<kRspTimeNbR14>)),
};

// The two request bits are mandatory and stand between optional members, so they appear whatever
// the flags are. With flags 0 and 2 set, the output after the four presence leaves is "HoriAccur",
// "bVerticalCoordinateReq", "ResponseTime" and "bVelocityReq". kAccuracy is used for both
// accuracies, each from the address of its own member.
constexpr Row kQos[] = {
    Flag("OP_HoriAccur", 0),
    Flag("OP_VerticalAccur", 1),
    Flag("OP_ResponseTime", 2),
    Flag("OP_Exten", 3),
    IfFlag(0, POS_BRANCH("ST_HORIZONTAL_ACCUR", "HoriAccur", ST_QOS, horizontalAccuracy,
                         DumpRows<kAccuracy>)),
    POS_LEAF("BOOL_TYPE", "bVerticalCoordinateReq", ST_QOS, verticalCoordinateRequest),
    IfFlag(1, POS_BRANCH("ST_VERTICAL_ACCUR", "VerticalAccur", ST_QOS, verticalAccuracy,
                         DumpRows<kAccuracy>)),
    IfFlag(2, POS_BRANCH("ST_RSP_TIME", "ResponseTime", ST_QOS, responseTime, DumpRows<kRspTime>)),
    POS_LEAF("BOOL_TYPE", "bVelocityReq", ST_QOS, velocityRequest),
    IfFlag(3, POS_BRANCH("ST_QO_S_SEQ1", "Exten", ST_QOS, group1, DumpRows<kQosSeq1>)),
};

using Coordinates = ST_LOCATIONCOORDINATETYPES;
// These are mandatory booleans without presence flags, so a type that is not allowed shows as a
// false leaf and is not left out. An absent list as a whole is a different case, told by flag 5 of
// the common request.
constexpr Row kLocatCoordinateTypes[] = {
    POS_LEAF("BOOL_TYPE", "bEllipPoint", Coordinates, ellipsoidPoint),
    POS_LEAF("BOOL_TYPE", "bEllipPointWithUncertnCircle", Coordinates,
             ellipsoidPointWithUncertaintyCircle),
    POS_LEAF("BOOL_TYPE", "bEllipPointWithUncertnEllip", Coordinates,
             ellipsoidPointWithUncertaintyEllipse),
    POS_LEAF("BOOL_TYPE", "bPolygon", Coordinates, polygon),
    POS_LEAF("BOOL_TYPE", "bEllipPointWithAlti", Coordinates, ellipsoidPointWithAltitude),
    POS_LEAF("BOOL_TYPE", "bEllipPointWithAltiAndUncertnEllip", Coordinates,
             ellipsoidPointWithAltitudeAndUncertaintyEllipsoid),
    POS_LEAF("BOOL_TYPE", "bEllipArc", Coordinates, ellipsoidArc),
};

// As with the coordinate types, a false value is still shown. Flag 6 of the common request tells a
// list of four false values from no list at all.
constexpr Row kVelocityTypes[] = {
    POS_LEAF("BOOL_TYPE", "bHoriVelocity", ST_VELOCITYTYPES, horizontalVelocity),
    POS_LEAF("BOOL_TYPE", "bHoriWithVerticalVelocity", ST_VELOCITYTYPES,
             horizontalWithVerticalVelocity),
    POS_LEAF("BOOL_TYPE", "bHoriVelocityWithUncertn", ST_VELOCITYTYPES,
             horizontalVelocityWithUncertainty),
    POS_LEAF("BOOL_TYPE", "bHoriWithVerticalVelocityAndUncertn", ST_VELOCITYTYPES,
             horizontalWithVerticalVelocityAndUncertainty),
};

// The limit is optional even inside its own struct. A present "MsgSizeLimitNbR14" branch can
// therefore hold nothing but the presence leaf, meaning that no number was given.
constexpr Row kMsgSizeLimitNbR14[] = {
    Flag("OP_MeasLimitR14", 0),
    IfFlag(0,
           POS_LEAF("UINT16", "usMeasLimitR14", ST_MESSAGESIZELIMITNB_R14, measurementLimit_r14)),
};

// The presence leaf of this group's one member carries the text of the QoS group's flag.
constexpr Row kCommIesReqLocatInfoSeq1[] = {
    Flag("OP_ResponseTimeNbR14", 0),
    IfFlag(0, POS_BRANCH("ST_MSG_SIZE_LIMIT_NB_R14", "MsgSizeLimitNbR14",
                         ST_COMMONIESREQUESTLOCATIONINFORMATION_GROUP1, messageSizeLimitNB_r14,
                         DumpRows<kMsgSizeLimitNbR14>)),
};

using CommIesReqLocat = ST_COMMONIESREQUESTLOCATIONINFORMATION;
// The location information type is mandatory and comes straight after the nine presence leaves.
// Flags 7 and 8 guard two independent extension groups, so a later group may be there without the
// earlier one. The second is filled by the dumper that also serves the assistance-data request of
// the pointer-linked form, so a layout change in either group struct affects both trees.
constexpr Row kCommIesReqLocatInfo[] = {
    Flag("OP_TriggeredRptng", 0),
    Flag("OP_PeriodRptng", 1),
    Flag("OP_AddInfo", 2),
    Flag("OP_Qos", 3),
    Flag("OP_Enviro", 4),
    Flag("OP_LocationCoordinateTypes", 5),
    Flag("OP_VelocityTypes", 6),
    Flag("OP_Exten", 7),
    Flag("OP_Exten001", 8),
    POS_LEAF("ENUM_LOCAT_INFO_TYPE", "enLocationInfoType", CommIesReqLocat,
             locationInformationType),
    IfFlag(0, POS_BRANCH("ST_TRIGGERED_RPTNG_CRTR", "TriggeredRptng", CommIesReqLocat,
                         triggeredReporting, DumpRows<kTriggeredRptng>)),
    IfFlag(1, POS_BRANCH("ST_PERIOD_RPTNG_CRTR", "PeriodRptng", CommIesReqLocat,
                         periodicalReporting, DumpRows<kPeriodRptng>)),
    IfFlag(2, POS_LEAF("ENUM_ADD_INFO", "enAddInfo", CommIesReqLocat, additionalInformation)),
    IfFlag(3, POS_BRANCH("ST_QO_S", "Qos", CommIesReqLocat, qos, DumpRows<kQos>)),
    IfFlag(4, POS_LEAF("ENUM_ENVIRO", "enEnviro", CommIesReqLocat, environment)),
    IfFlag(5, POS_BRANCH("ST_LOCAT_COORDINATE_TYPES", "LocationCoordinateTypes", CommIesReqLocat,
                         locationCoordinateTypes, DumpRows<kLocatCoordinateTypes>)),
    IfFlag(6, POS_BRANCH("ST_VELOCITY_TYPES", "VelocityTypes", CommIesReqLocat, velocityTypes,
                         DumpRows<kVelocityTypes>)),
    IfFlag(7, POS_BRANCH("ST_COMM_IES_REQ_LOCAT_INFO_SEQ1", "Exten", CommIesReqLocat, group1,
                         DumpRows<kCommIesReqLocatInfoSeq1>)),
    // The second group's branch is named after its flag, as the viewer has always shown it.
    IfFlag(8, POS_BRANCH("ST_COMM_IES_REQ_LOCAT_INFO_SEQ2", "OP_Exten001", CommIesReqLocat, group2,
                         DumpCommIesReqAssistDataSeq1)),
};

using OtdoaReqLocatSeq1 = ST_OTDOA_REQUESTLOCATIONINFORMATION_GROUP1;
// The third argument of Flag sets the type text of the presence leaf to UINT8 in place of the
// default. It concerns the text alone: the numbers 0 and 1 still have to match the IfFlag rows
// below.
constexpr Row kOtdoaReqLocatInfoSeq1[] = {
    Flag("OP_MultipathRstdR14", 0, "UINT8"),
    Flag("OP_MaxNoOfRstDmeasR14", 1, "UINT8"),
    IfFlag(0, POS_LEAF("ENUM_OTDOA_REQ_LOCAT_INFO_ENUM2", "enMultipathRstdR14", OtdoaReqLocatSeq1,
                       multipathRSTD_r14)),
    IfFlag(1, POS_LEAF("UINT8", "ucMaxNoOfRstDmeasR14", OtdoaReqLocatSeq1, maxNoOfRSTDmeas_r14)),
};

// The assistance-availability bit is mandatory and does not depend on the extension. With flag 0
// clear the output is OP_Exten and bAssistAvailability.
constexpr Row kOtdoaReqLocatInfo[] = {
    Flag("OP_Exten", 0),
    POS_LEAF("BOOL_TYPE", "bAssistAvailability", ST_OTDOA_REQUESTLOCATIONINFORMATION,
             assistanceAvailability),
    IfFlag(0,
           POS_BRANCH("ST_OTDOA_REQ_LOCAT_INFO_SEQ1", "Exten", ST_OTDOA_REQUESTLOCATIONINFORMATION,
                      group1, DumpRows<kOtdoaReqLocatInfoSeq1>)),
};

// RequestedMeasurements, BIT STRING (SIZE (1..8)): the bit count, then the byte holding them.
using RequestedMeas = POS_MEMBER_TYPE(ST_ECID_REQUESTLOCATIONINFORMATION, requestedMeasurements);
// The byte is shown whole, and n tells how many of its bits belong to the string. With n equal to
// 3, the other five bits carry no request and should not be read as refused measurements.
constexpr Row kRequestedMeas[] = {
    POS_LEAF("UINT32", "n", RequestedMeas, ulCnt),
    POS_LEAF("UINT8", "ucRequestedMeas", RequestedMeas, ulValue),
};
// The measurement bits are the only content and are mandatory, so there is no flag here. The extra
// branch keeps the count and the byte together under "RequestedMeas".
constexpr Row kEcidReqLocatInfo[] = {
    POS_BRANCH("ST_ECID_REQ_LOCAT_INFO_BIT1", "RequestedMeas", ST_ECID_REQUESTLOCATIONINFORMATION,
               requestedMeasurements, DumpRows<kRequestedMeas>),
};

using ReqLocatR9 = ST_REQUESTLOCATIONINFORMATION_R9_IES;
// The flag order matches kReqCapabR9, but OTDOA and ECID have content in this message and get full
// branches in place of a byte. A-GNSS and EPDU remain placeholders, which show that the member was
// sent but not what it holds.
constexpr Row kReqLocatInfoR9[] = {
    Flag("OP_CommIesReqLocatInfo", 0),
    Flag("OP_AGnssReqLocatInfo", 1),
    Flag("OP_OtdoaReqLocatInfo", 2),
    Flag("OP_EcidReqLocatInfo", 3),
    Flag("OP_EpduReqLocatInfo", 4),
    IfFlag(0, POS_BRANCH("ST_COMM_IES_REQ_LOCAT_INFO", "CommIesReqLocatInfo", ReqLocatR9,
                         commonIEsRequestLocationInformation, DumpRows<kCommIesReqLocatInfo>)),
    IfFlag(1, POS_BYTE("NULL_TYPE", "AGnssReqLocatInfo", ReqLocatR9,
                       a_gnss_RequestLocationInformation)),
    IfFlag(2, POS_BRANCH("ST_OTDOA_REQ_LOCAT_INFO", "OtdoaReqLocatInfo", ReqLocatR9,
                         otdoa_RequestLocationInformation, DumpRows<kOtdoaReqLocatInfo>)),
    IfFlag(3, POS_BRANCH("ST_ECID_REQ_LOCAT_INFO", "EcidReqLocatInfo", ReqLocatR9,
                         ecid_RequestLocationInformation, DumpRows<kEcidReqLocatInfo>)),
    IfFlag(4,
           POS_BYTE("NULL_TYPE", "EpduReqLocatInfo", ReqLocatR9, epdu_RequestLocationInformation)),
};

using ReqLocatC1 = ST_REQUESTLOCATIONINFORMATION_CRITICALEXTENSIONS_C1;
// The alias ReqLocatC1 must be the c1 struct of this same message, since the macro looks up
// u.requestLocationInformation_r9 and the three spares in it.
POS_C1_CHOICE(kReqLocatInfoCho2, ReqLocatC1, "ST_REQ_LOCAT_INFO_R9_IES", "ReqLocatInfoR9",
              requestLocationInformation_r9, kReqLocatInfoR9);

using ReqLocatExt = ST_REQUESTLOCATIONINFORMATION_CRITICALEXTENSIONS;
// The future alternative has the type text NULL_SEQ here and UINT8 in the capability request, so
// the two tables are not interchangeable even though their alternatives match.
constexpr Row kReqLocatInfoCho1[] = {
    Choice(),
    IfChoice(0, POS_BRANCH("ST_REQ_LOCAT_INFO_CHO2", "C1", ReqLocatExt, u.c1,
                           DumpRows<kReqLocatInfoCho2>)),
    IfChoice(1, POS_BYTE("NULL_SEQ", "CrtclExtensFuture", ReqLocatExt, u.criticalExtensionsFuture)),
};

// The branch starts at the criticalExtensions member, so kReqLocatInfoCho1 gets the address of the
// choice and not that of the message.
constexpr Row kReqLocatInfo[] = {
    POS_BRANCH("ST_REQ_LOCAT_INFO_CHO1", "CrtclExtens", ST_REQUESTLOCATIONINFORMATION,
               criticalExtensions, DumpRows<kReqLocatInfoCho1>),
};

// ---- Abort and Error

constexpr Row kCommIesAbort[] = {
    POS_LEAF("ENUM_COMM_IES_ABORT_ENUM1", "enAbortCause", ST_COMMONIESABORT, abortCause),
};

// Both members are optional, so an abort without a cause is valid and shows two presence leaves.
// The EPDU list goes through kEpduSeq and its limit: 16 elements are listed, while a count of 17
// leaves "EpduAbort" without count and elements.
constexpr Row kAbortR9[] = {
    Flag("OP_CommIesAbort", 0),
    Flag("OP_EpduAbort", 1),
    IfFlag(0, POS_BRANCH("ST_COMM_IES_ABORT", "CommIesAbort", ST_ABORT_R9_IES, commonIEsAbort,
                         DumpRows<kCommIesAbort>)),
    IfFlag(1,
           POS_BRANCH("ST_EPDU_SEQ", "EpduAbort", ST_ABORT_R9_IES, epdu_Abort, DumpRows<kEpduSeq>)),
};

// Abort has the same c1 alternatives as the two requests, so the macro serves it as well. The
// error message has no c1 level and is written out by hand further down.
POS_C1_CHOICE(kAbortCho2, ST_ABORT_CRITICALEXTENSIONS_C1, "ST_ABORT_R9_IES", "AbortR9", abort_r9,
              kAbortR9);

// The ordinal decides which union member is valid: 0 continues to the c1 table and 1 shows a
// single byte. An ordinal outside these two matches no row, which leaves the choice leaf by
// itself.
constexpr Row kAbortCho1[] = {
    Choice(),
    IfChoice(0, POS_BRANCH("ST_ABORT_CHO2", "C1", ST_ABORT_CRITICALEXTENSIONS, u.c1,
                           DumpRows<kAbortCho2>)),
    IfChoice(1, POS_BYTE("NULL_SEQ", "CrtclExtensFuture", ST_ABORT_CRITICALEXTENSIONS,
                         u.criticalExtensionsFuture)),
};

// An abort thus has three levels before its content: "CrtclExtens", "C1" and "AbortR9". The error
// message reaches its release-9 content in one step.
constexpr Row kAbort[] = {
    POS_BRANCH("ST_ABORT_CHO1", "CrtclExtens", ST_ABORT, criticalExtensions, DumpRows<kAbortCho1>),
};

// Abort and error causes are different enumerations, so the same number means different things in
// each. The type text has to stay distinct from the one in kCommIesAbort.
constexpr Row kCommIesErr[] = {
    POS_LEAF("ENUM_COMM_IES_ERR_ENUM1", "enErrCause", ST_COMMONIESERROR, errorCause),
};

// Both presence leaves have the type text UINT8, unlike those of the otherwise parallel kAbortR9.
// The EPDU list shares kEpduSeq with the abort, so a change to its limit or texts shows in both
// messages.
constexpr Row kErrR9[] = {
    Flag("OP_CommIesErr", 0, "UINT8"),
    Flag("OP_EpduErr", 1, "UINT8"),
    IfFlag(0, POS_BRANCH("ST_COMM_IES_ERR", "CommIesErr", ST_ERROR_R9_IES, commonIEsError,
                         DumpRows<kCommIesErr>)),
    IfFlag(1,
           POS_BRANCH("ST_EPDU_SEQ", "EpduErr", ST_ERROR_R9_IES, epdu_Error, DumpRows<kEpduSeq>)),
};

// The Error message is itself its critical-extensions choice.
constexpr Row kErr[] = {
    Choice(),
    IfChoice(0, POS_BRANCH("ST_ERR_R9_IES", "ErrR9", ST_ERROR, u.error_r9, DumpRows<kErrR9>)),
    IfChoice(1, POS_BYTE("NULL_SEQ", "CrtclExtensFuture", ST_ERROR, u.criticalExtensionsFuture)),
};

// ---- Header and body

using BodyC1 = ST_LPP_MESSAGEBODY_C1;
// Ordinals 8 to 15 (spares) show the ordinal alone.
constexpr Row kLppMsgBodyCho1[] = {
    Choice(),
    IfChoice(0, POS_BRANCH("ST_REQ_CAPAB", "ReqCapab", BodyC1, u.requestCapabilities,
                           DumpRows<kReqCapab>)),
    IfChoice(1, POS_BYTE("NULL_TYPE", "ProvideCapab", BodyC1, u.provideCapabilities)),
    IfChoice(2, POS_BYTE("NULL_TYPE", "ReqAssistData", BodyC1, u.requestAssistanceData)),
    IfChoice(3, POS_BYTE("NULL_TYPE", "ProvideAssistData", BodyC1, u.provideAssistanceData)),
    IfChoice(4, POS_BRANCH("ST_REQ_LOCAT_INFO", "ReqLocatInfo", BodyC1,
                           u.requestLocationInformation, DumpRows<kReqLocatInfo>)),
    IfChoice(5, POS_BYTE("NULL_TYPE", "ProvideLocatInfo", BodyC1, u.provideLocationInformation)),
    IfChoice(6, POS_BRANCH("ST_ABORT", "Abort", BodyC1, u.abort, DumpRows<kAbort>)),
    IfChoice(7, POS_BRANCH("ST_ERR", "Err", BodyC1, u.error, DumpRows<kErr>)),
};

// This is the outer of the two body choices. Ordinal 0 opens the table of message types, where a
// second ordinal picks the type: 0 and then 6 is an abort. Ordinal 1 ends in one byte.
constexpr Row kLppMsgBody[] = {
    Choice(),
    IfChoice(0, POS_BRANCH("ST_LPP_MSG_BODY_CHO1", "C1", ST_LPP_MESSAGEBODY, u.c1,
                           DumpRows<kLppMsgBodyCho1>)),
    IfChoice(1, POS_BYTE("NULL_SEQ", "MsgClassExten", ST_LPP_MESSAGEBODY, u.messageClassExtension)),
};

// Number and initiator belong together: both ends number their own transactions, so the same
// number can occur once for each initiator.
constexpr Row kLppTransId[] = {
    POS_LEAF("ENUM_INITIATOR", "enInitiator", ST_LPP_TRANSACTIONID, initiator),
    POS_LEAF("UINT8", "ucTransactionNum", ST_LPP_TRANSACTIONID, transactionNumber),
};

// The presence leaf has the type text UINT8 here, while its counterpart in the pointer-linked form
// keeps the default. The request bit is shown in either case, the indicator only when flag 0 is
// set.
constexpr Row kAcknowledgement[] = {
    Flag("OP_AckInd", 0, "UINT8"),
    POS_LEAF("BOOL_TYPE", "bAckRequested", ST_ACKNOWLEDGEMENT, ackRequested),
    IfFlag(0, POS_LEAF("UINT8", "ucAckInd", ST_ACKNOWLEDGEMENT, ackIndicator)),
};

// The body can be absent, as in a message that merely acknowledges; with only flag 2 set, the
// output is the four presence leaves, "bEndTrans" and "Acknowledgement". Sequence number and
// acknowledgement have separate flags, so one does not imply the other. The flag numbers and row
// order match kLppMsgDyn, but the members are inline, so the tables cannot be exchanged.
constexpr Row kLppMsg[] = {
    Flag("OP_TransactionId", 0),
    Flag("OP_SequenceNum", 1),
    Flag("OP_Acknowledgement", 2),
    Flag("OP_LppMsgBody", 3),
    IfFlag(0, POS_BRANCH("ST_LPP_TRANS_ID", "TransactionId", ST_LPP_MESSAGE, transactionID,
                         DumpRows<kLppTransId>)),
    POS_LEAF("UINT8", "bEndTrans", ST_LPP_MESSAGE, endTransaction),
    IfFlag(1, POS_LEAF("UINT8", "ucSequenceNum", ST_LPP_MESSAGE, sequenceNumber)),
    IfFlag(2, POS_BRANCH("ST_ACKNOWLEDGEMENT", "Acknowledgement", ST_LPP_MESSAGE, acknowledgement,
                         DumpRows<kAcknowledgement>)),
    IfFlag(3, POS_BRANCH("ST_LPP_MSG_BODY", "LppMsgBody", ST_LPP_MESSAGE, lpp_MessageBody,
                         DumpRows<kLppMsgBody>)),
};

}  // namespace

// The data must start at an ST_LPP_MESSAGE, the embedded struct; the pointer-linked struct belongs
// to DumpLppMsgDyn. Nothing is returned: the top-level rows go into root.items and the deeper
// levels hang below them.
void DumpLppMsg(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // Only the top table is named here. The other tables are reached through the DumpRows arguments
  // inside it, so a new message type is connected in kLppMsgBodyCho1 and this call stays as it is.
  AddRows(root.items, data, kLppMsg, context);
}

}  // namespace qn::ethergram::positioning
