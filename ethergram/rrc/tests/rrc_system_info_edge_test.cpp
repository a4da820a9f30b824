// Trees of hand-filled BCCH-DL-SCH structures for what the encoded messages do not reach: 16-bit
// hex lists (values past 255 keep all their digits), null pointers behind set flags or counts,
// empty lists, flags clear, unknown block and scheduling ordinals.
#include <gtest/gtest.h>

#include <string>

#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/tests/rrc_tree_test_support.h"

namespace qn::ethergram::rrc {
namespace {

using testing::Dumped;
using testing::SetPresence;
using testing::Zeroed;

// Covers one area list behind a pointer and one embedded in an inter-frequency element. Values are
// padded to two digits and no further: 0x0005 prints as 05, while 0x1234 and 0xFFFF print all four
// digits, with a blank after each value.
TEST(RrcSystemInfoEdges, MbmsServiceAreasShowEveryDigit) {
  std::uint16_t intra[] = {0x0005, 0x1234, 0xFFFF};
  auto intra_list = Zeroed<ST_MBMS_SAI_LIST_R11_DYN>();
  intra_list.ulCnt = 3;
  intra_list.pElem = intra;
  auto broken_list = Zeroed<ST_MBMS_SAI_LIST_R11_DYN>();
  broken_list.ulCnt = 2;  // a count without its array shows the empty text
  ST_MBMS_SAI_INTERFREQ_NB_R14_DYN inter[1] = {Zeroed<ST_MBMS_SAI_INTERFREQ_NB_R14_DYN>()};
  // The carrier frequency is embedded, so its branch needs no flag of its own. Inside it the
  // offset leaf shows as 0 although OP_CarrFreqOffsetR13 is clear: that flag is reported but does
  // not hide the leaf.
  inter[0].dl_CarrierFreq_r14.carrierFreq_r13 = 2525;
  // Copies the count of 2 and the null pointer into the element. The list is held by value here,
  // so its branch has no star and appears without a flag, unlike the intra-frequency list.
  inter[0].mbms_SAI_List_r14 = broken_list;
  auto inter_list = Zeroed<ST_MBMS_SAI_INTERFREQLIST_NB_R14_DYN>();
  inter_list.ulCnt = 1;
  inter_list.pElem = inter;
  auto sib15 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE15_NB_R14_DYN>();
  // From the lowest bit up, the flags are intra-frequency, inter-frequency and late extension, the
  // order in which the tree prints them. The third adds its flag line but no node at the end of
  // the tree.
  SetPresence(sib15, 0b111);  // the late extension's flag is set but its pointer null
  sib15.mbms_SAI_IntraFreq_r14 = &intra_list;
  sib15.mbms_SAI_InterFreqList_r14 = &inter_list;
  EXPECT_EQ(Dumped(DumpSysInfoBlockType15NbR14, &sib15),
            "T x\n"
            "  UINT32 OP_MbmsSaiIntraFreqR14 = \"1\"\n"
            "  UINT32 OP_MbmsSaiInterFreqListR14 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"1\"\n"
            "  ST_MBMS_SAI_LIST_R11 *pMbmsSaiIntraFreqR14\n"
            "    UINT32 ulCnt = \"3\"\n"
            "    UINT16_MBMS_SAI_R11 *pusMbmsSaiR11 = \"05 1234 ffff \"\n"
            "  ST_MBMS_SAI_INTER_FREQ_LIST_NB_R14 *pMbmsSaiInterFreqListR14\n"
            "    UINT32 ulCnt = \"1\"\n"
            "    ST_MBMS_SAI_INTER_FREQ_NB_R14 *pMbmsSaiInterFreqNbR14\n"
            "      ST_MBMS_SAI_INTER_FREQ_NB_R14 [0]\n"
            "        UINT32 OP_MultiBandInfoListR14 = \"0\"\n"
            "        ST_CARR_FREQ_NB_R13 DlCarrFreqR14\n"
            "          UINT32 OP_CarrFreqOffsetR13 = \"0\"\n"
            "          UINT32 ulCarrFreqR13 = \"2525\"\n"
            "          ENUM_CARR_FREQ_NB_R13_ENUM1 enCarrFreqOffsetR13 = \"0\"\n"
            "        ST_MBMS_SAI_LIST_R11 MbmsSaiListR14\n"
            "          UINT32 ulCnt = \"2\"\n"
            "          UINT16_MBMS_SAI_R11 *pusMbmsSaiR11 = \"\"\n");
}

// Builds the message from the inside out, blocks first, because each outer structure only points
// at the next one. Zeroed leaves the outer choice ordinals at 0, which select the alternatives
// whose pointers are filled in below. An ordinal the dumper does not know must still give its
// element a node holding ucChoice alone.
TEST(RrcSystemInfoEdges, BlockListWithUnknownOrdinalAndEmptyList) {
  ST_SYSTEMINFORMATION_NB_R13_IES_DYN_SIB_TYPEANDINFO_R13_ELEM blocks[2] = {
      Zeroed<ST_SYSTEMINFORMATION_NB_R13_IES_DYN_SIB_TYPEANDINFO_R13_ELEM>(),
      Zeroed<ST_SYSTEMINFORMATION_NB_R13_IES_DYN_SIB_TYPEANDINFO_R13_ELEM>()};
  blocks[0].ucChoice = 9;    // past sib22-v1430
  blocks[1].ucChoice = 255;  // the decoder's unknown alternative
  auto ies = Zeroed<ST_SYSTEMINFORMATION_NB_R13_IES_DYN>();
  ies.sib_TypeAndInfo_r13.ulCnt = 2;
  ies.sib_TypeAndInfo_r13.pElem = blocks;
  // Flags the second optional member, the non-critical extension. It has no content to show, so it
  // appears as a NULL_SEQ leaf with value 0, placed after the block list.
  SetPresence(ies, 0b10);
  auto info = Zeroed<ST_SYSTEMINFORMATION_NB_DYN>();
  info.criticalExtensions.u.systemInformation_r13 = &ies;
  auto c1 = Zeroed<ST_BCCH_DL_SCH_MESSAGETYPE_NB_DYN_C1>();
  c1.u.systemInformation_r13 = &info;
  auto message = Zeroed<ST_BCCH_DL_SCH_MESSAGE_NB_DYN>();
  message.message.u.c1 = &c1;
  // The text both cases share, down to the embedded block list. It opens with a line break because
  // the root dumped here has an empty first line, where trees from Dumped begin with "T x".
  const std::string head =
      "\n  ST_BCCH_DL_SCH_MSG_TYPE_NB Msg\n"
      "    UINT8 ucChoice = \"0\"\n"
      "    ST_BCCH_DL_SCH_MSG_TYPE_NB_CHO1 pC1\n"
      "      UINT8 ucChoice = \"0\"\n"
      "      ST_SYS_INFO_NB *pSysInfoR13\n"
      "        ST_SYS_INFO_NB_CHO1 CrtclExtens\n"
      "          UINT8 ucChoice = \"0\"\n"
      "          ST_SYS_INFO_NB_R13_IES *pSysInfoR13\n"
      "            UINT32 OP_LateNonCrtclExten = \"0\"\n"
      "            UINT32 OP_NonCrtclExten = \"1\"\n"
      "            ST_SYS_INFO_NB_R13_IES_SEQ1 SibTypeAndInfoR13\n";
  // Holds the only part of the tree that changes with the count; the text before and after it is
  // the same for both cases.
  struct Case {
    std::uint32_t count;
    const char* list;
  };
  const Case cases[] = {
      {2,
       "              UINT32 ulCnt = \"2\"\n"
       "              ST_SYS_INFO_NB_R13_IES_CHO4 *pSysInfoNbR13IesCho4\n"
       "                ST_SYS_INFO_NB_R13_IES_CHO4 [0]\n"
       "                  UINT8 ucChoice = \"9\"\n"
       "                ST_SYS_INFO_NB_R13_IES_CHO4 [1]\n"
       "                  UINT8 ucChoice = \"255\"\n"},
      {0,
       "              UINT32 ulCnt = \"0\"\n"
       "              ST_SYS_INFO_NB_R13_IES_CHO4 *pSysInfoNbR13IesCho4\n"},
  };
  for (const Case& c : cases) {
    // Only the count changes and pElem keeps pointing at the two blocks. The second case therefore
    // proves that a count of 0 alone stops the walk, even with elements present, and that the
    // empty branch remains.
    ies.sib_TypeAndInfo_r13.ulCnt = c.count;
    // A new root for each pass keeps the nodes of the first tree out of the second comparison.
    AirStructRoot root;
    // The root dumper takes the address of the filled structure as bytes, hence the cast. These
    // are not encoded message bytes: the dumper follows the pointers inside, so the local
    // structures must still be alive here.
    DumpBcchDlSchMsgNb(reinterpret_cast<const std::uint8_t*>(&message), root, DumpContext{});
    EXPECT_EQ(ethergram::testing::TreeText(root),
              head + c.list + "            NULL_SEQ NonCrtclExten = \"0\"\n");
  }
}

// Extension groups the encoder leaves out: the t311-v1350 and cp-Reestablishment leaves show with
// their flags clear; the r14 group shows only the flagged member.
TEST(RrcSystemInfoEdges, Sib2GroupsWithFlagsClear) {
  auto timers_group = Zeroed<ST_UE_TIMERSANDCONSTANTS_NB_R13_DYN_GROUP1>();
  auto cp_group = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE2_NB_R13_DYN_GROUP1>();
  auto r14_group = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE2_NB_R13_DYN_GROUP2>();
  // Flags the CQI reporting member and leaves the serving cell one clear. In this group a clear
  // flag does hide the leaf, unlike in the two groups above.
  SetPresence(r14_group, 0b10);
  // Zero on purpose: the leaf must appear because its flag is set, whatever its value.
  r14_group.cqi_Reporting_r14 = 0;
  auto sib2 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE2_NB_R13_DYN>();
  // Bits 2 and 3 flag the two extension groups; the two lower flags stay clear.
  SetPresence(sib2, 0b1100);
  sib2.group1 = &cp_group;
  sib2.group2 = &r14_group;
  // The embedded timers structure keeps its own flags, separate from those of sib2, so its group
  // has to be flagged here as well as pointed at.
  SetPresence(sib2.ue_TimersAndConstants_r13, 1);
  sib2.ue_TimersAndConstants_r13.group1 = &timers_group;
  const std::string tree = Dumped(DumpSysInfoBlockType2NbR13, &sib2);
  // Looks for three excerpts instead of comparing the whole tree, so other leaves may change
  // without failing this test. The order of the lines inside an excerpt and the indentation after
  // its first line must match exactly, which fixes the timers group one level below the two SIB2
  // groups.
  for (const char* part : {"    ST_UE_TIMER_AND_CONST_NB_R13_SEQ7 *pExten\n"
                           "      UINT32 OP_T311V1350 = \"0\"\n"
                           "      ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM8 enT311V1350 = \"0\"\n",
                           "  ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ4 *pExten\n"
                           "    UINT32 OP_CpReestR14 = \"0\"\n"
                           "    ENUM_SYS_INFO_BLOCK_TYPE2_NB_R13_ENUM6 enCpReestR14 = \"0\"\n"
                           "  ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ5 *pExten001\n"
                           "    UINT32 OP_ServingCellMeasInfoR14 = \"0\"\n"
                           "    UINT32 OP_CqiRptngR14 = \"1\"\n"
                           "    ENUM_SYS_INFO_BLOCK_TYPE2_NB_R13_ENUM8 enCqiRptngR14 = \"0\"\n",
                           "  ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ1 FreqInfoR13\n"
                           "    UINT32 OP_UlCarrFreqR13 = \"0\"\n"
                           "    UINT8 ucAddSpectrumEmissionR13 = \"0\"\n"})
    EXPECT_NE(tree.find(part), std::string::npos) << part << "\nin\n" << tree;
  // The "en" prefix matters: without it the search would hit the OP_ServingCellMeasInfoR14 flag
  // line, which is present.
  EXPECT_EQ(tree.find("enServingCellMeasInfoR14"), std::string::npos);
}

// SIB3 with every flag clear: the seven flags and the three embedded branches, no more. With the
// four groups flagged but their own flags clear, each group shows that one flag; a flagged member
// whose pointer is null shows no node.
TEST(RrcSystemInfoEdges, Sib3FlagsClearAndEmptyGroups) {
  auto sib3 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN>();
  // A negative value in an embedded branch: the INT8 leaf must print -70, not 186.
  sib3.intraFreqCellReselectionInfo_r13.q_RxLevMin_r13 = -70;
  sib3.intraFreqCellReselectionInfo_r13.p_Max_r13 = 5;  // not shown: its flag is clear
  // Each % stands for a flag that the second dump sets: the frequency band information and the
  // four extension groups. The two flags written as 0 stay clear in both dumps.
  const std::string head =
      "T x\n"
      "  UINT32 OP_FreqBandInfoR13 = \"%\"\n"
      "  UINT32 OP_MultiBandInfoListR13 = \"0\"\n"
      "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
      "  UINT32 OP_Exten = \"%\"\n"
      "  UINT32 OP_Exten001 = \"%\"\n"
      "  UINT32 OP_Exten002 = \"%\"\n"
      "  UINT32 OP_Exten003 = \"%\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ1 CellReselectInfoCommR13\n"
      "    ENUM_SYS_INFO_BLOCK_TYPE3_NB_R13_ENUM10 enQHystR13 = \"0\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ2 CellReselectServFreqInfoR13\n"
      "    UINT8 ucSNonIntraSearchR13 = \"0\"\n"
      "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ3 IntraFreqCellReselectInfoR13\n"
      "    UINT32 OP_QQualMinR13 = \"0\"\n"
      "    UINT32 OP_PMaxR13 = \"0\"\n"
      "    INT8 cQRxLevMinR13 = \"-70\"\n"
      "    UINT8 ucSIntraSearchPR13 = \"0\"\n"
      "    ENUM_T_RESELECT_NB_R13 enTReselectR13 = \"0\"\n";
  // Works on a copy, so head keeps its placeholders for the next call. The search restarts from
  // the front each time and ends because the character written in is never a % itself.
  auto with_flags = [&head](char flag) {
    std::string text = head;
    for (std::size_t at; (at = text.find('%')) != std::string::npos;) text[at] = flag;
    return text;
  };
  EXPECT_EQ(Dumped(DumpSysInfoBlockType3NbR13, &sib3), with_flags('0'));

  // The groups are left zeroed, so their own flags are clear and each can add nothing beyond its
  // branch and one flag line.
  auto group1 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_GROUP1>();
  auto group2 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_GROUP2>();
  auto group3 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_GROUP3>();
  auto group4 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_GROUP4>();
  // Bit 0 is the frequency band flag and bits 3 to 6 are the four groups. Bits 1 and 2, the
  // multi-band list and the late extension, stay clear, matching the fixed zeros in head.
  SetPresence(sib3, 0b1111001);  // freqBandInfo-r13 flagged, its pointer null
  sib3.group1 = &group1;
  sib3.group2 = &group2;
  sib3.group3 = &group3;
  sib3.group4 = &group4;
  // The groups come after the three embedded branches, in flag order. The frequency band line
  // reads 1, but no branch for it stands before the first group.
  EXPECT_EQ(Dumped(DumpSysInfoBlockType3NbR13, &sib3),
            with_flags('1') +
                "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ6 *pExten\n"
                "    UINT32 OP_IntraFreqCellReselectInfoV1350 = \"0\"\n"
                "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ7 *pExten001\n"
                "    UINT32 OP_IntraFreqCellReselectInfoV1360 = \"0\"\n"
                "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ8 *pExten002\n"
                "    UINT32 OP_IntraFreqCellReselectInfoV1430 = \"0\"\n"
                "  ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ9 *pExten003\n"
                "    UINT32 OP_CellReselectInfoCommV1450 = \"0\"\n");
}

// SIB20 with both flags clear shows seven children; the carrier alternative 0 with a null
// pointer shows its ordinal alone.
TEST(RrcSystemInfoEdges, Sib20FlagsClear) {
  auto sib20 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE20_NB_R14_DYN>();
  // The one member that is not zero. Its 15 on the last line shows that the final leaf reads this
  // field and not a neighbour; the leaf prints as UINT8 even though its name starts with en.
  sib20.sc_mcch_ModificationPeriod_r14 = 15;
  EXPECT_EQ(Dumped(DumpSysInfoBlockType20NbR14, &sib20),
            "T x\n"
            "  UINT32 OP_ScMcchSchedulInfoR14 = \"0\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
            "  ST_NPDCCH_SC_MCCH_CFG_NB_R14 NpdcchScMcchCfgR14\n"
            "    ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM1 enNpdcchNumRepetitionsScMcchR14 = \"0\"\n"
            "    ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM2 enNpdcchStartSfScMcchR14 = \"0\"\n"
            "    ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM3 enNpdcchOffsetScMcchR14 = \"0\"\n"
            "  ST_SYS_INFO_BLOCK_TYPE20_NB_R14_CHO1 ScMcchCarrCfgR14\n"
            "    UINT8 ucChoice = \"0\"\n"
            "  ENUM_SYS_INFO_BLOCK_TYPE20_NB_R14_ENUM2 enScMcchRepetPeriodR14 = \"0\"\n"
            "  UINT8 ucScMcchOffsetR14 = \"0\"\n"
            "  UINT8 enScMcchModifyPeriodR14 = \"15\"\n");
}

// The scheduling period names the start offset's leaf (8-bit up to sf256, 16-bit from sf320);
// an ordinal past sf8192 still adds one leaf, with empty type, name and value.
TEST(RrcSystemInfoEdges, Sib20SchedulingPeriods) {
  struct Case {
    std::uint8_t choice;
    std::uint16_t offset;
    const char* leaf;
  };
  // The ordinals sit on both sides of each change: 8 and 9 where the leaf goes from 8 to 16 bits,
  // 15 and 16 where the known periods end. An offset such as 319 for sf320 is the last one inside
  // its period, while 65535 fills the 16-bit leaf. The unknown ordinals print eight blanks before
  // the equals sign: six of indentation, then the two separators around an empty type and an empty
  // name.
  const Case cases[] = {
      {0, 9, "      UINT8 ucSf10 = \"9\"\n"},
      {8, 255, "      UINT8 ucSf256 = \"255\"\n"},
      {9, 319, "      UINT16 usSf320 = \"319\"\n"},
      {12, 1023, "      UINT16 usSf1024 = \"1023\"\n"},
      {15, 0xFFFF, "      UINT16 usSf8192 = \"65535\"\n"},
      {16, 0, "        = \"\"\n"},
      {200, 7, "        = \"\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    auto scheduling = Zeroed<ST_SC_MCCH_SCHEDULINGINFO_NB_R14_DYN>();
    scheduling.onDurationTimerSCPTM_r14 = 7;
    scheduling.schedulingPeriodStartOffsetSCPTM_r14.ucChoice = c.choice;
    // The offsets share one storage, so one member per width is enough: sf10 for the 8-bit periods
    // and sf320 for the 16-bit ones. Ordinal 8, for example, is written through sf10 and read back
    // as ucSf256. For ordinal 200 the 7 is stored but must not show.
    if (c.choice <= 8)
      scheduling.schedulingPeriodStartOffsetSCPTM_r14.u.sf10 = static_cast<std::uint8_t>(c.offset);
    else
      scheduling.schedulingPeriodStartOffsetSCPTM_r14.u.sf320 = c.offset;
    auto sib20 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE20_NB_R14_DYN>();
    // Sets only the scheduling information flag, so the late extension cannot add a node after the
    // branch being checked.
    SetPresence(sib20, 0b01);
    sib20.sc_mcch_SchedulingInfo_r14 = &scheduling;
    const std::string tree = Dumped(DumpSysInfoBlockType20NbR14, &sib20);
    // The tail of the tree, from the scheduling branch to the offset leaf. to_string turns the
    // ordinal into decimal digits; appending the 8-bit value itself would add a single character.
    const std::string expected =
        "  ST_SC_MCCH_SCHEDUL_INFO_NB_R14 *pScMcchSchedulInfoR14\n"
        "    ENUM_SC_MCCH_SCHEDUL_INFO_NB_R14_ENUM1 enOnDurTimerScptmR14 = \"7\"\n"
        "    ENUM_SC_MCCH_SCHEDUL_INFO_NB_R14_ENUM2 enDrxInactTimerScptmR14 = \"0\"\n"
        "    ST_SC_MCCH_SCHEDUL_INFO_NB_R14_CHO3 SchedulPeriodStartOffsetScptmR14\n"
        "      UINT8 ucChoice = \"" +
        std::to_string(c.choice) + "\"\n" + c.leaf;
    // The size check must come first and must stop the test: with a shorter tree the subtraction
    // below would wrap around and substr would throw.
    ASSERT_GE(tree.size(), expected.size());
    // Comparing the end of the tree also proves that exactly one offset leaf follows ucChoice and
    // that nothing comes after it.
    EXPECT_EQ(tree.substr(tree.size() - expected.size()), expected);
  }
}

// The DL carrier configuration: both flags clear shows five children; the second flag (named as
// the first) brings the NRS offset after the gap branch; bitmap ordinal 3 and a gap alternative
// with a null pointer show their ordinal alone; in-band information without the same-PCI
// indicator shows its flag and the control region size.
TEST(RrcSystemInfoEdges, DlCarrierConfiguration) {
  // Its own flag stays clear, so the branch shows that flag and the region size without any
  // same-PCI content.
  auto inband = Zeroed<ST_DL_CARRIERCONFIGCOMMON_NB_R14_DYN_INBANDCARRIERINFO_R14>();
  inband.eutraControlRegionSize_r14 = 2;
  auto config = Zeroed<ST_DL_CARRIERCONFIGCOMMON_NB_R14_DYN>();
  // 262143 is 2^18 - 1, too large for 16 bits, so the frequency leaf must keep the full 32-bit
  // value.
  config.dl_CarrierFreq_r14.carrierFreq_r13 = 262143;
  // Both flag lines carry the same name, so only their position tells them apart: the first
  // belongs to the in-band information, the second to the NRS offset.
  const std::string carrier =
      "T x\n"
      "  UINT32 OP_InbandCarrInfoR14 = \"%\"\n"
      "  UINT32 OP_InbandCarrInfoR14 = \"%\"\n"
      "  ST_CARR_FREQ_NB_R13 DlCarrFreqR14\n"
      "    UINT32 OP_CarrFreqOffsetR13 = \"0\"\n"
      "    UINT32 ulCarrFreqR13 = \"262143\"\n"
      "    ENUM_CARR_FREQ_NB_R13_ENUM1 enCarrFreqOffsetR13 = \"0\"\n";
  // Fills the two flags separately. The second search finds the second placeholder only because
  // the first has already been overwritten, so the order of these two lines matters.
  auto flags = [&carrier](char first, char second) {
    std::string text = carrier;
    text[text.find('%')] = first;
    text[text.find('%')] = second;
    return text;
  };
  // Both choices are zeroed, and ordinal 0 selects an alternative without content, shown as a leaf
  // with value 0 below the ordinal.
  EXPECT_EQ(Dumped(DumpDlCarrCfgCommNbR14, &config),
            flags('0', '0') +
                "  ST_DL_CARR_CFG_COMM_NB_R14_CHO1 DlBitmapNonAnchorR14\n"
                "    UINT8 ucChoice = \"0\"\n"
                "    UINT32 UseNoBitmapR14 = \"0\"\n"
                "  ST_DL_CARR_CFG_COMM_NB_R14_CHO2 DlGapNonAnchorR14\n"
                "    UINT8 ucChoice = \"0\"\n"
                "    UINT32 UseNoGapR14 = \"0\"\n");

  // The same config serves all three dumps, so members set in one step are still there in the next
  // unless they are overwritten.
  SetPresence(config, 0b10);
  config.nrs_PowerOffsetNonAnchor_r14 = 6;
  config.downlinkBitmapNonAnchor_r14.ucChoice = 3;
  config.dl_GapNonAnchor_r14.ucChoice = 2;  // explicit gap, pointer null
  EXPECT_EQ(Dumped(DumpDlCarrCfgCommNbR14, &config),
            flags('0', '1') +
                "  ST_DL_CARR_CFG_COMM_NB_R14_CHO1 DlBitmapNonAnchorR14\n"
                "    UINT8 ucChoice = \"3\"\n"
                "  ST_DL_CARR_CFG_COMM_NB_R14_CHO2 DlGapNonAnchorR14\n"
                "    UINT8 ucChoice = \"2\"\n"
                "  ENUM_DL_CARR_CFG_COMM_NB_R14_ENUM4 enNrsPwrOffsetNonAnchorR14 = \"6\"\n");

  // Replaces the earlier flags instead of adding to them. The NRS offset still holds 6 from the
  // step before, but its flag is now clear and its leaf must be gone.
  SetPresence(config, 0b01);
  config.inbandCarrierInfo_r14 = &inband;
  // Ordinal 1 in both choices means following the anchor carrier. Like ordinal 0 it has no
  // content, but it has a leaf name of its own.
  config.downlinkBitmapNonAnchor_r14.ucChoice = 1;
  config.dl_GapNonAnchor_r14.ucChoice = 1;
  EXPECT_EQ(Dumped(DumpDlCarrCfgCommNbR14, &config),
            flags('1', '0') +
                "  ST_DL_CARR_CFG_COMM_NB_R14_CHO1 DlBitmapNonAnchorR14\n"
                "    UINT8 ucChoice = \"1\"\n"
                "    UINT32 UseAnchorBitmapR14 = \"0\"\n"
                "  ST_DL_CARR_CFG_COMM_NB_R14_CHO2 DlGapNonAnchorR14\n"
                "    UINT8 ucChoice = \"1\"\n"
                "    UINT32 UseAnchorGapCfgR14 = \"0\"\n"
                "  ST_DL_CARR_CFG_COMM_NB_R14_SEQ3 *pInbandCarrInfoR14\n"
                "    UINT32 OP_SamePciIndR14 = \"0\"\n"
                "    ENUM_DL_CARR_CFG_COMM_NB_R14_ENUM6 enEutraCtrlRegionSizeR14 = \"2\"\n");
}

// SIB22: every flag clear shows the five flags alone; the anchor paging weight alone; a flagged
// list whose pointer is null shows no node, an empty probability list and a count without its
// array show their list branch without children.
TEST(RrcSystemInfoEdges, Sib22FlagsAndEmptyLists) {
  const std::string flags_clear =
      "T x\n"
      "  UINT32 OP_DlCfgListR14 = \"0\"\n"
      "  UINT32 OP_UlCfgListR14 = \"0\"\n"
      "  UINT32 OP_PagingWeightAnchorR14 = \"0\"\n"
      "  UINT32 OP_NprachProbAnchorListR14 = \"0\"\n"
      "  UINT32 OP_LateNonCrtclExten = \"0\"\n";
  auto sib22 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE22_NB_R14_DYN>();
  // Set before its flag is: the first dump must not show the 9, and the second, where only the
  // flag changes, must.
  sib22.pagingWeightAnchor_r14 = 9;
  EXPECT_EQ(Dumped(DumpSysInfoBlockType22NbR14, &sib22), flags_clear);

  // Bit 2 is the third flag in the tree, the anchor paging weight.
  SetPresence(sib22, 0b00100);
  EXPECT_EQ(Dumped(DumpSysInfoBlockType22NbR14, &sib22),
            "T x\n"
            "  UINT32 OP_DlCfgListR14 = \"0\"\n"
            "  UINT32 OP_UlCfgListR14 = \"0\"\n"
            "  UINT32 OP_PagingWeightAnchorR14 = \"1\"\n"
            "  UINT32 OP_NprachProbAnchorListR14 = \"0\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
            "  ENUM_PAGING_WEIGHT_NB_R14 enPagingWeightAnchorR14 = \"9\"\n");

  auto ul_list = Zeroed<ST_UL_CONFIGCOMMONLIST_NB_R14_DYN>();
  ul_list.ulCnt = 2;  // no array behind the count
  auto anchors = Zeroed<ST_NPRACH_PROBABILITYANCHORLIST_NB_R14_DYN>();
  // Bits 0, 1 and 3 flag the DL list, the UL list and the probability list. Bit 2 is clear again,
  // so the paging weight of 9 disappears although it is still stored.
  SetPresence(sib22, 0b01011);  // the DL list flagged, its pointer null
  sib22.ul_ConfigList_r14 = &ul_list;
  sib22.nprach_ProbabilityAnchorList_r14 = &anchors;
  // Two kinds of null give two results. A null list pointer, as for the DL list, drops the whole
  // branch; a list that exists but has no array, as for the UL list, keeps its count of 2 and an
  // element branch with nothing under it.
  EXPECT_EQ(Dumped(DumpSysInfoBlockType22NbR14, &sib22),
            "T x\n"
            "  UINT32 OP_DlCfgListR14 = \"1\"\n"
            "  UINT32 OP_UlCfgListR14 = \"1\"\n"
            "  UINT32 OP_PagingWeightAnchorR14 = \"0\"\n"
            "  UINT32 OP_NprachProbAnchorListR14 = \"1\"\n"
            "  UINT32 OP_LateNonCrtclExten = \"0\"\n"
            "  ST_UL_CFG_COMM_LIST_NB_R14 *pUlCfgListR14\n"
            "    UINT32 ulCnt = \"2\"\n"
            "    ST_UL_CFG_COMM_NB_R14 *pUlCfgCommNbR14\n"
            "  ST_NPRACH_PROB_ANCHOR_LIST_NB_R14 *pNprachProbAnchorListR14\n"
            "    UINT32 ulCnt = \"0\"\n"
            "    ST_NPRACH_PROB_ANCHOR_NB_R14 *pNprachProbAnchorNbR14\n");
}

}  // namespace
}  // namespace qn::ethergram::rrc
