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

}  // namespace
}  // namespace qn::ethergram::rrc
