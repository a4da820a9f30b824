// The UL-CCCH message tree (TS 36.331 UL-CCCH-Message-NB), PDU 5: connection reestablishment
// request, connection request and resume request. Tables are defined children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

// --- RRCConnectionReestablishmentRequest-NB -----------------------------------------------------

using ReestReqExtensions = ST_RRCCONNECTIONREESTABLISHMENTREQUEST_NB_CRITICALEXTENSIONS;
using ReestReqLater = ST_RRCCONNECTIONREESTABLISHMENTREQUEST_NB_CRITICALEXTENSIONS_LATER;
using ReestReqR13 = ST_RRCCONNECTIONREESTABLISHMENTREQUEST_NB_R13_IES;
using ReestReqR14 = ST_RRCCONNECTIONREESTABLISHMENTREQUEST_NB_R14_IES;

// The three identity members are mandatory, so no row is guarded. Each row pairs free label text
// with a struct and member name, so a label can change without touching what is read, while a
// member renamed in the struct stops the build here.
constexpr Row kReestabUeId[] = {
    RRC_LEAF("UINT16", "usCRnti", ST_REESTABUE_IDENTITY, c_RNTI),
    RRC_LEAF("UINT16", "usPhysCellId", ST_REESTABUE_IDENTITY, physCellId),
    RRC_LEAF("UINT16", "usShortMacI", ST_REESTABUE_IDENTITY, shortMAC_I),
};

// The 20 spare bits are shown; the later requests' spares are not.
constexpr Row kRrcConnReestReqNbR13Ies[] = {
    RRC_BRANCH("ST_REESTAB_UE_ID", "UeIdR13", ReestReqR13, ue_Identity_r13, DumpRows<kReestabUeId>),
    RRC_LEAF("ENUM_REEST_CAUSE_NB_R13", "enReestablishmentCauseR13", ReestReqR13,
             reestablishmentCause_r13),
    RRC_LEAF("ENUM_CQI_NPDCCH_NB_R14", "enCqiNpdcchR14", ReestReqR13, cqi_NPDCCH_r14),
    RRC_LEAF("BOOL_TYPE", "bEarlyContentionResolutionR14", ReestReqR13,
             earlyContentionResolution_r14),
    RRC_LEAF("UINT32", "ulSpare", ReestReqR13, spare),
};

// This is the Release 14 counterpart of kReestabUeId: the UE is named by its S-TMSI with a NAS MAC
// and count instead of a C-RNTI, cell id and short MAC-I. The S-TMSI goes to DumpSTmsi, which the
// connection request also uses.
constexpr Row kReestabUeIdCpNbR14[] = {
    RRC_BRANCH("ST_S_TMSI", "STmsiR14", ST_REESTABUE_IDENTITY_CP_NB_R14, s_TMSI_r14, DumpSTmsi),
    RRC_LEAF("UINT16", "usUlNasMacR14", ST_REESTABUE_IDENTITY_CP_NB_R14, ul_NAS_MAC_r14),
    RRC_LEAF("UINT8", "ucUlNasCntR14", ST_REESTABUE_IDENTITY_CP_NB_R14, ul_NAS_Count_r14),
};

// The cause keeps the R13 enum label, but the CQI row uses the SHORT enum label, unlike the other
// requests in this tree. The two texts are not interchangeable when rows are copied between
// tables.
constexpr Row kRrcConnReestReqNbR14Ies[] = {
    RRC_BRANCH("ST_REESTAB_UE_ID_CP_NB_R14", "UeIdR14", ReestReqR14, ue_Identity_r14,
               DumpRows<kReestabUeIdCpNbR14>),
    RRC_LEAF("ENUM_REEST_CAUSE_NB_R13", "enReestablishmentCauseR14", ReestReqR14,
             reestablishmentCause_r14),
    RRC_LEAF("ENUM_CQI_NPDCCH_SHORT_NB_R14", "enCqiNpdcchR14", ReestReqR14, cqi_NPDCCH_r14),
    RRC_LEAF("BOOL_TYPE", "bEarlyContentionResolutionR14", ReestReqR14,
             earlyContentionResolution_r14),
};

// This is the second level of the nested choice: it is reached through Later and leads either to
// the R14 fields or to an empty node. It must stand before kRrcConnReestReqNbCho1, which takes it
// as a template argument.
constexpr auto kRrcConnReestReqNbCho2 = BranchOrEmpty<ReestReqLater>(
    "ST_RRC_CONN_REEST_REQ_NB_R14_IES", "RrcConnReestReqR14", DumpRows<kRrcConnReestReqNbR14Ies>,
    "NULL_SEQ", "CrtclExtensFuture");

// Both alternatives have content, so the choice is spelled out with Choice and IfChoice instead of
// BranchOrEmpty. Ordinal 0 goes straight to the R13 fields; ordinal 1 goes through Later to
// kRrcConnReestReqNbCho2, so R14 content sits one level deeper in the output.
constexpr Row kRrcConnReestReqNbCho1[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_RRC_CONN_REEST_REQ_NB_R13_IES", "RrcConnReestReqR13",
                           ReestReqExtensions, u.rrcConnectionReestablishmentRequest_r13,
                           DumpRows<kRrcConnReestReqNbR13Ies>)),
    IfChoice(1, RRC_BRANCH("ST_RRC_CONN_REEST_REQ_NB_CHO2", "Later", ReestReqExtensions, u.later,
                           DumpRows<kRrcConnReestReqNbCho2>)),
};

// The requests carry no transaction identifier: the message is its critical extensions alone.
constexpr Row kRrcConnReestReqNb[] = {
    RRC_BRANCH("ST_RRC_CONN_REEST_REQ_NB_CHO1", "CrtclExtens",
               ST_RRCCONNECTIONREESTABLISHMENTREQUEST_NB, criticalExtensions,
               DumpRows<kRrcConnReestReqNbCho1>),
};

// --- RRCConnectionRequest-NB --------------------------------------------------------------------

using ReqExtensions = ST_RRCCONNECTIONREQUEST_NB_CRITICALEXTENSIONS;
using ReqIes = ST_RRCCONNECTIONREQUEST_NB_R13_IES;

// The branch in kInitUeId already points at randomValue itself, not at a struct holding it. There
// is no enclosing member to name, so the list is built directly with both offsets 0 and takes its
// type from the member. Pointing the branch elsewhere would invalidate those zeros.
constexpr Row kInitUeIdBit1[] = {
    ListRow<RRC_MEMBER_TYPE(ST_INITIALUE_IDENTITY, u.randomValue)>(
        Form::kByteArray, "UINT8[5]", "aucRandomVal", 0, 0, "UINT8", nullptr),
};

// The ordinal decides which member under u is meaningful, so each branch is tied to its own
// number. Ordinal 0 shows the S-TMSI and ordinal 1 the random value; swapping the numbers would
// show one identity's bytes as the other.
constexpr Row kInitUeId[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_S_TMSI", "STmsi", ST_INITIALUE_IDENTITY, u.s_TMSI, DumpSTmsi)),
    IfChoice(1, RRC_BRANCH("ST_INIT_UE_ID_BIT1", "RandomVal", ST_INITIALUE_IDENTITY, u.randomValue,
                           DumpRows<kInitUeIdBit1>)),
};

// The number in IfFlag must match the Flag row for the same field. With flag 0 set and flag 1
// clear, enMultiToneSupptR13 is shown and enMultiCarrSupptR13 is left out. The two R14 fields have
// no flag and show in both cases.
constexpr Row kRrcConnReqNbR13Ies[] = {
    Flag("OP_MultiToneSupptR13", 0),
    Flag("OP_MultiCarrSupptR13", 1),
    RRC_BRANCH("ST_INIT_UE_ID", "UeIdR13", ReqIes, ue_Identity_r13, DumpRows<kInitUeId>),
    RRC_LEAF("ENUM_EST_CAUSE_NB_R13", "enEstCauseR13", ReqIes, establishmentCause_r13),
    IfFlag(0, RRC_LEAF("ENUM_RRC_CONN_REQ_NB_R13_IES_ENUM1", "enMultiToneSupptR13", ReqIes,
                       multiToneSupport_r13)),
    IfFlag(1, RRC_LEAF("ENUM_RRC_CONN_REQ_NB_R13_IES_ENUM2", "enMultiCarrSupptR13", ReqIes,
                       multiCarrierSupport_r13)),
    RRC_LEAF("BOOL_TYPE", "bEarlyContentionResolutionR14", ReqIes, earlyContentionResolution_r14),
    RRC_LEAF("ENUM_CQI_NPDCCH_NB_R14", "enCqiNpdcchR14", ReqIes, cqi_NPDCCH_r14),
};

constexpr auto kRrcConnReqNbCho1 =
    BranchOrEmpty<ReqExtensions>("ST_RRC_CONN_REQ_NB_R13_IES", "RrcConnReqR13",
                                 DumpRows<kRrcConnReqNbR13Ies>, "NULL_SEQ", "CrtclExtensFuture");

constexpr Row kRrcConnReqNb[] = {
    RRC_BRANCH("ST_RRC_CONN_REQ_NB_CHO1", "CrtclExtens", ST_RRCCONNECTIONREQUEST_NB,
               criticalExtensions, DumpRows<kRrcConnReqNbCho1>),
};

// --- RRCConnectionResumeRequest-NB --------------------------------------------------------------

using ResumeReqExtensions = ST_RRCCONNECTIONRESUMEREQUEST_NB_CRITICALEXTENSIONS;
using ResumeReqIes = ST_RRCCONNECTIONRESUMEREQUEST_NB_R13_IES;

// No field here is optional, so there are neither Flag nor IfFlag rows. The resume cause shares
// the enum label of the establishment cause in the connection request.
constexpr Row kRrcConnResumeReqNbR13Ies[] = {
    RRC_BRANCH("ST_RESUME_ID_R13", "ResumeIdR13", ResumeReqIes, resumeID_r13, DumpResumeIdR13),
    RRC_LEAF("UINT16", "usShortResumeMacIR13", ResumeReqIes, shortResumeMAC_I_r13),
    RRC_LEAF("ENUM_EST_CAUSE_NB_R13", "enResumeCauseR13", ResumeReqIes, resumeCause_r13),
    RRC_LEAF("BOOL_TYPE", "bEarlyContentionResolutionR14", ResumeReqIes,
             earlyContentionResolution_r14),
    RRC_LEAF("ENUM_CQI_NPDCCH_NB_R14", "enCqiNpdcchR14", ResumeReqIes, cqi_NPDCCH_r14),
};

constexpr auto kRrcConnResumeReqNbCho1 = BranchOrEmpty<ResumeReqExtensions>(
    "ST_RRC_CONN_RESUME_REQ_NB_R13_IES", "RrcConnResumeReqR13", DumpRows<kRrcConnResumeReqNbR13Ies>,
    "NULL_SEQ", "CrtclExtensFuture");

constexpr Row kRrcConnResumeReqNb[] = {
    RRC_BRANCH("ST_RRC_CONN_RESUME_REQ_NB_CHO1", "CrtclExtens", ST_RRCCONNECTIONRESUMEREQUEST_NB,
               criticalExtensions, DumpRows<kRrcConnResumeReqNbCho1>),
};

// --- UL-CCCH-MessageType-NB ---------------------------------------------------------------------

using C1 = ST_UL_CCCH_MESSAGETYPE_NB_C1;
using MsgType = ST_UL_CCCH_MESSAGETYPE_NB;

// The alternative 3 is a spare: the ordinal alone.
constexpr Row kUlCcchMsgTypeNbCho1[] = {
    Choice(),
    IfChoice(0,
             RRC_BRANCH("ST_RRC_CONN_REEST_REQ_NB", "RrcConnReestReqR13", C1,
                        u.rrcConnectionReestablishmentRequest_r13, DumpRows<kRrcConnReestReqNb>)),
    IfChoice(1, RRC_BRANCH("ST_RRC_CONN_REQ_NB", "RrcConnReqR13", C1, u.rrcConnectionRequest_r13,
                           DumpRows<kRrcConnReqNb>)),
    IfChoice(2, RRC_BRANCH("ST_RRC_CONN_RESUME_REQ_NB", "RrcConnResumeReqR13", C1,
                           u.rrcConnectionResumeRequest_r13, DumpRows<kRrcConnResumeReqNb>)),
};

// This outermost choice separates the C1 messages from the empty class extension. C1 and MsgType
// are file-local aliases, which lets the UL-DCCH tree use the same names for its own types.
constexpr auto kUlCcchMsgTypeNb =
    BranchOrEmpty<MsgType>("ST_UL_CCCH_MSG_TYPE_NB_CHO1", "C1", DumpRows<kUlCcchMsgTypeNbCho1>,
                           "NULL_SEQ", "MsgClassExten");

}  // namespace

// Expects data at the start of a decoded ST_UL_CCCH_MESSAGE_NB. The tables are then walked from
// the root down: a connection request has C1 ordinal 1, passes through kRrcConnReqNb and
// kRrcConnReqNbCho1, and ends at kRrcConnReqNbR13Ies, where identity ordinal 0 leads on to
// DumpSTmsi.
void DumpUlCcchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // The root table describes the message member, yet data is passed on without adjustment. That
  // holds only while the member sits at offset 0; otherwise each read below would be shifted.
  static_assert(offsetof(ST_UL_CCCH_MESSAGE_NB, message) == 0);
  AddMessage(root, "ST_UL_CCCH_MSG_TYPE_NB", data, context, DumpRows<kUlCcchMsgTypeNb>);
}

}  // namespace qn::ethergram::rrc
