// ESM element trees from hand-filled structures: the choices of the PDN address and the traffic
// flow template, the option lists, the access point name text, the fixed-size elements and the
// user data container.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/nas/esm_elements.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;
using qn::ethergram::testing::TreeText;
using test::ElementNode;
using test::ElementText;
using test::Find;
using test::NodeCount;

// The direct leaves of a node as "name=value", blank-separated.
std::string Leaves(const AirStructNode& node) {
  std::string text;
  // Branches and arrays are skipped, so an expected string lists only what sits directly under the
  // node; a nested message header, for example, leaves no trace in it.
  for (const AirStructNode& child : node.children)
    if (child.kind == kLeaf) text += (text.empty() ? "" : " ") + child.name + "=" + child.value;
  return text;
}

// Overlays raw octets on a structure, which sets bit-fields by their place in the octet and not by
// name. T must be trivially copyable and at least as large as the list.
template <typename T>
T Filled(std::initializer_list<std::uint8_t> bytes) {
  // Zeroed first, so members beyond the given octets are 0.
  T value{};
  std::memcpy(&value, bytes.begin(), bytes.size());
  return value;
}

// The children of the PDN address octets 05 01 0a 00 00 01.
constexpr char kIpv4Address[] = R"(  UINT8 ucLen = "5"
  UINT8 b3PdnType = "1"
  ST_PDN_ADDRESS_IE_CHO PdnAddressInfo
    ST_PDN_ADDRESS_IE_SEQ1 IPv4
      UINT8[4] aucPdnAddressIeInt5
        UINT8 [0] = "10"
        UINT8 [1] = "0"
        UINT8 [2] = "0"
        UINT8 [3] = "1"
)";

// The type octet alone chooses the form: the cases keep the length at 13 and vary the higher bits
// of the octet to show that they do not matter.
TEST(EsmElementTree, PdnAddressShowsTheFormItsLowThreeTypeBitsSelect) {
  const auto ipv4 = Filled<ST_PDN_ADDRESS_IE>({5, 0x01, 10, 0, 0, 1});
  // The expected text starts with "T E", the type and name under which ElementText shows the
  // element.
  EXPECT_EQ(ElementText(DumpPdnAddress, &ipv4), std::string("T E\n") + kIpv4Address);
  struct Case {
    std::uint8_t type_octet;
    const char* pdn_type;
    const char* form_type;  // empty: no form
    const char* form;
    const char* array_type;
    const char* array;
  };
  // 0x0B and 0xF9 have bits set above the low three and still select 3 and 1. Types 0, 4 and 7
  // have no form, so their choice branch must be there but empty.
  const Case cases[] = {
      {0x02, "2", "ST_PDN_ADDRESS_IE_SEQ2", "IPv6", "UINT8[8]", "aucPdnAddressIeInt6"},
      {0x03, "3", "ST_PDN_ADDRESS_IE_SEQ3", "IPv4v6", "UINT8[12]", "aucPdnAddressIeInt6"},
      {0x0B, "3", "ST_PDN_ADDRESS_IE_SEQ3", "IPv4v6", "UINT8[12]", "aucPdnAddressIeInt6"},
      {0xF9, "1", "ST_PDN_ADDRESS_IE_SEQ1", "IPv4", "UINT8[4]", "aucPdnAddressIeInt5"},
      {0x00, "0", "", "", "", ""},
      {0x04, "4", "", "", "", ""},
      {0x07, "7", "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type_octet);
    // The address octets count up from 1, so the value of an octet is also its position in the
    // array. That is what the check on the last element relies on.
    const auto address =
        Filled<ST_PDN_ADDRESS_IE>({13, c.type_octet, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const AirStructNode node = ElementNode(DumpPdnAddress, &address);
    // Length, type and the choice branch, present even when the type selects nothing.
    ASSERT_EQ(node.children.size(), 3u);
    EXPECT_EQ(node.children[1].value, c.pdn_type);
    const AirStructNode& info = node.children[2];
    if (*c.form_type == '\0') {
      EXPECT_TRUE(info.children.empty());
      continue;
    }
    ASSERT_EQ(info.children.size(), 1u);
    EXPECT_EQ(info.children[0].type, c.form_type);
    EXPECT_EQ(info.children[0].name, c.form);
    ASSERT_EQ(info.children[0].children.size(), 1u);
    const AirStructNode& array = info.children[0].children[0];
    EXPECT_EQ(array.type, c.array_type);
    EXPECT_EQ(array.name, c.array);
    // Every address octet in order, the last one included.
    ASSERT_FALSE(array.children.empty());
    EXPECT_EQ(array.children.front().value, "1");
    // An array of 4, 8 or 12 octets must end in the value 4, 8 or 12; a form that starts late or
    // stops early fails here or on the line above.
    EXPECT_EQ(array.children.back().value, std::to_string(array.children.size()));
  }
}

// The operation code decides which list is shown, and the list has its full fifteen entries
// whatever the filter count says.
TEST(EsmElementTree, TrafficFlowTemplateShowsTheFilterListOfItsOperation) {
  struct Case {
    std::uint8_t octet3;  // operation code in bits 5-7
    // The base is 6: the template, its four leaves and MsgHeader. A list of full filters adds 1 +
    // 15 * (1 + 5) = 91, giving 97; a delete list adds 1 + 15 * (1 + 1) = 31, giving 37.
    std::size_t nodes;    // counting the template's own branch
    const char* list;     // the one child of MsgHeader; empty: none
    const char* list_type;
  };
  // The top three bits of the octets are 1, 3, 4 and 5 for the operations with a list, then 0, 2,
  // 6 and 7 for those without.
  const Case cases[] = {
      {0x21, 97, "CreateNewTft[15]", "ST_PACKET_FILTER_LIST_STRUCT_TYPE2"},
      {0x61, 97, "AddPacketFiltersToExistingTft[15]", "ST_PACKET_FILTER_LIST_STRUCT_TYPE2"},
      {0x81, 97, "ReplacePacketFiltersInExistingTft[15]", "ST_PACKET_FILTER_LIST_STRUCT_TYPE2"},
      {0xA3, 37, "DeletePacketFiltersFromExistingTft[15]", "ST_TRAF_FLOW_TEMPLATE_IE_SEQ4"},
      {0x00, 6, "", ""},
      {0x41, 6, "", ""},
      {0xC1, 6, "", ""},
      {0xE1, 6, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.octet3);
    ST_TRAF_FLOW_TEMPLATE_IE_M tft{};
    tft.ucLen = 7;
    // Octet 3 is written raw at index 1, just after the length, because its fields are bit-fields
    // and the test is about how the bits split.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&tft) + 1, &c.octet3, 1);
    const AirStructNode node = ElementNode(DumpTftM, &tft);
    EXPECT_EQ(NodeCount(node), c.nodes);
    const AirStructNode* header = Find(node, "MsgHeader");
    // The branch is there for each operation, so a missing list shows as an empty branch and not
    // as a missing one.
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->type, "ST_TRAF_FLOW_TEMPLATE_IE_TFTOC");
    if (*c.list == '\0') {
      EXPECT_TRUE(header->children.empty());
      continue;
    }
    ASSERT_EQ(header->children.size(), 1u);
    EXPECT_EQ(header->children[0].name, c.list);
    EXPECT_EQ(header->children[0].type, c.list_type);
    EXPECT_EQ(header->children[0].children.size(), 15u);
  }
  // 0xA3: three filters, operation 5. Each delete entry is one identifier in bits 0-3.
  ST_TRAF_FLOW_TEMPLATE_IE_M deletion{};
  // 0xA3 splits into count 3 in the low four bits, E bit 0 and operation 5 in the top three.
  const std::uint8_t deletion_octets[] = {4, 0xA3};
  std::memcpy(&deletion, deletion_octets, 2);
  const std::uint8_t ids[] = {0x01, 0xF2, 0x0F};
  // Delete entries are one octet each, so three copied octets fill entries 0 to 2 of the list.
  std::memcpy(&deletion.MsgHeader, ids, 3);
  const AirStructNode node = ElementNode(DumpTftM, &deletion);
  EXPECT_EQ(Leaves(node), "ucLen=4 b4NumberOfPacketFilter=3 b1EBit=0 b3TftOperationCode=5");
  const AirStructNode& list = node.children[4].children[0];
  // 0xF2 shows 2: the high half of the octet is left out. The entry has the type text of a packet
  // filter, although the list around it is ST_TRAF_FLOW_TEMPLATE_IE_SEQ4.
  EXPECT_EQ(TreeText(list.children[1]), R"(ST_PACKET_FILTER_LIST_STRUCT_TYPE2 [1]
  UINT8 b4PacketFilterIdentifier = "2"
)");
  EXPECT_EQ(list.children[2].children[0].value, "15");
  // Entry 14 lies beyond the count of 3 and is still shown, with its zero value.
  EXPECT_EQ(list.children[14].children[0].value, "0");
}

TEST(EsmElementTree, PacketFilterShowsItsContentsAsHex) {
  ST_TRAF_FLOW_TEMPLATE_IE_M tft{};
  // 0x22 is operation 1, create new TFT, with two filters.
  const std::uint8_t head[] = {13, 0x22};
  std::memcpy(&tft, head, 2);
  // The structure keeps only a pointer to these octets, so the buffer has to live until the tree
  // is built.
  std::uint8_t contents[] = {0x10, 0xc0, 0xa8, 0x00, 0x01};
  // Filter 1 bidirectional (0x31), precedence 128; filter 2 with no contents.
  const std::uint8_t first[] = {0x31, 0x80, 5};
  // The first three octets are identifier with direction, precedence and length; 0x31 gives
  // identifier 1 from the low four bits and direction 3 from the two above them. The pointer is
  // set separately.
  std::memcpy(&tft.MsgHeader.CreateNewTft[0], first, 3);
  tft.MsgHeader.CreateNewTft[0].pucPacketFilterContents = contents;
  const std::uint8_t second[] = {0x12, 0x7f, 0};
  std::memcpy(&tft.MsgHeader.CreateNewTft[1], second, 3);
  const AirStructNode node = ElementNode(DumpTftM, &tft);
  const AirStructNode& list = node.children[4].children[0];
  EXPECT_EQ(TreeText(list.children[0]), R"(ST_PACKET_FILTER_LIST_STRUCT_TYPE2 [0]
  UINT8 b4PacketFilterIdentifier = "1"
  UINT8 b2PacketFilterDirection = "3"
  UINT8 ucPacketFilterEvaluationPrecedence = "128"
  UINT8 ucLen = "5"
  UINT8* pucPacketFilterContents = "10 c0 a8 00 01 "
)");
  // 0x12 is identifier 2 with direction 1. Its contents pointer is null and its length 0, so the
  // last leaf has a name and no value.
  EXPECT_EQ(Leaves(list.children[1]),
            "b4PacketFilterIdentifier=2 b2PacketFilterDirection=1 "
            "ucPacketFilterEvaluationPrecedence=127 ucLen=0 pucPacketFilterContents=");
}

TEST(EsmElementTree, OptionListsShowAllEightyThreeEntriesOfEachList) {
  const ST_PROT_CFG_OPTIONS_IE empty{};
  const AirStructNode pco = ElementNode(DumpProtCfgOptions, &empty);
  EXPECT_EQ(pco.children.size(), 6u);
  // Each entry takes 6 nodes: its branch, the identifier array with two octets, the length and the
  // contents. Two lists of 83 make 996, and two list nodes, four leaves and the element itself
  // bring it to 1003.
  EXPECT_EQ(NodeCount(pco), 1003u);
  EXPECT_EQ(pco.children[4].type, "ST_PROTOCOL_ID");
  EXPECT_EQ(pco.children[4].name, "pProtocoId[83]");
  EXPECT_EQ(pco.children[5].type, "ST_CONTAINER_ID");
  EXPECT_EQ(pco.children[5].name, "pContainerId[83]");
  EXPECT_EQ(pco.children[5].children.size(), 83u);
  // The last entry is compared in full, which shows that the list reaches index 82 and that
  // entries left at zero are not dropped.
  EXPECT_EQ(TreeText(pco.children[5].children[82]), R"(ST_CONTAINER_ID [82]
  UINT8[2] aucContainerId
    UINT8 [0] = "0"
    UINT8 [1] = "0"
  UINT8 ucLen = "0"
  UINT8 *pContainerIdContents = ""
)");

  ST_EXTENDED_PROT_CFG_OPTIONS_IE epco{};
  epco.ucIei = 0x7B;
  // A value above 255 proves that the extended form reads its length as two octets.
  epco.usLen = 300;
  const AirStructNode extended = ElementNode(DumpExtendedProtCfgOptions, &epco);
  EXPECT_EQ(NodeCount(extended), 1003u);
  EXPECT_EQ(TreeText(extended.children[1]), "UINT16 usLen = \"300\"\n");
  // The two forms write the array size in different places: here "[83]" belongs to the type text,
  // in the plain options above to the name.
  EXPECT_EQ(extended.children[4].type, "ST_PROTOCOL_ID[83]");
  EXPECT_EQ(extended.children[4].name, "pProtocoId");
  EXPECT_EQ(extended.children[4].children[0].type, "ST_PROTOCOL_ID");
  EXPECT_EQ(extended.children[5].type, "ST_CONTAINER_ID[83]");
  EXPECT_EQ(extended.children[5].name, "pContainerId");

  // IPCP with three octets of contents; configuration octet 0x80 (extension 1, protocol 0).
  std::uint8_t ipcp[] = {0x01, 0x00, 0xff};
  ST_PROT_CFG_OPTIONS_IE one{};
  // 0x27 is shown in decimal as 39. The third octet, 0x81, gives 1 from its low three bits and 1
  // from its top bit.
  const std::uint8_t head[] = {0x27, 7, 0x81};
  std::memcpy(&one, head, 3);
  one.pProtocoId[0].aucProtocolId[0] = 0x80;
  one.pProtocoId[0].aucProtocolId[1] = 0x21;
  one.pProtocoId[0].ucLen = 3;
  one.pProtocoId[0].pProtocolIdContents = ipcp;
  const AirStructNode node = ElementNode(DumpProtCfgOptions, &one);
  EXPECT_EQ(Leaves(node), "ucIei=39 ucLen=7 b3CfgProtocol=1 b1Ext=1");
  // Identifier octets appear in decimal, 0x80 and 0x21 as 128 and 33, while the contents are hex
  // with a blank after every byte, the last one included.
  EXPECT_EQ(TreeText(node.children[4].children[0]), R"(ST_PROTOCOL_ID [0]
  UINT8[2] aucProtocolId
    UINT8 [0] = "128"
    UINT8 [1] = "33"
  UINT8 ucLen = "3"
  UINT8 *pProtocolIdContents = "01 00 ff "
)");
}

// A length the decoder never pairs with a null contents pointer: the leaf stays empty and the
// pointer is not read through, for every entry kind that keeps its contents outside the element.
TEST(EsmElementTree, ContentsBehindANullPointerShowNothingWhateverTheLength) {
  // Value-initialisation makes the contents pointers null; the test then sets lengths only.
  ST_PROT_CFG_OPTIONS_IE pco{};
  pco.pProtocoId[0].ucLen = 3;
  pco.pContainerId[82].ucLen = 255;
  const AirStructNode options = ElementNode(DumpProtCfgOptions, &pco);
  // The identifier array is not a direct leaf, so just the length and the empty contents remain in
  // the text.
  EXPECT_EQ(Leaves(options.children[4].children[0]), "ucLen=3 *pProtocolIdContents=");
  EXPECT_EQ(Leaves(options.children[5].children[82]), "ucLen=255 *pContainerIdContents=");

  ST_EXTENDED_PROT_CFG_OPTIONS_IE epco{};
  epco.pProtocoId[82].ucLen = 7;
  const AirStructNode extended = ElementNode(DumpExtendedProtCfgOptions, &epco);
  EXPECT_EQ(Leaves(extended.children[4].children[82]), "ucLen=7 *pProtocolIdContents=");

  ST_TRAF_FLOW_TEMPLATE_IE_M tft{};
  const std::uint8_t head[] = {3, 0x21};  // create new TFT, one filter
  std::memcpy(&tft, head, 2);
  // The last filter is used although the head announces one, because entries past the count are
  // shown as well.
  tft.MsgHeader.CreateNewTft[14].ucLen = 9;
  const AirStructNode filters = ElementNode(DumpTftM, &tft);
  EXPECT_EQ(Leaves(filters.children[4].children[0].children[14]),
            "b4PacketFilterIdentifier=0 b2PacketFilterDirection=0 "
            "ucPacketFilterEvaluationPrecedence=0 ucLen=9 pucPacketFilterContents=");
}

// Three limits can end the text: the length octet, a zero octet and the size of the array. The
// cases make each of them the one that applies.
TEST(EsmElementTree, AccessPointNameTextEndsAtItsLengthAZeroOrItsHundredOctets) {
  struct Case {
    std::uint8_t length;
    std::string octets;
    std::string text;
  };
  // The first octet of "\binternet" is the character 8, a label length, followed by eight letters:
  // nine octets in all. The string with a zero inside is given its size, since the literal alone
  // would stop at the zero. Length 255 with 100 stored octets is held back by the array.
  const Case cases[] = {
      {9, "\binternet", "\binternet"},  // label lengths are not decoded
      {3, "\binternet", "\bin"},
      {6, std::string("ab\0cd", 5), "ab"},
      {0, "abc", ""},
      {100, std::string(100, 'a'), std::string(100, 'a')},
      {255, std::string(100, 'a'), std::string(100, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ST_ACS_POINT_NAME_IE_MLV apn{};
    apn.ucLen = c.length;
    // Copies without the terminator; the rest of the zeroed array stays 0.
    std::memcpy(apn.aucAcsPointNameValue, c.octets.data(), c.octets.size());
    const AirStructNode node = ElementNode(DumpAcsPointNameMlv, &apn);
    ASSERT_EQ(node.children.size(), 2u);
    EXPECT_EQ(node.children[0].value, std::to_string(c.length));
    EXPECT_EQ(node.children[1].type, "UINT8");
    EXPECT_EQ(node.children[1].name, "aucAcsPointNameValue");
    EXPECT_EQ(node.children[1].value, c.text);
  }
  // The tagged form shows its hundred octets as numbers, whatever the length.
  ST_ACS_POINT_NAME_IE tagged{};
  tagged.ucIei = 0x28;
  tagged.ucLen = 8;
  tagged.aucAcsPointNameValue[99] = 7;
  const AirStructNode node = ElementNode(DumpAcsPointNameIe, &tagged);
  // The element, its two leaves, the array node and 100 numbers make 104.
  EXPECT_EQ(NodeCount(node), 104u);
  EXPECT_EQ(node.children[2].type, "UINT8[100]");
  EXPECT_EQ(TreeText(node.children[2].children[99]), "UINT8 [99] = \"7\"\n");
}

TEST(EsmElementTree, AccessPointNameOfAHundredOctetsLeavesTheNextMemberAlone) {
  ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ request{};
  // A length of 200 and an array with no zero in it leave only the array size to end the text. The
  // PDN address is set as well, so that an overrun would show up as extra characters.
  request.AcsPointName.ucLen = 200;
  std::memset(request.AcsPointName.aucAcsPointNameValue, 'a', 100);
  const std::uint8_t address[] = {5, 0x01, 10, 0, 0, 1};
  std::memcpy(&request.PdnAddress, address, sizeof address);
  const AirStructRoot root =
      test::StructureRoot("ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ", &request);
  ASSERT_EQ(root.items.size(), 13u);
  // The name is item 2 and the address item 3. Comparing both shows that the text stops at 100
  // characters and that the next element is still read from its own place.
  EXPECT_EQ(root.items[2].children[1].value, std::string(100, 'a'));
  EXPECT_EQ(TreeText(root.items[3]), "ST_PDN_ADDRESS_IE PdnAddress\n" + std::string(kIpv4Address));
}

TEST(EsmElementTree, FixedSizeElementsShowEveryMemberAtItsPlace) {
  // Larger than the structures dumped here, which are read in full whatever their length octets
  // say. With all octets zero, the node counts depend on the layout alone.
  const std::uint8_t zero[300] = {};
  EXPECT_EQ(NodeCount(ElementNode(DumpQos, zero)), 30u);
  EXPECT_EQ(NodeCount(ElementNode(DumpEpsQosM, zero)), 15u);
  EXPECT_EQ(NodeCount(ElementNode(DumpHeadCompressionCfg, zero)), 267u);

  struct Case {
    ElementDumper dump;
    std::vector<std::uint8_t> octets;
    const char* leaves;
  };
  // The DumpQos octets trace the splits: 0x23 gives 3 and 4, 0x91 gives 1 and 9, 0x6a gives 2, 1
  // and 3, 0x74 gives 4 and 7, 0x4e gives 2 and 19, and 0x15 gives 5 and 1, each from the low bits
  // up. For the dumpers whose header sits in a branch, only the fields after it are listed.
  const Case cases[] = {
      {DumpEsmInfoTransferFlag, {0xA1}, "b1EitValue=1 b3Spare=0 b4Iei=10"},
      {DumpHeaderWithLinkedBearer,
       {0x62, 0x07, 0xc5, 0xF5},
       "b4LinkedEpsBearerIdentity=5 b4SpareHalfOct=15"},
      {DumpPdnConnectivityReqSubMv,
       {0x02, 0x01, 0xd0, 0xF5},
       "b3ReqType=5 b1Spare=0 b3PdnType=7 b1Spare1=1"},
      {DumpHeaderWithEsmCause, {0x52, 0x01, 0xc3, 0x1f}, "ucEsmCause=31"},
      {DumpBearerMsgHeader,
       {0x62, 0x07, 0xc5},
       "b4ProtDiscriminator=2 b4EpsBearerIdentity=6 ucProcedureTransactionIdentity=7 "
       "ucMsgType=197"},
      {DumpWlanOffloadAcceptability,
       {0xC2},
       "b1EUtranOffloadAcceptabilityValue=0 b1UtranOffloadAcceptabilityValue=1 b4Iei=12"},
      {DumpCtrlPlaneOnlyIndication, {0x91}, "b1CtrlPlaneOnlyIndicationValue=1 b4Iei=9"},
      {DumpRelAssistIndication, {0xF1}, "b2Ddx=1 b4Iei=15"},
      {DumpReAttemptInd, {0x6b, 0x01, 0x02}, "ucIei=107 ucLen=1 b1Ratc=0 b1Eplmnc=1"},
      {DumpNotificationIndLv, {0x01, 0x02}, "ucIei=1 ucLen=2"},
      {DumpEpsQosO, {0x5b, 0x01, 0x05}, "ucIei=91"},
      {DumpApnAmbr,
       {0x5e, 6, 1, 2, 3, 4, 5, 6},
       "ucIei=94 ucLen=6 ucApnAmbrForDl=1 ucApnAmbrForUl=2 ucApnAmbrForDl_extended=3 "
       "ucApnAmbrForUl_extended=4 ucApnAmbrForDl_extended2=5 ucApnAmbrForUl_extended2=6"},
      // TS 24.008 10.5.6.5: octets 3, 4, 5, 6, 10, 11 and 14 hold several fields each.
      {DumpQos,
       {0x30, 20,   0x23, 0x91, 0x1f, 0x6a, 0x96, 0x40, 0x41, 0x74, 0x4e,
        0x42, 0x43, 0x15, 1,    2,    3,    4,    5,    6,    7,    8},
       "ucIei=48 ucLen=20 b3ReliabilityClass=3 b3DelayClass=4 b3PrecedenceClass=1 "
       "b4PeakThroughput=9 b5MeanThroughput=31 b3DelivOfErroneousSdUs=2 b2DelivOrder=1 "
       "b3TrafClass=3 ucMaxSduSize=150 ucMaxBitRateForUl=64 ucMaxBitRateForDl=65 "
       "b4SduErrRatio=4 b4ResidualBer=7 b2TrafHandlPriority=2 b6TransfDelay=19 "
       "ucGuaranteedBitRateForUl=66 ucGuaranteedBitRateForDl=67 "
       "b4SourceStatisticsDescriptor=5 b1SignalInd=1 ucMaxBitRateForDlExtended=1 "
       "ucGuaranteedBitRateForDlExtended=2 ucMaxBitRateForUlExtended=3 "
       "ucGuaranteedBitRateForUlExtended=4 ucMaxBitRateForDlExtended2=5 "
       "ucGuaranteedBitRateForDlExtended2=6 ucMaxBitRateForUlExtended2=7 "
       "ucGuaranteedBitRateForUlExtended2=8"},
      {DumpHeadCompressionCfg,
       {0x66, 4, 0x55, 0x00, 0x0f, 0x02},
       "ucIei=102 ucLen=4 ucAddHeadCompressionCtxtSetupParamType=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaves);
    std::vector<std::uint8_t> octets = c.octets;
    // Fills up with zeros, since the dumpers read the whole structure and not just the octets
    // listed in the case.
    octets.resize(300);
    EXPECT_EQ(Leaves(ElementNode(c.dump, octets.data())), c.leaves);
  }
  // The profile flags of the header compression octet 0x55, bit 0 first.
  const std::uint8_t compression[300] = {0x66, 4, 0x55};
  // 0x55 is 01010101 in binary, so the seven flags alternate from 1; a flag read from a
  // neighbouring bit would flip its value.
  EXPECT_EQ(Leaves(ElementNode(DumpHeadCompressionCfg, compression).children[2]),
            "b1P0x0002=1 b1P0x0003=0 b1P0x0004=1 b1P0x0006=0 b1P0x0102=1 b1P0x0103=0 "
            "b1P0x0104=1");
  // The rate control value as the codec stores it, a host-order 16-bit number.
  ST_SERV_PLMN_RATE_CONTROL_IE rate{0x6e, 2, 0x1234};
  // 0x1234 is 4660; reading the two octets in the opposite order would give 13330.
  EXPECT_EQ(Leaves(ElementNode(DumpServPlmnRateControl, &rate)),
            "ucIei=110 ucLen=2 usNotificationIndValue=4660");
}

TEST(EsmElementTree, UserDataContainerShowsItsLengthAndEveryByte) {
  std::uint8_t bytes[] = {0x0a, 0xff, 0x00};
  // Length and pointer are separate members; the bytes stay in the local array, which outlives the
  // dump.
  ST_USER_DATA_CONTAINER_IE_MLV three{3, bytes};
  EXPECT_EQ(ElementText(DumpUserDataContainer, &three), R"(T E
  UINT16 usLen = "3"
  UINT16 pucUserDataContainerContents = "0a ff 00 "
)");
  // A zero length never touches the pointer; a null pointer shows nothing whatever the length.
  ST_USER_DATA_CONTAINER_IE_MLV empty{0, reinterpret_cast<std::uint8_t*>(std::uintptr_t{8})};
  // Address 8 is not null but cannot be read, so a dumper that followed the pointer at length 0
  // would crash the test instead of passing it.
  EXPECT_EQ(ElementNode(DumpUserDataContainer, &empty).children[1].value, "");
  ST_USER_DATA_CONTAINER_IE_MLV null{40, nullptr};
  // The length is still shown as stored, 40, next to the empty contents.
  EXPECT_EQ(Leaves(ElementNode(DumpUserDataContainer, &null)),
            "usLen=40 pucUserDataContainerContents=");
}

}  // namespace
}  // namespace qn::ethergram::nas
