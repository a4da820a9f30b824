// Trees of hand-filled BCCH-DL-SCH structures for what the encoded messages do not reach: 16-bit
// hex lists (values past 255 keep all their digits), null pointers behind set flags or counts,
// empty lists and unknown block ordinals.
#include <gtest/gtest.h>

#include "ethergram/core/tests/air_struct_tree_text.h"
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/tests/rrc_tree_test_support.h"

namespace qn::ethergram::rrc {
namespace {

using testing::Dumped;
using testing::SetPresence;
using testing::Zeroed;

TEST(RrcSystemInfoEdges, MbmsServiceAreasShowEveryDigit) {
  std::uint16_t intra[] = {0x0005, 0x1234, 0xFFFF};
  auto intra_list = Zeroed<ST_MBMS_SAI_LIST_R11_DYN>();
  intra_list.ulCnt = 3;
  intra_list.pElem = intra;
  auto broken_list = Zeroed<ST_MBMS_SAI_LIST_R11_DYN>();
  broken_list.ulCnt = 2;  // a count without its array shows the empty text
  ST_MBMS_SAI_INTERFREQ_NB_R14_DYN inter[1] = {Zeroed<ST_MBMS_SAI_INTERFREQ_NB_R14_DYN>()};
  inter[0].dl_CarrierFreq_r14.carrierFreq_r13 = 2525;
  inter[0].mbms_SAI_List_r14 = broken_list;
  auto inter_list = Zeroed<ST_MBMS_SAI_INTERFREQLIST_NB_R14_DYN>();
  inter_list.ulCnt = 1;
  inter_list.pElem = inter;
  auto sib15 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE15_NB_R14_DYN>();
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

TEST(RrcSystemInfoEdges, BlockListWithUnknownOrdinalAndEmptyList) {
  ST_SYSTEMINFORMATION_NB_R13_IES_DYN_SIB_TYPEANDINFO_R13_ELEM blocks[2] = {
      Zeroed<ST_SYSTEMINFORMATION_NB_R13_IES_DYN_SIB_TYPEANDINFO_R13_ELEM>(),
      Zeroed<ST_SYSTEMINFORMATION_NB_R13_IES_DYN_SIB_TYPEANDINFO_R13_ELEM>()};
  blocks[0].ucChoice = 9;    // past sib22-v1430
  blocks[1].ucChoice = 255;  // the decoder's unknown alternative
  auto ies = Zeroed<ST_SYSTEMINFORMATION_NB_R13_IES_DYN>();
  ies.sib_TypeAndInfo_r13.ulCnt = 2;
  ies.sib_TypeAndInfo_r13.pElem = blocks;
  SetPresence(ies, 0b10);
  auto info = Zeroed<ST_SYSTEMINFORMATION_NB_DYN>();
  info.criticalExtensions.u.systemInformation_r13 = &ies;
  auto c1 = Zeroed<ST_BCCH_DL_SCH_MESSAGETYPE_NB_DYN_C1>();
  c1.u.systemInformation_r13 = &info;
  auto message = Zeroed<ST_BCCH_DL_SCH_MESSAGE_NB_DYN>();
  message.message.u.c1 = &c1;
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
    ies.sib_TypeAndInfo_r13.ulCnt = c.count;
    AirStructRoot root;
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
  SetPresence(r14_group, 0b10);
  r14_group.cqi_Reporting_r14 = 0;
  auto sib2 = Zeroed<ST_SYSTEMINFORMATIONBLOCKTYPE2_NB_R13_DYN>();
  SetPresence(sib2, 0b1100);
  sib2.group1 = &cp_group;
  sib2.group2 = &r14_group;
  SetPresence(sib2.ue_TimersAndConstants_r13, 1);
  sib2.ue_TimersAndConstants_r13.group1 = &timers_group;
  const std::string tree = Dumped(DumpSysInfoBlockType2NbR13, &sib2);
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
  EXPECT_EQ(tree.find("enServingCellMeasInfoR14"), std::string::npos);
}

}  // namespace
}  // namespace qn::ethergram::rrc
