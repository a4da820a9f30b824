// The paging message tree (TS 36.331 PCCH-Message-NB, Paging-NB), PDU 2. The message type, its
// c1 choice and the paging body all show the type text ST_PCCH_MSG_TYPE_NB. Tables are defined
// children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_root_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

// The number of digits varies, so ulCnt limits the list. Digits are plain bytes without children,
// hence no element dumper.
constexpr Row kImsi[] = {
    RRC_LIST(kCountedHex, "UINT8_IMSI_DIGIT", "aucImsiDigit", ST_IMSI, ulCnt, aElem, "", nullptr),
};

// A record identifies the UE either by S-TMSI or by IMSI; the ordinal tells which member of the
// union is valid.
constexpr Row kPagingUeId[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_S_TMSI", "STmsi", ST_PAGINGUE_IDENTITY, u.s_TMSI, DumpSTmsi)),
    IfChoice(1, RRC_BRANCH("ST_IMSI", "Imsi", ST_PAGINGUE_IDENTITY, u.imsi, DumpRows<kImsi>)),
};

// A record is its UE identity alone.
constexpr Row kPagingRecordNbR13[] = {
    RRC_BRANCH("ST_PAGING_UE_ID", "PagingR13", ST_PAGINGRECORD_NB_R13, ue_Identity_r13,
               DumpRows<kPagingUeId>),
};

// Each filled element gets its own record branch; the [16] belongs to the label and does not
// follow ulCnt.
constexpr Row kPagingRecordListNbR13[] = {
    RRC_LIST(kCountedStructs, "ST_PAGING_RECORD_NB_R13", "aPagingRecordNbR13[16]",
             ST_PAGINGRECORDLIST_NB_R13, ulCnt, aElem, "", DumpRows<kPagingRecordNbR13>),
};

// All parts are optional. A page that just announces changed system information has bit 1 set and
// bit 0 clear, and so shows no record list.
constexpr Row kPaging[] = {
    Flag("OP_PagingRecordListR13", 0),
    Flag("OP_SysInfoModifyR13", 1),
    Flag("OP_SysInfoModifyEdrxR13", 2),
    Flag("OP_NonCrtclExten", 3),
    IfFlag(0, RRC_BRANCH("ST_PAGING_RECORD_LIST_NB_R13", "PagingRecordListR13", ST_PAGING_NB,
                         pagingRecordList_r13, DumpRows<kPagingRecordListNbR13>)),
    IfFlag(1, RRC_LEAF("ENUM_PAGING_NB_ENUM1", "enSysInfoModifyR13", ST_PAGING_NB,
                       systemInfoModification_r13)),
    IfFlag(2, RRC_LEAF("ENUM_PAGING_NB_ENUM2", "enSysInfoModifyEdrxR13", ST_PAGING_NB,
                       systemInfoModification_eDRX_r13)),
    IfFlag(3,
           RRC_LEAF("NULL_SEQ", "NonCrtclExten", ST_PAGING_NB, nonCriticalExtension.ucPlaceholder)),
};

// With a single alternative, the ordinal is still shown, and a value other than 0 adds no branch.
constexpr Row kPcchC1[] = {
    Choice(),
    IfChoice(0, RRC_BRANCH("ST_PCCH_MSG_TYPE_NB", "PagingR13", ST_PCCH_MESSAGETYPE_NB_C1,
                           u.paging_r13, DumpRows<kPaging>)),
};

// The extension alternative has no content, so it ends as an empty sequence.
constexpr auto kPcchMsgTypeNb = BranchOrEmpty<ST_PCCH_MESSAGETYPE_NB>(
    "ST_PCCH_MSG_TYPE_NB", "C1", DumpRows<kPcchC1>, "NULL_SEQ", "MsgClassExten");

}  // namespace

// Expects the decoded ST_PCCH_MESSAGE_NB, whose records are reached through C1, PagingR13 and
// PagingRecordListR13.
void DumpPcchMsgNb(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  // The table starts at the message type, so that member must share the address of the whole
  // message.
  static_assert(offsetof(ST_PCCH_MESSAGE_NB, message) == 0);
  AddMessage(root, "ST_PCCH_MSG_TYPE_NB", data, context, DumpRows<kPcchMsgTypeNb>);
}

}  // namespace qn::ethergram::rrc
