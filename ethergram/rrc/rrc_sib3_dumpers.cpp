// The SIB3 tree (TS 36.331 SystemInformationBlockType3-NB: cell re-selection common to intra-,
// inter-frequency and inter-RAT re-selection), in the BCCH-DL-SCH pointer layout. Tables are
// defined children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

using Sib3 = ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN;
using IntraFreq = ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_INTRAFREQCELLRESELECTIONINFO_R13;
using IntraFreqV1430 = ST_INTRAFREQCELLRESELECTIONINFO_NB_V1430_DYN;

// The row names its member through the nested structure type, not Sib3, so this table fits only a
// pointer to that nested structure. The row for cellReselectionInfoCommon_r13 in the root table
// makes that pairing.
constexpr Row kCellReselectInfoComm[] = {
    RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE3_NB_R13_ENUM10", "enQHystR13",
             ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_CELLRESELECTIONINFOCOMMON_R13, q_Hyst_r13),
};

constexpr Row kCellReselectServFreqInfo[] = {
    RRC_LEAF("UINT8", "ucSNonIntraSearchR13",
             ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_CELLRESELECTIONSERVINGFREQINFO_R13,
             s_NonIntraSearch_r13),
};

// Flags 0 and 1 gate only q_QualMin_r13 and p_Max_r13; the other three leaves have no IfFlag and
// show each time. With flag 0 clear and flag 1 set, the values shown are cQRxLevMinR13, cPMaxR13,
// ucSIntraSearchPR13 and enTReselectR13. The level and power leaves are INT8 because such values
// can be negative: read as UINT8, -70 would become 186.
constexpr Row kIntraFreqCellReselectInfo[] = {
    Flag("OP_QQualMinR13", 0),
    Flag("OP_PMaxR13", 1),
    RRC_LEAF("INT8", "cQRxLevMinR13", IntraFreq, q_RxLevMin_r13),
    IfFlag(0, RRC_LEAF("INT8", "cQQualMinR13", IntraFreq, q_QualMin_r13)),
    IfFlag(1, RRC_LEAF("INT8", "cPMaxR13", IntraFreq, p_Max_r13)),
    RRC_LEAF("UINT8", "ucSIntraSearchPR13", IntraFreq, s_IntraSearchP_r13),
    RRC_LEAF("ENUM_T_RESELECT_NB_R13", "enTReselectR13", IntraFreq, t_Reselection_r13),
};

// The multi-band list: one NS-Pmax list per additional band.
constexpr Row kSib3MultiBandInfoList[] = {
    RRC_POINTED_LIST("ST_NS_PMAX_LIST_NB_R13", "*pNsPmaxListNbR13",
                     ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_MULTIBANDINFOLIST_R13, ulCnt, pElem,
                     DumpNsPmaxListNbR13),
};

constexpr Row kIntraFreqV1350[] = {
    RRC_LEAF("INT8", "cDeltaRxLevMinV1350", ST_INTRAFREQCELLRESELECTIONINFO_NB_V1350_DYN,
             delta_RxLevMin_v1350),
};

// Presence is tested twice on this path: flag 3 of the root table guards the group1 pointer, then
// flag 0 here guards the v1350 pointer inside the group. Flag numbers start again at 0 in each
// table, since they belong to that table's own structure.
constexpr Row kSib3Seq6[] = {
    Flag("OP_IntraFreqCellReselectInfoV1350", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_INTRA_FREQ_CELL_RESELECT_INFO_NB_V1350",
                                 "*pIntraFreqCellReselectInfoV1350",
                                 ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_GROUP1,
                                 intraFreqCellReselectionInfo_v1350, DumpRows<kIntraFreqV1350>)),
};

constexpr Row kIntraFreqV1360[] = {
    RRC_LEAF("UINT8", "ucSIntraSearchPV1360", ST_INTRAFREQCELLRESELECTIONINFO_NB_V1360_DYN,
             s_IntraSearchP_v1360),
};

constexpr Row kSib3Seq7[] = {
    Flag("OP_IntraFreqCellReselectInfoV1360", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_INTRA_FREQ_CELL_RESELECT_INFO_NB_V1360",
                                 "*pIntraFreqCellReselectInfoV1360",
                                 ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_GROUP2,
                                 intraFreqCellReselectionInfo_v1360, DumpRows<kIntraFreqV1360>)),
};

// The two offsets are independent, each with its own flag, so this structure can show neither,
// either one or both. That differs from v1350 and v1360, whose single leaf needs no flag of its
// own.
constexpr Row kIntraFreqV1430[] = {
    Flag("OP_PwrClass14dBmOffsetR14", 0),
    Flag("OP_CeAuthorisationOffsetR14", 1),
    IfFlag(0, RRC_LEAF("ENUM_INTRA_FREQ_CELL_RESELECT_INFO_NB_V1430_ENUM1",
                       "enPwrClass14dBmOffsetR14", IntraFreqV1430, powerClass14dBm_Offset_r14)),
    IfFlag(1, RRC_LEAF("ENUM_INTRA_FREQ_CELL_RESELECT_INFO_NB_V1430_ENUM2",
                       "enCeAuthorisationOffsetR14", IntraFreqV1430, ce_AuthorisationOffset_r14)),
};

// Named after its version, as the v1350 and v1360 groups are.
constexpr Row kSib3Seq8[] = {
    Flag("OP_IntraFreqCellReselectInfoV1430", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_INTRA_FREQ_CELL_RESELECT_INFO_NB_V1430",
                                 "*pIntraFreqCellReselectInfoV1430",
                                 ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_GROUP3,
                                 intraFreqCellReselectionInfo_v1430, DumpRows<kIntraFreqV1430>)),
};

constexpr Row kCellReselectInfoCommV1450[] = {
    RRC_LEAF("ENUM_CELL_RESELECT_INFO_COMM_NB_V1450_ENUM1", "enSSearchDeltaPR14",
             ST_CELLRESELECTIONINFOCOMMON_NB_V1450_DYN, s_SearchDeltaP_r14),
};

// Group4 extends the common re-selection information, not the intra-frequency part that groups 1
// to 3 extend. It is guarded by root flag 6, then by flag 0 here.
constexpr Row kSib3Seq9[] = {
    Flag("OP_CellReselectInfoCommV1450", 0),
    IfFlag(0, RRC_POINTER_BRANCH(
                  "ST_CELL_RESELECT_INFO_COMM_NB_V1450", "*pCellReselectInfoCommV1450",
                  ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN_GROUP4, cellReselectionInfoCommon_v1450,
                  DumpRows<kCellReselectInfoCommV1450>)),
};

// Each IfFlag number must match the Flag row that announces the member: 3, 4, 5 and 6 stand for
// group1 to group4, so OP_Exten002 is flag 5 and leads to group3 and kSib3Seq8. The three
// RRC_BRANCH rows are unconditional and lie inside Sib3; the guarded rows follow pointers, and the
// flag keeps an absent member's pointer from being followed.
constexpr Row kSysInfoBlockType3NbR13[] = {
    Flag("OP_FreqBandInfoR13", 0),
    Flag("OP_MultiBandInfoListR13", 1),
    Flag("OP_LateNonCrtclExten", 2),
    Flag("OP_Exten", 3),
    Flag("OP_Exten001", 4),
    Flag("OP_Exten002", 5),
    Flag("OP_Exten003", 6),
    RRC_BRANCH("ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ1", "CellReselectInfoCommR13", Sib3,
               cellReselectionInfoCommon_r13, DumpRows<kCellReselectInfoComm>),
    RRC_BRANCH("ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ2", "CellReselectServFreqInfoR13", Sib3,
               cellReselectionServingFreqInfo_r13, DumpRows<kCellReselectServFreqInfo>),
    RRC_BRANCH("ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ3", "IntraFreqCellReselectInfoR13", Sib3,
               intraFreqCellReselectionInfo_r13, DumpRows<kIntraFreqCellReselectInfo>),
    IfFlag(0, RRC_POINTER_BRANCH("ST_NS_PMAX_LIST_NB_R13", "*pFreqBandInfoR13", Sib3,
                                 freqBandInfo_r13, DumpNsPmaxListNbR13)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ4", "*pMultiBandInfoListR13",
                                 Sib3, multiBandInfoList_r13, DumpRows<kSib3MultiBandInfoList>)),
    IfFlag(2, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE3_NB_R13_OCT5", "*pLateNonCrtclExten", Sib3,
                                 lateNonCriticalExtension, DumpLateNonCrtclExtenUpper)),
    IfFlag(3, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ6", "*pExten", Sib3, group1,
                                 DumpRows<kSib3Seq6>)),
    IfFlag(4, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ7", "*pExten001", Sib3, group2,
                                 DumpRows<kSib3Seq7>)),
    IfFlag(5, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ8", "*pExten002", Sib3, group3,
                                 DumpRows<kSib3Seq8>)),
    IfFlag(6, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE3_NB_R13_SEQ9", "*pExten003", Sib3, group4,
                                 DumpRows<kSib3Seq9>)),
};

}  // namespace

// The raw byte pointer carries no type, so the caller must pass the start of an
// ST_SYSTEMINFORMATIONBLOCKTYPE3_NB_R13_DYN; nothing here checks it.
void DumpSysInfoBlockType3NbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  // Only the root table is named here. The nested ones are reached as DumpRows template arguments,
  // which is why each must be defined before its parent.
  AddRows(out, data, kSysInfoBlockType3NbR13, context);
}

}  // namespace qn::ethergram::rrc
