// Element dumpers shared by the EMM trees, from hand-filled structures: the identity choice, the
// release-dependent capability bits, the container hex leaf and the header bit split.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/nas/nas_element_dumpers.h"
#include "ethergram/nas/nas_update_element_dumpers.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using qn::ethergram::testing::TreeText;

// Calls the element dumpers directly on hand-filled bytes and structures, with no codec in
// between, and checks the nodes they produce. NodesText gives the full text of a node list, Names
// sums up one level on one line, and CountNodes sizes a whole subtree; a test picks the one that
// shows as much of the tree as it needs. DumpContext carries the release, and the tests that
// depend on it set it case by case. The buffers for identities and lists span the whole structure,
// because the dumpers show fixed-size members whatever the length octet says.
std::string NodesText(const Nodes& nodes) {
  std::string text;
  for (const AirStructNode& node : nodes) text += TreeText(node);
  return text;
}

// The low three bits of the first identity octet choose the form: 0x29 gives 1 (IMSI), 0x33 gives
// 3 (IMEI) and 0xf6 gives 6 (GUTI). Other types, such as 2 in 0xf2, must give no node at all, not
// an empty branch.
TEST(NasElementTree, MobileIdentityShowsTheFormItsTypeNames) {
  struct Case {
    std::uint8_t first_identity_octet;
    const char* branch;  // type and name of the one branch, or "" for no node
    std::size_t children;
  };
  const Case cases[] = {
      {0x29, "ST_LTE_EPS_MOBILE_ID_IMSI_LV Imsi", 5},
      {0x33, "ST_LTE_EPS_MOBILE_ID_IMEI_LV Imei", 5},
      {0xf6, "ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti", 13},
      {0xfe, "ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti", 13},  // odd/even bit set: still type 6
      {0xf2, "", 0},
      {0xf4, "", 0},
      {0x00, "", 0},
      {0x07, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.first_identity_octet));
    // The length octet is 11 in every case and the remaining octets are zero, so only the type can
    // account for the different branches.
    std::uint8_t element[sizeof(qn::nas::ST_EPS_MOBILE_IDENTITY_LV)] = {11, c.first_identity_octet};
    Nodes out;
    DumpEpsMobileIdentityLv(element, out, DumpContext{});
    if (*c.branch == '\0') {
      EXPECT_TRUE(out.empty());
      // With no node there is no out[0] to look at.
      continue;
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type + " " + out[0].name, c.branch);
    EXPECT_EQ(out[0].children.size(), c.children);
  }
}

// The same eight octets, a length and seven value octets, are dumped under three releases. The
// three extra leaves, 29 against 26, can therefore come only from the release in the context.
TEST(NasElementTree, CapabilityShowsItsLastThreeBitsFromRelease14On) {
  // Last octet 0x0f: multiple DRB, V2X PC5, restriction on EC and CP backoff all set.
  const std::uint8_t element[8] = {7, 0, 0, 0, 0, 0, 0, 0x0f};
  struct Case {
    int release;
    std::size_t leaves;
    const char* last;
  };
  const Case cases[] = {{kRelease13, 26, "UINT8 b1MultipleDRB = \"1\"\n"},
                        {kRelease14, 29, "UINT8 b1CPBackoff = \"1\"\n"},
                        {kReleaseMaster, 29, "UINT8 b1CPBackoff = \"1\"\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    Nodes out;
    DumpUeNwCapabLv(element, out, DumpContext{c.release});
    std::size_t leaves = 0, branches = 0;
    // The conditional yields one of the two counters itself, and the increment applies to that
    // one. Only the top level is counted, not the leaves inside branches.
    for (const AirStructNode& node : out) (node.kind == kLeaf ? leaves : branches)++;
    EXPECT_EQ(leaves, c.leaves);
    // The release adds leaves but no branches, so this number is the same in each case.
    EXPECT_EQ(branches, 3u);
    EXPECT_EQ(TreeText(out.back()), c.last);
  }
}

TEST(NasElementTree, AlgorithmOctetsNumberTheirAlgorithmsFromBit7Down) {
  // 0x81: algorithm 0 (bit 7) and algorithm 7 (bit 0).
  Nodes out;
  const std::uint8_t octet = 0x81;
  DumpEiaOctet(&octet, out, DumpContext{});
  // Leaves follow the octet from its lowest bit up, so the highest algorithm number comes first in
  // the text.
  EXPECT_EQ(NodesText(out),
            "UINT8 b1Eia7 = \"1\"\n"
            "UINT8 b1Eia6 = \"0\"\n"
            "UINT8 b1Eia5 = \"0\"\n"
            "UINT8 b1Eia4 = \"0\"\n"
            "UINT8 b1Eia3 = \"0\"\n"
            "UINT8 b1Eia2 = \"0\"\n"
            "UINT8 b1Eia1 = \"0\"\n"
            "UINT8 b1Eia0 = \"1\"\n");
}

// The length member decides how many bytes are shown and the pointer where they come from. The
// array holds a fourth byte, 0xff, which must stay out of the text when the length is 3. A null
// pointer with a length of 5 must give empty text and must not be read.
TEST(NasElementTree, EsmContainerShowsItsBytesInHexThroughThePointer) {
  std::uint8_t contents[] = {0x52, 0x01, 0xc1, 0xff};
  struct Case {
    std::uint16_t length;
    std::uint8_t* pointer;
    const char* expected;
  };
  const Case cases[] = {
      {3, contents,
       "UINT16 usLen = \"3\"\nUINT8* pucEsmMessageContainerContents = \"52 01 c1 \"\n"},
      {0, contents, "UINT16 usLen = \"0\"\nUINT8* pucEsmMessageContainerContents = \"\"\n"},
      {5, nullptr, "UINT16 usLen = \"5\"\nUINT8* pucEsmMessageContainerContents = \"\"\n"},
  };
  for (const Case& c : cases) {
    // This element is a native structure with a pointer member, not a run of message octets, so it
    // is filled by member and then passed as a byte address.
    qn::nas::ST_ESM_MESSAGE_CONTAINER_LVE element{c.length, c.pointer};
    Nodes out;
    DumpEsmMessageContainerLve(reinterpret_cast<const std::uint8_t*>(&element), out, DumpContext{});
    EXPECT_EQ(NodesText(out), c.expected);
  }
}

TEST(NasElementTree, HeaderSplitsItsFirstOctetIntoDiscriminatorAndSecurityType) {
  const std::uint8_t header[] = {0x27, 0x41};
  Nodes out;
  DumpMsgHeader(header, out, DumpContext{});
  // In 0x27 the low half is the discriminator, 7, and the high half the security type, 2; 0x41 is
  // 65.
  EXPECT_EQ(NodesText(out),
            "UINT8 b4ProtDiscriminator = \"7\"\n"
            "UINT8 b4SecurHeadType = \"2\"\n"
            "UINT8 ucMsgType = \"65\"\n");
}

// The octets have some unshown bits set, to prove that they do not leak into neighbours. For
// example, 0xdf has low bit 1 and high half 13, and its bits 1 to 3 appear nowhere. In 0xfe, bit 0
// is 0, bit 1 is 1, bits 2 and 3 give 3, and the high half gives 15.
TEST(NasElementTree, OneOctetElementsShowTheIeiInTheHighHalf) {
  struct Case {
    ElementDumper dump;
    std::uint8_t octet;
    const char* expected;
  };
  const Case cases[] = {
      {DumpAddUpdateType, 0xfe,
       "UINT8 b1Autv = \"0\"\nUINT8 b1Saf = \"1\"\nUINT8 b2PNBCIoT = \"3\"\nUINT8 b4Iei = "
       "\"15\"\n"},
      {DumpDeviceProperties, 0xdf, "UINT8 b1LowPriority = \"1\"\nUINT8 b4Iei = \"13\"\n"},
      {DumpGutiType, 0xee, "UINT8 b1GutiType = \"0\"\nUINT8 b4Iei = \"14\"\n"},
      {DumpMsNwFeatureSupport, 0xc1, "UINT8 b1ExtPidiTimers = \"1\"\nUINT8 b4Iei = \"12\"\n"},
  };
  for (const Case& c : cases) {
    Nodes out;
    c.dump(&c.octet, out, DumpContext{});
    EXPECT_EQ(NodesText(out), c.expected);
  }
}

// The value octet is the third one, after identifier and length. For the timer, 0xe3 is 111 00011
// in binary: unit 7 in the high three bits, value 3 in the low five. For DRX, 0x35 splits into
// halves, 5 low and 3 high. An all-zero element still shows all its leaves.
TEST(NasElementTree, TimersAndDrxSplitTheirValueOctet) {
  struct Case {
    ElementDumper dump;
    std::uint8_t element[3];
    const char* expected;
  };
  const Case cases[] = {
      {DumpGprsTimer2,
       {0x5e, 1, 0xe3},
       "UINT8 ucIei = \"94\"\nUINT8 ucLen = \"1\"\nUINT8 b5TimerValue = \"3\"\n"
       "UINT8 b3Unit = \"7\"\n"},
      {DumpGprsTimer2,
       {0, 0, 0},
       "UINT8 ucIei = \"0\"\nUINT8 ucLen = \"0\"\nUINT8 b5TimerValue = \"0\"\n"
       "UINT8 b3Unit = \"0\"\n"},
      {DumpExtendedDrxParams,
       {0x6e, 1, 0x35},
       "UINT8 ucIei = \"110\"\nUINT8 ucLen = \"1\"\nUINT8 b4EdrxValue = \"5\"\n"
       "UINT8 b4PagingTimeWin = \"3\"\n"},
  };
  for (const Case& c : cases) {
    Nodes out;
    c.dump(c.element, out, DumpContext{});
    EXPECT_EQ(NodesText(out), c.expected);
  }
}

// Counts the nodes of the list and everything below them; the node that owns the list is not
// included, so callers add 1 for it where needed.
std::size_t CountNodes(const Nodes& nodes) {
  std::size_t count = nodes.size();
  for (const AirStructNode& node : nodes) count += CountNodes(node.children);
  return count;
}

// Describes one level only: a leaf as name=value, a branch by its name alone, each followed by a
// space. What is inside a branch has to be checked separately.
std::string Names(const Nodes& nodes) {
  std::string names;
  for (const AirStructNode& node : nodes)
    names += node.name + (node.kind == kLeaf ? "=" + node.value : "") + " ";
  return names;
}

// An all-zero list shows sixteen partial lists of the type-0 form: head (2 leaves), the form
// branch, six digits, aTac[16] and sixteen ST_TAC branches of aucTac with two leaves: 74 nodes
// and the element node itself.
TEST(NasElementTree, AllZeroTaiListShowsSixteenType0PartialLists) {
  // The vector starts out zeroed and covers the whole structure, as the dumper walks all sixteen
  // partial lists even though the length octet is 0.
  std::vector<std::uint8_t> element(sizeof(qn::nas::ST_TRACKING_AREA_IDENTITY_LIST_IE));
  Nodes out;
  DumpTaiListIe(element.data(), out, DumpContext{});
  // The identifier leaf and then the branch that holds the length and the lists.
  ASSERT_EQ(out.size(), 2u);
  const AirStructNode& lv = out[1];
  ASSERT_EQ(lv.children.size(), 2u);
  const AirStructNode& lists = lv.children[1];
  EXPECT_EQ(lists.name, "aPartialTrackingAreaIdentityList[16]");
  ASSERT_EQ(lists.children.size(), 16u);
  // Two head leaves, the form branch, six digits and the array branch make 10; each of the sixteen
  // codes adds its own node, its octet array and two leaves, 64 in all, which gives 74.
  EXPECT_EQ(CountNodes(lists.children[15].children), 2u + 1u + 6u + 1u + 16u * 4u);
  EXPECT_EQ(lists.children[15].children[2].name, "TypeOfListIs000");
  // The two top nodes, the length and the array branch, then 16 times 75 for the partial lists:
  // 1,204 in total.
  EXPECT_EQ(CountNodes(out), 2u + 2u + 16u * (1u + 74u));  // about 1,200 nodes
}

// The head octet holds the element count in its low five bits and the list type in bits 5 and 6.
// So 0x42 is type 2 with count 2, and 0x9f is type 0 with count 31. Type 3, in 0x60, has no form,
// which leaves just the two head leaves.
TEST(NasElementTree, PartialListShowsTheFormItsTypeNames) {
  struct Case {
    std::uint8_t head;
    const char* names;
  };
  const Case cases[] = {
      {0x60, "b5NumOfElements=0 b2TypeOfList=3 "},
      {0x21, "b5NumOfElements=1 b2TypeOfList=1 TypeOfListIs001 "},
      {0x42, "b5NumOfElements=2 b2TypeOfList=2 TypeOfListIs010 "},
      {0x9f, "b5NumOfElements=31 b2TypeOfList=0 TypeOfListIs000 "},  // bit 7 not shown
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> element(sizeof(qn::nas::ST_TRACKING_AREA_IDENTITY_LIST_LV));
    element[1] = c.head;  // the first partial list
    Nodes out;
    DumpTaiListLv(element.data(), out, DumpContext{});
    // Without an identifier, out[0] is the length and out[1] the array; its first child is the
    // partial list set above.
    EXPECT_EQ(Names(out[1].children[0].children), c.names);
  }
  // Type 1: one PLMN and one Tac.
  std::vector<std::uint8_t> element(sizeof(qn::nas::ST_TRACKING_AREA_IDENTITY_LIST_LV));
  // Head 0x20 is type 1 with count 0. In 64 f0 10 each octet gives its low half first: 4 and 6, 0
  // and 15, 0 and 1, which reads as MCC 460 and MNC 01 with 15 as the filler digit. The last two
  // octets are the area code, 18 and 52.
  const std::uint8_t type1[] = {0x20, 0x64, 0xf0, 0x10, 0x12, 0x34};
  std::memcpy(element.data() + 1, type1, sizeof type1);
  Nodes out;
  DumpTaiListLv(element.data(), out, DumpContext{});
  EXPECT_EQ(TreeText(out[1].children[0].children[2]),
            "ST_TRACKING_AREA_ELEMENTS_INFO_STRCUT TypeOfListIs001\n"
            "  UINT8 b4MccDigit1 = \"4\"\n"
            "  UINT8 b4MccDigit2 = \"6\"\n"
            "  UINT8 b4MccDigit3 = \"0\"\n"
            "  UINT8 b4MncDigit3 = \"15\"\n"
            "  UINT8 b4MncDigit1 = \"0\"\n"
            "  UINT8 b4MncDigit2 = \"1\"\n"
            "  ST_TAC Tac\n"
            "    UINT8[2] aucTac\n"
            "      UINT8 [0] = \"18\"\n"
            "      UINT8 [1] = \"52\"\n");
}

// The first octet gives the type in its low three bits, the odd/even flag in bit 3 and, for the
// digit forms, a digit in the high half: 0x29 is type 1, odd, digit 2. For type 5 the high half
// holds flags instead, so 0x3d sets both indication bits. Types 6 and 7 have no form here.
TEST(NasElementTree, MobileIdentityIeShowsOneOfSixForms) {
  struct Case {
    std::uint8_t first_octet;
    const char* form;  // "" for none
    const char* names;
  };
  const Case cases[] = {
      {0x00, "ST_MOBILE_ID_NO_ID NoId",
       "b3TypeOfIdentity=0 b1OddOrEvenIndication=0 b4Dight=0 aDigit[2] "},
      {0x29, "ST_MOBILE_ID_IMSI Imsi",
       "b3TypeOfIdentity=1 b1OddOrEvenIndication=1 b4Dight=2 aDigit[7] "},
      {0x3a, "ST_MOBILE_ID_IMEI Imei",
       "b3TypeOfIdentity=2 b1OddOrEvenIndication=1 b4Dight=3 aDigit[7] "},
      {0x43, "ST_MOBILE_ID_IMEISV Imeisv",
       "b3TypeOfIdentity=3 b1OddOrEvenIndication=0 b4Dight1=4 aDigit[7] b4Dight2=0 b4AllOne=0 "},
      {0xf4, "ST_MOBILE_ID_TMSI Tmsi",
       "b3TypeOfIdentity=4 b1OddOrEvenIndication=0 b4AllOne=15 aucDigit "},
      {0x3d, "ST_MOBILE_ID_TMGI TmgiOpMbmsSessionId",
       "b3TypeOfIdentity=5 b1OddOrEvenIndication=1 b1MccOrMncIndication=1 "
       "b1MbmsSessionIdIndication=1 aucMbmsServId b4Mccdigit1=0 b4Mccdigit2=0 b4Mccdigit3=0 "
       "b4Mncdigit3=0 b4Mncdigit1=0 b4Mncdigit2=0 ucMbmsSessionId=0 "},
      {0x06, "", ""},
      {0xff, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.first_octet));
    std::uint8_t element[sizeof(qn::nas::ST_MOBILE_ID_IE)] = {0x23, 9, c.first_octet};
    Nodes out;
    DumpMobileIdIe(element, out, DumpContext{});
    // Identifier, length and the identity branch are shown for every type; with an unknown type
    // the branch stays but is empty.
    ASSERT_EQ(out.size(), 3u);
    const Nodes& forms = out[2].children;
    if (*c.form == '\0') {
      EXPECT_TRUE(forms.empty());
      continue;
    }
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0].type + " " + forms[0].name, c.form);
    EXPECT_EQ(Names(forms[0].children), c.names);
  }
}

TEST(NasElementTree, ImeisvAndTmsiNameTheirElementsWithAPrefix) {
  // The octets are the type octet, seven digit pairs and a closing octet, so 0x21 lands in the
  // first pair as 1 and 2, and 0xf5 gives the last digit 5 with 15 above it.
  std::uint8_t element[sizeof(qn::nas::ST_MOBILE_ID_STRUCT)] = {0x33, 0x21, 0, 0, 0, 0, 0, 0, 0xf5};
  Nodes out;
  DumpMobileIdStruct(element, out, DumpContext{});
  const Nodes& imeisv = out.at(0).children;
  EXPECT_EQ(TreeText(imeisv[3].children[0]),
            "ST_MOBILE_ID_STRUCT_DIGHT aDigit[0]\n  UINT8 b4Dight1 = \"1\"\n"
            "  UINT8 b4Dight2 = \"2\"\n");
  EXPECT_EQ(imeisv[3].children[6].name, "aDigit[6]");
  EXPECT_EQ(TreeText(imeisv[4]) + TreeText(imeisv[5]),
            "UINT8 b4Dight2 = \"5\"\nUINT8 b4AllOne = \"15\"\n");
  // Only the type changes, to 4; the octet 0x21 is now the first TMSI octet and shows as 33.
  element[0] = 0xf4;
  // Emptied first, so that index 0 below is the TMSI node and not the previous one.
  out.clear();
  DumpMobileIdStruct(element, out, DumpContext{});
  EXPECT_EQ(out.at(0).children[3].children[7].name, "aucDigit[7]");
  EXPECT_EQ(out.at(0).children[3].children[0].value, "33");
}

TEST(NasElementTree, ReleaseDependentLeavesOfTheUpdateResultAndFeatureSupport) {
  // Additional update result 0xf6: value 2, bit 2 set (CP CIoT), bit 3 clear (UP CIoT), IEI 15.
  const std::uint8_t result = 0xf6;
  // The second value octet, 0x10, sets the leaf that Release 14 adds. It is shown although the
  // length octet says 1.
  const std::uint8_t features[] = {0x64, 1, 0, 0x10};
  struct Case {
    int release;
    const char* result_names;
    std::size_t feature_leaves;
  };
  const Case cases[] = {
      {kRelease13,
       "b2AddUpdateResultValue=2 b1AcceptedNwBehaviorCpCiot=1 b1AcceptedNwBehaviorUpCiot=0 "
       "b4Iei=15 ",
       13},
      {kRelease14, "b2AddUpdateResultValue=2 b2Spare=1 b4Iei=15 ", 14},
      {kReleaseMaster, "b2AddUpdateResultValue=2 b2Spare=1 b4Iei=15 ", 14},
      {7, "b2AddUpdateResultValue=2 b4Iei=15 ", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    Nodes out;
    DumpAddUpdateResult(&result, out, DumpContext{c.release});
    // In 0xf6, binary 1111 0110, the low two bits give 2. Bits 2 and 3 are shown as two flags, 1
    // and 0, under Release 13 and as one two-bit value, 1, from Release 14 on; the unknown
    // selector 7 leaves them out.
    EXPECT_EQ(Names(out), c.result_names);
    out.clear();
    DumpEpsNwFeatureSupport(features, out, DumpContext{c.release});
    EXPECT_EQ(out.size(), c.feature_leaves);
    if (c.feature_leaves == 14) {
      EXPECT_EQ(TreeText(out.back()), "UINT8 b1RestrictEC = \"1\"\n");
    }
  }
}

TEST(NasElementTree, OneOctetAndSmallTauElements) {
  struct Case {
    ElementDumper dump;
    std::vector<std::uint8_t> element;
    const char* names;
  };
  const Case cases[] = {
      {DumpNasKeySetIdentifier, {0x93}, "b3NasKeySetIdentifier=3 b1Tsc=0 b4Iei=9 "},
      {DumpExtendedEmmCause, {0xa3}, "b1EUtranAllowValue=1 b1EpsOptimInfo=1 b4Iei=10 "},
      {DumpSmsServicesStatus, {0xe5}, "b3SMSServicesStatusValue=5 b4Iei=14 "},
      {DumpNon3gppNwPolicies, {0xd1}, "b1N3ENIndicator=1 b4Iei=13 "},
      {DumpCause, {0x53, 0x08}, "ucIei=83 ucCauseValue=8 "},
      {DumpGprsTimer, {0x5a, 0x49}, "ucIei=90 b5TimerValue=9 b3Unit=2 "},
      {DumpLocationAreaIdentification,
       {0x13, 0x64, 0xf0, 0x10, 0x12, 0x34},
       "ucIei=19 b4MccD1=4 b4MccD2=6 b4MccD3=0 b4MncD3=15 b4MncD1=0 b4MncD2=1 aucLac "},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> element = c.element;
    // Pads the listed octets with zeros to 16, which gives every dumper in the table the same room
    // to read from.
    element.resize(16);
    Nodes out;
    c.dump(element.data(), out, DumpContext{});
    // For instance 0x93 is key set 3, flag 0 and identifier 9, and 0x49 is timer value 9 with unit
    // 2.
    EXPECT_EQ(Names(out), c.names);
  }
  // Names shows the area code only as a branch, so its two octets are checked here on their own.
  const std::uint8_t lai[] = {0x13, 0x64, 0xf0, 0x10, 0x12, 0x34};
  Nodes out;
  DumpLocationAreaIdentification(lai, out, DumpContext{});
  EXPECT_EQ(TreeText(out.back()), "UINT8[2] aucLac\n  UINT8 [0] = \"18\"\n  UINT8 [1] = \"52\"\n");
}

TEST(NasElementTree, BearerContextStatusBitNIsBearerN) {
  // The first status octet holds bearers 0 to 7 and the second 8 to 15, lowest bit first. The two
  // bits set are therefore the outermost ones, bearer 0 and bearer 15.
  const std::uint8_t element[] = {0x57, 2, 0x01, 0x80};
  Nodes out;
  DumpEpsBearerContextStatus(element, out, DumpContext{});
  EXPECT_EQ(Names(out),
            "ucIei=87 ucLen=2 b1Ebi0=1 b1Ebi1=0 b1Ebi2=0 b1Ebi3=0 b1Ebi4=0 b1Ebi5=0 b1Ebi6=0 "
            "b1Ebi7=0 b1Ebi8=0 b1Ebi9=0 b1Ebi10=0 b1Ebi11=0 b1Ebi12=0 b1Ebi13=0 b1Ebi14=0 "
            "b1Ebi15=1 ");
}

// The PLMN list shows all fifteen identities whatever its length says.
TEST(NasElementTree, PlmnListShowsAllFifteenIdentities) {
  // The length of 3 covers one identity; the other fourteen are zeros and must be shown all the
  // same.
  std::uint8_t element[sizeof(qn::nas::ST_PLMN_LIST_IE)] = {0x4a, 3, 0x64, 0xf0, 0x10};
  Nodes out;
  DumpPlmnList(element, out, DumpContext{});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].type + " " + out[2].name, "ST_PLMN_LIST_IE_STRUCT aPlmnListStruct[15]");
  ASSERT_EQ(out[2].children.size(), 15u);
  // Elements of this array carry the index alone, unlike the digit arrays, whose elements repeat
  // the array's name.
  EXPECT_EQ(out[2].children[14].type + " " + out[2].children[14].name,
            "ST_PLMN_LIST_IE_STRUCT [14]");
  EXPECT_EQ(Names(out[2].children[0].children),
            "b4MccDigit1=4 b4MccDigit2=6 b4MccDigit3=0 b4MncDigit3=15 b4MncDigit1=0 "
            "b4MncDigit2=1 ");
}

}  // namespace
}  // namespace qn::ethergram::nas
