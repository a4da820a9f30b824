// The SIB4 and SIB5 trees (TS 36.331 SystemInformationBlockType4-NB-r13 intra-frequency neighbours
// and SystemInformationBlockType5-NB-r13 inter-frequency carriers), in the BCCH-DL-SCH pointer
// layout. Tables are defined children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

using Sib4 = ST_SYSTEMINFORMATIONBLOCKTYPE4_NB_R13_DYN;
using Sib5 = ST_SYSTEMINFORMATIONBLOCKTYPE5_NB_R13_DYN;
using Carrier = ST_INTERFREQCARRIERFREQINFO_NB_R13_DYN;

constexpr Row kIntraFreqNeighCellInfo[] = {
    RRC_LEAF("UINT16", "usPhysCellId", ST_INTRAFREQNEIGHCELLINFO_DYN, physCellId),
    RRC_LEAF("ENUM_Q_OFFSET_RANGE", "enQOffsetCell", ST_INTRAFREQNEIGHCELLINFO_DYN, q_OffsetCell),
};

// The list branch reads ST_..., its elements T_... .
constexpr Row kIntraFreqNeighCellList[] = {
    [] {
      // The macro takes one type text, but this list needs two. The row is first built with the
      // element name T_INTRA_FREQ_NEIGH_CELL_INFO and then adjusted; the lambda runs at once, so
      // the finished row is still a compile-time constant.
      Row row = RRC_POINTED_LIST("T_INTRA_FREQ_NEIGH_CELL_INFO", "*pIntraFreqNeighCellInfo",
                                 ST_INTRAFREQNEIGHCELLLIST_DYN, ulCnt, pElem,
                                 DumpRows<kIntraFreqNeighCellInfo>);
      // Must come before the next line: it saves the T_ name for the elements. In the other order
      // both fields would hold the ST_ name.
      row.element_type = row.type;
      row.type = "ST_INTRA_FREQ_NEIGH_CELL_INFO";
      return row;
    }(),
};

// usStart shows each time, enRange only with flag 0. A black-list entry for a single cell
// therefore shows usStart without a range.
constexpr Row kPhysCellIdRange[] = {
    Flag("OP_Range", 0),
    RRC_LEAF("UINT16", "usStart", ST_PHYSCELLIDRANGE_DYN, start),
    IfFlag(0, RRC_LEAF("ENUM_PHYS_CELL_ID_RANGE_ENUM1", "enRange", ST_PHYSCELLIDRANGE_DYN, range)),
};

constexpr Row kIntraFreqBlackCellList[] = {
    RRC_POINTED_LIST("ST_PHYS_CELL_ID_RANGE", "*pPhysCellIdRange", ST_INTRAFREQBLACKCELLLIST_DYN,
                     ulCnt, pElem, DumpRows<kPhysCellIdRange>),
};

// All three members listed here are optional pointers with their own flags, so a block with the
// three flags clear shows the OP_ rows and nothing else.
constexpr Row kSysInfoBlockType4NbR13[] = {
    Flag("OP_IntraFreqNeighCellListR13", 0),
    Flag("OP_IntraFreqBlackCellListR13", 1),
    Flag("OP_LateNonCrtclExten", 2),
    IfFlag(0,
           RRC_POINTER_BRANCH("ST_INTRA_FREQ_NEIGH_CELL_LIST", "*pIntraFreqNeighCellListR13", Sib4,
                              intraFreqNeighCellList_r13, DumpRows<kIntraFreqNeighCellList>)),
    IfFlag(1,
           RRC_POINTER_BRANCH("ST_INTRA_FREQ_BLACK_CELL_LIST", "*pIntraFreqBlackCellListR13", Sib4,
                              intraFreqBlackCellList_r13, DumpRows<kIntraFreqBlackCellList>)),
    IfFlag(2, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE4_NB_R13_OCT1", "*pLateNonCrtclExten", Sib4,
                                 lateNonCriticalExtension, DumpLateNonCrtclExten)),
};

// Both inter-frequency cell lists have this layout.
static_assert(offsetof(ST_INTERFREQBLACKCELLLIST_NB_R13_DYN, pElem) ==
              offsetof(ST_INTERFREQNEIGHCELLLIST_NB_R13_DYN, pElem));
// One table serves both lists and reads them through the neighbour type. The assertion above stops
// the build if pElem moves in only one of the two structures, which would make the black list read
// its pointer from the wrong place. The elements are plain 16-bit cell identities, not structures,
// so no element table is needed.
constexpr Row kInterFreqCellListNbR13[] = {
    RRC_POINTED_HEX16("UINT16_PHYS_CELL_ID", "*pusPhysCellId", ST_INTERFREQNEIGHCELLLIST_NB_R13_DYN,
                      ulCnt, pElem),
};

constexpr Row kCarrierSeq1[] = {
    Flag("OP_DeltaRxLevMinV1350", 0),
    IfFlag(0, RRC_LEAF("INT8", "cDeltaRxLevMinV1350", ST_INTERFREQCARRIERFREQINFO_NB_R13_DYN_GROUP1,
                       delta_RxLevMin_v1350)),
};

// Group2, behind carrier flag 7. Both offsets are per carrier, so two carriers in one list can
// differ in which of them show.
constexpr Row kCarrierSeq2[] = {
    Flag("OP_PwrClass14dBmOffsetR14", 0),
    Flag("OP_CeAuthorisationOffsetR14", 1),
    IfFlag(0, RRC_LEAF("ENUM_INTER_FREQ_CARR_FREQ_INFO_NB_R13_ENUM3", "enPwrClass14dBmOffsetR14",
                       ST_INTERFREQCARRIERFREQINFO_NB_R13_DYN_GROUP2, powerClass14dBm_Offset_r14)),
    IfFlag(1, RRC_LEAF("ENUM_INTER_FREQ_CARR_FREQ_INFO_NB_R13_ENUM4", "enCeAuthorisationOffsetR14",
                       ST_INTERFREQCARRIERFREQINFO_NB_R13_DYN_GROUP2, ce_AuthorisationOffset_r14)),
};

// The frequency offset shows under the name ENUM_Q_OFFSET_RANGE with the type text INT8, its
// byte zero-extended.
constexpr Row kInterFreqCarrFreqInfoNbR13[] = {
    Flag("OP_QQualMinR13", 0),
    Flag("OP_PMaxR13", 1),
    Flag("OP_QOffsetFreqR13", 2),
    Flag("OP_InterFreqNeighCellListR13", 3),
    Flag("OP_InterFreqBlackCellListR13", 4),
    Flag("OP_MultiBandInfoListR13", 5),
    Flag("OP_Exten", 6),
    Flag("OP_Exten001", 7),
    RRC_BRANCH("ST_CARR_FREQ_NB_R13", "DlCarrFreqR13", Carrier, dl_CarrierFreq_r13,
               DumpCarrFreqNbR13),
    RRC_LEAF("INT8", "cQRxLevMinR13", Carrier, q_RxLevMin_r13),
    IfFlag(0, RRC_LEAF("INT8", "cQQualMinR13", Carrier, q_QualMin_r13)),
    IfFlag(1, RRC_LEAF("INT8", "cPMaxR13", Carrier, p_Max_r13)),
    IfFlag(2, RRC_LEAF("INT8", "ENUM_Q_OFFSET_RANGE", Carrier, q_OffsetFreq_r13)),
    IfFlag(3, RRC_POINTER_BRANCH("ST_INTER_FREQ_NEIGH_CELL_LIST_NB_R13",
                                 "*pInterFreqNeighCellListR13", Carrier, interFreqNeighCellList_r13,
                                 DumpRows<kInterFreqCellListNbR13>)),
    IfFlag(4, RRC_POINTER_BRANCH("ST_INTER_FREQ_BLACK_CELL_LIST_NB_R13",
                                 "*pInterFreqBlackCellListR13", Carrier, interFreqBlackCellList_r13,
                                 DumpRows<kInterFreqCellListNbR13>)),
    IfFlag(5, RRC_POINTER_BRANCH("ST_MULTI_BAND_INFO_LIST_NB_R13", "*pMultiBandInfoListR13",
                                 Carrier, multiBandInfoList_r13, DumpMultiBandInfoListNbR13)),
    IfFlag(6, RRC_POINTER_BRANCH("ST_INTER_FREQ_CARR_FREQ_INFO_NB_R13_SEQ1", "*pExten", Carrier,
                                 group1, DumpRows<kCarrierSeq1>)),
    IfFlag(7, RRC_POINTER_BRANCH("ST_INTER_FREQ_CARR_FREQ_INFO_NB_R13_SEQ2", "*pExten001", Carrier,
                                 group2, DumpRows<kCarrierSeq2>)),
};

// The element table is the full carrier table, so flags are read afresh for each carrier. With
// ulCnt 2, the first carrier may show its cell lists while the second, with flags 3 and 4 clear,
// shows none.
constexpr Row kInterFreqCarrFreqListNbR13[] = {
    RRC_POINTED_LIST("ST_INTER_FREQ_CARR_FREQ_INFO_NB_R13", "*pInterFreqCarrFreqInfoNbR13",
                     ST_INTERFREQCARRIERFREQLIST_NB_R13_DYN, ulCnt, pElem,
                     DumpRows<kInterFreqCarrFreqInfoNbR13>),
};

constexpr Row kSib5Seq2[] = {
    Flag("OP_ScptmFreqOffsetR14", 0),
    IfFlag(0, RRC_LEAF("UINT8", "ucScptmFreqOffsetR14",
                       ST_SYSTEMINFORMATIONBLOCKTYPE5_NB_R13_DYN_GROUP1, scptm_FreqOffset_r14)),
};

// The carrier list and t_Reselection_r13 have no flag and show each time; the list structure lies
// inside Sib5, while its elements are behind a pointer. The SEQ2 in the name of the extension
// branch does not match its group number: flag 1 guards group1, which kSib5Seq2 reads.
constexpr Row kSysInfoBlockType5NbR13[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_Exten", 1),
    RRC_BRANCH("ST_INTER_FREQ_CARR_FREQ_LIST_NB_R13", "InterFreqCarrFreqListR13", Sib5,
               interFreqCarrierFreqList_r13, DumpRows<kInterFreqCarrFreqListNbR13>),
    RRC_LEAF("ENUM_T_RESELECT_NB_R13", "enTReselectR13", Sib5, t_Reselection_r13),
    IfFlag(0, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE5_NB_R13_OCT1", "*pLateNonCrtclExten", Sib5,
                                 lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE5_NB_R13_SEQ2", "*pExten", Sib5, group1,
                                 DumpRows<kSib5Seq2>)),
};

}  // namespace

// data must point to the SIB4 structure. Swapping the SIB4 and SIB5 entry points would still
// compile, as both take plain bytes, but the rows would read members at wrong places.
void DumpSysInfoBlockType4NbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kSysInfoBlockType4NbR13, context);
}
void DumpSysInfoBlockType5NbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  // One call covers the whole SIB5 tree: the carriers, their cell lists and the extension groups
  // are reached through the DumpRows arguments in the tables.
  AddRows(out, data, kSysInfoBlockType5NbR13, context);
}

}  // namespace qn::ethergram::rrc
