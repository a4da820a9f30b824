// UE test-loop and supplementary-service trees end to end from octets (NAS codec, then the
// library as the viewer links it): the loop set-up of each test loop mode, the header-only
// messages, FACILITY components of the four kinds and of an unknown tag, and the cause of
// RELEASE COMPLETE with and without its recommendation octet.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>

#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/nas_structs.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;
using qn::ethergram::testing::TreeText;
using qn::nas::test::kDl;
using qn::nas::test::kUl;
using test::DecodedRoot;
using test::ExpectTrees;
using test::Find;
using test::TreeCase;

// Each row gives structure name, link direction, octets, item index and expected text; -1 compares
// the whole tree, root line included. In the first row 0f 80 is the header, 00 picks mode A and 06
// is a length in octets, not an entry count: 6 / 3 = 2 entries, 00 64 01 giving 0, 100, 1 and 00
// c8 02 giving 0, 200, 2. Mode B (01) has no length octet, so 05 is the delay itself. For modes 06
// and 07 the next octet is split: 0x85 has its top bit set, so ucOperMode is 1 and the low seven
// bits give ucReptNum 5, while 0x03 gives 0 and 3.
constexpr TreeCase kLoopModes[] = {
    {"ST_LTC_CLOSE_UE_TEST_LOOP", kDl, "0f 80 00 06 00 64 01 00 c8 02", -1,
     R"(ST_LTC_CLOSE_UE_TEST_LOOP
  ST_LTC_CLOSE_UE_TEST_LOOP_A_LB_SETUP UeTestLoopALBSetup
    UCHAR ucALBSetupListNumber = "2"
    ST_LTC_LOOP_A_LB_SETUP_LIST LoopALBSetupList[8]
      ST_LTC_LOOP_A_LB_SETUP_LIST [0]
        UCHAR ucLBSetupDrb[3]
          UCHAR [0] = "0"
          UCHAR [1] = "100"
          UCHAR [2] = "1"
      ST_LTC_LOOP_A_LB_SETUP_LIST [1]
        UCHAR ucLBSetupDrb[3]
          UCHAR [0] = "0"
          UCHAR [1] = "200"
          UCHAR [2] = "2"
)"},
    {"ST_LTC_CLOSE_UE_TEST_LOOP", kDl, "0f 80 00 00", -1, R"(ST_LTC_CLOSE_UE_TEST_LOOP
  ST_LTC_CLOSE_UE_TEST_LOOP_A_LB_SETUP UeTestLoopALBSetup
    UCHAR ucALBSetupListNumber = "0"
    ST_LTC_LOOP_A_LB_SETUP_LIST LoopALBSetupList[8]
)"},
    {"ST_LTC_CLOSE_UE_TEST_LOOP", kDl, "0f 80 01 05", -1, R"(ST_LTC_CLOSE_UE_TEST_LOOP
  ST_LTC_CLOSE_UE_TEST_LOOP_B_LB_SETUP UeTestLoopBLBSetup
    UCHAR ucIpPduDelay = "5"
)"},
    // Modes C to F and values past H have no set-up: the root alone.
    {"ST_LTC_CLOSE_UE_TEST_LOOP", kDl, "0f 80 02", -1, "ST_LTC_CLOSE_UE_TEST_LOOP\n"},
    {"ST_LTC_CLOSE_UE_TEST_LOOP", kDl, "0f 80 03 01 02", -1, "ST_LTC_CLOSE_UE_TEST_LOOP\n"},
    {"ST_LTC_CLOSE_UE_TEST_LOOP", kDl, "0f 80 05", -1, "ST_LTC_CLOSE_UE_TEST_LOOP\n"},
    {"ST_LTC_CLOSE_UE_TEST_LOOP", kDl, "0f 80 09 01", -1, "ST_LTC_CLOSE_UE_TEST_LOOP\n"},
    {"ST_LTC_CLOSE_UE_TEST_LOOP", kDl, "0f 80 06 85 0a", -1, R"(ST_LTC_CLOSE_UE_TEST_LOOP
  ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP UeTestLoopGHLBSetup
    UCHAR ucOperMode = "1"
    UCHAR ucReptNum = "5"
    UCHAR ucUplinkDataDelay = "10"
)"},
    {"ST_LTC_CLOSE_UE_TEST_LOOP", kDl, "0f 80 07 03 01", -1, R"(ST_LTC_CLOSE_UE_TEST_LOOP
  ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP UeTestLoopGHLBSetup
    UCHAR ucOperMode = "0"
    UCHAR ucReptNum = "3"
    UCHAR ucUplinkDataDelay = "1"
)"},
    {"ST_LTC_ACTIVATE_TEST_MODE", kDl, "0f 84 02", -1, R"(ST_LTC_ACTIVATE_TEST_MODE
  ST_LTC_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "15"
    UINT8 b4SkipIndicator = "0"
    UINT8 ucMsgType = "132"
  UCHAR ucUeTestLoopMode = "2"
)"},
};

// The root-only rows matter as much as the full ones: a set-up branch left in the tree for the
// wrong mode would add lines to the text and fail the comparison.
TEST(TestLoopTree, CloseLoopShowsTheSetUpOfItsModeOnly) { ExpectTrees(kLoopModes); }

// The structure is filled by hand here so that the count can exceed the eight entries of the list.
// The shown size must be the smaller of count and capacity, otherwise the walk would read past the
// array.
TEST(TestLoopTree, ModeAListShowsNoMoreEntriesThanItHolds) {
  struct Case {
    std::uint8_t count;
    std::size_t shown;
  };
  // The counts cover a part-filled list, an exactly full one, one just too large and the largest a
  // UCHAR holds: 3 shows 3 entries, while 8, 12 and 255 all show 8.
  for (const Case c : {Case{3, 3}, Case{8, 8}, Case{12, 8}, Case{255, 8}}) {
    SCOPED_TRACE(c.count);
    ST_LTC_CLOSE_UE_TEST_LOOP loop{};
    // 0x80 is the message type octet of the decoded cases above. The rest of the structure is zero
    // from its initialiser, and a zero mode octet means mode A, which is why the A set-up is the
    // single item under the root.
    loop.MsgHeader.ucMsgType = 0x80;
    loop.UeTestLoopALBSetup.ucALBSetupListNumber = c.count;
    // Marks the last octet of the last entry, so that a full list can be told from one that merely
    // has eight children.
    loop.UeTestLoopALBSetup.LoopALBSetupList[7].ucLBSetupDrb[2] = 9;
    const AirStructRoot root = test::StructureRoot("ST_LTC_CLOSE_UE_TEST_LOOP", &loop);
    ASSERT_EQ(root.items.size(), 1u);
    // The set-up branch has the count leaf as child 0 and the list as child 1, the order seen in
    // the expected text of kLoopModes.
    const AirStructNode& list = root.items[0].children[1];
    // The count leaf shows the stored number even when the list is cut short: 12 reads as "12"
    // above eight entries.
    EXPECT_EQ(root.items[0].children[0].value, std::to_string(c.count));
    // This has to be an ASSERT, because the marker check below indexes child 7 and would run off a
    // shorter list.
    ASSERT_EQ(list.children.size(), c.shown);
    // With a count of 3 the entries end at index 2, so the marker in entry 7 must stay out of the
    // tree and there is nothing to look up.
    if (c.shown == 8) {
      // The path is entry 7, its single ucLBSetupDrb branch, then octet 2 of that branch.
      EXPECT_EQ(list.children[7].children[0].children[2].value, "9");
    }
  }
}

TEST(TestLoopTree, HeaderOnlyMessagesShowTheHeaderBranch) {
  struct Case {
    const char* name;
    const char* octets;
    const char* type;
  };
  // The expected type is the second octet in decimal, for example 0x87 = 135. The last case has
  // skip indicator 2 in the high half of its first octet, which shows that the two halves of 2f
  // are separated rather than the whole octet being taken as the discriminator.
  const Case cases[] = {
      {"ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE", "0f 81", "129"},
      {"ST_LTC_OPEN_UE_TEST_LOOP", "0f 82", "130"},
      {"ST_LTC_OPEN_UE_TEST_LOOP_COMPLETE", "0f 83", "131"},
      {"ST_LTC_ACTIVATE_TEST_MODE_COMPLETE", "0f 85", "133"},
      {"ST_LTC_DEACTIVATE_TEST_MODE", "0f 86", "134"},
      {"ST_LTC_DEACTIVATE_TEST_MODE_COMPLETE", "2f 87", "135"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the expected skip indicator from the first hex digit: "2f" gives "2" and anything else
    // gives "0". A new case with another high digit needs this line extended.
    const std::string skip = c.octets[0] == '2' ? "2" : "0";
    // The whole text is compared, so a branch besides MsgHeader would fail the case as well as a
    // wrong header value.
    EXPECT_EQ(TreeText(DecodedRoot(c.name, c.octets, kUl)),
              std::string(c.name) +
                  "\n"
                  "  ST_LTC_MSG_HEADER MsgHeader\n"
                  "    UINT8 b4ProtDiscriminator = \"15\"\n"
                  "    UINT8 b4SkipIndicator = \"" +
                  skip +
                  "\"\n"
                  "    UINT8 ucMsgType = \"" +
                  c.type + "\"\n");
  }
}

// An index of 1 or 2 compares that item alone, without the root line. In the first row 14 is the
// facility length of 20 octets, yet the tree's ucLen is 1, the number of components. The invoke a1
// has length 0x12 = 18: three octets of invoke id, three of operation code 3b and twelve of
// parameters. Its absent linked id shows as zeros. In the second row the result has 19 octets: 3
// of invoke id, 2 of sequence header, 3 of code and 11 of parameters; the sequence length 14 is 3
// + 11.
constexpr TreeCase kComponents[] = {
    {"ST_LTE_MSG_FACILITY", kUl,
     "0b 3a 14 a1 12 02 01 01 02 01 3b 30 0a 04 01 0f 04 05 aa 18 0c 36 02", -1,
     R"(ST_LTE_MSG_FACILITY
  ST_LTE_SS_MSG_HEADER MsgHeader
    UINT8 b4ProtDiscriminator = "11"
    UINT8 b4TransId = "0"
    UINT8 ucMsgType = "58"
  ST_FACILITY_LV FacilityLv
    UINT8 ucLen = "1"
    ST_COMPONENT_IE_CHO *pComponent
      ST_COMPONENT_IE_CHO [0]
        ST_INVOKE_COMPONENT_IE_SEQ1 InvokeComponent
          UINT8 ucComponentTypeTag = "161"
          UINT8 ucComponentLen = "18"
          ST_COMPONENT_ID InvokeId
            UINT8 ucComponentIdTag = "2"
            UINT8 ucComponentIdLen = "1"
            UINT8 ucComponentId = "1"
          ST_COMPONENT_ID LinkedId
            UINT8 ucComponentIdTag = "0"
            UINT8 ucComponentIdLen = "0"
            UINT8 ucComponentId = "0"
          UINT8 ucOperationCodeTag = "2"
          UINT8 ucOperationCodeLen = "1"
          UINT8 ucParametersLen = "12"
          UINT8 *pucOperationCode = "3b "
          UINT8 *pucParameters = "30 0a 04 01 0f 04 05 aa 18 0c 36 02 "
)"},
    {"ST_LTE_MSG_FACILITY", kDl,
     "8b 3a 15 a2 13 02 01 01 30 0e 02 01 3b 30 09 04 01 0f 04 04 d4 f2 9c 0e", 1,
     R"(ST_FACILITY_LV FacilityLv
  UINT8 ucLen = "1"
  ST_COMPONENT_IE_CHO *pComponent
    ST_COMPONENT_IE_CHO [0]
      ST_RETURN_RLT_COMPONENT_IE_SEQ2 ReturnRltComponent
        UINT8 ucComponentTypeTag = "162"
        UINT8 ucComponentLen = "19"
        ST_COMPONENT_ID InvokeId
          UINT8 ucComponentIdTag = "2"
          UINT8 ucComponentIdLen = "1"
          UINT8 ucComponentId = "1"
        ST_SEQUENCE Sequence
          UINT8 ucSequenceTag = "48"
          UINT8 ucSequenceLen = "14"
        UINT8 ucOperationCodeTag = "2"
        UINT8 ucOperationCodeLen = "1"
        UINT8 ucParametersLen = "11"
        UINT8 *pucOperationCode = "3b "
        UINT8 *pucParameters = "30 09 04 01 0f 04 04 d4 f2 9c 0e "
)"},
    // The error-code tag is not shown; the error code's length stands under ucOperationCodeLen.
    {"ST_LTE_MSG_RELEASE_COMPLETE", kDl, "8b 2a 08 02 e0 90 1c 08 a3 06 02 01 01 02 01 22", 2,
     R"(ST_FACILITY_TLV Facility
  UINT8 ucIei = "28"
  ST_FACILITY_LV FacilityLv
    UINT8 ucLen = "1"
    ST_COMPONENT_IE_CHO *pComponent
      ST_COMPONENT_IE_CHO [0]
        ST_RETURN_ERROR_COMPONENT_IE_SEQ3 ReturnErrorComponent
          UINT8 ucComponentTypeTag = "163"
          UINT8 ucComponentLen = "6"
          ST_COMPONENT_ID InvokeId
            UINT8 ucComponentIdTag = "2"
            UINT8 ucComponentIdLen = "1"
            UINT8 ucComponentId = "1"
          UINT8 ucOperationCodeLen = "1"
          UINT8 ucParametersLen = "0"
          UINT8 *pucErrorCode = "22 "
          UINT8 *pucParameters = ""
)"},
    {"ST_LTE_MSG_FACILITY", kDl, "8b 3a 08 a4 06 02 01 01 81 01 02", 1,
     R"(ST_FACILITY_LV FacilityLv
  UINT8 ucLen = "1"
  ST_COMPONENT_IE_CHO *pComponent
    ST_COMPONENT_IE_CHO [0]
      ST_REJECT_COMPONENT_IE_SEQ4 RejectComponent
        UINT8 ucComponentTypeTag = "164"
        UINT8 ucComponentLen = "6"
        ST_COMPONENT_ID InvokeId
          UINT8 ucComponentIdTag = "2"
          UINT8 ucComponentIdLen = "1"
          UINT8 ucComponentId = "1"
        ST_RPOBLEM_CODE ProblemCode
          UINT8 ucProblemCodeTag = "129"
          UINT8 ucProblemCodeLen = "1"
          UINT8 ucProblemCode = "2"
)"},
    {"ST_LTE_MSG_REGISTER_MS_TO_NETWORK", kUl,
     "0b 3b 1c 14 a1 12 02 01 01 02 01 3b 30 0a 04 01 0f 04 05 aa 18 0c 36 02 7f 01 00", 2,
     R"(ST_SS_VERSION_TLV SSVersionIndicator
  UINT8 ucIei = "127"
  UINT8 ucLen = "1"
  UINT8 ucSSVersionInfo = "0"
)"},
    // Without a facility: no component and an empty array branch.
    {"ST_LTE_MSG_RELEASE_COMPLETE", kDl, "8b 2a", 2, R"(ST_FACILITY_TLV Facility
  UINT8 ucIei = "0"
  ST_FACILITY_LV FacilityLv
    UINT8 ucLen = "0"
    ST_COMPONENT_IE_CHO *pComponent
)"},
};

TEST(SupplementaryServiceTree, FacilityShowsEachKindOfComponent) {
  ExpectTrees(kComponents);
  // This direction of REGISTER has two items, header and facility, where the MS to network form in
  // the table has the version indicator as a third.
  const AirStructRoot network =
      DecodedRoot("ST_LTE_MSG_REGISTER_NETWORK_TO_MS",
                  "0b 3b 1c 14 a1 12 02 01 02 02 01 3c 30 0a 04 01 0f 04 05 aa 18 0c 36 02", kDl);
  ASSERT_EQ(network.items.size(), 2u);
  EXPECT_EQ(network.items[1].name, "Facility");
  // Child 0 of the facility item is its ucIei, and 0x1c is 28.
  EXPECT_EQ(network.items[1].children[0].value, "28");
  // An invoke component has two leaves of this name, under InvokeId and LinkedId. The expected 2
  // comes from the octets 02 01 02 of the invoke id, so the check relies on Find returning the
  // earlier one; the absent linked id would give 0.
  EXPECT_EQ(Find(network, "ucComponentId")->value, "2");
  EXPECT_EQ(Find(network, "*pucOperationCode")->value, "3c ");
}

TEST(SupplementaryServiceTree, ComponentOfAnUnknownTagStaysEmptyAndTheWalkGoesOn) {
  ST_COMPONENT_IE_CHO components[3]{};
  // A reject component is eight single-octet fields in a row, so its octets can be copied straight
  // over the structure: tag a4, length 6, invoke id 02 01 07 and problem code 81 01 02.
  const std::uint8_t reject[] = {0xa4, 0x06, 0x02, 0x01, 0x07, 0x81, 0x01, 0x02};
  std::memcpy(&components[0], reject, sizeof reject);
  std::memcpy(&components[2], reject, sizeof reject);
  // The first octet of a component is its type tag whichever kind it turns out to be. 0x55 is none
  // of a1 to a4, and it sits between two good components so that stopping early would be noticed.
  reinterpret_cast<std::uint8_t*>(&components[1])[0] = 0x55;
  ST_LTE_MSG_FACILITY facility{};
  // In the decoded structure ucLen counts the components at pComponent; it is not a length in
  // octets.
  facility.FacilityLv.ucLen = 3;
  facility.FacilityLv.pComponent = components;
  AirStructRoot root = test::StructureRoot("ST_LTE_MSG_FACILITY", &facility);
  const AirStructNode* list = Find(root, "*pComponent");
  ASSERT_NE(list, nullptr);
  // The unknown component keeps its place in the list, so the index in the tree remains the index
  // in the array.
  ASSERT_EQ(list->children.size(), 3u);
  EXPECT_EQ(list->children[0].children.at(0).name, "RejectComponent");
  // The element's own line is the entire text: it has no child structure and no raw octets.
  EXPECT_EQ(TreeText(list->children[1]), "ST_COMPONENT_IE_CHO [1]\n");
  EXPECT_EQ(list->children[2].children.at(0).name, "RejectComponent");
  // 7 is the invoke id set in the reject octets, which shows that the third element was read from
  // its own position and not from the skipped one.
  EXPECT_EQ(Find(list->children[2], "ucComponentId")->value, "7");

  // The count bounds the walk; without components to point to there is nothing to walk.
  facility.FacilityLv.ucLen = 1;
  // The tree is built anew, and list belongs to the one replaced here, so the checks below look
  // the branch up again.
  root = test::StructureRoot("ST_LTE_MSG_FACILITY", &facility);
  // Three components still lie in the array, but the count of 1 hides the other two.
  EXPECT_EQ(Find(root, "*pComponent")->children.size(), 1u);
  facility.FacilityLv.ucLen = 2;
  facility.FacilityLv.pComponent = nullptr;
  root = test::StructureRoot("ST_LTE_MSG_FACILITY", &facility);
  // The count is shown as stored even though no component can follow it.
  EXPECT_EQ(Find(root, "ucLen")->value, "2");
  // The array branch itself remains in the tree, just without children, as it does for a RELEASE
  // COMPLETE without a facility.
  EXPECT_TRUE(Find(root, "*pComponent")->children.empty());
}

// Code and parameter lengths without bytes to point to: the hex leaves stay empty and the null
// pointers are not read through, in each component that keeps bytes outside itself.
TEST(SupplementaryServiceTree, CodeAndParametersBehindNullPointersShowNothing) {
  // The initialiser zeroes the elements, so every code and parameter pointer below is null without
  // being set.
  ST_COMPONENT_IE_CHO components[3]{};
  // An element is written through the structure of its kind. The tag set on the next line must
  // match that structure, since the tag decides how the element is read back.
  auto* invoke = reinterpret_cast<ST_INVOKE_COMPONENT_IE_SEQ1*>(&components[0]);
  invoke->ucComponentTypeTag = 0xa1;
  // The lengths are deliberately not zero. With zero the leaves would be empty anyway, and the
  // test would not show that the null pointer is what stops the read.
  invoke->ucOperationCodeLen = 2;
  invoke->ucParametersLen = 200;
  auto* result = reinterpret_cast<ST_RETURN_RLT_COMPONENT_IE_SEQ2*>(&components[1]);
  result->ucComponentTypeTag = 0xa2;
  result->ucOperationCodeLen = 1;
  result->ucParametersLen = 255;
  auto* error = reinterpret_cast<ST_RETURN_ERROR_COMPONENT_IE_SEQ3*>(&components[2]);
  error->ucComponentTypeTag = 0xa3;
  error->ucOperationCodeLen = 4;
  error->ucParametersLen = 9;
  ST_LTE_MSG_FACILITY facility{};
  facility.FacilityLv.ucLen = 3;
  facility.FacilityLv.pComponent = components;
  const AirStructRoot root = test::StructureRoot("ST_LTE_MSG_FACILITY", &facility);
  const AirStructNode* list = Find(root, "*pComponent");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->children.size(), 3u);
  // The error component names its code bytes pucErrorCode, although their length stands under
  // ucOperationCodeLen as in the other two kinds.
  const char* code_names[] = {"*pucOperationCode", "*pucOperationCode", "*pucErrorCode"};
  const char* code_lengths[] = {"2", "1", "4"};
  const char* parameter_lengths[] = {"200", "255", "9"};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Child 0 is the structure of the component's kind. The searches start from it so that equal
    // leaf names in the other components cannot match.
    const AirStructNode& component = list->children[i].children.at(0);
    EXPECT_EQ(Find(component, "ucOperationCodeLen")->value, code_lengths[i]);
    EXPECT_EQ(Find(component, "ucParametersLen")->value, parameter_lengths[i]);
    const AirStructNode* code = Find(component, code_names[i]);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->value, "");
    EXPECT_EQ(Find(component, "*pucParameters")->value, "");
  }
}

// The cause leaves of a RELEASE COMPLETE as "name=value", then the first two diagnostics.
std::string CauseLeaves(const char* octets) {
  const AirStructRoot root = DecodedRoot("ST_LTE_MSG_RELEASE_COMPLETE", octets, kDl);
  // Header, cause and facility are present as items even when the message ends after its header.
  // Another count comes back as text, so the caller's comparison fails with a message instead of
  // this function indexing past the end.
  if (root.items.size() != 3) return "no tree";
  std::string text;
  // The diagnostics are a branch among the cause's children, so testing the kind leaves them out
  // here; they are added separately below.
  for (const AirStructNode& leaf : root.items[1].children)
    if (leaf.kind == kLeaf) text += leaf.name + "=" + leaf.value + " ";
  const AirStructNode& diagnostics = root.items[1].children.back();
  // The array is shown at its full size of 27 whatever the cause length says. The name in the
  // returned text tells which child was last if the layout changes.
  if (diagnostics.children.size() != 27) return "diagnostics: " + diagnostics.name;
  return text + "[0]=" + diagnostics.children[0].value + " [1]=" + diagnostics.children[1].value;
}

TEST(SupplementaryServiceTree, CauseFollowsItsFirstExtensionBit) {
  struct Case {
    const char* octets;
    const char* leaves;
  };
  // In the first case e0 is 1 11 0 0000 in bits: extension 1, coding standard 3, spare 0, location
  // 0. Then 90 is extension 1 and cause 16. In the third case 60 has a clear extension bit, so 81
  // is read as extension 1 with recommendation 1, and 91 gives cause 17. Its length of 5 covers 60
  // 81 91 aa bb, leaving aa = 170 and bb = 187 as diagnostics.
  const Case cases[] = {
      // Octet 3 with its extension bit set: octet 4, the cause, comes next.
      {"8b 2a 08 02 e0 90",
       "ucIei=8 ucLen=2 b4Location=0 b1Spare=0 b2CodingStandard=3 b1Ext1=1 b7Recommendation=0 "
       "b1Ext2=0 b7CauseValue=16 b1Ext3=1 [0]=0 [1]=0"},
      {"8b 2a 08 04 e4 91 aa bb",
       "ucIei=8 ucLen=4 b4Location=4 b1Spare=0 b2CodingStandard=3 b1Ext1=1 b7Recommendation=0 "
       "b1Ext2=0 b7CauseValue=17 b1Ext3=1 [0]=170 [1]=187"},
      // Extension bit clear: octet 3a, the recommendation, stands before the cause.
      {"8b 2a 08 05 60 81 91 aa bb",
       "ucIei=8 ucLen=5 b4Location=0 b1Spare=0 b2CodingStandard=3 b1Ext1=0 b7Recommendation=1 "
       "b1Ext2=1 b7CauseValue=17 b1Ext3=1 [0]=170 [1]=187"},
      // No cause: every leaf zero, all 27 diagnostics shown.
      {"8b 2a",
       "ucIei=0 ucLen=0 b4Location=0 b1Spare=0 b2CodingStandard=0 b1Ext1=0 b7Recommendation=0 "
       "b1Ext2=0 b7CauseValue=0 b1Ext3=0 [0]=0 [1]=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.octets);
    // The left side is a std::string, so the texts are compared by content and not by pointer.
    EXPECT_EQ(CauseLeaves(c.octets), c.leaves);
  }
}

}  // namespace
}  // namespace qn::ethergram::nas
