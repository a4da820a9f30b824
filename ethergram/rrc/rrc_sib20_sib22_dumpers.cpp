// The SIB20 and SIB22 trees (TS 36.331 SystemInformationBlockType20-NB-r14 SC-MCCH control and
// SystemInformationBlockType22-NB-r14 non-anchor carriers for paging and random access) and the
// DL-CarrierConfigCommon-NB-r14 both show, in the BCCH-DL-SCH pointer layout. Tables are defined
// children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

using DlCarr = ST_DL_CARRIERCONFIGCOMMON_NB_R14_DYN;
using DlBitmapChoice = ST_DL_CARRIERCONFIGCOMMON_NB_R14_DYN_DOWNLINKBITMAPNONANCHOR_R14;
using DlGapChoice = ST_DL_CARRIERCONFIGCOMMON_NB_R14_DYN_DL_GAPNONANCHOR_R14;
using Inband = ST_DL_CARRIERCONFIGCOMMON_NB_R14_DYN_INBANDCARRIERINFO_R14;
using SamePciChoice =
    ST_DL_CARRIERCONFIGCOMMON_NB_R14_DYN_INBANDCARRIERINFO_R14_SAMEPCI_INDICATOR_R14;
using Sib20 = ST_SYSTEMINFORMATIONBLOCKTYPE20_NB_R14_DYN;
using ScMcchCarrier = ST_SYSTEMINFORMATIONBLOCKTYPE20_NB_R14_DYN_SC_MCCH_CARRIERCONFIG_R14;
using NpdcchScMcch = ST_NPDCCH_SC_MCCH_CONFIG_NB_R14_DYN;
using Scheduling = ST_SC_MCCH_SCHEDULINGINFO_NB_R14_DYN;
using PeriodOffset = ST_SC_MCCH_SCHEDULINGINFO_NB_R14_DYN_SCHEDULINGPERIODSTARTOFFSETSCPTM_R14;
using Sib22 = ST_SYSTEMINFORMATIONBLOCKTYPE22_NB_R14_DYN;
using PcchR14 = ST_PCCH_CONFIG_NB_R14_DYN;
using NprachR14 = ST_NPRACH_PARAMETERS_NB_R14_DYN_NPRACH_PARAMETERS_R14;

// The empty alternatives show their union byte under the type text UINT32.
constexpr Row kDlBitmapNonAnchor[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("UINT32", "UseNoBitmapR14", DlBitmapChoice, u.useNoBitmap_r14)),
    IfChoice(1, RRC_LEAF("UINT32", "UseAnchorBitmapR14", DlBitmapChoice, u.useAnchorBitmap_r14)),
    IfChoice(2, RRC_POINTER_BRANCH("ST_DL_BITMAP_NB_R13", "*pExpliBitmapConfgR14", DlBitmapChoice,
                                   u.explicitBitmapConfiguration_r14, DumpDlBitmapNbR13)),
};

// Same shape as the bitmap choice above: 0 means no gap, 1 the gap of the anchor carrier and 2 an
// explicit one. Only ordinal 2 has a pointer in the union, so the pointer branch must not run for
// the other two.
constexpr Row kDlGapNonAnchor[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("UINT32", "UseNoGapR14", DlGapChoice, u.useNoGap_r14)),
    IfChoice(1, RRC_LEAF("UINT32", "UseAnchorGapCfgR14", DlGapChoice, u.useAnchorGapConfig_r14)),
    IfChoice(2, RRC_POINTER_BRANCH("ST_DL_GAP_CFG_NB_R13", "*pExpliGapConfgR14", DlGapChoice,
                                   u.explicitGapConfiguration_r14, DumpDlGapCfgNbR13)),
};

// The index counts resource blocks from the middle of the LTE carrier in both directions, so it is
// signed; as an unsigned byte, -5 would read 251.
constexpr Row kSamePci[] = {
    RRC_LEAF(
        "INT8", "cIndexToMidPrbR14",
        ST_DL_CARRIERCONFIGCOMMON_NB_R14_DYN_INBANDCARRIERINFO_R14_SAMEPCI_INDICATOR_R14_SAMEPCI_R14,
        indexToMidPRB_r14),
};

// Applies when the cell identities differ, where the receiver can't take the number of LTE
// reference signal ports from its own cell and has to be told.
constexpr Row kDifferentPci[] = {
    RRC_LEAF(
        "ENUM_DL_CARR_CFG_COMM_NB_R14_ENUM9", "enEutraNumCrsPortsR14",
        ST_DL_CARRIERCONFIGCOMMON_NB_R14_DYN_INBANDCARRIERINFO_R14_SAMEPCI_INDICATOR_R14_DIFFERENTPCI_R14,
        eutra_NumCRS_Ports_r14),
};

// Even though each alternative holds a single small member, the union stores pointers to them. The
// ordinal picks which structure the pointer leads to: 0 to the signed index, 1 to the port
// enumeration. Swapping the two would show a byte of the wrong meaning without an error.
constexpr Row kSamePciIndicator[] = {
    Choice(),
    IfChoice(0, RRC_POINTER_BRANCH("ST_DL_CARR_CFG_COMM_NB_R14_SEQ7", "*pSamePciR14", SamePciChoice,
                                   u.samePCI_r14, DumpRows<kSamePci>)),
    IfChoice(1, RRC_POINTER_BRANCH("ST_DL_CARR_CFG_COMM_NB_R14_SEQ8", "*pDifferentPciR14",
                                   SamePciChoice, u.differentPCI_r14, DumpRows<kDifferentPci>)),
};

// Flag 0 covers the indicator alone. The control region size is mandatory once the in-band
// structure exists, so it shows even when the indicator is absent.
constexpr Row kInbandCarrInfo[] = {
    Flag("OP_SamePciIndR14", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_DL_CARR_CFG_COMM_NB_R14_CHO5", "*pSamePciIndR14", Inband,
                                 samePCI_Indicator_r14, DumpRows<kSamePciIndicator>)),
    RRC_LEAF("ENUM_DL_CARR_CFG_COMM_NB_R14_ENUM6", "enEutraCtrlRegionSizeR14", Inband,
             eutraControlRegionSize_r14),
};

// Both flag leaves bear the in-band member's name; the second shows the NRS power offset's bit.
constexpr Row kDlCarrCfgCommNbR14[] = {
    Flag("OP_InbandCarrInfoR14", 0),
    Flag("OP_InbandCarrInfoR14", 1),
    RRC_BRANCH("ST_CARR_FREQ_NB_R13", "DlCarrFreqR14", DlCarr, dl_CarrierFreq_r14,
               DumpCarrFreqNbR13),
    RRC_BRANCH("ST_DL_CARR_CFG_COMM_NB_R14_CHO1", "DlBitmapNonAnchorR14", DlCarr,
               downlinkBitmapNonAnchor_r14, DumpRows<kDlBitmapNonAnchor>),
    RRC_BRANCH("ST_DL_CARR_CFG_COMM_NB_R14_CHO2", "DlGapNonAnchorR14", DlCarr, dl_GapNonAnchor_r14,
               DumpRows<kDlGapNonAnchor>),
    IfFlag(0, RRC_POINTER_BRANCH("ST_DL_CARR_CFG_COMM_NB_R14_SEQ3", "*pInbandCarrInfoR14", DlCarr,
                                 inbandCarrierInfo_r14, DumpRows<kInbandCarrInfo>)),
    IfFlag(1, RRC_LEAF("ENUM_DL_CARR_CFG_COMM_NB_R14_ENUM4", "enNrsPwrOffsetNonAnchorR14", DlCarr,
                       nrs_PowerOffsetNonAnchor_r14)),
};

// --- SIB20 ---

constexpr Row kNpdcchScMcchCfg[] = {
    RRC_LEAF("ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM1", "enNpdcchNumRepetitionsScMcchR14",
             NpdcchScMcch, npdcch_NumRepetitions_SC_MCCH_r14),
    RRC_LEAF("ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM2", "enNpdcchStartSfScMcchR14", NpdcchScMcch,
             npdcch_StartSF_SC_MCCH_r14),
    RRC_LEAF("ENUM_NPDCCH_SC_MCCH_CFG_NB_R14_ENUM3", "enNpdcchOffsetScMcchR14", NpdcchScMcch,
             npdcch_Offset_SC_MCCH_r14),
};

// The alternatives differ in kind: 0 holds a pointer to a complete carrier configuration, 1 holds
// a one-byte index directly in the union. Reading alternative 1 as a pointer would take the index
// for an address, so the ordinal has to be matched first. DumpDlCarrCfgCommNbR14 is defined at the
// end of the file and can be named here because it is already declared.
constexpr Row kScMcchCarrCfg[] = {
    Choice(),
    IfChoice(0, RRC_POINTER_BRANCH("ST_DL_CARR_CFG_COMM_NB_R14", "*pDlCarrCfgR14", ScMcchCarrier,
                                   u.dl_CarrierConfig_r14, DumpDlCarrCfgCommNbR14)),
    IfChoice(1, RRC_LEAF("UINT8", "ucDlCarrIndexR14", ScMcchCarrier, u.dl_CarrierIndex_r14)),
};

// schedulingPeriodStartOffsetSCPTM-r14: the period in subframes names the offset, one byte up to
// sf256 and 16 bits from sf320.
constexpr std::uint8_t kLastPeriod = 15;
// An offset runs from 0 to the period minus one, which sets the member width: ordinal 8 (sf256)
// goes up to 255 and fits a byte, ordinal 9 (sf320) goes up to 319 and doesn't. The members
// overlap in the union, so the type in a row has to match its ordinal. An offset of 5000 with
// ordinal 15 reads usSf8192; read as one byte it would be cut short.
constexpr Row kPeriodStartOffset[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("UINT8", "ucSf10", PeriodOffset, u.sf10)),
    IfChoice(1, RRC_LEAF("UINT8", "ucSf20", PeriodOffset, u.sf20)),
    IfChoice(2, RRC_LEAF("UINT8", "ucSf32", PeriodOffset, u.sf32)),
    IfChoice(3, RRC_LEAF("UINT8", "ucSf40", PeriodOffset, u.sf40)),
    IfChoice(4, RRC_LEAF("UINT8", "ucSf64", PeriodOffset, u.sf64)),
    IfChoice(5, RRC_LEAF("UINT8", "ucSf80", PeriodOffset, u.sf80)),
    IfChoice(6, RRC_LEAF("UINT8", "ucSf128", PeriodOffset, u.sf128)),
    IfChoice(7, RRC_LEAF("UINT8", "ucSf160", PeriodOffset, u.sf160)),
    IfChoice(8, RRC_LEAF("UINT8", "ucSf256", PeriodOffset, u.sf256)),
    IfChoice(9, RRC_LEAF("UINT16", "usSf320", PeriodOffset, u.sf320)),
    IfChoice(10, RRC_LEAF("UINT16", "usSf512", PeriodOffset, u.sf512)),
    IfChoice(11, RRC_LEAF("UINT16", "usSf640", PeriodOffset, u.sf640)),
    IfChoice(12, RRC_LEAF("UINT16", "usSf1024", PeriodOffset, u.sf1024)),
    IfChoice(13, RRC_LEAF("UINT16", "usSf2048", PeriodOffset, u.sf2048)),
    IfChoice(14, RRC_LEAF("UINT16", "usSf4096", PeriodOffset, u.sf4096)),
    IfChoice(kLastPeriod, RRC_LEAF("UINT16", "usSf8192", PeriodOffset, u.sf8192)),
};

// An ordinal past the last period still gets its one leaf, with empty texts.
void DumpPeriodStartOffset(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  // Handles ordinals 0 to 15 through the table. For a larger one none of the sixteen IfChoice rows
  // matches, which leaves the case to the check below.
  AddRows(out, data, kPeriodStartOffset, context);
  // The ordinal is read again straight from the structure, since AddRows hands nothing back here.
  // 15 passes without an extra leaf and 16 gets the blank one. A row added for a new period must
  // raise kLastPeriod too, or that ordinal would show its own leaf and the blank one.
  if (ReadMember<std::uint8_t>(data, offsetof(PeriodOffset, ucChoice)) > kLastPeriod)
    out.emplace_back("", "", "", kLeaf);
}

// The start offset goes through DumpPeriodStartOffset and not DumpRows<kPeriodStartOffset>,
// because the table alone can't supply the leaf for an unknown ordinal. The three members are
// mandatory once the scheduling information is present, so there are no flags.
constexpr Row kScMcchSchedulInfo[] = {
    RRC_LEAF("ENUM_SC_MCCH_SCHEDUL_INFO_NB_R14_ENUM1", "enOnDurTimerScptmR14", Scheduling,
             onDurationTimerSCPTM_r14),
    RRC_LEAF("ENUM_SC_MCCH_SCHEDUL_INFO_NB_R14_ENUM2", "enDrxInactTimerScptmR14", Scheduling,
             drx_InactivityTimerSCPTM_r14),
    RRC_BRANCH("ST_SC_MCCH_SCHEDUL_INFO_NB_R14_CHO3", "SchedulPeriodStartOffsetScptmR14",
               Scheduling, schedulingPeriodStartOffsetSCPTM_r14, DumpPeriodStartOffset),
};

// The modification period shows under the type text UINT8.
constexpr Row kSysInfoBlockType20NbR14[] = {
    Flag("OP_ScMcchSchedulInfoR14", 0),
    Flag("OP_LateNonCrtclExten", 1),
    RRC_BRANCH("ST_NPDCCH_SC_MCCH_CFG_NB_R14", "NpdcchScMcchCfgR14", Sib20,
               npdcch_SC_MCCH_Config_r14, DumpRows<kNpdcchScMcchCfg>),
    RRC_BRANCH("ST_SYS_INFO_BLOCK_TYPE20_NB_R14_CHO1", "ScMcchCarrCfgR14", Sib20,
               sc_mcch_CarrierConfig_r14, DumpRows<kScMcchCarrCfg>),
    RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE20_NB_R14_ENUM2", "enScMcchRepetPeriodR14", Sib20,
             sc_mcch_RepetitionPeriod_r14),
    RRC_LEAF("UINT8", "ucScMcchOffsetR14", Sib20, sc_mcch_Offset_r14),
    RRC_LEAF("UINT8", "enScMcchModifyPeriodR14", Sib20, sc_mcch_ModificationPeriod_r14),
    IfFlag(0, RRC_POINTER_BRANCH("ST_SC_MCCH_SCHEDUL_INFO_NB_R14", "*pScMcchSchedulInfoR14", Sib20,
                                 sc_mcch_SchedulingInfo_r14, DumpRows<kScMcchSchedulInfo>)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE20_NB_R14_OCT4", "*pLateNonCrtclExten",
                                 Sib20, lateNonCriticalExtension, DumpLateNonCrtclExten)),
};

// --- SIB22 ---

constexpr Row kPcchCfgNbR14[] = {
    Flag("OP_NpdcchNumRepetPagingR14", 0),
    Flag("OP_PagingWeightR14", 1),
    IfFlag(0, RRC_LEAF("ENUM_PCCH_CFG_NB_R14_ENUM1", "enNpdcchNumRepetPagingR14", PcchR14,
                       npdcch_NumRepetitionPaging_r14)),
    IfFlag(1,
           RRC_LEAF("ENUM_PAGING_WEIGHT_NB_R14", "enPagingWeightR14", PcchR14, pagingWeight_r14)),
};

// The carrier configuration is embedded here, whereas SIB20 reaches the same structure through a
// pointer; one dumper serves both because it receives the address of the structure either way. The
// paging part is optional, since a carrier need not have paging settings of its own.
constexpr Row kDlCfgCommNbR14[] = {
    Flag("OP_PcchCfgR14", 0),
    RRC_BRANCH("ST_DL_CARR_CFG_COMM_NB_R14", "DlCarrCfgR14", ST_DL_CONFIGCOMMON_NB_R14_DYN,
               dl_CarrierConfig_r14, DumpDlCarrCfgCommNbR14),
    IfFlag(0,
           RRC_POINTER_BRANCH("ST_PCCH_CFG_NB_R14", "*pPcchCfgR14", ST_DL_CONFIGCOMMON_NB_R14_DYN,
                              pcch_Config_r14, DumpRows<kPcchCfgNbR14>)),
};

// One element per non-anchor downlink carrier. Carriers are referred to by their place in the
// list, so the order of the elements carries meaning.
constexpr Row kDlCfgCommListNbR14[] = {
    RRC_POINTED_LIST("ST_DL_CFG_COMM_NB_R14", "*pDlCfgCommNbR14", ST_DL_CONFIGCOMMONLIST_NB_R14_DYN,
                     ulCnt, pElem, DumpRows<kDlCfgCommNbR14>),
};

// Every member has its own flag: the ten flags, then the flagged members in member order.
constexpr Row kNprachParamsNbR14Seq1[] = {
    Flag("OP_NprachPeriodicityR14", 0),
    Flag("OP_NprachStartTimeR14", 1),
    Flag("OP_NprachSubcarrierOffsetR14", 2),
    Flag("OP_NprachNumSubcarriersR14", 3),
    Flag("OP_NprachSubcarrierMsg3RangeStartR14", 4),
    Flag("OP_NpdcchNumRepetitionsRaR14", 5),
    Flag("OP_NpdcchStartSfCssRaR14", 6),
    Flag("OP_NpdcchOffsetRaR14", 7),
    Flag("OP_NprachNumCbraStartSubcarriersR14", 8),
    Flag("OP_NpdcchCarrIndexR14", 9),
    IfFlag(0, RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R14_ENUM2", "enNprachPeriodicityR14", NprachR14,
                       nprach_Periodicity_r14)),
    IfFlag(1, RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R14_ENUM3", "enNprachStartTimeR14", NprachR14,
                       nprach_StartTime_r14)),
    IfFlag(2, RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R14_ENUM4", "enNprachSubcarrierOffsetR14", NprachR14,
                       nprach_SubcarrierOffset_r14)),
    IfFlag(3, RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R14_ENUM5", "enNprachNumSubcarriersR14", NprachR14,
                       nprach_NumSubcarriers_r14)),
    IfFlag(4, RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R14_ENUM6", "enNprachSubcarrierMsg3RangeStartR14",
                       NprachR14, nprach_SubcarrierMSG3_RangeStart_r14)),
    IfFlag(5, RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R14_ENUM7", "enNpdcchNumRepetitionsRaR14", NprachR14,
                       npdcch_NumRepetitions_RA_r14)),
    IfFlag(6, RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R14_ENUM8", "enNpdcchStartSfCssRaR14", NprachR14,
                       npdcch_StartSF_CSS_RA_r14)),
    IfFlag(7, RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R14_ENUM9", "enNpdcchOffsetRaR14", NprachR14,
                       npdcch_Offset_RA_r14)),
    IfFlag(8, RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R14_ENUM10", "enNprachNumCbraStartSubcarriersR14",
                       NprachR14, nprach_NumCBRA_StartSubcarriers_r14)),
    IfFlag(9, RRC_LEAF("UINT8", "ucNpdcchCarrIndexR14", NprachR14, npdcch_CarrierIndex_r14)),
};

// A thin wrapper around one optional pointer. It lets an entry be present but empty: with flag 0
// clear, the element shows just its flag and the ten-flag table above is not entered.
constexpr Row kNprachParamsNbR14[] = {
    Flag("OP_NprachParamsR14", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_NPRACH_PARAMS_NB_R14_SEQ1", "*pNprachParamsR14",
                                 ST_NPRACH_PARAMETERS_NB_R14_DYN, nprach_Parameters_r14,
                                 DumpRows<kNprachParamsNbR14Seq1>)),
};

// One element per NPRACH resource, that is, per coverage level. Since empty entries keep their
// place, the second element stays the second level even if the first has no parameters.
constexpr Row kNprachParamsListNbR14[] = {
    RRC_POINTED_LIST("ST_NPRACH_PARAMS_NB_R14", "*pNprachParamsNbR14",
                     ST_NPRACH_PARAMETERSLIST_NB_R14_DYN, ulCnt, pElem,
                     DumpRows<kNprachParamsNbR14>),
};

// The uplink frequency is mandatory for a listed carrier, and the random access parameters are
// optional. The list lies two pointers away: one leads from here to the list header, the next from
// the header to its elements.
constexpr Row kUlCfgCommNbR14[] = {
    Flag("OP_NprachParamsListR14", 0),
    RRC_BRANCH("ST_CARR_FREQ_NB_R13", "UlCarrFreqR14", ST_UL_CONFIGCOMMON_NB_R14_DYN,
               ul_CarrierFreq_r14, DumpCarrFreqNbR13),
    IfFlag(0, RRC_POINTER_BRANCH("ST_NPRACH_PARAMS_LIST_NB_R14", "*pNprachParamsListR14",
                                 ST_UL_CONFIGCOMMON_NB_R14_DYN, nprach_ParametersList_r14,
                                 DumpRows<kNprachParamsListNbR14>)),
};

// Counterpart of the downlink list, with its own ulCnt: the numbers of uplink and downlink
// carriers need not match, so the two lists must not be walked with one count.
constexpr Row kUlCfgCommListNbR14[] = {
    RRC_POINTED_LIST("ST_UL_CFG_COMM_NB_R14", "*pUlCfgCommNbR14", ST_UL_CONFIGCOMMONLIST_NB_R14_DYN,
                     ulCnt, pElem, DumpRows<kUlCfgCommNbR14>),
};

// The one member is optional, so an entry can consist of its flag alone. That again keeps the
// position of the entries behind it.
constexpr Row kNprachProbAnchorNbR14[] = {
    Flag("OP_NprachProbAnchorR14", 0),
    IfFlag(0, RRC_LEAF("ENUM_NPRACH_PROB_ANCHOR_NB_R14_ENUM1", "enNprachProbAnchorR14",
                       ST_NPRACH_PROBABILITYANCHOR_NB_R14_DYN, nprach_ProbabilityAnchor_r14)),
};

// The entries are matched by position with the NPRACH resources, in the same way as the parameter
// lists of the uplink carriers.
constexpr Row kNprachProbAnchorListNbR14[] = {
    RRC_POINTED_LIST("ST_NPRACH_PROB_ANCHOR_NB_R14", "*pNprachProbAnchorNbR14",
                     ST_NPRACH_PROBABILITYANCHORLIST_NB_R14_DYN, ulCnt, pElem,
                     DumpRows<kNprachProbAnchorNbR14>),
};

// No member of this block is mandatory: with all five flags clear, the five flag leaves are all
// that shows. The paging weight of the anchor carrier is a plain enumeration in the structure, so
// its row is a guarded leaf, while the lists and the late extension are pointer branches. The same
// enumeration type appears per carrier in kPcchCfgNbR14.
constexpr Row kSysInfoBlockType22NbR14[] = {
    Flag("OP_DlCfgListR14", 0),
    Flag("OP_UlCfgListR14", 1),
    Flag("OP_PagingWeightAnchorR14", 2),
    Flag("OP_NprachProbAnchorListR14", 3),
    Flag("OP_LateNonCrtclExten", 4),
    IfFlag(0, RRC_POINTER_BRANCH("ST_DL_CFG_COMM_LIST_NB_R14", "*pDlCfgListR14", Sib22,
                                 dl_ConfigList_r14, DumpRows<kDlCfgCommListNbR14>)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_UL_CFG_COMM_LIST_NB_R14", "*pUlCfgListR14", Sib22,
                                 ul_ConfigList_r14, DumpRows<kUlCfgCommListNbR14>)),
    IfFlag(2, RRC_LEAF("ENUM_PAGING_WEIGHT_NB_R14", "enPagingWeightAnchorR14", Sib22,
                       pagingWeightAnchor_r14)),
    IfFlag(3, RRC_POINTER_BRANCH("ST_NPRACH_PROB_ANCHOR_LIST_NB_R14", "*pNprachProbAnchorListR14",
                                 Sib22, nprach_ProbabilityAnchorList_r14,
                                 DumpRows<kNprachProbAnchorListNbR14>)),
    IfFlag(4, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE22_NB_R14_OCT1", "*pLateNonCrtclExten",
                                 Sib22, lateNonCriticalExtension, DumpLateNonCrtclExten)),
};

}  // namespace

// Stands outside the unnamed namespace although its table is private, so other trees can show this
// structure without access to kDlCarrCfgCommNbR14. Within this file it is called for the SC-MCCH
// carrier of SIB20 and for the downlink entries of SIB22. The data must be the DlCarr structure
// itself, not the pointer to it.
void DumpDlCarrCfgCommNbR14(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kDlCarrCfgCommNbR14, context);
}
// Expects a decoded Sib20 structure. The carrier part below it goes through a union, so the choice
// ordinals in the data have to be the decoder's own; they decide which union members get read.
void DumpSysInfoBlockType20NbR14(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kSysInfoBlockType20NbR14, context);
}
// Expects a decoded Sib22 structure whose lists are still allocated. The deepest path runs from
// the uplink list over a carrier and its parameter list to the ten optional members of one NPRACH
// resource.
void DumpSysInfoBlockType22NbR14(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kSysInfoBlockType22NbR14, context);
}

}  // namespace qn::ethergram::rrc
