// The LCS argument and result trees. Every sub-structure lies inside its parent; enumerations
// are 32-bit ENUMB_ leaves; octet strings, bit strings, character strings and lists lie inside
// their structures with the capacities of their SIZE constraints. Tables are defined children
// first.
#include "ethergram/positioning/lcs_dumpers.h"

#include <array>

#include "ethergram/positioning/positioning_rows.h"
#include "sigunpack/lcs_structures.h"

namespace qn::ethergram::positioning {
namespace {

using namespace sigunpack;  // the STB_ structure names

// ---- Octet strings: a counted string shows "n" and its first n octets, a fixed one all.

template <typename Octets>
constexpr Row CountedOctets(std::string_view type, std::string_view name) {
  // Serves any structure with members ulLen and aucValue. The octets are plain values, so no
  // element dumper is passed. The capacity in the type text is only a label: kAreaId passes a bare
  // "UINT8" through the same helper, so a changed array size has to be repeated in the text by
  // hand.
  return POS_ARRAY(kCountedBytes, type, name, Octets, ulLen, aucValue, "UINT8", nullptr);
}
// For structures that carry no length: no count member is named, and the structure is passed as a
// whole. A string whose length can vary belongs in CountedOctets, or its unused octets would show
// as well.
template <typename Octets>
constexpr Row FixedOctets(std::string_view type, std::string_view name) {
  return ListRow<Octets>(Form::kByteArray, type, name, 0, 0, "UINT8", nullptr);
}

// Shared by the external address of a client and the MLC number of the MO-LR argument, so both
// show their octets under the name aucExternalAddress.
constexpr Row kIsdnAddressString[] = {
    CountedOctets<STB_ISDN_ADDRESS_STRING>("UINT8[9]", "aucExternalAddress")};
constexpr Row kGpsAssistData[] = {
    CountedOctets<STB_GPS_ASSIST_DATA>("UINT8[38]", "aucGpsAssistData")};
// The leaf name speaks of one use, but four operation tables reach this one: MO-LR argument and
// result, cancellation and periodic invoke.
constexpr Row kGsnAddress[] = {CountedOctets<STB_GSN_ADDRESS>("UINT8[17]", "aucHGmlcAddress")};
// Used for the location estimate of both the MO-LR argument and its result; a change here alters
// both trees.
constexpr Row kExtGeographicalInfo[] = {
    CountedOctets<STB_EXT_GEOGRAPHICAL_INFO>("UINT8[20]", "aucLocationEstimat")};
constexpr Row kVelocityEstimat[] = {
    CountedOctets<STB_VELOCITY_ESTIMAT>("UINT8[7]", "aucVelocityEstimat")};
constexpr Row kGanssAssistData[] = {
    CountedOctets<STB_GANSS_ASSIST_DATA>("UINT8[40]", "aucGanssAssistData")};
constexpr Row kAddGeographicalInfo[] = {
    CountedOctets<STB_ADD_GEOGRAPHICAL_INFO>("UINT8[91]", "aucAddLocatEstimat")};
// The area identity's array branch has always carried its capacity in the name instead.
constexpr Row kAreaId[] = {CountedOctets<STB_MAP_SS_DataTypes_AREA_ID>("UINT8", "aucAreaId[7]")};
// A reference number is a single octet but still shows as an array branch, because it is a
// structure of its own in each operation that holds it.
constexpr Row kRefNum[] = {FixedOctets<STB_LCS_REF_NUM>("UINT8[1]", "aucRefNum")};
constexpr Row kHoriAccur[] = {FixedOctets<STB_HORIZONTAL_ACCUR>("UINT8[1]", "aucHoriAccur")};
constexpr Row kVerticalAccur[] = {FixedOctets<STB_VERTICAL_ACCUR>("UINT8[1]", "aucVerticalAccur")};
constexpr Row kDecipheringKeys[] = {
    FixedOctets<STB_DECIPHERING_KEYS>("UINT8[15]", "aucDecipheringKeys")};
// The three octets are shown as they lie in the structure; nothing here splits them into digits.
constexpr Row kPlmnId[] = {FixedOctets<STB_PLMN_ID>("UINT8[3]", "aucPlmnId")};

// ---- Bit strings of up to 32 bits: the bit count, then the bits as a number.

template <typename Bits>
constexpr std::array<Row, 2> BitsRows(std::string_view type, std::string_view name) {
  // Two independent leaves: the count does not mask or shorten the value, so a string with ulLen 5
  // and value 16 reads n = 5 and then 16. The rows come back in a std::array because a function
  // cannot return a plain array.
  return {POS_LEAF("UINT32", "n", Bits, ulLen), POS_LEAF(type, name, Bits, value)};
}
// These tables are std::array objects and not Row arrays like the others, yet they are handed to
// DumpRows in the same way.
constexpr auto kSupptGadShapes = BitsRows<STB_SUPPT_GAD_SHAPES>("UINT16", "usSupptGadShapes");
// Reached both through kLocatType, where a flag guards it, and through kAreaEvtRptng, where it is
// unconditional.
constexpr auto kDeferredLocatEvtType =
    BitsRows<STB_DEFERRED_LOCAT_EVT_TYPE>("UINT16", "usDeferredLocatEvtType");
constexpr auto kDeferredLocatExt = BitsRows<STB_DEFERRED_LOCAT_EXT>("UINT16", "usDeferredLocatExt");
// The one bit string here labelled as 32 bits wide. It serves the MO-LR argument and both event
// reports.
constexpr auto kLocatInfo = BitsRows<STB_LOCAT_INFO>("UINT32", "ulLocationInfo");

// ---- Character strings: the text while its length is below the capacity, no "n" leaf.

template <typename Text>
constexpr Row TextRow(std::string_view name) {
  // A length equal to the capacity already counts as too long, so a completely filled array shows
  // no text. Unlike the octet strings, the length has no leaf of its own, so the tree does not
  // give it away.
  return POS_ARRAY(kText, "UINT8", name, Text, ulLen, aucValue, "", nullptr);
}
// These three tables differ just in structure and leaf name; a further character string needs one
// such line and a branch in its parent.
constexpr Row kNameString[] = {TextRow<STB_NAME_STRING>("aucNameString")};
constexpr Row kRequestorIdString[] = {TextRow<STB_REQUESTOR_ID_STRING>("aucRequestorIdString")};
constexpr Row kLcsCodewordString[] = {TextRow<STB_LCS_CODEWORD_STRING>("aucLcsCodewordString")};

// ---- Lists

constexpr Row kPosProtPdu[] = {
    WithCountName("n", POS_OCTETS(kOctets, "UINT8", "*pucSTB_POS_PROT_PDU", STB_POS_PROT_PDU, ulLen,
                                  pucValue)),
};
// Each PDU is walked with kPosProtPdu, which therefore has to be declared first: a table used as a
// template argument of DumpRows must already be known. The 3 in the name is text and has to follow
// the array size by hand.
constexpr Row kMultiplePosProtPdus[] = {
    POS_ARRAY(kCountedStructs, "STB_POS_PROT_PDU", "aPosProtPdu[3]", STB_MULTIPLE_POS_PROT_PD_US,
              ulCnt, astPdu, "", DumpRows<kPosProtPdu>),
};
// Private extensions are one placeholder byte each.
constexpr Row kPrivateExtenList[] = {
    POS_ARRAY(kCountedBytesAsElements, "STB_PRIVATE_EXTEN", "aPrivateExten", STB_PRIVATE_EXTEN_LIST,
              ulCnt, astPrivateExten, "", nullptr),
};

// ---- Sub-structures

constexpr Row kExtenContain[] = {
    Flag("OP_PrivateExtenList", 0),
    Flag("OP_PcsExtens", 1),
    // The PCS extensions' placeholder byte shows only through its flag.
    IfFlag(0, POS_BRANCH("STB_PRIVATE_EXTEN_LIST", "PrivateExtenList", STB_EXTEN_CONTAIN,
                         PrivateExtenList, DumpRows<kPrivateExtenList>)),
};

// The category is mandatory within this structure; whether the structure shows at all is decided
// by flag 3 of kLcsQos.
constexpr Row kRspTime[] = {
    POS_LEAF("ENUMB_RSP_TIME_CATEGORY", "enResponseTimeCategory", STB_RSP_TIME,
             enResponseTimeCategory),
};

// The number in Flag and the number in IfFlag form a pair: flag 2 announces VerticalAccur, and the
// row under IfFlag(2) shows it. Numbers belong to one structure, so flag 0 inside ExtenContain has
// nothing to do with flag 0 here. The two NULL_TYPE members carry no value beyond being present.
// The table serves both LcsQoS of the MO-LR argument and QoS of the periodic invoke.
constexpr Row kLcsQos[] = {
    Flag("OP_HoriAccur", 0),
    Flag("OP_VerticalCoordinateReq", 1),
    Flag("OP_VerticalAccur", 2),
    Flag("OP_ResponseTime", 3),
    Flag("OP_ExtenContain", 4),
    Flag("OP_VelocityReq", 5),
    IfFlag(0, POS_BRANCH("STB_HORIZONTAL_ACCUR", "HoriAccur", STB_LCS_QO_S, HoriAccur,
                         DumpRows<kHoriAccur>)),
    IfFlag(1, POS_BYTE("NULL_TYPE", "VerticalCoordinateReq", STB_LCS_QO_S, VerticalCoordinateReq)),
    IfFlag(2, POS_BRANCH("STB_VERTICAL_ACCUR", "VerticalAccur", STB_LCS_QO_S, VerticalAccur,
                         DumpRows<kVerticalAccur>)),
    IfFlag(3, POS_BRANCH("STB_RSP_TIME", "ResponseTime", STB_LCS_QO_S, ResponseTime,
                         DumpRows<kRspTime>)),
    IfFlag(4, POS_BRANCH("STB_EXTEN_CONTAIN", "ExtenContain", STB_LCS_QO_S, ExtenContain,
                         DumpRows<kExtenContain>)),
    IfFlag(5, POS_BYTE("NULL_TYPE", "VelocityReq", STB_LCS_QO_S, VelocityReq)),
};

// Both members are optional, so a client id with neither flag set shows its two flag rows and
// nothing else.
constexpr Row kLcsClientExternalId[] = {
    Flag("OP_ExternalAddress", 0),
    Flag("OP_ExtenContain", 1),
    IfFlag(0, POS_BRANCH("STB_ISDN_ADDRESS_STRING", "ExternalAddress", STB_LCS_CLIENT_EXTERNAL_ID,
                         ExternalAddress, DumpRows<kIsdnAddressString>)),
    IfFlag(1, POS_BRANCH("STB_EXTEN_CONTAIN", "ExtenContain", STB_LCS_CLIENT_EXTERNAL_ID,
                         ExtenContain, DumpRows<kExtenContain>)),
};

// Shows the usual order of these tables: flag rows, then members that are present in any case,
// then guarded ones. The event type depends on its flag alone; the estimate type is not consulted.
constexpr Row kLocatType[] = {
    Flag("OP_DeferredLocatEvtType", 0),
    POS_LEAF("ENUMB_LOCAT_ESTIMAT_TYPE", "enLocationEstimatType", STB_LOCAT_TYPE,
             enLocationEstimatType),
    IfFlag(0, POS_BRANCH("STB_DEFERRED_LOCAT_EVT_TYPE", "DeferredLocatEvtType", STB_LOCAT_TYPE,
                         DeferredLocatEvtType, DumpRows<kDeferredLocatEvtType>)),
};

// Used in two places: directly under the MO-LR argument, and one level deeper through
// kPeriodLocat. Both leaves are shown as plain numbers without a unit.
constexpr Row kPeriodLdrInfo[] = {
    POS_LEAF("UINT32", "ulRptngAmount", STB_PERIOD_LDR_INFO, ulRptngAmount),
    POS_LEAF("UINT32", "ulRptngInterval", STB_PERIOD_LDR_INFO, ulRptngInterval),
};

// The structure wraps a single member. The wrapper is kept as a level of its own, so the amount
// and interval stand under PeriodLocat and then PeriodLdrInfo.
constexpr Row kPeriodLocat[] = {
    POS_BRANCH("STB_PERIOD_LDR_INFO", "PeriodLdrInfo", STB_PERIOD_LOCAT, PeriodLdrInfo,
               DumpRows<kPeriodLdrInfo>),
};

// PlmnId has no flag and shows for every list entry, while the technology and the periodic
// location support each depend on their own flag in that same entry.
constexpr Row kRptngPlmn[] = {
    Flag("OP_RanTechnology", 0),
    Flag("OP_RanPeriodLocatSuppt", 1),
    POS_BRANCH("STB_PLMN_ID", "PlmnId", STB_RPTNG_PLMN, PlmnId, DumpRows<kPlmnId>),
    IfFlag(0, POS_LEAF("ENUMB_RAN_TECHNOLOGY", "enRanTechnology", STB_RPTNG_PLMN, enRanTechnology)),
    IfFlag(1, POS_BYTE("NULL_TYPE", "RanPeriodLocatSuppt", STB_RPTNG_PLMN, RanPeriodLocatSuppt)),
};

// ulCnt says how many entries are in use. Each is walked with its own flags, so neighbouring
// entries can show different members.
constexpr Row kPlmnList[] = {
    POS_ARRAY(kCountedStructs, "STB_RPTNG_PLMN", "aRptngPlmn[20]", STB_PLMN_LIST, ulCnt,
              astRptngPlmn, "", DumpRows<kRptngPlmn>),
};

// PlmnListPrioritized says something by its presence alone, so the list below is walked in the
// same way whether or not its flag is set.
constexpr Row kRptngPlmnList[] = {
    Flag("OP_PlmnListPrioritized", 0),
    IfFlag(0,
           POS_BYTE("NULL_TYPE", "PlmnListPrioritized", STB_RPTNG_PLMN_LIST, PlmnListPrioritized)),
    POS_BRANCH("STB_PLMN_LIST", "PlmnList", STB_RPTNG_PLMN_LIST, PlmnList, DumpRows<kPlmnList>),
};

// The format indicator is optional and does not influence the name: the string goes through the
// same text row whatever the format is.
constexpr Row kLcsClientName[] = {
    Flag("OP_LcsFormatInd", 0),
    POS_BRANCH("STB_NAME_STRING", "NameString", STB_LCS_CLIENT_NAME, NameString,
               DumpRows<kNameString>),
    IfFlag(0,
           POS_LEAF("ENUMB_LCS_FORMAT_IND", "enLcsFormatInd", STB_LCS_CLIENT_NAME, enLcsFormatInd)),
};

// Parallel to kLcsClientName but with its own structure and string type. The rows name the
// structure they read from, so one table cannot stand in for the other even though flag and format
// leaf are alike.
constexpr Row kLcsRequestorId[] = {
    Flag("OP_LcsFormatInd", 0),
    POS_BRANCH("STB_REQUESTOR_ID_STRING", "RequestorIdString", STB_LCS_REQUESTOR_ID,
               RequestorIdString, DumpRows<kRequestorIdString>),
    IfFlag(0, POS_LEAF("ENUMB_LCS_FORMAT_IND", "enLcsFormatInd", STB_LCS_REQUESTOR_ID,
                       enLcsFormatInd)),
};

// No format indicator here, so there is no flag row and the branch is unconditional.
constexpr Row kLcsCodeword[] = {
    POS_BRANCH("STB_LCS_CODEWORD_STRING", "LcsCodewordString", STB_LCS_CODEWORD, LcsCodewordString,
               DumpRows<kLcsCodewordString>),
};

// The area type does not select how the id is read: the id shows as counted octets for every type,
// and the reader has to combine the two.
constexpr Row kArea[] = {
    POS_LEAF("ENUMB_MAP_SS_DataTypes_AREA_TYPE", "enAreaType", STB_MAP_SS_DataTypes_AREA,
             enAreaType),
    POS_BRANCH("STB_MAP_SS_DataTypes_AREA_ID", "AreaId", STB_MAP_SS_DataTypes_AREA, AreaId,
               DumpRows<kAreaId>),
};

// The longest list in these tables by its label. For one area the path runs from AreaEvtRptng
// through AreaList and the list element to AreaId and its octets.
constexpr Row kAreaList[] = {
    POS_ARRAY(kCountedStructs, "STB_MAP_SS_DataTypes_AREA", "aMapSsDataTypesArea[250]",
              STB_MAP_SS_DataTypes_AREA_LIST, ulCnt, astArea, "", DumpRows<kArea>),
};

// The flags and the members after the first ones, alike in area and motion event reporting.
#define POS_EVENT_REPORTING_FLAGS                                                      \
  Flag("OP_OccurrenceInfo", 0), Flag("OP_IntervalTime", 1), Flag("OP_MaxInterval", 2), \
      Flag("OP_SamplingInterval", 3), Flag("OP_Dur", 4), Flag("OP_LocationInfo", 5)
// The numbers 0 to 5 must stay in step with the flags macro above, as a shift in one of them would
// show members under the wrong flag. The structure is a parameter because the same members lie in
// two different structures. Neither macro ends in a comma, so the table that uses it supplies one.
#define POS_EVENT_REPORTING_TAIL(st)                                                 \
  IfFlag(0, POS_LEAF("ENUMB_OCCUR_INFO", "enOccurrenceInfo", st, enOccurrenceInfo)), \
      IfFlag(1, POS_LEAF("UINT16", "usIntervalTime", st, usIntervalTime)),           \
      IfFlag(2, POS_LEAF("UINT32", "ulMaxInterval", st, ulMaxInterval)),             \
      IfFlag(3, POS_LEAF("UINT16", "usSamplingInterval", st, usSamplingInterval)),   \
      IfFlag(4, POS_LEAF("UINT32", "ulDur", st, ulDur)),                             \
      IfFlag(5,                                                                      \
             POS_BRANCH("STB_LOCAT_INFO", "LocationInfo", st, LocationInfo, DumpRows<kLocatInfo>))

// The macros stand around the two members of its own, giving 6 flag rows, 2 unconditional branches
// and 6 guarded rows. Moving the tail before them would change the order of the table without any
// compile error.
constexpr Row kAreaEvtRptng[] = {
    POS_EVENT_REPORTING_FLAGS,
    POS_BRANCH("STB_DEFERRED_LOCAT_EVT_TYPE", "DeferredLocatEvtType", STB_AREA_EVT_RPTNG,
               DeferredLocatEvtType, DumpRows<kDeferredLocatEvtType>),
    POS_BRANCH("STB_MAP_SS_DataTypes_AREA_LIST", "AreaList", STB_AREA_EVT_RPTNG, AreaList,
               DumpRows<kAreaList>),
    POS_EVENT_REPORTING_TAIL(STB_AREA_EVT_RPTNG),
};

// Same frame as the area report with one unconditional leaf, the linear distance, in place of
// event type and area list: 6 + 1 + 6 rows.
constexpr Row kMotionEvtRptng[] = {
    POS_EVENT_REPORTING_FLAGS,
    POS_LEAF("UINT16", "usLinearDistance", STB_MOTION_EVT_RPTNG, usLinearDistance),
    POS_EVENT_REPORTING_TAIL(STB_MOTION_EVT_RPTNG),
};

// ---- The operations

using MolrArg = STB_LCS_MOLR_ARG;
// Flags 0 to 21 come first, and the guarded rows follow in the same order; for example, flag 13 is
// OP_RefNum and IfFlag(13) shows RefNum. Only enMolrType has no flag. A new optional member needs
// both rows with the same number, since the compiler does not compare the flag's name with the
// member it guards. Members that say something just by being present, such as PseudonymInd at 9
// and MoLrShortCircuit at 18, use the byte row with NULL_TYPE.
constexpr Row kLcsMolrArg[] = {
    Flag("OP_LocationMethod", 0),
    Flag("OP_LcsQoS", 1),
    Flag("OP_LcsClientExternalId", 2),
    Flag("OP_MlcNum", 3),
    Flag("OP_GpsAssistData", 4),
    Flag("OP_SupptGadShapes", 5),
    Flag("OP_LcsServTypeId", 6),
    Flag("OP_AgeOfLocatInfo", 7),
    Flag("OP_LocationType", 8),
    Flag("OP_PseudonymInd", 9),
    Flag("OP_HGmlcAddress", 10),
    Flag("OP_LocationEstimat", 11),
    Flag("OP_VelocityEstimat", 12),
    Flag("OP_RefNum", 13),
    Flag("OP_PeriodLdrInfo", 14),
    Flag("OP_LocationUpdateReq", 15),
    Flag("OP_SequenceNum", 16),
    Flag("OP_TerminationCause", 17),
    Flag("OP_MoLrShortCircuit", 18),
    Flag("OP_GanssAssistData", 19),
    Flag("OP_MultiplePosProtPdUs", 20),
    Flag("OP_LocationInfo", 21),
    POS_LEAF("ENUMB_MOLR_TYPE", "enMolrType", MolrArg, enMolrType),
    IfFlag(0, POS_LEAF("ENUMB_LOCAT_METHOD", "enLocationMethod", MolrArg, enLocationMethod)),
    IfFlag(1, POS_BRANCH("STB_LCS_QO_S", "LcsQoS", MolrArg, LcsQoS, DumpRows<kLcsQos>)),
    IfFlag(2, POS_BRANCH("STB_LCS_CLIENT_EXTERNAL_ID", "LcsClientExternalId", MolrArg,
                         LcsClientExternalId, DumpRows<kLcsClientExternalId>)),
    IfFlag(3, POS_BRANCH("STB_ISDN_ADDRESS_STRING", "MlcNum", MolrArg, MlcNum,
                         DumpRows<kIsdnAddressString>)),
    IfFlag(4, POS_BRANCH("STB_GPS_ASSIST_DATA", "GpsAssistData", MolrArg, GpsAssistData,
                         DumpRows<kGpsAssistData>)),
    IfFlag(5, POS_BRANCH("STB_SUPPT_GAD_SHAPES", "SupptGadShapes", MolrArg, SupptGadShapes,
                         DumpRows<kSupptGadShapes>)),
    IfFlag(6, POS_LEAF("UINT8", "ucLcsServTypeId", MolrArg, ucLcsServTypeId)),
    IfFlag(7, POS_LEAF("UINT16", "usAgeOfLocatInfo", MolrArg, usAgeOfLocatInfo)),
    IfFlag(8, POS_BRANCH("STB_LOCAT_TYPE", "LocationType", MolrArg, LocationType,
                         DumpRows<kLocatType>)),
    IfFlag(9, POS_BYTE("NULL_TYPE", "PseudonymInd", MolrArg, PseudonymInd)),
    IfFlag(10, POS_BRANCH("STB_GSN_ADDRESS", "HGmlcAddress", MolrArg, HGmlcAddress,
                          DumpRows<kGsnAddress>)),
    IfFlag(11, POS_BRANCH("STB_EXT_GEOGRAPHICAL_INFO", "LocationEstimat", MolrArg, LocationEstimat,
                          DumpRows<kExtGeographicalInfo>)),
    IfFlag(12, POS_BRANCH("STB_VELOCITY_ESTIMAT", "VelocityEstimat", MolrArg, VelocityEstimat,
                          DumpRows<kVelocityEstimat>)),
    IfFlag(13, POS_BRANCH("STB_LCS_REF_NUM", "RefNum", MolrArg, RefNum, DumpRows<kRefNum>)),
    IfFlag(14, POS_BRANCH("STB_PERIOD_LDR_INFO", "PeriodLdrInfo", MolrArg, PeriodLdrInfo,
                          DumpRows<kPeriodLdrInfo>)),
    IfFlag(15, POS_BYTE("NULL_TYPE", "LocationUpdateReq", MolrArg, LocationUpdateReq)),
    IfFlag(16, POS_LEAF("UINT32", "ulSequenceNum", MolrArg, ulSequenceNum)),
    IfFlag(17, POS_LEAF("ENUMB_MAP_SS_DataTypes_TERMINATION_CAUSE", "enTerminationCause", MolrArg,
                        enTerminationCause)),
    IfFlag(18, POS_BYTE("NULL_TYPE", "MoLrShortCircuit", MolrArg, MoLrShortCircuit)),
    IfFlag(19, POS_BRANCH("STB_GANSS_ASSIST_DATA", "GanssAssistData", MolrArg, GanssAssistData,
                          DumpRows<kGanssAssistData>)),
    IfFlag(20, POS_BRANCH("STB_MULTIPLE_POS_PROT_PD_US", "MultiplePosProtPdUs", MolrArg,
                          MultiplePosProtPdUs, DumpRows<kMultiplePosProtPdus>)),
    IfFlag(21, POS_BRANCH("STB_LOCAT_INFO", "LocationInfo", MolrArg, LocationInfo,
                          DumpRows<kLocatInfo>)),
};

using MolrRes = STB_LCS_MOLR_RES;
// No member is unconditional, so a result with no flag set shows its eight flag rows alone. The
// numbers are those of this structure and not of the argument: RefNum is 4 here and 13 there,
// HGmlcAddress 5 here and 10 there. Rows copied between the two tables must be renumbered.
constexpr Row kLcsMolrRes[] = {
    Flag("OP_LocationEstimat", 0),
    Flag("OP_DecipheringKeys", 1),
    Flag("OP_AddLocatEstimat", 2),
    Flag("OP_VelocityEstimat", 3),
    Flag("OP_RefNum", 4),
    Flag("OP_HGmlcAddress", 5),
    Flag("OP_MoLrShortCircuit", 6),
    Flag("OP_RptngPlmnList", 7),
    IfFlag(0, POS_BRANCH("STB_EXT_GEOGRAPHICAL_INFO", "LocationEstimat", MolrRes, LocationEstimat,
                         DumpRows<kExtGeographicalInfo>)),
    IfFlag(1, POS_BRANCH("STB_DECIPHERING_KEYS", "DecipheringKeys", MolrRes, DecipheringKeys,
                         DumpRows<kDecipheringKeys>)),
    IfFlag(2, POS_BRANCH("STB_ADD_GEOGRAPHICAL_INFO", "AddLocatEstimat", MolrRes, AddLocatEstimat,
                         DumpRows<kAddGeographicalInfo>)),
    IfFlag(3, POS_BRANCH("STB_VELOCITY_ESTIMAT", "VelocityEstimat", MolrRes, VelocityEstimat,
                         DumpRows<kVelocityEstimat>)),
    IfFlag(4, POS_BRANCH("STB_LCS_REF_NUM", "RefNum", MolrRes, RefNum, DumpRows<kRefNum>)),
    IfFlag(5, POS_BRANCH("STB_GSN_ADDRESS", "HGmlcAddress", MolrRes, HGmlcAddress,
                         DumpRows<kGsnAddress>)),
    IfFlag(6, POS_BYTE("NULL_TYPE", "MoLrShortCircuit", MolrRes, MoLrShortCircuit)),
    IfFlag(7, POS_BRANCH("STB_RPTNG_PLMN_LIST", "RptngPlmnList", MolrRes, RptngPlmnList,
                         DumpRows<kRptngPlmnList>)),
};

using NotificationArg = STB_LOCAT_NOTIFICATION_ARG;
// Notification type and location type are shown without a flag, while the six flags cover who asks
// and for which service. LocationType is a branch with a flag of its own inside, so its deferred
// event type can be missing although the branch is there. DeferredLocatExt at flag 5 is a separate
// bit string and does not depend on that inner flag.
constexpr Row kLocatNotificationArg[] = {
    Flag("OP_LcsClientExternalId", 0),
    Flag("OP_LcsClientName", 1),
    Flag("OP_LcsRequestorId", 2),
    Flag("OP_LcsCodeword", 3),
    Flag("OP_LcsServTypeId", 4),
    Flag("OP_DeferredLocatExt", 5),
    POS_LEAF("ENUMB_NOTIFICATION_TO_MS_USER", "enNotificationType", NotificationArg,
             enNotificationType),
    POS_BRANCH("STB_LOCAT_TYPE", "LocationType", NotificationArg, LocationType,
               DumpRows<kLocatType>),
    IfFlag(0, POS_BRANCH("STB_LCS_CLIENT_EXTERNAL_ID", "LcsClientExternalId", NotificationArg,
                         LcsClientExternalId, DumpRows<kLcsClientExternalId>)),
    IfFlag(1, POS_BRANCH("STB_LCS_CLIENT_NAME", "LcsClientName", NotificationArg, LcsClientName,
                         DumpRows<kLcsClientName>)),
    IfFlag(2, POS_BRANCH("STB_LCS_REQUESTOR_ID", "LcsRequestorId", NotificationArg, LcsRequestorId,
                         DumpRows<kLcsRequestorId>)),
    IfFlag(3, POS_BRANCH("STB_LCS_CODEWORD", "LcsCodeword", NotificationArg, LcsCodeword,
                         DumpRows<kLcsCodeword>)),
    IfFlag(4, POS_LEAF("UINT8", "ucLcsServTypeId", NotificationArg, ucLcsServTypeId)),
    IfFlag(5, POS_BRANCH("STB_DEFERRED_LOCAT_EXT", "DeferredLocatExt", NotificationArg,
                         DeferredLocatExt, DumpRows<kDeferredLocatExt>)),
};

// The single member is optional, so an answer without a verification response is a tree with just
// the flag row, not an empty one.
constexpr Row kLocatNotificationRes[] = {
    Flag("OP_VerificationRsp", 0),
    IfFlag(0, POS_LEAF("ENUMB_VERIF_RSP", "enVerificationRsp", STB_LOCAT_NOTIFICATION_RES,
                       enVerificationRsp)),
};

using CancellationArg = STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG;
// The reference number is shown in any case, and the address only under flag 0.
constexpr Row kLcsPeriodLocatCancellationArg[] = {
    Flag("OP_HGmlcAddress", 0),
    POS_BRANCH("STB_LCS_REF_NUM", "RefNum", CancellationArg, RefNum, DumpRows<kRefNum>),
    IfFlag(0, POS_BRANCH("STB_GSN_ADDRESS", "HGmlcAddress", CancellationArg, HGmlcAddress,
                         DumpRows<kGsnAddress>)),
};

using InvokeArg = STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG;
// Here both the reference number and the address are unconditional, unlike the cancellation above,
// where the address has a flag. The periodic, area and motion branches hang on separate flags 2, 3
// and 4; the table does not treat them as alternatives, so every one whose flag is set is shown.
constexpr Row kLcsPeriodTriggeredInvokeArg[] = {
    Flag("OP_QoS", 0),
    Flag("OP_RptngPlmnList", 1),
    Flag("OP_PeriodLocat", 2),
    Flag("OP_AreaEvtRptng", 3),
    Flag("OP_MotionEvtRptng", 4),
    POS_BRANCH("STB_LCS_REF_NUM", "RefNum", InvokeArg, RefNum, DumpRows<kRefNum>),
    POS_BRANCH("STB_GSN_ADDRESS", "HGmlcAddress", InvokeArg, HGmlcAddress, DumpRows<kGsnAddress>),
    IfFlag(0, POS_BRANCH("STB_LCS_QO_S", "QoS", InvokeArg, QoS, DumpRows<kLcsQos>)),
    IfFlag(1, POS_BRANCH("STB_RPTNG_PLMN_LIST", "RptngPlmnList", InvokeArg, RptngPlmnList,
                         DumpRows<kRptngPlmnList>)),
    IfFlag(2, POS_BRANCH("STB_PERIOD_LOCAT", "PeriodLocat", InvokeArg, PeriodLocat,
                         DumpRows<kPeriodLocat>)),
    IfFlag(3, POS_BRANCH("STB_AREA_EVT_RPTNG", "AreaEvtRptng", InvokeArg, AreaEvtRptng,
                         DumpRows<kAreaEvtRptng>)),
    IfFlag(4, POS_BRANCH("STB_MOTION_EVT_RPTNG", "MotionEvtRptng", InvokeArg, MotionEvtRptng,
                         DumpRows<kMotionEvtRptng>)),
};

}  // namespace

// The six entry points differ only in the table they name. The pointer is untyped, and the table
// alone decides how the bytes are read, so data must point to a decoded STB_LCS_MOLR_ARG and not
// to the encoded octets.
void DumpLcsMolrArgBer(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  DumpRootRows<kLcsMolrArg>(data, root, context);
}
// Expects a decoded STB_LCS_MOLR_RES. Argument and result number their flags differently, so
// choosing the wrong one of the pair gives a plausible looking tree with wrong members.
void DumpLcsMolrResBer(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  DumpRootRows<kLcsMolrRes>(data, root, context);
}
// Expects a decoded STB_LOCAT_NOTIFICATION_ARG; the rows are added to the root that the caller
// passes in.
void DumpLocatNotificationArgBer(const std::uint8_t* data, AirStructRoot& root,
                                 const DumpContext& context) {
  DumpRootRows<kLocatNotificationArg>(data, root, context);
}
// Expects a decoded STB_LOCAT_NOTIFICATION_RES, the smallest of the six structures by its table:
// one flag and one guarded leaf.
void DumpLocatNotificationResBer(const std::uint8_t* data, AirStructRoot& root,
                                 const DumpContext& context) {
  DumpRootRows<kLocatNotificationRes>(data, root, context);
}
// Expects a decoded STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG. Its table has no list, so the only
// counted data below it is the address string.
void DumpLcsPeriodLocatCancellationArgBer(const std::uint8_t* data, AirStructRoot& root,
                                          const DumpContext& context) {
  DumpRootRows<kLcsPeriodLocatCancellationArg>(data, root, context);
}
// Expects a decoded STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG. This tree can grow largest through its
// lists, with labels of 20 PLMNs and 250 areas, and those lie inside the structure, so the whole
// of it must stay readable during the call.
void DumpLcsPeriodTriggeredInvokeArgBer(const std::uint8_t* data, AirStructRoot& root,
                                        const DumpContext& context) {
  DumpRootRows<kLcsPeriodTriggeredInvokeArg>(data, root, context);
}

}  // namespace qn::ethergram::positioning
