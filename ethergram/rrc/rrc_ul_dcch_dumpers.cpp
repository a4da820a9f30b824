// The UL-DCCH message tree (TS 36.331 UL-DCCH-Message-NB), PDU 6: reconfiguration, reestablishment
// and setup complete, security mode complete and failure, UE capability information, UL
// information transfer and resume complete. Tables are defined children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"
#include "ethergram/rrc/rrc_ue_capability.h"

namespace qn::ethergram::rrc {
namespace {

// NRSRQ is signed (-30..46) although its type text says UINT8.
constexpr Row kMeasResultServCellNbR14[] = {
    RRC_LEAF("UINT8", "ucNrsrpResultR14", ST_MEASRESULTSERVCELL_NB_R14, nrsrpResult_r14),
    RRC_LEAF("UINT8", "cNrsrqResultR14", ST_MEASRESULTSERVCELL_NB_R14, nrsrqResult_r14),
};

// The v1470 extensions of the reestablishment and setup complete share one layout and one table;
// their empty non-critical extension shows whatever its flag says.
using MeasV1470 = ST_RRCCONNECTIONREESTABLISHMENTCOMPLETE_NB_V1470_IES;
using SetupMeasV1470 = ST_RRCCONNECTIONSETUPCOMPLETE_NB_V1470_IES;
// kMeasV1470Ies takes its offsets from the reestablishment type but is also run over setup
// complete data. The size and the offsets of both members it reads are therefore compared at
// compile time. If a struct change moves one of them in only one type, the build stops instead of
// the setup dump reading wrong bytes; the types would then need separate tables, as the resume
// complete already has.
static_assert(sizeof(MeasV1470) == sizeof(SetupMeasV1470) &&
              offsetof(MeasV1470, measResultServCell_r14) ==
                  offsetof(SetupMeasV1470, measResultServCell_r14) &&
              offsetof(MeasV1470, nonCriticalExtension) ==
                  offsetof(SetupMeasV1470, nonCriticalExtension));
// Only the measurement depends on its flag. With both flags clear, the output still holds the two
// flag rows and NonCrtclExten, so flag 1 is what tells a reader whether that extension was
// present.
constexpr Row kMeasV1470Ies[] = {
    Flag("OP_MeasResultServCellR14", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_BRANCH("ST_MEAS_RESULT_SERV_CELL_NB_R14", "MeasResultServCellR14", MeasV1470,
                         measResultServCell_r14, DumpRows<kMeasResultServCellNbR14>)),
    RRC_LEAF("NULL_SEQ", "NonCrtclExten", MeasV1470, nonCriticalExtension.ucPlaceholder),
};

// --- RRCConnectionReconfigurationComplete-NB ----------------------------------------------------

using RecfgCmpl = ST_RRCCONNECTIONRECONFIGURATIONCOMPLETE_NB;
using RecfgCmplExtensions = ST_RRCCONNECTIONRECONFIGURATIONCOMPLETE_NB_CRITICALEXTENSIONS;
using RecfgCmplIes = ST_RRCCONNECTIONRECONFIGURATIONCOMPLETE_NB_R13_IES;

// Both optional parts are guarded here, including the empty extension. With only flag 1 set, the
// output is the two flags and the NULL_SEQ placeholder. The late extension is an octet string, so
// it needs the octets form of the branch and a dumper that takes a count and pointer.
constexpr Row kRrcConnRecfgCmplNbR13Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_RRC_CONN_RECFG_CMPL_NB_R13_IES_OCT1", "LateNonCrtclExten",
                                RecfgCmplIes, lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1,
           RRC_LEAF("NULL_SEQ", "NonCrtclExten", RecfgCmplIes, nonCriticalExtension.ucPlaceholder)),
};

// The type of the extensions struct is the template argument, while all the strings are display
// text. The empty alternative is labelled MsgClassExten, not CrtclExtensFuture as in the resume
// complete, so the label cannot be factored out without changing output.
constexpr auto kRrcConnRecfgCmplNbCho1 = BranchOrEmpty<RecfgCmplExtensions>(
    "ST_RRC_CONN_RECFG_CMPL_NB_R13_IES", "RrcConnRecfgCmplR13", DumpRows<kRrcConnRecfgCmplNbR13Ies>,
    "NULL_SEQ", "MsgClassExten");

// The transaction identifier sits outside the critical extensions, so it is shown even when the
// choice below it is the empty alternative.
constexpr Row kRrcConnRecfgCmplNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", RecfgCmpl, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_RRC_CONN_RECFG_CMPL_NB_CHO1", "CrtclExtens", RecfgCmpl, criticalExtensions,
               DumpRows<kRrcConnRecfgCmplNbCho1>),
};

// --- RRCConnectionReestablishmentComplete-NB ----------------------------------------------------

using ReestCmpl = ST_RRCCONNECTIONREESTABLISHMENTCOMPLETE_NB;
using ReestCmplExtensions = ST_RRCCONNECTIONREESTABLISHMENTCOMPLETE_NB_CRITICALEXTENSIONS;
using ReestCmplIes = ST_RRCCONNECTIONREESTABLISHMENTCOMPLETE_NB_R13_IES;

// Flag 1 opens the v1470 fields, which have flag numbers of their own. OP_NonCrtclExten can
// therefore appear at two depths: here it tells whether the v1470 part exists, and inside that
// part it refers to the next, empty extension.
constexpr Row kRrcConnReestCmplNbR13Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_RRC_CONN_REEST_CMPL_NB_R13_IES_OCT1", "LateNonCrtclExten",
                                ReestCmplIes, lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1, RRC_BRANCH("ST_RRC_CONN_REEST_CMPL_NB_V1470_IES", "NonCrtclExten", ReestCmplIes,
                         nonCriticalExtension, DumpRows<kMeasV1470Ies>)),
};

constexpr auto kRrcConnReestCmplNbCho1 = BranchOrEmpty<ReestCmplExtensions>(
    "ST_RRC_CONN_REEST_CMPL_NB_R13_IES", "RrcConnReestCmplR13", DumpRows<kRrcConnReestCmplNbR13Ies>,
    "NULL_SEQ", "MsgClassExten");

// The offsets of this table are relative to the whole message, while those in
// kRrcConnReestCmplNbCho1 are relative to criticalExtensions. The branch makes that shift, so a
// table must be paired with the member whose type it describes.
constexpr Row kRrcConnReestCmplNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", ReestCmpl, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_RRC_CONN_REEST_CMPL_NB_CHO1", "CrtclExtens", ReestCmpl, criticalExtensions,
               DumpRows<kRrcConnReestCmplNbCho1>),
};

// --- RRCConnectionSetupComplete-NB --------------------------------------------------------------

using SetupCmpl = ST_RRCCONNECTIONSETUPCOMPLETE_NB;
using SetupCmplExtensions = ST_RRCCONNECTIONSETUPCOMPLETE_NB_CRITICALEXTENSIONS;
using SetupCmplIes = ST_RRCCONNECTIONSETUPCOMPLETE_NB_R13_IES;
using SetupCmplV1430 = ST_RRCCONNECTIONSETUPCOMPLETE_NB_V1430_IES;

// The MCC always shows its three digits; the MNC its ulCnt digits (2 or 3).
constexpr Row kMccA[] = {
    RRC_LIST(kByteArray, "UINT8_MCC_MNC_DIGIT[3]", "aucMccMncDigit", ST_MCC, aElem, aElem,
             "UINT8_MCC_MNC_DIGIT", nullptr),
};

// The array has room for three digits, but ulCnt says how many are valid, hence the counted form
// and the separate count member. With ulCnt 2, the first two elements are listed and the third is
// left out. The MCC table has no count and names aElem twice instead.
constexpr Row kMncB[] = {
    RRC_LIST(kCountedBytes, "UINT8_MCC_MNC_DIGIT[3]", "aucMccMncDigit", ST_MNC, ulCnt, aElem,
             "UINT8_MCC_MNC_DIGIT", nullptr),
};

// Only the MCC is optional. With flag 0 clear, the node holds the flag and the MNC, so an MNC
// without an MCC is a normal result here.
constexpr Row kPlmnIdC[] = {
    Flag("OP_Mcc", 0),
    IfFlag(0, RRC_BRANCH("ST_MCC_A", "Mcc", ST_PLMN_IDENTITY, mcc, DumpRows<kMccA>)),
    RRC_BRANCH("ST_MNC_B", "Mnc", ST_PLMN_IDENTITY, mnc, DumpRows<kMncB>),
};

// Flag numbers are local to the struct a table describes: flag 0 here guards the PLMN identity,
// while flag 0 in kPlmnIdC guards the MCC within it. The MME group id and code are shown whether
// or not a PLMN identity is present.
constexpr Row kRegisteredMme[] = {
    Flag("OP_PlmnId", 0),
    IfFlag(0, RRC_BRANCH("ST_PLMN_ID_C", "PlmnId", ST_REGISTEREDMME, plmn_Identity,
                         DumpRows<kPlmnIdC>)),
    RRC_LEAF("UINT16", "usMmegi", ST_REGISTEREDMME, mmegi),
    RRC_LEAF("UINT8", "ucMmec", ST_REGISTEREDMME, mmec),
};

// The GUMMEI type and DCN identity show whatever their flags say.
constexpr Row kRrcConnSetupCmplNbV1430Ies[] = {
    Flag("OP_GummeiTypeR14", 0),
    Flag("OP_DcnIdR14", 1),
    Flag("OP_NonCrtclExten", 2),
    RRC_LEAF("ENUM_RRC_CONN_SETUP_CMPL_NB_V1430_IES_ENUM1", "enGummeiTypeR14", SetupCmplV1430,
             gummei_Type_r14),
    RRC_LEAF("UINT16", "usDcnIdR14", SetupCmplV1430, dcn_ID_r14),
    IfFlag(2, RRC_BRANCH("ST_RRC_CONN_SETUP_CMPL_NB_V1470_IES", "NonCrtclExten", SetupCmplV1430,
                         nonCriticalExtension, DumpRows<kMeasV1470Ies>)),
};

// The attach and CIoT optimisation flags show whatever their flags say.
constexpr Row kRrcConnSetupCmplNbR13Ies[] = {
    Flag("OP_STmsiR13", 0),
    Flag("OP_RegisteredMmeR13", 1),
    Flag("OP_AttachWithoutPdnConnectivityR13", 2),
    Flag("OP_UpCIoTEpsOptimisationR13", 3),
    Flag("OP_LateNonCrtclExten", 4),
    Flag("OP_NonCrtclExten", 5),
    RRC_LEAF("UINT32", "ucSelectedPlmnIdR13", SetupCmplIes, selectedPLMN_Identity_r13),
    IfFlag(0, RRC_BRANCH("ST_S_TMSI", "STmsiR13", SetupCmplIes, s_TMSI_r13, DumpSTmsi)),
    IfFlag(1, RRC_BRANCH("ST_REGISTERED_MME", "RegisteredMmeR13", SetupCmplIes, registeredMME_r13,
                         DumpRows<kRegisteredMme>)),
    RRC_OCTETS_BRANCH("ST_DDCTD_INFO_NAS", "DdctdInfoNasR13", SetupCmplIes, dedicatedInfoNAS_r13,
                      DumpDdctdInfoNas),
    RRC_LEAF("ENUM_RRC_CONN_SETUP_CMPL_NB_R13_IES_ENUM1", "enAttachWithoutPdnConnectivityR13",
             SetupCmplIes, attachWithoutPDN_Connectivity_r13),
    RRC_LEAF("ENUM_RRC_CONN_SETUP_CMPL_NB_R13_IES_ENUM2", "enUpCIoTEpsOptimisationR13",
             SetupCmplIes, up_CIoT_EPS_Optimisation_r13),
    IfFlag(4, RRC_OCTETS_BRANCH("ST_RRC_CONN_SETUP_CMPL_NB_R13_IES_OCT3", "LateNonCrtclExten",
                                SetupCmplIes, lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(5, RRC_BRANCH("ST_RRC_CONN_SETUP_CMPL_NB_V1430_IES", "NonCrtclExten", SetupCmplIes,
                         nonCriticalExtension, DumpRows<kRrcConnSetupCmplNbV1430Ies>)),
};

// Below this choice the optional extensions nest three deep. A serving cell measurement appears
// only when flag 5 of the R13 fields, flag 2 of the v1430 fields and flag 0 of the v1470 fields
// are all set; one clear flag on the way hides everything beneath it.
constexpr auto kRrcConnSetupCmplNbCho1 = BranchOrEmpty<SetupCmplExtensions>(
    "ST_RRC_CONN_SETUP_CMPL_NB_R13_IES", "RrcConnSetupCmplR13", DumpRows<kRrcConnSetupCmplNbR13Ies>,
    "NULL_SEQ", "MsgClassExten");

constexpr Row kRrcConnSetupCmplNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", SetupCmpl, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_RRC_CONN_SETUP_CMPL_NB_CHO1", "CrtclExtens", SetupCmpl, criticalExtensions,
               DumpRows<kRrcConnSetupCmplNbCho1>),
};

// --- SecurityModeComplete and SecurityModeFailure -----------------------------------------------

// The failure has the complete's layout and shows under the complete's type texts and names.
using SmCmpl = ST_SECURITYMODECOMPLETE;
using SmCmplExtensions = ST_SECURITYMODECOMPLETE_CRITICALEXTENSIONS;
using SmCmplV8a0 = ST_SECURITYMODECOMPLETE_V8A0_IES;
// kSecurModeCmpl is run over both messages, though its offsets come from the complete alone. The
// total size and the offsets of the two deepest members are compared from the start of each
// message, so a shift in an outer level that moves those members is caught as well. Splitting the
// layouts means giving the failure its own tables.
static_assert(sizeof(SmCmpl) == sizeof(ST_SECURITYMODEFAILURE) &&
              offsetof(SmCmpl, criticalExtensions.u.securityModeComplete_r8.nonCriticalExtension
                                   .lateNonCriticalExtension) ==
                  offsetof(ST_SECURITYMODEFAILURE,
                           criticalExtensions.u.securityModeFailure_r8.nonCriticalExtension
                               .lateNonCriticalExtension) &&
              offsetof(SmCmpl, criticalExtensions.u.securityModeComplete_r8.nonCriticalExtension
                                   .nonCriticalExtension) ==
                  offsetof(ST_SECURITYMODEFAILURE, criticalExtensions.u.securityModeFailure_r8
                                                       .nonCriticalExtension.nonCriticalExtension));

// The octet string is guarded because its count and pointer mean something only when flag 0 is
// set. The empty extension has no guard, so it is listed even when flag 1 is clear.
constexpr Row kSecurModeCmplV8a0Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_SECUR_MODE_CMPL_V8A0_IES_OCT1", "LateNonCrtclExten", SmCmplV8a0,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    RRC_LEAF("NULL_SEQ", "NonCrtclExten", SmCmplV8a0, nonCriticalExtension.ucPlaceholder),
};

// This level holds nothing but an optional extension. With flag 0 clear, a whole security mode
// message comes down to its transaction identifier, the choice and this one flag.
constexpr Row kSecurModeCmplR8Ies[] = {
    Flag("OP_NonCrtclExten", 0),
    IfFlag(0, RRC_BRANCH("ST_SECUR_MODE_CMPL_V8A0_IES", "NonCrtclExten",
                         ST_SECURITYMODECOMPLETE_R8_IES, nonCriticalExtension,
                         DumpRows<kSecurModeCmplV8a0Ies>)),
};

// A label changed here changes in the output of the failure as well as the complete, since both go
// through this choice.
constexpr auto kSecurModeCmplCho1 =
    BranchOrEmpty<SmCmplExtensions>("ST_SECUR_MODE_CMPL_R8_IES", "SecurModeCmplR8",
                                    DumpRows<kSecurModeCmplR8Ies>, "NULL_SEQ", "MsgClassExten");

// The message choice uses this table twice, for ordinals 3 and 4. Only the labels of the enclosing
// branch, such as SecurModeFailR13, tell a failure from a complete; everything below reads the
// same.
constexpr Row kSecurModeCmpl[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", SmCmpl, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_SECUR_MODE_CMPL_CHO1", "CrtclExtens", SmCmpl, criticalExtensions,
               DumpRows<kSecurModeCmplCho1>),
};

// --- UECapabilityInformation-NB -----------------------------------------------------------------

using CapabInfo = ST_UECAPABILITYINFORMATION_NB;
using CapabInfoExtensions = ST_UECAPABILITYINFORMATION_NB_CRITICALEXTENSIONS;

// The content comes from a dump function rather than a table in this file. BranchOrEmpty accepts
// it in the place of a DumpRows instance, so a part too complex for rows can be plugged in without
// changing the levels above it.
constexpr auto kUeCapabInfoNbCho1 =
    BranchOrEmpty<CapabInfoExtensions>("ST_UE_CAPAB_INFO_NB_R13_IES", "UeCapabInfoR13",
                                       DumpUeCapabInfoNbR13Ies, "NULL_SEQ", "MsgClassExten");

constexpr Row kUeCapabInfoNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", CapabInfo, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_UE_CAPAB_INFO_NB_CHO1", "CrtclExtens", CapabInfo, criticalExtensions,
               DumpRows<kUeCapabInfoNbCho1>),
};

// --- ULInformationTransfer-NB -------------------------------------------------------------------

using UlInfoExtensions = ST_ULINFORMATIONTRANSFER_NB_CRITICALEXTENSIONS;
using UlInfoIes = ST_ULINFORMATIONTRANSFER_NB_R13_IES;

// The NAS payload is mandatory in this message and has no flag, whereas the resume complete guards
// the same kind of field with its flag 1. The two late and non-critical parts keep flags 0 and 1.
constexpr Row kUlInfoTransfNbR13Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    RRC_OCTETS_BRANCH("ST_DDCTD_INFO_NAS", "DdctdInfoNasR13", UlInfoIes, dedicatedInfoNAS_r13,
                      DumpDdctdInfoNas),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_UL_INFO_TRANSF_NB_R13_IES_OCT1", "LateNonCrtclExten", UlInfoIes,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1, RRC_LEAF("NULL_SEQ", "NonCrtclExten", UlInfoIes, nonCriticalExtension.ucPlaceholder)),
};

constexpr auto kUlInfoTransfNbCho1 =
    BranchOrEmpty<UlInfoExtensions>("ST_UL_INFO_TRANSF_NB_R13_IES", "UlInfoTransfR13",
                                    DumpRows<kUlInfoTransfNbR13Ies>, "NULL_SEQ", "MsgClassExten");

// No transaction identifier.
constexpr Row kUlInfoTransfNb[] = {
    RRC_BRANCH("ST_UL_INFO_TRANSF_NB_CHO1", "CrtclExtens", ST_ULINFORMATIONTRANSFER_NB,
               criticalExtensions, DumpRows<kUlInfoTransfNbCho1>),
};

// --- RRCConnectionResumeComplete-NB -------------------------------------------------------------

using ResumeCmpl = ST_RRCCONNECTIONRESUMECOMPLETE_NB;
using ResumeCmplExtensions = ST_RRCCONNECTIONRESUMECOMPLETE_NB_CRITICALEXTENSIONS;
using ResumeCmplIes = ST_RRCCONNECTIONRESUMECOMPLETE_NB_R13_IES;
using ResumeCmplV1470 = ST_RRCCONNECTIONRESUMECOMPLETE_NB_V1470_IES;

// Its late non-critical extension shows the octets alone, without their count.
void DumpRrcConnResumeCmplNbR13IesOct1(const std::uint8_t* data, Nodes& out, const DumpContext&) {
  // The branch hands over a pointer to the octet string member itself, so the count and data
  // pointer are read at offset 0. The context parameter is unnamed because it is not used, but it
  // must stay for the function to fit where the other dumpers go.
  const Octets octets = ReadMember<Octets>(data, 0);
  // The count only sets how many octets are shown: with ulCnt 4, four octets go out under the one
  // label and no row gives the number 4. The shared DumpLateNonCrtclExten is not used here, to
  // keep that form.
  AddHex(out, "UINT8", "*pucLateNonCrtclExten", octets.pucData, octets.ulCnt);
}

// Although the fields match kMeasV1470Ies, this table stays separate because its empty extension
// is guarded. With both flags clear, it shows the two flags and nothing more, where the other
// table would add NonCrtclExten.
constexpr Row kRrcConnResumeCmplNbV1470Ies[] = {
    Flag("OP_MeasResultServCellR14", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0,
           RRC_BRANCH("ST_MEAS_RESULT_SERV_CELL_NB_R14", "MeasResultServCellR14", ResumeCmplV1470,
                      measResultServCell_r14, DumpRows<kMeasResultServCellNbR14>)),
    IfFlag(1, RRC_LEAF("NULL_SEQ", "NonCrtclExten", ResumeCmplV1470,
                       nonCriticalExtension.ucPlaceholder)),
};

// Everything in this message is optional and guarded, unlike the setup complete, where the
// selected PLMN and NAS payload always show. With only flag 1 set, the output is the four flags
// and the NAS payload. The late extension uses the local dumper, so swapping in the shared one
// would alter the output.
constexpr Row kRrcConnResumeCmplNbR13Ies[] = {
    Flag("OP_SelectedPlmnIdR13", 0),
    Flag("OP_DdctdInfoNasR13", 1),
    Flag("OP_LateNonCrtclExten", 2),
    Flag("OP_NonCrtclExten", 3),
    IfFlag(0, RRC_LEAF("UINT32", "ucSelectedPlmnIdR13", ResumeCmplIes, selectedPLMN_Identity_r13)),
    IfFlag(1, RRC_OCTETS_BRANCH("ST_DDCTD_INFO_NAS", "DdctdInfoNasR13", ResumeCmplIes,
                                dedicatedInfoNAS_r13, DumpDdctdInfoNas)),
    IfFlag(2, RRC_OCTETS_BRANCH("ST_RRC_CONN_RESUME_CMPL_NB_R13_IES_OCT1", "LateNonCrtclExten",
                                ResumeCmplIes, lateNonCriticalExtension,
                                DumpRrcConnResumeCmplNbR13IesOct1)),
    IfFlag(3, RRC_BRANCH("ST_RRC_CONN_RESUME_CMPL_NB_V1470_IES", "NonCrtclExten", ResumeCmplIes,
                         nonCriticalExtension, DumpRows<kRrcConnResumeCmplNbV1470Ies>)),
};

// The empty alternative is labelled CrtclExtensFuture, alone among the completion messages of this
// tree, so copying one of the sibling definitions here would change the text shown.
constexpr auto kRrcConnResumeCmplNbCho1 = BranchOrEmpty<ResumeCmplExtensions>(
    "ST_RRC_CONN_RESUME_CMPL_NB_R13_IES", "RrcConnResumeCmplR13",
    DumpRows<kRrcConnResumeCmplNbR13Ies>, "NULL_SEQ", "CrtclExtensFuture");

constexpr Row kRrcConnResumeCmplNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", ResumeCmpl, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_RRC_CONN_RESUME_CMPL_NB_CHO1", "CrtclExtens", ResumeCmpl, criticalExtensions,
               DumpRows<kRrcConnResumeCmplNbCho1>),
};

// --- UL-DCCH-MessageType-NB ---------------------------------------------------------------------

using C1 = ST_UL_DCCH_MESSAGETYPE_NB_C1;
using MsgType = ST_UL_DCCH_MESSAGETYPE_NB;

// The alternatives 8 to 15 are spares: the ordinal alone.
constexpr Row kUlDcchMsgTypeNbCho1[] = {
    Choice(),
    IfChoice(0,
             RRC_BRANCH("ST_RRC_CONN_RECFG_CMPL_NB", "RrcConnRecfgCmplR13", C1,
                        u.rrcConnectionReconfigurationComplete_r13, DumpRows<kRrcConnRecfgCmplNb>)),
    IfChoice(1,
             RRC_BRANCH("ST_RRC_CONN_REEST_CMPL_NB", "RrcConnReestCmplR13", C1,
                        u.rrcConnectionReestablishmentComplete_r13, DumpRows<kRrcConnReestCmplNb>)),
    IfChoice(2, RRC_BRANCH("ST_RRC_CONN_SETUP_CMPL_NB", "RrcConnSetupCmplR13", C1,
                           u.rrcConnectionSetupComplete_r13, DumpRows<kRrcConnSetupCmplNb>)),
    IfChoice(3, RRC_BRANCH("ST_SECUR_MODE_CMPL", "SecurModeCmplR13", C1, u.securityModeComplete_r13,
                           DumpRows<kSecurModeCmpl>)),
    IfChoice(4, RRC_BRANCH("ST_SECUR_MODE_FAIL", "SecurModeFailR13", C1, u.securityModeFailure_r13,
                           DumpRows<kSecurModeCmpl>)),
    IfChoice(5, RRC_BRANCH("ST_UE_CAPAB_INFO_NB", "UeCapabInfoR13", C1,
                           u.ueCapabilityInformation_r13, DumpRows<kUeCapabInfoNb>)),
    IfChoice(6, RRC_BRANCH("ST_UL_INFO_TRANSF_NB", "UlInfoTransfR13", C1,
                           u.ulInformationTransfer_r13, DumpRows<kUlInfoTransfNb>)),
    IfChoice(7, RRC_BRANCH("ST_RRC_CONN_RESUME_CMPL_NB", "RrcConnResumeCmplR13", C1,
                           u.rrcConnectionResumeComplete_r13, DumpRows<kRrcConnResumeCmplNb>)),
};

// The root choice leads either to one of the C1 messages or to an empty node for the class
// extension. A new C1 message is added in kUlDcchMsgTypeNbCho1, with its own tables defined above
// that one.
constexpr auto kUlDcchMsgTypeNb =
    BranchOrEmpty<MsgType>("ST_UL_DCCH_MSG_TYPE_NB_CHO1", "C1", DumpRows<kUlDcchMsgTypeNbCho1>,
                           "NULL_SEQ", "MsgClassExten");

}  // namespace

// Expects data at the start of a decoded ST_UL_DCCH_MESSAGE_NB and adds the result to root. For a
// security mode failure the path is C1, ordinal 4, then kSecurModeCmpl and kSecurModeCmplCho1 down
// to the R8 fields; for a setup complete it is ordinal 2, then kRrcConnSetupCmplNb.
void DumpUlDcchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // The tables start at the message member while data points at the enclosing struct. The two
  // addresses coincide only at offset 0, so anything placed before message must break the build.
  static_assert(offsetof(ST_UL_DCCH_MESSAGE_NB, message) == 0);
  // The label names the message type rather than the enclosing struct, matching the level at which
  // kUlDcchMsgTypeNb begins.
  AddMessage(root, "ST_UL_DCCH_MSG_TYPE_NB", data, context, DumpRows<kUlDcchMsgTypeNb>);
}

}  // namespace qn::ethergram::rrc
