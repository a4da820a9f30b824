// Golden trees of BCCH-DL-SCH messages (SIB1 and system information) encoded by an independent
// encoder (tests/data/make_rrc_encodings.sh), decoded by the decoder library and shown by
// ParseAirStructByName. Expected values are those given to the encoder (rrc_messages.erl.in):
// enumerations by their index in TS 36.331, integers as themselves.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ethergram/core/air_struct_dispatch.h"
#include "ethergram/rrc/tests/rrc_message_test_support.h"

namespace qn::ethergram::rrc {
namespace {

using testing::Find;
using testing::MessageTree;
using testing::SubtreeText;

// Struct name under which MessageTree shows a message; the tests expect the same text back as the
// root's name. Messages of this channel carry decoder PDU 1 (the filter in
// EveryBlockOrdinalShowsItsTree), so by the rule PDU = position - 1 used in
// NoRrcNameShowsThePlaceholder the name belongs at position 2 of the dispatch table. The root's
// name is not part of a search path: paths start one level below it, at "Msg".
constexpr const char* kBcchDlSch = "ST_BCCH_DL_SCH_MSG_NB";

// Every member of SIB1 and its extensions set: two PLMNs (MCC only in the first), negative powers,
// the NS-Pmax and multi-band lists, the 40-subframe bitmap, a scheduling entry with no mapped
// block, the upper-case late extension.
TEST(RrcSystemInfoTree, Sib1WithEveryMember) {
  // Some expected integers are easier to check in hex: 165 is 0xA5, 48879 is 0xBEEF, and 180150001
  // is 0xABCDEF1, which fills 28 bits. The 40-subframe bitmap is the five bytes FF 00 FF 00 FF. A
  // cleared flag does not hide every member: the second PLMN has
  // OP_AttachWithoutPdnConnectivityR13 "0" and still shows the enumeration as "0", while a cleared
  // OP_AddPmaxR13 removes the cAddPmaxR13 line.
  const AirStructRoot root = MessageTree("sib1_full", kBcchDlSch);
  // A wrong root name is reported without ending the test, so the subtree below is still compared.
  EXPECT_EQ(root.name, kBcchDlSch);
  // The comparison is exact, down to blanks. Each level indents by two spaces and a line reads
  // type, name and, for a leaf, the quoted value. The star belongs to the name of a pointer
  // member, so the path must spell it. Fixed arrays print one decimal line per element (MCC 4, 6,
  // 0), while counted byte arrays print as one leaf of two-digit hex with a blank after each item:
  // MNC 019 gives "00 01 09 ". A list of count 0 keeps its branch line with nothing under it, as
  // in the first scheduling entry.
  EXPECT_EQ(SubtreeText(root, {"Msg", "pC1", "*pSysInfoBlockType1R13"}),
            "ST_SYS_INFO_BLOCK_TYPE1_NB *pSysInfoBlockType1R13\n"
            "  UINT32 OP_PMaxR13 = \"1\"\n"
            "  UINT32 OP_FreqBandInfoR13 = \"1\"\n"
            "  UINT32 OP_MultiBandInfoListR13 = \"1\"\n"
            "  UINT32 OP_DlBitmapR13 = \"1\"\n"
            "  UINT32 OP_EutraCtrlRegionSizeR13 = \"1\"\n"
            "  UINT32 OP_NrsCrsPwrOffsetR13 = \"1\"\n"
            "  UINT32 OP_SiRadioFrameOffsetR13 = \"1\"\n"
            "  UINT32 OP_SysInfoValTagListR13 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"1\"\n"
            "  UINT32 OP_NonCrtclExten = \"1\"\n"
            "  UINT8 ucHyperSfnMsbR13 = \"165\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE1_NB_SEQ2 CellAcsRelatedInfoR13\n"
            "    ST_PLMN_ID_LIST_NB_R13 PlmnIdListR13\n"
            "      UINT32 ulCnt = \"2\"\n"
            "      ST_PLMN_ID_INFO_NB_R13 *pPlmnIdInfoNbR13\n"
            "        ST_PLMN_ID_INFO_NB_R13 [0]\n"
            "          UINT32 OP_AttachWithoutPdnConnectivityR13 = \"1\"\n"
            "          ST_PLMN_ID PlmnIdR13\n"
            "            UINT32 OP_Mcc = \"1\"\n"
            "            ST_MCC *pMcc\n"
            "              UINT8_MCC_MNC_DIGIT[3] aucMccMncDigit\n"
            "                UINT8_MCC_MNC_DIGIT [0] = \"4\"\n"
            "                UINT8_MCC_MNC_DIGIT [1] = \"6\"\n"
            "                UINT8_MCC_MNC_DIGIT [2] = \"0\"\n"
            "            ST_MNC Mnc\n"
            "              UINT32 ulCnt = \"3\"\n"
            "              UINT8_MCC_MNC_DIGIT *pucMccMncDigit = \"00 01 09 \"\n"
            "          ENUM_PLMN_ID_INFO_NB_R13_ENUM1 enCellReservForOperatorUseR13 = \"1\"\n"
            "          ENUM_PLMN_ID_INFO_NB_R13_ENUM2 enAttachWithoutPdnConnectivityR13 = \"0\"\n"
            "        ST_PLMN_ID_INFO_NB_R13 [1]\n"
            "          UINT32 OP_AttachWithoutPdnConnectivityR13 = \"0\"\n"
            "          ST_PLMN_ID PlmnIdR13\n"
            "            UINT32 OP_Mcc = \"0\"\n"
            "            ST_MNC Mnc\n"
            "              UINT32 ulCnt = \"2\"\n"
            "              UINT8_MCC_MNC_DIGIT *pucMccMncDigit = \"09 09 \"\n"
            "          ENUM_PLMN_ID_INFO_NB_R13_ENUM1 enCellReservForOperatorUseR13 = \"0\"\n"
            "          ENUM_PLMN_ID_INFO_NB_R13_ENUM2 enAttachWithoutPdnConnectivityR13 = \"0\"\n"
            "    UINT16 usTrackingAreaCodeR13 = \"48879\"\n"
            "    UINT32 ulCellIdR13 = \"180150001\"\n"
            "    ENUM_SYS_INFO_BLOCK_TYPE1_NB_ENUM8 enCellBarER13 = \"1\"\n"
            "    ENUM_SYS_INFO_BLOCK_TYPE1_NB_ENUM9 enIntraFreqReselectR13 = \"0\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE1_NB_SEQ3 CellSelectInfoR13\n"
            "    INT8 cQRxLevMinR13 = \"-70\"\n"
            "    INT8 cQQualMinR13 = \"-34\"\n"
            "  INT8 cPMaxR13 = \"-30\"\n"
            "  UINT16 usFreqBandIndR13 = \"20\"\n"
            "  ST_NS_PMAX_LIST_NB_R13 *pFreqBandInfoR13\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    ST_NS_PMAX_VAL_NB_R13 *pNsPmaxValNbR13\n"
            "      ST_NS_PMAX_VAL_NB_R13 [0]\n"
            "        UINT32 OP_AddPmaxR13 = \"1\"\n"
            "        INT8 cAddPmaxR13 = \"-30\"\n"
            "        UINT8 ucAddSpectrumEmissionR13 = \"2\"\n"
            "      ST_NS_PMAX_VAL_NB_R13 [1]\n"
            "        UINT32 OP_AddPmaxR13 = \"0\"\n"
            "        UINT8 ucAddSpectrumEmissionR13 = \"1\"\n"
            "  ST_MULTI_BAND_INFO_LIST_NB_R13 *pMultiBandInfoListR13\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    ST_MULTI_BAND_INFO_NB_R13 *pMultiBandInfoNbR13\n"
            "      ST_MULTI_BAND_INFO_NB_R13 [0]\n"
            "        UINT32 OP_FreqBandIndR13 = \"1\"\n"
            "        UINT32 OP_FreqBandInfoR13 = \"0\"\n"
            "        UINT16 usFreqBandIndR13 = \"8\"\n"
            "      ST_MULTI_BAND_INFO_NB_R13 [1]\n"
            "        UINT32 OP_FreqBandIndR13 = \"0\"\n"
            "        UINT32 OP_FreqBandInfoR13 = \"1\"\n"
            "        ST_NS_PMAX_LIST_NB_R13 *pFreqBandInfoR13\n"
            "          UINT32 ulCnt = \"1\"\n"
            "          ST_NS_PMAX_VAL_NB_R13 *pNsPmaxValNbR13\n"
            "            ST_NS_PMAX_VAL_NB_R13 [0]\n"
            "              UINT32 OP_AddPmaxR13 = \"0\"\n"
            "              UINT8 ucAddSpectrumEmissionR13 = \"3\"\n"
            "  ST_DL_BITMAP_NB_R13 *pDlBitmapR13\n"
            "    UINT8 ucChoice = \"1\"\n"
            "    ST_DL_BITMAP_NB_R13_BIT2 *pSubframePattern40R13\n"
            "      UINT8[5] aucSubframePattern40R13\n"
            "        UINT8 [0] = \"255\"\n"
            "        UINT8 [1] = \"0\"\n"
            "        UINT8 [2] = \"255\"\n"
            "        UINT8 [3] = \"0\"\n"
            "        UINT8 [4] = \"255\"\n"
            "  ENUM_SYS_INFO_BLOCK_TYPE1_NB_ENUM4 enEutraCtrlRegionSizeR13 = \"2\"\n"
            "  ENUM_SYS_INFO_BLOCK_TYPE1_NB_ENUM5 enNrsCrsPwrOffsetR13 = \"15\"\n"
            "  ST_SCHEDUL_INFO_LIST_NB_R13 SchedulInfoListR13\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    ST_SCHEDUL_INFO_NB_R13 *pSchedulInfoNbR13\n"
            "      ST_SCHEDUL_INFO_NB_R13 [0]\n"
            "        ENUM_SCHEDUL_INFO_NB_R13_ENUM1 enSiPeriodicityR13 = \"0\"\n"
            "        ENUM_SCHEDUL_INFO_NB_R13_ENUM2 enSiRepetPatternR13 = \"0\"\n"
            "        ST_SIB_MAPP_INFO_NB_R13 SibMappInfoR13\n"
            "          UINT32 ulCnt = \"0\"\n"
            "          ENUM_SIB_TYPE_NB_R13 *penMSibTypeNbR13\n"
            "        ENUM_SCHEDUL_INFO_NB_R13_ENUM3 enSiTbR13 = \"0\"\n"
            "      ST_SCHEDUL_INFO_NB_R13 [1]\n"
            "        ENUM_SCHEDUL_INFO_NB_R13_ENUM1 enSiPeriodicityR13 = \"6\"\n"
            "        ENUM_SCHEDUL_INFO_NB_R13_ENUM2 enSiRepetPatternR13 = \"3\"\n"
            "        ST_SIB_MAPP_INFO_NB_R13 SibMappInfoR13\n"
            "          UINT32 ulCnt = \"2\"\n"
            "          ENUM_SIB_TYPE_NB_R13 *penMSibTypeNbR13\n"
            "            ENUM_SIB_TYPE_NB_R13 [0] = \"0\"\n"
            "            ENUM_SIB_TYPE_NB_R13 [1] = \"7\"\n"
            "        ENUM_SCHEDUL_INFO_NB_R13_ENUM3 enSiTbR13 = \"7\"\n"
            "  ENUM_SYS_INFO_BLOCK_TYPE1_NB_ENUM6 enSiWinLenR13 = \"6\"\n"
            "  UINT8 ucSiRadioFrameOffsetR13 = \"15\"\n"
            "  ST_SYS_INFO_VAL_TAG_LIST_NB_R13 *pSysInfoValTagListR13\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    UINT8_SYS_INFO_VAL_TAG_SI_R13 *pucSysInfoValTagSiR13 = \"03 00 \"\n"
            "  ST_SYS_INFO_BLOCK_TYPE1_NB_OCT7 *pLateNonCrtclExten\n"
            "    UINT32 n = \"3\"\n"
            "    UINT8 *pucLateNonCrtclExten = \"0A FF 00 \"\n"
            "  ST_SYS_INFO_BLOCK_TYPE1_NB_V1350 *pNonCrtclExten\n"
            "    UINT32 OP_CellSelectInfoV1350 = \"1\"\n"
            "    UINT32 OP_NonCrtclExten = \"1\"\n"
            "    ST_CELL_SELECT_INFO_NB_V1350 *pCellSelectInfoV1350\n"
            "      INT8 cDeltaRxLevMinV1350 = \"-8\"\n"
            "    ST_SYS_INFO_BLOCK_TYPE1_NB_V1430 *pNonCrtclExten\n"
            "      UINT32 OP_CellSelectInfoV1430 = \"1\"\n"
            "      UINT32 OP_NonCrtclExten = \"1\"\n"
            "      ST_CELL_SELECT_INFO_NB_V1430 *pCellSelectInfoV1430\n"
            "        UINT32 OP_PwrClass14dBmOffsetR14 = \"1\"\n"
            "        UINT32 OP_CeAuthorisationOffsetR14 = \"1\"\n"
            "        ENUM_CELL_SELECT_INFO_NB_V1430_ENUM1 enPwrClass14dBmOffsetR14 = \"5\"\n"
            "        ENUM_CELL_SELECT_INFO_NB_V1430_ENUM2 enCeAuthorisationOffsetR14 = \"6\"\n"
            "      ST_SYS_INFO_BLOCK_TYPE1_NB_V1450 *pNonCrtclExten\n"
            "        UINT32 OP_NrsCrsPwrOffsetV1450 = \"1\"\n"
            "        UINT32 OP_NonCrtclExten = \"1\"\n"
            "        ENUM_SYS_INFO_BLOCK_TYPE1_NB_V1450_ENUM1 enNrsCrsPwrOffsetV1450 = \"0\"\n"
            "        NULL_SEQ NonCrtclExten = \"0\"\n");
}

// One row of the table in FrameAndSib1Variants. The row owns none of its data. The array behind
// `path` lives as long as the brace-initialised `cases` array it was written in, so a copy of a
// row must not outlive that table.
struct NodeCase {
  // Name of the encoded message, given to MessageTree and also used as the failure trace.
  const char* encoding;
  // Node names from below the root down to the node to compare; a pointer member is written with
  // its star.
  std::initializer_list<std::string_view> path;
  // Full text of that node and everything under it. It starts with the node's own line without
  // indent, however deep the node lies in the message, and ends with a newline.
  const char* tree;
};

// Covers the choice alternatives that sib1_full does not take. There the bitmap has ucChoice "1"
// and hangs its 40-subframe pattern below a pointer branch; here ucChoice "0" puts a plain number
// directly beside the ordinal. That number, 1023, is 0x3FF: all ten subframe bits set.
TEST(RrcSystemInfoTree, FrameAndSib1Variants) {
  // The rows are independent of each other, so a new variant needs only an encoded message of that
  // name, a path and the expected text.
  const NodeCase cases[] = {
      // Message class extension: the empty leaf after the ordinal.
      {"bcch_dl_sch_class_extension",
       {"Msg"},
       "ST_BCCH_DL_SCH_MSG_TYPE_NB Msg\n"
       "  UINT8 ucChoice = \"1\"\n"
       "  NULL_SEQ MsgClassExten = \"0\"\n"},
      // The 10-subframe pattern lies in place: no pointer branch.
      {"sib1_bitmap10",
       {"Msg", "pC1", "*pSysInfoBlockType1R13", "*pDlBitmapR13"},
       "ST_DL_BITMAP_NB_R13 *pDlBitmapR13\n"
       "  UINT8 ucChoice = \"0\"\n"
       "  UINT16 usSubframePattern10R13 = \"1023\"\n"},
  };
  // Iterates by reference, so the rows with their borrowed path lists are used in place rather
  // than copied.
  for (const NodeCase& c : cases) {
    // All rows fail on the same source line; the trace adds the encoding's name to the message and
    // tells them apart.
    SCOPED_TRACE(c.encoding);
    // The temporary tree lives until the end of the full expression, long enough for the
    // comparison. With EXPECT a mismatch in one row does not keep the next from being checked.
    EXPECT_EQ(SubtreeText(MessageTree(c.encoding, kBcchDlSch), c.path), c.tree);
  }
}

// No optional member: the ten flags "0", then only the six mandatory nodes.
TEST(RrcSystemInfoTree, Sib1WithoutOptionalMembers) {
  // The tree must stay in a named local here: Find hands back a pointer to a node inside it, which
  // is followed until the end of the test.
  const AirStructRoot root = MessageTree("sib1_minimal", kBcchDlSch);
  // Only the direct children of this node are examined below; the content of the mandatory members
  // is not compared in this test.
  const AirStructNode* sib1 = Find(root, {"Msg", "pC1", "*pSysInfoBlockType1R13"});
  // ASSERT ends the test when the path is not found, because the loop would otherwise follow a
  // null pointer.
  ASSERT_TRUE(sib1);
  std::string names;
  // One pass does two jobs: it checks the value of every presence flag and collects the names of
  // all children in order, so that the final comparison covers presence, absence and order
  // together.
  for (const AirStructNode& child : sib1->children) {
    // Names starting with "OP_" are the presence flags. Their values are checked here because the
    // collected string holds names only and could not show a flag that is wrongly "1". The child's
    // name is streamed to identify the flag in a failure.
    if (child.name.starts_with("OP_")) {
      EXPECT_EQ(child.value, "0") << child.name;
    }
    // A blank follows every name, the last one too, which is why the expected text ends with a
    // blank after enSiWinLenR13.
    names += child.name + " ";
  }
  // Sixteen names are expected. An optional member shown in spite of its "0" flag would add a
  // name, for instance cPMaxR13 between CellSelectInfoR13 and usFreqBandIndR13, and so fail here
  // even though its flag passed the check in the loop.
  EXPECT_EQ(names,
            "OP_PMaxR13 OP_FreqBandInfoR13 OP_MultiBandInfoListR13 OP_DlBitmapR13 "
            "OP_EutraCtrlRegionSizeR13 OP_NrsCrsPwrOffsetR13 OP_SiRadioFrameOffsetR13 "
            "OP_SysInfoValTagListR13 OP_LateNonCrtclExten OP_NonCrtclExten ucHyperSfnMsbR13 "
            "CellAcsRelatedInfoR13 CellSelectInfoR13 usFreqBandIndR13 SchedulInfoListR13 "
            "enSiWinLenR13 ");
}

// Summarises which blocks a system information message carries, in list order. Each list element
// contributes its index name and the name of its last child, e.g. "[0]:*pSib14R13 [1]:*pSib16R13
// ". An element has two children, the choice ordinal and then the block's branch, so the last
// child names the block. If an element showed only the ordinal, the ordinal's name would appear
// instead and the caller's comparison would fail.
std::string BlockNames(const AirStructRoot& root) {
  // The name *pSysInfoR13 stands twice in the path on purpose: once below pC1 and once more below
  // CrtclExtens. Both steps are needed to reach the block list. The pointer is null when the
  // message has no such path, as with a SIB1.
  const AirStructNode* list =
      Find(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens", "*pSysInfoR13", "SibTypeAndInfoR13",
                  "*pSysInfoNbR13IesCho4"});
  std::string names;
  // Without a list the loop runs over an empty vector and the function returns an empty string.
  // With one, the conditional expression yields a copy of the children, which lives as long as the
  // loop; nothing may keep a reference to an element after it. The call to back() relies on every
  // element having at least one child.
  for (const AirStructNode& element : list ? list->children : std::vector<AirStructNode>{})
    names += element.name + ":" + element.children.back().name + " ";
  return names;
}

// A system information message of three blocks: SIB2 with every common radio resource (NPRACH
// thresholds and resources, DMRS with the cyclic shift under the base sequence's name, negative
// powers, the upper-case multi-band list), SIB14 per PLMN, SIB16 with the extreme time values.
TEST(RrcSystemInfoTree, SystemInformationWithThreeBlocks) {
  // The expected trees mix number formats. Single integers are decimal, but counted arrays are
  // hex: the RSRP thresholds "00 61 " are 0 and 97, and the spectrum emissions "01 1A " are 1 and
  // 26. The carrier frequency 262143 is 2^18 - 1.
  const AirStructRoot root = MessageTree("si_sib2_sib14_sib16", kBcchDlSch);
  // Fixes the order of the blocks before they are addressed by index: the trees compared below
  // belong to SIB2, SIB14 and SIB16 only if this holds.
  EXPECT_EQ(BlockNames(root), "[0]:*pSib2R13 [1]:*pSib14R13 [2]:*pSib16R13 ");
  // Last step of the path to the block list, the same list that BlockNames walks.
  const char* const kBlock = "*pSysInfoNbR13IesCho4";
  // Points into `root`, which has to outlive every use of `blocks` below.
  const AirStructNode* blocks = Find(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens",
                                            "*pSysInfoR13", "SibTypeAndInfoR13", kBlock});
  // Stops here on a missing list, before the pointer is followed.
  ASSERT_TRUE(blocks);
  // The size must be right before children[0] to children[2] are indexed; with EXPECT the test
  // would go on and read past the end of a shorter list.
  ASSERT_EQ(blocks->children.size(), 3u);
  // The last child of the element is the block's branch; the ordinal before it is left out of the
  // text. In pDmrsCfgR13 the three-tone flag is "0", yet a line ucThreeToneBaseSeqR13 = "2"
  // follows: this is the three-tone cyclic shift, shown under the base sequence's name. The
  // six-tone part has flag "1" and so shows both its sequence, 14, and its shift, 3. The extension
  // flags are "0" here and no extension branch follows; SystemInformationWithSib2Sib14Sib20 covers
  // the set ones.
  EXPECT_EQ(
      ethergram::testing::TreeText(blocks->children[0].children.back()),
      "ST_SYS_INFO_BLOCK_TYPE2_NB_R13 *pSib2R13\n"
      "  UINT32 OP_MultiBandInfoListR13 = \"1\"\n"
      "  UINT32 OP_LateNonCrtclExten = \"1\"\n"
      "  UINT32 OP_Exten = \"0\"\n"
      "  UINT32 OP_Exten001 = \"0\"\n"
      "  ST_RADIO_RESOURCE_CFG_COMM_SIB_NB_R13 RadioResourceCfgCommR13\n"
      "    UINT32 OP_DlGapR13 = \"1\"\n"
      "    UINT32 OP_Exten = \"0\"\n"
      "    UINT32 OP_Exten001 = \"0\"\n"
      "    ST_RACH_CFG_COMM_NB_R13 RachCfgCommR13\n"
      "      UINT32 OP_ConnEstFailOffsetR13 = \"1\"\n"
      "      UINT32 OP_Exten = \"0\"\n"
      "      ENUM_PRB_TRANS_MAX enPrbTransMaxCeR13 = \"6\"\n"
      "      ST_PWR_RAMPING_PARAMS PwrRampingParamsR13\n"
      "        ENUM_PWR_RAMPING_PARAMS_ENUM1 enPwrRampingStep = \"3\"\n"
      "        ENUM_PWR_RAMPING_PARAMS_ENUM2 enPrbInitRcvTargetPwr = \"15\"\n"
      "      ST_RACH_INFO_LIST_NB_R13 RachInfoListR13\n"
      "        UINT32 ulCnt = \"2\"\n"
      "        ST_RACH_INFO_NB_R13 *pRachInfoNbR13\n"
      "          ST_RACH_INFO_NB_R13 [0]\n"
      "            ENUM_RACH_INFO_NB_R13_ENUM1 enRaRspWinSizeR13 = \"7\"\n"
      "            ENUM_RACH_INFO_NB_R13_ENUM2 enMacContentionResolutionTimerR13 = \"7\"\n"
      "          ST_RACH_INFO_NB_R13 [1]\n"
      "            ENUM_RACH_INFO_NB_R13_ENUM1 enRaRspWinSizeR13 = \"0\"\n"
      "            ENUM_RACH_INFO_NB_R13_ENUM2 enMacContentionResolutionTimerR13 = \"0\"\n"
      "      UINT8 ucConnEstFailOffsetR13 = \"15\"\n"
      "    ST_BCCH_CFG_NB_R13 BcchCfgR13\n"
      "      ENUM_BCCH_CFG_NB_R13_ENUM1 enModificationPeriodCoeffR13 = \"3\"\n"
      "    ST_PCCH_CFG_NB_R13 PcchCfgR13\n"
      "      ENUM_PCCH_CFG_NB_R13_ENUM1 enDefaultPagingCycR13 = \"3\"\n"
      "      ENUM_PCCH_CFG_NB_R13_ENUM2 enNbR13 = \"12\"\n"
      "      ENUM_PCCH_CFG_NB_R13_ENUM3 enNpdcchNumRepetPagingR13 = \"11\"\n"
      "    ST_NPRACH_CFG_SIB_NB_R13 NprachCfgR13\n"
      "      UINT32 OP_RsrpThresholdsPrachInfoListR13 = \"1\"\n"
      "      ENUM_NPRACH_CFG_SIB_NB_R13_ENUM1 enNprachCpLenR13 = \"1\"\n"
      "      ST_RSRP_THRESHOLDS_NPRACH_INFO_LIST_NB_R13 *pRsrpThresholdsPrachInfoListR13\n"
      "        UINT32 ulCnt = \"2\"\n"
      "        UINT8_RSRP_RANGE *pucRsrpRange = \"00 61 \"\n"
      "      ST_NPRACH_PARAMS_LIST_NB_R13 NprachParamsListR13\n"
      "        UINT32 ulCnt = \"1\"\n"
      "        ST_NPRACH_PARAMS_LIST_NB_R13 *pNprachParamsNbR13\n"
      "          ST_NPRACH_PARAMS_LIST_NB_R13 [0]\n"
      "            ENUM_NPRACH_PARAMS_NB_R13_ENUM1 enNprachPeriodicityR13 = \"7\"\n"
      "            ENUM_NPRACH_PARAMS_NB_R13_ENUM2 enNprachStartTimeR13 = \"7\"\n"
      "            ENUM_NPRACH_PARAMS_NB_R13_ENUM3 enNprachSubcarrierOffsetR13 = \"6\"\n"
      "            ENUM_NPRACH_PARAMS_NB_R13_ENUM4 enNprachNumSubcarriersR13 = \"3\"\n"
      "            ENUM_NPRACH_PARAMS_NB_R13_ENUM5 enNprachSubcarrierMsg3RangeStartR13 = \"3\"\n"
      "            ENUM_NPRACH_PARAMS_NB_R13_ENUM6 enMaxNumPrbAttemptCeR13 = \"6\"\n"
      "            ENUM_NPRACH_PARAMS_NB_R13_ENUM7 enNumRepetitionsPerPrbAttemptR13 = \"7\"\n"
      "            ENUM_NPRACH_PARAMS_NB_R13_ENUM8 enNpdcchNumRepetitionsRaR13 = \"11\"\n"
      "            ENUM_NPRACH_PARAMS_NB_R13_ENUM9 enNpdcchStartSfCssRaR13 = \"7\"\n"
      "            ENUM_NPRACH_PARAMS_NB_R13_ENUM10 enNpdcchOffsetRaR13 = \"3\"\n"
      "    ST_NPDSCH_CFG_COMM_NB_R13 NpdschCfgCommR13\n"
      "      INT8 cNrsPwrR13 = \"-60\"\n"
      "    ST_NPUSCH_CFG_COMM_NB_R13 NpuschCfgCommR13\n"
      "      UINT32 OP_SrsSubframeCfgR13 = \"1\"\n"
      "      UINT32 OP_DmrsCfgR13 = \"1\"\n"
      "      ST_NPUSCH_CFG_COMM_NB_R13_SEQ1 AckNackNumRepetitionsMsg4R13\n"
      "        UINT32 ulCnt = \"2\"\n"
      "        ENUM_ACK_NACK_NUM_REPETITIONS_NB_R13 *penMAckNackNumRepetitionsNbR13\n"
      "          ENUM_ACK_NACK_NUM_REPETITIONS_NB_R13 [0] = \"0\"\n"
      "          ENUM_ACK_NACK_NUM_REPETITIONS_NB_R13 [1] = \"7\"\n"
      "      ENUM_NPUSCH_CFG_COMM_NB_R13_ENUM2 enSrsSubframeCfgR13 = \"15\"\n"
      "      ST_NPUSCH_CFG_COMM_NB_R13_SEQ3 *pDmrsCfgR13\n"
      "        UINT32 OP_ThreeToneBaseSeqR13 = \"0\"\n"
      "        UINT32 OP_SixToneBaseSeqR13 = \"1\"\n"
      "        UINT32 OP_TwelveToneBaseSeqR13 = \"0\"\n"
      "        UINT8 ucThreeToneBaseSeqR13 = \"2\"\n"
      "        UINT8 ucSixToneBaseSeqR13 = \"14\"\n"
      "        UINT8 ucSixToneCyclicShiftR13 = \"3\"\n"
      "      ST_UL_REF_SIGNALS_NPUSCH_NB_R13 UlRefSignalsNpuschR13\n"
      "        BOOL_TYPE bGroupHoppingEnabledR13 = \"1\"\n"
      "        UINT8 ucGroupAssignNpuschR13 = \"29\"\n"
      "    ST_DL_GAP_CFG_NB_R13 *pDlGapR13\n"
      "      ENUM_DL_GAP_CFG_NB_R13_ENUM1 enDlGapThreshR13 = \"3\"\n"
      "      ENUM_DL_GAP_CFG_NB_R13_ENUM2 enDlGapPeriodicityR13 = \"0\"\n"
      "      ENUM_DL_GAP_CFG_NB_R13_ENUM3 enDlGapDurCoeffR13 = \"3\"\n"
      "    ST_UL_PWR_CTRL_COMM_NB_R13 UlPwrCtrlCommR13\n"
      "      INT8 cP0NominalNpuschR13 = \"-126\"\n"
      "      ENUM_UL_PWR_CTRL_COMM_NB_R13_ENUM1 enAlphaR13 = \"7\"\n"
      "      INT8 cDeltaPrbMsg3R13 = \"-1\"\n"
      "  ST_UE_TIMER_AND_CONST_NB_R13 UeTimerAndConstR13\n"
      "    UINT32 OP_Exten = \"0\"\n"
      "    ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM1 enT300R13 = \"7\"\n"
      "    ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM2 enT301R13 = \"0\"\n"
      "    ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM3 enT310R13 = \"6\"\n"
      "    ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM4 enN310R13 = \"7\"\n"
      "    ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM5 enT311R13 = \"6\"\n"
      "    ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM6 enN311R13 = \"7\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ1 FreqInfoR13\n"
      "    UINT32 OP_UlCarrFreqR13 = \"1\"\n"
      "    ST_CARR_FREQ_NB_R13 *pUlCarrFreqR13\n"
      "      UINT32 OP_CarrFreqOffsetR13 = \"1\"\n"
      "      UINT32 ulCarrFreqR13 = \"262143\"\n"
      "      ENUM_CARR_FREQ_NB_R13_ENUM1 enCarrFreqOffsetR13 = \"0\"\n"
      "    UINT8 ucAddSpectrumEmissionR13 = \"32\"\n"
      "  ENUM_TIME_ALIGNMENT_TIMER enTimeAlignmentTimerCommR13 = \"7\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ2 *pMultiBandInfoListR13\n"
      "    UINT32 ulCnt = \"2\"\n"
      "    UINT8_ADD_SPECTRUM_EMISSION *pucAddSpectrumEmission = \"01 1A \"\n"
      "  ST_SYS_INFO_BLOCK_TYPE2_NB_R13_OCT3 *pLateNonCrtclExten\n"
      "    UINT32 n = \"3\"\n"
      "    UINT8 *pucLateNonCrtclExten = \"0A FF 00 \"\n");
  // Choice "1" of pAbParamR13 is the list with one entry per PLMN; choice "0", the common
  // configuration, is checked in SystemInformationWithCommonBarringAndBareTime. The barring bitmap
  // 682 is 0x2AA, the ten bits 1010101010, and 21 for the special access classes is 10101, so a
  // shift by one bit would change either number. The second entry has its flag cleared and
  // consists of the flag alone, without a pAbCfgR13 branch.
  EXPECT_EQ(ethergram::testing::TreeText(blocks->children[1].children.back()),
            "ST_SYS_INFO_BLOCK_TYPE14_NB_R13 *pSib14R13\n"
            "  UINT32 OP_AbParamR13 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE14_NB_R13_CHO1 *pAbParamR13\n"
            "    UINT8 ucChoice = \"1\"\n"
            "    ST_SYS_INFO_BLOCK_TYPE14_NB_R13_SEQ3 *pAbPerPlmnListR13\n"
            "      UINT32 ulCnt = \"2\"\n"
            "      ST_AB_CFG_PLMN_NB_R13 *pAbCfgPlmnNbR13\n"
            "        ST_AB_CFG_PLMN_NB_R13 [0]\n"
            "          UINT32 OP_AbCfgR13 = \"1\"\n"
            "          ST_AB_CFG_NB_R13 *pAbCfgR13\n"
            "            UINT32 OP_AbBarringForExceptionDataR13 = \"1\"\n"
            "            ENUM_AB_CFG_NB_R13_ENUM1 enAbCategoryR13 = \"2\"\n"
            "            UINT16 usAbBarringBitmapR13 = \"682\"\n"
            "            ENUM_AB_CFG_NB_R13_ENUM3 enAbBarringForExceptionDataR13 = \"0\"\n"
            "            UINT8 ucAbBarringForSpecialAcR13 = \"21\"\n"
            "        ST_AB_CFG_PLMN_NB_R13 [1]\n"
            "          UINT32 OP_AbCfgR13 = \"0\"\n");
  // timeInfoUTC-r11 2^39 - 1: the decoder keeps the first 32 bits in bytes 0 to 3 and the last
  // seven in byte 4.
  EXPECT_EQ(ethergram::testing::TreeText(blocks->children[2].children.back()),
            "ST_SYS_INFO_BLOCK_TYPE16_R11 *pSib16R13\n"
            "  UINT32 OP_TimeInfoR11 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE16_R11_SEQ1 *pTimeInfoR11\n"
            "    UINT32 OP_DayLightSavingTimeR11 = \"1\"\n"
            "    UINT32 OP_LeapSecondsR11 = \"1\"\n"
            "    UINT32 OP_LocalTimeOffsetR11 = \"1\"\n"
            "    ST_SYS_INFO_BLOCK_TYPE16_R11_BIT3 TimeInfoUtcR11\n"
            "      UINT8[5] aucTimeInfoUtcR11\n"
            "        UINT8 [0] = \"255\"\n"
            "        UINT8 [1] = \"255\"\n"
            "        UINT8 [2] = \"255\"\n"
            "        UINT8 [3] = \"255\"\n"
            "        UINT8 [4] = \"127\"\n"
            "    UINT8 ucDayLightSavingTimeR11 = \"2\"\n"
            "    INT16 sLeapSecondsR11 = \"-127\"\n"
            "    INT8 cLocalTimeOffsetR11 = \"-63\"\n");
}

// The common barring configuration without its optional flag; SIB16 with only the UTC time
// 0x0102030405 (bits 02 04 06 08 and 0000101) and an empty late extension.
TEST(RrcSystemInfoTree, SystemInformationWithCommonBarringAndBareTime) {
  // Counterpart of the per-PLMN barring and the full time information above: the same two block
  // types, with the other barring choice and with the optional time members left out.
  const AirStructRoot root = MessageTree("si_sib14_common_sib16_bare", kBcchDlSch);
  // Establishes that index 0 is SIB14 and index 1 is SIB16, on which the indexing below depends.
  EXPECT_EQ(BlockNames(root), "[0]:*pSib14R13 [1]:*pSib16R13 ");
  // Same path as in BlockNames, looked up again because the nodes themselves are needed here, not
  // only their names.
  const AirStructNode* blocks =
      Find(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens", "*pSysInfoR13", "SibTypeAndInfoR13",
                  "*pSysInfoNbR13IesCho4"});
  // A null list ends the test before it is dereferenced.
  ASSERT_TRUE(blocks);
  // Guards the accesses to children[0] and children[1] below.
  ASSERT_EQ(blocks->children.size(), 2u);
  // A reference into `root`, not a copy. The element's last child is the SIB14 branch; the first
  // is the ordinal.
  const AirStructNode& sib14 = blocks->children[0].children.back();
  // Calling back() on an empty vector is undefined, so the test ends here if the block came out
  // without members.
  ASSERT_FALSE(sib14.children.empty());
  // Only the last member of SIB14, the barring choice, is compared; the block's own presence flags
  // are not part of this text. Since OP_AbBarringForExceptionDataR13 is "0", the enumeration of
  // that name must be missing between the bitmap and the special access classes, where the
  // per-PLMN entry shows it.
  EXPECT_EQ(ethergram::testing::TreeText(sib14.children.back()),
            "ST_SYS_INFO_BLOCK_TYPE14_NB_R13_CHO1 *pAbParamR13\n"
            "  UINT8 ucChoice = \"0\"\n"
            "  ST_AB_CFG_NB_R13 *pAbCommR13\n"
            "    UINT32 OP_AbBarringForExceptionDataR13 = \"0\"\n"
            "    ENUM_AB_CFG_NB_R13_ENUM1 enAbCategoryR13 = \"2\"\n"
            "    UINT16 usAbBarringBitmapR13 = \"682\"\n"
            "    UINT8 ucAbBarringForSpecialAcR13 = \"21\"\n");
  // The 39-bit time is split after its first 32 bits. 0x0102030405 shifted right by 7 is
  // 0x02040608, which gives bytes 2, 4, 6 and 8; the remaining seven bits, 0000101, give 5 in byte
  // 4, held in the low end of that byte. The late extension has its flag "1" although its length
  // is 0: present but empty still shows the branch, whereas an absent one has flag "0" and no
  // branch.
  EXPECT_EQ(ethergram::testing::TreeText(blocks->children[1].children.back()),
            "ST_SYS_INFO_BLOCK_TYPE16_R11 *pSib16R13\n"
            "  UINT32 OP_TimeInfoR11 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"1\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE16_R11_SEQ1 *pTimeInfoR11\n"
            "    UINT32 OP_DayLightSavingTimeR11 = \"0\"\n"
            "    UINT32 OP_LeapSecondsR11 = \"0\"\n"
            "    UINT32 OP_LocalTimeOffsetR11 = \"0\"\n"
            "    ST_SYS_INFO_BLOCK_TYPE16_R11_BIT3 TimeInfoUtcR11\n"
            "      UINT8[5] aucTimeInfoUtcR11\n"
            "        UINT8 [0] = \"2\"\n"
            "        UINT8 [1] = \"4\"\n"
            "        UINT8 [2] = \"6\"\n"
            "        UINT8 [3] = \"8\"\n"
            "        UINT8 [4] = \"5\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE16_R11_OCT2 *pLateNonCrtclExten\n"
            "    UINT32 n = \"0\"\n"
            "    UINT8 *pucLateNonCrtclExten = \"\"\n");
}

// The tree of the list element `index`'s block, as text.
std::string BlockTree(const AirStructRoot& root, std::size_t index) {
  // Follows the same path as BlockNames; the two have to agree on it, since the tests check the
  // order with BlockNames and then fetch the blocks by that index.
  const AirStructNode* list =
      Find(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens", "*pSysInfoR13", "SibTypeAndInfoR13",
                  "*pSysInfoNbR13IesCho4"});
  // Covers a missing list, an index past its end and an element that is not exactly ordinal plus
  // branch, tested in this order so that nothing is dereferenced or indexed too early. The
  // returned text matches no expected tree, so a caller can compare directly, without assertions
  // of its own, and still gets a readable failure.
  if (!list || index >= list->children.size() || list->children[index].children.size() != 2)
    return "(no block)";
  // The branch is the second of the two children just checked for; the ordinal is not part of the
  // text.
  return ethergram::testing::TreeText(list->children[index].children.back());
}

// SIB2 with the three-tone base sequence present (its value, then the cyclic shift under the same
// name) and its extension groups, SIB14 and a SIB20 with every member: the full DL carrier
// configuration of the SC-MCCH (explicit bitmap and gap, same PCI with a negative PRB index, NRS
// offset), the 16-bit start offset of the longest scheduling period, the lower-case late extension.
TEST(RrcSystemInfoTree, SystemInformationWithSib2Sib14Sib20) {
  // The deeper nodes are reached in two ways in this test: by a full path from the root for parts
  // of SIB2, and through BlockTree for the whole of SIB20. SIB14 is checked only by its name in
  // the block list.
  const AirStructRoot root = MessageTree("si_sib2_sib14_sib20", kBcchDlSch);
  // Both later accesses rest on this order: the path step "[0]" for SIB2 and index 2 for SIB20.
  EXPECT_EQ(BlockNames(root), "[0]:*pSib2R13 [1]:*pSib14R13 [2]:*pSib20V1430 ");
  // List elements are addressed by their name, so "[0]" is an ordinary path step. With the
  // three-tone flag "1" the name ucThreeToneBaseSeqR13 appears twice and only the order tells the
  // lines apart: 12 is the base sequence and 1 the cyclic shift. The six-tone flag is "0", which
  // leaves its shift, "0", without a sequence line. Compare pDmrsCfgR13 in
  // SystemInformationWithThreeBlocks, where the flags are the other way round.
  EXPECT_EQ(SubtreeText(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens", "*pSysInfoR13",
                               "SibTypeAndInfoR13", "*pSysInfoNbR13IesCho4", "[0]", "*pSib2R13",
                               "RadioResourceCfgCommR13", "NpuschCfgCommR13", "*pDmrsCfgR13"}),
            "ST_NPUSCH_CFG_COMM_NB_R13_SEQ3 *pDmrsCfgR13\n"
            "  UINT32 OP_ThreeToneBaseSeqR13 = \"1\"\n"
            "  UINT32 OP_SixToneBaseSeqR13 = \"0\"\n"
            "  UINT32 OP_TwelveToneBaseSeqR13 = \"1\"\n"
            "  UINT8 ucThreeToneBaseSeqR13 = \"12\"\n"
            "  UINT8 ucThreeToneBaseSeqR13 = \"1\"\n"
            "  UINT8 ucSixToneCyclicShiftR13 = \"0\"\n"
            "  UINT8 ucTwelveToneBaseSeqR13 = \"29\"\n");
  // The extension groups, one flagged member each (cqi-Reporting-r14 left out).
  const std::initializer_list<std::string_view> sib2 = {"Msg",
                                                        "pC1",
                                                        "*pSysInfoR13",
                                                        "CrtclExtens",
                                                        "*pSysInfoR13",
                                                        "SibTypeAndInfoR13",
                                                        "*pSysInfoNbR13IesCho4",
                                                        "[0]",
                                                        "*pSib2R13"};
  // Builds a path below SIB2 from the common prefix and the given steps. It captures `sib2` by
  // reference, so it may be called only while that list is in scope.
  const auto below = [&sib2](std::initializer_list<std::string_view> rest) {
    // An initializer_list cannot grow, so the prefix is copied into a vector first. The views
    // point at string literals, which live for the whole program, so the returned path stays valid
    // after the call.
    std::vector<std::string_view> path(sib2);
    path.insert(path.end(), rest);
    return path;
  };
  // Three subtrees are joined into one text and compared at once, so the order of the calls must
  // match the order of the expected blocks; each block starts again without indent. Two of the
  // branches are both called *pExten: one belongs to SIB2 itself, the other to UeTimerAndConstR13,
  // and only the longer path separates them. In pExten001 the flag OP_CqiRptngR14 is "0" and no
  // member line follows for it.
  EXPECT_EQ(SubtreeText(root, below({"*pExten"})) + SubtreeText(root, below({"*pExten001"})) +
                SubtreeText(root, below({"UeTimerAndConstR13", "*pExten"})),
            "ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ4 *pExten\n"
            "  UINT32 OP_CpReestR14 = \"1\"\n"
            "  ENUM_SYS_INFO_BLOCK_TYPE2_NB_R13_ENUM6 enCpReestR14 = \"0\"\n"
            "ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ5 *pExten001\n"
            "  UINT32 OP_ServingCellMeasInfoR14 = \"1\"\n"
            "  UINT32 OP_CqiRptngR14 = \"0\"\n"
            "  ENUM_SYS_INFO_BLOCK_TYPE2_NB_R13_ENUM7 enServingCellMeasInfoR14 = \"0\"\n"
            "ST_UE_TIMER_AND_CONST_NB_R13_SEQ7 *pExten\n"
            "  UINT32 OP_T311V1350 = \"1\"\n"
            "  ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM8 enT311V1350 = \"3\"\n");
  // The label OP_InbandCarrInfoR14 is expected twice in a row. The first goes with the branch
  // pInbandCarrInfoR14, the second with enNrsPwrOffsetNonAnchorR14: both are "1" here and both
  // members are shown, while the second carrier of SIB22 in the next test has "1" then "0" and
  // shows no offset. The late extension bytes are in lower-case hex in this block but in upper
  // case in SIB1, SIB2 and SIB3; the difference is part of the expected text and must not be
  // evened out.
  EXPECT_EQ(BlockTree(root, 2),
            "ST_SYS_INFO_BLOCK_TYPE20_NB_R14 *pSib20V1430\n"
            "  UINT32 OP_ScMcchSchedulInfoR14 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"1\"\n"
            "  ST_NPDCCH_SC_MCCH_CFG_NB_R14 NpdcchScMcchCfgR14\n"
            "    ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM1 enNpdcchNumRepetitionsScMcchR14 = \"11\"\n"
            "    ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM2 enNpdcchStartSfScMcchR14 = \"7\"\n"
            "    ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM3 enNpdcchOffsetScMcchR14 = \"7\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE20_NB_R14_CHO1 ScMcchCarrCfgR14\n"
            "    UINT8 ucChoice = \"0\"\n"
            "    ST_DL_CARR_CFG_COMM_NB_R14 *pDlCarrCfgR14\n"
            "      UINT32 OP_InbandCarrInfoR14 = \"1\"\n"
            "      UINT32 OP_InbandCarrInfoR14 = \"1\"\n"
            "      ST_CARR_FREQ_NB_R13 DlCarrFreqR14\n"
            "        UINT32 OP_CarrFreqOffsetR13 = \"1\"\n"
            "        UINT32 ulCarrFreqR13 = \"9260\"\n"
            "        ENUM_CARR_FREQ_NB_R13_ENUM1 enCarrFreqOffsetR13 = \"10\"\n"
            "      ST_DL_CARR_CFG_COMM_NB_R14_CHO1 DlBitmapNonAnchorR14\n"
            "        UINT8 ucChoice = \"2\"\n"
            "        ST_DL_BITMAP_NB_R13 *pExpliBitmapConfgR14\n"
            "          UINT8 ucChoice = \"0\"\n"
            "          UINT16 usSubframePattern10R13 = \"682\"\n"
            "      ST_DL_CARR_CFG_COMM_NB_R14_CHO2 DlGapNonAnchorR14\n"
            "        UINT8 ucChoice = \"2\"\n"
            "        ST_DL_GAP_CFG_NB_R13 *pExpliGapConfgR14\n"
            "          ENUM_DL_GAP_CFG_NB_R13_ENUM1 enDlGapThreshR13 = \"1\"\n"
            "          ENUM_DL_GAP_CFG_NB_R13_ENUM2 enDlGapPeriodicityR13 = \"3\"\n"
            "          ENUM_DL_GAP_CFG_NB_R13_ENUM3 enDlGapDurCoeffR13 = \"1\"\n"
            "      ST_DL_CARR_CFG_COMM_NB_R14_SEQ3 *pInbandCarrInfoR14\n"
            "        UINT32 OP_SamePciIndR14 = \"1\"\n"
            "        ST_DL_CARR_CFG_COMM_NB_R14_CHO5 *pSamePciIndR14\n"
            "          UINT8 ucChoice = \"0\"\n"
            "          ST_DL_CARR_CFG_COMM_NB_R14_SEQ7 *pSamePciR14\n"
            "            INT8 cIndexToMidPrbR14 = \"-54\"\n"
            "        ENUM_DL_CARR_CFG_COMM_NB_R14_ENUM6 enEutraCtrlRegionSizeR14 = \"2\"\n"
            "      ENUM_DL_CARR_CFG_COMM_NB_R14_ENUM4 enNrsPwrOffsetNonAnchorR14 = \"7\"\n"
            "  ENUM_SYS_INFO_BLOCK_TYPE20_NB_R14_ENUM2 enScMcchRepetPeriodR14 = \"7\"\n"
            "  UINT8 ucScMcchOffsetR14 = \"10\"\n"
            "  UINT8 enScMcchModifyPeriodR14 = \"14\"\n"
            "  ST_SC_MCCH_SCHEDUL_INFO_NB_R14 *pScMcchSchedulInfoR14\n"
            "    ENUM_SC_MCCH_SCHEDUL_INFO_NB_R14_ENUM1 enOnDurTimerScptmR14 = \"6\"\n"
            "    ENUM_SC_MCCH_SCHEDUL_INFO_NB_R14_ENUM2 enDrxInactTimerScptmR14 = \"3\"\n"
            "    ST_SC_MCCH_SCHEDUL_INFO_NB_R14_CHO3 SchedulPeriodStartOffsetScptmR14\n"
            "      UINT8 ucChoice = \"15\"\n"
            "      UINT16 usSf8192 = \"8000\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE20_NB_R14_OCT4 *pLateNonCrtclExten\n"
            "    UINT32 n = \"3\"\n"
            "    UINT8 *pucLateNonCrtclExten = \"0a ff 00 \"\n");
}

// SIB3 with every member and all four extension groups (signed powers, two NS-Pmax lists in the
// multi-band list, the upper-case late extension); SIB22 with two DL configurations (no bitmap
// and anchor gap with paging; anchor bitmap, no gap and a different PCI), two UL configurations
// (three NPRACH parameter sets: all ten members, only bits 7 and 9, none; no list), the anchor
// paging weight and probabilities, an empty late extension.
TEST(RrcSystemInfoTree, Sib3AndSib22WithEveryMember) {
  // Between them the two blocks exercise nesting of lists within lists, where both the indentation
  // and the element index start afresh at each inner list.
  const AirStructRoot root = MessageTree("si_sib3_sib22", kBcchDlSch);
  // Index 0 must be SIB3 and index 1 SIB22 for the two BlockTree calls below to fetch the intended
  // blocks.
  EXPECT_EQ(BlockNames(root), "[0]:*pSib3R13 [1]:*pSib22V1430 ");
  // The four extension flags stand with the other flags at the top, but their branches come last,
  // after the late extension, in the order pExten, pExten001, pExten002, pExten003. Every
  // extension branch opens with a flag of its own for the single member it holds. In
  // pMultiBandInfoListR13 each element is itself a list with its own count: the first holds one
  // entry, the second two, numbered from [0] again.
  EXPECT_EQ(
      BlockTree(root, 0),
      "ST_SYS_INFO_BLOCK_TYPE3_NB_R13 *pSib3R13\n"
      "  UINT32 OP_FreqBandInfoR13 = \"1\"\n"
      "  UINT32 OP_MultiBandInfoListR13 = \"1\"\n"
      "  UINT32 OP_LateNonCrtclExten = \"1\"\n"
      "  UINT32 OP_Exten = \"1\"\n"
      "  UINT32 OP_Exten001 = \"1\"\n"
      "  UINT32 OP_Exten002 = \"1\"\n"
      "  UINT32 OP_Exten003 = \"1\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ1 CellReselectInfoCommR13\n"
      "    ENUM_SYS_INFO_BLOCK_TYPE3_NB_R13_ENUM10 enQHystR13 = \"15\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ2 CellReselectServFreqInfoR13\n"
      "    UINT8 ucSNonIntraSearchR13 = \"31\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ3 IntraFreqCellReselectInfoR13\n"
      "    UINT32 OP_QQualMinR13 = \"1\"\n"
      "    UINT32 OP_PMaxR13 = \"1\"\n"
      "    INT8 cQRxLevMinR13 = \"-70\"\n"
      "    INT8 cQQualMinR13 = \"-34\"\n"
      "    INT8 cPMaxR13 = \"33\"\n"
      "    UINT8 ucSIntraSearchPR13 = \"17\"\n"
      "    ENUM_T_RESELECT_NB_R13 enTReselectR13 = \"7\"\n"
      "  ST_NS_PMAX_LIST_NB_R13 *pFreqBandInfoR13\n"
      "    UINT32 ulCnt = \"1\"\n"
      "    ST_NS_PMAX_VAL_NB_R13 *pNsPmaxValNbR13\n"
      "      ST_NS_PMAX_VAL_NB_R13 [0]\n"
      "        UINT32 OP_AddPmaxR13 = \"1\"\n"
      "        INT8 cAddPmaxR13 = \"-30\"\n"
      "        UINT8 ucAddSpectrumEmissionR13 = \"32\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ4 *pMultiBandInfoListR13\n"
      "    UINT32 ulCnt = \"2\"\n"
      "    ST_NS_PMAX_LIST_NB_R13 *pNsPmaxListNbR13\n"
      "      ST_NS_PMAX_LIST_NB_R13 [0]\n"
      "        UINT32 ulCnt = \"1\"\n"
      "        ST_NS_PMAX_VAL_NB_R13 *pNsPmaxValNbR13\n"
      "          ST_NS_PMAX_VAL_NB_R13 [0]\n"
      "            UINT32 OP_AddPmaxR13 = \"0\"\n"
      "            UINT8 ucAddSpectrumEmissionR13 = \"1\"\n"
      "      ST_NS_PMAX_LIST_NB_R13 [1]\n"
      "        UINT32 ulCnt = \"2\"\n"
      "        ST_NS_PMAX_VAL_NB_R13 *pNsPmaxValNbR13\n"
      "          ST_NS_PMAX_VAL_NB_R13 [0]\n"
      "            UINT32 OP_AddPmaxR13 = \"1\"\n"
      "            INT8 cAddPmaxR13 = \"33\"\n"
      "            UINT8 ucAddSpectrumEmissionR13 = \"2\"\n"
      "          ST_NS_PMAX_VAL_NB_R13 [1]\n"
      "            UINT32 OP_AddPmaxR13 = \"0\"\n"
      "            UINT8 ucAddSpectrumEmissionR13 = \"3\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_OCT5 *pLateNonCrtclExten\n"
      "    UINT32 n = \"3\"\n"
      "    UINT8 *pucLateNonCrtclExten = \"0A FF 00 \"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ6 *pExten\n"
      "    UINT32 OP_IntraFreqCellReselectInfoV1350 = \"1\"\n"
      "    ST_INTRA_FREQ_CELL_RESELECT_INFO_NB_V1350 *pIntraFreqCellReselectInfoV1350\n"
      "      INT8 cDeltaRxLevMinV1350 = \"-1\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ7 *pExten001\n"
      "    UINT32 OP_IntraFreqCellReselectInfoV1360 = \"1\"\n"
      "    ST_INTRA_FREQ_CELL_RESELECT_INFO_NB_V1360 *pIntraFreqCellReselectInfoV1360\n"
      "      UINT8 ucSIntraSearchPV1360 = \"63\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ8 *pExten002\n"
      "    UINT32 OP_IntraFreqCellReselectInfoV1430 = \"1\"\n"
      "    ST_INTRA_FREQ_CELL_RESELECT_INFO_NB_V1430 *pIntraFreqCellReselectInfoV1430\n"
      "      UINT32 OP_PwrClass14dBmOffsetR14 = \"1\"\n"
      "      UINT32 OP_CeAuthorisationOffsetR14 = \"1\"\n"
      "      ENUM_INTRA_FREQ_CELL_RESELECT_INFO_NB_V1430_ENUM1 enPwrClass14dBmOffsetR14 = \"5\"\n"
      "      ENUM_INTRA_FREQ_CELL_RESELECT_INFO_NB_V1430_ENUM2 enCeAuthorisationOffsetR14 = \"6\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ9 *pExten003\n"
      "    UINT32 OP_CellReselectInfoCommV1450 = \"1\"\n"
      "    ST_CELL_RESELECT_INFO_COMM_NB_V1450 *pCellReselectInfoCommV1450\n"
      "      ENUM_CELL_RESELECT_INFO_COMM_NB_V1450_ENUM1 enSSearchDeltaPR14 = \"3\"\n");
  // Bits 7 and 9 count the ten NPRACH flags from 0, so the second parameter set shows only
  // enNpdcchOffsetRaR14 and ucNpdcchCarrIndexR14. The third has its outer flag "0" and nothing
  // below it. The carrier frequency offset is shown even when its flag is "0", so its value alone
  // does not tell presence: both uplink carriers show "0", the first with flag "1", the second
  // with flag "0". Where an expected line is split over two literals, the compiler joins them into
  // one line of text.
  EXPECT_EQ(BlockTree(root, 1),
            "ST_SYS_INFO_BLOCK_TYPE22_NB_R14 *pSib22V1430\n"
            "  UINT32 OP_DlCfgListR14 = \"1\"\n"
            "  UINT32 OP_UlCfgListR14 = \"1\"\n"
            "  UINT32 OP_PagingWeightAnchorR14 = \"1\"\n"
            "  UINT32 OP_NprachProbAnchorListR14 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"1\"\n"
            "  ST_DL_CFG_COMM_LIST_NB_R14 *pDlCfgListR14\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    ST_DL_CFG_COMM_NB_R14 *pDlCfgCommNbR14\n"
            "      ST_DL_CFG_COMM_NB_R14 [0]\n"
            "        UINT32 OP_PcchCfgR14 = \"1\"\n"
            "        ST_DL_CARR_CFG_COMM_NB_R14 DlCarrCfgR14\n"
            "          UINT32 OP_InbandCarrInfoR14 = \"0\"\n"
            "          UINT32 OP_InbandCarrInfoR14 = \"0\"\n"
            "          ST_CARR_FREQ_NB_R13 DlCarrFreqR14\n"
            "            UINT32 OP_CarrFreqOffsetR13 = \"0\"\n"
            "            UINT32 ulCarrFreqR13 = \"1800\"\n"
            "            ENUM_CARR_FREQ_NB_R13_ENUM1 enCarrFreqOffsetR13 = \"0\"\n"
            "          ST_DL_CARR_CFG_COMM_NB_R14_CHO1 DlBitmapNonAnchorR14\n"
            "            UINT8 ucChoice = \"0\"\n"
            "            UINT32 UseNoBitmapR14 = \"0\"\n"
            "          ST_DL_CARR_CFG_COMM_NB_R14_CHO2 DlGapNonAnchorR14\n"
            "            UINT8 ucChoice = \"1\"\n"
            "            UINT32 UseAnchorGapCfgR14 = \"0\"\n"
            "        ST_PCCH_CFG_NB_R14 *pPcchCfgR14\n"
            "          UINT32 OP_NpdcchNumRepetPagingR14 = \"1\"\n"
            "          UINT32 OP_PagingWeightR14 = \"1\"\n"
            "          ENUM_PCCH_CFG_NB_R14_ENUM1 enNpdcchNumRepetPagingR14 = \"11\"\n"
            "          ENUM_PAGING_WEIGHT_NB_R14 enPagingWeightR14 = \"15\"\n"
            "      ST_DL_CFG_COMM_NB_R14 [1]\n"
            "        UINT32 OP_PcchCfgR14 = \"0\"\n"
            "        ST_DL_CARR_CFG_COMM_NB_R14 DlCarrCfgR14\n"
            "          UINT32 OP_InbandCarrInfoR14 = \"1\"\n"
            "          UINT32 OP_InbandCarrInfoR14 = \"0\"\n"
            "          ST_CARR_FREQ_NB_R13 DlCarrFreqR14\n"
            "            UINT32 OP_CarrFreqOffsetR13 = \"1\"\n"
            "            UINT32 ulCarrFreqR13 = \"262143\"\n"
            "            ENUM_CARR_FREQ_NB_R13_ENUM1 enCarrFreqOffsetR13 = \"20\"\n"
            "          ST_DL_CARR_CFG_COMM_NB_R14_CHO1 DlBitmapNonAnchorR14\n"
            "            UINT8 ucChoice = \"1\"\n"
            "            UINT32 UseAnchorBitmapR14 = \"0\"\n"
            "          ST_DL_CARR_CFG_COMM_NB_R14_CHO2 DlGapNonAnchorR14\n"
            "            UINT8 ucChoice = \"0\"\n"
            "            UINT32 UseNoGapR14 = \"0\"\n"
            "          ST_DL_CARR_CFG_COMM_NB_R14_SEQ3 *pInbandCarrInfoR14\n"
            "            UINT32 OP_SamePciIndR14 = \"1\"\n"
            "            ST_DL_CARR_CFG_COMM_NB_R14_CHO5 *pSamePciIndR14\n"
            "              UINT8 ucChoice = \"1\"\n"
            "              ST_DL_CARR_CFG_COMM_NB_R14_SEQ8 *pDifferentPciR14\n"
            "                ENUM_DL_CARR_CFG_COMM_NB_R14_ENUM9 enEutraNumCrsPortsR14 = \"1\"\n"
            "            ENUM_DL_CARR_CFG_COMM_NB_R14_ENUM6 enEutraCtrlRegionSizeR14 = \"0\"\n"
            "  ST_UL_CFG_COMM_LIST_NB_R14 *pUlCfgListR14\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    ST_UL_CFG_COMM_NB_R14 *pUlCfgCommNbR14\n"
            "      ST_UL_CFG_COMM_NB_R14 [0]\n"
            "        UINT32 OP_NprachParamsListR14 = \"1\"\n"
            "        ST_CARR_FREQ_NB_R13 UlCarrFreqR14\n"
            "          UINT32 OP_CarrFreqOffsetR13 = \"1\"\n"
            "          UINT32 ulCarrFreqR13 = \"19950\"\n"
            "          ENUM_CARR_FREQ_NB_R13_ENUM1 enCarrFreqOffsetR13 = \"0\"\n"
            "        ST_NPRACH_PARAMS_LIST_NB_R14 *pNprachParamsListR14\n"
            "          UINT32 ulCnt = \"3\"\n"
            "          ST_NPRACH_PARAMS_NB_R14 *pNprachParamsNbR14\n"
            "            ST_NPRACH_PARAMS_NB_R14 [0]\n"
            "              UINT32 OP_NprachParamsR14 = \"1\"\n"
            "              ST_NPRACH_PARAMS_NB_R14_SEQ1 *pNprachParamsR14\n"
            "                UINT32 OP_NprachPeriodicityR14 = \"1\"\n"
            "                UINT32 OP_NprachStartTimeR14 = \"1\"\n"
            "                UINT32 OP_NprachSubcarrierOffsetR14 = \"1\"\n"
            "                UINT32 OP_NprachNumSubcarriersR14 = \"1\"\n"
            "                UINT32 OP_NprachSubcarrierMsg3RangeStartR14 = \"1\"\n"
            "                UINT32 OP_NpdcchNumRepetitionsRaR14 = \"1\"\n"
            "                UINT32 OP_NpdcchStartSfCssRaR14 = \"1\"\n"
            "                UINT32 OP_NpdcchOffsetRaR14 = \"1\"\n"
            "                UINT32 OP_NprachNumCbraStartSubcarriersR14 = \"1\"\n"
            "                UINT32 OP_NpdcchCarrIndexR14 = \"1\"\n"
            "                ENUM_NPRACH_PARAMS_NB_R14_ENUM2 enNprachPeriodicityR14 = \"7\"\n"
            "                ENUM_NPRACH_PARAMS_NB_R14_ENUM3 enNprachStartTimeR14 = \"7\"\n"
            "                ENUM_NPRACH_PARAMS_NB_R14_ENUM4 enNprachSubcarrierOffsetR14 = \"6\"\n"
            "                ENUM_NPRACH_PARAMS_NB_R14_ENUM5 enNprachNumSubcarriersR14 = \"3\"\n"
            "                ENUM_NPRACH_PARAMS_NB_R14_ENUM6 enNprachSubcarrierMsg3RangeStartR14 = "
            "\"3\"\n"
            "                ENUM_NPRACH_PARAMS_NB_R14_ENUM7 enNpdcchNumRepetitionsRaR14 = \"11\"\n"
            "                ENUM_NPRACH_PARAMS_NB_R14_ENUM8 enNpdcchStartSfCssRaR14 = \"7\"\n"
            "                ENUM_NPRACH_PARAMS_NB_R14_ENUM9 enNpdcchOffsetRaR14 = \"3\"\n"
            "                ENUM_NPRACH_PARAMS_NB_R14_ENUM10 enNprachNumCbraStartSubcarriersR14 = "
            "\"15\"\n"
            "                UINT8 ucNpdcchCarrIndexR14 = \"15\"\n"
            "            ST_NPRACH_PARAMS_NB_R14 [1]\n"
            "              UINT32 OP_NprachParamsR14 = \"1\"\n"
            "              ST_NPRACH_PARAMS_NB_R14_SEQ1 *pNprachParamsR14\n"
            "                UINT32 OP_NprachPeriodicityR14 = \"0\"\n"
            "                UINT32 OP_NprachStartTimeR14 = \"0\"\n"
            "                UINT32 OP_NprachSubcarrierOffsetR14 = \"0\"\n"
            "                UINT32 OP_NprachNumSubcarriersR14 = \"0\"\n"
            "                UINT32 OP_NprachSubcarrierMsg3RangeStartR14 = \"0\"\n"
            "                UINT32 OP_NpdcchNumRepetitionsRaR14 = \"0\"\n"
            "                UINT32 OP_NpdcchStartSfCssRaR14 = \"0\"\n"
            "                UINT32 OP_NpdcchOffsetRaR14 = \"1\"\n"
            "                UINT32 OP_NprachNumCbraStartSubcarriersR14 = \"0\"\n"
            "                UINT32 OP_NpdcchCarrIndexR14 = \"1\"\n"
            "                ENUM_NPRACH_PARAMS_NB_R14_ENUM9 enNpdcchOffsetRaR14 = \"2\"\n"
            "                UINT8 ucNpdcchCarrIndexR14 = \"1\"\n"
            "            ST_NPRACH_PARAMS_NB_R14 [2]\n"
            "              UINT32 OP_NprachParamsR14 = \"0\"\n"
            "      ST_UL_CFG_COMM_NB_R14 [1]\n"
            "        UINT32 OP_NprachParamsListR14 = \"0\"\n"
            "        ST_CARR_FREQ_NB_R13 UlCarrFreqR14\n"
            "          UINT32 OP_CarrFreqOffsetR13 = \"0\"\n"
            "          UINT32 ulCarrFreqR13 = \"0\"\n"
            "          ENUM_CARR_FREQ_NB_R13_ENUM1 enCarrFreqOffsetR13 = \"0\"\n"
            "  ENUM_PAGING_WEIGHT_NB_R14 enPagingWeightAnchorR14 = \"15\"\n"
            "  ST_NPRACH_PROB_ANCHOR_LIST_NB_R14 *pNprachProbAnchorListR14\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    ST_NPRACH_PROB_ANCHOR_NB_R14 *pNprachProbAnchorNbR14\n"
            "      ST_NPRACH_PROB_ANCHOR_NB_R14 [0]\n"
            "        UINT32 OP_NprachProbAnchorR14 = \"1\"\n"
            "        ENUM_NPRACH_PROB_ANCHOR_NB_R14_ENUM1 enNprachProbAnchorR14 = \"15\"\n"
            "      ST_NPRACH_PROB_ANCHOR_NB_R14 [1]\n"
            "        UINT32 OP_NprachProbAnchorR14 = \"0\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE22_NB_R14_OCT1 *pLateNonCrtclExten\n"
            "    UINT32 n = \"0\"\n"
            "    UINT8 *pucLateNonCrtclExten = \"\"\n");
}

// SIB15 as the decoder fills it (service area 65535 and band 256 with all their digits), SIB3
// with its mandatory members only (ten children), SIB20 with a carrier index instead of a carrier
// configuration and an 8-bit start offset.
TEST(RrcSystemInfoTree, Sib15BareSib3AndSib20WithCarrierIndex) {
  // This message supplies the reduced forms of SIB3 and SIB20 that the full versions in the tests
  // above cannot show, together with SIB15.
  const AirStructRoot root = MessageTree("si_sib15_sib3_sib20_bare", kBcchDlSch);
  // The later comparisons index the blocks in this order.
  EXPECT_EQ(BlockNames(root), "[0]:*pSib15V1430 [1]:*pSib3R13 [2]:*pSib20V1430 ");
  // Counted 16-bit arrays print in lower-case hex with at least two digits and more where the
  // value needs them: "01 ffff " is 1 and 65535, "12c " is 300, and the bands "42 100 " are 66 and
  // 256, not 42 and 100. Cutting the items to two digits would lose the upper byte. Single 16-bit
  // members elsewhere are decimal.
  EXPECT_EQ(BlockTree(root, 0),
            "ST_SYS_INFO_BLOCK_TYPE15_NB_R14 *pSib15V1430\n"
            "  UINT32 OP_MbmsSaiIntraFreqR14 = \"1\"\n"
            "  UINT32 OP_MbmsSaiInterFreqListR14 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"1\"\n"
            "  ST_MBMS_SAI_LIST_R11 *pMbmsSaiIntraFreqR14\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    UINT16_MBMS_SAI_R11 *pusMbmsSaiR11 = \"01 ffff \"\n"
            "  ST_MBMS_SAI_INTER_FREQ_LIST_NB_R14 *pMbmsSaiInterFreqListR14\n"
            "    UINT32 ulCnt = \"1\"\n"
            "    ST_MBMS_SAI_INTER_FREQ_NB_R14 *pMbmsSaiInterFreqNbR14\n"
            "      ST_MBMS_SAI_INTER_FREQ_NB_R14 [0]\n"
            "        UINT32 OP_MultiBandInfoListR14 = \"1\"\n"
            "        ST_CARR_FREQ_NB_R13 DlCarrFreqR14\n"
            "          UINT32 OP_CarrFreqOffsetR13 = \"0\"\n"
            "          UINT32 ulCarrFreqR13 = \"2525\"\n"
            "          ENUM_CARR_FREQ_NB_R13_ENUM1 enCarrFreqOffsetR13 = \"0\"\n"
            "        ST_MBMS_SAI_LIST_R11 MbmsSaiListR14\n"
            "          UINT32 ulCnt = \"1\"\n"
            "          UINT16_MBMS_SAI_R11 *pusMbmsSaiR11 = \"12c \"\n"
            "        ST_ADD_BAND_INFO_LIST_NB_R14 *pMultiBandInfoListR14\n"
            "          UINT32 ulCnt = \"2\"\n"
            "          UINT16_FREQ_BAND_IND_NB_R13 *pusFreqBandIndNbR13 = \"42 100 \"\n"
            "  ST_SYS_INFO_BLOCK_TYPE15_NB_R14_OCT1 *pLateNonCrtclExten\n"
            "    UINT32 n = \"3\"\n"
            "    UINT8 *pucLateNonCrtclExten = \"0a ff 00 \"\n");
  // The seven flags are all "0" and three mandatory branches follow, which makes the ten children.
  // Inside IntraFreqCellReselectInfoR13 the two cleared flags likewise remove their members:
  // cQQualMinR13 and cPMaxR13, present in the full SIB3, are missing here.
  EXPECT_EQ(BlockTree(root, 1),
            "ST_SYS_INFO_BLOCK_TYPE3_NB_R13 *pSib3R13\n"
            "  UINT32 OP_FreqBandInfoR13 = \"0\"\n"
            "  UINT32 OP_MultiBandInfoListR13 = \"0\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
            "  UINT32 OP_Exten = \"0\"\n"
            "  UINT32 OP_Exten001 = \"0\"\n"
            "  UINT32 OP_Exten002 = \"0\"\n"
            "  UINT32 OP_Exten003 = \"0\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ1 CellReselectInfoCommR13\n"
            "    ENUM_SYS_INFO_BLOCK_TYPE3_NB_R13_ENUM10 enQHystR13 = \"0\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ2 CellReselectServFreqInfoR13\n"
            "    UINT8 ucSNonIntraSearchR13 = \"0\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ3 IntraFreqCellReselectInfoR13\n"
            "    UINT32 OP_QQualMinR13 = \"0\"\n"
            "    UINT32 OP_PMaxR13 = \"0\"\n"
            "    INT8 cQRxLevMinR13 = \"-22\"\n"
            "    UINT8 ucSIntraSearchPR13 = \"0\"\n"
            "    ENUM_T_RESELECT_NB_R13 enTReselectR13 = \"0\"\n");
  // With ucChoice "1" the carrier is a plain index next to the ordinal, not a pointer branch as
  // for choice "0". The start offset has the same shape at either width: the ordinal "2" selects
  // ucSf32, a UINT8 holding 31, whereas the ordinal "15" of the full SIB20 selects usSf8192, a
  // UINT16 holding 8000. The scheduling information is still present, but the late extension is
  // not, so the tree ends with the offset.
  EXPECT_EQ(BlockTree(root, 2),
            "ST_SYS_INFO_BLOCK_TYPE20_NB_R14 *pSib20V1430\n"
            "  UINT32 OP_ScMcchSchedulInfoR14 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
            "  ST_NPDCCH_SC_MCCH_CFG_NB_R14 NpdcchScMcchCfgR14\n"
            "    ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM1 enNpdcchNumRepetitionsScMcchR14 = \"11\"\n"
            "    ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM2 enNpdcchStartSfScMcchR14 = \"7\"\n"
            "    ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM3 enNpdcchOffsetScMcchR14 = \"7\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE20_NB_R14_CHO1 ScMcchCarrCfgR14\n"
            "    UINT8 ucChoice = \"1\"\n"
            "    UINT8 ucDlCarrIndexR14 = \"3\"\n"
            "  ENUM_SYS_INFO_BLOCK_TYPE20_NB_R14_ENUM2 enScMcchRepetPeriodR14 = \"7\"\n"
            "  UINT8 ucScMcchOffsetR14 = \"10\"\n"
            "  UINT8 enScMcchModifyPeriodR14 = \"14\"\n"
            "  ST_SC_MCCH_SCHEDUL_INFO_NB_R14 *pScMcchSchedulInfoR14\n"
            "    ENUM_SC_MCCH_SCHEDUL_INFO_NB_R14_ENUM1 enOnDurTimerScptmR14 = \"0\"\n"
            "    ENUM_SC_MCCH_SCHEDUL_INFO_NB_R14_ENUM2 enDrxInactTimerScptmR14 = \"0\"\n"
            "    ST_SC_MCCH_SCHEDUL_INFO_NB_R14_CHO3 SchedulPeriodStartOffsetScptmR14\n"
            "      UINT8 ucChoice = \"2\"\n"
            "      UINT8 ucSf32 = \"31\"\n");
}

// Across the encoded system information messages every block ordinal of the list, 0 (SIB2) to
// 8 (SIB22), shows its block's branch with children, never the ordinal alone.
TEST(RrcSystemInfoTree, EveryBlockOrdinalShowsItsTree) {
  // Collects the ordinals seen, as text. A set fits because the same block type occurs in several
  // messages and only the fact that it was seen counts.
  std::set<std::string> shown;
  // Runs over all stored encodings instead of a fixed list of names, so a newly added system
  // information message is checked without a change here.
  for (const auto& [name, encoding] : testing::Encodings()) {
    // Keeps the BCCH-DL-SCH messages; those of other channels would not fit the struct name used
    // below.
    if (encoding.pdu != 1) continue;
    const AirStructRoot root = MessageTree(name, kBcchDlSch);
    // SIB1 messages share this PDU but have no block list. For them Find gives null and the loop
    // below runs over an empty vector, so they pass through without a check.
    const AirStructNode* list =
        Find(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens", "*pSysInfoR13",
                    "SibTypeAndInfoR13", "*pSysInfoNbR13IesCho4"});
    // The elements belong to a copy of the list that lives for the duration of the loop, so only
    // the strings put into `shown` are kept.
    for (const AirStructNode& element : list ? list->children : std::vector<AirStructNode>{}) {
      // Names the message and the element in a failure, as the checks below are the same lines for
      // every block.
      SCOPED_TRACE(name + " " + element.name);
      // Ordinal plus branch, exactly two. ASSERT is needed because children[1] is read next; a
      // failure ends the whole test, not only this element.
      ASSERT_EQ(element.children.size(), 2u);
      // Kind 0 is what these tests expect of a node that carries children. Together with the next
      // check it tells a real branch from a leaf put in its place.
      EXPECT_EQ(element.children[1].kind, 0);
      EXPECT_FALSE(element.children[1].children.empty());
      // The first child is the choice ordinal and its value is already decimal text, which is what
      // the expected set holds.
      shown.insert(element.children[0].value);
    }
  }
  // Equality works both ways: it fails when no message covers one of the nine ordinals, and also
  // when a message brings an ordinal beyond 8. Supporting a further block therefore means
  // extending this set along with the encodings.
  EXPECT_EQ(shown, (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
}

// Walks the RRC names of the dispatch table (they come first, before the LPP names): every
// encoded message of each name's channel (decoder PDU = table position - 1) shows its own tree
// under that name, never the one-leaf placeholder.
TEST(RrcSystemInfoTree, NoRrcNameShowsThePlaceholder) {
  // Table positions count from 1, so the position of the first LPP name is also the end of the RRC
  // range.
  const int first_lpp = AirStructPosition("ST_LPP_MSG");
  // Pins the layout that the rest of the test depends on. If an RRC name were added or the order
  // changed, the pairing of positions with decoder PDUs below would have to be looked at again, so
  // the test stops here.
  ASSERT_EQ(first_lpp, 8);  // the seven RRC channels
  // Visits positions 1 to 7; the LPP name at position 8 is excluded.
  for (int position = 1; position < first_lpp; ++position) {
    // Copied into a std::string so that it can be joined with the encoding's name in the trace.
    const std::string struct_name(AirStructName(position));
    // Counts the messages found for this name; without the count, a channel with no encodings
    // would pass unnoticed.
    int shown = 0;
    for (const auto& [encoding, e] : testing::Encodings()) {
      // PDUs count from 0 and positions from 1: position 1 takes the messages with PDU 0, position
      // 2 those with PDU 1, up to PDU 6 at position 7.
      if (e.pdu != position - 1) continue;
      SCOPED_TRACE(struct_name + " " + encoding);
      // The message is shown under the table's own name for its channel, so a table entry whose
      // PDU and tree do not belong together fails in the checks below.
      const AirStructRoot root = MessageTree(encoding, struct_name);
      EXPECT_EQ(root.name, struct_name);
      // Must hold before items[0] is read. Being an ASSERT, it ends the whole test, so later
      // messages and names are not visited after a failure here.
      ASSERT_EQ(root.items.size(), 1u);
      // The name alone would not rule out a placeholder leaf, so the kind and the children are
      // checked as well: a lone leaf has nothing below it.
      EXPECT_EQ(root.items[0].name, "Msg");
      EXPECT_EQ(root.items[0].kind, 0);
      EXPECT_FALSE(root.items[0].children.empty());
      ++shown;
    }
    // Reached once per name, after all encodings were tried. Using EXPECT lets the remaining names
    // be checked too, and the streamed name tells which channel has no message.
    EXPECT_GT(shown, 0) << struct_name << ": no encoded message";
  }
}

// SIB4 neighbours (list branch ST_..., elements T_...) and cell ranges; SIB5 with every
// optional member of a carrier: the offset under the name ENUM_Q_OFFSET_RANGE, physical cell
// identities past 255 with all their digits.
TEST(RrcSystemInfoTree, NeighbourBlocks) {
  // The same sort of value appears in two formats in this message: a physical cell identity is
  // decimal as a single member of a SIB4 neighbour, but hex in the counted arrays of SIB5.
  // Identity 503 is thus "503" in the one and "1f7" in the other.
  const AirStructRoot root = MessageTree("si_sib4_sib5", kBcchDlSch);
  // Ties index 0 to SIB4 and index 1 to SIB5 for the comparisons below.
  EXPECT_EQ(BlockNames(root), "[0]:*pSib4R13 [1]:*pSib5R13 ");
  // The nodes stay owned by `root`; `blocks` only points at the list inside it.
  const AirStructNode* blocks =
      Find(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens", "*pSysInfoR13", "SibTypeAndInfoR13",
                  "*pSysInfoNbR13IesCho4"});
  // Ends the test on a missing list, since the next line follows the pointer.
  ASSERT_TRUE(blocks);
  // Makes the two indexed accesses below valid.
  ASSERT_EQ(blocks->children.size(), 2u);
  // The neighbour list's pointer line is labelled ST_INTRA_FREQ_NEIGH_CELL_INFO but its elements
  // T_INTRA_FREQ_NEIGH_CELL_INFO; the labels are compared as text, so the two spellings must both
  // be kept. The black list uses the ST_ form for both. Its first range has flag "1" and shows
  // enRange after the start cell 300; the second, starting at 12, has flag "0" and ends with
  // usStart.
  EXPECT_EQ(ethergram::testing::TreeText(blocks->children[0].children.back()),
            "ST_SYS_INFO_BLOCK_TYPE4_NB_R13 *pSib4R13\n"
            "  UINT32 OP_IntraFreqNeighCellListR13 = \"1\"\n"
            "  UINT32 OP_IntraFreqBlackCellListR13 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
            "  ST_INTRA_FREQ_NEIGH_CELL_LIST *pIntraFreqNeighCellListR13\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    ST_INTRA_FREQ_NEIGH_CELL_INFO *pIntraFreqNeighCellInfo\n"
            "      T_INTRA_FREQ_NEIGH_CELL_INFO [0]\n"
            "        UINT16 usPhysCellId = \"503\"\n"
            "        ENUM_Q_OFFSET_RANGE enQOffsetCell = \"30\"\n"
            "      T_INTRA_FREQ_NEIGH_CELL_INFO [1]\n"
            "        UINT16 usPhysCellId = \"7\"\n"
            "        ENUM_Q_OFFSET_RANGE enQOffsetCell = \"0\"\n"
            "  ST_INTRA_FREQ_BLACK_CELL_LIST *pIntraFreqBlackCellListR13\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    ST_PHYS_CELL_ID_RANGE *pPhysCellIdRange\n"
            "      ST_PHYS_CELL_ID_RANGE [0]\n"
            "        UINT32 OP_Range = \"1\"\n"
            "        UINT16 usStart = \"300\"\n"
            "        ENUM_PHYS_CELL_ID_RANGE_ENUM1 enRange = \"13\"\n"
            "      ST_PHYS_CELL_ID_RANGE [1]\n"
            "        UINT32 OP_Range = \"0\"\n"
            "        UINT16 usStart = \"12\"\n");
  // The neighbour identities "1f7 ff 100 " are 503, 255 and 256: items take two digits up to 255
  // and a third beyond it, so dropping the upper byte would turn 503 into f7 and 256 into 00. The
  // frequency offset stands on a line of type INT8 whose name is ENUM_Q_OFFSET_RANGE, which in
  // SIB4 is the type of enQOffsetCell; a search for this member by path has to use that name.
  EXPECT_EQ(ethergram::testing::TreeText(blocks->children[1].children.back()),
            "ST_SYS_INFO_BLOCK_TYPE5_NB_R13 *pSib5R13\n"
            "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
            "  UINT32 OP_Exten = \"0\"\n"
            "  ST_INTER_FREQ_CARR_FREQ_LIST_NB_R13 InterFreqCarrFreqListR13\n"
            "    UINT32 ulCnt = \"1\"\n"
            "    ST_INTER_FREQ_CARR_FREQ_INFO_NB_R13 *pInterFreqCarrFreqInfoNbR13\n"
            "      ST_INTER_FREQ_CARR_FREQ_INFO_NB_R13 [0]\n"
            "        UINT32 OP_QQualMinR13 = \"1\"\n"
            "        UINT32 OP_PMaxR13 = \"1\"\n"
            "        UINT32 OP_QOffsetFreqR13 = \"1\"\n"
            "        UINT32 OP_InterFreqNeighCellListR13 = \"1\"\n"
            "        UINT32 OP_InterFreqBlackCellListR13 = \"1\"\n"
            "        UINT32 OP_MultiBandInfoListR13 = \"1\"\n"
            "        UINT32 OP_Exten = \"0\"\n"
            "        UINT32 OP_Exten001 = \"0\"\n"
            "        ST_CARR_FREQ_NB_R13 DlCarrFreqR13\n"
            "          UINT32 OP_CarrFreqOffsetR13 = \"1\"\n"
            "          UINT32 ulCarrFreqR13 = \"3600\"\n"
            "          ENUM_CARR_FREQ_NB_R13_ENUM1 enCarrFreqOffsetR13 = \"20\"\n"
            "        INT8 cQRxLevMinR13 = \"-70\"\n"
            "        INT8 cQQualMinR13 = \"-3\"\n"
            "        INT8 cPMaxR13 = \"-30\"\n"
            "        INT8 ENUM_Q_OFFSET_RANGE = \"30\"\n"
            "        ST_INTER_FREQ_NEIGH_CELL_LIST_NB_R13 *pInterFreqNeighCellListR13\n"
            "          UINT32 ulCnt = \"3\"\n"
            "          UINT16_PHYS_CELL_ID *pusPhysCellId = \"1f7 ff 100 \"\n"
            "        ST_INTER_FREQ_BLACK_CELL_LIST_NB_R13 *pInterFreqBlackCellListR13\n"
            "          UINT32 ulCnt = \"1\"\n"
            "          UINT16_PHYS_CELL_ID *pusPhysCellId = \"00 \"\n"
            "        ST_MULTI_BAND_INFO_LIST_NB_R13 *pMultiBandInfoListR13\n"
            "          UINT32 ulCnt = \"1\"\n"
            "          ST_MULTI_BAND_INFO_NB_R13 *pMultiBandInfoNbR13\n"
            "            ST_MULTI_BAND_INFO_NB_R13 [0]\n"
            "              UINT32 OP_FreqBandIndR13 = \"1\"\n"
            "              UINT32 OP_FreqBandInfoR13 = \"0\"\n"
            "              UINT16 usFreqBandIndR13 = \"66\"\n"
            "  ENUM_T_RESELECT_NB_R13 enTReselectR13 = \"7\"\n");
}

}  // namespace
}  // namespace qn::ethergram::rrc
