// The dedicated radio resource configuration (TS 36.331 RadioResourceConfigDedicated-NB-r13):
// the radio bearers (SRB, DRBs with PDCP and RLC, the DRB release list), the MAC main
// configuration, the physical configuration and the radio link failure timers. Tables are
// defined children first; the type texts are those of the viewer's trees, including the ones
// that do not follow their member ("UNIT32" flags, UINT32 on 8-bit members).
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

// --- Physical layer (PhysicalConfigDedicated-NB-r13) -----------------------------------------

using CarrFreq = ST_CARRIERFREQ_NB_R13;
using DlBitmap = ST_DL_BITMAP_NB_R13;
using DlGap = ST_DL_GAPCONFIG_NB_R13;
using DlCarr = ST_DL_CARRIERCONFIGDEDICATED_NB_R13;
using DlBitmapChoice = ST_DL_CARRIERCONFIGDEDICATED_NB_R13_DOWNLINKBITMAPNONANCHOR_R13;
using DlGapChoice = ST_DL_CARRIERCONFIGDEDICATED_NB_R13_DL_GAPNONANCHOR_R13;
using Inband = ST_DL_CARRIERCONFIGDEDICATED_NB_R13_INBANDCARRIERINFO_R13;
using SamePciChoice =
    ST_DL_CARRIERCONFIGDEDICATED_NB_R13_INBANDCARRIERINFO_R13_SAMEPCI_INDICATOR_R13;
using SamePci =
    ST_DL_CARRIERCONFIGDEDICATED_NB_R13_INBANDCARRIERINFO_R13_SAMEPCI_INDICATOR_R13_SAMEPCI_R13;
using DifferentPci =
    ST_DL_CARRIERCONFIGDEDICATED_NB_R13_INBANDCARRIERINFO_R13_SAMEPCI_INDICATOR_R13_DIFFERENTPCI_R13;
using DlCarrGroup = ST_DL_CARRIERCONFIGDEDICATED_NB_R13_GROUP1;
using UlCarr = ST_UL_CARRIERCONFIGDEDICATED_NB_R13;
using Npdcch = ST_NPDCCH_CONFIGDEDICATED_NB_R13;
using Npusch = ST_NPUSCH_CONFIGDEDICATED_NB_R13;
using Phy = ST_PHYSICALCONFIGDEDICATED_NB_R13;

// Used for the downlink and the uplink carrier here and, through DumpCarrFreqNbR13A, for the
// redirected carrier of a connection release. The frequency is mandatory; the offset follows it
// when bit 0 is set.
constexpr Row kCarrFreqNbR13A[] = {
    Flag("OP_CarrFreqOffsetR13", 0),
    RRC_LEAF("UINT32", "ulCarrFreqR13", CarrFreq, carrierFreq_r13),
    IfFlag(0, RRC_LEAF("UINT32", "enCarrFreqOffsetR13", CarrFreq, carrierFreqOffset_r13)),
};

// Three mandatory enumerations, with no flag. The table is also handed out through
// DumpDlGapCfgNbR13, so changed labels show up for its other callers too.
constexpr Row kDlGapCfgNbR13[] = {
    RRC_LEAF("ENUM_DL_GAP_CFG_NB_R13_ENUM1", "enDlGapThreshR13", DlGap, dl_GapThreshold_r13),
    RRC_LEAF("ENUM_DL_GAP_CFG_NB_R13_ENUM2", "enDlGapPeriodicityR13", DlGap, dl_GapPeriodicity_r13),
    RRC_LEAF("ENUM_DL_GAP_CFG_NB_R13_ENUM3", "enDlGapDurCoeffR13", DlGap, dl_GapDurationCoeff_r13),
};

// The two patterns need different nodes: ten bits fit into one 16-bit leaf, while forty bits take
// five bytes (40 / 8) and get a branch with a dumper of its own.
constexpr Row kDlBitmapNbR13A[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("UINT16", "usSubframePattern10R13", DlBitmap, u.subframePattern10_r13)),
    IfChoice(1, RRC_BRANCH("ST_DL_BITMAP_NB_R13_BIT2", "SubframePattern40R13", DlBitmap,
                           u.subframePattern40_r13, DumpDlBitmapNbR13Bit2)),
};

// The spare alternative 3 shows under the name of alternative 1.
constexpr Row kDlCarrCfgDdctdNbR13Cho1[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("NULL_TYPE", "UseNoBitmapR13", DlBitmapChoice, u.useNoBitmap_r13)),
    IfChoice(1, RRC_LEAF("NULL_TYPE", "UseAnchorBitmapR13", DlBitmapChoice, u.useAnchorBitmap_r13)),
    IfChoice(2, RRC_BRANCH("ST_DL_BITMAP_NB_R13_A", "ExpliBitmapConfgR13", DlBitmapChoice,
                           u.explicitBitmapConfiguration_r13, DumpRows<kDlBitmapNbR13A>)),
    IfChoice(3, RRC_LEAF("NULL_TYPE", "UseAnchorBitmapR13", DlBitmapChoice, u.spare)),
};

// Alternatives 1 and 3 print the same name, so the ordinal leaf is what tells them apart: 1 is the
// anchor gap configuration and 3 the spare. The explicit alternative is the one with children.
constexpr Row kDlCarrCfgDdctdNbR13Cho2[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("NULL_TYPE", "UseNoGapR13", DlGapChoice, u.useNoGap_r13)),
    IfChoice(1, RRC_LEAF("NULL_TYPE", "UseAnchorGapCfgR13", DlGapChoice, u.useAnchorGapConfig_r13)),
    IfChoice(2, RRC_BRANCH("ST_DL_GAP_CFG_NB_R13_B", "ExpliGapConfgR13", DlGapChoice,
                           u.explicitGapConfiguration_r13, DumpDlGapCfgNbR13)),
    IfChoice(3, RRC_LEAF("NULL_TYPE", "UseAnchorGapCfgR13", DlGapChoice, u.spare)),
};

// The index is signed because it counts PRBs to either side of the middle one; the byte 0xFD means
// -3, not 253.
constexpr Row kSamePci[] = {
    RRC_LEAF("INT8", "cIndexToMidPrbR13", SamePci, indexToMidPRB_r13),
};
// With a different PCI, the number of CRS ports has to be signalled; the same-PCI alternative
// carries the PRB index in its place.
constexpr Row kDifferentPci[] = {
    RRC_LEAF("ENUM_DL_CARR_CFG_DDCTD_NB_R13_ENUM10", "enEutraNumCrsPortsR13", DifferentPci,
             eutra_NumCRS_Ports_r13),
};
// Ordinal 0 leads to the PRB index and ordinal 1 to the number of CRS ports. Both members share
// the union, so one of them is valid at a time.
constexpr Row kDlCarrCfgDdctdNbR13Cho5[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_DL_CARR_CFG_DDCTD_NB_R13_SEQ8", "SamePciR13", SamePciChoice,
                           u.samePCI_r13, DumpRows<kSamePci>)),
    IfChoice(1, RRC_BRANCH("ST_DL_CARR_CFG_DDCTD_NB_R13_SEQ9", "DifferentPciR13", SamePciChoice,
                           u.differentPCI_r13, DumpRows<kDifferentPci>)),
};

// The PCI indicator is optional, but the control region size is not: with bit 0 clear, the branch
// shows the flag and then the size.
constexpr Row kDlCarrCfgDdctdNbR13Seq3[] = {
    Flag("OP_SamePciIndR13", 0),
    IfFlag(0, RRC_BRANCH("ST_DL_CARR_CFG_DDCTD_NB_R13_CHO5", "SamePciIndR13", Inband,
                         samePCI_Indicator_r13, DumpRows<kDlCarrCfgDdctdNbR13Cho5>)),
    RRC_LEAF("ENUM_DL_CARR_CFG_DDCTD_NB_R13_ENUM6", "enEutraCtrlRegionSizeR13", Inband,
             eutraControlRegionSize_r13),
};

// Presence is decided twice: bit 3 of the carrier table opens this group, and bit 0 here decides
// about the power offset. An Exten branch with a clear flag and no value is therefore possible.
constexpr Row kDlCarrCfgDdctdNbR13Seq4[] = {
    Flag("OP_NrsPwrOffsetNonAnchorV1330", 0, "UNIT32"),
    IfFlag(0, RRC_LEAF("ENUM_DL_CARR_CFG_DDCTD_NB_R13_ENUM7", "enNrsPwrOffsetNonAnchorV1330",
                       DlCarrGroup, nrs_PowerOffsetNonAnchor_v1330)),
};

// Bit 1 (the DL gap) has no flag leaf of its own.
constexpr Row kDlCarrCfgDdctdNbR13[] = {
    Flag("OP_DlBitmapNonAnchorR13", 0),
    Flag("OP_InbandCarrInfoR13", 2),
    Flag("OP_Exten", 3),
    RRC_BRANCH("ST_CARR_FREQ_NB_R13_A", "DlCarrFreqR13", DlCarr, dl_CarrierFreq_r13,
               DumpCarrFreqNbR13A),
    IfFlag(0, RRC_BRANCH("ST_DL_CARR_CFG_DDCTD_NB_R13_CHO1", "DlBitmapNonAnchorR13", DlCarr,
                         downlinkBitmapNonAnchor_r13, DumpRows<kDlCarrCfgDdctdNbR13Cho1>)),
    IfFlag(1, RRC_BRANCH("ST_DL_CARR_CFG_DDCTD_NB_R13_CHO2", "DlGapNonAnchorR13", DlCarr,
                         dl_GapNonAnchor_r13, DumpRows<kDlCarrCfgDdctdNbR13Cho2>)),
    IfFlag(2, RRC_BRANCH("ST_DL_CARR_CFG_DDCTD_NB_R13_SEQ3", "InbandCarrInfoR13", DlCarr,
                         inbandCarrierInfo_r13, DumpRows<kDlCarrCfgDdctdNbR13Seq3>)),
    IfFlag(3, RRC_BRANCH("ST_DL_CARR_CFG_DDCTD_NB_R13_SEQ4", "Exten", DlCarr, group1,
                         DumpRows<kDlCarrCfgDdctdNbR13Seq4>)),
};

// When the uplink frequency is absent, this branch is still shown with its one flag, since the
// parent lists it without a condition.
constexpr Row kUlCarrCfgDdctdNbR13[] = {
    Flag("OP_UlCarrFreqR13", 0, "UNIT32"),
    IfFlag(0, RRC_BRANCH("ST_CARR_FREQ_NB_R13_A", "UlCarrFreqR13", UlCarr, ul_CarrierFreq_r13,
                         DumpCarrFreqNbR13A)),
};

// Both directions are mandatory once a dedicated carrier is configured, so neither row has a
// condition. Their contents differ: the downlink adds bitmap, gap and in-band details, the uplink
// has a frequency alone.
constexpr Row kCarrCfgDdctdNbR13[] = {
    RRC_BRANCH("ST_DL_CARR_CFG_DDCTD_NB_R13", "DlCarrCfgR13", ST_CARRIERCONFIGDEDICATED_NB_R13,
               dl_CarrierConfig_r13, DumpRows<kDlCarrCfgDdctdNbR13>),
    RRC_BRANCH("ST_UL_CARR_CFG_DDCTD_NB_R13", "UlCarrCfgR13", ST_CARRIERCONFIGDEDICATED_NB_R13,
               ul_CarrierConfig_r13, DumpRows<kUlCarrCfgDdctdNbR13>),
};

// The search space parameters come as a complete set; bit 1 of the physical configuration governs
// all three together.
constexpr Row kNpdcchCfgDdctdNbR13[] = {
    RRC_LEAF("ENUM_NPDCCH_CFG_DDCTD_NB_R13_ENUM1", "enNpdcchNumRepetitionsR13", Npdcch,
             npdcch_NumRepetitions_r13),
    RRC_LEAF("ENUM_NPDCCH_CFG_DDCTD_NB_R13_ENUM2", "enNpdcchStartSfUssR13", Npdcch,
             npdcch_StartSF_USS_r13),
    RRC_LEAF("ENUM_NPDCCH_CFG_DDCTD_NB_R13_ENUM3", "enNpdcchOffsetUssR13", Npdcch,
             npdcch_Offset_USS_r13),
};

// The three settings are independent. With bit 1 alone set, the flags are followed by
// bNpuschAllSymbolsR13 and nothing else. A clear bit means that the field was not sent, which is
// not the same as a sent false value.
constexpr Row kNpuschCfgDdctdNbR13[] = {
    Flag("OP_AckNackNumRepetitionsR13", 0),
    Flag("OP_NpuschAllSymbolsR13", 1),
    Flag("OP_GroupHoppingDisabledR13", 2),
    IfFlag(0, RRC_LEAF("ENUM_ACK_NACK_NUM_REPETITIONS_NB_R13", "enAckNackNumRepetitionsR13", Npusch,
                       ack_NACK_NumRepetitions_r13)),
    IfFlag(1, RRC_LEAF("BOOL_TYPE", "bNpuschAllSymbolsR13", Npusch, npusch_AllSymbols_r13)),
    IfFlag(2, RRC_LEAF("ENUM_NPUSCH_CFG_DDCTD_NB_R13_ENUM1", "enGroupHoppingDisabledR13", Npusch,
                       groupHoppingDisabled_r13)),
};

// The power offset is signed, so the leaf has a signed type; the byte 0xF8 is -8.
constexpr Row kUlPwrCtrlDdctdNbR13[] = {
    RRC_LEAF("INT8", "cP0UeNpuschR13", ST_UPLINKPOWERCONTROLDEDICATED_NB_R13, p0_UE_NPUSCH_r13),
};

// First extension group of the physical configuration. The group has a presence bit in the parent,
// and its field has another one here.
constexpr Row kPhyCfgDdctdNbR13Seq1[] = {
    Flag("OP_TwoHarqProcessesCfgR14", 0),
    IfFlag(0, RRC_LEAF("ENUM_PHY_CFG_DDCTD_NB_R13_ENUM3", "enTwoHarqProcessesCfgR14",
                       ST_PHYSICALCONFIGDEDICATED_NB_R13_GROUP1, twoHARQ_ProcessesConfig_r14)),
};

// Second extension group, with its own numbering: its bit 0 is unrelated to bit 0 of the first
// group.
constexpr Row kPhyCfgDdctdNbR13Seq2[] = {
    Flag("OP_InterferenceRandomisationCfgR14", 0),
    IfFlag(0,
           RRC_LEAF("ENUM_PHY_CFG_DDCTD_NB_R13_ENUM4", "enInterferenceRandomisationCfgR14",
                    ST_PHYSICALCONFIGDEDICATED_NB_R13_GROUP2, interferenceRandomisationConfig_r14)),
};

// Optional throughout, so an empty configuration is six flags. The two extension groups share the
// text Exten but are told apart by the suffix: bit 4 goes with Exten and group1, bit 5 with
// Exten001 and group2. Keep the bit, the name and the member in step when a group is added.
constexpr Row kPhyCfgDdctdNbR13[] = {
    Flag("OP_CarrCfgDdctdR13", 0),
    Flag("OP_NpdcchCfgDdctdR13", 1),
    Flag("OP_NpuschCfgDdctdR13", 2),
    Flag("OP_UlPwrCtrlDdctdR13", 3),
    Flag("OP_Exten", 4),
    Flag("OP_Exten001", 5),
    IfFlag(0, RRC_BRANCH("ST_CARR_CFG_DDCTD_NB_R13", "CarrCfgDdctdR13", Phy,
                         carrierConfigDedicated_r13, DumpRows<kCarrCfgDdctdNbR13>)),
    IfFlag(1, RRC_BRANCH("ST_NPDCCH_CFG_DDCTD_NB_R13", "NpdcchCfgDdctdR13", Phy,
                         npdcch_ConfigDedicated_r13, DumpRows<kNpdcchCfgDdctdNbR13>)),
    IfFlag(2, RRC_BRANCH("ST_NPUSCH_CFG_DDCTD_NB_R13", "NpuschCfgDdctdR13", Phy,
                         npusch_ConfigDedicated_r13, DumpRows<kNpuschCfgDdctdNbR13>)),
    IfFlag(3, RRC_BRANCH("ST_UL_PWR_CTRL_DDCTD_NB_R13", "UlPwrCtrlDdctdR13", Phy,
                         uplinkPowerControlDedicated_r13, DumpRows<kUlPwrCtrlDdctdNbR13>)),
    IfFlag(4, RRC_BRANCH("ST_PHY_CFG_DDCTD_NB_R13_SEQ1", "Exten", Phy, group1,
                         DumpRows<kPhyCfgDdctdNbR13Seq1>)),
    IfFlag(5, RRC_BRANCH("ST_PHY_CFG_DDCTD_NB_R13_SEQ2", "Exten001", Phy, group2,
                         DumpRows<kPhyCfgDdctdNbR13Seq2>)),
};

// --- Radio link failure (RLF-TimersAndConstants-NB-r13) ---------------------------------------

using RlfSetup = ST_RLF_TIMERSANDCONSTANTS_NB_R13_SETUP;

// Holds a later variant of T311. It stands beside enT311R13 in the tree and does not replace that
// leaf, so both values can appear.
constexpr Row kRlfTimerAndConstNbR13Seq7[] = {
    Flag("OP_T311V1350", 0),
    IfFlag(0, RRC_LEAF("ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM8", "enT311V1350",
                       ST_RLF_TIMERSANDCONSTANTS_NB_R13_SETUP_GROUP1, t311_v1350)),
};

// The timers and counters are mandatory within a setup. Only the extension has a bit, and its body
// comes last although its flag comes first.
constexpr Row kRlfTimerAndConstNbR13Seq1[] = {
    Flag("OP_Exten", 0),
    RRC_LEAF("ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM2", "enT301R13", RlfSetup, t301_r13),
    RRC_LEAF("ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM3", "enT310R13", RlfSetup, t310_r13),
    RRC_LEAF("ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM4", "enN310R13", RlfSetup, n310_r13),
    RRC_LEAF("ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM5", "enT311R13", RlfSetup, t311_r13),
    RRC_LEAF("ENUM_RLF_TIMER_AND_CONST_NB_R13_ENUM6", "enN311R13", RlfSetup, n311_r13),
    IfFlag(0, RRC_BRANCH("ST_RLF_TIMER_AND_CONST_NB_R13_SEQ7", "Exten", RlfSetup, group1,
                         DumpRows<kRlfTimerAndConstNbR13Seq7>)),
};

// Release and setup share a union, so the timers are meaningful for ordinal 1 alone. For ordinal 0
// the ordinal and an empty Rel leaf are shown, which tells an explicit release from a
// configuration that is absent altogether.
constexpr Row kRlfTimerAndConstNbR13[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("NULL_TYPE", "Rel", ST_RLF_TIMERSANDCONSTANTS_NB_R13, u.release)),
    IfChoice(1, RRC_BRANCH("ST_RLF_TIMER_AND_CONST_NB_R13_SEQ1", "Setup",
                           ST_RLF_TIMERSANDCONSTANTS_NB_R13, u.setup,
                           DumpRows<kRlfTimerAndConstNbR13Seq1>)),
};

// --- MAC (MAC-MainConfig-NB-r13) ---------------------------------------------------------------

using Mac = ST_MAC_MAINCONFIG_NB_R13;
using UlSch = ST_MAC_MAINCONFIG_NB_R13_UL_SCH_CONFIG_R13;
using Drx = ST_DRX_CONFIG_NB_R13;
using DrxSetup = ST_DRX_CONFIG_NB_R13_SETUP;
using LogicChSr = ST_MAC_MAINCONFIG_NB_R13_LOGICALCHANNELSR_CONFIG_R13;
using MacGroup1 = ST_MAC_MAINCONFIG_NB_R13_GROUP1;
using DataInact = ST_MAC_MAINCONFIG_NB_R13_GROUP1_DATAINACTIVITYTIMERCONFIG_R14;

// The periodic timer is optional and the retransmission timer mandatory: with bit 0 clear, the
// flag is followed directly by enRetxBsrTimerR13.
constexpr Row kUlSchCfg[] = {
    Flag("OP_PeriodBsrTimerR13", 0),
    IfFlag(0, RRC_LEAF("ENUM_PERIOD_BSR_TIMER_NB_R13", "enPeriodBsrTimerR13", UlSch,
                       periodicBSR_Timer_r13)),
    RRC_LEAF("ENUM_RETX_BSR_TIMER_NB_R13", "enRetxBsrTimerR13", UlSch, retxBSR_Timer_r13),
};

// A complete DRX setup without optional fields. The start offset is a number, while the timers and
// the cycle are enumerations, so the leaf of the cycle shows an enumerated value and not a length
// to calculate with.
constexpr Row kDrxCfgNbR13Seq1[] = {
    RRC_LEAF("ENUM_DRX_CFG_NB_R13_ENUM2", "enOnDurTimerR13", DrxSetup, onDurationTimer_r13),
    RRC_LEAF("ENUM_DRX_CFG_NB_R13_ENUM3", "enDrxInactTimerR13", DrxSetup, drx_InactivityTimer_r13),
    RRC_LEAF("ENUM_DRX_CFG_NB_R13_ENUM4", "enDrxRetransTimerR13", DrxSetup,
             drx_RetransmissionTimer_r13),
    RRC_LEAF("ENUM_DRX_CFG_NB_R13_ENUM5", "enDrxCycR13", DrxSetup, drx_Cycle_r13),
    RRC_LEAF("UINT8", "ucDrxStartOffsetR13", DrxSetup, drx_StartOffset_r13),
    RRC_LEAF("ENUM_DRX_CFG_NB_R13_ENUM6", "enDrxUlRetransTimerR13", DrxSetup,
             drx_ULRetransmissionTimer_r13),
};

// An explicit release gives an empty leaf, a setup gives the branch with the timers. A message
// that leaves DRX unchanged does not get here, since bit 1 of the MAC table is then clear.
constexpr Row kDrxCfgNbR13[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("NULL_TYPE", "Rel", Drx, u.release)),
    IfChoice(
        1, RRC_BRANCH("ST_DRX_CFG_NB_R13_SEQ1", "Setup", Drx, u.setup, DumpRows<kDrxCfgNbR13Seq1>)),
};

// The structure of the setup alternative has a single mandatory timer.
constexpr Row kMacMainCfgNbR13Seq6[] = {
    RRC_LEAF("ENUM_MAC_MAIN_CFG_NB_R13_ENUM11", "enLogicChSrProhTimerR13",
             ST_MAC_MAINCONFIG_NB_R13_LOGICALCHANNELSR_CONFIG_R13_SETUP,
             logicalChannelSR_ProhibitTimer_r13),
};

// The same release or setup pattern as for DRX: ordinal 0 has no body and ordinal 1 opens the
// prohibit timer.
constexpr Row kMacMainCfgNbR13Cho2[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("NULL_TYPE", "Rel", LogicChSr, u.release)),
    IfChoice(1, RRC_BRANCH("ST_MAC_MAIN_CFG_NB_R13_SEQ6", "Setup", LogicChSr, u.setup,
                           DumpRows<kMacMainCfgNbR13Seq6>)),
};

// One mandatory timer; whether it exists is settled by the setup alternative in the choice below.
constexpr Row kMacMainCfgNbR13Seq12[] = {
    RRC_LEAF("ENUM_DATA_INACT_TIMER_R14", "enDataInactTimerR14",
             ST_MAC_MAINCONFIG_NB_R13_GROUP1_DATAINACTIVITYTIMERCONFIG_R14_SETUP,
             dataInactivityTimer_r14),
};

// Inside an optional group, inside an optional field, comes this choice. The timer is reached when
// bit 3 of the MAC table, bit 1 of the group and ordinal 1 all apply.
constexpr Row kMacMainCfgNbR13Cho8[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("NULL_TYPE", "Rel", DataInact, u.release)),
    IfChoice(1, RRC_BRANCH("ST_MAC_MAIN_CFG_NB_R13_SEQ12", "Setup", DataInact, u.setup,
                           DumpRows<kMacMainCfgNbR13Seq12>)),
};

// The two Release 14 fields are independent. Bit 0 yields a leaf, bit 1 a branch, because the
// inactivity timer has a choice of its own.
constexpr Row kMacMainCfgNbR13Seq3[] = {
    Flag("OP_RaiActR14", 0),
    Flag("OP_DataInactTimerCfgR14", 1),
    IfFlag(0, RRC_LEAF("ENUM_MAC_MAIN_CFG_NB_R13_ENUM7", "enRaiActR14", MacGroup1,
                       rai_Activation_r14)),
    IfFlag(1, RRC_BRANCH("ST_MAC_MAIN_CFG_NB_R13_CHO8", "DataInactTimerCfgR14", MacGroup1,
                         dataInactivityTimerConfig_r14, DumpRows<kMacMainCfgNbR13Cho8>)),
};

// Carries an additional DRX cycle value in an extension group. It is shown apart from the
// DrxCfgR13 branch, under Exten001, so both places matter when the cycle is read.
constexpr Row kMacMainCfgNbR13Seq4[] = {
    Flag("OP_DrxCycV1430", 0),
    IfFlag(0, RRC_LEAF("ENUM_MAC_MAIN_CFG_NB_R13_ENUM9", "enDrxCycV1430",
                       ST_MAC_MAINCONFIG_NB_R13_GROUP2, drx_Cycle_v1430)),
};

// Third extension group of the MAC configuration, tied to bit 5 and shown as Exten002.
constexpr Row kMacMainCfgNbR13Seq5[] = {
    Flag("OP_RaCfraCfgR14", 0),
    IfFlag(0, RRC_LEAF("ENUM_MAC_MAIN_CFG_NB_R13_ENUM10", "enRaCfraCfgR14",
                       ST_MAC_MAINCONFIG_NB_R13_GROUP3, ra_CFRA_Config_r14)),
};

// The UL-SCH configuration shows under its parent's type text.
constexpr Row kMacMainCfgNbR13[] = {
    Flag("OP_UlSchCfgR13", 0),
    Flag("OP_DrxCfgR13", 1),
    Flag("OP_LogicChSrCfgR13", 2),
    Flag("OP_Exten", 3),
    Flag("OP_Exten001", 4),
    Flag("OP_Exten002", 5),
    IfFlag(0, RRC_BRANCH("ST_MAC_MAIN_CFG_NB_R13", "UlSchCfgR13", Mac, ul_SCH_Config_r13,
                         DumpRows<kUlSchCfg>)),
    IfFlag(1, RRC_BRANCH("ST_DRX_CFG_NB_R13", "DrxCfgR13", Mac, drx_Config_r13,
                         DumpRows<kDrxCfgNbR13>)),
    RRC_LEAF("ENUM_TIME_ALIGNMENT_TIMER", "enTimeAlignmentTimerDdctdR13", Mac,
             timeAlignmentTimerDedicated_r13),
    IfFlag(2, RRC_BRANCH("ST_MAC_MAIN_CFG_NB_R13_CHO2", "LogicChSrCfgR13", Mac,
                         logicalChannelSR_Config_r13, DumpRows<kMacMainCfgNbR13Cho2>)),
    IfFlag(3, RRC_BRANCH("ST_MAC_MAIN_CFG_NB_R13_SEQ3", "Exten", Mac, group1,
                         DumpRows<kMacMainCfgNbR13Seq3>)),
    IfFlag(4, RRC_BRANCH("ST_MAC_MAIN_CFG_NB_R13_SEQ4", "Exten001", Mac, group2,
                         DumpRows<kMacMainCfgNbR13Seq4>)),
    IfFlag(5, RRC_BRANCH("ST_MAC_MAIN_CFG_NB_R13_SEQ5", "Exten002", Mac, group3,
                         DumpRows<kMacMainCfgNbR13Seq5>)),
};

// An explicit configuration opens the whole MAC table. The default alternative carries no values,
// so nothing is expanded into the tree for it: a reader sees ordinal 1 and an empty DefaultValR13
// leaf.
constexpr Row kRadioResourceCfgDdctdNbR13Cho1[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_MAC_MAIN_CFG_NB_R13", "ExpliValR13",
                           ST_RADIORESOURCECONFIGDEDICATED_NB_R13_MAC_MAINCONFIG_R13,
                           u.explicitValue_r13, DumpRows<kMacMainCfgNbR13>)),
    IfChoice(
        1, RRC_LEAF("NULL_TYPE", "DefaultValR13",
                    ST_RADIORESOURCECONFIGDEDICATED_NB_R13_MAC_MAINCONFIG_R13, u.defaultValue_r13)),
};

// --- Radio bearers ------------------------------------------------------------------------------

using RlcChoice = ST_SRB_TOADDMOD_NB_R13_RLC_CONFIG_R13;
using LogicChChoice = ST_SRB_TOADDMOD_NB_R13_LOGICALCHANNELCONFIG_R13;
using LogicCh = ST_LOGICALCHANNELCONFIG_NB_R13;
using Srb = ST_SRB_TOADDMOD_NB_R13;
using Drb = ST_DRB_TOADDMOD_NB_R13;
using Pdcp = ST_PDCP_CONFIG_NB_R13;
using HeaderCompression = ST_PDCP_CONFIG_NB_R13_HEADERCOMPRESSION_R13;
using Rohc = ST_PDCP_CONFIG_NB_R13_HEADERCOMPRESSION_R13_ROHC;
using Profiles = ST_PDCP_CONFIG_NB_R13_HEADERCOMPRESSION_R13_ROHC_PROFILES_R13;
using Resources = ST_RADIORESOURCECONFIGDEDICATED_NB_R13;

// The reordering timer has its own presence bit, so an RlcCfgV1430 branch can consist of a flag
// alone.
constexpr Row kRlcCfgNbV1430[] = {
    Flag("OP_TReordR14", 0),
    IfFlag(0, RRC_LEAF("ENUM_T_REORD", "enTReordR14", ST_RLC_CONFIG_NB_V1430, t_Reordering_r14)),
};

// The SRB and DRB extension groups share this table.
using RlcGroup = ST_SRB_TOADDMOD_NB_R13_GROUP1;
// The shared table is written with the offsets of the SRB group but is also run on DRB groups. The
// check ties the sizes and the offset of rlc_Config_v1430 together; if the structures drifted
// apart, DRB extensions would be read from wrong addresses without a build error.
static_assert(sizeof(RlcGroup) == sizeof(ST_DRB_TOADDMOD_NB_R13_GROUP1) &&
              offsetof(RlcGroup, rlc_Config_v1430) ==
                  offsetof(ST_DRB_TOADDMOD_NB_R13_GROUP1, rlc_Config_v1430));
// Used for bit 2 of an SRB and bit 5 of a DRB. The parents supply different type texts, so the
// shared rows do not make the two branches look alike.
constexpr Row kRlcV1430Group[] = {
    Flag("OP_RlcCfgV1430", 0),
    IfFlag(0, RRC_BRANCH("ST_RLC_CFG_NB_V1430", "RlcCfgV1430", RlcGroup, rlc_Config_v1430,
                         DumpRows<kRlcCfgNbV1430>)),
};

// Both uplink parameters are mandatory: the poll timer and the retransmission limit are configured
// together.
constexpr Row kUlAmRlcNbR13[] = {
    RRC_LEAF("ENUM_T_POLL_RETRANSMIT_NB_R13", "enTPollRetransmitR13", ST_UL_AM_RLC_NB_R13,
             t_PollRetransmit_r13),
    RRC_LEAF("ENUM_UL_AM_RLC_NB_R13_ENUM1", "enMaxRetxThreshR13", ST_UL_AM_RLC_NB_R13,
             maxRetxThreshold_r13),
};

// The field is an optional enumeration that enables a feature, so its presence carries the meaning
// and the flag is worth reading with it.
constexpr Row kDlAmRlcNbR13[] = {
    Flag("OP_EnableStaRptSnGapR13", 0),
    IfFlag(0, RRC_LEAF("ENUM_DL_AM_RLC_NB_R13_ENUM1", "enEnableStaRptSnGapR13", ST_DL_AM_RLC_NB_R13,
                       enableStatusReportSN_Gap_r13)),
};

// The acknowledged mode configures each direction separately. Both branches are mandatory, even
// when the downlink one holds just a clear flag.
constexpr Row kRlcCfgNbR13Seq1[] = {
    RRC_BRANCH("ST_UL_AM_RLC_NB_R13", "UlAmRlcR13", ST_RLC_CONFIG_NB_R13_AM, ul_AM_RLC_r13,
               DumpRows<kUlAmRlcNbR13>),
    RRC_BRANCH("ST_DL_AM_RLC_NB_R13", "DlAmRlcR13", ST_RLC_CONFIG_NB_R13_AM, dl_AM_RLC_r13,
               DumpRows<kDlAmRlcNbR13>),
};

// Acknowledged mode is the one alternative with a row; another ordinal would be shown without a
// body.
constexpr Row kRlcCfgNbR13[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_RLC_CFG_NB_R13_SEQ1", "Am", ST_RLC_CONFIG_NB_R13, u.am,
                           DumpRows<kRlcCfgNbR13Seq1>)),
};

// Priority and scheduling request prohibition are sent independently. The type text of the
// priority is a label; the value itself is read through the member named in the row.
constexpr Row kLogicChCfgNbR13[] = {
    Flag("OP_PriorityR13", 0),
    Flag("OP_LogicChSrProhR13", 1),
    IfFlag(0, RRC_LEAF("UINT32", "ucPriorityR13", LogicCh, priority_r13)),
    IfFlag(1, RRC_LEAF("BOOL_TYPE", "bLogicChSrProhR13", LogicCh, logicalChannelSR_Prohibit_r13)),
};

// An SRB may use the default RLC settings, in which case the leaf has no values. A DRB has no such
// choice, so its table calls kRlcCfgNbR13 directly, one level higher.
constexpr auto kSrbToAddModNbR13Cho1 = BranchOrEmpty<RlcChoice>(
    "ST_RLC_CFG_NB_R13", "ExpliVal", DumpRows<kRlcCfgNbR13>, "NULL_TYPE", "DefaultVal");

// The same explicit or default decision for the logical channel. It wraps the table that the DRB
// rows use without a wrapper.
constexpr auto kSrbToAddModNbR13Cho2 = BranchOrEmpty<LogicChChoice>(
    "ST_LOGIC_CH_CFG_NB_R13", "ExpliVal", DumpRows<kLogicChCfgNbR13>, "NULL_TYPE", "DefaultVal");

// An SRB needs no identity here, so there is no mandatory row: with all three bits clear, the
// branch holds the flags. With bit 0 set, the tree goes RlcCfgR13, then ExpliVal, then the RLC
// choice.
constexpr Row kSrbToAddModNbR13[] = {
    Flag("OP_RlcCfgR13", 0),
    Flag("OP_LogicChCfgR13", 1),
    Flag("OP_Exten", 2),
    IfFlag(0, RRC_BRANCH("ST_SRB_TO_ADD_MOD_NB_R13_CHO1", "RlcCfgR13", Srb, rlc_Config_r13,
                         DumpRows<kSrbToAddModNbR13Cho1>)),
    IfFlag(1, RRC_BRANCH("ST_SRB_TO_ADD_MOD_NB_R13_CHO2", "LogicChCfgR13", Srb,
                         logicalChannelConfig_r13, DumpRows<kSrbToAddModNbR13Cho2>)),
    IfFlag(2, RRC_BRANCH("ST_SRB_TO_ADD_MOD_NB_R13_SEQ3", "Exten", Srb, group1,
                         DumpRows<kRlcV1430Group>)),
};

// SIZE (1): the one element, without a count.
constexpr Row kSrbToAddModListNbR13[] = {
    RRC_BRANCH("ST_SRB_TO_ADD_MOD_NB_R13", "aSrbToAddModNbR13", ST_SRB_TOADDMODLIST_NB_R13,
               aElem[0], DumpRows<kSrbToAddModNbR13>),
};

// The profiles are separate booleans, not presence bits, so all seven leaves are shown, true or
// false. DumpPdcpCfgNbR13Seq4 gives out the same rows for the supported profiles of a UE, so that
// structure must keep the layout of Profiles.
constexpr Row kPdcpCfgNbR13Seq4[] = {
    RRC_LEAF("BOOL_TYPE", "bProfile0x0002", Profiles, profile0x0002),
    RRC_LEAF("BOOL_TYPE", "bProfile0x0003", Profiles, profile0x0003),
    RRC_LEAF("BOOL_TYPE", "bProfile0x0004", Profiles, profile0x0004),
    RRC_LEAF("BOOL_TYPE", "bProfile0x0006", Profiles, profile0x0006),
    RRC_LEAF("BOOL_TYPE", "bProfile0x0102", Profiles, profile0x0102),
    RRC_LEAF("BOOL_TYPE", "bProfile0x0103", Profiles, profile0x0103),
    RRC_LEAF("BOOL_TYPE", "bProfile0x0104", Profiles, profile0x0104),
};

// The largest context identifier is optional, but the profile list always follows. It goes through
// the public dumper instead of DumpRows, with the same rows as a result.
constexpr Row kPdcpCfgNbR13Seq3[] = {
    Flag("OP_MaxCidR13", 0),
    IfFlag(0, RRC_LEAF("UINT16", "usMaxCidR13", Rohc, maxCID_r13)),
    RRC_BRANCH("ST_PDCP_CFG_NB_R13_SEQ4", "ProfilesR13", Rohc, profiles_r13, DumpPdcpCfgNbR13Seq4),
};

// Header compression is chosen explicitly: ordinal 0 means that it is not used, ordinal 1 opens
// the ROHC settings.
constexpr Row kPdcpCfgNbR13Cho2[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("NULL_TYPE", "NotUsed", HeaderCompression, u.notUsed)),
    IfChoice(1, RRC_BRANCH("ST_PDCP_CFG_NB_R13_SEQ3", "Rohc", HeaderCompression, u.rohc,
                           DumpRows<kPdcpCfgNbR13Seq3>)),
};

// The discard timer depends on bit 0, while the header compression branch is always there, since
// its choice has an alternative for no compression. The third argument of Flag sets the shown type
// text and not the bit.
constexpr Row kPdcpCfgNbR13[] = {
    Flag("OP_DiscardTimerR13", 0, "UINT8"),
    IfFlag(0, RRC_LEAF("ENUM_PDCP_CFG_NB_R13_ENUM1", "enDiscardTimerR13", Pdcp, discardTimer_r13)),
    RRC_BRANCH("ST_PDCP_CFG_NB_R13_CHO2", "HeadComprsR13", Pdcp, headerCompression_r13,
               DumpRows<kPdcpCfgNbR13Cho2>),
};

// The flag of the PDCP configuration (bit 1) carries the viewer's garbled name.
constexpr Row kDrbToAddModNbR13[] = {
    Flag("OP_EpsBearerIdR13", 0),
    Flag("OP_EpsBeaOP_PdcpCfgR13rerIdR13", 1),
    Flag("OP_RlcCfgR13", 2),
    Flag("OP_LogicChIdR13", 3),
    Flag("OP_LogicChCfgR13", 4),
    Flag("OP_Exten", 5),
    IfFlag(0, RRC_LEAF("UINT8", "ucEpsBearerIdR13", Drb, eps_BearerIdentity_r13)),
    RRC_LEAF("UINT8", "ucDrbIdR13", Drb, drb_Identity_r13),
    IfFlag(1, RRC_BRANCH("ST_PDCP_CFG_NB_R13", "PdcpCfgR13", Drb, pdcp_Config_r13,
                         DumpRows<kPdcpCfgNbR13>)),
    IfFlag(2, RRC_BRANCH("ST_RLC_CFG_NB_R13", "RlcCfgR13", Drb, rlc_Config_r13,
                         DumpRows<kRlcCfgNbR13>)),
    IfFlag(3, RRC_LEAF("UINT8", "ucLogicChIdR13", Drb, logicalChannelIdentity_r13)),
    IfFlag(4, RRC_BRANCH("ST_LOGIC_CH_CFG_NB_R13", "LogicChCfgR13", Drb, logicalChannelConfig_r13,
                         DumpRows<kLogicChCfgNbR13>)),
    IfFlag(5, RRC_BRANCH("ST_DRB_TO_ADD_MOD_NB_R13_SEQ1", "Exten", Drb, group1,
                         DumpRows<kRlcV1430Group>)),
};

// Unlike the SRB list, this one has a counter: ulCnt elements of aElem are dumped, each with the
// full DRB table. With a count of 1, one bearer branch is expected although the label reads [2].
constexpr Row kDrbToAddModListNbR13[] = {
    RRC_LIST(kCountedStructs, "ST_DRB_TO_ADD_MOD_NB_R13", "aDrbToAddModNbR13[2]",
             ST_DRB_TOADDMODLIST_NB_R13, ulCnt, aElem, "", DumpRows<kDrbToAddModNbR13>),
};

// The entries are bare identities, so the list has no element dumper. It takes two type texts, one
// with [2] for the list and one without for the elements. A released bearer is named by its
// identity alone; its former settings are not repeated.
constexpr Row kDrbToRelListNbR13[] = {
    RRC_LIST(kCountedBytes, "UINT8_DRB_ID[2]", "aucDrbId", ST_DRB_TORELEASELIST_NB_R13, ulCnt,
             aElem, "UINT8_DRB_ID", nullptr),
};

// Root of the dedicated configuration; the tables above hang below it. A clear bit means that the
// part was not sent, so a configuration that just releases a bearer has bit 2 set and shows six
// flags and DrbToRelListR13. The MAC part goes through the explicit or default choice first, while
// the physical part starts directly with its own flags.
constexpr Row kRadioResourceCfgDdctdNbR13[] = {
    Flag("OP_SrbToAddModListR13", 0),
    Flag("OP_DrbToAddModListR13", 1),
    Flag("OP_DrbToRelListR13", 2),
    Flag("OP_MacMainCfgR13", 3),
    Flag("OP_PhyCfgDdctdR13", 4),
    Flag("OP_RlfTimerAndConstR13", 5),
    IfFlag(0, RRC_BRANCH("ST_SRB_TO_ADD_MOD_LIST_NB_R13", "SrbToAddModListR13", Resources,
                         srb_ToAddModList_r13, DumpRows<kSrbToAddModListNbR13>)),
    IfFlag(1, RRC_BRANCH("ST_DRB_TO_ADD_MOD_LIST_NB_R13", "DrbToAddModListR13", Resources,
                         drb_ToAddModList_r13, DumpRows<kDrbToAddModListNbR13>)),
    IfFlag(2, RRC_BRANCH("ST_DRB_TO_REL_LIST_NB_R13", "DrbToRelListR13", Resources,
                         drb_ToReleaseList_r13, DumpRows<kDrbToRelListNbR13>)),
    IfFlag(3, RRC_BRANCH("ST_RADIO_RESOURCE_CFG_DDCTD_NB_R13_CHO1", "MacMainCfgR13", Resources,
                         mac_MainConfig_r13, DumpRows<kRadioResourceCfgDdctdNbR13Cho1>)),
    IfFlag(4, RRC_BRANCH("ST_PHY_CFG_DDCTD_NB_R13", "PhyCfgDdctdR13", Resources,
                         physicalConfigDedicated_r13, DumpRows<kPhyCfgDdctdNbR13>)),
    IfFlag(5, RRC_BRANCH("ST_RLF_TIMER_AND_CONST_NB_R13", "RlfTimerAndConstR13", Resources,
                         rlf_TimersAndConstants_r13, DumpRows<kRlfTimerAndConstNbR13>)),
};

}  // namespace

// Appends to the branch that the caller has already built, so the type text and the name of that
// branch stay with the caller. Reconfiguration and resume both enter here, and the rows they get
// are identical.
void DumpRadioResourceCfgDdctdNbR13(const std::uint8_t* data, Nodes& out,
                                    const DumpContext& context) {
  // The data must be the start of ST_RADIORESOURCECONFIGDEDICATED_NB_R13, because the row offsets
  // count from there.
  AddRows(out, data, kRadioResourceCfgDdctdNbR13, context);
}
// Makes the profile rows usable outside this file, where the tables themselves have internal
// linkage.
void DumpPdcpCfgNbR13Seq4(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kPdcpCfgNbR13Seq4, context);
}
// The dedicated form of the carrier frequency; the tables above call it by name as well, so
// messages and carrier configurations stay alike.
void DumpCarrFreqNbR13A(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kCarrFreqNbR13A, context);
}
// Expects the gap structure itself, not the choice around it: a caller with a choice has to select
// the explicit alternative first, as row 2 of the gap table does.
void DumpDlGapCfgNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kDlGapCfgNbR13, context);
}

}  // namespace qn::ethergram::rrc
