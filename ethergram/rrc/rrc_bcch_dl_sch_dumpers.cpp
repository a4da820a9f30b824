// The BCCH-DL-SCH message tree (TS 36.331 BCCH-DL-SCH-Message-NB): SIB1, or a
// SystemInformation-NB whose list holds the other blocks, each behind a pointer. Tables are
// defined children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

using MessageType = ST_BCCH_DL_SCH_MESSAGETYPE_NB_DYN;
using C1 = ST_BCCH_DL_SCH_MESSAGETYPE_NB_DYN_C1;
using CriticalExtensions = ST_SYSTEMINFORMATION_NB_DYN_CRITICALEXTENSIONS;
using SysInfoIes = ST_SYSTEMINFORMATION_NB_R13_IES_DYN;
using SibElement = ST_SYSTEMINFORMATION_NB_R13_IES_DYN_SIB_TYPEANDINFO_R13_ELEM;

// sib-TypeAndInfo-r13, in the order of the ASN.1 choice.
constexpr Row kSibTypeAndInfo[] = {
    Choice(),
    IfChoice(0, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE2_NB_R13", "*pSib2R13", SibElement,
                                   u.sib2_r13, DumpSysInfoBlockType2NbR13)),
    IfChoice(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE3_NB_R13", "*pSib3R13", SibElement,
                                   u.sib3_r13, DumpSysInfoBlockType3NbR13)),
    IfChoice(2, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE4_NB_R13", "*pSib4R13", SibElement,
                                   u.sib4_r13, DumpSysInfoBlockType4NbR13)),
    IfChoice(3, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE5_NB_R13", "*pSib5R13", SibElement,
                                   u.sib5_r13, DumpSysInfoBlockType5NbR13)),
    IfChoice(4, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE14_NB_R13", "*pSib14R13", SibElement,
                                   u.sib14_r13, DumpSysInfoBlockType14NbR13)),
    IfChoice(5, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE16_R11", "*pSib16R13", SibElement,
                                   u.sib16_r13, DumpSysInfoBlockType16R11)),
    IfChoice(6, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE15_NB_R14", "*pSib15V1430", SibElement,
                                   u.sib15_v1430, DumpSysInfoBlockType15NbR14)),
    IfChoice(7, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE20_NB_R14", "*pSib20V1430", SibElement,
                                   u.sib20_v1430, DumpSysInfoBlockType20NbR14)),
    IfChoice(8, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE22_NB_R14", "*pSib22V1430", SibElement,
                                   u.sib22_v1430, DumpSysInfoBlockType22NbR14)),
};

// Each element is walked with kSibTypeAndInfo and carries its own choice, so one list can mix
// blocks of different types. The row takes the count from ulCnt and the elements from pElem.
constexpr Row kSibTypeAndInfoList[] = {
    RRC_POINTED_LIST("ST_SYS_INFO_NB_R13_IES_CHO4", "*pSysInfoNbR13IesCho4",
                     ST_SYSTEMINFORMATION_NB_R13_IES_DYN_SIB_TYPEANDINFO_R13, ulCnt, pElem,
                     DumpRows<kSibTypeAndInfo>),
};

// The block list is not gated and is shown for every message, while the two extensions depend on
// their bits. A presence word of 0b10 shows the flags as 0 and 1, then the list, then
// NonCrtclExten, and leaves out the late extension and its pointer. The bit in each Flag has to
// match the bit in the IfFlag of the same member.
constexpr Row kSysInfoNbR13Ies[] = {
    Flag("OP_LateNonCrtclExten", 0),
    Flag("OP_NonCrtclExten", 1),
    RRC_BRANCH("ST_SYS_INFO_NB_R13_IES_SEQ1", "SibTypeAndInfoR13", SysInfoIes, sib_TypeAndInfo_r13,
               DumpRows<kSibTypeAndInfoList>),
    IfFlag(0, RRC_POINTER_BRANCH("ST_SYS_INFO_NB_R13_IES_OCT2", "*pLateNonCrtclExten", SysInfoIes,
                                 lateNonCriticalExtension, DumpLateNonCrtclExten)),
    IfFlag(1, Scalar(Form::kU8, "NULL_SEQ", "NonCrtclExten",
                     offsetof(SysInfoIes, nonCriticalExtension))),
};

// The gate keeps the pointer of alternative 0 from being followed when the message chose
// alternative 1, which has no content and is shown as a single byte.
constexpr Row kCriticalExtensions[] = {
    Choice(),
    IfChoice(0, RRC_POINTER_BRANCH("ST_SYS_INFO_NB_R13_IES", "*pSysInfoR13", CriticalExtensions,
                                   u.systemInformation_r13, DumpRows<kSysInfoNbR13Ies>)),
    IfChoice(1, Scalar(Form::kU8, "NULL_SEQ", "CrtclExtensFuture",
                       offsetof(CriticalExtensions, u.criticalExtensionsFuture))),
};

// Holds one level with neither flags nor a choice of its own. criticalExtensions is embedded in
// the structure, hence a plain branch and not a pointer branch; its choice line appears one level
// deeper.
constexpr Row kSysInfoNb[] = {
    RRC_BRANCH("ST_SYS_INFO_NB_CHO1", "CrtclExtens", ST_SYSTEMINFORMATION_NB_DYN,
               criticalExtensions, DumpRows<kCriticalExtensions>),
};

// Alternative 0 continues in the tables above, alternative 1 in the separate SIB1 dumper. The
// label *pSysInfoR13 occurs twice on the way down, with different types: pC1, *pSysInfoR13
// (ST_SYS_INFO_NB), CrtclExtens, *pSysInfoR13 (ST_SYS_INFO_NB_R13_IES), SibTypeAndInfoR13,
// *pSysInfoNbR13IesCho4. Code that looks up nodes by name has to take the depth or the type into
// account.
constexpr Row kBcchDlSchC1[] = {
    Choice(),
    IfChoice(0, RRC_POINTER_BRANCH("ST_SYS_INFO_NB", "*pSysInfoR13", C1, u.systemInformation_r13,
                                   DumpRows<kSysInfoNb>)),
    IfChoice(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE1_NB", "*pSysInfoBlockType1R13", C1,
                                   u.systemInformationBlockType1_r13, DumpSysInfoBlockType1Nb)),
};

// The one pointer node whose name has no '*'.
constexpr Row kBcchDlSchMsgTypeNb[] = {
    Choice(),
    IfChoice(0, RRC_POINTER_BRANCH("ST_BCCH_DL_SCH_MSG_TYPE_NB_CHO1", "pC1", MessageType, u.c1,
                                   DumpRows<kBcchDlSchC1>)),
    IfChoice(1, Scalar(Form::kU8, "NULL_SEQ", "MsgClassExten",
                       offsetof(MessageType, u.messageClassExtension))),
};

}  // namespace

// Expects data to point to a decoded ST_BCCH_DL_SCH_MESSAGE_NB_DYN whose pointed-to blocks are
// still allocated, since the walk follows them.
void DumpBcchDlSchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // The top table takes its offsets from the message type, but data points to the enclosing
  // message. The two addresses are equal only while message is the first member; the build stops
  // if that changes.
  static_assert(offsetof(ST_BCCH_DL_SCH_MESSAGE_NB_DYN, message) == 0);
  // Only the outermost table is named here; each table reaches the next through its DumpRows
  // argument.
  AddMessage(root, "ST_BCCH_DL_SCH_MSG_TYPE_NB", data, context, DumpRows<kBcchDlSchMsgTypeNb>);
}

}  // namespace qn::ethergram::rrc
