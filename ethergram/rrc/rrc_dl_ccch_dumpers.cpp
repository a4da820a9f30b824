// The DL-CCCH message tree (TS 36.331 DL-CCCH-Message-NB), PDU 3: connection reestablishment,
// reestablishment reject, reject and setup. Tables are defined children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

// --- RRCConnectionReestablishment-NB
// --------------------------------------------------------------

using Reest = ST_RRCCONNECTIONREESTABLISHMENT_NB;
using ReestExtensions = ST_RRCCONNECTIONREESTABLISHMENT_NB_CRITICALEXTENSIONS;
using ReestC1 = ST_RRCCONNECTIONREESTABLISHMENT_NB_CRITICALEXTENSIONS_C1;
using ReestIes = ST_RRCCONNECTIONREESTABLISHMENT_NB_R13_IES;
using ReestV1430 = ST_RRCCONNECTIONREESTABLISHMENT_NB_V1430_IES;

// A presence word of 0b01 shows the flags as 1 and 0, then usDlNasMac, and leaves out
// NonCrtclExten.
constexpr Row kRrcConnReestNbV1430Ies[] = {
    Flag("OP_DlNasMac", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_LEAF("UINT16", "usDlNasMac", ReestV1430, dl_NAS_MAC)),
    IfFlag(1,
           RRC_LEAF("NULL_SEQ", "NonCrtclExten", ReestV1430, nonCriticalExtension.ucPlaceholder)),
};

// The radio configuration and the chaining count are not gated and always appear. Bit 1 opens the
// V1430 rows, which belong to a nested structure with its own presence word, so their bits start
// again from 0.
constexpr Row kRrcConnReestNbR13Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    RRC_BRANCH("ST_RADIO_RESOURCE_CFG_DDCTD_NB_R13", "RadioResourceCfgDdctdR13", ReestIes,
               radioResourceConfigDedicated_r13, DumpRadioResourceCfgDdctdNbR13),
    RRC_LEAF("UINT8", "ucNextHopChainingCntR13", ReestIes, nextHopChainingCount_r13),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_RRC_CONN_REEST_NB_R13_IES_OCT1", "LateNonCrtclExten", ReestIes,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1, RRC_BRANCH("ST_RRC_CONN_REEST_NB_V1430_IES", "NonCrtclExten", ReestIes,
                         nonCriticalExtension, DumpRows<kRrcConnReestNbV1430Ies>)),
};

// Alternative 0 opens the message content, and the other one is only a labelled line without
// content. The table has to be a constexpr object at namespace scope, because the next level
// passes it to DumpRows as a template argument.
constexpr auto kRrcConnReestNbCho2 =
    BranchOrEmpty<ReestC1>("ST_RRC_CONN_REEST_NB_R13_IES", "RrcConnReestR13",
                           DumpRows<kRrcConnReestNbR13Ies>, "NULL_TYPE", "Spare1");

// Sits one level above the C1 choice, so a normal reestablishment passes through two choices
// before its content. The empty alternative is typed NULL_SEQ here and NULL_TYPE for the spare
// below; both are texts shown in the tree, so they should not be unified.
constexpr auto kRrcConnReestNbCho1 =
    BranchOrEmpty<ReestExtensions>("ST_RRC_CONN_REEST_NB_CHO2", "C1", DumpRows<kRrcConnReestNbCho2>,
                                   "NULL_SEQ", "CrtclExtensFuture");

// There are no flag rows, as both members are always shown. The transaction identifier comes
// before the branch, in the order in which the tree lists them.
constexpr Row kRrcConnReestNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", Reest, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_RRC_CONN_REEST_NB_CHO1", "CrtclExtens", Reest, criticalExtensions,
               DumpRows<kRrcConnReestNbCho1>),
};

// --- RRCConnectionReestablishmentReject ---------------------------------------------------------

using ReestRej = ST_RRCCONNECTIONREESTABLISHMENTREJECT;
using ReestRejExtensions = ST_RRCCONNECTIONREESTABLISHMENTREJECT_CRITICALEXTENSIONS;
using ReestRejV8a0 = ST_RRCCONNECTIONREESTABLISHMENTREJECT_V8A0_IES;

// Last link of the reject's extension chain: NonCrtclExten is a one-byte placeholder here and
// leads no further.
constexpr Row kRrcConnReestRejV8a0Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_RRC_CONN_REEST_REJ_V8A0_IES_OCT1", "LateNonCrtclExten",
                                ReestRejV8a0, lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1,
           RRC_LEAF("NULL_SEQ", "NonCrtclExten", ReestRejV8a0, nonCriticalExtension.ucPlaceholder)),
};

// The single bit decides whether the V8A0 rows are reached at all. When it is clear the tree shows
// only OP_NonCrtclExten as 0, and the flags of the nested structure do not appear.
constexpr Row kRrcConnReestRejR8Ies[] = {
    Flag("OP_NonCrtclExten", 0),
    IfFlag(0, RRC_BRANCH("ST_RRC_CONN_REEST_REJ_V8A0_IES", "NonCrtclExten",
                         ST_RRCCONNECTIONREESTABLISHMENTREJECT_R8_IES, nonCriticalExtension,
                         DumpRows<kRrcConnReestRejV8a0Ies>)),
};

// Leads straight to the R8 content, with no C1 level in between, unlike the other three messages
// of this channel.
constexpr auto kRrcConnReestRejCho1 = BranchOrEmpty<ReestRejExtensions>(
    "ST_RRC_CONN_REEST_REJ_R8_IES", "RrcConnReestRejR8", DumpRows<kRrcConnReestRejR8Ies>,
    "NULL_SEQ", "CrtclExtensFuture");

// This message has no transaction identifier row; the critical extensions are its only member.
constexpr Row kRrcConnReestRej[] = {
    RRC_BRANCH("ST_RRC_CONN_REEST_REJ_CHO1", "CrtclExtens", ReestRej, criticalExtensions,
               DumpRows<kRrcConnReestRejCho1>),
};

// --- RRCConnectionReject-NB ---------------------------------------------------------------------

using Rej = ST_RRCCONNECTIONREJECT_NB;
using RejExtensions = ST_RRCCONNECTIONREJECT_NB_CRITICALEXTENSIONS;
using RejC1 = ST_RRCCONNECTIONREJECT_NB_CRITICALEXTENSIONS_C1;
using RejIes = ST_RRCCONNECTIONREJECT_NB_R13_IES;

// The suspend indication takes bit 0, so the late extension is on bit 1 here, while the other
// tables of this channel have it on bit 0. A presence word of 0b101 shows enRrcSuspendIndR13 and
// NonCrtclExten but not LateNonCrtclExten. The wait time is not gated and comes before the
// optional members.
constexpr Row kRrcConnRejNbR13Ies[] = {
    Flag("OP_RrcSuspendIndR13", 0),
    Flag("OP_LateNonCrtclExten", 1),
    Flag("OP_NonCrtclExten", 2),
    RRC_LEAF("UINT16", "usExtendedWaitTimeR13", RejIes, extendedWaitTime_r13),
    IfFlag(0, RRC_LEAF("ENUM_RRC_CONN_REJ_NB_R13_IES_ENUM1", "enRrcSuspendIndR13", RejIes,
                       rrc_SuspendIndication_r13)),
    IfFlag(1, RRC_OCTETS_BRANCH("ST_RRC_CONN_REJ_NB_R13_IES_OCT2", "LateNonCrtclExten", RejIes,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(2, RRC_LEAF("NULL_SEQ", "NonCrtclExten", RejIes, nonCriticalExtension.ucPlaceholder)),
};

// The inner of the reject's two choices: the R13 content or a spare without content.
constexpr auto kRrcConnRejNbCho2 =
    BranchOrEmpty<RejC1>("ST_RRC_CONN_REJ_NB_R13_IES", "RrcConnRejR13",
                         DumpRows<kRrcConnRejNbR13Ies>, "NULL_TYPE", "Spare1");

// The outer choice. Its structure type has to be the one that holds the C1 choice, since the
// ordinal is read from that structure and not from RejC1.
constexpr auto kRrcConnRejNbCho1 = BranchOrEmpty<RejExtensions>(
    "ST_RRC_CONN_REJ_NB_CHO2", "C1", DumpRows<kRrcConnRejNbCho2>, "NULL_SEQ", "CrtclExtensFuture");

// Like the reestablishment reject, this message starts at its critical extensions and shows no
// transaction identifier.
constexpr Row kRrcConnRejNb[] = {
    RRC_BRANCH("ST_RRC_CONN_REJ_NB_CHO1", "CrtclExtens", Rej, criticalExtensions,
               DumpRows<kRrcConnRejNbCho1>),
};

// --- RRCConnectionSetup-NB ----------------------------------------------------------------------

using Setup = ST_RRCCONNECTIONSETUP_NB;
using SetupExtensions = ST_RRCCONNECTIONSETUP_NB_CRITICALEXTENSIONS;
using SetupC1 = ST_RRCCONNECTIONSETUP_NB_CRITICALEXTENSIONS_C1;
using SetupIes = ST_RRCCONNECTIONSETUP_NB_R13_IES;

// The radio configuration goes through the same dumper as in the reestablishment, so a change
// there alters both trees. Only the two extensions are gated.
constexpr Row kRrcConnSetupNbR13Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    RRC_BRANCH("ST_RADIO_RESOURCE_CFG_DDCTD_NB_R13", "RadioResourceCfgDdctdR13", SetupIes,
               radioResourceConfigDedicated_r13, DumpRadioResourceCfgDdctdNbR13),
    IfFlag(0, RRC_OCTETS_BRANCH("ST_RRC_CONN_SETUP_NB_R13_IES_OCT1", "LateNonCrtclExten", SetupIes,
                                lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1, RRC_LEAF("NULL_SEQ", "NonCrtclExten", SetupIes, nonCriticalExtension.ucPlaceholder)),
};

// Inner choice of the setup: alternative 0 leads to the R13 rows, the other is a spare shown by
// its label alone.
constexpr auto kRrcConnSetupNbCho2 =
    BranchOrEmpty<SetupC1>("ST_RRC_CONN_SETUP_NB_R13_IES", "RrcConnSetupR13",
                           DumpRows<kRrcConnSetupNbR13Ies>, "NULL_TYPE", "Spare1");

// Outer choice of the setup; a future extension ends the tree here with a single line.
constexpr auto kRrcConnSetupNbCho1 =
    BranchOrEmpty<SetupExtensions>("ST_RRC_CONN_SETUP_NB_CHO2", "C1", DumpRows<kRrcConnSetupNbCho2>,
                                   "NULL_SEQ", "CrtclExtensFuture");

// Same shape as the reestablishment: the transaction identifier, then the critical extensions. A
// full setup nests as CrtclExtens, C1, RrcConnSetupR13, and then the R13 members.
constexpr Row kRrcConnSetupNb[] = {
    RRC_LEAF("UINT8", "ucRrcTransId", Setup, rrc_TransactionIdentifier),
    RRC_BRANCH("ST_RRC_CONN_SETUP_NB_CHO1", "CrtclExtens", Setup, criticalExtensions,
               DumpRows<kRrcConnSetupNbCho1>),
};

// --- DL-CCCH-MessageType-NB ---------------------------------------------------------------------

using C1 = ST_DL_CCCH_MESSAGETYPE_NB_C1;
using MsgType = ST_DL_CCCH_MESSAGETYPE_NB;

// The alternatives 4 to 7 are spares: the ordinal alone.
constexpr Row kDlCcchMsgTypeNbCho1[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_RRC_CONN_REEST_NB", "RrcConnReestR13", C1,
                           u.rrcConnectionReestablishment_r13, DumpRows<kRrcConnReestNb>)),
    IfChoice(1, RRC_BRANCH("ST_RRC_CONN_REEST_REJ", "RrcConnReestRejR13", C1,
                           u.rrcConnectionReestablishmentReject_r13, DumpRows<kRrcConnReestRej>)),
    IfChoice(2, RRC_BRANCH("ST_RRC_CONN_REJ_NB", "RrcConnRejR13", C1, u.rrcConnectionReject_r13,
                           DumpRows<kRrcConnRejNb>)),
    IfChoice(3, RRC_BRANCH("ST_RRC_CONN_SETUP_NB", "RrcConnSetupR13", C1, u.rrcConnectionSetup_r13,
                           DumpRows<kRrcConnSetupNb>)),
};

// Top level of the tree: C1 leads to the four messages above, MsgClassExten has no content. The
// messages are embedded in the decoded structure, so plain branches are used on the way down and
// no pointer is followed.
constexpr auto kDlCcchMsgTypeNb =
    BranchOrEmpty<MsgType>("ST_DL_CCCH_MSG_TYPE_NB_CHO1", "C1", DumpRows<kDlCcchMsgTypeNbCho1>,
                           "NULL_SEQ", "MsgClassExten");

}  // namespace

// Expects data to point to a decoded ST_DL_CCCH_MESSAGE_NB; the type is lost in the byte pointer,
// so the caller has to pair the right structure with this dumper.
void DumpDlCcchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // The rows start from the message type while data is the address of the whole message. A member
  // placed before message would shift every offset, so the build stops in that case.
  static_assert(offsetof(ST_DL_CCCH_MESSAGE_NB, message) == 0);
  AddMessage(root, "ST_DL_CCCH_MSG_TYPE_NB", data, context, DumpRows<kDlCcchMsgTypeNb>);
}

}  // namespace qn::ethergram::rrc
