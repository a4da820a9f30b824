/*
 * Turns decoded supplementary-service structures into display trees, mostly from constant tables
 * whose rows give a member's name, place and, for a branch, its dumper. A top-level function
 * applies the table of its message; the facility branch then walks an array of components behind a
 * pointer and lets the tag of each choose its layout. Two parts need code instead of rows: bytes
 * held behind pointers, which DumpComponent adds after the head rows, and the cause, whose octets
 * shift with an extension bit. Rows are listed in display order, so moving one changes the tree.
 */
#include "ethergram/nas/supplementary_service_trees.h"

#include <array>
#include <cstddef>

#include "ethergram/nas/nas_member_rows.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;

// Two fields share octet 0: the protocol discriminator is its low half and the transaction
// identifier its high half, so 0x8B shows 11 and 8.
constexpr std::array kHeader = {
    Bits("b4ProtDiscriminator", 0, 0, 4),
    Bits("b4TransId", 0, 4, 4),
    QN_U8(ST_LTE_SS_MSG_HEADER, ucMsgType),
};

constexpr std::array kComponentId = {
    QN_U8(ST_COMPONENT_ID, ucComponentIdTag),
    QN_U8(ST_COMPONENT_ID, ucComponentIdLen),
    QN_U8(ST_COMPONENT_ID, ucComponentId),
};
constexpr std::array kSequence = {
    QN_U8(ST_SEQUENCE, ucSequenceTag),
    QN_U8(ST_SEQUENCE, ucSequenceLen),
};
constexpr std::array kProblemCode = {
    QN_U8(ST_RPOBLEM_CODE, ucProblemCodeTag),
    QN_U8(ST_RPOBLEM_CODE, ucProblemCodeLen),
    QN_U8(ST_RPOBLEM_CODE, ucProblemCode),
};
constexpr std::array kSsVersion = {
    QN_U8(ST_SS_VERSION_TLV, ucIei),
    QN_U8(ST_SS_VERSION_TLV, ucLen),
    QN_U8(ST_SS_VERSION_TLV, ucSSVersionInfo),
};

// The operation (or error) code and the parameters behind their pointers, each as many bytes as
// the length member of the component says.
struct CodeAndParameters {
  // The leaf name differs between operation and error codes, so it travels with the offsets.
  std::string_view code_name;
  // Byte offsets from the start of the component: the two lengths are single octets in the
  // structure, while the code and the parameters are pointers to bytes kept elsewhere. Holding
  // offsets lets one function serve three unrelated structure types.
  std::size_t code_length, code, parameters_length, parameters;
};
// Fits a component type that has these four member names. The return error structure calls its
// code pointer pucErrorCode, so it needs the separate constant below.
template <typename Component>
constexpr CodeAndParameters kOperationCode = {
    "*pucOperationCode", offsetof(Component, ucOperationCodeLen),
    offsetof(Component, pucOperationCode), offsetof(Component, ucParametersLen),
    offsetof(Component, pucParameters)};
// The error code's length stands in the member named for an operation code.
constexpr CodeAndParameters kErrorCode = {
    "*pucErrorCode", offsetof(ST_RETURN_ERROR_COMPONENT_IE_SEQ3, ucOperationCodeLen),
    offsetof(ST_RETURN_ERROR_COMPONENT_IE_SEQ3, pucErrorCode),
    offsetof(ST_RETURN_ERROR_COMPONENT_IE_SEQ3, ucParametersLen),
    offsetof(ST_RETURN_ERROR_COMPONENT_IE_SEQ3, pucParameters)};

// Shows the head rows first, then the code, then the parameters. `head` and `bytes` must describe
// the same structure, because both are applied to the same `data`.
void DumpComponent(const std::uint8_t* data, Nodes& out, const DumpContext& context,
                   std::span<const MemberRow> head, const CodeAndParameters& bytes) {
  AddMemberRows(out, data, head, context);
  // The structure stores only the address of the code, so the pointer itself is read out of the
  // member first. The length is one octet, so at most 255 bytes are shown.
  AddHex(out, "UINT8", bytes.code_name, ReadMember<const std::uint8_t*>(data, bytes.code),
         data[bytes.code_length]);
  AddHex(out, "UINT8", "*pucParameters", ReadMember<const std::uint8_t*>(data, bytes.parameters),
         data[bytes.parameters_length]);
}

// Ends with the two length members; the bytes they measure are added by DumpComponent after these
// rows. InvokeId and LinkedId have the same layout and share one table.
constexpr std::array kInvokeHead = {
    QN_U8(ST_INVOKE_COMPONENT_IE_SEQ1, ucComponentTypeTag),
    QN_U8(ST_INVOKE_COMPONENT_IE_SEQ1, ucComponentLen),
    Branch("ST_COMPONENT_ID", "InvokeId", offsetof(ST_INVOKE_COMPONENT_IE_SEQ1, InvokeId),
           DumpRows<kComponentId>),
    Branch("ST_COMPONENT_ID", "LinkedId", offsetof(ST_INVOKE_COMPONENT_IE_SEQ1, LinkedId),
           DumpRows<kComponentId>),
    QN_U8(ST_INVOKE_COMPONENT_IE_SEQ1, ucOperationCodeTag),
    QN_U8(ST_INVOKE_COMPONENT_IE_SEQ1, ucOperationCodeLen),
    QN_U8(ST_INVOKE_COMPONENT_IE_SEQ1, ucParametersLen),
};
constexpr std::array kReturnResultHead = {
    QN_U8(ST_RETURN_RLT_COMPONENT_IE_SEQ2, ucComponentTypeTag),
    QN_U8(ST_RETURN_RLT_COMPONENT_IE_SEQ2, ucComponentLen),
    Branch("ST_COMPONENT_ID", "InvokeId", offsetof(ST_RETURN_RLT_COMPONENT_IE_SEQ2, InvokeId),
           DumpRows<kComponentId>),
    Branch("ST_SEQUENCE", "Sequence", offsetof(ST_RETURN_RLT_COMPONENT_IE_SEQ2, Sequence),
           DumpRows<kSequence>),
    QN_U8(ST_RETURN_RLT_COMPONENT_IE_SEQ2, ucOperationCodeTag),
    QN_U8(ST_RETURN_RLT_COMPONENT_IE_SEQ2, ucOperationCodeLen),
    QN_U8(ST_RETURN_RLT_COMPONENT_IE_SEQ2, ucParametersLen),
};
// The error-code tag is not shown; the error code's length stands under ucOperationCodeLen.
constexpr std::array kReturnErrorHead = {
    QN_U8(ST_RETURN_ERROR_COMPONENT_IE_SEQ3, ucComponentTypeTag),
    QN_U8(ST_RETURN_ERROR_COMPONENT_IE_SEQ3, ucComponentLen),
    Branch("ST_COMPONENT_ID", "InvokeId", offsetof(ST_RETURN_ERROR_COMPONENT_IE_SEQ3, InvokeId),
           DumpRows<kComponentId>),
    QN_U8(ST_RETURN_ERROR_COMPONENT_IE_SEQ3, ucOperationCodeLen),
    QN_U8(ST_RETURN_ERROR_COMPONENT_IE_SEQ3, ucParametersLen),
};
// A reject carries its problem code inside the structure and has no pointer members here, so plain
// rows are enough and the form table below uses DumpRows directly.
constexpr std::array kReject = {
    QN_U8(ST_REJECT_COMPONENT_IE_SEQ4, ucComponentTypeTag),
    QN_U8(ST_REJECT_COMPONENT_IE_SEQ4, ucComponentLen),
    Branch("ST_COMPONENT_ID", "InvokeId", offsetof(ST_REJECT_COMPONENT_IE_SEQ4, InvokeId),
           DumpRows<kComponentId>),
    Branch("ST_RPOBLEM_CODE", "ProblemCode", offsetof(ST_REJECT_COMPONENT_IE_SEQ4, ProblemCode),
           DumpRows<kProblemCode>),
};

// This wrapper and the two after it tie a head table to the offsets of the same structure, which
// gives them the three-argument shape that ChoiceForm calls.
void DumpInvoke(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  DumpComponent(data, out, context, kInvokeHead, kOperationCode<ST_INVOKE_COMPONENT_IE_SEQ1>);
}
void DumpReturnResult(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  DumpComponent(data, out, context, kReturnResultHead,
                kOperationCode<ST_RETURN_RLT_COMPONENT_IE_SEQ2>);
}
// Differs from the other two in its leaf name, *pucErrorCode, and in the pointer it follows.
void DumpReturnError(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  DumpComponent(data, out, context, kReturnErrorHead, kErrorCode);
}

// The component type tag of TS 24.080 3.6.2 chooses the alternative; another tag shows none.
constexpr ChoiceForm kComponentForms[] = {
    {0xA1, "ST_INVOKE_COMPONENT_IE_SEQ1", "InvokeComponent", DumpInvoke},
    {0xA2, "ST_RETURN_RLT_COMPONENT_IE_SEQ2", "ReturnRltComponent", DumpReturnResult},
    {0xA3, "ST_RETURN_ERROR_COMPONENT_IE_SEQ3", "ReturnErrorComponent", DumpReturnError},
    {0xA4, "ST_REJECT_COMPONENT_IE_SEQ4", "RejectComponent", DumpRows<kReject>},
};

// ucLen holds the number of components in the array pComponent points to; a null pointer shows
// none whatever the count.
void DumpFacilityLv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  const std::uint8_t count = data[offsetof(ST_FACILITY_LV, ucLen)];
  const auto* components =
      ReadMember<const std::uint8_t*>(data, offsetof(ST_FACILITY_LV, pComponent));
  AddDecimal(out, "UINT8", "ucLen", count);
  // The count shown above is the stored one, while the array takes its size from PointedCount, so
  // the two can differ: a count of 2 with a null pointer shows ucLen 2 and an empty array.
  AddArray(out, "ST_COMPONENT_IE_CHO", "*pComponent", PointedCount(components, count),
           [&](std::size_t i, Nodes& elements) {
             // The components lie side by side, each as large as the whole choice structure
             // whichever alternative it holds. Element 2 therefore starts at twice that size, not
             // after the encoded length of the first two.
             const std::uint8_t* component = components + i * sizeof(ST_COMPONENT_IE_CHO);
             AddBranch(elements, "ST_COMPONENT_IE_CHO", ElementName(i), [&](Nodes& children) {
               // The alternatives begin at the component's own address, so its first octet is both
               // the selector and the first thing the chosen dumper sees.
               AddChoiceForm(children, component, component[0], kComponentForms, context);
             });
           });
}

// The tagged form only adds the identifier before the length-and-components branch; the FACILITY
// message uses that branch directly, without a tag.
constexpr std::array kFacilityTlv = {
    QN_U8(ST_FACILITY_TLV, ucIei),
    Branch("ST_FACILITY_LV", "FacilityLv", offsetof(ST_FACILITY_TLV, FacilityLv), DumpFacilityLv),
};

// Cause of TS 24.008 10.5.4.11. Octet 3a (the recommendation) is there only when the extension
// bit of octet 3 is 0; with the bit set the next octet is already the cause octet 4 and the
// diagnostics follow it, so the leaves follow that bit rather than fixed places.
constexpr std::array kCauseHead = {
    QN_U8(ST_CAUSE_TLV, ucIei), QN_U8(ST_CAUSE_TLV, ucLen),        Bits("b4Location", 2, 0, 4),
    Bits("b1Spare", 2, 4, 1),   Bits("b2CodingStandard", 2, 5, 2), Bits("b1Ext1", 2, 7, 1),
};
// Index in the structure, where the identifier is at 0 and the length at 1.
constexpr std::size_t kOctet3 = 2;
constexpr std::size_t kDiagnosticOctets = sizeof(ST_CAUSE_TLV::aucDiagnostic);
// DumpSsCause reaches octets 3, 3a and 4 at indexes 2, 3 and 4 by arithmetic, not by member. If
// the diagnostics no longer began at index 5, those sums would read the wrong octets, so the build
// stops instead.
static_assert(offsetof(ST_CAUSE_TLV, aucDiagnostic) == kOctet3 + 3);

// With octet 3 = 0xE0 the extension bit is 1, so the cause octet is at index 3 and the diagnostics
// start at 4. With 0x60 the bit is 0: index 3 is the recommendation, the cause octet moves to 4
// and the diagnostics to 5. A cause octet of 0x90 shows value 16 and b1Ext3 1 in both cases.
void DumpSsCause(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kCauseHead, context);
  const bool has_recommendation = BitField(data[kOctet3], 7, 1) == 0;
  // Zero stands in for an absent octet 3a, so both of its leaves still appear, as 0, and the tree
  // keeps the same shape.
  const std::uint8_t recommendation = has_recommendation ? data[kOctet3 + 1] : 0;
  const std::size_t cause_octet = has_recommendation ? kOctet3 + 2 : kOctet3 + 1;
  AddDecimal(out, "UINT8", "b7Recommendation", BitField(recommendation, 0, 7));
  AddDecimal(out, "UINT8", "b1Ext2", BitField(recommendation, 7, 1));
  AddDecimal(out, "UINT8", "b7CauseValue", BitField(data[cause_octet], 0, 7));
  AddDecimal(out, "UINT8", "b1Ext3", BitField(data[cause_octet], 7, 1));
  // 27 diagnostic octets from the one after the cause octet, all inside the structure.
  const std::uint8_t* diagnostics = data + cause_octet + 1;
  // The count is fixed and does not follow ucLen. The last octet read is at index 30 without octet
  // 3a and at 31 with it, the end of the member.
  AddArray(out, "UINT8[27]", "aucDiagnostic", kDiagnosticOctets,
           [&](std::size_t i, Nodes& elements) {
             AddDecimal(elements, "UINT8", ElementName(i), diagnostics[i]);
           });
}

// The header opens each of the four messages, hence offset 0 and one shared row.
constexpr MemberRow kMsgHeader = Branch("ST_LTE_SS_MSG_HEADER", "MsgHeader", 0, DumpRows<kHeader>);

// The only one of the four tables with a version indicator.
constexpr std::array kRegisterMsToNetwork = {
    kMsgHeader,
    Branch("ST_FACILITY_TLV", "Facility", offsetof(ST_LTE_MSG_REGISTER_MS_TO_NETWORK, Facility),
           DumpRows<kFacilityTlv>),
    Branch("ST_SS_VERSION_TLV", "SSVersionIndicator",
           offsetof(ST_LTE_MSG_REGISTER_MS_TO_NETWORK, SSVersionIndicator), DumpRows<kSsVersion>),
};
constexpr std::array kRegisterNetworkToMs = {
    kMsgHeader,
    Branch("ST_FACILITY_TLV", "Facility", offsetof(ST_LTE_MSG_REGISTER_NETWORK_TO_MS, Facility),
           DumpRows<kFacilityTlv>),
};
constexpr std::array kFacility = {
    kMsgHeader,
    Branch("ST_FACILITY_LV", "FacilityLv", offsetof(ST_LTE_MSG_FACILITY, FacilityLv),
           DumpFacilityLv),
};
// The cause comes before the facility, and goes through DumpSsCause because its places are not
// fixed.
constexpr std::array kReleaseComplete = {
    kMsgHeader,
    Branch("ST_CAUSE_TLV", "Cause", offsetof(ST_LTE_MSG_RELEASE_COMPLETE, Cause), DumpSsCause),
    Branch("ST_FACILITY_TLV", "Facility", offsetof(ST_LTE_MSG_RELEASE_COMPLETE, Facility),
           DumpRows<kFacilityTlv>),
};

}  // namespace

// `data` must be the start of an ST_LTE_MSG_REGISTER_MS_TO_NETWORK, since the table reads it by
// fixed offsets. The three functions below ask the same for their own structure. Nodes are added
// to root.items directly, with no branch for the message itself.
void DumpRegisterMsToNetwork(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context) {
  AddMemberRows(root.items, data, kRegisterMsToNetwork, context);
}
void DumpRegisterNetworkToMs(const std::uint8_t* data, AirStructRoot& root,
                             const DumpContext& context) {
  AddMemberRows(root.items, data, kRegisterNetworkToMs, context);
}
void DumpFacility(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddMemberRows(root.items, data, kFacility, context);
}
void DumpReleaseComplete(const std::uint8_t* data, AirStructRoot& root,
                         const DumpContext& context) {
  AddMemberRows(root.items, data, kReleaseComplete, context);
}

}  // namespace qn::ethergram::nas
