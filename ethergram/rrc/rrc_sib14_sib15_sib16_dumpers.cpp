// The SIB14, SIB15 and SIB16 trees (TS 36.331 SystemInformationBlockType14-NB-r13 access barring,
// SystemInformationBlockType15-NB-r14 MBMS service areas, SystemInformationBlockType16-r11 time),
// in the BCCH-DL-SCH pointer layout. Tables are defined children first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

using Sib14 = ST_SYSTEMINFORMATIONBLOCKTYPE14_NB_R13_DYN;
using AbParam = ST_SYSTEMINFORMATIONBLOCKTYPE14_NB_R13_DYN_AB_PARAM_R13;
using AbConfig = ST_AB_CONFIG_NB_R13_DYN;
using Sib15 = ST_SYSTEMINFORMATIONBLOCKTYPE15_NB_R14_DYN;
using InterFreq = ST_MBMS_SAI_INTERFREQ_NB_R14_DYN;
using Sib16 = ST_SYSTEMINFORMATIONBLOCKTYPE16_R11_DYN;
using TimeInfo = ST_SYSTEMINFORMATIONBLOCKTYPE16_R11_DYN_TIMEINFO_R11;

// Shared by ab-Common-r13 and every ab-PerPLMN entry.
constexpr Row kAbCfgNbR13[] = {
    Flag("OP_AbBarringForExceptionDataR13", 0),
    RRC_LEAF("ENUM_AB_CFG_NB_R13_ENUM1", "enAbCategoryR13", AbConfig, ab_Category_r13),
    RRC_LEAF("UINT16", "usAbBarringBitmapR13", AbConfig, ab_BarringBitmap_r13),
    IfFlag(0, RRC_LEAF("ENUM_AB_CFG_NB_R13_ENUM3", "enAbBarringForExceptionDataR13", AbConfig,
                       ab_BarringForExceptionData_r13)),
    RRC_LEAF("UINT8", "ucAbBarringForSpecialAcR13", AbConfig, ab_BarringForSpecialAC_r13),
};

// An entry's configuration is optional and lies behind a pointer, so flag 0 guards the branch.
// DumpRows takes the child table as a template argument, which is why kAbCfgNbR13 has to be
// declared above this one.
constexpr Row kAbCfgPlmnNbR13[] = {
    Flag("OP_AbCfgR13", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_AB_CFG_NB_R13", "*pAbCfgR13", ST_AB_CONFIGPLMN_NB_R13_DYN,
                                 ab_Config_r13, DumpRows<kAbCfgNbR13>)),
};

// An entry whose flag 0 is clear still counts as an element. With three entries and a
// configuration in the second alone, three elements appear and the first and third hold just their
// flag, so positions in the list stay readable.
constexpr Row kAbPerPlmnList[] = {
    RRC_POINTED_LIST("ST_AB_CFG_PLMN_NB_R13", "*pAbCfgPlmnNbR13",
                     ST_SYSTEMINFORMATIONBLOCKTYPE14_NB_R13_DYN_AB_PARAM_R13_AB_PERPLMN_LIST_R13,
                     ulCnt, pElem, DumpRows<kAbCfgPlmnNbR13>),
};

// Both alternatives share the union u, so the ordinal must pick the row before a pointer is read
// from it. 0 leads to one common configuration and 1 to the list per PLMN; another ordinal matches
// neither row.
constexpr Row kAbParam[] = {
    Choice(),
    IfChoice(0, RRC_POINTER_BRANCH("ST_AB_CFG_NB_R13", "*pAbCommR13", AbParam, u.ab_Common_r13,
                                   DumpRows<kAbCfgNbR13>)),
    IfChoice(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE14_NB_R13_SEQ3", "*pAbPerPlmnListR13",
                                   AbParam, u.ab_PerPLMN_List_r13, DumpRows<kAbPerPlmnList>)),
};

// Flag rows name no structure or offset, unlike the leaves, so the flag field has to sit at the
// same place in all the structures shown this way. The number in IfFlag must match the Flag row of
// the same member; nothing ties the two together but that number.
constexpr Row kSysInfoBlockType14NbR13[] = {
    Flag("OP_AbParamR13", 0),
    Flag("OP_LateNonCrtclExten", 1),
    IfFlag(0, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE14_NB_R13_CHO1", "*pAbParamR13", Sib14,
                                 ab_Param_r13, DumpRows<kAbParam>)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE14_NB_R13_OCT2", "*pLateNonCrtclExten",
                                 Sib14, lateNonCriticalExtension, DumpLateNonCrtclExten)),
};

// The structure holds just a count and a pointer, and the 16-bit service area identities lie at
// pElem. The table serves both the intra-frequency list of SIB15 and the list inside an
// inter-frequency entry.
constexpr Row kMbmsSaiListR11[] = {
    RRC_POINTED_HEX16("UINT16_MBMS_SAI_R11", "*pusMbmsSaiR11", ST_MBMS_SAI_LIST_R11_DYN, ulCnt,
                      pElem),
};

// Band numbers are 16 bits wide here, hence the HEX16 row; a byte-wise row would step through
// pElem at half the element size.
constexpr Row kAddBandInfoListNbR14[] = {
    RRC_POINTED_HEX16("UINT16_FREQ_BAND_IND_NB_R13", "*pusFreqBandIndNbR13",
                      ST_ADDITIONALBANDINFOLIST_NB_R14_DYN, ulCnt, pElem),
};

// The carrier frequency and the header of the service area list are embedded in the entry, so they
// need no flag. The additional bands are optional and come through a pointer under flag 0.
constexpr Row kMbmsSaiInterFreqNbR14[] = {
    Flag("OP_MultiBandInfoListR14", 0),
    RRC_BRANCH("ST_CARR_FREQ_NB_R13", "DlCarrFreqR14", InterFreq, dl_CarrierFreq_r14,
               DumpCarrFreqNbR13),
    RRC_BRANCH("ST_MBMS_SAI_LIST_R11", "MbmsSaiListR14", InterFreq, mbms_SAI_List_r14,
               DumpRows<kMbmsSaiListR11>),
    IfFlag(0,
           RRC_POINTER_BRANCH("ST_ADD_BAND_INFO_LIST_NB_R14", "*pMultiBandInfoListR14", InterFreq,
                              multiBandInfoList_r14, DumpRows<kAddBandInfoListNbR14>)),
};

// One element per neighbouring frequency. An element is a whole InterFreq structure, so its own
// flag decides about the band list for that frequency alone.
constexpr Row kMbmsSaiInterFreqListNbR14[] = {
    RRC_POINTED_LIST("ST_MBMS_SAI_INTER_FREQ_NB_R14", "*pMbmsSaiInterFreqNbR14",
                     ST_MBMS_SAI_INTERFREQLIST_NB_R14_DYN, ulCnt, pElem,
                     DumpRows<kMbmsSaiInterFreqNbR14>),
};

// The intra-frequency list is reached through a pointer here, while kMbmsSaiInterFreqNbR14 embeds
// the same structure; the child table is the same because it gets the address of the structure in
// both cases. With flags 0 and 2 clear and flag 1 set, three flag leaves and the inter-frequency
// branch appear.
constexpr Row kSysInfoBlockType15NbR14[] = {
    Flag("OP_MbmsSaiIntraFreqR14", 0),
    Flag("OP_MbmsSaiInterFreqListR14", 1),
    Flag("OP_LateNonCrtclExten", 2),
    IfFlag(0, RRC_POINTER_BRANCH("ST_MBMS_SAI_LIST_R11", "*pMbmsSaiIntraFreqR14", Sib15,
                                 mbms_SAI_IntraFreq_r14, DumpRows<kMbmsSaiListR11>)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_MBMS_SAI_INTER_FREQ_LIST_NB_R14", "*pMbmsSaiInterFreqListR14",
                                 Sib15, mbms_SAI_InterFreqList_r14,
                                 DumpRows<kMbmsSaiInterFreqListNbR14>)),
    IfFlag(2, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE15_NB_R14_OCT1", "*pLateNonCrtclExten",
                                 Sib15, lateNonCriticalExtension, DumpLateNonCrtclExten)),
};

// The dumper receives the five bytes of timeInfoUTC-r11 (a 39-bit count of 10 ms units) as the
// decoder stores them.
constexpr Row kTimeInfoUtc[] = {
    ListRow<RRC_MEMBER_TYPE(TimeInfo, timeInfoUTC_r11)>(
        Form::kByteArray, "UINT8[5]", "aucTimeInfoUtcR11", 0, 0, "UINT8", nullptr),
};

// The UTC branch passes the address of the byte array itself, which is why the row in kTimeInfoUtc
// reads at offset 0. Leap seconds take 16 bits since their range of -127 to 128 just exceeds a
// signed byte. The local offset counts quarter hours: 4 means +60 minutes and -20 means -300.
constexpr Row kTimeInfoR11[] = {
    Flag("OP_DayLightSavingTimeR11", 0),
    Flag("OP_LeapSecondsR11", 1),
    Flag("OP_LocalTimeOffsetR11", 2),
    RRC_BRANCH("ST_SYS_INFO_BLOCK_TYPE16_R11_BIT3", "TimeInfoUtcR11", TimeInfo, timeInfoUTC_r11,
               DumpRows<kTimeInfoUtc>),
    IfFlag(0, RRC_LEAF("UINT8", "ucDayLightSavingTimeR11", TimeInfo, dayLightSavingTime_r11)),
    IfFlag(1, RRC_LEAF("INT16", "sLeapSecondsR11", TimeInfo, leapSeconds_r11)),
    IfFlag(2, RRC_LEAF("INT8", "cLocalTimeOffsetR11", TimeInfo, localTimeOffset_r11)),
};

// Time information is itself optional, so a block with flag 0 clear shows no time branch at all,
// as opposed to one whose branch is there but lacks the three optional members inside.
constexpr Row kSysInfoBlockType16R11[] = {
    Flag("OP_TimeInfoR11", 0),
    Flag("OP_LateNonCrtclExten", 1),
    IfFlag(0, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE16_R11_SEQ1", "*pTimeInfoR11", Sib16,
                                 timeInfo_r11, DumpRows<kTimeInfoR11>)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE16_R11_OCT2", "*pLateNonCrtclExten", Sib16,
                                 lateNonCriticalExtension, DumpLateNonCrtclExten)),
};

}  // namespace

// The bytes at data must be a decoded Sib14 structure in the pointer layout, since the offsets in
// the table are taken from that type and the untyped pointer gives no check. The pointed-to
// members must stay alive during the call.
void DumpSysInfoBlockType14NbR13(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kSysInfoBlockType14NbR13, context);
}
// Same contract as above with a Sib15 structure; passing another block's data would read its
// members at the wrong offsets.
void DumpSysInfoBlockType15NbR14(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kSysInfoBlockType15NbR14, context);
}
// Expects a Sib16 structure. The time bytes are read through the embedded TimeInfo member that its
// pointer leads to.
void DumpSysInfoBlockType16R11(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kSysInfoBlockType16R11, context);
}

}  // namespace qn::ethergram::rrc
