// The ST_ structures that NasDecode fills and the NAS structure trees read: EMM, ESM and
// UE test-loop messages (3GPP TS 24.301, TS 24.008, TS 36.509) and non-call-related
// supplementary services (TS 24.080).
//
// Layout: members in message order, natural alignment, native pointers. Byte members hold the
// IE octets as they stand (IEI, length, value); bit fields are declared from bit 0 up so that an
// octet reads as the standard draws it. At a pointer width of 4 the offsets and sizes are those
// of the 32-bit layout the trees were written against (checked by nas_layout_width4.cpp).
//
// This header includes nothing, so that the width-4 check can compile it without a 32-bit
// standard library.
#pragma once

namespace qn::nas {

using u8 = unsigned char;
using u16 = unsigned short;
using u32 = unsigned int;

// ---- Message headers ----------------------------------------------------------------------

struct ST_LTE_MSG_HEADER {
  // The first member takes the low half of the octet. An octet 0x27 reads as protocol
  // discriminator 7 and security header type 2.
  u8 b4ProtDiscriminator : 4;
  u8 b4SecurHeadType : 4;
  u8 ucMsgType;
};

// Session-management messages have three header octets, so the message type is at octet 2, not at
// octet 1 as in ST_LTE_MSG_HEADER. A first octet 0x52 gives discriminator 2 and bearer identity 5.
struct ST_LTE_BEARER_MSG_HEADER {
  u8 b4ProtDiscriminator : 4;
  u8 b4EpsBearerIdentity : 4;
  u8 ucProcedureTransactionIdentity;
  u8 ucMsgType;
};

// The same two octets as ST_LTE_MSG_HEADER, except that the upper half of the first is a skip
// indicator instead of a security header type.
struct ST_LTC_MSG_HEADER {
  u8 b4ProtDiscriminator : 4;
  u8 b4SkipIndicator : 4;
  u8 ucMsgType;
};

// The upper half is the transaction identifier, whose top bit is the flag for the side that
// started the transaction. An octet 0x8B gives discriminator 11 and identifier 8, that is, the
// flag set and value 0.
struct ST_LTE_SS_MSG_HEADER {
  u8 b4ProtDiscriminator : 4;
  u8 b4TransId : 4;
  u8 ucMsgType;
};

// ---- Common information elements ---------------------------------------------------------

struct ST_ADD_UPDATE_TYPE_IE {
  // One octet holds both the identifier, in the upper half, and the value, in the lower half, so
  // there is no length. An octet 0xF2 gives b4Iei 15 and b1Saf 1, with the other value bits 0.
  u8 b1Autv : 1;
  u8 b1Saf : 1;
  u8 b2PNBCIoT : 2;
  u8 b4Iei : 4;
};
struct ST_DEVICE_PROPERTIES_IE {
  u8 b1LowPriority : 1;
  u8 b3Spare : 3;
  u8 b4Iei : 4;
};
struct ST_GUTI_TYPE_IE {
  u8 b1GutiType : 1;
  u8 b3Spare : 3;
  u8 b4Iei : 4;
};
struct ST_MS_NW_FEATURE_SUPPT_IE {
  u8 b1ExtPidiTimers : 1;
  u8 b3Spare : 3;
  u8 b4Iei : 4;
};
struct ST_IMEISV_REQ_IE {
  u8 b3ImeiSvReqVal : 3;
  u8 b1Spare : 1;
  u8 b4Iei : 4;
};
// The tagged form, with the identifier in the upper half. Where the key set identifier is
// mandatory it shares an octet with another field and is declared inside that message's own
// sub-structure.
struct ST_NAS_KEY_SET_IDENTIFIER_IE {
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
  u8 b4Iei : 4;
};
// The result takes two bits, so the two behaviour flags are bits 2 and 3. An octet 0xF6 gives
// b4Iei 15, result 2 and b1AcceptedNwBehaviorCpCiot 1.
struct ST_ADD_UPDATE_RESULT_IE {
  u8 b2AddUpdateResultValue : 2;
  u8 b1AcceptedNwBehaviorCpCiot : 1;
  u8 b1AcceptedNwBehaviorUpCiot : 1;
  u8 b4Iei : 4;
};
struct ST_SMS_SERVICES_STATUS_IE {
  u8 b3SMSServicesStatusValue : 3;
  u8 b1Spare : 1;
  u8 b4Iei : 4;
};
struct ST_NON3GPP_NW_PROVIDED_POLICIES_IE {
  u8 b1N3ENIndicator : 1;
  u8 b3Spare : 3;
  u8 b4Iei : 4;
};
// Same bits as ST_LTE_EXTENDED_EMM_CAUSE_IE below under other member names. TRACKING AREA UPDATE
// REJECT uses this one and ATTACH REJECT the other, so a change to the bit layout has to be made
// in both.
struct ST_EXTENDED_EMM_CAUSE_IE {
  u8 b1EUtranAllowValue : 1;
  u8 b1EpsOptimInfo : 1;
  u8 b2Spare : 2;
  u8 b4Iei : 4;
};
struct ST_LTE_EXTENDED_EMM_CAUSE_IE {
  u8 b1EutranAllowed : 1;
  u8 b1EpsOptimizationInfo : 1;
  u8 b2Spare : 2;
  u8 b4Iei : 4;
};
struct ST_WLAN_OFFLOAD_ACCEPTABILITY_IE {
  u8 b1EUtranOffloadAcceptabilityValue : 1;
  u8 b1UtranOffloadAcceptabilityValue : 1;
  u8 b2Spare : 2;
  u8 b4Iei : 4;
};
struct ST_CTRL_PLANE_ONLY_INDICATION_IE {
  u8 b1CtrlPlaneOnlyIndicationValue : 1;
  u8 b3Spare : 3;
  u8 b4Iei : 4;
};
struct ST_ESM_INFO_TRANSFER_FLAG_IE {
  u8 b1EitValue : 1;
  u8 b3Spare : 3;
  u8 b4Iei : 4;
};
struct ST_REL_ASSIST_INDICATION_IE {
  u8 b2Ddx : 2;
  u8 b2Spare : 2;
  u8 b4Iei : 4;
};

// The value octet alone, for a mandatory timer that has neither identifier nor length. An octet
// 0x49 gives unit 2 and timer value 9; the number means nothing until the unit is applied.
struct ST_GPRS_TIMER_IE_MV {
  u8 b5TimerValue : 5;
  u8 b3Unit : 3;
};
// Identifier and value with no length octet, two octets in total. It is one octet shorter than
// ST_GPRS_TIMER2_IE, so the two cannot stand in for each other.
struct ST_GPRS_TIMER_IE {
  u8 ucIei;
  u8 b5TimerValue : 5;
  u8 b3Unit : 3;
};
// Also serves as ST_GPRS_TIMER3_IE. The octets match but the unit codes do not: unit 1 is one
// minute for timer 2 and one hour for timer 3. As the alias is the same type to the compiler, a
// reader has to choose the unit table by the member, not by its type.
struct ST_GPRS_TIMER2_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b5TimerValue : 5;
  u8 b3Unit : 3;
};
using ST_GPRS_TIMER3_IE = ST_GPRS_TIMER2_IE;

// One value octet holds two codes: an octet 0x35 gives eDRX value 5 and paging time window 3. Both
// are codes to look up, not durations.
struct ST_EXTENDED_DRX_PARAMS_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b4EdrxValue : 4;
  u8 b4PagingTimeWin : 4;
};

// The element has a fixed size and therefore no length octet. The ESM cause has the same shape and
// shares the type, but its values come from a different cause table.
struct ST_EMM_CAUSE_IE {
  u8 ucIei;
  u8 ucCauseValue;
};
using ST_ESM_CAUSE_IE = ST_EMM_CAUSE_IE;

// The identifier stays as two octets, high octet first, so a reader combines them as value[0] *
// 256 + value[1] on a host of either byte order.
struct ST_DCN_ID_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucDCNIDValue[2];
};

struct ST_NONCE_IE {
  u8 ucIei;
  u8 aucNonceValue[4];
};

// The first value octet covers bearer identities 0 to 7 and the second 8 to 15, with the lowest
// identity in bit 0 of each. Octets 0x60 0x00 set the bits of bearers 5 and 6. The header
// compression status shares this type.
struct ST_EPS_BEARER_CONTEXT_STA_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b1Ebi0 : 1, b1Ebi1 : 1, b1Ebi2 : 1, b1Ebi3 : 1, b1Ebi4 : 1, b1Ebi5 : 1, b1Ebi6 : 1, b1Ebi7 : 1;
  u8 b1Ebi8 : 1, b1Ebi9 : 1, b1Ebi10 : 1, b1Ebi11 : 1, b1Ebi12 : 1, b1Ebi13 : 1, b1Ebi14 : 1,
      b1Ebi15 : 1;
};

// Three octets of MCC and MNC digits (TS 24.008 figure 10.5.13).
struct ST_PLMN_LIST_IE_STRUCT {
  // The digits are not in reading order. MCC 262 with MNC 01 arrives as 0x62 0xF2 0x10: MCC digits
  // 2 and 6, then MCC digit 3 sharing an octet with MNC digit 3, then MNC digits 0 and 1.
  u8 b4MccDigit1 : 4;
  u8 b4MccDigit2 : 4;
  u8 b4MccDigit3 : 4;
  // The value 15 here is filler and marks a two-digit MNC, so it must not be printed as a digit.
  u8 b4MncDigit3 : 4;
  u8 b4MncDigit1 : 4;
  u8 b4MncDigit2 : 4;
};

// Tag, three octets of PLMN digits in the order of ST_PLMN_LIST_IE_STRUCT, then the tracking area
// code with its high octet first. There is no length octet because the size is fixed.
struct ST_TRACKING_AREA_IDENTITY_IE {
  u8 ucIei;
  u8 b4MccD1 : 4;
  u8 b4MccD2 : 4;
  u8 b4MccD3 : 4;
  u8 b4MncD3 : 4;
  u8 b4MncD1 : 4;
  u8 b4MncD2 : 4;
  u8 aucTac[2];
};

// The same shape as ST_TRACKING_AREA_IDENTITY_IE with a location area code in the last two octets.
// They remain separate types, so mixing them up is a compile error.
struct ST_LOCAT_AREA_IDENTIFICATION_IE {
  u8 ucIei;
  u8 b4MccD1 : 4;
  u8 b4MccD2 : 4;
  u8 b4MccD3 : 4;
  u8 b4MncD3 : 4;
  u8 b4MncD1 : 4;
  u8 b4MncD2 : 4;
  u8 aucLac[2];
};

// The element carries no count: each PLMN takes three octets, so a ucLen of 9 means three entries.
// The 15 places correspond to a ucLen of 45, and entries past ucLen / 3 carry nothing from the
// message.
struct ST_PLMN_LIST_IE {
  u8 ucIei;
  u8 ucLen;
  ST_PLMN_LIST_IE_STRUCT aPlmnListStruct[15];
};

// The optional GUTI: identifier, length and 11 value octets, 13 in all. aucDigit stands where the
// LV form below has ucMmeGroupId, so it is the MME group identifier and not a pair of digits.
struct ST_LTE_EPS_MOBILE_ID_GUTI_TLV {
  u8 ucIei;
  u8 ucLen;
  u8 b3TypeOfIdentity : 3;
  u8 b1OddEvenIndication : 1;
  u8 b4AllOne : 4;
  u8 b4MccDigit1 : 4;
  u8 b4MccDigit2 : 4;
  u8 b4MccDigit3 : 4;
  u8 b4MncDigit3 : 4;
  u8 b4MncDigit1 : 4;
  u8 b4MncDigit2 : 4;
  u8 aucDigit[2];
  u8 ucMmeCode;
  u8 aucMTmsi[4];
};

// The mandatory GUTI without identifier, 12 octets. Each field lies one octet earlier than in the
// TLV form and several are named differently, so code for one form cannot be pointed at the other.
struct ST_LTE_EPS_MOBILE_ID_GUTI_LV {
  u8 ucLen;
  u8 b3TypeOfId : 3;
  u8 b1OddEvenIndic : 1;
  u8 b4Const : 4;
  u8 b4MccD1 : 4;
  u8 b4MccD2 : 4;
  u8 b4MccD3 : 4;
  u8 b4MncD3 : 4;
  u8 b4MncD1 : 4;
  u8 b4MncD2 : 4;
  u8 ucMmeGroupId[2];
  u8 ucMmeCode;
  u8 aucMTmsi[4];
};

// The first digit shares an octet with the type, and the other digits follow two to an octet with
// the earlier digit in the low half. One digit plus seven octets gives room for 15, the full
// length of an IMSI or IMEI.
struct ST_LTE_EPS_MOBILE_ID_IMSI_LV {
  u8 ucLen;
  u8 b3TypeOfId : 3;
  u8 b1OddEvenIndic : 1;
  u8 b4D1 : 4;
  u8 aucDigit[7];
};
using ST_LTE_EPS_MOBILE_ID_IMEI_LV = ST_LTE_EPS_MOBILE_ID_IMSI_LV;

// The three forms overlay one another; the type of identity picks one.
union ST_EPS_MOBILE_IDENTITY_LV {
  // Each form starts with the length and then the type in bits 0 to 2, so the type can be read
  // through any of them before choosing. Type 1 is an IMSI, 3 an IMEI and 6 a GUTI. The GUTI form
  // sets the size of 12 octets.
  ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti;
  ST_LTE_EPS_MOBILE_ID_IMSI_LV Imsi;
  ST_LTE_EPS_MOBILE_ID_IMEI_LV Imei;
};

// Mobile identity of TS 24.008 10.5.1.4; the type of identity (bits 0-2 of the first octet)
// picks the form.
struct ST_MOBILE_ID_STRUCT_DIGHT {
  // The low half is the earlier digit, so an octet 0x21 reads as 1 then 2. Printing the octet as
  // hexadecimal would swap each pair.
  u8 b4Dight1 : 4;
  u8 b4Dight2 : 4;
};
struct ST_MOBILE_ID_NO_ID {
  u8 b3TypeOfIdentity : 3;
  u8 b1OddOrEvenIndication : 1;
  u8 b4Dight : 4;
  ST_MOBILE_ID_STRUCT_DIGHT aDigit[2];
};
// The digit in the type octet comes first and aDigit adds 14 more, 15 in all. With an even number
// of digits the last upper half is filler 15, which b1OddOrEvenIndication 0 announces.
struct ST_MOBILE_ID_IMSI {
  u8 b3TypeOfIdentity : 3;
  u8 b1OddOrEvenIndication : 1;
  u8 b4Dight : 4;
  ST_MOBILE_ID_STRUCT_DIGHT aDigit[7];
};
using ST_MOBILE_ID_IMEI = ST_MOBILE_ID_IMSI;
// An IMEISV has 16 digits: one in the type octet, 14 in aDigit and the last in b4Dight2. The even
// count leaves half an octet over, which b4AllOne covers, so this form takes nine octets and the
// IMSI form eight.
struct ST_MOBILE_ID_IMEISV {
  u8 b3TypeOfIdentity : 3;
  u8 b1OddOrEvenIndication : 1;
  u8 b4Dight1 : 4;
  ST_MOBILE_ID_STRUCT_DIGHT aDigit[7];
  u8 b4Dight2 : 4;
  u8 b4AllOne : 4;
};
// The upper half of the type octet is filler, not a digit. A TMSI has four octets and so fills
// just the first half of aucDigit; the enclosing ucLen is then 5, as it counts the type octet too.
struct ST_MOBILE_ID_TMSI {
  u8 b3TypeOfIdentity : 3;
  u8 b1OddOrEvenIndication : 1;
  u8 b4AllOne : 4;
  u8 aucDigit[8];
};
// The PLMN digits and the session identity are optional in the element, and the two indication
// bits say which are present. Check the bit before showing the member, since a zero member alone
// does not tell absent from zero.
struct ST_MOBILE_ID_TMGI {
  u8 b3TypeOfIdentity : 3;
  u8 b1OddOrEvenIndication : 1;
  u8 b1MccOrMncIndication : 1;
  u8 b1MbmsSessionIdIndication : 1;
  u8 b2Spare : 2;
  u8 aucMbmsServId[3];
  u8 b4Mccdigit1 : 4;
  u8 b4Mccdigit2 : 4;
  u8 b4Mccdigit3 : 4;
  u8 b4Mncdigit3 : 4;
  u8 b4Mncdigit1 : 4;
  u8 b4Mncdigit2 : 4;
  u8 ucMbmsSessionId;
};
// The type of identity sits in bits 0 to 2 of the first octet of each form, so it can be read
// through any member. The IMEISV and TMSI forms are the largest at nine octets and set the size of
// the union.
union ST_MOBILE_ID_STRUCT {
  ST_MOBILE_ID_NO_ID NoId;
  ST_MOBILE_ID_IMSI Imsi;
  ST_MOBILE_ID_IMEI Imei;
  ST_MOBILE_ID_IMEISV Imeisv;
  ST_MOBILE_ID_TMSI Tmsi;
  ST_MOBILE_ID_TMGI TmgiOpMbmsSessionId;
};
// The length counts the type octet as well as the digits, so an IMSI of 15 digits has ucLen 8.
struct ST_MOBILE_ID_LV {
  u8 ucLen;
  ST_MOBILE_ID_STRUCT SumoBileIdStruct;
};
struct ST_MOBILE_ID_IE {
  u8 ucIei;
  u8 ucLen;
  ST_MOBILE_ID_STRUCT SumoBileIdStruct;
};

// Algorithm octets of the UE network and security capabilities (TS 24.301 9.9.3.34/36).
struct ST_UE_SECUR_CAPAB_IE_EEA {
  // Fields run from bit 0 up while algorithm numbers run from bit 7 down, which is why the list
  // looks reversed. An octet 0xE0 sets Eea0, Eea1 and Eea2. Reordering the names to count upwards
  // would report the wrong algorithms.
  u8 b1Eea7 : 1, b1Eea6 : 1, b1Eea5 : 1, b1Eea4 : 1, b1Eea3 : 1, b1Eea2 : 1, b1Eea1 : 1, b1Eea0 : 1;
};
struct ST_UE_SECUR_CAPAB_IE_EIA {
  u8 b1Eia7 : 1, b1Eia6 : 1, b1Eia5 : 1, b1Eia4 : 1, b1Eia3 : 1, b1Eia2 : 1, b1Eia1 : 1, b1Eia0 : 1;
};
struct ST_UE_SECUR_CAPAB_IE_UEA {
  u8 b1Uea7 : 1, b1Uea6 : 1, b1Uea5 : 1, b1Uea4 : 1, b1Uea3 : 1, b1Uea2 : 1, b1Uea1 : 1, b1Uea0 : 1;
};
// Bit 7 is spare here, so the first algorithm is UIA1 in bit 6, whereas the EEA, EIA and UEA
// octets start with algorithm 0 in bit 7.
struct ST_UE_SECUR_CAPAB_IE_UIA {
  u8 b1Uia7 : 1, b1Uia6 : 1, b1Uia5 : 1, b1Uia4 : 1, b1Uia3 : 1, b1Uia2 : 1, b1Uia1 : 1,
      b1Spare : 1;
};
// As in the UIA octet, numbering starts at 1 in bit 6: an octet 0x60 sets Gea1 and Gea2.
struct ST_UE_SECUR_CAPAB_IE_GEA {
  u8 b1Gea7 : 1, b1Gea6 : 1, b1Gea5 : 1, b1Gea4 : 1, b1Gea3 : 1, b1Gea2 : 1, b1Gea1 : 1,
      b1Spare : 1;
};

// The length octet and the first seven capability octets.
struct ST_UE_NW_CAPAB_IE_LV {
  // Tells how many of the octets below were in the message. With a length of 2 just Eea and Eia
  // are present, and the remaining flags then say nothing about the UE.
  u8 ucLen;
  ST_UE_SECUR_CAPAB_IE_EEA Eea;
  ST_UE_SECUR_CAPAB_IE_EIA Eia;
  ST_UE_SECUR_CAPAB_IE_UEA Uea;
  // Spelled out instead of using ST_UE_SECUR_CAPAB_IE_UIA because bit 7, spare in that type, is
  // the UCS2 flag in this element.
  u8 b1Uia7 : 1, b1Uia6 : 1, b1Uia5 : 1, b1Uia4 : 1, b1Uia3 : 1, b1Uia2 : 1, b1Uia1 : 1, b1Ucs2 : 1;
  u8 b1Nf : 1, b1Srvcc1x : 1, b1Lcs : 1, b1Lpp : 1, b1AccCsfb : 1, b1H245Ash : 1, b1ProSe : 1,
      b1ProSedd : 1;
  u8 b1ProSedc : 1, b1ProseRelay : 1, b1CpcIot : 1, b1UpcIot : 1, b1S1Udata : 1, b1ErwoPdn : 1,
      b1HccpcIot : 1, b1Epco : 1;
  u8 b1MultipleDRB : 1, b1V2xPC5 : 1, b1RestrictEC : 1, b1CPBackoff : 1, b4Spare : 4;
};
struct ST_UE_NW_CAPAB_IE {
  u8 ucIei;
  ST_UE_NW_CAPAB_IE_LV UeNetworkCapability;
};

// Mandatory and so without identifier. The later octets are optional: a ucLen of 2 covers the EPS
// algorithms alone, 4 adds UEA and UIA, and 5 adds GEA. Unlike the network capability, bit 7 of
// the UIA octet is spare here.
struct ST_UE_SECUR_CAPAB_IE {
  u8 ucLen;
  ST_UE_SECUR_CAPAB_IE_EEA Eea;
  ST_UE_SECUR_CAPAB_IE_EIA Eia;
  ST_UE_SECUR_CAPAB_IE_UEA Uea;
  ST_UE_SECUR_CAPAB_IE_UIA Uia;
  ST_UE_SECUR_CAPAB_IE_GEA Gea;
};

// b2CsLcs is two bits wide and takes bits 3 and 4, which shifts the flags after it up by one. A
// first value octet 0x0B sets b1ImsVoPs and b1EmcBs and gives b2CsLcs 1.
struct ST_EPS_NW_FEATURE_SUPPT_IE_OCT3 {
  u8 ucIei;
  u8 ucLen;
  u8 b1ImsVoPs : 1, b1EmcBs : 1, b1EpcLcs : 1, b2CsLcs : 2, b1Esrps : 1, b1ErwoPdn : 1,
      b1CpcIoT : 1;
  u8 b1UpCIoT : 1, b1S1UData : 1, b1HcCpCIoT : 1, b1EPco : 1, b1RestrictEC : 1, b3Spare : 3;
};
using ST_HEAD_COMPRESSION_CFG_STA_IE = ST_EPS_BEARER_CONTEXT_STA_IE;

// ucLen counts the octet of flags too, so the text has ucLen - 1 octets, at most 254. For 7-bit
// text the spare bits settle the number of characters: 7 octets hold 56 bits, which is 8
// characters with 0 spare bits but 7 characters with 7.
struct ST_NW_NAME_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b3NumOfSpareBitsInLastOct : 3;
  u8 b1AddCi : 1;
  u8 b3CodingScheme : 3;
  u8 b1Ext : 1;
  u8 aucTextString[254];
};
// The offset is in quarters of an hour with its two digits swapped: 0x80 reads as 08, which is two
// hours. Bit 3 of the octet is the sign, so mask it before taking the tens digit.
struct ST_TIMER_ZONE_IE {
  u8 ucIei;
  u8 ucTimeZone;
};
// Seven fixed value octets and no length. Each has its decimal digits swapped, so a year octet
// 0x42 means 24; neither a plain integer nor a plain hexadecimal print gives the right date.
struct ST_TIME_ZONE_AND_TIME_IE {
  u8 ucIei;
  u8 ucYear;
  u8 ucMonth;
  u8 ucDay;
  u8 ucHour;
  u8 ucMinute;
  u8 ucSecond;
  u8 ucTimeZone;
};
struct ST_DAYLIGHT_SAVING_TIME_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b2Value : 2;
  u8 b6Spare : 6;
};

// ---- Containers (length and a pointer to a chain block) -----------------------------------

struct ST_ESM_MESSAGE_CONTAINER_LVE {
  // The pointer forces padding after the length: it lies at offset 4 with 4-byte pointers and at 8
  // with 8-byte ones. The structure therefore does not mirror the octets and cannot be filled by
  // one flat copy. Nothing here frees the block.
  u16 usLen;
  u8* pucEsmMessageContainerContents;
};
// Nesting the length and pointer aligns both as a unit. With 4-byte pointers usLen is at offset 4
// and the structure takes 12 bytes, while the flat ST_ESM_MSG_CONTAINER_IE below has usLen at 2
// and takes 8. They carry the same kind of data but are not interchangeable.
struct ST_ESM_MESSAGE_CONTAINER_IE {
  u8 ucIei;
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer;
};
// The flat form, used by CONTROL PLANE SERVICE REQUEST, whereas ATTACH REJECT uses the nested one
// above.
struct ST_ESM_MSG_CONTAINER_IE {
  u8 ucIei;
  u16 usLen;
  u8* pucEsmMsgContainerContents;
};
struct ST_NAS_MSG_CONTAINER_IE {
  u8 ucIei;
  u8 ucLen;
  u8* pucNasMsgContainerContents;
};
// The mandatory form without identifier, used by the NAS transport messages. The length is one
// octet, so the container holds at most 255 octets.
struct ST_NAS_MSG_CONTAINER_IE_MLV {
  u8 ucLen;
  u8* pucNasMsgContainerContents;
};
struct ST_GENERIC_MSG_CONTAINER_IE {
  u16 ucLen;  // 16 bits despite its name
  u8* pucGenericMsgContainerContents;
};
struct ST_ADDITIONAL_INFO_IE {
  u8 ucIei;
  u8 ucLen;
  u8* pucAddInfo;
};
struct ST_REPLAYED_NAS_MESSAGE_CONTAINER_IE {
  u8 ucIei;
  u16 usLen;
  u8* pucReplayedNasMsgContainerContents;
};
struct ST_USER_DATA_CONTAINER_IE_MLV {
  u16 usLen;
  u8* pucUserDataContainerContents;
};

// ---- Tracking area identity list ----------------------------------------------------------

// One partial list as it stands (TS 24.301 9.9.3.33): its type/number octet, then one of
// three forms.
struct ST_TAC {
  // Kept as two octets with the high one first, so octets 0x12 0x34 are code 0x1234. Byte members
  // also keep the structure at two bytes, so an array of it has no gaps.
  u8 aucTac[2];
};
struct ST_TRACKING_AREA_ELEMENTS_INFO_STRCUT {
  u8 b4MccDigit1 : 4;
  u8 b4MccDigit2 : 4;
  u8 b4MccDigit3 : 4;
  u8 b4MncDigit3 : 4;
  u8 b4MncDigit1 : 4;
  u8 b4MncDigit2 : 4;
  ST_TAC Tac;
};
// Type 0: the PLMN is given once and applies to each code in aTac, so the codes may be unrelated
// to one another.
struct ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST_SEQ1 {  // one PLMN, up to 16 TACs
  u8 b4MccDigit1 : 4;
  u8 b4MccDigit2 : 4;
  u8 b4MccDigit3 : 4;
  u8 b4MncDigit3 : 4;
  u8 b4MncDigit1 : 4;
  u8 b4MncDigit2 : 4;
  ST_TAC aTac[16];
};
struct ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST_SEQ3 {  // up to 16 TAIs
  ST_TRACKING_AREA_ELEMENTS_INFO_STRCUT aTrackingAreaElementsInfoStrcut[16];
};
struct ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST {
  // Holds the number of elements less one: 0 means one element and 15 means sixteen. Five bits can
  // express up to 31 while the arrays below have 16 places, so an index derived from it has to be
  // bounded.
  u8 b5NumOfElements : 5;
  u8 b2TypeOfList : 2;
  u8 b1Spare : 1;
  union {
    ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST_SEQ1 TypeOfListIs000;
    // Type 1 gives just the first identity, and the rest follow by counting up its code. With code
    // 0x0100 and b5NumOfElements 2 the list means 0x0100, 0x0101 and 0x0102.
    ST_TRACKING_AREA_ELEMENTS_INFO_STRCUT TypeOfListIs001;
    // Type 2 repeats the PLMN in each element, so take the digits from the same element as the
    // code, not from the first.
    ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST_SEQ3 TypeOfListIs010;
  };
};
// Each partial list takes a fixed 81 bytes here, a type octet and up to 16 identities of five
// octets. In the message a partial list is just as long as its elements need, so the second one
// has to be located by walking the first.
struct ST_TRACKING_AREA_IDENTITY_LIST_LV {
  u8 ucListTypeNum;
  ST_PARTIAL_TRACKING_AREA_IDENTITY_LIST aPartialTrackingAreaIdentityList[16];
};
struct ST_TRACKING_AREA_IDENTITY_LIST_IE {
  u8 ucIei;
  ST_TRACKING_AREA_IDENTITY_LIST_LV TaiListLV;
};

// ---- Protocol configuration options (TS 24.008 10.5.6.3, TS 24.301 9.9.4.26) -------------

inline constexpr int kPcoEntries = 83;

// The contents are not stored in line: the pointer refers to ucLen octets elsewhere. An entry
// needs at least three octets in the message, two of identifier and one of length, so 83 entries
// account for 249 octets.
struct ST_PROTOCOL_ID {
  u8 aucProtocolId[2];
  u8 ucLen;
  u8* pProtocolIdContents;
};
// Member for member the same layout as ST_PROTOCOL_ID. The identifier's high octet comes first, so
// octets 0x00 0x0D are container 13.
struct ST_CONTAINER_ID {
  u8 aucContainerId[2];
  u8 ucLen;
  u8* pContainerIdContents;
};

// Protocol entries and container entries have separate arrays, so the order in which the two kinds
// were mixed in the message is not kept. There is no count member for either array.
struct ST_PROT_CFG_OPTIONS_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b3CfgProtocol : 3;
  u8 b4Spare : 4;
  u8 b1Ext : 1;
  ST_PROTOCOL_ID pProtocoId[kPcoEntries];
  ST_CONTAINER_ID pContainerId[kPcoEntries];
};

// Differs from ST_PROT_CFG_OPTIONS_IE in its 16-bit length, which starts at offset 2 after a
// padding byte and moves the configuration octet to offset 4. The two types cannot be cast to each
// other even though their arrays match.
struct ST_EXTENDED_PROT_CFG_OPTIONS_IE {
  u8 ucIei;
  u16 usLen;
  u8 b3CfgProtocol : 3;
  u8 b4Spare : 4;
  u8 b1Ext : 1;
  ST_PROTOCOL_ID pProtocoId[kPcoEntries];
  ST_CONTAINER_ID pContainerId[kPcoEntries];
};

// ---- Traffic flow template (TS 24.008 10.5.6.12) -------------------------------------------

inline constexpr int kTftFilters = 15;
// A parameter takes at least two octets, identifier and length, so 127 of them need 254, the most
// that a one-octet element length can cover.
inline constexpr int kTftParameters = 127;
// This operation code selects the identifier-only form in the union below; with it, reading
// entries as full filters would take identifiers for lengths and pointers.
inline constexpr int kTftOpDeletePacketFilters = 5;

// An octet 0x31 gives filter identifier 1 and direction 3, both ways. Filters are tried in order
// of precedence value, the lowest first, and not in the order in which they are listed.
struct ST_PACKET_FILTER_LIST_STRUCT_TYPE2 {
  u8 b4PacketFilterIdentifier : 4;
  u8 b2PacketFilterDirection : 2;
  u8 b2Spare : 2;
  u8 ucPacketFilterEvaluationPrecedence;
  u8 ucLen;
  u8* pucPacketFilterContents;
};
// Deleting a filter needs its identifier and nothing else, so an entry is one octet.
struct ST_TRAF_FLOW_TEMPLATE_IE_SEQ4 {
  u8 b4PacketFilterIdentifier : 4;
  u8 b4Spare : 4;
};
// The first three members have one element type and so read the same memory alike; creating,
// adding and replacing can share code. The delete form has one-byte elements, so its entry 3 is at
// byte 3, while a full filter's entry 3 is at byte 48 with 8-byte pointers.
union ST_TRAF_FLOW_TEMPLATE_IE_TFTOC {
  ST_PACKET_FILTER_LIST_STRUCT_TYPE2 CreateNewTft[kTftFilters];
  ST_PACKET_FILTER_LIST_STRUCT_TYPE2 AddPacketFiltersToExistingTft[kTftFilters];
  ST_PACKET_FILTER_LIST_STRUCT_TYPE2 ReplacePacketFiltersInExistingTft[kTftFilters];
  ST_TRAF_FLOW_TEMPLATE_IE_SEQ4 DeletePacketFiltersFromExistingTft[kTftFilters];
};
struct ST_TFT_PARAMETER {
  u8 ucParameterId;
  u8 ucLen;
  u8* pucParameterContents;
};
// The second octet carries the count, a flag and the operation: 0x22 gives two filters, b1EBit 0
// and operation code 1. b1EBit set means that a parameter list follows the filters.
struct ST_TRAF_FLOW_TEMPLATE_IE_M {
  u8 ucLen;
  u8 b4NumberOfPacketFilter : 4;
  u8 b1EBit : 1;
  u8 b3TftOperationCode : 3;
  // Holds the packet filters, whatever its name suggests; b3TftOperationCode picks the member and
  // b4NumberOfPacketFilter says how many entries count.
  ST_TRAF_FLOW_TEMPLATE_IE_TFTOC MsgHeader;
  ST_TFT_PARAMETER aParametersList[kTftParameters];
};
// The tagged form for messages in which the template is optional. The nested part contains
// pointers and is aligned to them, so padding separates ucIei from its length.
struct ST_TRAF_FLOW_TEMPLATE_IE_O {
  u8 ucIei;
  ST_TRAF_FLOW_TEMPLATE_IE_M TrafFlowAggregate;
};

// ---- ESM information elements -------------------------------------------------------------

struct ST_EPS_QUAL_OF_SERVICE_IE_M {
  // Says how far the element goes: 1 is the QCI alone, 5 adds the four basic rates, 9 the first
  // extension and 13 the second. Rates past that length were not in the message.
  u8 ucLen;
  u8 ucQci;
  // Uplink comes before downlink here, the opposite of the order in
  // ST_APN_AGGREGATE_MAX_BIT_RATE_IE. The octets are codes, not rates in kilobits.
  u8 ucMaxBitRateForUl;
  u8 ucMaxBitRateForDl;
  u8 ucGuaranteedBitRateForUl;
  u8 ucGuaranteedBitRateForDl;
  // An extended octet of 0 means that the basic octet above stands; a nonzero one takes its place,
  // so both are needed to find the rate.
  u8 ucMaxBitRateForUl_extended;
  u8 ucMaxBitRateForDl_extended;
  u8 ucGuaranteedBitRateForUl_extended;
  u8 ucGuaranteedBitRateForDl_extended;
  u8 ucMaxBitRateForUl_extended2;
  u8 ucMaxBitRateForDl_extended2;
  u8 ucGuaranteedBitRateForUl_extended2;
  u8 ucGuaranteedBitRateForDl_extended2;
};
struct ST_EPS_QUAL_OF_SERVICE_IE_O {
  u8 ucIei;
  ST_EPS_QUAL_OF_SERVICE_IE_M RequiredTrafFlowQoSM;
};
// The name is a series of labels, each led by its own length, with no dots and no terminating
// zero. "internet" is stored as nine octets, the first being 8, and ucLen is 9.
struct ST_ACS_POINT_NAME_IE_MLV {
  u8 ucLen;
  u8 aucAcsPointNameValue[100];
};
struct ST_ACS_POINT_NAME_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucAcsPointNameValue[100];
};
struct ST_PDN_ADDRESS_IE_SEQ1 {
  u8 aucPdnAddressIeInt5[4];
};
// Eight octets are the interface identifier, the lower half of an IPv6 address. The prefix is not
// part of this element, so this cannot be shown as a full address.
struct ST_PDN_ADDRESS_IE_SEQ2 {
  u8 aucPdnAddressIeInt6[8];
};
// The interface identifier comes first and the four IPv4 octets last, at index 8. The IPv4 member
// of the union covers the first four octets, so it does not give the IPv4 address of a dual-stack
// bearer.
struct ST_PDN_ADDRESS_IE_SEQ3 {
  u8 aucPdnAddressIeInt6[12];
};
union ST_PDN_ADDRESS_IE_CHO {  // by the PDN type: 1 IPv4, 2 IPv6, 3 IPv4v6
  ST_PDN_ADDRESS_IE_SEQ1 IPv4;
  ST_PDN_ADDRESS_IE_SEQ2 IPv6;
  ST_PDN_ADDRESS_IE_SEQ3 IPv4v6;
};
// ucLen counts the type octet, which gives 5 for IPv4, 9 for IPv6 and 13 for IPv4v6.
struct ST_PDN_ADDRESS_IE {
  u8 ucLen;
  u8 b3PdnType : 3;
  u8 b5Spare : 5;
  ST_PDN_ADDRESS_IE_CHO PdnAddressInfo;
};
// Quality of service of TS 24.008 10.5.6.5.
struct ST_QUAL_OF_SERVICE_IE {
  u8 ucIei;
  u8 ucLen;
  // Each octet from here on lists its lowest bits first. An octet 0x23 gives reliability class 3
  // and delay class 4.
  u8 b3ReliabilityClass : 3, b3DelayClass : 3, b2Spare : 2;
  u8 b3PrecedenceClass : 3, b1Spare : 1, b4PeakThroughput : 4;
  u8 b5MeanThroughput : 5, b3Spare : 3;
  u8 b3DelivOfErroneousSdUs : 3, b2DelivOrder : 2, b3TrafClass : 3;
  u8 ucMaxSduSize;
  u8 ucMaxBitRateForUl;
  u8 ucMaxBitRateForDl;
  u8 b4SduErrRatio : 4, b4ResidualBer : 4;
  u8 b2TrafHandlPriority : 2, b6TransfDelay : 6;
  u8 ucGuaranteedBitRateForUl;
  u8 ucGuaranteedBitRateForDl;
  u8 b4SourceStatisticsDescriptor : 4, b1SignalInd : 1, b3Spare1 : 3;
  // The extensions run downlink first, maximum then guaranteed, and then uplink. The basic octets
  // above run uplink first, so pairing basic and extended rates by position would cross the
  // directions.
  u8 ucMaxBitRateForDlExtended;
  u8 ucGuaranteedBitRateForDlExtended;
  u8 ucMaxBitRateForUlExtended;
  u8 ucGuaranteedBitRateForUlExtended;
  u8 ucMaxBitRateForDlExtended2;
  u8 ucGuaranteedBitRateForDlExtended2;
  u8 ucMaxBitRateForUlExtended2;
  u8 ucGuaranteedBitRateForUlExtended2;
};
// Downlink comes first in each pair. ucLen is 2 for the basic rates, 4 with the first extension
// and 6 with the second.
struct ST_APN_AGGREGATE_MAX_BIT_RATE_IE {
  u8 ucIei;
  u8 ucLen;
  u8 ucApnAmbrForDl;
  u8 ucApnAmbrForUl;
  u8 ucApnAmbrForDl_extended;
  u8 ucApnAmbrForUl_extended;
  u8 ucApnAmbrForDl_extended2;
  u8 ucApnAmbrForUl_extended2;
};
// One bit for each header compression profile, with the profile number in the member's name. An
// octet 0x06 selects profiles 0x0003 and 0x0004.
struct ST_HEAD_COMPRESSION_CFG_IE_P0X {
  u8 b1P0x0002 : 1, b1P0x0003 : 1, b1P0x0004 : 1, b1P0x0006 : 1, b1P0x0102 : 1, b1P0x0103 : 1,
      b1P0x0104 : 1, b1Spare : 1;
};
// ucLen 3 covers the profiles and the two octets of the largest context identifier. Beyond that
// come a type octet and its container, so the container has ucLen - 4 octets, at most 251, which
// is the size of the array.
struct ST_HEAD_COMPRESSION_CFG_IE {
  u8 ucIei;
  u8 ucLen;
  ST_HEAD_COMPRESSION_CFG_IE_P0X P0X;
  u8 aucMaxCid[2];
  u8 ucAddHeadCompressionCtxtSetupParamType;
  u8 aucAddHeadCompressionCtxtSetupParamContainer[251];
};
// The rate control value is one host-order number made from its two octets, first octet high.
struct ST_SERV_PLMN_RATE_CONTROL_IE {
  u8 ucIei;
  u8 ucLen;
  // Octets 0x01 0x2C become 300. As the value is in host order, a flat copy of the element would
  // leave the octets swapped on a little-endian host.
  u16 usNotificationIndValue;
};
struct ST_RE_ATTEMPT_IND_IE {
  u8 ucIei;
  u8 ucLen;
  u8 b1Ratc : 1;
  u8 b1Eplmnc : 1;
  u8 b6Spare : 6;
};  // The indicator's length and value octets sit in the members the trees label ucIei and ucLen.
struct ST_NOTIFICATION_IND_IE_LV {
  u8 ucIei;
  u8 ucLen;
};

// ---- Supplementary services (TS 24.080) -----------------------------------------------------

struct ST_COMPONENT_ID {
  // Tag, length and one octet of value, as BER encodes a small integer: octets 0x02 0x01 0x05 are
  // identifier 5. The structure has a place for one value octet.
  u8 ucComponentIdTag;
  u8 ucComponentIdLen;
  u8 ucComponentId;
};
// Just the tag and length that open the sequence in a return result. The operation code and
// parameters inside it are members of the enclosing component.
struct ST_SEQUENCE {
  u8 ucSequenceTag;
  u8 ucSequenceLen;
};
struct ST_RPOBLEM_CODE {
  u8 ucProblemCodeTag;
  u8 ucProblemCodeLen;
  u8 ucProblemCode;
};
// LinkedId is optional in the message, so its tag tells whether it was there. The operation code
// and parameters are held by pointer, each with its own length; the three length and tag octets
// sit before both pointers to limit padding.
struct ST_INVOKE_COMPONENT_IE_SEQ1 {
  u8 ucComponentTypeTag;
  u8 ucComponentLen;
  ST_COMPONENT_ID InvokeId;
  ST_COMPONENT_ID LinkedId;
  u8 ucOperationCodeTag;
  u8 ucOperationCodeLen;
  u8 ucParametersLen;
  u8* pucOperationCode;
  u8* pucParameters;
};
struct ST_RETURN_RLT_COMPONENT_IE_SEQ2 {
  u8 ucComponentTypeTag;
  u8 ucComponentLen;
  ST_COMPONENT_ID InvokeId;
  ST_SEQUENCE Sequence;
  u8 ucOperationCodeTag;
  u8 ucOperationCodeLen;
  u8 ucParametersLen;
  u8* pucOperationCode;
  u8* pucParameters;
};
// A return error has an error code where the others have an operation code. ucOperationCodeLen is
// here the length of what pucErrorCode refers to.
struct ST_RETURN_ERROR_COMPONENT_IE_SEQ3 {
  u8 ucComponentTypeTag;
  u8 ucComponentLen;
  ST_COMPONENT_ID InvokeId;
  u8 ucErrorCodeTag;
  u8 ucOperationCodeLen;
  u8 ucParametersLen;
  u8* pucErrorCode;
  u8* pucParameters;
};
// A reject component as it stands (the record keeps up to 20 of its octets).
struct ST_REJECT_COMPONENT_IE_SEQ4 {
  // This form has no pointers: eight octets, each at its place in the message. The limit of 20
  // octets matches the size of the union below with 4-byte pointers, which the invoke form sets.
  u8 ucComponentTypeTag;
  u8 ucComponentLen;
  ST_COMPONENT_ID InvokeId;
  ST_RPOBLEM_CODE ProblemCode;
};
// Each form starts with the component type tag, so read it through any member and then choose:
// 0xA1 invoke, 0xA2 return result, 0xA3 return error, 0xA4 reject. Using the wrong form would
// treat plain octets as pointers.
union ST_COMPONENT_IE_CHO {
  ST_INVOKE_COMPONENT_IE_SEQ1 InvokeComponent;
  ST_RETURN_RLT_COMPONENT_IE_SEQ2 ReturnRltComponent;
  ST_RETURN_ERROR_COMPONENT_IE_SEQ3 ReturnErrorComponent;
  ST_REJECT_COMPONENT_IE_SEQ4 RejectComponent;
};

// After decoding, ucLen holds the number of components, not the IE's length.
struct ST_FACILITY_LV {
  // Bounds an index into pComponent. It cannot be used to find what follows the facility in the
  // message; REGISTER's decoder reads the original length octet again for that.
  u8 ucLen;
  ST_COMPONENT_IE_CHO* pComponent;
};
struct ST_FACILITY_TLV {
  u8 ucIei;
  ST_FACILITY_LV FacilityLv;
};
// Cause of TS 24.008 10.5.4.11, octet for octet from its identifier on.
struct ST_CAUSE_TLV {
  // All members are octets, so the structure has no padding and is 32 bytes long: two for
  // identifier and length, three fixed value octets and 27 of diagnostics.
  u8 ucIei;
  u8 ucLen;
  u8 b4Location : 4, b1Spare : 1, b2CodingStandard : 2, b1Ext1 : 1;
  u8 b7Recommendation : 7, b1Ext2 : 1;
  u8 b7CauseValue : 7, b1Ext3 : 1;
  u8 aucDiagnostic[27];
};
struct ST_SS_VERSION_TLV {
  u8 ucIei;
  u8 ucLen;
  u8 ucSSVersionInfo;
};

// ---- EMM messages ------------------------------------------------------------------------

// The header and the EMM cause.
struct ST_LTE_TRACKING_AREA_UPDATE_REJECT_SUB_V {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 ucEmmCause;
};
using ST_LTE_SERV_REJECT_SUB_V = ST_LTE_TRACKING_AREA_UPDATE_REJECT_SUB_V;

// Octet 2 holds two values: 0x71 gives attach type 1 and key set identifier 7, which means that
// the UE has no key.
struct ST_LTE_ATTACH_REQ_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b3EpsAttachType : 3;
  u8 b1Spare : 1;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
};
// Mandatory parts come first without identifiers, then the optional ones with them. The mobile
// identity, capability and container vary in length in the message, so offsets in this structure
// say nothing about positions in the message beyond the first three octets.
struct ST_LTE_ATTACH_REQ {
  ST_LTE_ATTACH_REQ_MV AttachReqMV;
  ST_EPS_MOBILE_IDENTITY_LV EpsMobileIdentity;
  ST_UE_NW_CAPAB_IE_LV UeNetworkCapability;
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer;
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV AddGuti;
  ST_TRACKING_AREA_IDENTITY_IE LastVisitedRegisteredTai;
  ST_ADD_UPDATE_TYPE_IE AddUpdateType;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
  ST_GUTI_TYPE_IE OldGutiType;
  ST_MS_NW_FEATURE_SUPPT_IE MsNwFeatureSuppt;
  ST_GPRS_TIMER2_IE T3324Value;
  ST_GPRS_TIMER3_IE T3412ExtendedValue;
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams;
};

struct ST_LTE_ATTACH_ACCEPT_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b4EpsAttachResult : 4;
  u8 b4Spare : 4;
  ST_GPRS_TIMER_IE_MV T3412value;
};
// TaiList is mandatory here and has no identifier; in TRACKING AREA UPDATE ACCEPT the same list is
// optional and tagged. The same holds for the timer T3412 in the sub-structure above.
struct ST_LTE_ATTACH_ACCEPT {
  ST_LTE_ATTACH_ACCEPT_SUB_MV ATttachaMsgSubMV;
  ST_TRACKING_AREA_IDENTITY_LIST_LV TaiList;
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer;
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV Guti;
  ST_MOBILE_ID_IE MsIdentity;
  ST_EMM_CAUSE_IE EmmCause;
  ST_GPRS_TIMER_IE T3402Value;
  ST_GPRS_TIMER_IE T3423Value;
  ST_PLMN_LIST_IE EquivalentPLmNs;
  ST_EPS_NW_FEATURE_SUPPT_IE_OCT3 EpsNwFeatureSuppt;
  ST_ADD_UPDATE_RESULT_IE AddUpdateResult;
  ST_GPRS_TIMER3_IE T3412ExtendedValue;
  ST_GPRS_TIMER2_IE T3324Value;
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams;
  ST_DCN_ID_IE DCNID;
  ST_SMS_SERVICES_STATUS_IE SMSServicesStatus;
  ST_NON3GPP_NW_PROVIDED_POLICIES_IE Non3GPPAccessProvEmerNumPolicy;
  ST_GPRS_TIMER2_IE T3448Value;
};

struct ST_LTE_ATTACH_COMPLETE {
  ST_LTE_MSG_HEADER AttachCompleteMsgSubMV;
  ST_ESM_MESSAGE_CONTAINER_LVE EsmMsgContainer;
};

struct ST_LTE_ATTACH_REJECT_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 ucEmmCause;
};
struct ST_LTE_ATTACH_REJECT {
  ST_LTE_ATTACH_REJECT_SUB_MV ATttachrMsgSubMV;
  ST_ESM_MESSAGE_CONTAINER_IE EsmMsgContainer;
  ST_GPRS_TIMER2_IE T3346Value;
  ST_GPRS_TIMER2_IE T3402Value;
  ST_LTE_EXTENDED_EMM_CAUSE_IE ExtendedEmmCause;
};

// Detach from the network side: the low half of octet 2 is one four-bit type and the upper half is
// spare.
struct ST_LTE_DETACH_REQUEST_TER_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b4DetachType : 4;
  u8 b4SpareHalfOct : 4;
};
struct ST_LTE_DETACH_REQUEST_TER {
  ST_LTE_DETACH_REQUEST_TER_SUB_MV DetachReqTerMsgSubMV;
  ST_EMM_CAUSE_IE EmmCause;
};

// Detach from the UE side: the same octet has a three-bit type, the switch-off flag and the key
// set. An octet 0x79 gives type 1, b1SwitchOff 1 and key set 7. Both directions share a message
// type, so the direction has to pick the structure.
struct ST_LTE_DETACH_REQUEST_ORI_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b3DetachType : 3;
  u8 b1SwitchOff : 1;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
};
struct ST_LTE_DETACH_REQUEST_ORI {
  ST_LTE_DETACH_REQUEST_ORI_SUB_MV DetachReqOriMsgSubMV;
  ST_EPS_MOBILE_IDENTITY_LV EpsMobileIdentity;
};

// The messages that are their header alone.
struct ST_LTE_DETACH_ACCEPT_TER {
  // The aliases below are this very type, not copies of it, so functions cannot be overloaded on
  // them and a member added here appears in each of those messages.
  ST_LTE_MSG_HEADER MsgHeader;
};
using ST_LTE_DETACH_ACCEPT_ORI = ST_LTE_DETACH_ACCEPT_TER;
using ST_LTE_TAU_COMPLETE = ST_LTE_DETACH_ACCEPT_TER;
using ST_LTE_GUTI_REALLOCATION_COMPLETE = ST_LTE_DETACH_ACCEPT_TER;
using ST_LTE_AUTHENTICATION_REJECT = ST_LTE_DETACH_ACCEPT_TER;

// Serves the request and the accept. In the accept b3EpsUpdateType holds the result, and the
// active flag and key set fields lie over bits that carry no such meaning.
struct ST_LTE_TRACKING_AREA_UPDATE_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b3EpsUpdateType : 3;
  u8 b1ActFlag : 1;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
};
// The old GUTI is mandatory and uses the LV form, the additional one is optional and uses the TLV
// form, so the two members need separate handling.
struct ST_LTE_TRACKING_AREA_UPDATE_REQ {
  ST_LTE_TRACKING_AREA_UPDATE_SUB_MV TaurMsgSubMV;
  ST_LTE_EPS_MOBILE_ID_GUTI_LV OldGuti;
  ST_NAS_KEY_SET_IDENTIFIER_IE NonCurrtNativeNasKeySetIdentifier;
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV AddGuti;
  ST_NONCE_IE NonceMme;
  ST_UE_NW_CAPAB_IE UeNwCapab;
  ST_TRACKING_AREA_IDENTITY_IE LastVisitedRegisteredTai;
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta;
  ST_LOCAT_AREA_IDENTIFICATION_IE OldLocationAreaIdentification;
  ST_ADD_UPDATE_TYPE_IE AddUpdateType;
  ST_GUTI_TYPE_IE OldGutiType;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
  ST_MS_NW_FEATURE_SUPPT_IE MsNwFeatureSuppt;
  ST_GPRS_TIMER2_IE T3324Value;
  ST_GPRS_TIMER3_IE T3412ExtendedValue;
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams;
};

struct ST_LTE_TRACKING_AREA_UPDATE_ACCEPT {
  ST_LTE_TRACKING_AREA_UPDATE_SUB_MV TauaMsgSubMV;  // octet 3: the EPS update result
  ST_GPRS_TIMER_IE T3412Value;
  ST_LTE_EPS_MOBILE_ID_GUTI_TLV Guti;
  ST_TRACKING_AREA_IDENTITY_LIST_IE TaiList;
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta;
  ST_MOBILE_ID_IE MsIdentity;
  ST_EMM_CAUSE_IE EmmCause;
  ST_GPRS_TIMER_IE T3402Value;
  ST_GPRS_TIMER_IE T3423Value;
  ST_PLMN_LIST_IE EquivalentPlmNs;
  ST_EPS_NW_FEATURE_SUPPT_IE_OCT3 EpsNwFeatureSuppt;
  ST_ADD_UPDATE_RESULT_IE AddUpdateResult;
  ST_GPRS_TIMER3_IE T3412ExtendedValue;
  ST_GPRS_TIMER2_IE T3324Value;
  ST_EXTENDED_DRX_PARAMS_IE ExtendedDrxParams;
  ST_HEAD_COMPRESSION_CFG_STA_IE HeadCompressionCfgSta;
  ST_DCN_ID_IE DCNID;
  ST_SMS_SERVICES_STATUS_IE SMSServicesStatus;
  ST_NON3GPP_NW_PROVIDED_POLICIES_IE Non3GPPAccessProvEmerNumPolicy;
  ST_GPRS_TIMER2_IE T3448Value;
};

struct ST_LTE_TRACKING_AREA_UPDATE_REJECT {
  ST_LTE_TRACKING_AREA_UPDATE_REJECT_SUB_V TaurejectMsgSubMV;
  ST_GPRS_TIMER2_IE T3346Value;
  ST_EXTENDED_EMM_CAUSE_IE ExtendedEmmCause;
};

// The service type takes the full low half of octet 2. CONTROL PLANE SERVICE REQUEST below splits
// that half into three bits of type and an active flag.
struct ST_LTE_EXTENDED_SERVICE_REQ_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b4ServiceType : 4;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
};
struct ST_LTE_EXTENDED_SERVICE_REQ {
  ST_LTE_EXTENDED_SERVICE_REQ_MV ExtServiceReqMV;
  ST_MOBILE_ID_LV MTmsi;
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
};

struct ST_LTE_CTRL_PLANE_SERV_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b4ServiceType : 3;  // three bits: the control plane service type (TS 24.301 9.9.3.47)
  u8 b1Activeflag : 1;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
};
struct ST_LTE_CTRL_PLANE_SERV_REQ {
  ST_LTE_CTRL_PLANE_SERV_SUB_MV CtrlPlaneServSubMV;
  ST_ESM_MSG_CONTAINER_IE EsmMsgContainer;
  ST_NAS_MSG_CONTAINER_IE NasMsgContainer;
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
};

// T3442Value has no length octet and is two octets long, while the other two timers have one and
// are three.
struct ST_LTE_SERV_REJECT {
  ST_LTE_SERV_REJECT_SUB_V SjIeTypeMsgSubMV;
  ST_GPRS_TIMER_IE T3442Value;
  ST_GPRS_TIMER2_IE T3346Value;
  ST_GPRS_TIMER2_IE T3448Value;
};

struct ST_LTE_SERV_ACCEPT_SUB_V {
  ST_LTE_MSG_HEADER MsgHeader;
};
struct ST_LTE_SERV_ACCEPT {
  ST_LTE_SERV_ACCEPT_SUB_V BcsMsgSubMV;
  ST_EPS_BEARER_CONTEXT_STA_IE EpsBearerContextSta;
  ST_GPRS_TIMER2_IE T3448Value;
};

struct ST_LTE_GUTI_REALLOCATION_COMMAND_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
};
struct ST_LTE_GUTI_REALLOCATION_COMMAND {
  ST_LTE_GUTI_REALLOCATION_COMMAND_SUB_MV GutiRealloComdSubMV;
  ST_LTE_EPS_MOBILE_ID_GUTI_LV Guti;
  ST_TRACKING_AREA_IDENTITY_LIST_IE TaiList;
  ST_DCN_ID_IE DCNID;
};

// The random challenge has a fixed 16 octets and no length, so it belongs to the flat part; the
// token after it starts with a length octet at octet 19.
struct ST_LTE_AUTHENTICATION_REQUEST_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
  u8 b4SpareHalfOct : 4;
  u8 aucRandValue[16];
};
// The 16 octets of the token split into sequence number, management field and code: 6 + 2 + 8. The
// top bit of ucMsbAmf is the separation bit, which is set for EPS authentication.
struct ST_AUTH_PARAMETER_AUTN_IE {
  u8 ucLen;
  u8 aucSqnXorAk[6];
  u8 ucMsbAmf;
  u8 ucLsbAmf;
  u8 aucMac[8];
};
struct ST_LTE_AUTHENTICATION_REQUEST {
  ST_LTE_AUTHENTICATION_REQUEST_SUB_MV AuthenticationrMsgSubMV;
  ST_AUTH_PARAMETER_AUTN_IE AuthParameterAutn;
};

// The response may be from 4 to 16 octets long, so show ucLen octets and not the whole array.
struct ST_LTE_AUTHENTICATION_RESPONSE_PARA_LV {
  u8 ucLen;
  u8 aucRes[16];
};
struct ST_LTE_AUTHENTICATION_RESPONSE {
  ST_LTE_MSG_HEADER AuthenResponMsgSubMV;
  ST_LTE_AUTHENTICATION_RESPONSE_PARA_LV AuthResponseParameter;
};

struct ST_LTE_IDENTITY_REQUEST {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 b3TypeOfIdentity : 3;
  u8 b5Spare : 5;
};

struct ST_LTE_ID_RESPONSE {
  ST_LTE_MSG_HEADER IdentResponMsgSubMV;
  ST_MOBILE_ID_LV MobileIdentity;
};

struct ST_AUTH_FAIL_IE_MV {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 ucEmmCause;
};
// The 14 octets go with a synchronisation failure; with another cause the parameter is absent, so
// check the cause or identifier before showing it.
struct ST_AUTH_FAIL_PARAMETER_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucAuthFailPara[14];
};
struct ST_AUTH_FAIL_IE {
  ST_AUTH_FAIL_IE_MV AuthFailMV;
  ST_AUTH_FAIL_PARAMETER_IE AuthFailParameter;
};

// Integrity is in the low half and ciphering in the upper half: an octet 0x12 means integrity
// algorithm 2 with ciphering algorithm 1.
struct ST_NAS_SECUR_ALGORITHMS_IE {
  u8 b3TypeOfIntegProtectionAlgor : 3;
  u8 b1Spare : 1;
  u8 b3TypeOfCipherAlgor : 3;
  u8 b1Spare1 : 1;
};
struct ST_LTE_SECUR_MODE_COMMAND_SUB_V {
  ST_LTE_MSG_HEADER MsgHeader;
  ST_NAS_SECUR_ALGORITHMS_IE SlectedNasSecurAlgorithms;
  u8 b3NasKeySetIdentifier : 3;
  u8 b1Tsc : 1;
  u8 b4SpareHalfOct : 4;
};
struct ST_HASH_MME_IE {
  u8 ucIei;
  u8 ucLen;
  u8 aucHashMme[8];
};
struct ST_LTE_SECUR_MODE_COMMAND {
  ST_LTE_SECUR_MODE_COMMAND_SUB_V SmcIeTypeV;
  ST_UE_SECUR_CAPAB_IE ReplayedUeSecurCapabilities;
  ST_IMEISV_REQ_IE ImeisvReq;
  ST_NONCE_IE ReplayedNonceUe;
  ST_NONCE_IE NonceMme;
  ST_HASH_MME_IE HashMme;
};

struct ST_LTE_MSG_SECUR_MODE_CMPL {
  ST_LTE_MSG_HEADER SecModeCmplMsgSubMV;
  ST_MOBILE_ID_IE Imeisv;
  ST_REPLAYED_NAS_MESSAGE_CONTAINER_IE ReplayedNasMesgContainer;  // never filled
};

// SECURITY MODE REJECT and EMM STATUS: the header and the EMM cause, in a member the trees
// name b3TypeOfIdentity.
struct ST_LTE_SECURITY_MODE_REJECT {
  ST_LTE_MSG_HEADER MsgHeader;
  // A whole octet despite its prefix. Cutting it down to three bits would turn cause 24 into 0.
  u8 b3TypeOfIdentity;
};
using ST_LTE_EMM_STATUS = ST_LTE_SECURITY_MODE_REJECT;

struct ST_LTE_EMM_INFORMATION_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
};
struct ST_LTE_EMM_INFORMATION {
  ST_LTE_EMM_INFORMATION_SUB_MV EmmInformationSubMV;
  ST_NW_NAME_IE FullNameForNetwork;
  ST_NW_NAME_IE ShortNameForNetwork;
  ST_TIMER_ZONE_IE TimeZone;
  ST_TIME_ZONE_AND_TIME_IE UniversalTimeAndLocalTimeZone;
  ST_DAYLIGHT_SAVING_TIME_IE NetworkDaylightSavingTime;
};

using ST_LTE_DOWNLINK_NAS_TRANSPORT_SUB_MV = ST_LTE_MSG_HEADER;
struct ST_LTE_DOWNLINK_NAS_TRANSPORT {
  ST_LTE_DOWNLINK_NAS_TRANSPORT_SUB_MV DownlinkNasTransportSubMV;
  ST_NAS_MSG_CONTAINER_IE_MLV NasMsgContainer;
};
struct ST_LTE_UL_NAS_TRANSP_SUB_MV {
  ST_LTE_MSG_HEADER MsgHeader;
};
struct ST_LTE_UL_NAS_TRANSP {
  ST_LTE_UL_NAS_TRANSP_SUB_MV UlNasTranspSubMV;
  ST_NAS_MSG_CONTAINER_IE_MLV NasMsgContainer;
};

// The header and the generic message container type (octet 3).
struct ST_LTE_DL_GENERIC_NAS_TRANSP_SUB_V {
  ST_LTE_MSG_HEADER MsgHeader;
  u8 ucGenericMsgContainerType;
};
using ST_LTE_UL_GENERIC_NAS_TRANSP_SUB_MV = ST_LTE_DL_GENERIC_NAS_TRANSP_SUB_V;
struct ST_LTE_DL_GENERIC_NAS_TRANSP {
  ST_LTE_DL_GENERIC_NAS_TRANSP_SUB_V DgntMsgSubMV;
  ST_GENERIC_MSG_CONTAINER_IE GenericMsgContainer;
  ST_ADDITIONAL_INFO_IE AddInfo;
};
struct ST_LTE_UL_GENERIC_NAS_TRANSP {
  ST_LTE_UL_GENERIC_NAS_TRANSP_SUB_MV UlGenNasTranspSubMV;
  ST_GENERIC_MSG_CONTAINER_IE GenericMsgContainer;
  ST_ADDITIONAL_INFO_IE AddInfo;
};

// Six octets of security header and then the inner message by pointer, which may still be
// ciphered, depending on b4SecurHeadType. A message of 40 octets gives n 34. The 32-bit n is
// aligned to offset 8, so the members after ucSeqNum no longer match message positions.
struct ST_LTE_SECUR_PROTECTED_NAS_MSG {
  u8 b4ProtDiscriminator : 4;
  u8 b4SecurHeadType : 4;
  u8 aucMsgAuthenticationCode[4];
  u8 ucSeqNum;
  u32 n;  // octets after the 6-octet security header
  u8* pucNasMsg;
};

struct ST_LTE_SHORT_MAC_V {
  u8 ucShortMacValue;
  u8 ucShortMacValueContinued;
};
// Four octets with no message type: the security header type alone identifies the message. In
// octet 1 a value 0x45 gives key set 2 and sequence number 5, the latter being just the low five
// bits of the count.
struct ST_LTE_SERVICE_REQ {
  u8 b4ProtDiscriminator : 4;
  u8 b4SecurHeadType : 4;
  u8 b5KsiAndSequenceNum : 5;
  u8 b3KSI : 3;
  ST_LTE_SHORT_MAC_V MessageAuthenticationCode;
};

// ---- ESM messages ------------------------------------------------------------------------

// Sub-structures of octets 1-3 or 1-4: the bearer header, with the ESM cause or the linked
// EPS bearer identity.
struct ST_LTE_ESM_HEADER_SUB_MV {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
};
struct ST_LTE_ESM_CAUSE_SUB_MV {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  u8 ucEsmCause;
};
// The linked bearer is the default bearer of the connection concerned and is separate from the
// identity in the header. It takes the low half of octet 3, so 0x05 is bearer 5.
struct ST_LTE_LINKED_BEARER_SUB_MV {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  u8 b4LinkedEpsBearerIdentity : 4;
  u8 b4SpareHalfOct : 4;
};
using ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ_SUB_MV = ST_LTE_ESM_HEADER_SUB_MV;
using ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV = ST_LTE_ESM_HEADER_SUB_MV;
using ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV = ST_LTE_ESM_HEADER_SUB_MV;
using ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV = ST_LTE_ESM_HEADER_SUB_MV;
using ST_LTE_ESM_DATA_TRANSP_SUB_MV = ST_LTE_ESM_HEADER_SUB_MV;
using ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT_SUB_MV = ST_LTE_ESM_CAUSE_SUB_MV;
using ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT_SUB_MV = ST_LTE_ESM_CAUSE_SUB_MV;
using ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT_SUB_V = ST_LTE_ESM_CAUSE_SUB_MV;
using ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ_SUB_V = ST_LTE_ESM_CAUSE_SUB_MV;
using ST_LTE_PDN_CONNECTIVITY_REJECT_MV = ST_LTE_ESM_CAUSE_SUB_MV;
using ST_LTE_PDN_DISCONNECT_REJECT_MV = ST_LTE_ESM_CAUSE_SUB_MV;
using ST_LTE_BEARER_RESOURCE_ALLOC_REJECT_SUB_V = ST_LTE_ESM_CAUSE_SUB_MV;
using ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT_SUB_V = ST_LTE_ESM_CAUSE_SUB_MV;
using ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ_SUB_V = ST_LTE_LINKED_BEARER_SUB_MV;
using ST_LTE_PDN_DISCONNECT_REQ_SUB_MV = ST_LTE_LINKED_BEARER_SUB_MV;
using ST_LTE_BEARER_RESOURCE_ALLOC_REQ_SUB_MV = ST_LTE_LINKED_BEARER_SUB_MV;
using ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ_SUB_MV = ST_LTE_LINKED_BEARER_SUB_MV;

// QoS, access point name and address are mandatory and start with their lengths; the members from
// NegotiatedQoS on are optional and start with identifiers. Each set of protocol options holds two
// arrays of 83 entries, which makes this structure several kilobytes long.
struct ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ {
  ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REQ_SUB_MV AdefauebcreqMsgSubMV;
  ST_EPS_QUAL_OF_SERVICE_IE_M EpsQoS;
  ST_ACS_POINT_NAME_IE_MLV AcsPointName;
  ST_PDN_ADDRESS_IE PdnAddress;
  ST_QUAL_OF_SERVICE_IE NegotiatedQoS;
  ST_APN_AGGREGATE_MAX_BIT_RATE_IE ApnAmbr;
  ST_ESM_CAUSE_IE EsmCause;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_WLAN_OFFLOAD_ACCEPTABILITY_IE WlanOffloadIndication;
  ST_HEAD_COMPRESSION_CFG_IE HeadCompressionCfg;
  ST_CTRL_PLANE_ONLY_INDICATION_IE CtrlPlaneOnlyIndication;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
  ST_SERV_PLMN_RATE_CONTROL_IE ServPlmnRateControl;
};

// Accepts, rejects and the PDN disconnect request: octets 1-3 or 1-4, then options that the
// decoder leaves empty.
struct ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT {
  ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV ActDefultEpsbeaConAccSubMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
struct ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT {
  ST_LTE_ACTIVATE_DEFAULT_EPS_BEARER_CONTEXT_REJECT_SUB_MV ActDefultEpsbeaConRejSubMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
struct ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT {
  ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV ActDdctEpsbeaConAccSubMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
struct ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT {
  ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REJECT_SUB_MV ActDdctEpsbeaConRejSubMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
struct ST_LTE_MODIFY_EPS_BEARER_CONTEXT_ACCEPT {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
struct ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT {
  ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REJECT_SUB_V MebcjejectMsgSuvMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
struct ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT {
  ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_ACCEPT_SUB_MV DeacEpsBeaConAccSubMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
struct ST_LTE_PDN_DISCONNECT_REQ {
  ST_LTE_PDN_DISCONNECT_REQ_SUB_MV PdnDisconnectReqSubMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

// The template and QoS are mandatory here, so they use the forms without identifier. MODIFY EPS
// BEARER CONTEXT REQUEST below takes the tagged _O forms, whose data lies one nested member
// deeper.
struct ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ {
  ST_LTE_ACTIVATE_DDCTD_EPS_BEARER_CONTEXT_REQ_SUB_V AddctdebcrMsgSubMV;
  ST_EPS_QUAL_OF_SERVICE_IE_M EpsQoS;
  ST_TRAF_FLOW_TEMPLATE_IE_M Tft;
  ST_QUAL_OF_SERVICE_IE NegotiatedQoS;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_WLAN_OFFLOAD_ACCEPTABILITY_IE WlanOffloadIndication;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_MODIFY_EPS_BEARER_CONTEXT_REQ {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  ST_EPS_QUAL_OF_SERVICE_IE_O NewEPSQoS;
  ST_TRAF_FLOW_TEMPLATE_IE_O Tft;
  ST_QUAL_OF_SERVICE_IE NewQoS;
  ST_APN_AGGREGATE_MAX_BIT_RATE_IE ApnAmbr;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_WLAN_OFFLOAD_ACCEPTABILITY_IE WlanOffloadIndication;
  ST_HEAD_COMPRESSION_CFG_IE HeadCompressionCfg;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ {
  ST_LTE_DEACTIVATE_EPS_BEARER_CONTEXT_REQ_SUB_V DebcrMsgSuvMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_GPRS_TIMER3_IE T3396Value;
  ST_WLAN_OFFLOAD_ACCEPTABILITY_IE WlanOffloadIndication;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

// PDN connectivity, bearer resource allocation and modification rejects share one layout.
struct ST_LTE_PDN_CONNECTIVITY_REJECT {
  ST_LTE_PDN_CONNECTIVITY_REJECT_MV PdnConnRejMv;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_GPRS_TIMER3_IE BackOffTimerValue;
  ST_RE_ATTEMPT_IND_IE ReAttemptInd;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
// A type of its own because the trees read the first member under a different name; keep its
// members in step with the connectivity and modification rejects.
struct ST_LTE_BEARER_RESOURCE_ALLOC_REJECT {
  ST_LTE_BEARER_RESOURCE_ALLOC_REJECT_SUB_V BrarMsgSubMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_GPRS_TIMER3_IE BackOffTimerValue;
  ST_RE_ATTEMPT_IND_IE ReAttemptInd;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};
struct ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT {
  ST_LTE_BEARER_RESOURCE_MODIFICATION_REJECT_SUB_V BrmrMsgSubMV;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_GPRS_TIMER3_IE BackOffTimerValue;
  ST_RE_ATTEMPT_IND_IE ReAttemptInd;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_PDN_DISCONNECT_REJECT {
  ST_LTE_PDN_DISCONNECT_REJECT_MV PdnDiscRejMv;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

// Octet 3 holds both types: 0x31 gives request type 1 and PDN type 3, IPv4v6.
struct ST_LTE_PDN_CONNECTIVITY_REQ_SUB_MV {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  u8 b3ReqType : 3;
  u8 b1Spare : 1;
  u8 b3PdnType : 3;
  u8 b1Spare1 : 1;
};
struct ST_LTE_PDN_CONNECTIVITY_REQ {
  ST_LTE_PDN_CONNECTIVITY_REQ_SUB_MV PdnConnectivityReqSubMV;
  ST_ESM_INFO_TRANSFER_FLAG_IE EsmInfoTransferFlag;
  ST_ACS_POINT_NAME_IE AcsPointName;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
  ST_HEAD_COMPRESSION_CFG_IE HeadCompressionCfg;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_BEARER_RESOURCE_ALLOC_REQ {
  ST_LTE_BEARER_RESOURCE_ALLOC_REQ_SUB_MV BearerResAllocReqSubMV;
  ST_TRAF_FLOW_TEMPLATE_IE_M TrafFlowAggregate;
  ST_EPS_QUAL_OF_SERVICE_IE_M RequiredTrafFlowQoSM;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

// Unlike in the allocation request, the required QoS is optional here and therefore tagged, while
// the traffic flow aggregate remains mandatory.
struct ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ {
  ST_LTE_BEARER_RESOURCE_MODIFICATION_REQ_SUB_MV BearerResModefiReqSubMV;
  ST_TRAF_FLOW_TEMPLATE_IE_M TrafFlowAggregate;
  ST_EPS_QUAL_OF_SERVICE_IE_O RequiredTrafFlowQoSO;
  ST_ESM_CAUSE_IE EsmCause;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_DEVICE_PROPERTIES_IE DeviceProperties;
  ST_HEAD_COMPRESSION_CFG_IE HeadCompressionCfg;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

// ESM INFORMATION REQUEST and ESM DUMMY MESSAGE: the header alone.
struct ST_LTE_ESM_INFO_REQ {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
};
using ST_LTE_ESM_DUMMY_MSG = ST_LTE_ESM_INFO_REQ;

struct ST_LTE_ESM_INFO_RESPONSE {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  ST_ACS_POINT_NAME_IE AcsPointName;
  ST_PROT_CFG_OPTIONS_IE ProtCfgOptions;
  ST_EXTENDED_PROT_CFG_OPTIONS_IE ExtendedProtCfgOptions;
};

struct ST_LTE_NOTIFICATION_IE {
  ST_LTE_BEARER_MSG_HEADER MsgHeader;
  ST_NOTIFICATION_IND_IE_LV NotificationInd;
};

using ST_LTE_ESM_STA = ST_LTE_ESM_CAUSE_SUB_MV;

// The user data has a two-octet length and is held by pointer; the release assistance indication
// after it is a single octet with its identifier in the upper half.
struct ST_LTE_ESM_DATA_TRANSP {
  ST_LTE_ESM_DATA_TRANSP_SUB_MV EsmDataTranspSubMV;
  ST_USER_DATA_CONTAINER_IE_MLV UserDataContainer;
  ST_REL_ASSIST_INDICATION_IE RelAssistIndication;
};

// ---- UE test-loop messages (TS 36.509) ----------------------------------------------------

struct ST_LTC_LOOP_A_LB_SETUP_LIST {
  u8 ucLBSetupDrb[3];
};
// Room for eight set-ups of three octets each, which makes this the largest of the three set-up
// forms at 25 bytes.
struct ST_LTC_CLOSE_UE_TEST_LOOP_A_LB_SETUP {
  u8 ucALBSetupListNumber;
  ST_LTC_LOOP_A_LB_SETUP_LIST LoopALBSetupList[8];
};
struct ST_LTC_CLOSE_UE_TEST_LOOP_B_LB_SETUP {
  u8 ucIpPduDelay;
};
struct ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP {
  u8 ucOperMode;
  u8 ucReptNum;
  u8 ucUplinkDataDelay;
};
// The mode picks the set-up, which share one place after the mode octet.
struct ST_LTC_CLOSE_UE_TEST_LOOP {
  ST_LTC_MSG_HEADER MsgHeader;
  // Has to be read before the union below, as nothing in the set-up octets themselves tells which
  // form they have. The members are all octets, so the set-up starts at offset 3 without padding.
  u8 ucUeTestLoopMode;
  union {
    ST_LTC_CLOSE_UE_TEST_LOOP_A_LB_SETUP UeTestLoopALBSetup;
    ST_LTC_CLOSE_UE_TEST_LOOP_B_LB_SETUP UeTestLoopBLBSetup;
    ST_LTC_CLOSE_UE_TEST_LOOP_GH_LB_SETUP UeTestLoopGHLBSetup;
  };
};

struct ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE {
  ST_LTC_MSG_HEADER MsgHeader;
};
using ST_LTC_OPEN_UE_TEST_LOOP = ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE;
using ST_LTC_OPEN_UE_TEST_LOOP_COMPLETE = ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE;
using ST_LTC_ACTIVATE_TEST_MODE_COMPLETE = ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE;
using ST_LTC_DEACTIVATE_TEST_MODE = ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE;
using ST_LTC_DEACTIVATE_TEST_MODE_COMPLETE = ST_LTC_CLOSE_UE_TEST_LOOP_COMPLETE;

struct ST_LTC_ACTIVATE_TEST_MODE {
  ST_LTC_MSG_HEADER MsgHeader;
  u8 ucUeTestLoopMode;
};

// ---- Supplementary-service messages -------------------------------------------------------

struct ST_LTE_MSG_RELEASE_COMPLETE {
  ST_LTE_SS_MSG_HEADER MsgHeader;
  ST_CAUSE_TLV Cause;
  ST_FACILITY_TLV Facility;
};
// The facility has no identifier in this message, so it uses the LV form directly and a reader has
// no ucIei to test.
struct ST_LTE_MSG_FACILITY {
  ST_LTE_SS_MSG_HEADER MsgHeader;
  ST_FACILITY_LV FacilityLv;
};
struct ST_LTE_MSG_REGISTER_NETWORK_TO_MS {
  ST_LTE_SS_MSG_HEADER MsgHeader;
  ST_FACILITY_TLV Facility;
};
// Adds the version indicator to the network form. It is filled when its identifier directly
// follows the facility and at least one value octet is there, so test its ucIei before showing it.
struct ST_LTE_MSG_REGISTER_MS_TO_NETWORK {
  ST_LTE_SS_MSG_HEADER MsgHeader;
  ST_FACILITY_TLV Facility;
  ST_SS_VERSION_TLV SSVersionIndicator;
};

}  // namespace qn::nas
