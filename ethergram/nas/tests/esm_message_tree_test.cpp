// ESM message trees: root item counts of every message, the fixed parts and key elements end to
// end from octets (NAS codec, then the library as the viewer links it), the bearer rejects and
// DEACTIVATE request with their ESM cause, a 65,535-octet user data container, and the name
// table without placeholder trees among the NAS names this library shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ethergram/core/air_struct_dispatch.h"
#include "ethergram/core/ethergram.h"
#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram::nas {
namespace {

using qn::ethergram::testing::TreeText;
using qn::nas::test::kDl;
using qn::nas::test::kUl;
using test::DecodedRoot;
using test::ExpectTrees;
using test::Find;
using test::TreeCase;

// Builds each tree from ZeroStructure instead of decoded octets, so the counts depend on the
// structure's layout alone. Optional elements still get their root item when nothing was carried,
// which is why PDN_CONNECTIVITY_REQ counts 7 here and also when it is decoded from octets further
// down.
TEST(EsmMessageTree, EveryMessageShowsItsMembersAsRootItems) {
  struct Case {
    const char* name;
    // Number of direct children under the root. Nested members are not counted, so a message whose
    // fixed part is one SUB branch counts that branch once.
    std::size_t items;
    // Type of root item 0, which tells apart messages that open with the bare bearer header from
    // those that wrap it in a SUB structure of their own.
    const char* first_type;
  };
  // One row for each of the 25 ESM trees that the name table test at the end counts in its total;
  // a new ESM message needs a row here as well as a higher total there.
  const Case cases[] = {
      {"ST_LTE_PDN_CONNECTIVITY_REQ", 7, "ST_LTE_PDN_CONNECTIVITY_REQ_SUB_MV"},
      {"ST_LTE_PDN_CONNECTIVITY_REJECT", 5, "ST_LTE_PDN_CONNECTIVITY_REJECT_MV"},
      {"ST_LTE_PDN_DISCONNECT_REQ", 3, "ST_LTE_PDN_DISCONNECT_REQ_SUB_MV"},
      {"ST_LTE_PDN_DISCONNECT_REJECT", 3, "ST_LTE_PDN_DISCONNECT_REJECT_MV"},
      {"ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ", 13,
       "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ_SUB_MV"},
      {"ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT", 3,
       "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV"},
      {"ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT", 3,
       "ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT_SUB_MV"},
      {"ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ", 7,
       "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ_SUB_V"},
      {"ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT", 3,
       "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV"},
      {"ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT", 1,
       "ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT_SUB_MV"},
      {"ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ", 9, "ST_LTE_BEARER_MSG_HEADER"},
      {"ST_LTE_MODIFY_EPS_BEARER_CONTEXT_ACCEPT", 3, "ST_LTE_BEARER_MSG_HEADER"},
      {"ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT", 3,
       "ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT_SUB_V"},
      {"ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ", 5,
       "ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ_SUB_V"},
      {"ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT", 3,
       "ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV"},
      {"ST_LTE_BEARER_RESOURCE_ALLOC_REQ", 6, "ST_LTE_BEARER_RESOURCE_ALLOC_REQ_SUB_MV"},
      {"ST_LTE_BEARER_RESOURCE_ALLOC_REJECT", 5, "ST_LTE_BEARER_RESOURCE_ALLOC_REJECT_SUB_V"},
      {"ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ", 8,
       "ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ_SUB_MV"},
      {"ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT", 5,
       "ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT_SUB_V"},
      {"ST_LTE_ESM_INFO_REQ", 1, "ST_LTE_BEARER_MSG_HEADER"},
      {"ST_LTE_ESM_INFO_RESPONSE", 4, "ST_LTE_BEARER_MSG_HEADER"},
      {"ST_LTE_NOTIFICATION_IE", 2, "ST_LTE_BEARER_MSG_HEADER"},
      {"ST_LTE_ESM_DUMMY_MSG", 1, "ST_LTE_BEARER_MSG_HEADER"},
      {"ST_LTE_ESM_STA", 2, "ST_LTE_BEARER_MSG_HEADER"},
      {"ST_LTE_ESM_DATA_TRANSP", 3, "ST_LTE_ESM_DATA_TRANSP_SUB_MV"},
  };
  for (const Case& c : cases) {
    // Puts the message name into a failure report, since the assertions below are the same for all
    // rows.
    SCOPED_TRACE(c.name);
    const AirStructRoot root = test::StructureRoot(c.name, test::ZeroStructure());
    EXPECT_EQ(root.name, c.name);
    // Has to be fatal because the next line reads items[0], which does not exist in an empty tree.
    // A mismatch ends the whole test, so the rows after it are not checked in that run.
    ASSERT_EQ(root.items.size(), c.items);
    EXPECT_EQ(root.items[0].type, c.first_type);
  }
}

// A row holds the structure name, direction, octets, the index of the root item to compare and its
// expected text; index -1 compares the whole tree, starting with the message name. Nibbles split
// low first: 52 gives discriminator 2 and bearer identity 5. Two-octet numbers are big-endian: 12
// 34 shows as 4660. The access point name row is an ordinary string, not a raw one, because its
// value starts with the octet 08, written \b. In the QoS row length 1 fills only ucQci, and the
// later rates stay 0.
constexpr TreeCase kFixedParts[] = {
    {"ST_LTE_PDN_CONNECTIVITY_REQ", kUl,
     "02 01 d0 31 d1 27 1d 80 80 21 0a 01 00 00 0a 81 06 00 00 00 00 00 0d 00 00 03 00 00 0a 00 "
     "00 05 00 00 10 00",
     0, R"(ST_LTE_PDN_CONNECTIVITY_REQ_SUB_MV PdnConnectivityReqSubMV
  ST_LTE_BEARER_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "2"
    UINT8 b4EpsBearerIdentity = "0"
    UINT8 ucProcedureTransactionIdentity = "1"
    UINT8 ucMsgType = "208"
  UINT8 b3ReqType = "1"
  UINT8 b1Spare = "0"
  UINT8 b3PdnType = "3"
  UINT8 b1Spare1 = "0"
)"},
    {"ST_LTE_PDN_CONNECTIVITY_REQ", kUl, "02 01 d0 31 d1", 1,
     R"(ST_ESM_INFO_TRANSFER_FLAG_IE EsmInfoTransferFlag
  UINT8 b1EitValue = "1"
  UINT8 b3Spare = "0"
  UINT8 b4Iei = "13"
)"},
    {"ST_LTE_PDN_CONNECTIVITY_REJECT", kDl, "02 01 d1 1b 37 01 21 6b 01 01", 3,
     R"(ST_RE_ATTEMPT_IND_IE ReAttemptInd
  UINT8 ucIei = "107"
  UINT8 ucLen = "1"
  UINT8 b1Ratc = "1"
  UINT8 b1Eplmnc = "0"
)"},
    {"ST_LTE_PDN_DISCONNECT_REQ", kUl, "02 01 d2 05", 0,
     R"(ST_LTE_PDN_DISCONNECT_REQ_SUB_MV PdnDisconnectReqSubMV
  ST_LTE_BEARER_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "2"
    UINT8 b4EpsBearerIdentity = "0"
    UINT8 ucProcedureTransactionIdentity = "1"
    UINT8 ucMsgType = "210"
  UINT8 b4LinkedEpsBearerIdentity = "5"
  UINT8 b4SpareHalfOct = "0"
)"},
    {"ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ", kDl,
     "52 01 c1 01 09 09 08 69 6e 74 65 72 6e 65 74 05 01 0a 00 00 01 5e 02 fe fe 27 08 80 00 0d "
     "04 08 08 08 08 6e 02 12 34",
     2,
     "ST_ACS_POINT_NAME_IE_MLV AcsPointName\n"
     "  UINT8 ucLen = \"9\"\n"
     "  UINT8 aucAcsPointNameValue = \"\binternet\"\n"},
    {"ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ", kDl,
     "52 01 c1 01 09 09 08 69 6e 74 65 72 6e 65 74 05 01 0a 00 00 01 6e 02 12 34", 12,
     R"(ST_SERV_PLMN_RATE_CONTROL_IE ServPlmnRateControl
  UINT8 ucIei = "110"
  UINT8 ucLen = "2"
  UINT16 usNotificationIndValue = "4660"
)"},
    {"ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ", kDl,
     "62 00 c5 05 01 01 0d 21 31 80 09 10 c0 a8 00 01 ff ff ff ff", 1,
     R"(ST_EPS_QUAL_OF_SERVICE_IE_M EpsQoS
  UINT8 ucLen = "1"
  UINT8 ucQci = "1"
  UINT8 ucMaxBitRateForUl = "0"
  UINT8 ucMaxBitRateForDl = "0"
  UINT8 ucGuaranteedBitRateForUl = "0"
  UINT8 ucGuaranteedBitRateForDl = "0"
  UINT8 ucMaxBitRateForUl_extended = "0"
  UINT8 ucMaxBitRateForDl_extended = "0"
  UINT8 ucGuaranteedBitRateForUl_extended = "0"
  UINT8 ucGuaranteedBitRateForDl_extended = "0"
  UINT8 ucMaxBitRateForUl_extended2 = "0"
  UINT8 ucMaxBitRateForDl_extended2 = "0"
  UINT8 ucGuaranteedBitRateForUl_extended2 = "0"
  UINT8 ucGuaranteedBitRateForDl_extended2 = "0"
)"},
    {"ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ", kUl,
     "02 06 d6 05 07 81 11 20 03 50 00 50 5b 01 07 58 24", 3,
     R"(ST_ESM_CAUSE_IE EsmCause
  UINT8 ucIei = "88"
  UINT8 ucCauseValue = "36"
)"},
    {"ST_LTE_ESM_STA", kUl, "52 00 e8 6f", -1, R"(ST_LTE_ESM_STA
  ST_LTE_BEARER_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "2"
    UINT8 b4EpsBearerIdentity = "5"
    UINT8 ucProcedureTransactionIdentity = "0"
    UINT8 ucMsgType = "232"
  UINT8 ucEsmCause = "111"
)"},
    // The indicator's length octet under ucIei, its value under ucLen.
    {"ST_LTE_NOTIFICATION_IE", kDl, "52 00 db 01 02", -1, R"(ST_LTE_NOTIFICATION_IE
  ST_LTE_BEARER_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "2"
    UINT8 b4EpsBearerIdentity = "5"
    UINT8 ucProcedureTransactionIdentity = "0"
    UINT8 ucMsgType = "219"
  ST_NOTIFICATION_IND_IE_LV NotificationInd
    UINT8 ucIei = "1"
    UINT8 ucLen = "2"
)"},
    {"ST_LTE_ESM_INFO_REQ", kDl, "02 07 d9", -1, R"(ST_LTE_ESM_INFO_REQ
  ST_LTE_BEARER_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "2"
    UINT8 b4EpsBearerIdentity = "0"
    UINT8 ucProcedureTransactionIdentity = "7"
    UINT8 ucMsgType = "217"
)"},
    {"ST_LTE_ESM_DUMMY_MSG", kUl, "52 00 dc", -1, R"(ST_LTE_ESM_DUMMY_MSG
  ST_LTE_BEARER_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "2"
    UINT8 b4EpsBearerIdentity = "5"
    UINT8 ucProcedureTransactionIdentity = "0"
    UINT8 ucMsgType = "220"
)"},
    {"ST_LTE_ESM_DATA_TRANSP", kUl, "52 00 eb 00 03 0a ff 00 f1", -1, R"(ST_LTE_ESM_DATA_TRANSP
  ST_LTE_ESM_DATA_TRANSP_SUB_MV EsmDataTranspSubMV
    ST_LTE_BEARER_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "2"
      UINT8 b4EpsBearerIdentity = "5"
      UINT8 ucProcedureTransactionIdentity = "0"
      UINT8 ucMsgType = "235"
  ST_USER_DATA_CONTAINER_IE_MLV UserDataContainer
    UINT16 usLen = "3"
    UINT16 pucUserDataContainerContents = "0a ff 00 "
  ST_REL_ASSIST_INDICATION_IE RelAssistIndication
    UINT8 b2Ddx = "1"
    UINT8 b4Iei = "15"
)"},
    // Without release assistance indication the branch still shows, with zeros.
    {"ST_LTE_ESM_DATA_TRANSP", kUl, "52 00 eb 00 00", 2,
     R"(ST_REL_ASSIST_INDICATION_IE RelAssistIndication
  UINT8 b2Ddx = "0"
  UINT8 b4Iei = "0"
)"},
};

TEST(EsmMessageTree, FixedPartsAndElementsFromOctets) { ExpectTrees(kFixedParts); }

// Every reject of a bearer context, and the DEACTIVATE request, shows its ESM cause after the
// header in its first branch.
constexpr TreeCase kCauses[] = {
    {"ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT", kUl, "52 01 c3 1f", 0,
     R"(ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT_SUB_MV ActDefultEpsbeaConRejSubMV
  ST_LTE_BEARER_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "2"
    UINT8 b4EpsBearerIdentity = "5"
    UINT8 ucProcedureTransactionIdentity = "1"
    UINT8 ucMsgType = "195"
  UINT8 ucEsmCause = "31"
)"},
    {"ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT", kUl, "62 00 c7 2b", -1,
     R"(ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT
  ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT_SUB_MV ActDdctEpsbeaConRejSubMV
    ST_LTE_BEARER_MSG_HEADER MsgHeader
      UINT8 b4ProtDiscriminator = "2"
      UINT8 b4EpsBearerIdentity = "6"
      UINT8 ucProcedureTransactionIdentity = "0"
      UINT8 ucMsgType = "199"
    UINT8 ucEsmCause = "43"
)"},
    {"ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ", kDl, "62 00 cd 24 37 01 21", 0,
     R"(ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ_SUB_V DebcrMsgSuvMV
  ST_LTE_BEARER_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "2"
    UINT8 b4EpsBearerIdentity = "6"
    UINT8 ucProcedureTransactionIdentity = "0"
    UINT8 ucMsgType = "205"
  UINT8 ucEsmCause = "36"
)"},
    {"ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ", kDl, "62 00 cd 24 37 01 21", 2,
     R"(ST_GPRS_TIMER3_IE T3396Value
  UINT8 ucIei = "55"
  UINT8 ucLen = "1"
  UINT8 b5TimerValue = "1"
  UINT8 b3Unit = "1"
)"},
    {"ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT", kUl, "62 00 cb 2c", 0,
     R"(ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT_SUB_V MebcjejectMsgSuvMV
  ST_LTE_BEARER_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "2"
    UINT8 b4EpsBearerIdentity = "6"
    UINT8 ucProcedureTransactionIdentity = "0"
    UINT8 ucMsgType = "203"
  UINT8 ucEsmCause = "44"
)"},
};

// The cause is the octet right after the three header octets and is shown in decimal: 1f becomes
// 31, 2b becomes 43, 24 becomes 36. The timer row splits 21 into its low five bits, value 1, and
// its top three bits, unit 1.
TEST(EsmMessageTree, RejectsAndDeactivationShowTheirEsmCause) {
  ExpectTrees(kCauses);
  // The two resource rejects differ only in the texts of their first branch.
  const AirStructRoot allocation =
      DecodedRoot("ST_LTE_BEARER_RESOURCE_ALLOC_REJECT", "02 05 d5 1e 37 01 21", kDl);
  // Same octets as the allocation reject apart from the message type, d7 in place of d5, so a
  // difference in the items after the first can only come from how the two structures are laid
  // out.
  const AirStructRoot modification =
      DecodedRoot("ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT", "02 05 d7 1e 37 01 21", kDl);
  // Both counts are checked fatally before the code below indexes items 0 to 4 of each tree.
  ASSERT_EQ(allocation.items.size(), 5u);
  ASSERT_EQ(modification.items.size(), 5u);
  EXPECT_EQ(allocation.items[0].name, "BrarMsgSubMV");
  EXPECT_EQ(modification.items[0].name, "BrmrMsgSubMV");
  // Child 0 of the first branch is the message header and child 1 the cause, here the octet 1e,
  // shown as 30.
  EXPECT_EQ(allocation.items[0].children[1].value, "30");
  EXPECT_EQ(modification.items[0].children[1].value, "30");
  // Starts at 1 because item 0 differs by its name and by the message type inside its header. The
  // remaining four items must match in types, names and values.
  for (std::size_t i = 1; i < 5; ++i)
    EXPECT_EQ(TreeText(allocation.items[i]), TreeText(modification.items[i]));
}

// The identifiers of the entries of an option list that hold one.
std::string EntryIds(const AirStructNode& list) {
  std::string ids;
  for (const AirStructNode& entry : list.children) {
    // Child 0 of an entry is the identifier, itself a branch of two octets with the high one
    // first. The indexing is unchecked, so the function suits only lists whose entries have this
    // shape.
    const AirStructNode& id = entry.children[0];
    // Joins the two decimal texts into one number: "128" and "33" give 0x80 << 8 | 0x21, which is
    // 0x8021.
    const unsigned value = std::stoul(id.children[0].value) << 8 | std::stoul(id.children[1].value);
    // The list also shows slots that hold no entry, and these read as identifier 0. An entry
    // really carrying identifier 0 would be skipped too.
    if (value == 0) continue;
    char text[16];
    // Pads to four hex digits, so 13 is written as 000d and matches the expected lists.
    std::snprintf(text, sizeof text, "%04x", value);
    if (!ids.empty()) ids += ',';
    ids += text;
  }
  // Stays empty when no slot holds an identifier, which is how the test below recognises an option
  // that was not carried.
  return ids;
}

// The options element is split over two lists: the entry with identifier 8021 lands in child 4 and
// the five entries after it in child 5, in the order they were sent.
TEST(EsmMessageTree, OptionsWithManyEntriesShowEachInItsList) {
  const AirStructRoot root = DecodedRoot(
      "ST_LTE_PDN_CONNECTIVITY_REQ",
      "02 01 d0 31 d1 27 1d 80 80 21 0a 01 00 00 0a 81 06 00 00 00 00 00 0d 00 00 03 00 00 0a 00 "
      "00 05 00 00 10 00",
      kUl);
  ASSERT_EQ(root.items.size(), 7u);
  const AirStructNode& pco = root.items[3];
  // 0x1d is 29: one leading octet 80, then 13 octets for entry 8021 (two of identifier, one of
  // length, ten of contents), then five entries of three octets each.
  EXPECT_EQ(pco.children[1].value, "29");
  EXPECT_EQ(EntryIds(pco.children[4]), "8021");
  // Contents are hex pairs each followed by a space, the last one included, so ten octets give 30
  // characters.
  EXPECT_EQ(pco.children[4].children[0].children[2].value, "01 00 00 0a 81 06 00 00 00 00 ");
  EXPECT_EQ(EntryIds(pco.children[5]), "000d,0003,000a,0005,0010");
  // Walks all slots, including those EntryIds skips. The five entries sent have length 0 and no
  // contents, so used and unused slots must look alike here.
  for (const AirStructNode& entry : pco.children[5].children) {
    EXPECT_EQ(entry.children[1].value, "0");
    EXPECT_EQ(entry.children[2].value, "");
  }
  // The extended form was not carried: all its entries empty.
  EXPECT_EQ(EntryIds(root.items[6].children[4]), "");
  EXPECT_EQ(EntryIds(root.items[6].children[5]), "");
}

TEST(EsmMessageTree, TemplatesFromOctetsShowTheirFilters) {
  const AirStructRoot dedicated =
      DecodedRoot("ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ",
                  "62 00 c5 05 01 01 0d 21 31 80 09 10 c0 a8 00 01 ff ff ff ff", kDl);
  // In the template octet 21 the top three bits, 1, select the create operation and the low four
  // bits give one filter. The filter's first octet 31 then splits into identifier 1 and direction
  // 3, followed by precedence 80, shown as 128, and length 9.
  const AirStructNode* create = Find(dedicated, "CreateNewTft[15]");
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(TreeText(create->children[0]), R"(ST_PACKET_FILTER_LIST_STRUCT_TYPE2 [0]
  UINT8 b4PacketFilterIdentifier = "1"
  UINT8 b2PacketFilterDirection = "3"
  UINT8 ucPacketFilterEvaluationPrecedence = "128"
  UINT8 ucLen = "9"
  UINT8* pucPacketFilterContents = "10 c0 a8 00 01 ff ff ff ff "
)");
  // The optional form names its template TrafFlowAggregate whatever the message calls it.
  const AirStructRoot modify = DecodedRoot("ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ",
                                           "62 00 c9 5b 01 05 36 03 a2 01 02 5e 02 01 02", kDl);
  ASSERT_EQ(modify.items.size(), 9u);
  const AirStructNode& tft = modify.items[2];
  EXPECT_EQ(tft.name, "Tft");
  EXPECT_EQ(tft.children[0].value, "54");
  EXPECT_EQ(tft.children[1].name, "TrafFlowAggregate");
  // The octet a2 has operation 5 in its top three bits, which selects deletion, and a count of 2
  // in its low four bits. The identifiers 01 and 02 follow, making up the element length of 3.
  const AirStructNode* deletion = Find(tft, "DeletePacketFiltersFromExistingTft[15]");
  ASSERT_NE(deletion, nullptr);
  EXPECT_EQ(deletion->children[0].children[0].value, "1");
  EXPECT_EQ(deletion->children[1].children[0].value, "2");
  EXPECT_EQ(modify.items[1].children[0].value, "91");
  // The QoS contents sit one level down, behind the identifier 5b (91): child 0 there is the
  // length and child 1 the QCI, 5.
  EXPECT_EQ(modify.items[1].children[1].children[1].value, "5");
  // A MODIFY request of its mandatory part alone: zero options, an empty filter list.
  const AirStructRoot bare = DecodedRoot("ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ", "62 00 c9", kDl);
  ASSERT_EQ(bare.items.size(), 9u);
  // Searches inside the Tft item, so this MsgHeader belongs to the template and is not the
  // message's bearer header. The pointer check separates a missing branch from one that is present
  // but has no children.
  const AirStructNode* header = Find(bare.items[2], "MsgHeader");
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->children.empty());
}

TEST(EsmMessageTree, UserDataContainerOfTheLargestLengthIsShownWhole) {
  // Bearer header followed by the container length ff ff, the largest a two-octet field can hold.
  qn::nas::test::Bytes message = {0x52, 0x00, 0xeb, 0xff, 0xff};
  // The cast wraps at 256, so the contents repeat 00 to ff and the expected octet at any offset is
  // the offset modulo 256.
  for (int i = 0; i < 65535; ++i) message.push_back(static_cast<std::uint8_t>(i));
  // Kept as a named object because the tree is built from its bytes after the result has been
  // checked.
  qn::nas::test::Decoded decoded(message, kUl);
  ASSERT_EQ(decoded.result(), 0);
  const AirStructRoot root = test::StructureRoot("ST_LTE_ESM_DATA_TRANSP", decoded.bytes());
  ASSERT_EQ(root.items.size(), 3u);
  const AirStructNode& container = root.items[1];
  EXPECT_EQ(container.children[0].value, "65535");
  const std::string& hex = container.children[1].value;
  // Three characters for each octet, 65535 * 3 = 196605; a shortened display would fail here.
  // Fatal, since the substr calls below rely on the length.
  ASSERT_EQ(hex.size(), 196605u);
  EXPECT_EQ(hex.substr(0, 12), "00 01 02 03 ");
  // Offset 765 is octet 255, the last before the pattern wraps, so ff is followed by 00.
  EXPECT_EQ(hex.substr(255 * 3, 6), "ff 00 ");
  // The last octets have offsets 65533 and 65534, which are fd and fe modulo 256; the pattern
  // stops one short of ff.
  EXPECT_EQ(hex.substr(hex.size() - 6), "fd fe ");
}

TEST(EsmMessageTree, NoNasNameOfTheTableShowsThePlaceholderTree) {
  // The NAS names follow the RRC, LPP and LCS names in the table.
  const int first_nas = AirStructPosition("ST_LTE_PDN_CONNECTIVITY_REQ");
  // Position 0 has no name, so the walk must start above it.
  ASSERT_GT(first_nas, 0);
  int shown = 0;
  // Positions count from 1, so the upper bound is inclusive and the last name is checked as well.
  for (int position = first_nas; position <= static_cast<int>(kAirStructCount); ++position) {
    const std::string name(AirStructName(position));
    SCOPED_TRACE(name);
    const AirStructRoot root = test::StructureRoot(name.c_str(), test::ZeroStructure());
    // Both conditions are needed: a real message such as ST_LTE_ESM_INFO_REQ also has just one
    // root item, and only the item's name tells it from the placeholder.
    const bool placeholder = root.items.size() == 1 && root.items[0].name == "placehold";
    // Not fatal, so one run reports each name that still has the placeholder tree.
    EXPECT_FALSE(placeholder);
    if (!placeholder) ++shown;
  }
  // 25 ESM, 8 test-loop, 4 SS and 35 EMM trees.
  EXPECT_GE(shown, 72);
  // The positions just outside the table, 0 and the count plus one, give an empty name.
  EXPECT_EQ(AirStructName(0), "");
  EXPECT_EQ(AirStructName(static_cast<int>(kAirStructCount) + 1), "");
}

}  // namespace
}  // namespace qn::ethergram::nas
