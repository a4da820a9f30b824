/*
 * Turns the information elements of ESM messages, already decoded into the structs of
 * nas_structs.h, into labelled tree nodes. Layouts stand as constexpr tables of rows, each with a
 * label and a place in the struct, and a public function hands its table to AddMemberRows. Where
 * the content hangs on a selector, a repeated entry or a pointer, hand-written steps take over
 * after the head rows. The data pointer is the start of a struct in memory, not of a raw message:
 * some structs hold pointers to their contents, which must stay valid while the dump runs. The
 * order of rows is the order of the nodes.
 */
#include "ethergram/nas/esm_elements.h"

#include <array>
#include <cstddef>

#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;

// The octet after the bearer header.
constexpr std::size_t kAfterHeader = sizeof(ST_LTE_BEARER_MSG_HEADER);

// The two half octets share offset 0, with the shift counted from the least significant bit: 0x52
// gives protocol discriminator 2 and bearer identity 5.
constexpr std::array kBearerMsgHeader = {
    Bits("b4ProtDiscriminator", 0, 0, 4),
    Bits("b4EpsBearerIdentity", 0, 4, 4),
    U8("ucProcedureTransactionIdentity",
       offsetof(ST_LTE_BEARER_MSG_HEADER, ucProcedureTransactionIdentity)),
    U8("ucMsgType", offsetof(ST_LTE_BEARER_MSG_HEADER, ucMsgType)),
};

// Shared by the sub-structure tables below, which all begin with the bearer header at offset 0.
// The dumper it names is defined further down and is known here through the header's declaration.
constexpr MemberRow kHeaderBranch =
    Branch("ST_LTE_BEARER_MSG_HEADER", "MsgHeader", 0, DumpBearerMsgHeader);

// A table of one row, so the header's fields stand one level deeper, under a MsgHeader branch,
// than when DumpBearerMsgHeader is called directly.
constexpr std::array kHeaderSubMv = {kHeaderBranch};
// The cause offset comes from ST_LTE_ESM_CAUSE_SUB_MV whatever message is dumped, so a first
// member can use this table only if it keeps the cause at that same place.
constexpr std::array kHeaderWithEsmCause = {
    kHeaderBranch,
    U8("ucEsmCause", offsetof(ST_LTE_ESM_CAUSE_SUB_MV, ucEsmCause)),
};
// Reads the octet straight after the header, so the layout must have no other member or padding
// between them. 0x05 there gives linked identity 5 and a spare half octet of 0.
constexpr std::array kHeaderWithLinkedBearer = {
    kHeaderBranch,
    Bits("b4LinkedEpsBearerIdentity", kAfterHeader, 0, 4),
    Bits("b4SpareHalfOct", kAfterHeader, 4, 4),
};
// One octet split 3 + 1 + 3 + 1 from the low end: 0x31 gives request type 1 and PDN type 3, with
// both spare bits 0.
constexpr std::array kPdnConnectivityReqSubMv = {
    kHeaderBranch,
    Bits("b3ReqType", kAfterHeader, 0, 3),
    Bits("b1Spare", kAfterHeader, 3, 1),
    Bits("b3PdnType", kAfterHeader, 4, 3),
    Bits("b1Spare1", kAfterHeader, 7, 1),
};

// Tag and value share one octet, the tag in the high half: 0xD1 gives b4Iei 13, b3Spare 0 and
// b1EitValue 1.
constexpr std::array kEsmInfoTransferFlag = {
    Bits("b1EitValue", 0, 0, 1),
    Bits("b3Spare", 0, 1, 3),
    Bits("b4Iei", 0, 4, 4),
};

// Every one of the 100 value octets, whatever the length says.
constexpr std::array kAcsPointNameIe = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    ByteArray("UINT8[100]", "aucAcsPointNameValue",
              offsetof(ST_ACS_POINT_NAME_IE, aucAcsPointNameValue), 100),
};

// The configuration octet follows the 8-bit length.
constexpr std::array kProtCfgOptionsHead = {
    U8("ucIei", 0),
    U8("ucLen", offsetof(ST_PROT_CFG_OPTIONS_IE, ucLen)),
    Bits("b3CfgProtocol", offsetof(ST_PROT_CFG_OPTIONS_IE, ucLen) + 1, 0, 3),
    Bits("b1Ext", offsetof(ST_PROT_CFG_OPTIONS_IE, ucLen) + 1, 7, 1),
};
// The configuration octet follows the 16-bit length.
constexpr std::array kExtendedProtCfgOptionsHead = {
    U8("ucIei", 0),
    U16("usLen", offsetof(ST_EXTENDED_PROT_CFG_OPTIONS_IE, usLen)),
    Bits("b3CfgProtocol", offsetof(ST_EXTENDED_PROT_CFG_OPTIONS_IE, usLen) + 2, 0, 3),
    Bits("b1Ext", offsetof(ST_EXTENDED_PROT_CFG_OPTIONS_IE, usLen) + 2, 7, 1),
};
// AddEntryList steps through both lists with sizeof(ST_PROTOCOL_ID). If the two sizes came apart,
// the container entries after the first would be read from wrong addresses, so the build stops
// here instead.
static_assert(sizeof(ST_PROTOCOL_ID) == sizeof(ST_CONTAINER_ID));

// Offsets count from the P0X member, not from the enclosing element, because the branch row below
// moves the data pointer there first. Bit 7 has no row.
constexpr std::array kHeadCompressionP0x = {
    Bits("b1P0x0002", 0, 0, 1), Bits("b1P0x0003", 0, 1, 1), Bits("b1P0x0004", 0, 2, 1),
    Bits("b1P0x0006", 0, 3, 1), Bits("b1P0x0102", 0, 4, 1), Bits("b1P0x0103", 0, 5, 1),
    Bits("b1P0x0104", 0, 6, 1),
};
// The two octets of aucMaxCid are shown as separate elements, not joined into one number. Like the
// access point name, the container array has a fixed count, here 251, that does not follow ucLen.
constexpr std::array kHeadCompressionCfg = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    Branch("ST_HEAD_COMPRESSION_CFG_IE_P0X", "P0X", offsetof(ST_HEAD_COMPRESSION_CFG_IE, P0X),
           DumpRows<kHeadCompressionP0x>),
    ByteArray("UINT8[2]", "aucMaxCid", offsetof(ST_HEAD_COMPRESSION_CFG_IE, aucMaxCid), 2),
    U8("ucAddHeadCompressionCtxtSetupParamType",
       offsetof(ST_HEAD_COMPRESSION_CFG_IE, ucAddHeadCompressionCtxtSetupParamType)),
    ByteArray("UINT8[251]", "aucAddHeadCompressionCtxtSetupParamContainer",
              offsetof(ST_HEAD_COMPRESSION_CFG_IE, aucAddHeadCompressionCtxtSetupParamContainer),
              251),
};

// Both flags sit in octet 2, after tag and length: 0x03 sets both, 0x02 sets b1Eplmnc alone. Bits
// 2 to 7 have no row.
constexpr std::array kReAttemptInd = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    Bits("b1Ratc", 2, 0, 1),
    Bits("b1Eplmnc", 2, 1, 1),
};

// The form without a tag, so it starts at the length. The rows have no tie to ucLen: an element
// whose length covers the QCI alone still has rows for the bit rates and their extensions.
constexpr std::array kEpsQosM = {
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucLen),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucQci),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucMaxBitRateForUl),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucMaxBitRateForDl),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucGuaranteedBitRateForUl),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucGuaranteedBitRateForDl),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucMaxBitRateForUl_extended),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucMaxBitRateForDl_extended),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucGuaranteedBitRateForUl_extended),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucGuaranteedBitRateForDl_extended),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucMaxBitRateForUl_extended2),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucMaxBitRateForDl_extended2),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucGuaranteedBitRateForUl_extended2),
    QN_U8(ST_EPS_QUAL_OF_SERVICE_IE_M, ucGuaranteedBitRateForDl_extended2),
};
// The tagged form wraps the untagged one: the tag is a leaf here, and the length appears inside
// the nested branch together with the rates.
constexpr std::array kEpsQosO = {
    U8("ucIei", 0),
    Branch("ST_EPS_QUAL_OF_SERVICE_IE_M", "RequiredTrafFlowQoSM",
           offsetof(ST_EPS_QUAL_OF_SERVICE_IE_O, RequiredTrafFlowQoSM), DumpEpsQosM),
};

// TS 24.008 10.5.6.5, octets 3 to 22 after tag and length.
constexpr std::array kQos = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    Bits("b3ReliabilityClass", 2, 0, 3),
    Bits("b3DelayClass", 2, 3, 3),
    Bits("b3PrecedenceClass", 3, 0, 3),
    Bits("b4PeakThroughput", 3, 4, 4),
    Bits("b5MeanThroughput", 4, 0, 5),
    Bits("b3DelivOfErroneousSdUs", 5, 0, 3),
    Bits("b2DelivOrder", 5, 3, 2),
    Bits("b3TrafClass", 5, 5, 3),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucMaxSduSize),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucMaxBitRateForUl),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucMaxBitRateForDl),
    Bits("b4SduErrRatio", 9, 0, 4),
    Bits("b4ResidualBer", 9, 4, 4),
    Bits("b2TrafHandlPriority", 10, 0, 2),
    Bits("b6TransfDelay", 10, 2, 6),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucGuaranteedBitRateForUl),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucGuaranteedBitRateForDl),
    Bits("b4SourceStatisticsDescriptor", 13, 0, 4),
    Bits("b1SignalInd", 13, 4, 1),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucMaxBitRateForDlExtended),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucGuaranteedBitRateForDlExtended),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucMaxBitRateForUlExtended),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucGuaranteedBitRateForUlExtended),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucMaxBitRateForDlExtended2),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucGuaranteedBitRateForDlExtended2),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucMaxBitRateForUlExtended2),
    QN_U8(ST_QUAL_OF_SERVICE_IE, ucGuaranteedBitRateForUlExtended2),
};
// The table mixes literal octet numbers for bit fields with offsetof for whole octets. This ties
// the two: the bit rows use octets 2 to 5, so the next member must stand at 6. A member added or
// padded before it breaks the build rather than shifting the labels silently.
static_assert(offsetof(ST_QUAL_OF_SERVICE_IE, ucMaxSduSize) == 6);
// Octets 9 and 10 are again given as literals, between the maximum rates at 7 and 8 and this
// member at 11. The literal 13 in the table follows on from here, after the two guaranteed rates
// at 11 and 12.
static_assert(offsetof(ST_QUAL_OF_SERVICE_IE, ucGuaranteedBitRateForUl) == 11);

// Downlink comes before uplink in each pair, the reverse of the EPS QoS table, so rows must not be
// copied from one to the other without swapping them.
constexpr std::array kApnAmbr = {
    QN_U8(ST_APN_AGGREGATE_MAX_BIT_RATE_IE, ucIei),
    QN_U8(ST_APN_AGGREGATE_MAX_BIT_RATE_IE, ucLen),
    QN_U8(ST_APN_AGGREGATE_MAX_BIT_RATE_IE, ucApnAmbrForDl),
    QN_U8(ST_APN_AGGREGATE_MAX_BIT_RATE_IE, ucApnAmbrForUl),
    QN_U8(ST_APN_AGGREGATE_MAX_BIT_RATE_IE, ucApnAmbrForDl_extended),
    QN_U8(ST_APN_AGGREGATE_MAX_BIT_RATE_IE, ucApnAmbrForUl_extended),
    QN_U8(ST_APN_AGGREGATE_MAX_BIT_RATE_IE, ucApnAmbrForDl_extended2),
    QN_U8(ST_APN_AGGREGATE_MAX_BIT_RATE_IE, ucApnAmbrForUl_extended2),
};

// A single octet with the tag in its high half: 0xC3 gives b4Iei 12 and both acceptability values
// 1. Bits 2 and 3 have no row.
constexpr std::array kWlanOffloadAcceptability = {
    Bits("b1EUtranOffloadAcceptabilityValue", 0, 0, 1),
    Bits("b1UtranOffloadAcceptabilityValue", 0, 1, 1),
    Bits("b4Iei", 0, 4, 4),
};
// Same one-octet shape with a single value bit: 0x91 gives b4Iei 9 and value 1. Bits 1 to 3 have
// no row.
constexpr std::array kCtrlPlaneOnlyIndication = {
    Bits("b1CtrlPlaneOnlyIndicationValue", 0, 0, 1),
    Bits("b4Iei", 0, 4, 4),
};
// The value is one 16-bit number, so its place is taken with offsetof rather than written as a
// literal octet like the bit fields elsewhere.
constexpr std::array kServPlmnRateControl = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    U16("usNotificationIndValue", offsetof(ST_SERV_PLMN_RATE_CONTROL_IE, usNotificationIndValue)),
};

// A branch holding the one form of a union that a field of the enclosing element selects; it
// stays empty for a value no form has.
void AddChoiceBranch(Nodes& out, std::string_view type, std::string_view name,
                     const std::uint8_t* union_data, std::uint8_t selector,
                     std::span<const ChoiceForm> forms, const DumpContext& context) {
  // The branch is made before any form is looked up, which is why it is present, though empty,
  // when the selector matches none.
  AddBranch(out, type, name, [&](Nodes& children) {
    // The forms overlay the same storage, so their dumpers get the union's start and count offsets
    // from there, not from the enclosing element.
    AddChoiceForm(children, union_data, selector, forms, context);
  });
}

// PDN address forms (TS 24.301 9.9.4.9), chosen by the PDN type.
constexpr std::array kIpv4 = {ByteArray("UINT8[4]", "aucPdnAddressIeInt5", 0, 4)};
// Eight octets, not sixteen: for IPv6 the element carries the interface identifier, not a whole
// address.
constexpr std::array kIpv6 = {ByteArray("UINT8[8]", "aucPdnAddressIeInt6", 0, 8)};
// Interface identifier and IPv4 address run on in one array: elements 0 to 7 are the identifier, 8
// to 11 the IPv4 address. The label is the same as in the IPv6 form.
constexpr std::array kIpv4v6 = {ByteArray("UINT8[12]", "aucPdnAddressIeInt6", 0, 12)};
// The first value of each entry is the PDN type it answers to. A type outside 1 to 3, such as 5,
// leaves PdnAddressInfo empty.
constexpr ChoiceForm kPdnAddressForms[] = {
    {1, "ST_PDN_ADDRESS_IE_SEQ1", "IPv4", DumpRows<kIpv4>},
    {2, "ST_PDN_ADDRESS_IE_SEQ2", "IPv6", DumpRows<kIpv6>},
    {3, "ST_PDN_ADDRESS_IE_SEQ3", "IPv4v6", DumpRows<kIpv4v6>},
};
// There is no tag in this element, so the length is octet 0 and the type octet 1. DumpPdnAddress
// reads that same octet 1 for its selector, so the two must be changed together.
constexpr std::array kPdnAddressHead = {
    U8("ucLen", 0),
    Bits("b3PdnType", 1, 0, 3),
};

// One packet filter of TS 24.008 10.5.6.12, its contents as hex.
constexpr std::array kPacketFilterHead = {
    Bits("b4PacketFilterIdentifier", 0, 0, 4),
    Bits("b2PacketFilterDirection", 0, 4, 2),
    U8("ucPacketFilterEvaluationPrecedence",
       offsetof(ST_PACKET_FILTER_LIST_STRUCT_TYPE2, ucPacketFilterEvaluationPrecedence)),
    U8("ucLen", offsetof(ST_PACKET_FILTER_LIST_STRUCT_TYPE2, ucLen)),
};
// The filter's octets are not inside the struct, which holds a pointer to them. The head rows
// therefore come from the table, and the contents need a step of their own.
void DumpPacketFilter(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kPacketFilterHead, context);
  // Reads the pointer's value out of the struct, then dumps as many octets as ucLen says. The
  // buffer behind the pointer must hold at least that many.
  AddHex(out, "UINT8*", "pucPacketFilterContents",
         ReadMember<const std::uint8_t*>(
             data, offsetof(ST_PACKET_FILTER_LIST_STRUCT_TYPE2, pucPacketFilterContents)),
         data[offsetof(ST_PACKET_FILTER_LIST_STRUCT_TYPE2, ucLen)]);
}
// Deleting needs no more than the filter's number, so an entry has this one leaf, from the low
// half of its octet.
constexpr std::array kDeleteEntry = {Bits("b4PacketFilterIdentifier", 0, 0, 4)};

// The 15 entries of a filter list, each a branch typed as a packet filter, `stride` bytes apart.
void AddFilterEntries(Nodes& out, const std::uint8_t* data, std::size_t stride, ElementDumper dump,
                      const DumpContext& context) {
  // Runs over the full capacity and does not look at b4NumberOfPacketFilter: a template announcing
  // 2 filters still gets 15 branches, the later ones showing whatever the struct holds there.
  for (std::size_t i = 0; i < kTftFilters; ++i)
    AddBranch(out, "ST_PACKET_FILTER_LIST_STRUCT_TYPE2", ElementName(i),
              [&](Nodes& children) { dump(data + i * stride, children, context); });
}
// The stride is the size of the whole struct, with its pointer and any padding, and not the length
// of a filter as sent.
void DumpPacketFilterList(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddFilterEntries(out, data, sizeof(ST_PACKET_FILTER_LIST_STRUCT_TYPE2), DumpPacketFilter,
                   context);
}
// The entries are of another struct than their branch label says, so the stride must be that
// struct's own size. With the packet filter's size, entry 1 and those after it would be read from
// the wrong place.
void DumpDeleteList(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddFilterEntries(out, data, sizeof(ST_TRAF_FLOW_TEMPLATE_IE_SEQ4), DumpRows<kDeleteEntry>,
                   context);
}
// TFT operation codes 1, 3, 4 and 5 carry a packet filter list; 0, 2, 6 and 7 none.
constexpr ChoiceForm kTftForms[] = {
    {1, "ST_PACKET_FILTER_LIST_STRUCT_TYPE2", "CreateNewTft[15]", DumpPacketFilterList},
    {3, "ST_PACKET_FILTER_LIST_STRUCT_TYPE2", "AddPacketFiltersToExistingTft[15]",
     DumpPacketFilterList},
    {4, "ST_PACKET_FILTER_LIST_STRUCT_TYPE2", "ReplacePacketFiltersInExistingTft[15]",
     DumpPacketFilterList},
    {kTftOpDeletePacketFilters, "ST_TRAF_FLOW_TEMPLATE_IE_SEQ4",
     "DeletePacketFiltersFromExistingTft[15]", DumpDeleteList},
};
// Octet 1 holds three fields: 0x21 gives 1 filter, E bit 0 and operation code 1, which selects
// CreateNewTft in the table above.
constexpr std::array kTftHead = {
    U8("ucLen", 0),
    Bits("b4NumberOfPacketFilter", 1, 0, 4),
    Bits("b1EBit", 1, 4, 1),
    Bits("b3TftOperationCode", 1, 5, 3),
};
// As with the optional EPS QoS, the tag is a leaf and the untagged form follows in a nested
// branch, at the place offsetof gives for it.
constexpr std::array kTftO = {
    U8("ucIei", 0),
    Branch("ST_TRAF_FLOW_TEMPLATE_IE_M", "TrafFlowAggregate",
           offsetof(ST_TRAF_FLOW_TEMPLATE_IE_O, TrafFlowAggregate), DumpTftM),
};

// The notification indicator's length octet stands under ucIei, its value under ucLen.
constexpr std::array kNotificationIndLv = {U8("ucIei", 0), U8("ucLen", 1)};
// One octet again: 0xF1 gives b4Iei 15 and b2Ddx 1. Bits 2 and 3 have no row.
constexpr std::array kRelAssistIndication = {Bits("b2Ddx", 0, 0, 2), Bits("b4Iei", 0, 4, 4)};

// A protocol or container entry (TS 24.008 10.5.6.3): identifier, length, contents as hex.
template <typename Entry>
void DumpOptionEntry(const std::uint8_t* data, Nodes& out, std::string_view id_name,
                     std::string_view contents_name, std::size_t contents_offset) {
  // The identifier is shown octet by octet in decimal, so 0x8021 appears as 128 and 33. Indexing
  // from data itself requires the identifier to be the first member of Entry.
  AddArray(out, "UINT8[2]", id_name, 2, [&](std::size_t i, Nodes& elements) {
    AddDecimal(elements, "UINT8", ElementName(i), data[i]);
  });
  // Read once and used twice, as the leaf below and as the number of contents octets to dump.
  const std::uint8_t length = data[offsetof(Entry, ucLen)];
  AddDecimal(out, "UINT8", "ucLen", length);
  // The contents lie behind a pointer. Its offset is a parameter because the two entry types name
  // that member differently, while ucLen has one name in both.
  AddHex(out, "UINT8", contents_name, ReadMember<const std::uint8_t*>(data, contents_offset),
         length);
}
// The context goes unused in this dumper and the next. The parameter stays because AddEntryList
// takes both as an ElementDumper.
void DumpProtocolId(const std::uint8_t* data, Nodes& out, const DumpContext&) {
  DumpOptionEntry<ST_PROTOCOL_ID>(data, out, "aucProtocolId", "*pProtocolIdContents",
                                  offsetof(ST_PROTOCOL_ID, pProtocolIdContents));
}
void DumpContainerId(const std::uint8_t* data, Nodes& out, const DumpContext&) {
  DumpOptionEntry<ST_CONTAINER_ID>(data, out, "aucContainerId", "*pContainerIdContents",
                                   offsetof(ST_CONTAINER_ID, pContainerIdContents));
}

// The texts of the two lists: "pProtocoId[83]" typed "ST_PROTOCOL_ID" in the one form,
// "pProtocoId" typed "ST_PROTOCOL_ID[83]" in the other.
struct OptionListTexts {
  // Views hold no copy of the text, so they are set from string literals, which live as long as
  // the program.
  std::string_view protocol_type, protocol_name, container_type, container_name;
};
// The 83 here is only text. The number of entries shown comes from kPcoEntries, so a change there
// must be carried into these labels by hand.
constexpr OptionListTexts kCountOnName = {"ST_PROTOCOL_ID", "pProtocoId[83]", "ST_CONTAINER_ID",
                                          "pContainerId[83]"};
constexpr OptionListTexts kCountOnType = {"ST_PROTOCOL_ID[83]", "pProtocoId", "ST_CONTAINER_ID[83]",
                                          "pContainerId"};

// The list and its entries are typed apart: the list's type may carry "[83]", while element_type
// is the plain struct name.
void AddEntryList(Nodes& out, std::string_view type, std::string_view name,
                  std::string_view element_type, const std::uint8_t* entries, ElementDumper dump,
                  const DumpContext& context) {
  // Goes through the full capacity of the list, without regard to how many entries the message
  // filled or what the option's length says.
  AddArray(out, type, name, kPcoEntries, [&](std::size_t i, Nodes& elements) {
    AddBranch(elements, element_type, ElementName(i), [&](Nodes& children) {
      dump(entries + i * sizeof(ST_PROTOCOL_ID), children, context);
    });
  });
}

// Both option forms keep their lists at the same places after their different heads.
template <typename Options>
void AddOptionLists(Nodes& out, const std::uint8_t* data, const OptionListTexts& texts,
                    const DumpContext& context) {
  // The offsets are taken from Options because the 8-bit and the 16-bit length may put the lists
  // at different distances from the start. Protocols come before containers in both forms.
  AddEntryList(out, texts.protocol_type, texts.protocol_name, "ST_PROTOCOL_ID",
               data + offsetof(Options, pProtocoId), DumpProtocolId, context);
  AddEntryList(out, texts.container_type, texts.container_name, "ST_CONTAINER_ID",
               data + offsetof(Options, pContainerId), DumpContainerId, context);
}

}  // namespace

// Serves both as the content of the shared MsgHeader branch and directly, for messages whose first
// member is the header itself.
void DumpBearerMsgHeader(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kBearerMsgHeader, context);
}
void DumpBearerHeaderSubMv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kHeaderSubMv, context);
}
// Gives two siblings, the MsgHeader branch and the cause leaf, so the cause is not among the
// header's own fields.
void DumpHeaderWithEsmCause(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kHeaderWithEsmCause, context);
}
void DumpHeaderWithLinkedBearer(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kHeaderWithLinkedBearer, context);
}
void DumpPdnConnectivityReqSubMv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kPdnConnectivityReqSubMv, context);
}
void DumpEsmInfoTransferFlag(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kEsmInfoTransferFlag, context);
}
// Shows the value as an array of numbers, unlike the form without a tag below, which shows it as
// text.
void DumpAcsPointNameIe(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kAcsPointNameIe, context);
}

void DumpAcsPointNameMlv(const std::uint8_t* data, Nodes& out, const DumpContext&) {
  // To the length, never past the 100 octets of the member, and up to a zero octet. The
  // length-prefixed labels are not decoded: their lengths show as characters.
  const std::uint8_t length = data[0];
  // The leaf keeps the length as received, even when the text is cut: a length of 120 shows as
  // 120, while at most 100 octets go into the text.
  AddDecimal(out, "UINT8", "ucLen", length);
  AddLatin1Text(out, "UINT8", "aucAcsPointNameValue",
                data + offsetof(ST_ACS_POINT_NAME_IE_MLV, aucAcsPointNameValue),
                ClampCount(length, sizeof(ST_ACS_POINT_NAME_IE_MLV::aucAcsPointNameValue)));
}

// Differs from the extended form in its head table, its struct and its label texts. The list code
// is shared, so a change to the entries reaches both.
void DumpProtCfgOptions(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kProtCfgOptionsHead, context);
  AddOptionLists<ST_PROT_CFG_OPTIONS_IE>(out, data, kCountOnName, context);
}
void DumpExtendedProtCfgOptions(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kExtendedProtCfgOptionsHead, context);
  AddOptionLists<ST_EXTENDED_PROT_CFG_OPTIONS_IE>(out, data, kCountOnType, context);
}
void DumpHeadCompressionCfg(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kHeadCompressionCfg, context);
}
void DumpReAttemptInd(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kReAttemptInd, context);
}
void DumpEpsQosM(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kEpsQosM, context);
}
void DumpEpsQosO(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kEpsQosO, context);
}

// The PDN type: bits 0-2 of the octet after the length.
void DumpPdnAddress(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  // Shows the type as a leaf even when no address form answers to it, so an unknown type can still
  // be read from the tree.
  AddMemberRows(out, data, kPdnAddressHead, context);
  // The selector ignores the upper five bits of the octet: 0x0A yields 2 and so the IPv6 form.
  AddChoiceBranch(out, "ST_PDN_ADDRESS_IE_CHO", "PdnAddressInfo",
                  data + offsetof(ST_PDN_ADDRESS_IE, PdnAddressInfo), BitField(data[1], 0, 3),
                  kPdnAddressForms, context);
}

void DumpQos(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kQos, context);
}
void DumpApnAmbr(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kApnAmbr, context);
}
void DumpWlanOffloadAcceptability(const std::uint8_t* data, Nodes& out,
                                  const DumpContext& context) {
  AddMemberRows(out, data, kWlanOffloadAcceptability, context);
}
void DumpCtrlPlaneOnlyIndication(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kCtrlPlaneOnlyIndication, context);
}
void DumpServPlmnRateControl(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kServPlmnRateControl, context);
}

// The TFT operation code: bits 5-7 of the octet after the length.
void DumpTftM(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kTftHead, context);
  // The selector is the top three bits: 0xA2 gives operation code 5 with 2 filters, hence the
  // delete list. "MsgHeader" is the name of the union member here and has nothing to do with the
  // bearer header.
  AddChoiceBranch(out, "ST_TRAF_FLOW_TEMPLATE_IE_TFTOC", "MsgHeader",
                  data + offsetof(ST_TRAF_FLOW_TEMPLATE_IE_M, MsgHeader), BitField(data[1], 5, 3),
                  kTftForms, context);
}
void DumpTftO(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kTftO, context);
}

void DumpNotificationIndLv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kNotificationIndLv, context);
}
void DumpUserDataContainer(const std::uint8_t* data, Nodes& out, const DumpContext&) {
  // The length is 16 bits wide, so it is read as a whole member; indexing data would give one
  // octet of it.
  const auto length =
      ReadMember<std::uint16_t>(data, offsetof(ST_USER_DATA_CONTAINER_IE_MLV, usLen));
  AddDecimal(out, "UINT16", "usLen", length);
  // "UINT16" is only the label's type text. The contents are read through an octet pointer, with
  // usLen as their count.
  AddHex(out, "UINT16", "pucUserDataContainerContents",
         ReadMember<const std::uint8_t*>(
             data, offsetof(ST_USER_DATA_CONTAINER_IE_MLV, pucUserDataContainerContents)),
         length);
}
void DumpRelAssistIndication(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kRelAssistIndication, context);
}

}  // namespace qn::ethergram::nas
