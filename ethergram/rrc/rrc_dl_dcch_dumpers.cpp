// The DL-DCCH message tree (TS 36.331 DL-DCCH-Message-NB), PDU 4: DL information transfer,
// connection reconfiguration, release, security mode command, capability enquiry and resume.
// Tables are defined children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

// --- DLInformationTransfer-NB -------------------------------------------------------------------

using DlInfo = ST_DLINFORMATIONTRANSFER_NB;
using DlInfoExtensions = ST_DLINFORMATIONTRANSFER_NB_CRITICALEXTENSIONS;
using DlInfoC1 = ST_DLINFORMATIONTRANSFER_NB_CRITICALEXTENSIONS_C1;
using DlInfoIes = ST_DLINFORMATIONTRANSFER_NB_R13_IES;

// Rows pair up by bit number: Flag shows whether an optional part is present, and the IfFlag row
// with the same number shows its body when the bit is set. The NAS container is mandatory, so it
// has no bit and stands between the flags and the optional bodies. With both bits clear, the
// branch holds the two flags and the NAS container. Renumber a Flag and its IfFlag together, or
// the tree announces one field and prints another.
constexpr Row kDlInfoTransfNbR13Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    RRC_OCTETS_BRANCH("ST_DDCTD_INFO_NAS", "DdctdInfoNasR13", DlInfoIes, dedicatedInfoNAS_r13,
                      DumpDdctdInfoNas),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_DL_INFO_TRANSF_NB_R13_IES_OCT1", "LateNonCrtclExten", DlInfoIes,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1, RRC_LEAF("NULL_SEQ", "NonCrtclExten", DlInfoIes, nonCriticalExtension.ucPlaceholder)),
};

// The first pair of texts labels the alternative with children, the second the childless one. The
// row table is a template argument of DumpRows, so it must be defined above this line; this is why
// the order of the tables cannot be changed freely.
constexpr auto kDlInfoTransfNbCho2 =
    BranchOrEmpty<DlInfoC1>("ST_DL_INFO_TRANSF_NB_R13_IES", "DlInfoTransfR13",
                            DumpRows<kDlInfoTransfNbR13Ies>, "NULL_TYPE", "Spare1");

// Outer level of a two-level choice: C1 leads into the choice above, while CrtclExtensFuture ends
// the tree here with an empty sequence.
constexpr auto kDlInfoTransfNbCho1 =
    BranchOrEmpty<DlInfoExtensions>("ST_DL_INFO_TRANSF_NB_CHO2", "C1",
                                    DumpRows<kDlInfoTransfNbCho2>, "NULL_SEQ", "CrtclExtensFuture");

// A normal message unfolds as CrtclExtens, C1, DlInfoTransfR13 and then the IEs, with one branch
// for each nested structure.
constexpr Row kDlInfoTransfNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", DlInfo, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_DL_INFO_TRANSF_NB_CHO1", "CrtclExtens", DlInfo, criticalExtensions,
               DumpRows<kDlInfoTransfNbCho1>),
};

// --- RRCConnectionReconfiguration-NB ------------------------------------------------------------

using Recfg = ST_RRCCONNECTIONRECONFIGURATION_NB;
using RecfgExtensions = ST_RRCCONNECTIONRECONFIGURATION_NB_CRITICALEXTENSIONS;
using RecfgC1 = ST_RRCCONNECTIONRECONFIGURATION_NB_CRITICALEXTENSIONS_C1;
using RecfgIes = ST_RRCCONNECTIONRECONFIGURATION_NB_R13_IES;
using NasList = ST_RRCCONNECTIONRECONFIGURATION_NB_R13_IES_DEDICATEDINFONASLIST_R13;

// ulCnt tells how many elements of aElem are filled, while the [2] is part of the label and is not
// computed from the count. The elements go through the same dumper as the NAS container of the DL
// information transfer, so a change to it shows in both messages.
constexpr Row kRrcConnRecfgNbR13IesSeq1[] = {
    RRC_LIST(kCountedStructs, "ST_DDCTD_INFO_NAS", "aDdctdInfoNas[2]", NasList, ulCnt, aElem, "",
             DumpDdctdInfoNas),
};

// Each body here is optional, so a message with no bit set shows the five flags alone. With bits 0
// and 2 set, the NAS list and enFullCfgR13 follow the flags and the radio resource configuration
// is skipped. That configuration comes from a dumper shared with the resume message, hence a
// function name instead of a local table.
constexpr Row kRrcConnRecfgNbR13Ies[] = {
    Flag("OP_DdctdInfoNasListR13", 0),
    Flag("OP_RadioResourceCfgDdctdR13", 1),
    Flag("OP_FullCfgR13", 2),
    Flag("OP_LateNonCrtclExten", 3),
    Flag("OP_NonCrtclExten", 4),
    IfFlag(0, RRC_BRANCH("ST_RRC_CONN_RECFG_NB_R13_IES_SEQ1", "DdctdInfoNasListR13", RecfgIes,
                         dedicatedInfoNASList_r13, DumpRows<kRrcConnRecfgNbR13IesSeq1>)),
    IfFlag(1, RRC_BRANCH("ST_RADIO_RESOURCE_CFG_DDCTD_NB_R13", "RadioResourceCfgDdctdR13", RecfgIes,
                         radioResourceConfigDedicated_r13, DumpRadioResourceCfgDdctdNbR13)),
    IfFlag(2, RRC_LEAF("ENUM_RRC_CONN_RECFG_NB_R13_IES_ENUM2", "enFullCfgR13", RecfgIes,
                       fullConfig_r13)),
    IfFlag(3, RRC_OCTETS_BRANCH("ST_RRC_CONN_RECFG_NB_R13_IES_OCT3", "LateNonCrtclExten", RecfgIes,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(4, RRC_LEAF("NULL_SEQ", "NonCrtclExten", RecfgIes, nonCriticalExtension.ucPlaceholder)),
};

// Spare1 carries no body, so it becomes a NULL_TYPE leaf; running the IE table for it would
// interpret storage that does not hold these IEs.
constexpr auto kRrcConnRecfgNbCho2 =
    BranchOrEmpty<RecfgC1>("ST_RRC_CONN_RECFG_NB_R13_IES", "RrcConnRecfgR13",
                           DumpRows<kRrcConnRecfgNbR13Ies>, "NULL_TYPE", "Spare1");

// The template argument names the structure that holds the choice at this level, RecfgExtensions;
// RecfgC1 belongs to the level below.
constexpr auto kRrcConnRecfgNbCho1 =
    BranchOrEmpty<RecfgExtensions>("ST_RRC_CONN_RECFG_NB_CHO2", "C1", DumpRows<kRrcConnRecfgNbCho2>,
                                   "NULL_SEQ", "CrtclExtensFuture");

// The transaction identifier lies outside the extension choice, so it is shown even when the
// message carries a future extension without a body.
constexpr Row kRrcConnRecfgNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", Recfg, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_RRC_CONN_RECFG_NB_CHO1", "CrtclExtens", Recfg, criticalExtensions,
               DumpRows<kRrcConnRecfgNbCho1>),
};

// --- RRCConnectionRelease-NB --------------------------------------------------------------------

using Rel = ST_RRCCONNECTIONRELEASE_NB;
using RelExtensions = ST_RRCCONNECTIONRELEASE_NB_CRITICALEXTENSIONS;
using RelC1 = ST_RRCCONNECTIONRELEASE_NB_CRITICALEXTENSIONS_C1;
using RelIes = ST_RRCCONNECTIONRELEASE_NB_R13_IES;
using RelV1430 = ST_RRCCONNECTIONRELEASE_NB_V1430_IES;

// Neither field is optional by itself. Both appear or disappear together, governed by bit 0 of the
// v1430 table below.
constexpr Row kRedirectedCarrInfoNbV1430[] = {
    RRC_LEAF("ENUM_REDIRECTED_CARR_INFO_NB_V1430_ENUM1", "enRedirectedCarrOffsetDdctdR14",
             ST_REDIRECTEDCARRIERINFO_NB_V1430, redirectedCarrierOffsetDedicated_r14),
    RRC_LEAF("ENUM_REDIRECTED_CARR_INFO_NB_V1430_ENUM2", "enT322R14",
             ST_REDIRECTEDCARRIERINFO_NB_V1430, t322_r14),
};

// Release 14 additions, reached through the non-critical extension of the R13 IEs. Bits are
// numbered afresh in each structure: bit 0 here is the redirected carrier, while bit 0 of the R13
// table is the resume identity. The CP data wait time is separate from usExtendedWaitTimeR13, and
// one message can show both.
constexpr Row kRrcConnRelNbV1430Ies[] = {
    Flag("OP_RedirectedCarrInfoV1430", 0),
    Flag("OP_ExtendedWaitTimeCPdataR14", 1),
    Flag("OP_NonCrtclExten", 2),
    IfFlag(0, RRC_BRANCH("ST_REDIRECTED_CARR_INFO_NB_V1430", "RedirectedCarrInfoV1430", RelV1430,
                         redirectedCarrierInfo_v1430, DumpRows<kRedirectedCarrInfoNbV1430>)),
    IfFlag(1, RRC_LEAF("UINT16", "usExtendedWaitTimeCPdataR14", RelV1430,
                       extendedWaitTime_CPdata_r14)),
    IfFlag(2, RRC_LEAF("NULL_SEQ", "NonCrtclExten", RelV1430, nonCriticalExtension.ucPlaceholder)),
};

// The release cause is mandatory and so has no bit. With bits 0 and 4 set, the flags are followed
// by the cause, ResumeIdR13 and NonCrtclExten, whose own flags then decide about the v1430 fields.
// The carrier uses the A form of the dumper, which belongs to the dedicated messages;
// DumpCarrFreqNbR13 is for the BCCH-DL-SCH layout and cannot replace it.
constexpr Row kRrcConnRelNbR13Ies[] = {
    Flag("OP_ResumeIdR13", 0),
    Flag("OP_ExtendedWaitTimeR13", 1),
    Flag("OP_RedirectedCarrInfoR13", 2),
    Flag("OP_LateNonCrtclExten", 3),
    Flag("OP_NonCrtclExten", 4),
    RRC_LEAF("ENUM_REL_CAUSE_NB_R13", "enRelCauseR13", RelIes, releaseCause_r13),
    IfFlag(0, RRC_BRANCH("ST_RESUME_ID_R13", "ResumeIdR13", RelIes, resumeIdentity_r13,
                         DumpResumeIdR13)),
    IfFlag(1, RRC_LEAF("UINT16", "usExtendedWaitTimeR13", RelIes, extendedWaitTime_r13)),
    IfFlag(2, RRC_BRANCH("ST_CARR_FREQ_NB_R13_A", "RedirectedCarrInfoR13", RelIes,
                         redirectedCarrierInfo_r13, DumpCarrFreqNbR13A)),
    IfFlag(3, RRC_OCTETS_BRANCH("ST_RRC_CONN_REL_NB_R13_IES_OCT1", "LateNonCrtclExten", RelIes,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(4, RRC_BRANCH("ST_RRC_CONN_REL_NB_V1430_IES", "NonCrtclExten", RelIes,
                         nonCriticalExtension, DumpRows<kRrcConnRelNbV1430Ies>)),
};

// The v1430 fields are also reached through this alternative, because they hang below the R13 IEs
// and not beside them.
constexpr auto kRrcConnRelNbCho2 =
    BranchOrEmpty<RelC1>("ST_RRC_CONN_REL_NB_R13_IES", "RrcConnRelR13",
                         DumpRows<kRrcConnRelNbR13Ies>, "NULL_TYPE", "Spare1");

// A future critical extension replaces the whole body, so neither the release cause nor the resume
// identity is shown for it.
constexpr auto kRrcConnRelNbCho1 = BranchOrEmpty<RelExtensions>(
    "ST_RRC_CONN_REL_NB_CHO2", "C1", DumpRows<kRrcConnRelNbCho2>, "NULL_SEQ", "CrtclExtensFuture");

// Offsets in these rows are relative to Rel; the nested table starts again from the address of
// criticalExtensions.
constexpr Row kRrcConnRelNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", Rel, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_RRC_CONN_REL_NB_CHO1", "CrtclExtens", Rel, criticalExtensions,
               DumpRows<kRrcConnRelNbCho1>),
};

// --- SecurityModeCommand ------------------------------------------------------------------------

using Smc = ST_SECURITYMODECOMMAND;
using SmcExtensions = ST_SECURITYMODECOMMAND_CRITICALEXTENSIONS;
using SmcC1 = ST_SECURITYMODECOMMAND_CRITICALEXTENSIONS_C1;
using SmcR8 = ST_SECURITYMODECOMMAND_R8_IES;
using SmcV8a0 = ST_SECURITYMODECOMMAND_V8A0_IES;

// Both algorithms are 32-bit extensible enumerations.
constexpr Row kSecurAlgorCfg[] = {
    RRC_LEAF("ENUM_CIPHER_ALGOR_R12", "enCipherAlgor", ST_SECURITYALGORITHMCONFIG,
             cipheringAlgorithm),
    RRC_LEAF("ENUM_SECUR_ALGOR_CFG_ENUM1", "enIntegProtAlgor", ST_SECURITYALGORITHMCONFIG,
             integrityProtAlgorithm),
};

// Wraps one mandatory structure, so the two algorithms appear one level deeper, under
// SecurAlgorCfg.
constexpr Row kSecurCfgSmc[] = {
    RRC_BRANCH("ST_SECUR_ALGOR_CFG", "SecurAlgorCfg", ST_SECURITYCONFIGSMC, securityAlgorithmConfig,
               DumpRows<kSecurAlgorCfg>),
};

// End of the extension chain of this message: the last NonCrtclExten is an empty sequence, so a
// leaf on its placeholder stands for it instead of a branch.
constexpr Row kSecurModeCmdV8a0Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_SECUR_MODE_CMD_V8A0_IES_OCT1", "LateNonCrtclExten", SmcV8a0,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1, RRC_LEAF("NULL_SEQ", "NonCrtclExten", SmcV8a0, nonCriticalExtension.ucPlaceholder)),
};

// The third argument of Flag sets the type text shown for the flag in place of the default; the
// bit that it reports is still 0. The security configuration is mandatory and comes before the
// optional v8a0 extension.
constexpr Row kSecurModeCmdR8Ies[] = {
    Flag("OP_NonCrtclExten", 0, "UNIT32"),
    RRC_BRANCH("ST_SECUR_CFG_SMC", "SecurCfgSmc", SmcR8, securityConfigSMC, DumpRows<kSecurCfgSmc>),
    IfFlag(0, RRC_BRANCH("ST_SECUR_MODE_CMD_V8A0_IES", "NonCrtclExten", SmcR8, nonCriticalExtension,
                         DumpRows<kSecurModeCmdV8a0Ies>)),
};

// Four alternatives do not fit BranchOrEmpty, so the choice is written out. The spares count
// downwards: ordinal 1 is Spare3, 2 is Spare2 and 3 is Spare1. An ordinal that has no row leaves
// the ordinal leaf alone in the branch.
constexpr Row kSecurModeCmdCho2[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_SECUR_MODE_CMD_R8_IES", "SecurModeCmdR8", SmcC1,
                           u.securityModeCommand_r8, DumpRows<kSecurModeCmdR8Ies>)),
    IfChoice(1, RRC_LEAF("NULL_TYPE", "Spare3", SmcC1, u.spare3)),
    IfChoice(2, RRC_LEAF("NULL_TYPE", "Spare2", SmcC1, u.spare2)),
    IfChoice(3, RRC_LEAF("NULL_TYPE", "Spare1", SmcC1, u.spare1)),
};

// The C1 side leads to the four-way table above, so an ordinal leaf appears below C1 before the
// command itself.
constexpr auto kSecurModeCmdCho1 = BranchOrEmpty<SmcExtensions>(
    "ST_SECUR_MODE_CMD_CHO2", "C1", DumpRows<kSecurModeCmdCho2>, "NULL_SEQ", "CrtclExtensFuture");

// The structures here have no NB suffix and start from Release 8 IEs, unlike those of the five
// other messages in this tree, so their tables cannot be exchanged.
constexpr Row kSecurModeCmd[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", Smc, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_SECUR_MODE_CMD_CHO1", "CrtclExtens", Smc, criticalExtensions,
               DumpRows<kSecurModeCmdCho1>),
};

// --- UECapabilityEnquiry-NB ---------------------------------------------------------------------

using Enq = ST_UECAPABILITYENQUIRY_NB;
using EnqExtensions = ST_UECAPABILITYENQUIRY_NB_CRITICALEXTENSIONS;
using EnqC1 = ST_UECAPABILITYENQUIRY_NB_CRITICALEXTENSIONS_C1;
using EnqIes = ST_UECAPABILITYENQUIRY_NB_R13_IES;

// There is no mandatory field: an enquiry without extensions shows two flags and nothing more,
// which is a complete message.
constexpr Row kUeCapabEnqNbR13Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_UE_CAPAB_ENQ_NB_R13_IES_OCT1", "LateNonCrtclExten", EnqIes,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1, RRC_LEAF("NULL_SEQ", "NonCrtclExten", EnqIes, nonCriticalExtension.ucPlaceholder)),
};

// Even when the R13 IEs hold no optional part, this alternative gives a branch, as its two flags
// are still shown.
constexpr auto kUeCapabEnqNbCho2 =
    BranchOrEmpty<EnqC1>("ST_UE_CAPAB_ENQ_NB_R13_IES", "UeCapabEnqR13",
                         DumpRows<kUeCapabEnqNbR13Ies>, "NULL_TYPE", "Spare1");

// Distinguishes an enquiry of the known format from a future one, which has no fields to show.
constexpr auto kUeCapabEnqNbCho1 = BranchOrEmpty<EnqExtensions>(
    "ST_UE_CAPAB_ENQ_NB_CHO2", "C1", DumpRows<kUeCapabEnqNbCho2>, "NULL_SEQ", "CrtclExtensFuture");

// The transaction identifier is the one value that an enquiry without extensions carries besides
// its choices and flags.
constexpr Row kUeCapabEnqNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", Enq, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_UE_CAPAB_ENQ_NB_CHO1", "CrtclExtens", Enq, criticalExtensions,
               DumpRows<kUeCapabEnqNbCho1>),
};

// --- RRCConnectionResume-NB ---------------------------------------------------------------------

using Resume = ST_RRCCONNECTIONRESUME_NB;
using ResumeExtensions = ST_RRCCONNECTIONRESUME_NB_CRITICALEXTENSIONS;
using ResumeC1 = ST_RRCCONNECTIONRESUME_NB_CRITICALEXTENSIONS_C1;
using ResumeIes = ST_RRCCONNECTIONRESUME_NB_R13_IES;

// The next hop chaining count has no bit and stands after the optional radio resource
// configuration, so with no bit set it directly follows the four flags. Bit 1 is the ROHC
// continuation here but the radio resource configuration in the reconfiguration table; rows copied
// between the two need new numbers.
constexpr Row kRrcConnResumeNbR13Ies[] = {
    Flag("OP_RadioResourceCfgDdctdR13", 0),
    Flag("OP_DrbContinueRohcR13", 1),
    Flag("OP_LateNonCrtclExten", 2),
    Flag("OP_NonCrtclExten", 3),
    IfFlag(0,
           RRC_BRANCH("ST_RADIO_RESOURCE_CFG_DDCTD_NB_R13", "RadioResourceCfgDdctdR13", ResumeIes,
                      radioResourceConfigDedicated_r13, DumpRadioResourceCfgDdctdNbR13)),
    RRC_LEAF("UINT8", "ucNextHopChainingCntR13", ResumeIes, nextHopChainingCount_r13),
    IfFlag(1, RRC_LEAF("ENUM_RRC_CONN_RESUME_NB_R13_IES_ENUM1", "enDrbContinueRohcR13", ResumeIes,
                       drb_ContinueROHC_r13)),
    IfFlag(2, RRC_OCTETS_BRANCH("ST_RRC_CONN_RESUME_NB_R13_IES_OCT2", "LateNonCrtclExten",
                                ResumeIes, lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(3, RRC_LEAF("NULL_SEQ", "NonCrtclExten", ResumeIes, nonCriticalExtension.ucPlaceholder)),
};

// The R13 table is bound to ResumeIes, the structure inside this alternative, and not to ResumeC1,
// which holds the choice.
constexpr auto kRrcConnResumeNbCho2 =
    BranchOrEmpty<ResumeC1>("ST_RRC_CONN_RESUME_NB_R13_IES", "RrcConnResumeR13",
                            DumpRows<kRrcConnResumeNbR13Ies>, "NULL_TYPE", "Spare1");

// Text and name differ on purpose at each level: the type text identifies the structure, while the
// name C1 recurs in every message of this tree.
constexpr auto kRrcConnResumeNbCho1 = BranchOrEmpty<ResumeExtensions>(
    "ST_RRC_CONN_RESUME_NB_CHO2", "C1", DumpRows<kRrcConnResumeNbCho2>, "NULL_SEQ",
    "CrtclExtensFuture");

// The radio resource configuration of a resume therefore sits below CrtclExtens, C1 and
// RrcConnResumeR13, as it does for a reconfiguration under its own names.
constexpr Row kRrcConnResumeNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", Resume, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_RRC_CONN_RESUME_NB_CHO1", "CrtclExtens", Resume, criticalExtensions,
               DumpRows<kRrcConnResumeNbCho1>),
};

// --- DL-DCCH-MessageType-NB ---------------------------------------------------------------------

using C1 = ST_DL_DCCH_MESSAGETYPE_NB_C1;
using MsgType = ST_DL_DCCH_MESSAGETYPE_NB;

// The alternatives 6 and 7 are spares: the ordinal alone.
constexpr Row kDlDcchMsgTypeNbCho1[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_DL_INFO_TRANSF_NB", "DlInfoTransfR13", C1,
                           u.dlInformationTransfer_r13, DumpRows<kDlInfoTransfNb>)),
    IfChoice(1, RRC_BRANCH("ST_RRC_CONN_RECFG_NB", "RrcConnRecfgR13", C1,
                           u.rrcConnectionReconfiguration_r13, DumpRows<kRrcConnRecfgNb>)),
    IfChoice(2, RRC_BRANCH("ST_RRC_CONN_REL_NB", "RrcConnRelR13", C1, u.rrcConnectionRelease_r13,
                           DumpRows<kRrcConnRelNb>)),
    IfChoice(3, RRC_BRANCH("ST_SECUR_MODE_CMD", "SecurModeCmdR13", C1, u.securityModeCommand_r13,
                           DumpRows<kSecurModeCmd>)),
    IfChoice(4, RRC_BRANCH("ST_UE_CAPAB_ENQ_NB", "UeCapabEnqR13", C1, u.ueCapabilityEnquiry_r13,
                           DumpRows<kUeCapabEnqNb>)),
    IfChoice(5, RRC_BRANCH("ST_RRC_CONN_RESUME_NB", "RrcConnResumeR13", C1,
                           u.rrcConnectionResume_r13, DumpRows<kRrcConnResumeNb>)),
};

// Outermost choice of the tree: C1 opens the table of message types above, and a message class
// extension ends as an empty sequence.
constexpr auto kDlDcchMsgTypeNb =
    BranchOrEmpty<MsgType>("ST_DL_DCCH_MSG_TYPE_NB_CHO1", "C1", DumpRows<kDlDcchMsgTypeNbCho1>,
                           "NULL_SEQ", "MsgClassExten");

}  // namespace

// Entry point for this PDU. The data must be a filled ST_DL_DCCH_MESSAGE_NB, not the encoded bits
// from the air, because the rows read members by their offsets.
void DumpDlDcchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // The table below describes the message member but receives the address of the whole structure.
  // This works only while the member is at offset 0; a field put before it would shift each read,
  // so the build stops instead.
  static_assert(offsetof(ST_DL_DCCH_MESSAGE_NB, message) == 0);
  // A connection release, ordinal 2, unfolds as C1, the ordinal, RrcConnRelR13, its transaction
  // identifier and CrtclExtens, then another C1 and a second RrcConnRelR13 that holds the IEs.
  AddMessage(root, "ST_DL_DCCH_MSG_TYPE_NB", data, context, DumpRows<kDlDcchMsgTypeNb>);
}

}  // namespace qn::ethergram::rrc
