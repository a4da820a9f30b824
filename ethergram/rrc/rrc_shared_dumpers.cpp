// Trees shared by several RRC messages: the late non-critical extension octets, the frequency
// band lists and DL bitmaps (TS 36.331 NS-PmaxList-NB, MultiBandInfoList-NB, DL-Bitmap-NB), the
// NAS container, S-TMSI and the resume identity.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

// Works outside the row tables because its count leaf is named "n", where the list rows write
// "ulCnt".
void AddOctets(Nodes& out, const std::uint8_t* data, std::string_view name, HexDigits digits) {
  // Copies just the count and the pointer, not the bytes. Any member passed here must share the
  // layout of Octets, which OctetsBranch checks at compile time.
  const Octets octets = ReadMember<Octets>(data, 0);
  AddDecimal(out, "UINT32", "n", octets.ulCnt);
  AddHex(out, "UINT8", name, octets.pucData, octets.ulCnt, digits);
}

// With ulCnt = 2 the walker shows the count, then calls DumpNsPmaxValNbR13 once for "[0]" and once
// for "[1]".
constexpr Row kNsPmaxListNbR13[] = {
    RRC_POINTED_LIST("ST_NS_PMAX_VAL_NB_R13", "*pNsPmaxValNbR13", ST_NS_PMAXLIST_NB_R13_DYN, ulCnt,
                     pElem, DumpNsPmaxValNbR13),
};

// The number in Flag and in IfFlag must agree, since one displays the flag and the other guards
// the value. With flag 0 clear, cAddPmaxR13 is left out and ucAddSpectrumEmissionR13 still
// appears.
constexpr Row kNsPmaxValNbR13[] = {
    Flag("OP_AddPmaxR13", 0),
    IfFlag(0, RRC_LEAF("INT8", "cAddPmaxR13", ST_NS_PMAXVALUE_NB_R13_DYN, additionalPmax_r13)),
    RRC_LEAF("UINT8", "ucAddSpectrumEmissionR13", ST_NS_PMAXVALUE_NB_R13_DYN,
             additionalSpectrumEmission_r13),
};

constexpr Row kMultiBandInfoListNbR13[] = {
    RRC_POINTED_LIST("ST_MULTI_BAND_INFO_NB_R13", "*pMultiBandInfoNbR13",
                     ST_MULTIBANDINFOLIST_NB_R13_DYN, ulCnt, pElem, DumpMultiBandInfoNbR13),
};

// The two flags are independent. If flag 1 is set but freqBandInfo_r13 is null, OP_FreqBandInfoR13
// shows as set with no branch after it.
constexpr Row kMultiBandInfoNbR13[] = {
    Flag("OP_FreqBandIndR13", 0),
    Flag("OP_FreqBandInfoR13", 1),
    IfFlag(0, RRC_LEAF("UINT16", "usFreqBandIndR13", ST_MULTIBANDINFO_NB_R13_DYN,
                       freqBandIndicator_r13)),
    IfFlag(1,
           RRC_POINTER_BRANCH("ST_NS_PMAX_LIST_NB_R13", "*pFreqBandInfoR13",
                              ST_MULTIBANDINFO_NB_R13_DYN, freqBandInfo_r13, DumpNsPmaxListNbR13)),
};

// Both alternatives share the union, so the guards are essential: under ordinal 0 the bytes hold a
// 16-bit pattern, and reading them as the pointer of alternative 1 would follow a meaningless
// address.
constexpr Row kDlBitmapNbR13[] = {
    Choice(),
    IfChoice(0, RRC_LEAF("UINT16", "usSubframePattern10R13", ST_DL_BITMAP_NB_R13_DYN,
                         u.subframePattern10_r13)),
    IfChoice(1, RRC_POINTER_BRANCH("ST_DL_BITMAP_NB_R13_BIT2", "*pSubframePattern40R13",
                                   ST_DL_BITMAP_NB_R13_DYN, u.subframePattern40_r13,
                                   DumpDlBitmapNbR13Bit2)),
};

// The dumper receives the five bytes themselves.
constexpr Row kDlBitmapNbR13Bit2[] = {
    ListRow<RRC_MEMBER_TYPE(ST_DL_BITMAP_NB_R13, u.subframePattern40_r13)>(
        Form::kByteArray, "UINT8[5]", "aucSubframePattern40R13", 0, 0, "UINT8", nullptr),
};

// Neither row has a guard, so both values are shown for any S-TMSI.
constexpr Row kSTmsi[] = {
    RRC_LEAF("UINT8", "ucMmec", ST_S_TMSI, mmec),
    RRC_LEAF("UINT32", "ulMTmsi", ST_S_TMSI, m_TMSI),
};

// The dumper receives the five bytes themselves.
constexpr Row kResumeIdR13[] = {
    ListRow<RRC_MEMBER_TYPE(ST_RRCCONNECTIONRELEASE_NB_R13_IES, resumeIdentity_r13)>(
        Form::kByteArray, "UINT8[5]", "aucResumeIdR13", 0, 0, "UINT8", nullptr),
};

}  // namespace

void DumpLateNonCrtclExten(const std::uint8_t* data, Nodes& out, const DumpContext&) {
  AddOctets(out, data, "*pucLateNonCrtclExten", HexDigits::kLower);
}
// Differs from DumpLateNonCrtclExten only in the case of the hex digits: byte 0xAB reads "AB" here
// and "ab" there. The node name is the same, so the caller's choice fixes the text.
void DumpLateNonCrtclExtenUpper(const std::uint8_t* data, Nodes& out, const DumpContext&) {
  AddOctets(out, data, "*pucLateNonCrtclExten", HexDigits::kUpper);
}

void DumpNsPmaxListNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kNsPmaxListNbR13, context);
}
// `data` is one list element, not the list head; the walker moves it on by the row's stride for
// each index.
void DumpNsPmaxValNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kNsPmaxValNbR13, context);
}
void DumpMultiBandInfoListNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kMultiBandInfoListNbR13, context);
}
// Called per band element; its table leads back into DumpNsPmaxListNbR13, so a band can carry a
// whole nested list.
void DumpMultiBandInfoNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kMultiBandInfoNbR13, context);
}
void DumpDlBitmapNbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kDlBitmapNbR13, context);
}
// There is no enclosing structure here, hence the zero offsets in the table: byte i of `data`
// becomes leaf "[i]", from "[0]" to "[4]".
void DumpDlBitmapNbR13Bit2(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kDlBitmapNbR13Bit2, context);
}
// Shows the NAS message as plain hex bytes, without decoding its content.
void DumpDdctdInfoNas(const std::uint8_t* data, Nodes& out, const DumpContext&) {
  AddOctets(out, data, "*pucDdctdInfoNasR13", HexDigits::kLower);
}
void DumpSTmsi(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kSTmsi, context);
}
// `data` must address five readable bytes, because the length comes from the array type and no
// count is read.
void DumpResumeIdR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kResumeIdR13, context);
}

}  // namespace qn::ethergram::rrc
