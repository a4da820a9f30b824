// Golden trees of messages encoded by an independent encoder (tests/data/make_rrc_encodings.sh),
// decoded by the decoder library and shown by ParseAirStructByName. Expected values are the ones
// given to the encoder (rrc_messages.erl.in), as TS 36.331 numbers them: enumerations by their
// index, bit strings by their value. The dedicated messages carry the extension addition groups
// ([[ ]]) of their radio resources, given to the encoder in its 'ExtAddGroupN' form, and their
// subtrees show the groups' members.
#include <gtest/gtest.h>

#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/tests/rrc_message_test_support.h"

namespace qn::ethergram::rrc {
namespace {

using testing::Find;
using testing::MessageTree;
using testing::SubtreeText;

// Compares rendered message trees, whole or branch by branch, with the text expected for each
// encoding. Table cases name an encoding, the structure to dispatch on and a path, and
// ExpectSubtrees builds the tree and compares the branch at that path; larger messages are walked
// by hand with Find and child indices. The encodings and the decoder binding are built once and
// shared, while each tree is made anew, so the tests do not depend on their order. The last test
// calls a dumper directly, because it has to supply a binding of its own.
struct SubtreeCase {
  const char* encoding;
  // Selects the dumper and must fit the encoding's message type. The decoded data is passed on as
  // plain bytes, so nothing else ties the two together.
  const char* struct_name;
  // Node names from the root's items downwards. The list only views its elements, which live as
  // long as the call that spells out the cases; a case must not be stored for later use.
  std::initializer_list<std::string_view> path;
  // The text starts with the line of the found node itself, without indentation, and then holds
  // everything below it.
  const char* tree;
};

// Builds one tree per case and checks it in two steps, the root and then the branch. Both are
// EXPECTs, so a failing case does not hide the results of those after it.
void ExpectSubtrees(std::initializer_list<SubtreeCase> cases) {
  for (const SubtreeCase& c : cases) {
    // Adds just the encoding to a failure message. Where several cases use one encoding, the
    // expected text tells them apart.
    SCOPED_TRACE(c.encoding);
    // MessageTree releases the decoded message before it returns, so the tree must hold its own
    // text and not refer to the decoder's memory.
    const AirStructRoot root = MessageTree(c.encoding, c.struct_name);
    // If the message does not decode, MessageTree returns an empty root without a name. This check
    // then fails first and shows that the cause lies before the tree's content.
    EXPECT_EQ(root.name, c.struct_name);
    // A path that leads nowhere gives "(no node)", so a renamed or missing node shows up as a text
    // difference and not as a crash.
    EXPECT_EQ(SubtreeText(root, c.path), c.tree);
  }
}

// Covers the one message here whose body sits directly under Msg, with no choice level in between.
// The operation mode takes alternative 1, the counterpart of alternative 0, which an all-zero
// structure would show. Most fields are set to something other than 0, so a leaf read from the
// wrong offset would be noticed.
TEST(RrcMessageTree, MasterInformationBlock) {
  const AirStructRoot root = MessageTree("mib_inband_different_pci", "ST_BCCH_BCH_MSG_NB");
  // The complete text is compared, root line included. Here the root does have a name, because
  // ParseAirStructByName sets it.
  EXPECT_EQ(ethergram::testing::TreeText(root),
            "ST_BCCH_BCH_MSG_NB\n"
            "  ST_MASTER_INFO_BLOCK_NB Msg\n"
            "    UINT8 ucSysFrameNumMsbR13 = \"15\"\n"
            "    UINT8 ucHyperSfnLsbR13 = \"3\"\n"
            "    UINT8 ucSchedulInfoSib1R13 = \"3\"\n"
            "    UINT8 ucSysInfoValTagR13 = \"31\"\n"
            "    UINT8 bAbEnabledR13 = \"0\"\n"
            "    ST_MASTER_INFO_BLOCK_NB_CHO3 OperationModeInfoR13\n"
            "      UINT8 ucChoice = \"1\"\n"
            "      ST_INBAND_DIFF_PCI_NB_R13 InbandDiffPciR13\n"
            "        ENUM_INBAND_DIFF_PCI_NB_R13_ENUM1 enEutraNumCrsPortsR13 = \"1\"\n"
            "        ENUM_INBAND_DIFF_PCI_NB_R13_ENUM2 enRasterOffsetR13 = \"3\"\n"
            "        UINT8 ucSpare = \"0\"\n"
            "    UINT16 usSpare = \"0\"\n");
}

// Fills the record list to exactly its capacity of 16, so that the last element must still be
// shown. The first and the last record take different identity alternatives, which checks both
// forms as well as the step from one element to the next.
TEST(RrcMessageTree, PagingWithSixteenRecords) {
  const AirStructRoot root = MessageTree("paging_sixteen_records", "ST_PCCH_MSG_NB");
  // The array is a node of its own below the list, next to the count. Its name includes the
  // bracketed capacity, so the path has to spell it out too.
  const AirStructNode* list =
      Find(root, {"Msg", "C1", "PagingR13", "PagingRecordListR13", "aPagingRecordNbR13[16]"});
  // The pointer is used on the next line, so a missing node has to end the test here.
  ASSERT_TRUE(list);
  EXPECT_EQ(list->children.size(), 16u);
  // Everything up to the array's own line. The records follow it in the text, and leaving them out
  // keeps the expectation short; two of them are compared separately below.
  const std::string head =
      "ST_PCCH_MSG_TYPE_NB PagingR13\n"
      "  UINT32 OP_PagingRecordListR13 = \"1\"\n"
      "  UINT32 OP_SysInfoModifyR13 = \"1\"\n"
      "  UINT32 OP_SysInfoModifyEdrxR13 = \"0\"\n"
      "  UINT32 OP_NonCrtclExten = \"0\"\n"
      "  ST_PAGING_RECORD_LIST_NB_R13 PagingRecordListR13\n"
      "    UINT32 ulCnt = \"16\"\n"
      "    ST_PAGING_RECORD_NB_R13 aPagingRecordNbR13[16]\n";
  // Cuts the actual text to the length of the expected head. A shorter actual text is not padded,
  // so it fails the comparison as well.
  EXPECT_EQ(SubtreeText(root, {"Msg", "C1", "PagingR13"}).substr(0, head.size()), head);
  // A 15-digit IMSI, then an S-TMSI whose M-TMSI has its top bit set.
  EXPECT_EQ(
      ethergram::testing::TreeText(list->children.front()),
      "ST_PAGING_RECORD_NB_R13 [0]\n"
      "  ST_PAGING_UE_ID PagingR13\n"
      "    UINT8 ucChoice = \"1\"\n"
      "    ST_IMSI Imsi\n"
      "      UINT32 ulCnt = \"15\"\n"
      "      UINT8_IMSI_DIGIT aucImsiDigit = \"00 00 01 00 01 01 02 03 04 05 06 07 08 09 00 \"\n");
  // 4026531855 is 0xF000000F. Printed as a signed number it would be -268435441, so the expected
  // value also fixes that the leaf is unsigned.
  EXPECT_EQ(ethergram::testing::TreeText(list->children.back()),
            "ST_PAGING_RECORD_NB_R13 [15]\n"
            "  ST_PAGING_UE_ID PagingR13\n"
            "    UINT8 ucChoice = \"0\"\n"
            "    ST_S_TMSI STmsi\n"
            "      UINT8 ucMmec = \"15\"\n"
            "      UINT32 ulMTmsi = \"4026531855\"\n");
  // This leaf comes after the long list and is therefore looked up by itself. Its "0" is the index
  // of the first enumerator; that the field is present is told by its flag, which is "1" in the
  // head above.
  EXPECT_EQ(SubtreeText(root, {"Msg", "C1", "PagingR13", "enSysInfoModifyR13"}),
            "ENUM_PAGING_NB_ENUM1 enSysInfoModifyR13 = \"0\"\n");
}

// A message small enough to be compared whole. It shows the chain of choices down to the contents:
// the outer 0 enters C1, the 2 there selects the reject, and two more zeros lead through the
// critical extensions. The two extension flags are "0" and so leave no branch behind, while the
// suspend indication has flag "1" and value "0", the index of its first enumerator.
TEST(RrcMessageTree, RejectWithWaitTime) {
  EXPECT_EQ(ethergram::testing::TreeText(MessageTree("reject_with_wait_time", "ST_DL_CCCH_MSG_NB")),
            "ST_DL_CCCH_MSG_NB\n"
            "  ST_DL_CCCH_MSG_TYPE_NB Msg\n"
            "    UINT8 ucChoice = \"0\"\n"
            "    ST_DL_CCCH_MSG_TYPE_NB_CHO1 C1\n"
            "      UINT8 ucChoice = \"2\"\n"
            "      ST_RRC_CONN_REJ_NB RrcConnRejR13\n"
            "        ST_RRC_CONN_REJ_NB_CHO1 CrtclExtens\n"
            "          UINT8 ucChoice = \"0\"\n"
            "          ST_RRC_CONN_REJ_NB_CHO2 C1\n"
            "            UINT8 ucChoice = \"0\"\n"
            "            ST_RRC_CONN_REJ_NB_R13_IES RrcConnRejR13\n"
            "              UINT32 OP_RrcSuspendIndR13 = \"1\"\n"
            "              UINT32 OP_LateNonCrtclExten = \"0\"\n"
            "              UINT32 OP_NonCrtclExten = \"0\"\n"
            "              UINT16 usExtendedWaitTimeR13 = \"1800\"\n"
            "              ENUM_RRC_CONN_REJ_NB_R13_IES_ENUM1 enRrcSuspendIndR13 = \"0\"\n");
}

// Takes the most deeply nested message apart in pieces: first the transaction number, then the
// fields beside the radio resources, then each part of the resources by itself. Comparing the
// parts separately keeps a failure close to the dumper that caused it. The positions used below
// follow the order in which the dumper appends its children, so a new leaf in front of them shifts
// them all.
TEST(RrcMessageTree, ReestablishmentAndItsRadioResources) {
  const AirStructRoot root = MessageTree("reestablishment", "ST_DL_CCCH_MSG_NB");
  EXPECT_EQ(SubtreeText(root, {"Msg", "C1", "RrcConnReestR13", "ucRrcTransId"}),
            "UINT8 ucRrcTransId = \"3\"\n");
  // RrcConnReestR13 occurs twice on this path, once for the message and once for its contents
  // inside C1. Find goes down one level per name, so the repetition is not ambiguous.
  const AirStructNode* ies =
      Find(root, {"Msg", "C1", "RrcConnReestR13", "CrtclExtens", "C1", "RrcConnReestR13"});
  ASSERT_TRUE(ies);
  // Children 2, 3 and 4 are read by index below, so the exact number has to be settled first.
  ASSERT_EQ(ies->children.size(), 5u);
  EXPECT_EQ(ies->children[3].name, "ucNextHopChainingCntR13");
  EXPECT_EQ(ies->children[3].value, "5");
  // 48879 is 0xBEEF, a 16-bit string shown by its value. The flag for a further extension is "0",
  // and accordingly no child follows the leaf.
  EXPECT_EQ(ethergram::testing::TreeText(ies->children[4]),
            "ST_RRC_CONN_REEST_NB_V1430_IES NonCrtclExten\n"
            "  UINT32 OP_DlNasMac = \"1\"\n"
            "  UINT32 OP_NonCrtclExten = \"0\"\n"
            "  UINT16 usDlNasMac = \"48879\"\n");
  // A reference into the tree held by root, not a copy; it is valid as long as root is neither
  // changed nor destroyed.
  const AirStructNode& resources = ies->children[2];
  // Stops the test if the order of the children has changed, since everything that follows indexes
  // into this node.
  ASSERT_EQ(resources.name, "RadioResourceCfgDdctdR13");
  std::string flags;
  // Joins the six presence flags into one string, in the order the dumper prints them.
  for (std::size_t i = 0; i < 6; ++i) flags += resources.children[i].value;
  // Read from the left: signalling bearer list present, data bearers to add and to release absent,
  // then MAC, physical layer and RLF timers present. Absent members get no branch, so the four
  // present ones follow directly as children 6 to 9. Setting another flag in the encoding would
  // move these positions.
  EXPECT_EQ(flags, "100111");
  // This list prints neither a count nor an index, and its one element stands directly below it,
  // unlike the data bearer lists. Both configurations take choice 0, the explicit value, so their
  // contents are shown and not a default marker. The extension group carries its own flag in front
  // of the newer RLC setting: OP_Exten announces the group, OP_RlcCfgV1430 the member inside it.
  EXPECT_EQ(ethergram::testing::TreeText(resources.children[6]),
            "ST_SRB_TO_ADD_MOD_LIST_NB_R13 SrbToAddModListR13\n"
            "  ST_SRB_TO_ADD_MOD_NB_R13 aSrbToAddModNbR13\n"
            "    UINT32 OP_RlcCfgR13 = \"1\"\n"
            "    UINT32 OP_LogicChCfgR13 = \"1\"\n"
            "    UINT32 OP_Exten = \"1\"\n"
            "    ST_SRB_TO_ADD_MOD_NB_R13_CHO1 RlcCfgR13\n"
            "      UINT8 ucChoice = \"0\"\n"
            "      ST_RLC_CFG_NB_R13 ExpliVal\n"
            "        UINT8 ucChoice = \"0\"\n"
            "        ST_RLC_CFG_NB_R13_SEQ1 Am\n"
            "          ST_UL_AM_RLC_NB_R13 UlAmRlcR13\n"
            "            ENUM_T_POLL_RETRANSMIT_NB_R13 enTPollRetransmitR13 = \"5\"\n"
            "            ENUM_UL_AM_RLC_NB_R13_ENUM1 enMaxRetxThreshR13 = \"5\"\n"
            "          ST_DL_AM_RLC_NB_R13 DlAmRlcR13\n"
            "            UINT32 OP_EnableStaRptSnGapR13 = \"1\"\n"
            "            ENUM_DL_AM_RLC_NB_R13_ENUM1 enEnableStaRptSnGapR13 = \"0\"\n"
            "    ST_SRB_TO_ADD_MOD_NB_R13_CHO2 LogicChCfgR13\n"
            "      UINT8 ucChoice = \"0\"\n"
            "      ST_LOGIC_CH_CFG_NB_R13 ExpliVal\n"
            "        UINT32 OP_PriorityR13 = \"1\"\n"
            "        UINT32 OP_LogicChSrProhR13 = \"1\"\n"
            "        UINT32 ucPriorityR13 = \"1\"\n"
            "        BOOL_TYPE bLogicChSrProhR13 = \"1\"\n"
            "    ST_SRB_TO_ADD_MOD_NB_R13_SEQ3 Exten\n"
            "      UINT32 OP_RlcCfgV1430 = \"1\"\n"
            "      ST_RLC_CFG_NB_V1430 RlcCfgV1430\n"
            "        UINT32 OP_TReordR14 = \"1\"\n"
            "        ENUM_T_REORD enTReordR14 = \"8\"\n");
  // All six flags are "1", so each optional branch and all three extension groups appear. Inside
  // them there are still absent members: the periodic timer has flag "0" and no leaf, though the
  // retransmission timer beside it is shown. The first group holds the inactivity timer without
  // the RAI activation, the reverse of the hand-filled case in the edge tests, so between them
  // both members of that group are covered. DRX, scheduling request and inactivity timer all take
  // choice 1, the setup alternative.
  EXPECT_EQ(ethergram::testing::TreeText(resources.children[7]),
            "ST_RADIO_RESOURCE_CFG_DDCTD_NB_R13_CHO1 MacMainCfgR13\n"
            "  UINT8 ucChoice = \"0\"\n"
            "  ST_MAC_MAIN_CFG_NB_R13 ExpliValR13\n"
            "    UINT32 OP_UlSchCfgR13 = \"1\"\n"
            "    UINT32 OP_DrxCfgR13 = \"1\"\n"
            "    UINT32 OP_LogicChSrCfgR13 = \"1\"\n"
            "    UINT32 OP_Exten = \"1\"\n"
            "    UINT32 OP_Exten001 = \"1\"\n"
            "    UINT32 OP_Exten002 = \"1\"\n"
            "    ST_MAC_MAIN_CFG_NB_R13 UlSchCfgR13\n"
            "      UINT32 OP_PeriodBsrTimerR13 = \"0\"\n"
            "      ENUM_RETX_BSR_TIMER_NB_R13 enRetxBsrTimerR13 = \"2\"\n"
            "    ST_DRX_CFG_NB_R13 DrxCfgR13\n"
            "      UINT8 ucChoice = \"1\"\n"
            "      ST_DRX_CFG_NB_R13_SEQ1 Setup\n"
            "        ENUM_DRX_CFG_NB_R13_ENUM2 enOnDurTimerR13 = \"3\"\n"
            "        ENUM_DRX_CFG_NB_R13_ENUM3 enDrxInactTimerR13 = \"2\"\n"
            "        ENUM_DRX_CFG_NB_R13_ENUM4 enDrxRetransTimerR13 = \"5\"\n"
            "        ENUM_DRX_CFG_NB_R13_ENUM5 enDrxCycR13 = \"4\"\n"
            "        UINT8 ucDrxStartOffsetR13 = \"200\"\n"
            "        ENUM_DRX_CFG_NB_R13_ENUM6 enDrxUlRetransTimerR13 = \"16\"\n"
            "    ENUM_TIME_ALIGNMENT_TIMER enTimeAlignmentTimerDdctdR13 = \"7\"\n"
            "    ST_MAC_MAIN_CFG_NB_R13_CHO2 LogicChSrCfgR13\n"
            "      UINT8 ucChoice = \"1\"\n"
            "      ST_MAC_MAIN_CFG_NB_R13_SEQ6 Setup\n"
            "        ENUM_MAC_MAIN_CFG_NB_R13_ENUM11 enLogicChSrProhTimerR13 = \"2\"\n"
            "    ST_MAC_MAIN_CFG_NB_R13_SEQ3 Exten\n"
            "      UINT32 OP_RaiActR14 = \"0\"\n"
            "      UINT32 OP_DataInactTimerCfgR14 = \"1\"\n"
            "      ST_MAC_MAIN_CFG_NB_R13_CHO8 DataInactTimerCfgR14\n"
            "        UINT8 ucChoice = \"1\"\n"
            "        ST_MAC_MAIN_CFG_NB_R13_SEQ12 Setup\n"
            "          ENUM_DATA_INACT_TIMER_R14 enDataInactTimerR14 = \"8\"\n"
            "    ST_MAC_MAIN_CFG_NB_R13_SEQ4 Exten001\n"
            "      UINT32 OP_DrxCycV1430 = \"1\"\n"
            "      ENUM_MAC_MAIN_CFG_NB_R13_ENUM9 enDrxCycV1430 = \"2\"\n"
            "    ST_MAC_MAIN_CFG_NB_R13_SEQ5 Exten002\n"
            "      UINT32 OP_RaCfraCfgR14 = \"1\"\n"
            "      ENUM_MAC_MAIN_CFG_NB_R13_ENUM10 enRaCfraCfgR14 = \"0\"\n");
  // Has every optional part of the physical layer present. The 40-bit pattern appears as five
  // octets, 1 to 5, whose differing values fix the order. The downlink gap is shown although no
  // flag announces it among the carrier's leaves. The downlink carrier has no frequency offset and
  // so no such leaf, whereas the uplink carrier has one with index 10. The values -55 and -8 show
  // that the INT8 leaves are printed with their sign; read as unsigned they would be 201 and 248.
  EXPECT_EQ(ethergram::testing::TreeText(resources.children[8]),
            "ST_PHY_CFG_DDCTD_NB_R13 PhyCfgDdctdR13\n"
            "  UINT32 OP_CarrCfgDdctdR13 = \"1\"\n"
            "  UINT32 OP_NpdcchCfgDdctdR13 = \"1\"\n"
            "  UINT32 OP_NpuschCfgDdctdR13 = \"1\"\n"
            "  UINT32 OP_UlPwrCtrlDdctdR13 = \"1\"\n"
            "  UINT32 OP_Exten = \"1\"\n"
            "  UINT32 OP_Exten001 = \"1\"\n"
            "  ST_CARR_CFG_DDCTD_NB_R13 CarrCfgDdctdR13\n"
            "    ST_DL_CARR_CFG_DDCTD_NB_R13 DlCarrCfgR13\n"
            "      UINT32 OP_DlBitmapNonAnchorR13 = \"1\"\n"
            "      UINT32 OP_InbandCarrInfoR13 = \"1\"\n"
            "      UINT32 OP_Exten = \"1\"\n"
            "      ST_CARR_FREQ_NB_R13_A DlCarrFreqR13\n"
            "        UINT32 OP_CarrFreqOffsetR13 = \"0\"\n"
            "        UINT32 ulCarrFreqR13 = \"3600\"\n"
            "      ST_DL_CARR_CFG_DDCTD_NB_R13_CHO1 DlBitmapNonAnchorR13\n"
            "        UINT8 ucChoice = \"2\"\n"
            "        ST_DL_BITMAP_NB_R13_A ExpliBitmapConfgR13\n"
            "          UINT8 ucChoice = \"1\"\n"
            "          ST_DL_BITMAP_NB_R13_BIT2 SubframePattern40R13\n"
            "            UINT8[5] aucSubframePattern40R13\n"
            "              UINT8 [0] = \"1\"\n"
            "              UINT8 [1] = \"2\"\n"
            "              UINT8 [2] = \"3\"\n"
            "              UINT8 [3] = \"4\"\n"
            "              UINT8 [4] = \"5\"\n"
            "      ST_DL_CARR_CFG_DDCTD_NB_R13_CHO2 DlGapNonAnchorR13\n"
            "        UINT8 ucChoice = \"2\"\n"
            "        ST_DL_GAP_CFG_NB_R13_B ExpliGapConfgR13\n"
            "          ENUM_DL_GAP_CFG_NB_R13_ENUM1 enDlGapThreshR13 = \"1\"\n"
            "          ENUM_DL_GAP_CFG_NB_R13_ENUM2 enDlGapPeriodicityR13 = \"1\"\n"
            "          ENUM_DL_GAP_CFG_NB_R13_ENUM3 enDlGapDurCoeffR13 = \"3\"\n"
            "      ST_DL_CARR_CFG_DDCTD_NB_R13_SEQ3 InbandCarrInfoR13\n"
            "        UINT32 OP_SamePciIndR13 = \"1\"\n"
            "        ST_DL_CARR_CFG_DDCTD_NB_R13_CHO5 SamePciIndR13\n"
            "          UINT8 ucChoice = \"0\"\n"
            "          ST_DL_CARR_CFG_DDCTD_NB_R13_SEQ8 SamePciR13\n"
            "            INT8 cIndexToMidPrbR13 = \"-55\"\n"
            "        ENUM_DL_CARR_CFG_DDCTD_NB_R13_ENUM6 enEutraCtrlRegionSizeR13 = \"2\"\n"
            "      ST_DL_CARR_CFG_DDCTD_NB_R13_SEQ4 Exten\n"
            "        UNIT32 OP_NrsPwrOffsetNonAnchorV1330 = \"1\"\n"
            "        ENUM_DL_CARR_CFG_DDCTD_NB_R13_ENUM7 enNrsPwrOffsetNonAnchorV1330 = \"3\"\n"
            "    ST_UL_CARR_CFG_DDCTD_NB_R13 UlCarrCfgR13\n"
            "      UNIT32 OP_UlCarrFreqR13 = \"1\"\n"
            "      ST_CARR_FREQ_NB_R13_A UlCarrFreqR13\n"
            "        UINT32 OP_CarrFreqOffsetR13 = \"1\"\n"
            "        UINT32 ulCarrFreqR13 = \"18000\"\n"
            "        UINT32 enCarrFreqOffsetR13 = \"10\"\n"
            "  ST_NPDCCH_CFG_DDCTD_NB_R13 NpdcchCfgDdctdR13\n"
            "    ENUM_NPDCCH_CFG_DDCTD_NB_R13_ENUM1 enNpdcchNumRepetitionsR13 = \"3\"\n"
            "    ENUM_NPDCCH_CFG_DDCTD_NB_R13_ENUM2 enNpdcchStartSfUssR13 = \"2\"\n"
            "    ENUM_NPDCCH_CFG_DDCTD_NB_R13_ENUM3 enNpdcchOffsetUssR13 = \"2\"\n"
            "  ST_NPUSCH_CFG_DDCTD_NB_R13 NpuschCfgDdctdR13\n"
            "    UINT32 OP_AckNackNumRepetitionsR13 = \"0\"\n"
            "    UINT32 OP_NpuschAllSymbolsR13 = \"1\"\n"
            "    UINT32 OP_GroupHoppingDisabledR13 = \"1\"\n"
            "    BOOL_TYPE bNpuschAllSymbolsR13 = \"0\"\n"
            "    ENUM_NPUSCH_CFG_DDCTD_NB_R13_ENUM1 enGroupHoppingDisabledR13 = \"0\"\n"
            "  ST_UL_PWR_CTRL_DDCTD_NB_R13 UlPwrCtrlDdctdR13\n"
            "    INT8 cP0UeNpuschR13 = \"-8\"\n"
            "  ST_PHY_CFG_DDCTD_NB_R13_SEQ1 Exten\n"
            "    UINT32 OP_TwoHarqProcessesCfgR14 = \"1\"\n"
            "    ENUM_PHY_CFG_DDCTD_NB_R13_ENUM3 enTwoHarqProcessesCfgR14 = \"0\"\n"
            "  ST_PHY_CFG_DDCTD_NB_R13_SEQ2 Exten001\n"
            "    UINT32 OP_InterferenceRandomisationCfgR14 = \"1\"\n"
            "    ENUM_PHY_CFG_DDCTD_NB_R13_ENUM4 enInterferenceRandomisationCfgR14 = \"0\"\n");
  // Choice 1 is the setup alternative. The original T311 and its later extension are separate
  // leaves with separate values, 6 and 2, so mixing up the two would be noticed.
  EXPECT_EQ(ethergram::testing::TreeText(resources.children[9]),
            "ST_RLF_TIMER_AND_CONST_NB_R13 RlfTimerAndConstR13\n"
            "  UINT8 ucChoice = \"1\"\n"
            "  ST_RLF_TIMER_AND_CONST_NB_R13_SEQ1 Setup\n"
            "    UINT32 OP_Exten = \"1\"\n"
            "    ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM2 enT301R13 = \"1\"\n"
            "    ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM3 enT310R13 = \"3\"\n"
            "    ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM4 enN310R13 = \"6\"\n"
            "    ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM5 enT311R13 = \"6\"\n"
            "    ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM6 enN311R13 = \"1\"\n"
            "    ST_RLF_TIMER_AND_CONST_NB_R13_SEQ7 Exten\n"
            "      UINT32 OP_T311V1350 = \"1\"\n"
            "      ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM8 enT311V1350 = \"2\"\n");
}

// Covers the remaining messages of the channel: a reject with nothing optional in it, and a setup
// in which the configurations point to defaults. Together with the two tests above, a wrong
// dispatch inside C1 would show up as a different branch name.
TEST(RrcMessageTree, DlCcchMessages) {
  // In the setup, the RLC, logical channel and MAC choices are all 1, which stands for the default
  // values: each shows one NULL_TYPE leaf and no contents. The RLF timers take choice 0 and show a
  // release marker in the same way. The resource flags read 1, 0, 0, 1, 0, 1, so just three
  // branches follow them. The bearer's OP_Exten is "0" here, and its Exten branch is therefore
  // missing, in contrast to the reestablishment above.
  ExpectSubtrees({
      {"reestablishment_reject",
       "ST_DL_CCCH_MSG_NB",
       {"Msg", "C1", "RrcConnReestRejR13"},
       "ST_RRC_CONN_REEST_REJ RrcConnReestRejR13\n"
       "  ST_RRC_CONN_REEST_REJ_CHO1 CrtclExtens\n"
       "    UINT8 ucChoice = \"0\"\n"
       "    ST_RRC_CONN_REEST_REJ_R8_IES RrcConnReestRejR8\n"
       "      UINT32 OP_NonCrtclExten = \"0\"\n"},
      {"setup_with_defaults",
       "ST_DL_CCCH_MSG_NB",
       {"Msg", "C1", "RrcConnSetupR13"},
       "ST_RRC_CONN_SETUP_NB RrcConnSetupR13\n"
       "  UINT8 ucRrcTransId = \"0\"\n"
       "  ST_RRC_CONN_SETUP_NB_CHO1 CrtclExtens\n"
       "    UINT8 ucChoice = \"0\"\n"
       "    ST_RRC_CONN_SETUP_NB_CHO2 C1\n"
       "      UINT8 ucChoice = \"0\"\n"
       "      ST_RRC_CONN_SETUP_NB_R13_IES RrcConnSetupR13\n"
       "        UINT32 OP_LateNonCrtclExten = \"0\"\n"
       "        UINT32 OP_NonCrtclExten = \"0\"\n"
       "        ST_RADIO_RESOURCE_CFG_DDCTD_NB_R13 RadioResourceCfgDdctdR13\n"
       "          UINT32 OP_SrbToAddModListR13 = \"1\"\n"
       "          UINT32 OP_DrbToAddModListR13 = \"0\"\n"
       "          UINT32 OP_DrbToRelListR13 = \"0\"\n"
       "          UINT32 OP_MacMainCfgR13 = \"1\"\n"
       "          UINT32 OP_PhyCfgDdctdR13 = \"0\"\n"
       "          UINT32 OP_RlfTimerAndConstR13 = \"1\"\n"
       "          ST_SRB_TO_ADD_MOD_LIST_NB_R13 SrbToAddModListR13\n"
       "            ST_SRB_TO_ADD_MOD_NB_R13 aSrbToAddModNbR13\n"
       "              UINT32 OP_RlcCfgR13 = \"1\"\n"
       "              UINT32 OP_LogicChCfgR13 = \"1\"\n"
       "              UINT32 OP_Exten = \"0\"\n"
       "              ST_SRB_TO_ADD_MOD_NB_R13_CHO1 RlcCfgR13\n"
       "                UINT8 ucChoice = \"1\"\n"
       "                NULL_TYPE DefaultVal = \"0\"\n"
       "              ST_SRB_TO_ADD_MOD_NB_R13_CHO2 LogicChCfgR13\n"
       "                UINT8 ucChoice = \"1\"\n"
       "                NULL_TYPE DefaultVal = \"0\"\n"
       "          ST_RADIO_RESOURCE_CFG_DDCTD_NB_R13_CHO1 MacMainCfgR13\n"
       "            UINT8 ucChoice = \"1\"\n"
       "            NULL_TYPE DefaultValR13 = \"0\"\n"
       "          ST_RLF_TIMER_AND_CONST_NB_R13 RlfTimerAndConstR13\n"
       "            UINT8 ucChoice = \"0\"\n"
       "            NULL_TYPE Rel = \"0\"\n"},
  });
}

// Goes through the dedicated downlink messages, each at the node where its own contents begin, so
// that the choice levels above are checked by the path alone. The reconfiguration appears twice
// because two separate lists of it are of interest; its bearers to add have a test of their own
// below.
TEST(RrcMessageTree, DlDcchMessages) {
  // Octet strings show their length and then the octets in hexadecimal with a blank after each, as
  // in "07 41 ab ", while fixed bit strings are listed octet by octet in decimal: 18, 52, 86, 120,
  // 154 is 0x123456789A. The release has all five flags set and so fixes the order of every
  // optional branch. The capability enquiry announces an extension that has no members, which
  // leaves one NULL_SEQ leaf. The resume comes without radio resources, and the chaining count
  // then follows the flags directly.
  ExpectSubtrees({
      {"reconfiguration_two_bearers",
       "ST_DL_DCCH_MSG_NB",
       {"Msg", "C1", "RrcConnRecfgR13", "CrtclExtens", "C1", "RrcConnRecfgR13",
        "DdctdInfoNasListR13"},
       "ST_RRC_CONN_RECFG_NB_R13_IES_SEQ1 DdctdInfoNasListR13\n"
       "  UINT32 ulCnt = \"2\"\n"
       "  ST_DDCTD_INFO_NAS aDdctdInfoNas[2]\n"
       "    ST_DDCTD_INFO_NAS [0]\n"
       "      UINT32 n = \"3\"\n"
       "      UINT8 *pucDdctdInfoNasR13 = \"07 41 ab \"\n"
       "    ST_DDCTD_INFO_NAS [1]\n"
       "      UINT32 n = \"1\"\n"
       "      UINT8 *pucDdctdInfoNasR13 = \"27 \"\n"},
      {"reconfiguration_two_bearers",
       "ST_DL_DCCH_MSG_NB",
       {"Msg", "C1", "RrcConnRecfgR13", "CrtclExtens", "C1", "RrcConnRecfgR13",
        "RadioResourceCfgDdctdR13", "DrbToRelListR13"},
       "ST_DRB_TO_REL_LIST_NB_R13 DrbToRelListR13\n"
       "  UINT32 ulCnt = \"2\"\n"
       "  UINT8_DRB_ID[2] aucDrbId\n"
       "    UINT8_DRB_ID [0] = \"1\"\n"
       "    UINT8_DRB_ID [1] = \"2\"\n"},
      {"release_with_resume_id",
       "ST_DL_DCCH_MSG_NB",
       {"Msg", "C1", "RrcConnRelR13", "CrtclExtens", "C1", "RrcConnRelR13"},
       "ST_RRC_CONN_REL_NB_R13_IES RrcConnRelR13\n"
       "  UINT32 OP_ResumeIdR13 = \"1\"\n"
       "  UINT32 OP_ExtendedWaitTimeR13 = \"1\"\n"
       "  UINT32 OP_RedirectedCarrInfoR13 = \"1\"\n"
       "  UINT32 OP_LateNonCrtclExten = \"1\"\n"
       "  UINT32 OP_NonCrtclExten = \"1\"\n"
       "  ENUM_REL_CAUSE_NB_R13 enRelCauseR13 = \"2\"\n"
       "  ST_RESUME_ID_R13 ResumeIdR13\n"
       "    UINT8[5] aucResumeIdR13\n"
       "      UINT8 [0] = \"18\"\n"
       "      UINT8 [1] = \"52\"\n"
       "      UINT8 [2] = \"86\"\n"
       "      UINT8 [3] = \"120\"\n"
       "      UINT8 [4] = \"154\"\n"
       "  UINT16 usExtendedWaitTimeR13 = \"1800\"\n"
       "  ST_CARR_FREQ_NB_R13_A RedirectedCarrInfoR13\n"
       "    UINT32 OP_CarrFreqOffsetR13 = \"0\"\n"
       "    UINT32 ulCarrFreqR13 = \"2525\"\n"
       "  ST_RRC_CONN_REL_NB_R13_IES_OCT1 LateNonCrtclExten\n"
       "    UINT32 n = \"3\"\n"
       "    UINT8 *pucLateNonCrtclExten = \"0a ff 00 \"\n"
       "  ST_RRC_CONN_REL_NB_V1430_IES NonCrtclExten\n"
       "    UINT32 OP_RedirectedCarrInfoV1430 = \"1\"\n"
       "    UINT32 OP_ExtendedWaitTimeCPdataR14 = \"1\"\n"
       "    UINT32 OP_NonCrtclExten = \"0\"\n"
       "    ST_REDIRECTED_CARR_INFO_NB_V1430 RedirectedCarrInfoV1430\n"
       "      ENUM_REDIRECTED_CARR_INFO_NB_V1430_ENUM1 enRedirectedCarrOffsetDdctdR14 = \"15\"\n"
       "      ENUM_REDIRECTED_CARR_INFO_NB_V1430_ENUM2 enT322R14 = \"3\"\n"
       "    UINT16 usExtendedWaitTimeCPdataR14 = \"600\"\n"},
      {"security_mode_command",
       "ST_DL_DCCH_MSG_NB",
       {"Msg", "C1", "SecurModeCmdR13"},
       "ST_SECUR_MODE_CMD SecurModeCmdR13\n"
       "  UINT8 ucRrcTransId = \"2\"\n"
       "  ST_SECUR_MODE_CMD_CHO1 CrtclExtens\n"
       "    UINT8 ucChoice = \"0\"\n"
       "    ST_SECUR_MODE_CMD_CHO2 C1\n"
       "      UINT8 ucChoice = \"0\"\n"
       "      ST_SECUR_MODE_CMD_R8_IES SecurModeCmdR8\n"
       "        UNIT32 OP_NonCrtclExten = \"0\"\n"
       "        ST_SECUR_CFG_SMC SecurCfgSmc\n"
       "          ST_SECUR_ALGOR_CFG SecurAlgorCfg\n"
       "            ENUM_CIPHER_ALGOR_R12 enCipherAlgor = \"2\"\n"
       "            ENUM_SECUR_ALGOR_CFG_ENUM1 enIntegProtAlgor = \"1\"\n"},
      {"dl_information_transfer",
       "ST_DL_DCCH_MSG_NB",
       {"Msg", "C1", "DlInfoTransfR13", "CrtclExtens", "C1", "DlInfoTransfR13"},
       "ST_DL_INFO_TRANSF_NB_R13_IES DlInfoTransfR13\n"
       "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
       "  UINT32 OP_NonCrtclExten = \"0\"\n"
       "  ST_DDCTD_INFO_NAS DdctdInfoNasR13\n"
       "    UINT32 n = \"3\"\n"
       "    UINT8 *pucDdctdInfoNasR13 = \"07 41 ab \"\n"},
      {"capability_enquiry",
       "ST_DL_DCCH_MSG_NB",
       {"Msg", "C1", "UeCapabEnqR13", "CrtclExtens", "C1", "UeCapabEnqR13"},
       "ST_UE_CAPAB_ENQ_NB_R13_IES UeCapabEnqR13\n"
       "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
       "  UINT32 OP_NonCrtclExten = \"1\"\n"
       "  NULL_SEQ NonCrtclExten = \"0\"\n"},
      {"resume",
       "ST_DL_DCCH_MSG_NB",
       {"Msg", "C1", "RrcConnResumeR13", "CrtclExtens", "C1", "RrcConnResumeR13"},
       "ST_RRC_CONN_RESUME_NB_R13_IES RrcConnResumeR13\n"
       "  UINT32 OP_RadioResourceCfgDdctdR13 = \"0\"\n"
       "  UINT32 OP_DrbContinueRohcR13 = \"1\"\n"
       "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
       "  UINT32 OP_NonCrtclExten = \"0\"\n"
       "  UINT8 ucNextHopChainingCntR13 = \"6\"\n"
       "  ENUM_RRC_CONN_RESUME_NB_R13_IES_ENUM1 enDrbContinueRohcR13 = \"0\"\n"},
  });
}

// Checks the two elements of the data bearer list against each other: the second uses header
// compression and fills all its optional parts, the first has no compression. A dumper that read
// the first element twice would fail here.
TEST(RrcMessageTree, DataRadioBearersOfAReconfiguration) {
  const AirStructRoot root = MessageTree("reconfiguration_two_bearers", "ST_DL_DCCH_MSG_NB");
  const AirStructNode* list =
      Find(root, {"Msg", "C1", "RrcConnRecfgR13", "CrtclExtens", "C1", "RrcConnRecfgR13",
                  "RadioResourceCfgDdctdR13", "DrbToAddModListR13", "aDrbToAddModNbR13[2]"});
  // Both this check and the next have to stop the test, since the list is dereferenced and then
  // indexed.
  ASSERT_TRUE(list);
  ASSERT_EQ(list->children.size(), 2u);
  // Here the RLC and logical channel settings stand directly in the bearer, without the
  // explicit-or-default choice that the signalling bearer has around them. The largest context
  // number, 16383, is 2^14 - 1 and needs the 16-bit leaf. The profiles are set in an irregular
  // pattern, 1001001, so that swapped members would show. The expected text repeats the flag names
  // letter by letter; renaming one in the dumper means changing it here too.
  EXPECT_EQ(ethergram::testing::TreeText(list->children[1]),
            "ST_DRB_TO_ADD_MOD_NB_R13 [1]\n"
            "  UINT32 OP_EpsBearerIdR13 = \"1\"\n"
            "  UINT32 OP_EpsBeaOP_PdcpCfgR13rerIdR13 = \"1\"\n"
            "  UINT32 OP_RlcCfgR13 = \"1\"\n"
            "  UINT32 OP_LogicChIdR13 = \"1\"\n"
            "  UINT32 OP_LogicChCfgR13 = \"1\"\n"
            "  UINT32 OP_Exten = \"1\"\n"
            "  UINT8 ucEpsBearerIdR13 = \"6\"\n"
            "  UINT8 ucDrbIdR13 = \"2\"\n"
            "  ST_PDCP_CFG_NB_R13 PdcpCfgR13\n"
            "    UINT8 OP_DiscardTimerR13 = \"1\"\n"
            "    ENUM_PDCP_CFG_NB_R13_ENUM1 enDiscardTimerR13 = \"5\"\n"
            "    ST_PDCP_CFG_NB_R13_CHO2 HeadComprsR13\n"
            "      UINT8 ucChoice = \"1\"\n"
            "      ST_PDCP_CFG_NB_R13_SEQ3 Rohc\n"
            "        UINT32 OP_MaxCidR13 = \"1\"\n"
            "        UINT16 usMaxCidR13 = \"16383\"\n"
            "        ST_PDCP_CFG_NB_R13_SEQ4 ProfilesR13\n"
            "          BOOL_TYPE bProfile0x0002 = \"1\"\n"
            "          BOOL_TYPE bProfile0x0003 = \"0\"\n"
            "          BOOL_TYPE bProfile0x0004 = \"0\"\n"
            "          BOOL_TYPE bProfile0x0006 = \"1\"\n"
            "          BOOL_TYPE bProfile0x0102 = \"0\"\n"
            "          BOOL_TYPE bProfile0x0103 = \"0\"\n"
            "          BOOL_TYPE bProfile0x0104 = \"1\"\n"
            "  ST_RLC_CFG_NB_R13 RlcCfgR13\n"
            "    UINT8 ucChoice = \"0\"\n"
            "    ST_RLC_CFG_NB_R13_SEQ1 Am\n"
            "      ST_UL_AM_RLC_NB_R13 UlAmRlcR13\n"
            "        ENUM_T_POLL_RETRANSMIT_NB_R13 enTPollRetransmitR13 = \"0\"\n"
            "        ENUM_UL_AM_RLC_NB_R13_ENUM1 enMaxRetxThreshR13 = \"0\"\n"
            "      ST_DL_AM_RLC_NB_R13 DlAmRlcR13\n"
            "        UINT32 OP_EnableStaRptSnGapR13 = \"0\"\n"
            "  UINT8 ucLogicChIdR13 = \"4\"\n"
            "  ST_LOGIC_CH_CFG_NB_R13 LogicChCfgR13\n"
            "    UINT32 OP_PriorityR13 = \"1\"\n"
            "    UINT32 OP_LogicChSrProhR13 = \"0\"\n"
            "    UINT32 ucPriorityR13 = \"16\"\n"
            "  ST_DRB_TO_ADD_MOD_NB_R13_SEQ1 Exten\n"
            "    UINT32 OP_RlcCfgV1430 = \"1\"\n"
            "    ST_RLC_CFG_NB_V1430 RlcCfgV1430\n"
            "      UINT32 OP_TReordR14 = \"1\"\n"
            "      ENUM_T_REORD enTReordR14 = \"20\"\n");
  // Array elements are named by their index in brackets, so "[0]" is an ordinary step of the path.
  // Choice 0 carries no data and gives a single NULL_TYPE leaf.
  EXPECT_EQ(SubtreeText(root, {"Msg", "C1", "RrcConnRecfgR13", "CrtclExtens", "C1",
                               "RrcConnRecfgR13", "RadioResourceCfgDdctdR13", "DrbToAddModListR13",
                               "aDrbToAddModNbR13[2]", "[0]", "PdcpCfgR13", "HeadComprsR13"}),
            "ST_PDCP_CFG_NB_R13_CHO2 HeadComprsR13\n"
            "  UINT8 ucChoice = \"0\"\n"
            "  NULL_TYPE NotUsed = \"0\"\n");
}

// Covers three requests a device sends before it has a dedicated connection. Two are compared from
// C1 down, which includes the ordinal that selected them (2 for the resume, 0 for the
// reestablishment); the connection request is compared from its contents down.
TEST(RrcMessageTree, UlCcchMessages) {
  // Short bit strings are shown as one number: 43981 is 0xABCD and 4660 is 0x1234. The 40-bit
  // resume identity does not fit such a leaf and is listed in octets. In the connection request
  // the M-TMSI 3237998081 is 0xC0FFEE01, again with the top bit set. Its multi-tone flag is "0"
  // and has no leaf, while multi-carrier has flag "1" and the value "0". The fields without a
  // flag, such as the early contention resolution, are always present and are printed even when
  // false.
  ExpectSubtrees({
      {"resume_request",
       "ST_UL_CCCH_MSG_NB",
       {"Msg", "C1"},
       "ST_UL_CCCH_MSG_TYPE_NB_CHO1 C1\n"
       "  UINT8 ucChoice = \"2\"\n"
       "  ST_RRC_CONN_RESUME_REQ_NB RrcConnResumeReqR13\n"
       "    ST_RRC_CONN_RESUME_REQ_NB_CHO1 CrtclExtens\n"
       "      UINT8 ucChoice = \"0\"\n"
       "      ST_RRC_CONN_RESUME_REQ_NB_R13_IES RrcConnResumeReqR13\n"
       "        ST_RESUME_ID_R13 ResumeIdR13\n"
       "          UINT8[5] aucResumeIdR13\n"
       "            UINT8 [0] = \"18\"\n"
       "            UINT8 [1] = \"52\"\n"
       "            UINT8 [2] = \"86\"\n"
       "            UINT8 [3] = \"120\"\n"
       "            UINT8 [4] = \"154\"\n"
       "        UINT16 usShortResumeMacIR13 = \"43981\"\n"
       "        ENUM_EST_CAUSE_NB_R13 enResumeCauseR13 = \"3\"\n"
       "        BOOL_TYPE bEarlyContentionResolutionR14 = \"1\"\n"
       "        ENUM_CQI_NPDCCH_NB_R14 enCqiNpdcchR14 = \"3\"\n"},
      {"reestablishment_request",
       "ST_UL_CCCH_MSG_NB",
       {"Msg", "C1"},
       "ST_UL_CCCH_MSG_TYPE_NB_CHO1 C1\n"
       "  UINT8 ucChoice = \"0\"\n"
       "  ST_RRC_CONN_REEST_REQ_NB RrcConnReestReqR13\n"
       "    ST_RRC_CONN_REEST_REQ_NB_CHO1 CrtclExtens\n"
       "      UINT8 ucChoice = \"0\"\n"
       "      ST_RRC_CONN_REEST_REQ_NB_R13_IES RrcConnReestReqR13\n"
       "        ST_REESTAB_UE_ID UeIdR13\n"
       "          UINT16 usCRnti = \"4660\"\n"
       "          UINT16 usPhysCellId = \"100\"\n"
       "          UINT16 usShortMacI = \"43981\"\n"
       "        ENUM_REEST_CAUSE_NB_R13 enReestablishmentCauseR13 = \"1\"\n"
       "        ENUM_CQI_NPDCCH_NB_R14 enCqiNpdcchR14 = \"0\"\n"
       "        BOOL_TYPE bEarlyContentionResolutionR14 = \"1\"\n"
       "        UINT32 ulSpare = \"5\"\n"},
      {"connection_request_s_tmsi",
       "ST_UL_CCCH_MSG_NB",
       {"Msg", "C1", "RrcConnReqR13", "CrtclExtens", "RrcConnReqR13"},
       "ST_RRC_CONN_REQ_NB_R13_IES RrcConnReqR13\n"
       "  UINT32 OP_MultiToneSupptR13 = \"0\"\n"
       "  UINT32 OP_MultiCarrSupptR13 = \"1\"\n"
       "  ST_INIT_UE_ID UeIdR13\n"
       "    UINT8 ucChoice = \"0\"\n"
       "    ST_S_TMSI STmsi\n"
       "      UINT8 ucMmec = \"90\"\n"
       "      UINT32 ulMTmsi = \"3237998081\"\n"
       "  ENUM_EST_CAUSE_NB_R13 enEstCauseR13 = \"1\"\n"
       "  ENUM_RRC_CONN_REQ_NB_R13_IES_ENUM2 enMultiCarrSupptR13 = \"0\"\n"
       "  BOOL_TYPE bEarlyContentionResolutionR14 = \"0\"\n"
       "  ENUM_CQI_NPDCCH_NB_R14 enCqiNpdcchR14 = \"1\"\n"},
  });
}

// Covers the dedicated uplink messages. The setup complete is used with two encodings, because the
// network code may have two or three digits and the country code may be left out. With two digits
// the array is still labelled [3], its capacity, but just [0] and [1] are listed. In the other
// encoding OP_Mcc is "0", and the Mcc branch is missing while the Mnc branch keeps its place.
TEST(RrcMessageTree, UlDcchMessages) {
  // Some leaves are printed regardless of their flag: in the first case enGummeiTypeR14 and the
  // innermost NonCrtclExten show "0" although their flags are "0", so the flag has to be read
  // along with the value. The NRSRQ result is printed with its sign, -30, under a UINT8 label. The
  // M-TMSI 2309737967 is 0x89ABCDEF. The security mode failure has its own outer type, but the
  // branches below it carry the type names of the complete message. In the resume complete, the
  // late extension shows its octets without a length leaf, unlike the octet strings of the other
  // messages.
  ExpectSubtrees({
      {"setup_complete_mnc_two_digits",
       "ST_UL_DCCH_MSG_NB",
       {"Msg", "C1", "RrcConnSetupCmplR13", "CrtclExtens", "RrcConnSetupCmplR13"},
       "ST_RRC_CONN_SETUP_CMPL_NB_R13_IES RrcConnSetupCmplR13\n"
       "  UINT32 OP_STmsiR13 = \"0\"\n"
       "  UINT32 OP_RegisteredMmeR13 = \"1\"\n"
       "  UINT32 OP_AttachWithoutPdnConnectivityR13 = \"0\"\n"
       "  UINT32 OP_UpCIoTEpsOptimisationR13 = \"1\"\n"
       "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
       "  UINT32 OP_NonCrtclExten = \"1\"\n"
       "  UINT32 ucSelectedPlmnIdR13 = \"2\"\n"
       "  ST_REGISTERED_MME RegisteredMmeR13\n"
       "    UINT32 OP_PlmnId = \"1\"\n"
       "    ST_PLMN_ID_C PlmnId\n"
       "      UINT32 OP_Mcc = \"1\"\n"
       "      ST_MCC_A Mcc\n"
       "        UINT8_MCC_MNC_DIGIT[3] aucMccMncDigit\n"
       "          UINT8_MCC_MNC_DIGIT [0] = \"4\"\n"
       "          UINT8_MCC_MNC_DIGIT [1] = \"6\"\n"
       "          UINT8_MCC_MNC_DIGIT [2] = \"0\"\n"
       "      ST_MNC_B Mnc\n"
       "        UINT32 ulCnt = \"2\"\n"
       "        UINT8_MCC_MNC_DIGIT[3] aucMccMncDigit\n"
       "          UINT8_MCC_MNC_DIGIT [0] = \"0\"\n"
       "          UINT8_MCC_MNC_DIGIT [1] = \"1\"\n"
       "    UINT16 usMmegi = \"32769\"\n"
       "    UINT8 ucMmec = \"90\"\n"
       "  ST_DDCTD_INFO_NAS DdctdInfoNasR13\n"
       "    UINT32 n = \"3\"\n"
       "    UINT8 *pucDdctdInfoNasR13 = \"17 ab cd \"\n"
       "  ENUM_RRC_CONN_SETUP_CMPL_NB_R13_IES_ENUM1 enAttachWithoutPdnConnectivityR13 = \"0\"\n"
       "  ENUM_RRC_CONN_SETUP_CMPL_NB_R13_IES_ENUM2 enUpCIoTEpsOptimisationR13 = \"0\"\n"
       "  ST_RRC_CONN_SETUP_CMPL_NB_V1430_IES NonCrtclExten\n"
       "    UINT32 OP_GummeiTypeR14 = \"0\"\n"
       "    UINT32 OP_DcnIdR14 = \"1\"\n"
       "    UINT32 OP_NonCrtclExten = \"1\"\n"
       "    ENUM_RRC_CONN_SETUP_CMPL_NB_V1430_IES_ENUM1 enGummeiTypeR14 = \"0\"\n"
       "    UINT16 usDcnIdR14 = \"4660\"\n"
       "    ST_RRC_CONN_SETUP_CMPL_NB_V1470_IES NonCrtclExten\n"
       "      UINT32 OP_MeasResultServCellR14 = \"1\"\n"
       "      UINT32 OP_NonCrtclExten = \"0\"\n"
       "      ST_MEAS_RESULT_SERV_CELL_NB_R14 MeasResultServCellR14\n"
       "        UINT8 ucNrsrpResultR14 = \"113\"\n"
       "        UINT8 cNrsrqResultR14 = \"-30\"\n"
       "      NULL_SEQ NonCrtclExten = \"0\"\n"},
      {"setup_complete_mnc_three_digits",
       "ST_UL_DCCH_MSG_NB",
       {"Msg", "C1", "RrcConnSetupCmplR13", "CrtclExtens", "RrcConnSetupCmplR13", "STmsiR13"},
       "ST_S_TMSI STmsiR13\n"
       "  UINT8 ucMmec = \"18\"\n"
       "  UINT32 ulMTmsi = \"2309737967\"\n"},
      {"setup_complete_mnc_three_digits",
       "ST_UL_DCCH_MSG_NB",
       {"Msg", "C1", "RrcConnSetupCmplR13", "CrtclExtens", "RrcConnSetupCmplR13",
        "RegisteredMmeR13"},
       "ST_REGISTERED_MME RegisteredMmeR13\n"
       "  UINT32 OP_PlmnId = \"1\"\n"
       "  ST_PLMN_ID_C PlmnId\n"
       "    UINT32 OP_Mcc = \"0\"\n"
       "    ST_MNC_B Mnc\n"
       "      UINT32 ulCnt = \"3\"\n"
       "      UINT8_MCC_MNC_DIGIT[3] aucMccMncDigit\n"
       "        UINT8_MCC_MNC_DIGIT [0] = \"3\"\n"
       "        UINT8_MCC_MNC_DIGIT [1] = \"1\"\n"
       "        UINT8_MCC_MNC_DIGIT [2] = \"0\"\n"
       "  UINT16 usMmegi = \"258\"\n"
       "  UINT8 ucMmec = \"7\"\n"},
      {"security_mode_failure",
       "ST_UL_DCCH_MSG_NB",
       {"Msg", "C1", "SecurModeFailR13"},
       "ST_SECUR_MODE_FAIL SecurModeFailR13\n"
       "  UINT8 ucRrcTransId = \"2\"\n"
       "  ST_SECUR_MODE_CMPL_CHO1 CrtclExtens\n"
       "    UINT8 ucChoice = \"0\"\n"
       "    ST_SECUR_MODE_CMPL_R8_IES SecurModeCmplR8\n"
       "      UINT32 OP_NonCrtclExten = \"1\"\n"
       "      ST_SECUR_MODE_CMPL_V8A0_IES NonCrtclExten\n"
       "        UINT32 OP_LateNonCrtclExten = \"0\"\n"
       "        UINT32 OP_NonCrtclExten = \"1\"\n"
       "        NULL_SEQ NonCrtclExten = \"0\"\n"},
      {"resume_complete",
       "ST_UL_DCCH_MSG_NB",
       {"Msg", "C1", "RrcConnResumeCmplR13", "CrtclExtens", "RrcConnResumeCmplR13"},
       "ST_RRC_CONN_RESUME_CMPL_NB_R13_IES RrcConnResumeCmplR13\n"
       "  UINT32 OP_SelectedPlmnIdR13 = \"1\"\n"
       "  UINT32 OP_DdctdInfoNasR13 = \"0\"\n"
       "  UINT32 OP_LateNonCrtclExten = \"1\"\n"
       "  UINT32 OP_NonCrtclExten = \"1\"\n"
       "  UINT32 ucSelectedPlmnIdR13 = \"1\"\n"
       "  ST_RRC_CONN_RESUME_CMPL_NB_R13_IES_OCT1 LateNonCrtclExten\n"
       "    UINT8 *pucLateNonCrtclExten = \"0a ff 00 \"\n"
       "  ST_RRC_CONN_RESUME_CMPL_NB_V1470_IES NonCrtclExten\n"
       "    UINT32 OP_MeasResultServCellR14 = \"1\"\n"
       "    UINT32 OP_NonCrtclExten = \"0\"\n"
       "    ST_MEAS_RESULT_SERV_CELL_NB_R14 MeasResultServCellR14\n"
       "      UINT8 ucNrsrpResultR14 = \"0\"\n"
       "      UINT8 cNrsrqResultR14 = \"46\"\n"},
      {"ul_information_transfer",
       "ST_UL_DCCH_MSG_NB",
       {"Msg", "C1"},
       "ST_UL_DCCH_MSG_TYPE_NB_CHO1 C1\n"
       "  UINT8 ucChoice = \"6\"\n"
       "  ST_UL_INFO_TRANSF_NB UlInfoTransfR13\n"
       "    ST_UL_INFO_TRANSF_NB_CHO1 CrtclExtens\n"
       "      UINT8 ucChoice = \"0\"\n"
       "      ST_UL_INFO_TRANSF_NB_R13_IES UlInfoTransfR13\n"
       "        UINT32 OP_LateNonCrtclExten = \"0\"\n"
       "        UINT32 OP_NonCrtclExten = \"0\"\n"
       "        ST_DDCTD_INFO_NAS DdctdInfoNasR13\n"
       "          UINT32 n = \"2\"\n"
       "          UINT8 *pucDdctdInfoNasR13 = \"27 01 \"\n"},
  });
}

// Looks at the two structures next to the container, the capabilities and the paging information.
// The container itself is left to the tests that follow, because it needs a second decode.
TEST(RrcMessageTree, UeCapabilityInformation) {
  const AirStructRoot root = MessageTree("capability_with_container", "ST_UL_DCCH_MSG_NB");
  // The maximum number of compression contexts and the multi-carrier support are printed as "0"
  // although their flags are "0", so these zeros do not mean that the message carries the value.
  // The band array is labelled with its capacity of 64, but three elements are listed, as the
  // count says. Only the middle band has a power class, which checks that the flag is read for
  // each element anew. Band 256 does not fit in eight bits and so confirms the 16-bit leaf.
  EXPECT_EQ(SubtreeText(root, {"Msg", "C1", "UeCapabInfoR13", "CrtclExtens", "UeCapabInfoR13",
                               "UeCapabR13"}),
            "ST_UE_CAPAB_NB_R13 UeCapabR13\n"
            "  UINT32 OP_UeCategoryNbR13 = \"1\"\n"
            "  UINT32 OP_MultipleDrbR13 = \"0\"\n"
            "  UINT32 OP_PdcpParamsR13 = \"1\"\n"
            "  UINT32 OP_Dummy = \"0\"\n"
            "  ENUM_ACS_STRATUM_REL_NB_R13 enAcsStratumRelR13 = \"1\"\n"
            "  ENUM_UE_CAPAB_NB_R13_ENUM1 enUeCategoryNbR13 = \"0\"\n"
            "  ST_PDCP_PARAMS_NB_R13 PdcpParamsR13\n"
            "    UINT32 OP_MaxNumRohcContextSessionsR13 = \"0\"\n"
            "    ST_PDCP_PARAMS_NB_R13_SEQ1 SupptRohcProfilesR13\n"
            "      BOOL_TYPE bProfile0x0002 = \"1\"\n"
            "      BOOL_TYPE bProfile0x0003 = \"0\"\n"
            "      BOOL_TYPE bProfile0x0004 = \"0\"\n"
            "      BOOL_TYPE bProfile0x0006 = \"0\"\n"
            "      BOOL_TYPE bProfile0x0102 = \"1\"\n"
            "      BOOL_TYPE bProfile0x0103 = \"0\"\n"
            "      BOOL_TYPE bProfile0x0104 = \"0\"\n"
            "    ENUM_PDCP_PARAMS_NB_R13_ENUM2 enMaxNumRohcContextSessionsR13 = \"0\"\n"
            "  ST_PHY_LAYER_PARAMS_NB_R13 PhyLayerParamsR13\n"
            "    UINT32 OP_MultiToneR13 = \"1\"\n"
            "    UINT32 OP_MultiCarrR13 = \"0\"\n"
            "    ENUM_PHY_LAYER_PARAMS_NB_R13_ENUM1 enMultiToneR13 = \"0\"\n"
            "    ENUM_PHY_LAYER_PARAMS_NB_R13_ENUM2 enMultiCarrR13 = \"0\"\n"
            "  ST_RF_PARAMS_NB_R13 RfParamsR13\n"
            "    UINT32 OP_MultiNsPmaxR13 = \"0\"\n"
            "    ST_SUPPT_BAND_LIST_NB_R13 SupptBandListR13\n"
            "      UINT32 ulCnt = \"3\"\n"
            "      ST_SUPPT_BAND_NB_R13 aSupptBandNbR13[64]\n"
            "        ST_SUPPT_BAND_NB_R13 [0]\n"
            "          UINT32 OP_PwrClassNb20dBmR13 = \"0\"\n"
            "          UINT16 usBandR13 = \"20\"\n"
            "        ST_SUPPT_BAND_NB_R13 [1]\n"
            "          UINT32 OP_PwrClassNb20dBmR13 = \"1\"\n"
            "          UINT16 usBandR13 = \"8\"\n"
            "          ENUM_SUPPT_BAND_NB_R13_ENUM1 enPwrClassNb20dBmR13 = \"0\"\n"
            "        ST_SUPPT_BAND_NB_R13 [2]\n"
            "          UINT32 OP_PwrClassNb20dBmR13 = \"0\"\n"
            "          UINT16 usBandR13 = \"256\"\n");
  // A sibling of the capabilities with a category flag and leaf of the same names, but with an
  // enumeration type of its own. The path keeps the two apart.
  EXPECT_EQ(SubtreeText(root, {"Msg", "C1", "UeCapabInfoR13", "CrtclExtens", "UeCapabInfoR13",
                               "UeRadioPagingInfoR13"}),
            "ST_UE_RADIO_PAGING_INFO_NB_R13 UeRadioPagingInfoR13\n"
            "  UINT32 OP_UeCategoryNbR13 = \"1\"\n"
            "  UINT32 OP_Exten = \"0\"\n"
            "  ENUM_UE_RADIO_PAGING_INFO_NB_R13_ENUM1 enUeCategoryNbR13 = \"0\"\n");
}

// The container decodes through Ethergram's own binding of the decoder library.
TEST(RrcMessageTree, CapabilityContainerDecodedInPlace) {
  // The octets of the container are a message of their own and are decoded while the tree is
  // built. The result becomes a branch behind the hexadecimal text, with the same name as the node
  // around it. In the first case the five octets open into a chain of extensions, each nested in
  // the one before it, down to a late extension of two octets. In the second case the single octet
  // ff does not decode: the length and octets are still shown, and the inner branch is there but
  // has no children.
  ExpectSubtrees({
      {"capability_with_container",
       "ST_UL_DCCH_MSG_NB",
       {"Msg", "C1", "UeCapabInfoR13", "CrtclExtens", "UeCapabInfoR13", "NonCrtclExten"},
       "ST_UE_CAPAB_INFO_NB_EXT_R14_IES NonCrtclExten\n"
       "  UINT32 OP_NonCrtclExten = \"0\"\n"
       "  ST_UE_CAPAB_INFO_NB_EXT_R14_IES_OCT1 UeCapabContainExtR14\n"
       "    UINT32 n = \"5\"\n"
       "    UINT8 *pucUeCapabContainExtR14 = \"d7 e0 2a 55 a0 \"\n"
       "    ST_UE_CAPAB_NB_EXT_R14_IES UeCapabContainExtR14\n"
       "      UINT32 OP_UeCategoryNbR14 = \"1\"\n"
       "      UINT32 OP_MacParamsR14 = \"1\"\n"
       "      UINT32 OP_PhyLayerParamsV1430 = \"0\"\n"
       "      UINT32 OP_NonCrtclExten = \"1\"\n"
       "      ENUM_UE_CAPAB_NB_EXT_R14_IES_ENUM1 enUeCategoryNbR14 = \"0\"\n"
       "      ST_MAC_PARAMS_NB_R14 MacParamsR14\n"
       "        UINT32 OP_DataInactMonR14 = \"0\"\n"
       "        UINT32 OP_RaiSupptR14 = \"1\"\n"
       "        ENUM_MAC_PARAMS_NB_R14_ENUM2 enRaiSupptR14 = \"0\"\n"
       "      ST_RF_PARAMS_NB_V1430 RfParamsV1430\n"
       "        UINT32 OP_PwrClassNb14dBmR14 = \"1\"\n"
       "        ENUM_RF_PARAMS_NB_V1430_ENUM1 enPwrClassNb14dBmR14 = \"0\"\n"
       "      ST_UE_CAPAB_NB_V1440_IES NonCrtclExten\n"
       "        UINT32 OP_PhyLayerParamsV1440 = \"1\"\n"
       "        UINT32 OP_NonCrtclExten = \"1\"\n"
       "        ST_PHY_LAYER_PARAMS_NB_V1440 PhyLayerParamsV1440\n"
       "          UINT32 OP_InterferenceRandomisationR14 = \"1\"\n"
       "          ENUM_PHY_LAYER_PARAMS_NB_V1440_ENUM1 enInterferenceRandomisationR14 = \"0\"\n"
       "        ST_UE_CAPAB_NB_V1480_IES NonCrtclExten\n"
       "          UINT32 OP_LateNonCrtclExten = \"1\"\n"
       "          UINT32 OP_NonCrtclExten = \"0\"\n"
       "          ST_UE_CAPAB_NB_V1480_IES_OCT1 LateNonCrtclExten\n"
       "            UINT32 n = \"2\"\n"
       "            UINT8 *pucLateNonCrtclExten = \"a5 5a \"\n"
       "          NULL_SEQ NonCrtclExten = \"0\"\n"},
      {"capability_with_bad_container",
       "ST_UL_DCCH_MSG_NB",
       {"Msg", "C1", "UeCapabInfoR13", "CrtclExtens", "UeCapabInfoR13", "NonCrtclExten",
        "UeCapabContainExtR14"},
       "ST_UE_CAPAB_INFO_NB_EXT_R14_IES_OCT1 UeCapabContainExtR14\n"
       "  UINT32 n = \"1\"\n"
       "  UINT8 *pucUeCapabContainExtR14 = \"ff \"\n"
       "  ST_UE_CAPAB_NB_EXT_R14_IES UeCapabContainExtR14\n"},
  });
}

// Without the decoder library the container's octets show and its decoded branch stays empty.
TEST(RrcMessageTree, CapabilityContainerWithoutDecoderLibrary) {
  // The message stays decoded until the end of the test. The dumper reads the decoder's memory
  // directly, so this object has to outlive the call below.
  testing::DecodedMessage message("capability_with_container");
  ASSERT_TRUE(message.data());
  // The folder does not exist. Creating the binding must nevertheless succeed, since it is meant
  // to look for the library only when a decode is needed.
  LazySigunpackBinding missing(std::filesystem::path(RRC_TEST_DATA) / "no-such-folder");
  AirStructRoot root;
  // ParseAirStructByName takes a release but no binding, so the dumper is called directly with a
  // context that names the missing one. The root stays without a name, which does not matter to
  // the lookup below, as paths start at its items.
  DumpUlDcchMsgNb(reinterpret_cast<const std::uint8_t*>(message.data()), root,
                  DumpContext{kRelease14, &missing});
  // The outer message was decoded with the working library, so everything up to the five octets
  // matches the test before. Only the inner decode is lacking, and the result has the same form as
  // for a container that does not decode.
  EXPECT_EQ(SubtreeText(root, {"Msg", "C1", "UeCapabInfoR13", "CrtclExtens", "UeCapabInfoR13",
                               "NonCrtclExten", "UeCapabContainExtR14"}),
            "ST_UE_CAPAB_INFO_NB_EXT_R14_IES_OCT1 UeCapabContainExtR14\n"
            "  UINT32 n = \"5\"\n"
            "  UINT8 *pucUeCapabContainExtR14 = \"d7 e0 2a 55 a0 \"\n"
            "  ST_UE_CAPAB_NB_EXT_R14_IES UeCapabContainExtR14\n");
}

}  // namespace
}  // namespace qn::ethergram::rrc
