// The LCS operation tables, written by hand from the operations' ASN.1 with their C layout
// taken from lcs_structures.h, so that sizes and offsets are those of this build. The tables
// leave out the mandatory dataCodingScheme [0] of LCSClientName, LCSRequestorID and
// LCSCodeword: the decoder passes over a member the tables do not know.
#include "sigunpack/lcs_tables.h"

#include <cstddef>
#include <iterator>

#include "sigunpack/lcs_structures.h"

namespace sigunpack {
namespace {

// The C size and offset of member `m` of structure `T`.
#define SLOT(T, m) sizeof(T::m), offsetof(T, m)

// Tag number 0 is in use, for instance on enMolrType, so the mark for a member without a context
// tag has to lie outside the tag numbers.
constexpr int kUntaggedMember = -1;

// All the helpers below build their rows here. What `sub_index` selects depends on the row: for
// heads and primitive members a record in the table of their kind, for a member made by Ref a
// position in kElements.
constexpr AsnBerElement Element(std::uint8_t kind, std::uint8_t by_pointer,
                                std::uint8_t self_contained, std::uint8_t role,
                                std::uint16_t sub_index, int tag, std::size_t size,
                                std::size_t offset) {
  const bool tagged = tag != kUntaggedMember;
  // The tag is cast only when there is one, so the -1 mark never turns into 255. The casts
  // themselves are needed because braces refuse to narrow a function parameter.
  return {kind,
          by_pointer,
          self_contained,
          role,
          sub_index,
          kNoIndex,
          tagged ? kTagClassContext : kTagClassUniversal,
          tagged ? static_cast<std::uint8_t>(tag) : kUntagged,
          static_cast<std::uint32_t>(size),
          static_cast<std::uint32_t>(offset)};
}

// Head of a SEQUENCE definition. `record` selects its row in kSequences and `size` covers the
// whole C structure. The member rows follow in kElements up to the End row.
constexpr AsnBerElement Sequence(std::uint16_t record, std::size_t size) {
  return Element(kAsnSequence, 1, 0, kRoleType, record, kUntaggedMember, size, 0);
}
// A SEQUENCE without members still takes one byte in C, such as ucPlaceholder, hence size 1. Its
// pointer flag is 0, and Ref arrives at the same 0 for a member of this size.
constexpr AsnBerElement EmptySequence(std::uint16_t record) {
  return Element(kAsnSequence, 0, 0, kRoleType, record, kUntaggedMember, 1, 0);
}
// For a list head the offset is that of the array inside the list structure, behind the count.
// Where the list lies in its parent is told by the Ref row that leads here.
constexpr AsnBerElement SequenceOf(std::uint16_t record, std::size_t size, std::size_t array) {
  return Element(kAsnSequenceOf, 1, 0, kRoleType, record, kUntaggedMember, size, array);
}
// A primitive member carrying its constraint record.
constexpr AsnBerElement Prim(AsnKind kind, AsnRole role, int tag, std::uint16_t record,
                             std::size_t size, std::size_t offset) {
  // Strings are flagged whatever their size, so the single octet of RefNum is flagged too. Ref
  // differs in that it goes by size.
  const bool by_pointer = kind == kAsnOctetString || kind == kAsnBitString;
  return Element(kind, by_pointer, 1, role, record, tag, size, offset);
}
constexpr AsnBerElement Null(AsnRole role, int tag, std::size_t size, std::size_t offset) {
  return Element(kAsnNull, 0, 1, role, kNoIndex, tag, size, offset);
}
// A member of SEQUENCE or SEQUENCE OF type, standing for its definition.
constexpr AsnBerElement Ref(AsnKind kind, AsnRole role, int tag, std::uint16_t definition,
                            std::size_t size, std::size_t offset) {
  // `definition` is the position of a head row in kElements: 118 for LcsQoS reaches Sequence(14,
  // ...). The pointer flag is 1 for a real structure like that one and 0 for the single byte of
  // PcsExtens.
  return Element(kind, size > 1, 0, role, definition, tag, size, offset);
}
// Stands for the "..." of the ASN.1. Member rows before it belong to the root, those after it are
// extension additions and carry kAdd. It is present even when no additions follow.
constexpr AsnBerElement Marker() {
  return Element(kBerExtensionMarker, 0, 0, kRoleMarker, 0, kUntaggedMember, 0, 0);
}
// Definitions follow each other without a gap, so this row is what separates the members of one
// SEQUENCE from the next definition. The role identifies it; the kind is only a filler.
constexpr AsnBerElement End() {
  return Element(kAsnSequence, 0, 0, kRoleEnd, kNoIndex, kUntaggedMember, 0, 0);
}

constexpr AsnKind kEnum = kAsnEnumerated;
constexpr AsnKind kUInt = kAsnUnsignedInteger;
constexpr AsnKind kOct = kAsnOctetString;
constexpr AsnKind kBits = kAsnBitString;
constexpr AsnKind kSeq = kAsnSequence;
constexpr AsnKind kList = kAsnSequenceOf;
constexpr AsnRole kMan = kRoleMandatory;
constexpr AsnRole kOpt = kRoleOptional;
constexpr AsnRole kAdd = kRoleExtensionAddition;
constexpr int kNone = kUntaggedMember;

using MolrArg = STB_LCS_MOLR_ARG;
using MolrRes = STB_LCS_MOLR_RES;
using NotifArg = STB_LOCAT_NOTIFICATION_ARG;
using NotifRes = STB_LOCAT_NOTIFICATION_RES;
using CancelArg = STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG;
using InvokeArg = STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG;
using AreaEvt = STB_AREA_EVT_RPTNG;
using Area = STB_MAP_SS_DataTypes_AREA;
using Motion = STB_MOTION_EVT_RPTNG;
using LocType = STB_LOCAT_TYPE;
using ClientName = STB_LCS_CLIENT_NAME;
using Requestor = STB_LCS_REQUESTOR_ID;
using QoS = STB_LCS_QO_S;
using Plmn = STB_RPTNG_PLMN;
using ExternalId = STB_LCS_CLIENT_EXTERNAL_ID;
using Extension = STB_EXTEN_CONTAIN;

// All definitions lie in one flat array and refer to each other by position, which the margin
// numbers help to count. The operations come first, then the nested types, which can be shared:
// 103 serves LocationType in both MolrArg and NotifArg. A row stores no presence bit, so optional
// and addition rows must keep the order of the OP_ fields. MolrArg has 5 optional root rows and 17
// additions for its 22 bits, and the first row of kSequences repeats these counts.
constexpr AsnBerElement kElements[] = {
    /* 0 */ Sequence(0, sizeof(MolrArg)),
    Prim(kEnum, kMan, 0, 0, SLOT(MolrArg, enMolrType)),
    Prim(kEnum, kOpt, 1, 1, SLOT(MolrArg, enLocationMethod)),
    Ref(kSeq, kOpt, 2, 118, SLOT(MolrArg, LcsQoS)),
    Ref(kSeq, kOpt, 3, 152, SLOT(MolrArg, LcsClientExternalId)),
    /* 5 */ Prim(kOct, kOpt, 4, 14, SLOT(MolrArg, MlcNum)),
    Prim(kOct, kOpt, 5, 0, SLOT(MolrArg, GpsAssistData)),
    Marker(),
    Prim(kBits, kAdd, 6, 3, SLOT(MolrArg, SupptGadShapes)),
    Prim(kUInt, kAdd, 7, 0, SLOT(MolrArg, ucLcsServTypeId)),
    /* 10 */ Prim(kUInt, kAdd, 8, 1, SLOT(MolrArg, usAgeOfLocatInfo)),
    Ref(kSeq, kAdd, 9, 103, SLOT(MolrArg, LocationType)),
    Null(kAdd, 10, SLOT(MolrArg, PseudonymInd)),
    Prim(kOct, kAdd, 11, 15, SLOT(MolrArg, HGmlcAddress)),
    Prim(kOct, kAdd, 12, 11, SLOT(MolrArg, LocationEstimat)),
    /* 15 */ Prim(kOct, kAdd, 13, 12, SLOT(MolrArg, VelocityEstimat)),
    Prim(kOct, kAdd, 14, 9, SLOT(MolrArg, RefNum)),
    Ref(kSeq, kAdd, 15, 135, SLOT(MolrArg, PeriodLdrInfo)),
    Null(kAdd, 16, SLOT(MolrArg, LocationUpdateReq)),
    Prim(kUInt, kAdd, 17, 2, SLOT(MolrArg, ulSequenceNum)),
    /* 20 */ Prim(kEnum, kAdd, 18, 2, SLOT(MolrArg, enTerminationCause)),
    Null(kAdd, 19, SLOT(MolrArg, MoLrShortCircuit)),
    Prim(kOct, kAdd, 20, 1, SLOT(MolrArg, GanssAssistData)),
    Ref(kList, kAdd, 21, 70, SLOT(MolrArg, MultiplePosProtPdUs)),
    Prim(kBits, kAdd, 22, 0, SLOT(MolrArg, LocationInfo)),
    /* 25 */ End(),
    Sequence(1, sizeof(MolrRes)),
    Prim(kOct, kOpt, 0, 11, SLOT(MolrRes, LocationEstimat)),
    Prim(kOct, kOpt, 1, 3, SLOT(MolrRes, DecipheringKeys)),
    Marker(),
    /* 30 */ Prim(kOct, kAdd, 2, 13, SLOT(MolrRes, AddLocatEstimat)),
    Prim(kOct, kAdd, 3, 12, SLOT(MolrRes, VelocityEstimat)),
    Prim(kOct, kAdd, 4, 9, SLOT(MolrRes, RefNum)),
    Prim(kOct, kAdd, 5, 15, SLOT(MolrRes, HGmlcAddress)),
    Null(kAdd, 6, SLOT(MolrRes, MoLrShortCircuit)),
    /* 35 */ Ref(kSeq, kAdd, 7, 140, SLOT(MolrRes, RptngPlmnList)),
    End(),
    Sequence(2, sizeof(NotifArg)),
    Prim(kEnum, kMan, 0, 10, SLOT(NotifArg, enNotificationType)),
    Ref(kSeq, kMan, 1, 103, SLOT(NotifArg, LocationType)),
    /* 40 */ Ref(kSeq, kOpt, 2, 152, SLOT(NotifArg, LcsClientExternalId)),
    Ref(kSeq, kOpt, 3, 108, SLOT(NotifArg, LcsClientName)),
    Marker(),
    Ref(kSeq, kAdd, 4, 113, SLOT(NotifArg, LcsRequestorId)),
    Ref(kSeq, kAdd, 5, 131, SLOT(NotifArg, LcsCodeword)),
    /* 45 */ Prim(kUInt, kAdd, 6, 0, SLOT(NotifArg, ucLcsServTypeId)),
    Prim(kBits, kAdd, 7, 1, SLOT(NotifArg, DeferredLocatExt)),
    End(),
    Sequence(3, sizeof(NotifRes)),
    Prim(kEnum, kOpt, 0, 4, SLOT(NotifRes, enVerificationRsp)),
    /* 50 */ Marker(),
    End(),
    Sequence(4, sizeof(CancelArg)),
    Prim(kOct, kMan, 0, 9, SLOT(CancelArg, RefNum)),
    Prim(kOct, kOpt, 1, 15, SLOT(CancelArg, HGmlcAddress)),
    /* 55 */ Marker(),
    End(),
    Sequence(5, sizeof(InvokeArg)),
    Prim(kOct, kMan, 0, 9, SLOT(InvokeArg, RefNum)),
    Prim(kOct, kMan, 1, 15, SLOT(InvokeArg, HGmlcAddress)),
    /* 60 */ Ref(kSeq, kOpt, 2, 118, SLOT(InvokeArg, QoS)),
    Ref(kSeq, kOpt, 3, 140, SLOT(InvokeArg, RptngPlmnList)),
    Ref(kSeq, kOpt, 4, 72, SLOT(InvokeArg, PeriodLocat)),
    Ref(kSeq, kOpt, 5, 76, SLOT(InvokeArg, AreaEvtRptng)),
    Ref(kSeq, kOpt, 6, 93, SLOT(InvokeArg, MotionEvtRptng)),
    /* 65 */ Marker(),
    End(),
    EmptySequence(6),
    Marker(),
    End(),
    /* 70 */
    SequenceOf(0, sizeof(STB_MULTIPLE_POS_PROT_PD_US),
               offsetof(STB_MULTIPLE_POS_PROT_PD_US, astPdu)),
    Element(kOct, 1, 1, kRoleType, 2, kNone, sizeof(STB_POS_PROT_PDU), 0),
    Sequence(7, sizeof(STB_PERIOD_LOCAT)),
    Ref(kSeq, kMan, 0, 135, SLOT(STB_PERIOD_LOCAT, PeriodLdrInfo)),
    Marker(),
    /* 75 */ End(),
    Sequence(8, sizeof(AreaEvt)),
    Prim(kBits, kMan, 0, 2, SLOT(AreaEvt, DeferredLocatEvtType)),
    Ref(kList, kMan, 1, 87, SLOT(AreaEvt, AreaList)),
    Prim(kEnum, kOpt, 2, 8, SLOT(AreaEvt, enOccurrenceInfo)),
    /* 80 */ Prim(kUInt, kOpt, 3, 3, SLOT(AreaEvt, usIntervalTime)),
    Prim(kUInt, kOpt, 4, 4, SLOT(AreaEvt, ulMaxInterval)),
    Prim(kUInt, kOpt, 5, 5, SLOT(AreaEvt, usSamplingInterval)),
    Prim(kUInt, kOpt, 6, 6, SLOT(AreaEvt, ulDur)),
    Prim(kBits, kOpt, 7, 0, SLOT(AreaEvt, LocationInfo)),
    /* 85 */ Marker(),
    End(),
    SequenceOf(1, sizeof(STB_MAP_SS_DataTypes_AREA_LIST),
               offsetof(STB_MAP_SS_DataTypes_AREA_LIST, astArea)),
    Sequence(9, sizeof(Area)),
    Prim(kEnum, kMan, 0, 3, SLOT(Area, enAreaType)),
    /* 90 */ Prim(kOct, kMan, 1, 4, SLOT(Area, AreaId)),
    Marker(),
    End(),
    Sequence(10, sizeof(Motion)),
    Prim(kUInt, kMan, 0, 7, SLOT(Motion, usLinearDistance)),
    /* 95 */ Prim(kEnum, kOpt, 1, 8, SLOT(Motion, enOccurrenceInfo)),
    Prim(kUInt, kOpt, 2, 3, SLOT(Motion, usIntervalTime)),
    Prim(kUInt, kOpt, 3, 4, SLOT(Motion, ulMaxInterval)),
    Prim(kUInt, kOpt, 4, 5, SLOT(Motion, usSamplingInterval)),
    Prim(kUInt, kOpt, 5, 6, SLOT(Motion, ulDur)),
    /* 100 */ Prim(kBits, kOpt, 6, 0, SLOT(Motion, LocationInfo)),
    Marker(),
    End(),
    Sequence(11, sizeof(LocType)),
    Prim(kEnum, kMan, 0, 5, SLOT(LocType, enLocationEstimatType)),
    /* 105 */ Marker(),
    Prim(kBits, kAdd, 1, 2, SLOT(LocType, DeferredLocatEvtType)),
    End(),
    Sequence(12, sizeof(ClientName)),
    Prim(kOct, kMan, 2, 5, SLOT(ClientName, NameString)),
    /* 110 */ Marker(),
    Prim(kEnum, kAdd, 3, 6, SLOT(ClientName, enLcsFormatInd)),
    End(),
    Sequence(13, sizeof(Requestor)),
    Prim(kOct, kMan, 1, 6, SLOT(Requestor, RequestorIdString)),
    /* 115 */ Marker(),
    Prim(kEnum, kAdd, 2, 6, SLOT(Requestor, enLcsFormatInd)),
    End(),
    Sequence(14, sizeof(QoS)),
    Prim(kOct, kOpt, 0, 7, SLOT(QoS, HoriAccur)),
    /* 120 */ Null(kOpt, 1, SLOT(QoS, VerticalCoordinateReq)),
    Prim(kOct, kOpt, 2, 8, SLOT(QoS, VerticalAccur)),
    Ref(kSeq, kOpt, 3, 127, SLOT(QoS, ResponseTime)),
    Ref(kSeq, kOpt, 4, 157, SLOT(QoS, ExtenContain)),
    Marker(),
    /* 125 */ Null(kAdd, 5, SLOT(QoS, VelocityReq)),
    End(),
    Sequence(15, sizeof(STB_RSP_TIME)),
    Prim(kEnum, kMan, kNone, 7, SLOT(STB_RSP_TIME, enResponseTimeCategory)),
    Marker(),
    /* 130 */ End(),
    Sequence(16, sizeof(STB_LCS_CODEWORD)),
    Prim(kOct, kMan, 1, 10, SLOT(STB_LCS_CODEWORD, LcsCodewordString)),
    Marker(),
    End(),
    /* 135 */ Sequence(17, sizeof(STB_PERIOD_LDR_INFO)),
    Prim(kUInt, kMan, kNone, 8, SLOT(STB_PERIOD_LDR_INFO, ulRptngAmount)),
    Prim(kUInt, kMan, kNone, 9, SLOT(STB_PERIOD_LDR_INFO, ulRptngInterval)),
    Marker(),
    End(),
    /* 140 */ Sequence(18, sizeof(STB_RPTNG_PLMN_LIST)),
    Null(kOpt, 0, SLOT(STB_RPTNG_PLMN_LIST, PlmnListPrioritized)),
    Ref(kList, kMan, 1, 145, SLOT(STB_RPTNG_PLMN_LIST, PlmnList)),
    Marker(),
    End(),
    /* 145 */ SequenceOf(2, sizeof(STB_PLMN_LIST), offsetof(STB_PLMN_LIST, astRptngPlmn)),
    Sequence(19, sizeof(Plmn)),
    Prim(kOct, kMan, 0, 16, SLOT(Plmn, PlmnId)),
    Prim(kEnum, kOpt, 1, 9, SLOT(Plmn, enRanTechnology)),
    Null(kOpt, 2, SLOT(Plmn, RanPeriodLocatSuppt)),
    /* 150 */ Marker(),
    End(),
    Sequence(20, sizeof(ExternalId)),
    Prim(kOct, kOpt, 0, 14, SLOT(ExternalId, ExternalAddress)),
    Ref(kSeq, kOpt, 1, 157, SLOT(ExternalId, ExtenContain)),
    /* 155 */ Marker(),
    End(),
    Sequence(21, sizeof(Extension)),
    Ref(kList, kOpt, 0, 162, SLOT(Extension, PrivateExtenList)),
    Ref(kSeq, kOpt, 1, 165, SLOT(Extension, PcsExtens)),
    /* 160 */ Marker(),
    End(),
    SequenceOf(3, sizeof(STB_PRIVATE_EXTEN_LIST),
               offsetof(STB_PRIVATE_EXTEN_LIST, astPrivateExten)),
    EmptySequence(22),
    End(),
    /* 165 */ EmptySequence(23),
    Marker(),
    End(),
};
// Adding or removing a row shifts all later positions, and with them the numbers in Ref rows,
// kSequenceOfs and kLcsPdus. The check compares only the total, so those numbers have to be
// corrected by hand.
static_assert(std::size(kElements) == 168);

#undef SLOT

// The columns are kind, lowest value, highest value and C width in bytes. The width has to match
// the member: ulMaxInterval needs 4 because 86400 does not fit in 16 bits. Row 3 serves
// usIntervalTime in both AreaEvt and Motion, so a change there affects both.
constexpr AsnIntRange kUnsignedRanges[] = {
    {kRangeUsual, 0, 127, 1},     {kRangeUsual, 0, 32767, 2}, {kRangeUsual, 1, 8639999, 4},
    {kRangeUsual, 1, 32767, 2},   {kRangeUsual, 1, 86400, 4}, {kRangeUsual, 1, 3600, 2},
    {kRangeUsual, 1, 8640000, 4}, {kRangeUsual, 1, 10000, 2}, {kRangeUsual, 1, 8639999, 4},
    {kRangeUsual, 1, 8639999, 4},
};
// No member here is a signed integer, but C++ has no arrays of length zero, so one idle row fills
// the table. kChoices has its single row for the same reason.
constexpr AsnIntRange kSignedRanges[] = {{0, 0, 0, 0}};

// extensible, has additions, optional root members, extension additions
constexpr AsnSequenceInfo kSequences[] = {
    {1, 1, 5, 17}, {1, 1, 2, 6}, {1, 1, 2, 4}, {1, 0, 1, 0}, {1, 0, 1, 0}, {1, 0, 5, 0},
    {1, 0, 0, 0},  {1, 0, 0, 0}, {1, 0, 6, 0}, {1, 0, 0, 0}, {1, 0, 6, 0}, {1, 1, 0, 1},
    {1, 1, 0, 1},  {1, 1, 0, 1}, {1, 1, 5, 1}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0},
    {1, 0, 1, 0},  {1, 0, 2, 0}, {1, 0, 2, 0}, {1, 0, 2, 0}, {0, 0, 0, 0}, {1, 0, 0, 0},
};

// The fourth value is the position of the element's definition, which is the row right after the
// list head: 71 for the list at 70, 88 for the one at 87. The upper bound must not exceed the
// array in the C structure, as with 250 for astArea.
constexpr AsnSizeInfo kSequenceOfs[] = {
    {kSizeUsual, 1, 3, 71, 4},
    {kSizeUsual, 1, 250, 88, 4},
    {kSizeUsual, 1, 20, 146, 4},
    {kSizeUsual, 1, 10, 163, 4},
};

constexpr AsnChoiceInfo kChoices[] = {{0, 0, 0, 0, 0, 0}};

constexpr std::uint32_t kBitForm2 = 2u << kBitFormShift;
// Measured on the 32-bit variant but equally right for the 16-bit ones: ulLen fills the first 4
// bytes in both, so the value begins at offset 4.
constexpr std::int32_t kBitsData = offsetof(STB_LOCAT_INFO, value);
// The bounds count bits, and the upper one has to fit the value type: 32 for LocationInfo in a
// uint32_t, 16 for the other three in a uint16_t.
constexpr AsnBitStringInfo kBitStrings[] = {
    {kSizeUsual | kBitForm2, 1, 32, kBitsData, 4},
    {kSizeUsual | kBitForm2, 1, 16, kBitsData, 4},
    {kSizeUsual | kBitForm2, 1, 16, kBitsData, 4},
    {kSizeUsual | kBitForm2, 7, 16, kBitsData, 4},
};

constexpr std::int32_t kInline = offsetof(STB_GSN_ADDRESS, aucValue);
// For a string kept as StbOctets. `upper` must not exceed the template argument, the room in
// aucValue: Ranged(5, 17) goes with STB_GSN_ADDRESS. The data offset is the same for each width,
// since the length always comes first.
constexpr AsnStringInfo Ranged(std::uint32_t lower, std::uint32_t upper) {
  return {kSizeUsual, lower, upper, kInline, 4};
}
// For a plain octet array such as DecipheringKeys with Fixed(15). No length precedes the octets,
// so they start at offset 0.
constexpr AsnStringInfo Fixed(std::uint32_t size) { return {kSizeUsual, size, size, 0, 0}; }
// Row 2 has no upper bound and belongs to STB_POS_PROT_PDU, which holds a pointer instead of the
// octets. Its offset is taken from pucValue, as alignment can leave padding after ulLen: typically
// 8 on a 64-bit build, 4 on a 32-bit one.
constexpr AsnStringInfo kStrings[] = {
    Ranged(1, 38),
    Ranged(1, 40),
    {0, 0, kNoUpperBound, static_cast<std::int32_t>(offsetof(STB_POS_PROT_PDU, pucValue)), 4},
    Fixed(15),
    Ranged(5, 7),
    Ranged(1, 63),
    Ranged(1, 63),
    Fixed(1),
    Fixed(1),
    Fixed(1),
    Ranged(1, 20),
    Ranged(1, 20),
    Ranged(4, 7),
    Ranged(1, 91),
    Ranged(1, 9),
    Ranged(5, 17),
    Fixed(3),
};

// extensible, C width, root values, extension values
constexpr AsnEnumInfo kEnums[] = {
    {1, 4, 3, 10}, {1, 4, 3, 3}, {1, 4, 2, 0}, {1, 4, 2, 0}, {1, 4, 2, 0}, {1, 4, 3, 3},
    {1, 4, 5, 0},  {1, 4, 2, 0}, {1, 4, 2, 0}, {1, 4, 2, 0}, {1, 4, 3, 1},
};

// Gathers the tables that the record numbers in kElements refer to. Only kElements is given with a
// count, so this initializer does not catch a record number beyond the end of another table.
constexpr AsnBerModuleTables kLcsModule = {
    kElements,       static_cast<std::uint32_t>(std::size(kElements)),
    kUnsignedRanges, kSignedRanges,
    kSequences,      kSequenceOfs,
    kChoices,        kBitStrings,
    kStrings,        kEnums,
};

// Each row pairs an operation with its root in kElements, so operation 1 starts at 26, where
// Sequence(1, ...) stands. The end row is needed because LcsPduTable returns a pointer without a
// count.
constexpr AsnBerPduEntry kLcsPdus[] = {
    {0, 0, 0, kLayoutStatic, &kLcsModule},  {1, 26, 0, kLayoutStatic, &kLcsModule},
    {2, 37, 0, kLayoutStatic, &kLcsModule}, {3, 48, 0, kLayoutStatic, &kLcsModule},
    {4, 52, 0, kLayoutStatic, &kLcsModule}, {5, 57, 0, kLayoutStatic, &kLcsModule},
    {6, 67, 0, kLayoutStatic, &kLcsModule}, {kPduTableEnd, 0, 0, kPduTableEnd, nullptr},
};

}  // namespace

// The tables are compile-time constants with static storage, so what both accessors return stays
// valid for the whole run and is not to be freed.
const AsnBerPduEntry* LcsPduTable() { return kLcsPdus; }
const AsnBerModuleTables& LcsModule() { return kLcsModule; }

}  // namespace sigunpack
