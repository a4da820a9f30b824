// The SIB2 tree (TS 36.331 SystemInformationBlockType2-NB) with the common radio resources
// (RadioResourceConfigCommonSIB-NB-r13) and the carrier frequency that SIB5, SIB15, SIB20 and SIB22
// share, in the BCCH-DL-SCH pointer layout. Tables are defined children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

using Sib2 = ST_SYSTEMINFORMATIONBLOCKTYPE2_NB_R13_DYN;
using Common = ST_RADIORESOURCECONFIGCOMMONSIB_NB_R13_DYN;
using Rach = ST_RACH_CONFIGCOMMON_NB_R13_DYN;
using RampingV1450 = ST_POWERRAMPINGPARAMETERS_NB_V1450_DYN;
using RampingCe1 = ST_POWERRAMPINGPARAMETERS_NB_V1450_DYN_POWERRAMPINGPARAMETERSCE1_R14;
using Nprach = ST_NPRACH_CONFIGSIB_NB_R13_DYN;
using NprachParams = ST_NPRACH_PARAMETERS_NB_R13_DYN;
using Npusch = ST_NPUSCH_CONFIGCOMMON_NB_R13_DYN;
using Dmrs = ST_NPUSCH_CONFIGCOMMON_NB_R13_DYN_DMRS_CONFIG_R13;
using UlPower = ST_UPLINKPOWERCONTROLCOMMON_NB_R13_DYN;
using Timers = ST_UE_TIMERSANDCONSTANTS_NB_R13_DYN;
using FreqInfo = ST_SYSTEMINFORMATIONBLOCKTYPE2_NB_R13_DYN_FREQINFO_R13;

// The DL gap dumper of the dedicated trees reads three bytes in the same order.
static_assert(offsetof(ST_DL_GAPCONFIG_NB_R13_DYN, dl_GapDurationCoeff_r13) == 2 &&
              sizeof(ST_DL_GAPCONFIG_NB_R13_DYN) == sizeof(ST_DL_GAPCONFIG_NB_R13));

// NB-IoT takes this structure over from LTE, which is why its names bear no release suffix, unlike
// those of the tables around it.
constexpr Row kPwrRampingParams[] = {
    RRC_LEAF("ENUM_PWR_RAMPING_PARAMS_ENUM1", "enPwrRampingStep", ST_POWERRAMPINGPARAMETERS_DYN,
             powerRampingStep),
    RRC_LEAF("ENUM_PWR_RAMPING_PARAMS_ENUM2", "enPrbInitRcvTargetPwr",
             ST_POWERRAMPINGPARAMETERS_DYN, preambleInitialReceivedTargetPower),
};

// The response window and the contention resolution timer are given per coverage level, so this
// pair repeats inside the list below and does not stand in the RACH configuration itself.
constexpr Row kRachInfoNbR13[] = {
    RRC_LEAF("ENUM_RACH_INFO_NB_R13_ENUM1", "enRaRspWinSizeR13", ST_RACH_INFO_NB_R13_DYN,
             ra_ResponseWindowSize_r13),
    RRC_LEAF("ENUM_RACH_INFO_NB_R13_ENUM2", "enMacContentionResolutionTimerR13",
             ST_RACH_INFO_NB_R13_DYN, mac_ContentionResolutionTimer_r13),
};

// One element per coverage level, starting with level 0. With ulCnt at 3, the third element holds
// the timers for the level with the most repetitions.
constexpr Row kRachInfoListNbR13[] = {
    RRC_POINTED_LIST("ST_RACH_INFO_NB_R13", "*pRachInfoNbR13", ST_RACH_INFOLIST_NB_R13_DYN, ulCnt,
                     pElem, DumpRows<kRachInfoNbR13>),
};

// These two values are for coverage level 1. They come as a pair: both are mandatory here, and the
// flag that decides about them sits in the parent table.
constexpr Row kPwrRampingCe1[] = {
    RRC_LEAF("ENUM_PWR_RAMPING_PARAMS_NB_V1450_ENUM3", "enPwrRampingStepCe1R14", RampingCe1,
             powerRampingStepCE1_r14),
    RRC_LEAF("ENUM_PWR_RAMPING_PARAMS_NB_V1450_ENUM4", "enPrbInitRcvTargetPwrCe1R14", RampingCe1,
             preambleInitialReceivedTargetPowerCE1_r14),
};

// The first member is a further value for the preamble target power, stored in the structure; the
// second is a pointer to the level 1 pair. The flags are independent, so either may be present
// alone.
constexpr Row kPwrRampingParamsNbV1450[] = {
    Flag("OP_PrbInitRcvTargetPwrV1450", 0),
    Flag("OP_PwrRampingParamsCe1R14", 1),
    IfFlag(0, RRC_LEAF("ENUM_PWR_RAMPING_PARAMS_NB_V1450_ENUM1", "enPrbInitRcvTargetPwrV1450",
                       RampingV1450, preambleInitialReceivedTargetPower_v1450)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_PWR_RAMPING_PARAMS_NB_V1450_SEQ2", "*pPwrRampingParamsCe1R14",
                                 RampingV1450, powerRampingParametersCE1_r14,
                                 DumpRows<kPwrRampingCe1>)),
};

// An extension group has two stages of presence. The parent's flag says that the group was sent,
// and flag 0 here says that the member in it was. A group can thus appear as a branch that holds
// nothing but a clear flag.
constexpr Row kRachCfgCommSeq1[] = {
    Flag("OP_PwrRampingParamsV1450", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_PWR_RAMPING_PARAMS_NB_V1450", "*pPwrRampingParamsV1450",
                                 ST_RACH_CONFIGCOMMON_NB_R13_DYN_GROUP1,
                                 powerRampingParameters_v1450, DumpRows<kPwrRampingParamsNbV1450>)),
};

// The three embedded members have no flags. The offset under flag 0 is a byte in the structure,
// while the group under flag 1 was added later in the standard and is allocated separately. Both
// conditions have to keep the numbers of the two Flag rows at the top.
constexpr Row kRachCfgCommNbR13[] = {
    Flag("OP_ConnEstFailOffsetR13", 0),
    Flag("OP_Exten", 1),
    RRC_LEAF("ENUM_PRB_TRANS_MAX", "enPrbTransMaxCeR13", Rach, preambleTransMax_CE_r13),
    RRC_BRANCH("ST_PWR_RAMPING_PARAMS", "PwrRampingParamsR13", Rach, powerRampingParameters_r13,
               DumpRows<kPwrRampingParams>),
    RRC_BRANCH("ST_RACH_INFO_LIST_NB_R13", "RachInfoListR13", Rach, rach_InfoList_r13,
               DumpRows<kRachInfoListNbR13>),
    IfFlag(0, RRC_LEAF("UINT8", "ucConnEstFailOffsetR13", Rach, connEstFailOffset_r13)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_RACH_CFG_COMM_NB_R13_SEQ1", "*pExten", Rach, group1,
                                 DumpRows<kRachCfgCommSeq1>)),
};

// The coefficient is no duration by itself: multiplied by the default paging cycle from
// kPcchCfgNbR13 it gives the modification period. A coefficient of 16 and a cycle of 256 radio
// frames make 4096 frames.
constexpr Row kBcchCfgNbR13[] = {
    RRC_LEAF("ENUM_BCCH_CFG_NB_R13_ENUM1", "enModificationPeriodCoeffR13",
             ST_BCCH_CONFIG_NB_R13_DYN, modificationPeriodCoeff_r13),
};

// All three members are mandatory. They are the cell's defaults for paging; SIB22 can give another
// repetition number for a non-anchor carrier through kPcchCfgNbR14.
constexpr Row kPcchCfgNbR13[] = {
    RRC_LEAF("ENUM_PCCH_CFG_NB_R13_ENUM1", "enDefaultPagingCycR13", ST_PCCH_CONFIG_NB_R13_DYN,
             defaultPagingCycle_r13),
    RRC_LEAF("ENUM_PCCH_CFG_NB_R13_ENUM2", "enNbR13", ST_PCCH_CONFIG_NB_R13_DYN, nB_r13),
    RRC_LEAF("ENUM_PCCH_CFG_NB_R13_ENUM3", "enNpdcchNumRepetPagingR13", ST_PCCH_CONFIG_NB_R13_DYN,
             npdcch_NumRepetitionPaging_r13),
};

// Thresholds separate the coverage levels, so there is one fewer than there are NPRACH resources:
// two thresholds split three levels. The last argument selects lower-case hex digits, so a value
// of 42 ends in 2a.
constexpr Row kRsrpThresholdsList[] = {
    RRC_POINTED_HEX("UINT8_RSRP_RANGE", "*pucRsrpRange",
                    ST_RSRP_THRESHOLDSNPRACH_INFOLIST_NB_R13_DYN, ulCnt, pElem, kLower),
};

// The ten members are all mandatory, so they stand without flags. In the release 14 parameters for
// non-anchor carriers, kNprachParamsNbR14Seq1, the members are optional one by one. The two tables
// therefore can't be merged, even though many names look alike.
constexpr Row kNprachParamsNbR13[] = {
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R13_ENUM1", "enNprachPeriodicityR13", NprachParams,
             nprach_Periodicity_r13),
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R13_ENUM2", "enNprachStartTimeR13", NprachParams,
             nprach_StartTime_r13),
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R13_ENUM3", "enNprachSubcarrierOffsetR13", NprachParams,
             nprach_SubcarrierOffset_r13),
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R13_ENUM4", "enNprachNumSubcarriersR13", NprachParams,
             nprach_NumSubcarriers_r13),
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R13_ENUM5", "enNprachSubcarrierMsg3RangeStartR13", NprachParams,
             nprach_SubcarrierMSG3_RangeStart_r13),
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R13_ENUM6", "enMaxNumPrbAttemptCeR13", NprachParams,
             maxNumPreambleAttemptCE_r13),
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R13_ENUM7", "enNumRepetitionsPerPrbAttemptR13", NprachParams,
             numRepetitionsPerPreambleAttempt_r13),
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R13_ENUM8", "enNpdcchNumRepetitionsRaR13", NprachParams,
             npdcch_NumRepetitions_RA_r13),
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R13_ENUM9", "enNpdcchStartSfCssRaR13", NprachParams,
             npdcch_StartSF_CSS_RA_r13),
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_R13_ENUM10", "enNpdcchOffsetRaR13", NprachParams,
             npdcch_Offset_RA_r13),
};

// The elements carry the list's own type text.
constexpr Row kNprachParamsListNbR13[] = {
    RRC_POINTED_LIST("ST_NPRACH_PARAMS_LIST_NB_R13", "*pNprachParamsNbR13",
                     ST_NPRACH_PARAMETERSLIST_NB_R13_DYN, ulCnt, pElem,
                     DumpRows<kNprachParamsNbR13>),
};

// The threshold list is absent when there is nothing to separate, as with a single NPRACH
// resource. Its row stands between the prefix length and the parameter list to follow the member
// order of the structure, while its flag is at the top like the others.
constexpr Row kNprachCfgSibNbR13[] = {
    Flag("OP_RsrpThresholdsPrachInfoListR13", 0),
    RRC_LEAF("ENUM_NPRACH_CFG_SIB_NB_R13_ENUM1", "enNprachCpLenR13", Nprach, nprach_CP_Length_r13),
    IfFlag(0, RRC_POINTER_BRANCH("ST_RSRP_THRESHOLDS_NPRACH_INFO_LIST_NB_R13",
                                 "*pRsrpThresholdsPrachInfoListR13", Nprach,
                                 rsrp_ThresholdsPrachInfoList_r13, DumpRows<kRsrpThresholdsList>)),
    RRC_BRANCH("ST_NPRACH_PARAMS_LIST_NB_R13", "NprachParamsListR13", Nprach,
               nprach_ParametersList_r13, DumpRows<kNprachParamsListNbR13>),
};

// The reference signal power is given in dBm and can be below zero, hence the signed byte. There
// is no flag, since the structure has just this one mandatory member.
constexpr Row kNpdschCfgCommNbR13[] = {
    RRC_LEAF("INT8", "cNrsPwrR13", ST_NPDSCH_CONFIGCOMMON_NB_R13_DYN, nrs_Power_r13),
};

// The elements are enumerations of one byte, so they are read as bytes from pElem without a child
// table. As in the RACH list, the position stands for the coverage level.
constexpr Row kAckNackNumRepetitionsMsg4[] = {
    RRC_POINTED_BYTES("ENUM_ACK_NACK_NUM_REPETITIONS_NB_R13", "*penMAckNackNumRepetitionsNbR13",
                      ST_NPUSCH_CONFIGCOMMON_NB_R13_DYN_ACK_NACK_NUMREPETITIONS_MSG4_R13, ulCnt,
                      pElem),
};

// The cyclic shift of three tones shows under the base sequence's name, whatever the flag.
constexpr Row kDmrsCfgNbR13[] = {
    Flag("OP_ThreeToneBaseSeqR13", 0),
    Flag("OP_SixToneBaseSeqR13", 1),
    Flag("OP_TwelveToneBaseSeqR13", 2),
    IfFlag(0, RRC_LEAF("UINT8", "ucThreeToneBaseSeqR13", Dmrs, threeTone_BaseSequence_r13)),
    RRC_LEAF("UINT8", "ucThreeToneBaseSeqR13", Dmrs, threeTone_CyclicShift_r13),
    IfFlag(1, RRC_LEAF("UINT8", "ucSixToneBaseSeqR13", Dmrs, sixTone_BaseSequence_r13)),
    RRC_LEAF("UINT8", "ucSixToneCyclicShiftR13", Dmrs, sixTone_CyclicShift_r13),
    IfFlag(2, RRC_LEAF("UINT8", "ucTwelveToneBaseSeqR13", Dmrs, twelveTone_BaseSequence_r13)),
};

// Both members are mandatory. The group assignment is shown even with group hopping turned off,
// because the row doesn't depend on the Boolean before it.
constexpr Row kUlRefSignalsNpuschNbR13[] = {
    RRC_LEAF("BOOL_TYPE", "bGroupHoppingEnabledR13", ST_UL_REFERENCESIGNALSNPUSCH_NB_R13_DYN,
             groupHoppingEnabled_r13),
    RRC_LEAF("UINT8", "ucGroupAssignNpuschR13", ST_UL_REFERENCESIGNALSNPUSCH_NB_R13_DYN,
             groupAssignmentNPUSCH_r13),
};

// The SRS member is an enumeration within the structure, but the DMRS configuration is a pointer,
// so flag 1 also guards a dereference. The cyclic shifts that kDmrsCfgNbR13 shows without a
// condition thus still depend on flag 1 here: if it is clear, that table isn't reached at all.
constexpr Row kNpuschCfgCommNbR13[] = {
    Flag("OP_SrsSubframeCfgR13", 0),
    Flag("OP_DmrsCfgR13", 1),
    RRC_BRANCH("ST_NPUSCH_CFG_COMM_NB_R13_SEQ1", "AckNackNumRepetitionsMsg4R13", Npusch,
               ack_NACK_NumRepetitions_Msg4_r13, DumpRows<kAckNackNumRepetitionsMsg4>),
    IfFlag(0, RRC_LEAF("ENUM_NPUSCH_CFG_COMM_NB_R13_ENUM2", "enSrsSubframeCfgR13", Npusch,
                       srs_SubframeConfig_r13)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_NPUSCH_CFG_COMM_NB_R13_SEQ3", "*pDmrsCfgR13", Npusch,
                                 dmrs_Config_r13, DumpRows<kDmrsCfgNbR13>)),
    RRC_BRANCH("ST_UL_REF_SIGNALS_NPUSCH_NB_R13", "UlRefSignalsNpuschR13", Npusch,
               ul_ReferenceSignalsNPUSCH_r13, DumpRows<kUlRefSignalsNpuschNbR13>),
};

// The nominal power and the preamble offset can both be negative, so they are signed bytes. Read
// as unsigned, a nominal power of -100 would show as 156.
constexpr Row kUlPwrCtrlCommNbR13[] = {
    RRC_LEAF("INT8", "cP0NominalNpuschR13", UlPower, p0_NominalNPUSCH_r13),
    RRC_LEAF("ENUM_UL_PWR_CTRL_COMM_NB_R13_ENUM1", "enAlphaR13", UlPower, alpha_r13),
    RRC_LEAF("INT8", "cDeltaPrbMsg3R13", UlPower, deltaPreambleMsg3_r13),
};

// This extension brings one further value per NPRACH resource. It has its own small structure
// because the release 13 parameters could no longer grow.
constexpr Row kNprachParamsNbV1330[] = {
    RRC_LEAF("ENUM_NPRACH_PARAMS_NB_V1330_ENUM1", "enNprachNumCbraStartSubcarriersR13",
             ST_NPRACH_PARAMETERS_NB_V1330_DYN, nprach_NumCBRA_StartSubcarriers_r13),
};

// The entries belong to those of kNprachParamsListNbR13 by position: the second element here
// completes the second resource there. To see all settings of a resource, a reader has to combine
// the two branches.
constexpr Row kNprachParamsListNbV1330[] = {
    RRC_POINTED_LIST("ST_NPRACH_PARAMS_NB_V1330", "*pNprachParamsNbV1330",
                     ST_NPRACH_PARAMETERSLIST_NB_V1330_DYN, ulCnt, pElem,
                     DumpRows<kNprachParamsNbV1330>),
};

// The list header is embedded, so no flag is needed at this level. Its presence was already
// settled by the flag in kCommonSeq1.
constexpr Row kNprachCfgSibNbV1330[] = {
    RRC_BRANCH("ST_NPRACH_PARAMS_LIST_NB_V1330", "NprachParamsListV1330",
               ST_NPRACH_CONFIGSIB_NB_V1330_DYN, nprach_ParametersList_v1330,
               DumpRows<kNprachParamsListNbV1330>),
};

// First extension group of the common resources. Reaching one v1330 value takes three pointers: to
// the group, to the configuration and to the list elements. The first two are guarded by a flag
// apiece, and the last by the count.
constexpr Row kCommonSeq1[] = {
    Flag("OP_NprachCfgV1330", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_NPRACH_CFG_SIB_NB_V1330", "*pNprachCfgV1330",
                                 ST_RADIORESOURCECONFIGCOMMONSIB_NB_R13_DYN_GROUP1,
                                 nprach_Config_v1330, DumpRows<kNprachCfgSibNbV1330>)),
};

// Unlike the v1330 extension, this one holds a single value for the whole configuration and not
// one per resource, so there is no list below it.
constexpr Row kNprachCfgSibNbV1450[] = {
    RRC_LEAF("ENUM_NPRACH_CFG_SIB_NB_V1450_ENUM1", "enMaxNumPrbAttemptCeR14",
             ST_NPRACH_CONFIGSIB_NB_V1450_DYN, maxNumPreambleAttemptCE_r14),
};

// Second extension group, with flags independent of the first: the parent can show OP_Exten001 set
// while OP_Exten is clear. Flag numbering starts at 0 again, because the group is a structure of
// its own.
constexpr Row kCommonSeq2[] = {
    Flag("OP_NprachCfgV1450", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_NPRACH_CFG_SIB_NB_V1450", "*pNprachCfgV1450",
                                 ST_RADIORESOURCECONFIGCOMMONSIB_NB_R13_DYN_GROUP2,
                                 nprach_Config_v1450, DumpRows<kNprachCfgSibNbV1450>)),
};

// Ten rows remain when nothing optional is present: three flags and seven embedded configurations.
// The downlink gap is optional and stands between the NPUSCH and power control rows, as in the
// structure. It goes to the dumper shared with the dedicated trees, which the static_assert near
// the top permits by comparing size and the last member's offset. The two groups are shown last,
// under separate flags.
constexpr Row kRadioResourceCfgCommSibNbR13[] = {
    Flag("OP_DlGapR13", 0),
    Flag("OP_Exten", 1),
    Flag("OP_Exten001", 2),
    RRC_BRANCH("ST_RACH_CFG_COMM_NB_R13", "RachCfgCommR13", Common, rach_ConfigCommon_r13,
               DumpRows<kRachCfgCommNbR13>),
    RRC_BRANCH("ST_BCCH_CFG_NB_R13", "BcchCfgR13", Common, bcch_Config_r13,
               DumpRows<kBcchCfgNbR13>),
    RRC_BRANCH("ST_PCCH_CFG_NB_R13", "PcchCfgR13", Common, pcch_Config_r13,
               DumpRows<kPcchCfgNbR13>),
    RRC_BRANCH("ST_NPRACH_CFG_SIB_NB_R13", "NprachCfgR13", Common, nprach_Config_r13,
               DumpRows<kNprachCfgSibNbR13>),
    RRC_BRANCH("ST_NPDSCH_CFG_COMM_NB_R13", "NpdschCfgCommR13", Common, npdsch_ConfigCommon_r13,
               DumpRows<kNpdschCfgCommNbR13>),
    RRC_BRANCH("ST_NPUSCH_CFG_COMM_NB_R13", "NpuschCfgCommR13", Common, npusch_ConfigCommon_r13,
               DumpRows<kNpuschCfgCommNbR13>),
    IfFlag(0, RRC_POINTER_BRANCH("ST_DL_GAP_CFG_NB_R13", "*pDlGapR13", Common, dl_Gap_r13,
                                 DumpDlGapCfgNbR13)),
    RRC_BRANCH("ST_UL_PWR_CTRL_COMM_NB_R13", "UlPwrCtrlCommR13", Common,
               uplinkPowerControlCommon_r13, DumpRows<kUlPwrCtrlCommNbR13>),
    IfFlag(1, RRC_POINTER_BRANCH("ST_RADIO_RESOURCE_CFG_COMM_SIB_NB_R13_SEQ1", "*pExten", Common,
                                 group1, DumpRows<kCommonSeq1>)),
    IfFlag(2, RRC_POINTER_BRANCH("ST_RADIO_RESOURCE_CFG_COMM_SIB_NB_R13_SEQ2", "*pExten001", Common,
                                 group2, DumpRows<kCommonSeq2>)),
};

// t311-v1350 shows whatever its flag says.
constexpr Row kUeTimerSeq7[] = {
    Flag("OP_T311V1350", 0),
    RRC_LEAF("ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM8", "enT311V1350",
             ST_UE_TIMERSANDCONSTANTS_NB_R13_DYN_GROUP1, t311_v1350),
};

// The six timers and counters are mandatory; flag 0 is about the extension group alone. t311 can
// therefore appear twice, once here and once as the v1350 value inside pExten, and the two leaves
// come from different structures.
constexpr Row kUeTimerAndConstNbR13[] = {
    Flag("OP_Exten", 0),
    RRC_LEAF("ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM1", "enT300R13", Timers, t300_r13),
    RRC_LEAF("ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM2", "enT301R13", Timers, t301_r13),
    RRC_LEAF("ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM3", "enT310R13", Timers, t310_r13),
    RRC_LEAF("ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM4", "enN310R13", Timers, n310_r13),
    RRC_LEAF("ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM5", "enT311R13", Timers, t311_r13),
    RRC_LEAF("ENUM_UE_TIMER_AND_CONST_NB_R13_ENUM6", "enN311R13", Timers, n311_r13),
    IfFlag(0, RRC_POINTER_BRANCH("ST_UE_TIMER_AND_CONST_NB_R13_SEQ7", "*pExten", Timers, group1,
                                 DumpRows<kUeTimerSeq7>)),
};

// carrierFreqOffset-r13 shows whatever its flag says.
constexpr Row kCarrFreqNbR13[] = {
    Flag("OP_CarrFreqOffsetR13", 0),
    RRC_LEAF("UINT32", "ulCarrFreqR13", ST_CARRIERFREQ_NB_R13_DYN, carrierFreq_r13),
    RRC_LEAF("ENUM_CARR_FREQ_NB_R13_ENUM1", "enCarrFreqOffsetR13", ST_CARRIERFREQ_NB_R13_DYN,
             carrierFreqOffset_r13),
};

// The uplink frequency is optional and lies behind a pointer. Spectrum emission is mandatory and
// shows even if the frequency is absent. DumpCarrFreqNbR13 is defined further down but already
// declared, so it can be named in the table.
constexpr Row kFreqInfo[] = {
    Flag("OP_UlCarrFreqR13", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_CARR_FREQ_NB_R13", "*pUlCarrFreqR13", FreqInfo,
                                 ul_CarrierFreq_r13, DumpCarrFreqNbR13)),
    RRC_LEAF("UINT8", "ucAddSpectrumEmissionR13", FreqInfo, additionalSpectrumEmission_r13),
};

// One emission value per additional band, stored as bytes. This list asks for upper-case hex
// digits where kRsrpThresholdsList asks for lower case, so 42 ends in 2A here and in 2a there;
// keep the argument if output is compared as text.
constexpr Row kSib2MultiBandInfoList[] = {
    RRC_POINTED_HEX("UINT8_ADD_SPECTRUM_EMISSION", "*pucAddSpectrumEmission",
                    ST_SYSTEMINFORMATIONBLOCKTYPE2_NB_R13_DYN_MULTIBANDINFOLIST_R13, ulCnt, pElem,
                    kUpper),
};

// cp-Reestablishment-r14 shows whatever its flag says.
constexpr Row kSib2Seq4[] = {
    Flag("OP_CpReestR14", 0),
    RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE2_NB_R13_ENUM6", "enCpReestR14",
             ST_SYSTEMINFORMATIONBLOCKTYPE2_NB_R13_DYN_GROUP1, cp_Reestablishment_r14),
};

// Both members are optional and each leaf depends on its flag, in contrast to kSib2Seq4 above,
// where the value shows in any case. A clear flag therefore means no leaf here, but a leaf with
// the stored value there.
constexpr Row kSib2Seq5[] = {
    Flag("OP_ServingCellMeasInfoR14", 0),
    Flag("OP_CqiRptngR14", 1),
    IfFlag(0, RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE2_NB_R13_ENUM7", "enServingCellMeasInfoR14",
                       ST_SYSTEMINFORMATIONBLOCKTYPE2_NB_R13_DYN_GROUP2, servingCellMeasInfo_r14)),
    IfFlag(1, RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE2_NB_R13_ENUM8", "enCqiRptngR14",
                       ST_SYSTEMINFORMATIONBLOCKTYPE2_NB_R13_DYN_GROUP2, cqi_Reporting_r14)),
};

// With all four flags clear, eight rows remain: the flags and four mandatory members. The two
// extension groups are siblings under this root and don't nest like the version chain of SIB1, so
// the second can be present without the first. The late extension takes the Upper variant of the
// dumper, as in SIB1.
constexpr Row kSysInfoBlockType2NbR13[] = {
    Flag("OP_MultiBandInfoListR13", 0),
    Flag("OP_LateNonCrtclExten", 1),
    Flag("OP_Exten", 2),
    Flag("OP_Exten001", 3),
    RRC_BRANCH("ST_RADIO_RESOURCE_CFG_COMM_SIB_NB_R13", "RadioResourceCfgCommR13", Sib2,
               radioResourceConfigCommon_r13, DumpRows<kRadioResourceCfgCommSibNbR13>),
    RRC_BRANCH("ST_UE_TIMER_AND_CONST_NB_R13", "UeTimerAndConstR13", Sib2,
               ue_TimersAndConstants_r13, DumpRows<kUeTimerAndConstNbR13>),
    RRC_BRANCH("ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ1", "FreqInfoR13", Sib2, freqInfo_r13,
               DumpRows<kFreqInfo>),
    RRC_LEAF("ENUM_TIME_ALIGNMENT_TIMER", "enTimeAlignmentTimerCommR13", Sib2,
             timeAlignmentTimerCommon_r13),
    IfFlag(0, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ2", "*pMultiBandInfoListR13",
                                 Sib2, multiBandInfoList_r13, DumpRows<kSib2MultiBandInfoList>)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE2_NB_R13_OCT3", "*pLateNonCrtclExten", Sib2,
                                 lateNonCriticalExtension, DumpLateNonCrtclExtenUpper)),
    IfFlag(2, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ4", "*pExten", Sib2, group1,
                                 DumpRows<kSib2Seq4>)),
    IfFlag(3, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE2_NB_R13_SEQ5", "*pExten001", Sib2, group2,
                                 DumpRows<kSib2Seq5>)),
};

}  // namespace

// Shared entry point for a carrier frequency: the table stays private and callers pass the address
// of the structure. It works both for an embedded member, as in the SIB15 entries, and for one
// behind a pointer, as in kFreqInfo. A change to the rows alters all those trees together.
void DumpCarrFreqNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kCarrFreqNbR13, context);
}
// Expects a decoded Sib2 structure in the pointer layout, with its groups and lists still
// allocated. The offsets in the table come from that type, so a structure in another layout would
// be read wrongly without notice.
void DumpSysInfoBlockType2NbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kSysInfoBlockType2NbR13, context);
}

}  // namespace qn::ethergram::rrc
