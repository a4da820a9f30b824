/*
 * Describes the elements of the tracking area update family, among them timers, PLMN and area
 * lists and mobile identities, as constant row tables with thin dumpers that pass them to
 * AddMemberRows. Tables name dumpers and dumpers walk tables, so a nested element unfolds by
 * mutual recursion. Partial area lists and mobile identities instead read a selector from their
 * first octet and go through AddChoiceForm. The dumpers keep no state: they read the bytes and
 * append to `out`, so the order of calls is the order shown. Offsets count from the element's own
 * start, so each dumper needs a pointer to exactly its structure.
 */
#include "ethergram/nas/nas_update_element_dumpers.h"

#include <array>
#include <cstddef>

#include "ethergram/nas/nas_element_dumpers.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;

// The four bit fields share the octet right after the header, which is addressed by the header's
// size and so must follow it without padding. An octet of 0x9A shows update type 2, active flag 1,
// key set identifier 1 and Tsc 1.
constexpr std::array kUpdateSubMv = {
    Branch("ST_LTE_MSG_HEADER", "MsgHeader", 0, DumpMsgHeader),
    Bits("b3EpsUpdateType", sizeof(ST_LTE_MSG_HEADER), 0, 3),
    Bits("b1ActFlag", sizeof(ST_LTE_MSG_HEADER), 3, 1),
    Bits("b3NasKeySetIdentifier", sizeof(ST_LTE_MSG_HEADER), 4, 3),
    Bits("b1Tsc", sizeof(ST_LTE_MSG_HEADER), 7, 1),
};

constexpr std::array kRejectSubV = {
    Branch("ST_LTE_MSG_HEADER", "MsgHeader", 0, DumpMsgHeader),
    U8("ucEmmCause", offsetof(ST_LTE_TRACKING_AREA_UPDATE_REJECT_SUB_V, ucEmmCause)),
};

// The nonce appears as four decimal leaves, not as one number or a hex text.
constexpr std::array kNonce = {
    U8("ucIei", 0),
    ByteArray("UINT8[4]", "aucNonceValue", offsetof(ST_NONCE_IE, aucNonceValue), 4),
};

// Bit n of the two value octets stands for EPS bearer identity n (TS 24.301 9.9.2.1).
constexpr std::array<MemberRow, 18> EpsBearerContextStatus() {
  // The names are literals because a row keeps only a string_view: text built in the loop would
  // not outlive the function.
  constexpr std::string_view kNames[16] = {
      "b1Ebi0", "b1Ebi1", "b1Ebi2",  "b1Ebi3",  "b1Ebi4",  "b1Ebi5",  "b1Ebi6",  "b1Ebi7",
      "b1Ebi8", "b1Ebi9", "b1Ebi10", "b1Ebi11", "b1Ebi12", "b1Ebi13", "b1Ebi14", "b1Ebi15"};
  // Tag and length take the first two slots; the sixteen left zero-initialised here are filled by
  // the loop.
  std::array<MemberRow, 18> rows{U8("ucIei", 0), U8("ucLen", 1)};
  // Identity 10 goes to row 12 and reads octet 3, bit 2, as 10 / 8 is 1 and 10 % 8 is 2.
  for (std::uint8_t i = 0; i < 16; ++i) rows[2 + i] = Bits(kNames[i], 2 + i / 8, i % 8, 1);
  return rows;
}
constexpr auto kEpsBearerContextStatus = EpsBearerContextStatus();

// Value and unit are shown raw and no duration is worked out: an octet of 0x49 gives value 9 and
// unit 2.
constexpr std::array kGprsTimer = {
    U8("ucIei", 0),
    Bits("b5TimerValue", 1, 0, 5),
    Bits("b3Unit", 1, 5, 3),
};

constexpr std::array kCause = {U8("ucIei", 0), U8("ucCauseValue", 1)};

// The three octets of a PLMN identity (TS 24.008 10.5.1.13); they also open a partial tracking
// area identity list and a tracking area identity of the list.
constexpr std::array kPlmnIdentity = {
    Bits("b4MccDigit1", 0, 0, 4), Bits("b4MccDigit2", 0, 4, 4), Bits("b4MccDigit3", 1, 0, 4),
    Bits("b4MncDigit3", 1, 4, 4), Bits("b4MncDigit1", 2, 0, 4), Bits("b4MncDigit2", 2, 4, 4),
};

// The length is shown but does not limit the entries: a length of 6 covers two identities of three
// octets, yet fifteen branches appear, the later ones with whatever the structure holds there.
constexpr std::array kPlmnList = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    BranchArray("ST_PLMN_LIST_IE_STRUCT", "aPlmnListStruct[15]",
                offsetof(ST_PLMN_LIST_IE, aPlmnListStruct), 15, sizeof(ST_PLMN_LIST_IE_STRUCT),
                DumpPlmnIdentity),
};

// Bits 5-7 of the second feature octet are not shown.
constexpr std::array kEpsNwFeatureSupport = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    Bits("b1ImsVoPs", 2, 0, 1),
    Bits("b1EmcBs", 2, 1, 1),
    Bits("b1EpcLcs", 2, 2, 1),
    Bits("b2CsLcs", 2, 3, 2),
    Bits("b1Esrps", 2, 5, 1),
    Bits("b1ErwoPdn", 2, 6, 1),
    Bits("b1CpcIoT", 2, 7, 1),
    Bits("b1UpCIoT", 3, 0, 1),
    Bits("b1S1UData", 3, 1, 1),
    Bits("b1HcCpCIoT", 3, 2, 1),
    Bits("b1EPco", 3, 3, 1),
    FromRelease14(Bits("b1RestrictEC", 3, 4, 1)),
};

// Release 13 shows bits 2 and 3 as the accepted network behaviour for control plane (bit 2) and
// user plane (bit 3) CIoT optimisation; later releases show them as spare.
constexpr std::array kAddUpdateResult = {
    Bits("b2AddUpdateResultValue", 0, 0, 2),
    InRelease13(Bits("b1AcceptedNwBehaviorCpCiot", 0, 2, 1)),
    InRelease13(Bits("b1AcceptedNwBehaviorUpCiot", 0, 3, 1)),
    FromRelease14(Bits("b2Spare", 0, 2, 2)),
    Bits("b4Iei", 0, 4, 4),
};

// The two value octets stay separate decimals and are not joined into a 16-bit number.
constexpr std::array kDcnId = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    ByteArray("UINT8[2]", "aucDCNIDValue", offsetof(ST_DCN_ID_IE, aucDCNIDValue), 2),
};

// An element of a single octet: the tag sits in the upper half, hence b4Iei in place of a ucIei
// row, and the value in the lower. Bit 3 is not shown.
constexpr std::array kSmsServicesStatus = {Bits("b3SMSServicesStatusValue", 0, 0, 3),
                                           Bits("b4Iei", 0, 4, 4)};
// Same half-octet form; bits 1-3 are not shown.
constexpr std::array kNon3gppNwPolicies = {Bits("b1N3ENIndicator", 0, 0, 1),
                                           Bits("b4Iei", 0, 4, 4)};

// The key set identifier sits in the lower half here because the tag fills the upper one, whereas
// kUpdateSubMv reads it from bits 4-6. An octet of 0x8A shows identifier 2, Tsc 1 and tag 8.
constexpr std::array kNasKeySetIdentifier = {
    Bits("b3NasKeySetIdentifier", 0, 0, 3),
    Bits("b1Tsc", 0, 3, 1),
    Bits("b4Iei", 0, 4, 4),
};

// Only the tag is read here. DumpUeNwCapabLv receives the address of the nested member, not that
// of the tag.
constexpr std::array kUeNwCapabIe = {
    U8("ucIei", 0),
    Branch("ST_UE_NW_CAPAB_IE_LV", "UeNetworkCapability",
           offsetof(ST_UE_NW_CAPAB_IE, UeNetworkCapability), DumpUeNwCapabLv),
};

// Bits 2-3 are not shown.
constexpr std::array kExtendedEmmCause = {
    Bits("b1EUtranAllowValue", 0, 0, 1),
    Bits("b1EpsOptimInfo", 0, 1, 1),
    Bits("b4Iei", 0, 4, 4),
};

// Declared ahead because the tables below take the addresses of these dumpers, while their bodies
// further down use the tables.
void DumpTac(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpTrackingAreaElement(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpPartialTaiList(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpPartialTaiListSeq1(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpPartialTaiListSeq3(const std::uint8_t* data, Nodes& out, const DumpContext& context);

// The nested part starts past the tag, so kTaiListLv counts its offsets from 0 again.
constexpr std::array kTaiListIe = {
    U8("ucIei", 0),
    Branch("ST_TRACKING_AREA_IDENTITY_LIST_LV", "TaiListLV",
           offsetof(ST_TRACKING_AREA_IDENTITY_LIST_IE, TaiListLV), DumpTaiListLv),
};

// All sixteen partial lists are shown whatever the number of lists says.
constexpr std::array kTaiListLv = {
    U8("ucListTypeNum", 0),
    BranchArray("ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST", "aPartialTrackingAreaIdentityList[16]",
                offsetof(ST_TRACKING_AREA_IDENTITY_LIST_LV, aPartialTrackingAreaIdentityList), 16,
                sizeof(ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST), DumpPartialTaiList),
};

// TS 24.301 9.9.3.33: the head octet of a partial list; bit 7 is not shown.
constexpr std::array kPartialTaiListHead = {
    Bits("b5NumOfElements", 0, 0, 5),
    Bits("b2TypeOfList", 0, 5, 2),
};

// One offset serves the three forms, which holds only while the alternatives start at the same
// place, as union members do.
constexpr std::size_t kPartialTaiListForms =
    offsetof(ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST, TypeOfListIs000);
// The two-bit type can also be 3, which has no entry: such a list shows its head fields and no
// form branch.
constexpr ChoiceForm kPartialTaiListFormsByType[] = {
    {0, "ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST_SEQ1", "TypeOfListIs000", DumpPartialTaiListSeq1},
    {1, "ST_TRACKING_AREA_ELEMENTS_INFO_STRCUT", "TypeOfListIs001", DumpTrackingAreaElement},
    {2, "ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST_SEQ3", "TypeOfListIs010", DumpPartialTaiListSeq3},
};

// The area codes that share one PLMN. The PLMN digits are not in this table:
// DumpPartialTaiListSeq1 adds them first from kPlmnIdentity. Sixteen codes appear even when
// b5NumOfElements says fewer.
constexpr std::array kPartialTaiListSeq1Tacs = {
    BranchArray("ST_TAC", "aTac[16]", offsetof(ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST_SEQ1, aTac),
                16, sizeof(ST_TAC), DumpTac),
};

// Holds only what follows the PLMN octets, so that kPlmnIdentity can be reused for the digits.
constexpr std::array kTrackingAreaElementTac = {
    Branch("ST_TAC", "Tac", offsetof(ST_TRACKING_AREA_ELEMENTS_INFO_STRCUT, Tac), DumpTac),
};

// Here every element carries its own PLMN next to its area code. The array opens the structure,
// hence offset 0.
constexpr std::array kPartialTaiListSeq3 = {
    BranchArray("ST_TRACKING_AREA_ELEMENTS_INFO_STRCUT", "aTrackingAreaElementsInfoStrcut[16]", 0,
                16, sizeof(ST_TRACKING_AREA_ELEMENTS_INFO_STRCUT), DumpTrackingAreaElement),
};

// The octets are shown one by one: 0x12 0x34 reads as 18 and 52.
constexpr std::array kTac = {ByteArray("UINT8[2]", "aucTac", 0, 2)};

// The length is only displayed; the form of the identity is chosen by the type bits inside the
// nested structure.
constexpr std::array kMobileIdIe = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    Branch("ST_MOBILE_ID_STRUCT", "SumoBileIdStruct", offsetof(ST_MOBILE_ID_IE, SumoBileIdStruct),
           DumpMobileIdStruct),
};

// Needed before kMobileIdForms and the digit tables, which store these addresses.
void DumpMobileIdNoId(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpMobileIdImsi(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpMobileIdImeisv(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpMobileIdTmsi(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpMobileIdTmgi(const std::uint8_t* data, Nodes& out, const DumpContext& context);
void DumpDigitPair(const std::uint8_t* data, Nodes& out, const DumpContext& context);

// TS 24.008 10.5.1.4: the type of identity in bits 0-2 of the first octet.
constexpr ChoiceForm kMobileIdForms[] = {
    {0, "ST_MOBILE_ID_NO_ID", "NoId", DumpMobileIdNoId},
    {1, "ST_MOBILE_ID_IMSI", "Imsi", DumpMobileIdImsi},
    {2, "ST_MOBILE_ID_IMEI", "Imei", DumpMobileIdImsi},
    {3, "ST_MOBILE_ID_IMEISV", "Imeisv", DumpMobileIdImeisv},
    {4, "ST_MOBILE_ID_TMSI", "Tmsi", DumpMobileIdTmsi},
    {5, "ST_MOBILE_ID_TMGI", "TmgiOpMbmsSessionId", DumpMobileIdTmgi},
};

// The first octet of the identity forms with digits: type, odd/even indication and a digit.
constexpr std::array kIdentityFirstOctet = {
    Bits("b3TypeOfIdentity", 0, 0, 3),
    Bits("b1OddOrEvenIndication", 0, 3, 1),
    Bits("b4Dight", 0, 4, 4),
};
// Differs from kIdentityFirstOctet only in the digit's name, b4Dight1, which pairs with the
// b4Dight2 of the last octet in kImeisvDigits.
constexpr std::array kImeisvFirstOctet = {
    Bits("b3TypeOfIdentity", 0, 0, 3),
    Bits("b1OddOrEvenIndication", 0, 3, 1),
    Bits("b4Dight1", 0, 4, 4),
};

// Taken from the IMSI structure but also used for the no-identity, IMEI and IMEISV forms, so
// aDigit must lie at the same offset in those structures. Changing one layout alone would shift
// the digits shown.
constexpr std::size_t kDigitPairs = offsetof(ST_MOBILE_ID_IMSI, aDigit);
// This form has two pairs, so with the digit of the first octet five digits are shown.
constexpr std::array kNoIdDigits = {
    BranchArray("ST_MOBILE_ID_STRUCT_DIGHT", "aDigit[2]", kDigitPairs, 2,
                sizeof(ST_MOBILE_ID_STRUCT_DIGHT), DumpDigitPair),
};
// Seven pairs and the digit of the first octet make 15 digits, for IMSI and IMEI alike.
constexpr std::array kImsiDigits = {
    BranchArray("ST_MOBILE_ID_STRUCT_DIGHT", "aDigit[7]", kDigitPairs, 7,
                sizeof(ST_MOBILE_ID_STRUCT_DIGHT), DumpDigitPair),
};
// The last octet adds a sixteenth digit in its lower half: 1 + 7 * 2 + 1. It is found as the
// structure's final byte, which requires that the structure has no trailing padding. The prefix
// names the pairs "aDigit[0]" onwards, where the IMSI table gives "[0]".
constexpr std::array kImeisvDigits = {
    BranchArray("ST_MOBILE_ID_STRUCT_DIGHT", "aDigit[7]", kDigitPairs, 7,
                sizeof(ST_MOBILE_ID_STRUCT_DIGHT), DumpDigitPair, "aDigit"),
    Bits("b4Dight2", sizeof(ST_MOBILE_ID_IMEISV) - 1, 0, 4),
    Bits("b4AllOne", sizeof(ST_MOBILE_ID_IMEISV) - 1, 4, 4),
};

// No digit pairs here: the eight array bytes are whole decimals named "aucDigit[0]" to
// "aucDigit[7]". A first octet of 0xF4 shows type 4, indication 0 and b4AllOne 15.
constexpr std::array kMobileIdTmsi = {
    Bits("b3TypeOfIdentity", 0, 0, 3),
    Bits("b1OddOrEvenIndication", 0, 3, 1),
    Bits("b4AllOne", 0, 4, 4),
    ByteArray("UINT8[8]", "aucDigit", offsetof(ST_MOBILE_ID_TMSI, aucDigit), 8, "aucDigit"),
};

// Bits 6-7 of the first octet are not shown.
constexpr std::size_t kTmgiPlmn = offsetof(ST_MOBILE_ID_TMGI, aucMbmsServId) + 3;
// The PLMN octets are taken to follow the three service identity bytes directly. Their nibble
// order matches kPlmnIdentity, but the rows are spelled out because the shown names differ in
// case. The PLMN and session rows appear whatever the two indication bits say.
constexpr std::array kMobileIdTmgi = {
    Bits("b3TypeOfIdentity", 0, 0, 3),
    Bits("b1OddOrEvenIndication", 0, 3, 1),
    Bits("b1MccOrMncIndication", 0, 4, 1),
    Bits("b1MbmsSessionIdIndication", 0, 5, 1),
    ByteArray("UINT8[3]", "aucMbmsServId", offsetof(ST_MOBILE_ID_TMGI, aucMbmsServId), 3,
              "aucMbmsServId"),
    Bits("b4Mccdigit1", kTmgiPlmn, 0, 4),
    Bits("b4Mccdigit2", kTmgiPlmn, 4, 4),
    Bits("b4Mccdigit3", kTmgiPlmn + 1, 0, 4),
    Bits("b4Mncdigit3", kTmgiPlmn + 1, 4, 4),
    Bits("b4Mncdigit1", kTmgiPlmn + 2, 0, 4),
    Bits("b4Mncdigit2", kTmgiPlmn + 2, 4, 4),
    U8("ucMbmsSessionId", offsetof(ST_MOBILE_ID_TMGI, ucMbmsSessionId)),
};

// The lower half comes first: a byte of 0x21 shows 1, then 2.
constexpr std::array kDigitPair = {Bits("b4Dight1", 0, 0, 4), Bits("b4Dight2", 0, 4, 4)};

void DumpTac(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kTac, context);
}
// Both calls append to the same node list, so the PLMN digits and the Tac branch become siblings.
// It serves list type 1 directly and also each element of list type 2.
void DumpTrackingAreaElement(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kPlmnIdentity, context);
  AddMemberRows(out, data, kTrackingAreaElementTac, context);
}
// The selector is read again from the raw octet, since the head rows only produce nodes. With 0x22
// the head shows 2 elements of type 1, and the form is TypeOfListIs001. The offset is added here
// because AddChoiceForm passes the pointer on as it is.
void DumpPartialTaiList(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kPartialTaiListHead, context);
  AddChoiceForm(out, data + kPartialTaiListForms, BitField(data[0], 5, 2),
                kPartialTaiListFormsByType, context);
}
// Both tables use the same base: the PLMN takes the first three octets and the codes sit at the
// offset of aTac.
void DumpPartialTaiListSeq1(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kPlmnIdentity, context);
  AddMemberRows(out, data, kPartialTaiListSeq1Tacs, context);
}
void DumpPartialTaiListSeq3(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kPartialTaiListSeq3, context);
}
void DumpMobileIdNoId(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kIdentityFirstOctet, context);
  AddMemberRows(out, data, kNoIdDigits, context);
}
// Also fills the IMEI form; the branch's type and name come from kMobileIdForms, so only the
// children are common.
void DumpMobileIdImsi(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kIdentityFirstOctet, context);
  AddMemberRows(out, data, kImsiDigits, context);
}
// The first octet must go before the pairs to keep the digits in reading order: first digit,
// pairs, last digit.
void DumpMobileIdImeisv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kImeisvFirstOctet, context);
  AddMemberRows(out, data, kImeisvDigits, context);
}
void DumpMobileIdTmsi(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kMobileIdTmsi, context);
}
void DumpMobileIdTmgi(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kMobileIdTmgi, context);
}
void DumpDigitPair(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kDigitPair, context);
}

}  // namespace

// `data` must point at the message header, because the octet with the update type is located by
// the header's size.
void DumpUpdateSubMv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kUpdateSubMv, context);
}
void DumpRejectSubV(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kRejectSubV, context);
}
void DumpNonce(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kNonce, context);
}
// Gives eighteen leaves whatever ucLen holds.
void DumpEpsBearerContextStatus(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kEpsBearerContextStatus, context);
}
void DumpGprsTimer(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kGprsTimer, context);
}
void DumpCause(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kCause, context);
}
void DumpPlmnList(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kPlmnList, context);
}
// Besides standing alone, this fills the entries of kPlmnList.
void DumpPlmnIdentity(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kPlmnIdentity, context);
}
void DumpEpsNwFeatureSupport(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kEpsNwFeatureSupport, context);
}
// The number of leaves depends on the release in the context: bits 2 and 3 come out as two flags,
// as one spare value, or not at all when neither row's releases are shown.
void DumpAddUpdateResult(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kAddUpdateResult, context);
}
void DumpDcnId(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kDcnId, context);
}
void DumpSmsServicesStatus(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kSmsServicesStatus, context);
}
void DumpNon3gppNwPolicies(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kNon3gppNwPolicies, context);
}
// Leads through DumpTaiListLv to DumpPartialTaiList for each of the sixteen lists, which then
// picks a form by type.
void DumpTaiListIe(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kTaiListIe, context);
}
void DumpTaiListLv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kTaiListLv, context);
}
void DumpMobileIdIe(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kMobileIdIe, context);
}
void DumpNasKeySetIdentifier(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kNasKeySetIdentifier, context);
}
void DumpUeNwCapabIe(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kUeNwCapabIe, context);
}
void DumpExtendedEmmCause(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kExtendedEmmCause, context);
}
// A first octet of 0x29 has type 1 and so opens the Imsi branch, with indication 1 and digit 2.
// Types 6 and 7 have no form and add nothing. The pointer is passed on without an offset, as the
// forms show that first octet themselves.
void DumpMobileIdStruct(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddChoiceForm(out, data, BitField(data[0], 0, 3), kMobileIdForms, context);
}

}  // namespace qn::ethergram::nas
