// Golden trees of BCCH-DL-SCH messages (SIB1 and system information) encoded by an independent
// encoder (tests/data/make_rrc_encodings.sh), decoded by the decoder library and shown by
// ParseAirStructByName. Expected values are those given to the encoder (rrc_messages.erl.in):
// enumerations by their index in TS 36.331, integers as themselves.
#include <gtest/gtest.h>

#include "ethergram/rrc/tests/rrc_message_test_support.h"

namespace qn::ethergram::rrc {
namespace {

using testing::Find;
using testing::MessageTree;
using testing::SubtreeText;

constexpr const char* kBcchDlSch = "ST_BCCH_DL_SCH_MSG_NB";

// Every member of SIB1 and its extensions set: two PLMNs (MCC only in the first), negative powers,
// the NS-Pmax and multi-band lists, the 40-subframe bitmap, a scheduling entry with no mapped
// block, the upper-case late extension.
TEST(RrcSystemInfoTree, Sib1WithEveryMember) {
  const AirStructRoot root = MessageTree("sib1_full", kBcchDlSch);
  EXPECT_EQ(root.name, kBcchDlSch);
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

struct NodeCase {
  const char* encoding;
  std::initializer_list<std::string_view> path;
  const char* tree;
};

TEST(RrcSystemInfoTree, FrameAndSib1Variants) {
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
  for (const NodeCase& c : cases) {
    SCOPED_TRACE(c.encoding);
    EXPECT_EQ(SubtreeText(MessageTree(c.encoding, kBcchDlSch), c.path), c.tree);
  }
}

// No optional member: the ten flags "0", then only the six mandatory nodes.
TEST(RrcSystemInfoTree, Sib1WithoutOptionalMembers) {
  const AirStructRoot root = MessageTree("sib1_minimal", kBcchDlSch);
  const AirStructNode* sib1 = Find(root, {"Msg", "pC1", "*pSysInfoBlockType1R13"});
  ASSERT_TRUE(sib1);
  std::string names;
  for (const AirStructNode& child : sib1->children) {
    if (child.name.starts_with("OP_")) EXPECT_EQ(child.value, "0") << child.name;
    names += child.name + " ";
  }
  EXPECT_EQ(names,
            "OP_PMaxR13 OP_FreqBandInfoR13 OP_MultiBandInfoListR13 OP_DlBitmapR13 "
            "OP_EutraCtrlRegionSizeR13 OP_NrsCrsPwrOffsetR13 OP_SiRadioFrameOffsetR13 "
            "OP_SysInfoValTagListR13 OP_LateNonCrtclExten OP_NonCrtclExten ucHyperSfnMsbR13 "
            "CellAcsRelatedInfoR13 CellSelectInfoR13 usFreqBandIndR13 SchedulInfoListR13 "
            "enSiWinLenR13 ");
}

std::string BlockNames(const AirStructRoot& root) {
  const AirStructNode* list =
      Find(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens", "*pSysInfoR13", "SibTypeAndInfoR13",
                  "*pSysInfoNbR13IesCho4"});
  std::string names;
  for (const AirStructNode& element : list ? list->children : std::vector<AirStructNode>{})
    names += element.name + ":" + element.children.back().name + " ";
  return names;
}

// A system information message of three blocks: SIB2 with every common radio resource (NPRACH
// thresholds and resources, DMRS with the cyclic shift under the base sequence's name, negative
// powers, the upper-case multi-band list), SIB14 per PLMN, SIB16 with the extreme time values.
TEST(RrcSystemInfoTree, SystemInformationWithThreeBlocks) {
  const AirStructRoot root = MessageTree("si_sib2_sib14_sib16", kBcchDlSch);
  EXPECT_EQ(BlockNames(root), "[0]:*pSib2R13 [1]:*pSib14R13 [2]:*pSib16R13 ");
  const char* const kBlock = "*pSysInfoNbR13IesCho4";
  const AirStructNode* blocks = Find(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens",
                                            "*pSysInfoR13", "SibTypeAndInfoR13", kBlock});
  ASSERT_TRUE(blocks);
  ASSERT_EQ(blocks->children.size(), 3u);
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
  const AirStructRoot root = MessageTree("si_sib14_common_sib16_bare", kBcchDlSch);
  EXPECT_EQ(BlockNames(root), "[0]:*pSib14R13 [1]:*pSib16R13 ");
  const AirStructNode* blocks =
      Find(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens", "*pSysInfoR13", "SibTypeAndInfoR13",
                  "*pSysInfoNbR13IesCho4"});
  ASSERT_TRUE(blocks);
  ASSERT_EQ(blocks->children.size(), 2u);
  const AirStructNode& sib14 = blocks->children[0].children.back();
  ASSERT_FALSE(sib14.children.empty());
  EXPECT_EQ(ethergram::testing::TreeText(sib14.children.back()),
            "ST_SYS_INFO_BLOCK_TYPE14_NB_R13_CHO1 *pAbParamR13\n"
            "  UINT8 ucChoice = \"0\"\n"
            "  ST_AB_CFG_NB_R13 *pAbCommR13\n"
            "    UINT32 OP_AbBarringForExceptionDataR13 = \"0\"\n"
            "    ENUM_AB_CFG_NB_R13_ENUM1 enAbCategoryR13 = \"2\"\n"
            "    UINT16 usAbBarringBitmapR13 = \"682\"\n"
            "    UINT8 ucAbBarringForSpecialAcR13 = \"21\"\n");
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

// Every RRC structure name of the dispatch now shows its own tree: a decodable message under each
// name never yields the one-leaf placeholder.
TEST(RrcSystemInfoTree, NoRrcNameShowsThePlaceholder) {
  const char* const kRrcNames[][2] = {
      {"ST_BCCH_BCH_MSG_NB", "mib_inband_different_pci"},
      {"ST_BCCH_DL_SCH_MSG_NB", "si_sib2_sib14_sib16"},
      {"ST_BCCH_DL_SCH_MSG_NB", "sib1_full"},
      {"ST_PCCH_MSG_NB", "paging_sixteen_records"},
      {"ST_DL_CCCH_MSG_NB", "reject_with_wait_time"},
      {"ST_DL_DCCH_MSG_NB", "resume"},
      {"ST_UL_CCCH_MSG_NB", "resume_request"},
      {"ST_UL_DCCH_MSG_NB", "ul_information_transfer"},
  };
  for (const auto& [struct_name, encoding] : kRrcNames) {
    SCOPED_TRACE(struct_name);
    const AirStructRoot root = MessageTree(encoding, struct_name);
    ASSERT_EQ(root.items.size(), 1u);
    EXPECT_EQ(root.items[0].name, "Msg");
    EXPECT_EQ(root.items[0].kind, 0);
    EXPECT_FALSE(root.items[0].children.empty());
  }
}

// SIB4 neighbours (list branch ST_..., elements T_...) and cell ranges; SIB5 with every
// optional member of a carrier: the offset under the name ENUM_Q_OFFSET_RANGE, physical cell
// identities past 255 with all their digits.
TEST(RrcSystemInfoTree, NeighbourBlocks) {
  const AirStructRoot root = MessageTree("si_sib4_sib5", kBcchDlSch);
  EXPECT_EQ(BlockNames(root), "[0]:*pSib4R13 [1]:*pSib5R13 ");
  const AirStructNode* blocks =
      Find(root, {"Msg", "pC1", "*pSysInfoR13", "CrtclExtens", "*pSysInfoR13", "SibTypeAndInfoR13",
                  "*pSysInfoNbR13IesCho4"});
  ASSERT_TRUE(blocks);
  ASSERT_EQ(blocks->children.size(), 2u);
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
