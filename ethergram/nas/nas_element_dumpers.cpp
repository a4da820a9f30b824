/*
 * Turns EPS NAS information elements, already held in C structures, into nodes of a display tree.
 * Each element has a compile-time table of rows that pair a displayed name with an octet, a bit
 * range or a structure offset, and its dump function hands that table and the data pointer to
 * AddMemberRows. A Branch row names another dump function, which receives the data from the
 * branch's offset on, so nested tables count their octets from zero again. The mobile identity
 * picks one of several forms by value, and the two area elements join a shared table with one of
 * their own. The dumpers keep no state between calls, but the literal octet numbers must agree
 * with the layout in nas_structs.h.
 */
#include "ethergram/nas/nas_element_dumpers.h"

#include <array>
#include <cstddef>

#include "ethergram/nas/nas_update_element_dumpers.h"
#include "tracelens/capture/nas/nas_structs.h"

namespace qn::ethergram::nas {
namespace {

using namespace qn::nas;

// Both halves of octet 0 are read with bit 0 as the lowest bit: 0x27 gives discriminator 7 and
// security header type 2.
constexpr std::array kMsgHeader = {
    Bits("b4ProtDiscriminator", 0, 0, 4),
    Bits("b4SecurHeadType", 0, 4, 4),
    U8("ucMsgType", offsetof(ST_LTE_MSG_HEADER, ucMsgType)),
};

// The GUTI octets (TS 24.301 9.9.3.12) after the length, or after IEI and length.
constexpr std::array kGutiLv = {
    U8("ucLen", 0),
    Bits("b3TypeOfId", 1, 0, 3),
    Bits("b1OddEvenIndic", 1, 3, 1),
    Bits("b4Const", 1, 4, 4),
    Bits("b4MccD1", 2, 0, 4),
    Bits("b4MccD2", 2, 4, 4),
    Bits("b4MccD3", 3, 0, 4),
    Bits("b4MncD3", 3, 4, 4),
    Bits("b4MncD1", 4, 0, 4),
    Bits("b4MncD2", 4, 4, 4),
    ByteArray("UINT8", "ucMmeGroupId[2]", offsetof(ST_LTE_EPS_MOBILE_ID_GUTI_LV, ucMmeGroupId), 2),
    U8("ucMmeCode", offsetof(ST_LTE_EPS_MOBILE_ID_GUTI_LV, ucMmeCode)),
    ByteArray("UINT8[4]", "aucMTmsi", offsetof(ST_LTE_EPS_MOBILE_ID_GUTI_LV, aucMTmsi), 4),
};

// The same identity as kGutiLv with each literal octet one higher, because the IEI comes first.
// The PLMN digits are packed low half first, with the third MNC digit beside the third MCC digit:
// octets 3 to 5 holding 0x64 0xF0 0x00 read as MCC 460 and MNC 00, where 15 in b4MncDigit3 marks a
// two-digit MNC. A change to the digit rows here normally belongs in kGutiLv and kAreaIdentityHead
// as well.
constexpr std::array kGutiTlv = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    Bits("b3TypeOfIdentity", 2, 0, 3),
    Bits("b1OddEvenIndication", 2, 3, 1),
    Bits("b4AllOne", 2, 4, 4),
    Bits("b4MccDigit1", 3, 0, 4),
    Bits("b4MccDigit2", 3, 4, 4),
    Bits("b4MccDigit3", 4, 0, 4),
    Bits("b4MncDigit3", 4, 4, 4),
    Bits("b4MncDigit1", 5, 0, 4),
    Bits("b4MncDigit2", 5, 4, 4),
    ByteArray("UINT8[2]", "aucDigit", offsetof(ST_LTE_EPS_MOBILE_ID_GUTI_TLV, aucDigit), 2),
    U8("ucMmeCode", offsetof(ST_LTE_EPS_MOBILE_ID_GUTI_TLV, ucMmeCode)),
    ByteArray("UINT8[4]", "aucMTmsi", offsetof(ST_LTE_EPS_MOBILE_ID_GUTI_TLV, aucMTmsi), 4),
};

// The seven further identity octets are shown whatever the length octet says.
constexpr std::array kImsiImeiLv = {
    U8("ucLen", 0),
    Bits("b3TypeOfId", 1, 0, 3),
    Bits("b1OddEvenIndic", 1, 3, 1),
    Bits("b4D1", 1, 4, 4),
    ByteArray("UINT8[7]", "aucDigit", offsetof(ST_LTE_EPS_MOBILE_ID_IMSI_LV, aucDigit), 7),
};

// TS 24.301 9.9.3.34: octets 3 to 6 of the UE network capability after the length; the
// structure keeps no further octet.
constexpr std::array kUeNwCapabLv = {
    U8("ucLen", 0),
    Branch("ST_UE_SECUR_CAPAB_IE_EEA", "Eea", offsetof(ST_UE_NW_CAPAB_IE_LV, Eea), DumpEeaOctet),
    Branch("ST_UE_SECUR_CAPAB_IE_EIA", "Eia", offsetof(ST_UE_NW_CAPAB_IE_LV, Eia), DumpEiaOctet),
    Branch("ST_UE_SECUR_CAPAB_IE_UEA", "Uea", offsetof(ST_UE_NW_CAPAB_IE_LV, Uea), DumpUeaOctet),
    Bits("b1Uia7", 4, 0, 1),
    Bits("b1Uia6", 4, 1, 1),
    Bits("b1Uia5", 4, 2, 1),
    Bits("b1Uia4", 4, 3, 1),
    Bits("b1Uia3", 4, 4, 1),
    Bits("b1Uia2", 4, 5, 1),
    Bits("b1Uia1", 4, 6, 1),
    Bits("b1Ucs2", 4, 7, 1),
    Bits("b1Nf", 5, 0, 1),
    Bits("b1Srvcc1x", 5, 1, 1),
    Bits("b1Lcs", 5, 2, 1),
    Bits("b1Lpp", 5, 3, 1),
    Bits("b1AccCsfb", 5, 4, 1),
    Bits("b1H245Ash", 5, 5, 1),
    Bits("b1ProSe", 5, 6, 1),
    Bits("b1ProSedd", 5, 7, 1),
    Bits("b1ProSedc", 6, 0, 1),
    Bits("b1ProseRelay", 6, 1, 1),
    Bits("b1CpcIot", 6, 2, 1),
    Bits("b1UpcIot", 6, 3, 1),
    Bits("b1S1Udata", 6, 4, 1),
    Bits("b1ErwoPdn", 6, 5, 1),
    Bits("b1HccpcIot", 6, 6, 1),
    Bits("b1Epco", 6, 7, 1),
    Bits("b1MultipleDRB", 7, 0, 1),
    FromRelease14(Bits("b1V2xPC5", 7, 1, 1)),
    FromRelease14(Bits("b1RestrictEC", 7, 2, 1)),
    FromRelease14(Bits("b1CPBackoff", 7, 3, 1)),
};

// An algorithm octet: algorithm 7 in bit 0 up to algorithm 0 in bit 7.
constexpr std::array<MemberRow, 8> AlgorithmOctet(const std::array<std::string_view, 8>& names) {
  // The array is value-initialised before the loop fills it, since a constant expression may not
  // read elements left indeterminate. The index in names is also the bit number, so the order of
  // the names alone decides which bit each one labels.
  std::array<MemberRow, 8> rows{};
  for (std::uint8_t bit = 0; bit < 8; ++bit) rows[bit] = Bits(names[bit], 0, bit, 1);
  return rows;
}
// An octet of 0xE0 has bits 7, 6 and 5 set and so shows b1Eea0, b1Eea1 and b1Eea2 as 1 and the
// other five as 0.
constexpr auto kEea = AlgorithmOctet(
    {"b1Eea7", "b1Eea6", "b1Eea5", "b1Eea4", "b1Eea3", "b1Eea2", "b1Eea1", "b1Eea0"});
constexpr auto kEia = AlgorithmOctet(
    {"b1Eia7", "b1Eia6", "b1Eia5", "b1Eia4", "b1Eia3", "b1Eia2", "b1Eia1", "b1Eia0"});
constexpr auto kUea = AlgorithmOctet(
    {"b1Uea7", "b1Uea6", "b1Uea5", "b1Uea4", "b1Uea3", "b1Uea2", "b1Uea1", "b1Uea0"});
// Bit 7 is named spare here instead of algorithm 0. In kUeNwCapabLv the same position carries
// b1Ucs2, which is why that table lists its UIA bits itself and does not branch to this one.
constexpr auto kUia = AlgorithmOctet(
    {"b1Uia7", "b1Uia6", "b1Uia5", "b1Uia4", "b1Uia3", "b1Uia2", "b1Uia1", "b1Spare"});
constexpr auto kGea = AlgorithmOctet(
    {"b1Gea7", "b1Gea6", "b1Gea5", "b1Gea4", "b1Gea3", "b1Gea2", "b1Gea1", "b1Spare"});

// The first value is the type of identity that selects the form. IMSI and IMEI share one dumper
// because their octets are laid out alike; only the displayed type and name differ.
constexpr ChoiceForm kEpsMobileIdentityForms[] = {
    {1, "ST_LTE_EPS_MOBILE_ID_IMSI_LV", "Imsi", DumpImsiImeiLv},
    {3, "ST_LTE_EPS_MOBILE_ID_IMEI_LV", "Imei", DumpImsiImeiLv},
    {6, "ST_LTE_EPS_MOBILE_ID_GUTI_LV", "Guti", DumpGutiLv},
};

// The tag and the PLMN identity that open a tracking area identity and a location area
// identification, followed by the two octets of the area code.
constexpr std::array kAreaIdentityHead = {
    U8("ucIei", 0),           Bits("b4MccD1", 1, 0, 4), Bits("b4MccD2", 1, 4, 4),
    Bits("b4MccD3", 2, 0, 4), Bits("b4MncD3", 2, 4, 4), Bits("b4MncD1", 3, 0, 4),
    Bits("b4MncD2", 3, 4, 4),
};
// The offset counts from the start of the whole element, not from the end of the shared head,
// because both tables are applied to the same data pointer. The same holds for kLocationAreaCode.
constexpr std::array kTrackingAreaCode = {
    ByteArray("UINT8[2]", "aucTac", offsetof(ST_TRACKING_AREA_IDENTITY_IE, aucTac), 2),
};
constexpr std::array kLocationAreaCode = {
    ByteArray("UINT8[2]", "aucLac", offsetof(ST_LOCAT_AREA_IDENTIFICATION_IE, aucLac), 2),
};

// One-octet elements: the IEI in the high half, the value in the low half.
constexpr std::array kAddUpdateType = {
    Bits("b1Autv", 0, 0, 1),
    Bits("b1Saf", 0, 1, 1),
    Bits("b2PNBCIoT", 0, 2, 2),
    Bits("b4Iei", 0, 4, 4),
};
// Bits 1 to 3 have no row, here and in the two tables below, so a value set there does not appear
// in the tree.
constexpr std::array kDeviceProperties = {Bits("b1LowPriority", 0, 0, 1), Bits("b4Iei", 0, 4, 4)};
constexpr std::array kGutiType = {Bits("b1GutiType", 0, 0, 1), Bits("b4Iei", 0, 4, 4)};
constexpr std::array kMsNwFeatureSupport = {Bits("b1ExtPidiTimers", 0, 0, 1),
                                            Bits("b4Iei", 0, 4, 4)};

// Value and unit are shown as raw fields and no duration is worked out from them.
constexpr std::array kGprsTimer2 = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    Bits("b5TimerValue", 2, 0, 5),
    Bits("b3Unit", 2, 5, 3),
};

// Octet 2 holds two independent halves: 0x35 shows an eDRX value of 5 and a paging time window of
// 3.
constexpr std::array kExtendedDrxParams = {
    U8("ucIei", 0),
    U8("ucLen", 1),
    Bits("b4EdrxValue", 2, 0, 4),
    Bits("b4PagingTimeWin", 2, 4, 4),
};

constexpr std::array kAttachExtendedEmmCause = {
    Bits("b1EutranAllowed", 0, 0, 1),
    Bits("b1EpsOptimizationInfo", 0, 1, 1),
    Bits("b4Iei", 0, 4, 4),
};

// The timer octet alone, split as in kGprsTimer2 but without IEI and length, so it sits at octet
// 0. For example 0x49 shows value 9 and unit 2, which for a GPRS timer means 9 steps of 6 minutes,
// or 54 minutes.
constexpr std::array kGprsTimerMv = {Bits("b5TimerValue", 0, 0, 5), Bits("b3Unit", 0, 5, 3)};

// The Hex row takes the offset of the contents, the offset of their length and the size of that
// length in octets. The final 2 has to match the U16 type of usLen; a different size would read
// the wrong count.
constexpr std::array kEsmMessageContainerLve = {
    U16("usLen", offsetof(ST_ESM_MESSAGE_CONTAINER_LVE, usLen)),
    Hex("UINT8*", "pucEsmMessageContainerContents",
        offsetof(ST_ESM_MESSAGE_CONTAINER_LVE, pucEsmMessageContainerContents),
        offsetof(ST_ESM_MESSAGE_CONTAINER_LVE, usLen), 2),
};

// The branch offset comes from offsetof and not from the one-octet IEI before it, so padding ahead
// of the nested structure cannot shift the rows.
constexpr std::array kEsmMessageContainerIe = {
    U8("ucIei", 0),
    Branch("ST_ESM_MESSAGE_CONTAINER_LVE", "EsmMsgContainer",
           offsetof(ST_ESM_MESSAGE_CONTAINER_IE, EsmMsgContainer), DumpEsmMessageContainerLve),
};

// The length octet is shown and bounds nothing: the form follows the type of identity.
constexpr std::array kMobileIdLv = {
    U8("ucLen", 0),
    Branch("ST_MOBILE_ID_STRUCT", "SumoBileIdStruct", offsetof(ST_MOBILE_ID_LV, SumoBileIdStruct),
           DumpMobileIdStruct),
};

// Here the tag, length and contents sit side by side in one structure, so the rows are flat,
// unlike the nested form of kEsmMessageContainerIe.
constexpr std::array kEsmMsgContainerIe = {
    U8("ucIei", 0),
    U16("usLen", offsetof(ST_ESM_MSG_CONTAINER_IE, usLen)),
    Hex("UINT8*", "pucEsmMsgContainerContents",
        offsetof(ST_ESM_MSG_CONTAINER_IE, pucEsmMsgContainerContents),
        offsetof(ST_ESM_MSG_CONTAINER_IE, usLen), 2),
};

// The length of this container is a single octet, hence the final 1 where the ESM containers pass
// 2.
constexpr std::array kNasMsgContainerIe = {
    U8("ucIei", 0),
    U8("ucLen", offsetof(ST_NAS_MSG_CONTAINER_IE, ucLen)),
    Hex("UINT8*", "pucNasMsgContainerContents",
        offsetof(ST_NAS_MSG_CONTAINER_IE, pucNasMsgContainerContents),
        offsetof(ST_NAS_MSG_CONTAINER_IE, ucLen), 1),
};

// The fixed parts add up to the 16 octets of an AUTN: 6 of concealed sequence number, 2 of AMF and
// 8 of MAC. ucLen is displayed but does not limit them.
constexpr std::array kAuthParameterAutn = {
    U8("ucLen", 0),
    ByteArray("UINT8[6]", "aucSqnXorAk", offsetof(ST_AUTH_PARAMETER_AUTN_IE, aucSqnXorAk), 6),
    U8("ucMsbAmf", offsetof(ST_AUTH_PARAMETER_AUTN_IE, ucMsbAmf)),
    U8("ucLsbAmf", offsetof(ST_AUTH_PARAMETER_AUTN_IE, ucLsbAmf)),
    ByteArray("UINT8[8]", "aucMac", offsetof(ST_AUTH_PARAMETER_AUTN_IE, aucMac), 8),
};

// All 16 octets are shown whatever ucLen says. With a length of 8, only the first 8 belong to the
// response and the rest is just what the structure holds.
constexpr std::array kAuthResponseParameter = {
    U8("ucLen", 0),
    ByteArray("UINT8[16]", "aucRes", offsetof(ST_LTE_AUTHENTICATION_RESPONSE_PARA_LV, aucRes), 16),
};

// Offset 0 means the header must be the first member of whichever message structure is passed in.
constexpr std::array kHeaderBranch = {Branch("ST_LTE_MSG_HEADER", "MsgHeader", 0, DumpMsgHeader)};

}  // namespace

void DumpMsgHeader(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kMsgHeader, context);
}

// Reads data[1] straight away, so at least the length octet and the one after it must be readable.
// A second octet of 0xF6 gives 6 and selects the GUTI form, while 0x29 gives 1 and selects the
// IMSI form. The chosen dumper counts from the length octet, as its table has ucLen at 0.
void DumpEpsMobileIdentityLv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  // The type of identity, bits 0-2 of the octet after the length (TS 24.301 9.9.3.12).
  AddChoiceForm(out, data, BitField(data[1], 0, 3), kEpsMobileIdentityForms, context);
}

void DumpGutiLv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kGutiLv, context);
}
// Serves both the IMSI and the IMEI form. The first digit shares its octet with the type, and the
// seven octets after it hold two digits each, which makes room for 15 digits.
void DumpImsiImeiLv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kImsiImeiLv, context);
}
// The three algorithm octets become sub-branches, while the octets from 4 on appear as single bits
// directly under the element.
void DumpUeNwCapabLv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kUeNwCapabLv, context);
}
void DumpEeaOctet(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kEea, context);
}
void DumpEiaOctet(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kEia, context);
}
void DumpUeaOctet(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kUea, context);
}

void DumpEsmMessageContainerLve(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kEsmMessageContainerLve, context);
}

void DumpGutiTlv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kGutiTlv, context);
}
// Two calls append to the same node list, head first, so that tag, PLMN digits and area code come
// out as siblings in the order of the octets.
void DumpTrackingAreaIdentity(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kAreaIdentityHead, context);
  AddMemberRows(out, data, kTrackingAreaCode, context);
}
// Differs from the tracking area identity only in the second table, so a change to
// kAreaIdentityHead alters both elements.
void DumpLocationAreaIdentification(const std::uint8_t* data, Nodes& out,
                                    const DumpContext& context) {
  AddMemberRows(out, data, kAreaIdentityHead, context);
  AddMemberRows(out, data, kLocationAreaCode, context);
}
void DumpAddUpdateType(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kAddUpdateType, context);
}
void DumpDeviceProperties(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kDeviceProperties, context);
}
void DumpGutiType(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kGutiType, context);
}
void DumpMsNwFeatureSupport(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kMsNwFeatureSupport, context);
}
void DumpGprsTimer2(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kGprsTimer2, context);
}
void DumpExtendedDrxParams(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kExtendedDrxParams, context);
}

void DumpAttachExtendedEmmCause(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kAttachExtendedEmmCause, context);
}
void DumpGprsTimerMv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kGprsTimerMv, context);
}
void DumpEsmMessageContainerIe(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kEsmMessageContainerIe, context);
}

void DumpMobileIdLv(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kMobileIdLv, context);
}
void DumpEsmMsgContainerIe(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kEsmMsgContainerIe, context);
}
void DumpNasMsgContainerIe(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kNasMsgContainerIe, context);
}
void DumpAuthParameterAutn(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kAuthParameterAutn, context);
}
void DumpAuthResponseParameter(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kAuthResponseParameter, context);
}
void DumpUiaOctet(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kUia, context);
}
void DumpGeaOctet(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kGea, context);
}
// Wraps the header rows in a node of their own, whereas DumpMsgHeader adds them directly to the
// list it is given.
void DumpHeaderBranch(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddMemberRows(out, data, kHeaderBranch, context);
}

}  // namespace qn::ethergram::nas
