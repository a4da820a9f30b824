// The LCS argument and result trees (TS 24.080 operations with TS 29.002 data types): golden
// trees of hand-filled structures for the presence, capacity and string edges, and trees of
// operations decoded from octets that Erlang's asn1 encoded (sigunpack/tests/data).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/positioning/tests/positioning_tree_support.h"
#include "sigunpack/lcs_structures.h"

namespace qn::ethergram {
namespace {

using namespace sigunpack;
using testing::DecodedPositioningTree;
using testing::PositioningTree;

// The part of `tree` from the line holding `from` on (the whole rest of the tree).
std::string From(const std::string& tree, const std::string& from) {
  // The result starts in the middle of a line, so the first line of an expected text has no
  // indentation while the later lines keep theirs. A missing text yields a marker plus the whole
  // tree, which makes the failed comparison readable.
  const std::size_t at = tree.find(from);
  return at == std::string::npos ? "<" + from + " missing>\n" + tree : tree.substr(at);
}

// The value is set before its flag, so the first tree proves that the flag alone decides: a
// nonzero enVerificationRsp stays hidden while OP_enVerificationRsp is 0.
TEST(LcsTree, NotificationResultShowsItsResponseOnlyWhenFlagged) {
  STB_LOCAT_NOTIFICATION_RES res{};
  res.enVerificationRsp = 1;
  EXPECT_EQ(PositioningTree("STB_LOCAT_NOTIFICATION_RES", &res),
            "STB_LOCAT_NOTIFICATION_RES\n"
            "  UINT32 OP_VerificationRsp = \"0\"\n");
  res.OP_enVerificationRsp = 1;
  EXPECT_EQ(PositioningTree("STB_LOCAT_NOTIFICATION_RES", &res),
            "STB_LOCAT_NOTIFICATION_RES\n"
            "  UINT32 OP_VerificationRsp = \"1\"\n"
            "  ENUMB_VERIF_RSP enVerificationRsp = \"1\"\n");
}

TEST(LcsTree, MolrArgumentWithoutOptionalsShowsTwentyTwoFlagsAndTheType) {
  // make_unique value-initializes the structure, so every flag starts at 0 and only the type needs
  // a value.
  auto arg = std::make_unique<STB_LCS_MOLR_ARG>();
  arg->enMolrType = 2;
  const std::string tree = PositioningTree("STB_LCS_MOLR_ARG", arg.get());
  EXPECT_EQ(tree.substr(0, tree.find('\n') + 1), "STB_LCS_MOLR_ARG\n");
  EXPECT_NE(tree.find("  UINT32 OP_LocationMethod = \"0\"\n  UINT32 OP_LcsQoS = \"0\"\n"),
            std::string::npos);
  // From returns everything up to the end of the tree, so this also proves that enMolrType is the
  // last line.
  EXPECT_EQ(From(tree, "UINT32 OP_MultiplePosProtPdUs"),
            "UINT32 OP_MultiplePosProtPdUs = \"0\"\n"
            "  UINT32 OP_LocationInfo = \"0\"\n"
            "  ENUMB_MOLR_TYPE enMolrType = \"2\"\n");
  std::size_t lines = 0;
  for (char c : tree) lines += c == '\n';
  // One line for the root name, 22 for the flags and one for enMolrType, 24 in all; an optional
  // member shown by mistake would raise the count.
  EXPECT_EQ(lines, 1u + 22u + 1u);
}

// Each member follows its own flag: the short circuit (bit 6) whatever the address (bit 5) says.
TEST(LcsTree, MolrResultMembersFollowTheirOwnFlags) {
  // All four combinations are tried, so a member tied to the other one's flag fails in at least
  // one of them.
  const struct {
    bool address, short_circuit;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto& c : cases) {
    STB_LCS_MOLR_RES res{};
    res.OP_HGmlcAddress = c.address;
    res.OP_MoLrShortCircuit = c.short_circuit;
    const std::string tree = PositioningTree("STB_LCS_MOLR_RES", &res);
    // Comparing the search result with the flag checks presence and absence alike. The type name
    // in the searched text keeps the OP_MoLrShortCircuit flag leaf from matching.
    EXPECT_EQ(tree.find("NULL_TYPE MoLrShortCircuit = \"0\"\n") != std::string::npos,
              c.short_circuit);
    // The address length is left at 0, so the flag brings up the branch even when it holds no
    // octets.
    EXPECT_EQ(tree.find("STB_GSN_ADDRESS HGmlcAddress\n") != std::string::npos, c.address);
  }
}

// Fixed octet strings always show their whole capacity.
TEST(LcsTree, FixedOctetStringsShowEveryOctet) {
  STB_LCS_MOLR_RES res{};
  res.OP_DecipheringKeys = res.OP_RefNum = 1;
  // The values 200 to 214 are all different and above 127, so a wrong order or a signed read would
  // change the text.
  for (int i = 0; i < 15; ++i) res.DecipheringKeys[i] = static_cast<std::uint8_t>(200 + i);
  res.RefNum[0] = 7;
  const std::string tree = PositioningTree("STB_LCS_MOLR_RES", &res);
  std::string keys = "STB_DECIPHERING_KEYS DecipheringKeys\n    UINT8[15] aucDecipheringKeys\n";
  for (int i = 0; i < 15; ++i)
    keys += "      UINT8 [" + std::to_string(i) + "] = \"" + std::to_string(200 + i) + "\"\n";
  EXPECT_NE(tree.find(keys), std::string::npos) << tree;
  // An array of one octet still gets its own array branch with an indexed leaf, not a plain value.
  EXPECT_NE(tree.find("  STB_LCS_REF_NUM RefNum\n"
                      "    UINT8[1] aucRefNum\n"
                      "      UINT8 [0] = \"7\"\n"),
            std::string::npos)
      << tree;
}

// A counted octet string shows its count and at most its capacity of octets.
TEST(LcsTree, CountedOctetStringsAreBoundedByTheirCapacity) {
  const struct {
    std::uint32_t count;
    int shown;
  } cases[] = {{0, 0}, {5, 5}, {17, 17}, {18, 17}, {0xFFFFFFFF, 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG arg{};
    arg.OP_HGmlcAddress = 1;
    arg.HGmlcAddress.ulLen = c.count;
    // Filling with index + 1 keeps every octet nonzero, so an element that was never written
    // cannot pass for a shown one.
    for (int i = 0; i < 17; ++i) arg.HGmlcAddress.aucValue[i] = static_cast<std::uint8_t>(i + 1);
    // The "n" leaf keeps the stored count even when fewer octets follow: a count of 18 shows "18"
    // above 17 leaves.
    std::string expected = "STB_GSN_ADDRESS HGmlcAddress\n    UINT32 n = \"" +
                           std::to_string(c.count) + "\"\n    UINT8[17] aucHGmlcAddress\n";
    for (int i = 0; i < c.shown; ++i)
      expected += "      UINT8 [" + std::to_string(i) + "] = \"" + std::to_string(i + 1) + "\"\n";
    // The comparison runs to the end of the tree, so an eighteenth octet leaf would make it fail.
    EXPECT_EQ(
        From(PositioningTree("STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG", &arg), "STB_GSN_ADDRESS"),
        expected);
  }
}

// The loop runs with the flag off and on. The flag leaf is there both times, and the NULL_TYPE
// leaf appears between it and the list only when the flag is set.
TEST(LcsTree, PrioritizedFlagLeafSitsBetweenFlagAndList) {
  for (bool prioritized : {false, true}) {
    STB_LCS_MOLR_RES res{};
    res.OP_RptngPlmnList = 1;
    res.RptngPlmnList.OP_PlmnListPrioritized = prioritized;
    res.RptngPlmnList.PlmnList.ulCnt = 1;
    // Only the technology flag is set, so the other optional of this element must show its flag as
    // "0" and no member.
    res.RptngPlmnList.PlmnList.astRptngPlmn[0].OP_enRanTechnology = 1;
    res.RptngPlmnList.PlmnList.astRptngPlmn[0].enRanTechnology = 1;
    // The octets appear in decimal further down: 0x62 is 98, 0xF2 is 242 and 0x10 is 16.
    const std::uint8_t plmn[] = {0x62, 0xF2, 0x10};
    std::memcpy(res.RptngPlmnList.PlmnList.astRptngPlmn[0].PlmnId, plmn, 3);
    // The list name carries the capacity, 20, while ulCnt decides that one element follows. The
    // leading std::string makes the + operators join strings, since two character pointers cannot
    // be added.
    EXPECT_EQ(From(PositioningTree("STB_LCS_MOLR_RES", &res), "STB_RPTNG_PLMN_LIST"),
              std::string("STB_RPTNG_PLMN_LIST RptngPlmnList\n") +
                  "    UINT32 OP_PlmnListPrioritized = \"" + (prioritized ? "1" : "0") + "\"\n" +
                  (prioritized ? "    NULL_TYPE PlmnListPrioritized = \"0\"\n" : "") +
                  "    STB_PLMN_LIST PlmnList\n"
                  "      UINT32 ulCnt = \"1\"\n"
                  "      STB_RPTNG_PLMN aRptngPlmn[20]\n"
                  "        STB_RPTNG_PLMN [0]\n"
                  "          UINT32 OP_RanTechnology = \"1\"\n"
                  "          UINT32 OP_RanPeriodLocatSuppt = \"0\"\n"
                  "          STB_PLMN_ID PlmnId\n"
                  "            UINT8[3] aucPlmnId\n"
                  "              UINT8 [0] = \"98\"\n"
                  "              UINT8 [1] = \"242\"\n"
                  "              UINT8 [2] = \"16\"\n"
                  "          ENUMB_RAN_TECHNOLOGY enRanTechnology = \"1\"\n");
  }
}

// The area list shows at most its 250 areas; the area identity names its array by capacity.
TEST(LcsTree, AreaListIsBoundedByItsCapacity) {
  auto arg = std::make_unique<STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG>();
  arg->OP_AreaEvtRptng = 1;
  auto& list = arg->AreaEvtRptng.AreaList;
  // An empty list still shows its count and its named branch, just without elements.
  EXPECT_EQ(From(PositioningTree("STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG", arg.get()),
                 "STB_MAP_SS_DataTypes_AREA_LIST"),
            "STB_MAP_SS_DataTypes_AREA_LIST AreaList\n"
            "      UINT32 ulCnt = \"0\"\n"
            "      STB_MAP_SS_DataTypes_AREA aMapSsDataTypesArea[250]\n");
  // The count is one more than the capacity, so index 249 must be the last element shown and index
  // 250 must not be read.
  list.ulCnt = 251;
  list.astArea[249].enAreaType = 5;
  list.astArea[249].AreaId.ulLen = 2;
  // Octet 0 keeps its zero and octet 1 becomes 0x34, which is 52 in decimal; the length of 2 hides
  // the other five.
  list.astArea[249].AreaId.aucValue[1] = 0x34;
  const std::string tree = PositioningTree("STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG", arg.get());
  // The space before the bracket matters: the list's own name ends in "Area[250]" and is always
  // there, whereas an element line would read "AREA [250]".
  EXPECT_EQ(tree.find("STB_MAP_SS_DataTypes_AREA [250]"), std::string::npos);
  EXPECT_EQ(From(tree, "STB_MAP_SS_DataTypes_AREA [249]"),
            "STB_MAP_SS_DataTypes_AREA [249]\n"
            "          ENUMB_MAP_SS_DataTypes_AREA_TYPE enAreaType = \"5\"\n"
            "          STB_MAP_SS_DataTypes_AREA_ID AreaId\n"
            "            UINT32 n = \"2\"\n"
            "            UINT8 aucAreaId[7]\n"
            "              UINT8 [0] = \"0\"\n"
            "              UINT8 [1] = \"52\"\n");
}

// The top level in member order once every flag is set; the periodic location is shown through
// its one member.
TEST(LcsTree, InvokeArgumentWithEveryFlagShowsItsMembersInOrder) {
  auto arg = std::make_unique<STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG>();
  // Every optional member has to be switched on here, because the expected list below names each
  // flag and each member.
  arg->OP_QoS = arg->OP_RptngPlmnList = arg->OP_PeriodLocat = 1;
  arg->OP_AreaEvtRptng = arg->OP_MotionEvtRptng = 1;
  // The second value is the largest 32-bit unsigned number; a signed read would show it as -1.
  arg->PeriodLocat.PeriodLdrInfo = {3, 4294967295u};
  AirStructRoot root;
  // This overload fills a root supplied by the test, which gives access to the single nodes and
  // not just to the finished text.
  testing::PositioningTree("STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG", arg.get(), root);
  std::string top;
  // Only the names of the top-level nodes are collected, each followed by a space, hence the
  // trailing space in the expected string.
  for (const AirStructNode& node : root.items) top += node.name + " ";
  // All flags come first, then RefNum and HGmlcAddress, which have no flag here, then the optional
  // members in the order of their flags.
  EXPECT_EQ(top,
            "OP_QoS OP_RptngPlmnList OP_PeriodLocat OP_AreaEvtRptng OP_MotionEvtRptng RefNum "
            "HGmlcAddress QoS RptngPlmnList PeriodLocat AreaEvtRptng MotionEvtRptng ");
  // Index 9 is PeriodLocat: five flags take 0 to 4, and RefNum, HGmlcAddress, QoS and
  // RptngPlmnList take 5 to 8. A member added before it shifts this index.
  EXPECT_EQ(testing::TreeText(root.items[9]),
            "STB_PERIOD_LOCAT PeriodLocat\n"
            "  STB_PERIOD_LDR_INFO PeriodLdrInfo\n"
            "    UINT32 ulRptngAmount = \"3\"\n"
            "    UINT32 ulRptngInterval = \"4294967295\"\n");
}

// Character strings show while their length is below the capacity: 62 of 63, 19 of 20.
TEST(LcsTree, CharacterStringsShowBelowTheirCapacity) {
  const struct {
    std::uint32_t name_length, codeword_length;
    bool name_shown, codeword_shown;
  } cases[] = {{62, 19, true, true}, {63, 20, false, false}, {1000, 0, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name_length);
    STB_LOCAT_NOTIFICATION_ARG arg{};
    arg.OP_LcsClientName = arg.OP_LcsCodeword = 1;
    arg.LcsClientName.NameString.ulLen = c.name_length;
    // The whole array is filled and no terminator is written, so the stored length is the only
    // thing that can end the text.
    std::memset(arg.LcsClientName.NameString.aucValue, 'n', 63);
    arg.LcsCodeword.LcsCodewordString.ulLen = c.codeword_length;
    std::memset(arg.LcsCodeword.LcsCodewordString.aucValue, 'c', 20);
    const std::string tree = PositioningTree("STB_LOCAT_NOTIFICATION_ARG", &arg);
    // The modulo leaves 62 and 63 alone and turns 1000 into 0, so that case searches for an empty
    // name leaf and expects none: a string that is too long must not appear even as an empty text.
    EXPECT_EQ(tree.find("UINT8 aucNameString = \"" + std::string(c.name_length % 1000, 'n') +
                        "\"\n") != std::string::npos,
              c.name_shown)
        << tree;
    EXPECT_EQ(tree.find("UINT8 aucLcsCodewordString = \"" + std::string(c.codeword_length, 'c') +
                        "\"\n") != std::string::npos,
              c.codeword_shown)
        << tree;
    // The surrounding branch stays in the tree even when its text is left out.
    EXPECT_NE(tree.find("STB_NAME_STRING NameString\n"), std::string::npos);
  }
}

// A positioning PDU whose octet pointer is null shows the empty text whatever its count says.
TEST(LcsTree, PositioningPduWithoutOctetsShowsEmptyText) {
  auto arg = std::make_unique<STB_LCS_MOLR_ARG>();
  arg->OP_MultiplePosProtPdUs = 1;
  auto& pdus = arg->MultiplePosProtPdUs;
  pdus.ulCnt = 2;
  // The PDU entry stores only a pointer to this array, so the array has to live until the tree is
  // built.
  std::uint8_t octets[] = {0x0A, 0xFF};
  pdus.astPdu[0] = {2, octets};
  // The count of 3 with a null pointer is deliberate: "n" must still show 3, while the octets show
  // as an empty text.
  pdus.astPdu[1] = {3, nullptr};
  // Each octet is written as two lowercase hex digits and a space, so the text for 0x0A 0xFF ends
  // in a space. The list name shows the capacity of 3, and ulCnt limits the elements to 2.
  EXPECT_EQ(From(PositioningTree("STB_LCS_MOLR_ARG", arg.get()), "STB_MULTIPLE_POS_PROT_PD_US"),
            "STB_MULTIPLE_POS_PROT_PD_US MultiplePosProtPdUs\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    STB_POS_PROT_PDU aPosProtPdu[3]\n"
            "      STB_POS_PROT_PDU [0]\n"
            "        UINT32 n = \"2\"\n"
            "        UINT8 *pucSTB_POS_PROT_PDU = \"0a ff \"\n"
            "      STB_POS_PROT_PDU [1]\n"
            "        UINT32 n = \"3\"\n"
            "        UINT8 *pucSTB_POS_PROT_PDU = \"\"\n");
}

// Octets from Erlang's encoding of TS 24.080 LocationNotificationArg: every value below is the one
// make_lcs_encodings.sh gave the encoder (the data coding schemes are not kept by the decoder).
TEST(LcsTree, DecodedNotificationArgument) {
  // The whole tree is compared, so a changed order, an extra leaf or a lost value fails.
  // OP_PcsExtens is "1" with no member after it, and the private extension is a leaf, not a
  // branch. The character strings have no count leaf, unlike the octet strings, which show "n".
  EXPECT_EQ(DecodedPositioningTree(testing::kLcsEncodings, "notification_arg"),
            "STB_LOCAT_NOTIFICATION_ARG\n"
            "  UINT32 OP_LcsClientExternalId = \"1\"\n"
            "  UINT32 OP_LcsClientName = \"1\"\n"
            "  UINT32 OP_LcsRequestorId = \"1\"\n"
            "  UINT32 OP_LcsCodeword = \"1\"\n"
            "  UINT32 OP_LcsServTypeId = \"1\"\n"
            "  UINT32 OP_DeferredLocatExt = \"1\"\n"
            "  ENUMB_NOTIFICATION_TO_MS_USER enNotificationType = \"1\"\n"
            "  STB_LOCAT_TYPE LocationType\n"
            "    UINT32 OP_DeferredLocatEvtType = \"0\"\n"
            "    ENUMB_LOCAT_ESTIMAT_TYPE enLocationEstimatType = \"1\"\n"
            "  STB_LCS_CLIENT_EXTERNAL_ID LcsClientExternalId\n"
            "    UINT32 OP_ExternalAddress = \"1\"\n"
            "    UINT32 OP_ExtenContain = \"1\"\n"
            "    STB_ISDN_ADDRESS_STRING ExternalAddress\n"
            "      UINT32 n = \"2\"\n"
            "      UINT8[9] aucExternalAddress\n"
            "        UINT8 [0] = \"145\"\n"
            "        UINT8 [1] = \"51\"\n"
            "    STB_EXTEN_CONTAIN ExtenContain\n"
            "      UINT32 OP_PrivateExtenList = \"1\"\n"
            "      UINT32 OP_PcsExtens = \"1\"\n"
            "      STB_PRIVATE_EXTEN_LIST PrivateExtenList\n"
            "        UINT32 ulCnt = \"1\"\n"
            "        STB_PRIVATE_EXTEN aPrivateExten\n"
            "          STB_PRIVATE_EXTEN [0] = \"0\"\n"
            "  STB_LCS_CLIENT_NAME LcsClientName\n"
            "    UINT32 OP_LcsFormatInd = \"1\"\n"
            "    STB_NAME_STRING NameString\n"
            "      UINT8 aucNameString = \"hello\"\n"
            "    ENUMB_LCS_FORMAT_IND enLcsFormatInd = \"3\"\n"
            "  STB_LCS_REQUESTOR_ID LcsRequestorId\n"
            "    UINT32 OP_LcsFormatInd = \"1\"\n"
            "    STB_REQUESTOR_ID_STRING RequestorIdString\n"
            "      UINT8 aucRequestorIdString = \"rq\"\n"
            "    ENUMB_LCS_FORMAT_IND enLcsFormatInd = \"2\"\n"
            "  STB_LCS_CODEWORD LcsCodeword\n"
            "    STB_LCS_CODEWORD_STRING LcsCodewordString\n"
            "      UINT8 aucLcsCodewordString = \"cw\"\n"
            "  UINT8 ucLcsServTypeId = \"5\"\n"
            "  STB_DEFERRED_LOCAT_EXT DeferredLocatExt\n"
            "    UINT32 n = \"1\"\n"
            "    UINT16 usDeferredLocatExt = \"1\"\n");
}

TEST(LcsTree, DecodedOperationsKeepTheirEncodedValues) {
  // This is the tree the hand-filled result gives with its flag set, here reached through the
  // decoder, which must therefore set both flag and value.
  EXPECT_EQ(DecodedPositioningTree(testing::kLcsEncodings, "notification_res"),
            "STB_LOCAT_NOTIFICATION_RES\n"
            "  UINT32 OP_VerificationRsp = \"1\"\n"
            "  ENUMB_VERIF_RSP enVerificationRsp = \"1\"\n");
  // RefNum has no flag and is shown ahead of the optional address, whose 5 octets stay well below
  // the capacity of 17.
  EXPECT_EQ(DecodedPositioningTree(testing::kLcsEncodings, "cancellation_arg"),
            "STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG\n"
            "  UINT32 OP_HGmlcAddress = \"1\"\n"
            "  STB_LCS_REF_NUM RefNum\n"
            "    UINT8[1] aucRefNum\n"
            "      UINT8 [0] = \"5\"\n"
            "  STB_GSN_ADDRESS HGmlcAddress\n"
            "    UINT32 n = \"5\"\n"
            "    UINT8[17] aucHGmlcAddress\n"
            "      UINT8 [0] = \"1\"\n"
            "      UINT8 [1] = \"2\"\n"
            "      UINT8 [2] = \"3\"\n"
            "      UINT8 [3] = \"4\"\n"
            "      UINT8 [4] = \"5\"\n");
  // periodicLDRInfo 1 and 60, intervalTime 32767, maximumInterval 86400, duration 8640000,
  // locationInfo 0x80000001 (unsigned, shown unsigned).
  const std::string invoke = DecodedPositioningTree(testing::kLcsEncodings, "invoke_arg");
  // Only the presence of each leaf is checked, not its place in the tree; a failure prints the
  // missing line followed by the whole tree.
  for (const char* line :
       {"UINT32 ulRptngAmount = \"1\"\n", "UINT32 ulRptngInterval = \"60\"\n",
        "UINT16 usIntervalTime = \"32767\"\n", "UINT32 ulMaxInterval = \"86400\"\n",
        "UINT32 ulDur = \"8640000\"\n", "UINT32 ulLocationInfo = \"2147483649\"\n",
        "UINT16 usLinearDistance = \"10000\"\n"})
    EXPECT_NE(invoke.find(line), std::string::npos) << line << invoke;
  const std::string result = DecodedPositioningTree(testing::kLcsEncodings, "molr_res");
  // The estimate fills all 91 octets, so the last leaf has index 90. Checking that one shows that
  // the end of a full array is neither cut off nor shifted.
  EXPECT_NE(result.find("UINT8[91] aucAddLocatEstimat\n"), std::string::npos);
  EXPECT_NE(result.find("UINT8 [90] = \"91\"\n"), std::string::npos);
  // This looks only for the type leaf, not its value. That leaf needs no flag, so it does not
  // depend on which optional members were encoded.
  EXPECT_NE(DecodedPositioningTree(testing::kLcsEncodings, "molr_arg").find("ENUMB_MOLR_TYPE"),
            std::string::npos);
}

}  // namespace
}  // namespace qn::ethergram
