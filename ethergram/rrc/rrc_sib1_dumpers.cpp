// The SIB1 tree (TS 36.331 SystemInformationBlockType1-NB), in the BCCH-DL-SCH layout where
// optional members, extensions and list elements lie behind pointers. Tables are defined children
// first.
#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/rrc_rows.h"

namespace qn::ethergram::rrc {
namespace {

using Sib1 = ST_SYSTEMINFORMATIONBLOCKTYPE1_NB_DYN;
using CellAccess = ST_SYSTEMINFORMATIONBLOCKTYPE1_NB_DYN_CELLACCESSRELATEDINFO_R13;
using CellSelection = ST_SYSTEMINFORMATIONBLOCKTYPE1_NB_DYN_CELLSELECTIONINFO_R13;
using PlmnInfo = ST_PLMN_IDENTITYINFO_NB_R13_DYN;
using SchedulingInfo = ST_SCHEDULINGINFO_NB_R13_DYN;
using V1350 = ST_SYSTEMINFORMATIONBLOCKTYPE1_NB_V1350_DYN;
using V1430 = ST_SYSTEMINFORMATIONBLOCKTYPE1_NB_V1430_DYN;
using V1450 = ST_SYSTEMINFORMATIONBLOCKTYPE1_NB_V1450_DYN;

// The dumper receives the three digits themselves.
constexpr Row kMcc[] = {
    ListRow<RRC_MEMBER_TYPE(ST_MCC_DYN, aElem)>(Form::kByteArray, "UINT8_MCC_MNC_DIGIT[3]",
                                                "aucMccMncDigit", 0, offsetof(ST_MCC_DYN, aElem),
                                                "UINT8_MCC_MNC_DIGIT", nullptr),
};

// A network code has two or three digits, so unlike the fixed array in kMcc the digits are
// counted: for the code 01, ulCnt is 2 and pElem leads to the bytes 0 and 1.
constexpr Row kMnc[] = {
    RRC_POINTED_HEX("UINT8_MCC_MNC_DIGIT", "*pucMccMncDigit", ST_MNC_DYN, ulCnt, pElem, kLower),
};

// The country code may be left out of an identity, in which case it equals that of the preceding
// entry in the list. Such an entry shows its flag and the network code, and the reader has to look
// back for the country code.
constexpr Row kPlmnId[] = {
    Flag("OP_Mcc", 0),
    IfFlag(0, RRC_POINTER_BRANCH("ST_MCC", "*pMcc", ST_PLMN_IDENTITY_DYN, mcc, DumpRows<kMcc>)),
    RRC_BRANCH("ST_MNC", "Mnc", ST_PLMN_IDENTITY_DYN, mnc, DumpRows<kMnc>),
};

// attachWithoutPDN-Connectivity shows whatever its flag says (an absent one reads 0).
constexpr Row kPlmnIdInfoNbR13[] = {
    Flag("OP_AttachWithoutPdnConnectivityR13", 0),
    RRC_BRANCH("ST_PLMN_ID", "PlmnIdR13", PlmnInfo, plmn_Identity_r13, DumpRows<kPlmnId>),
    RRC_LEAF("ENUM_PLMN_ID_INFO_NB_R13_ENUM1", "enCellReservForOperatorUseR13", PlmnInfo,
             cellReservedForOperatorUse_r13),
    RRC_LEAF("ENUM_PLMN_ID_INFO_NB_R13_ENUM2", "enAttachWithoutPdnConnectivityR13", PlmnInfo,
             attachWithoutPDN_Connectivity_r13),
};

// The order of the elements matters, because other lists in the broadcast, such as the access
// barring per PLMN in SIB14, refer to a network by its place here.
constexpr Row kPlmnIdListNbR13[] = {
    RRC_POINTED_LIST("ST_PLMN_ID_INFO_NB_R13", "*pPlmnIdInfoNbR13", ST_PLMN_IDENTITYLIST_NB_R13_DYN,
                     ulCnt, pElem, DumpRows<kPlmnIdInfoNbR13>),
};

// All five members are mandatory, so the table has no flags. The cell identity is 28 bits long and
// therefore takes a 32-bit member, whereas the tracking area code fills its 16 bits.
constexpr Row kCellAccessRelatedInfo[] = {
    RRC_BRANCH("ST_PLMN_ID_LIST_NB_R13", "PlmnIdListR13", CellAccess, plmn_IdentityList_r13,
               DumpRows<kPlmnIdListNbR13>),
    RRC_LEAF("UINT16", "usTrackingAreaCodeR13", CellAccess, trackingAreaCode_r13),
    RRC_LEAF("UINT32", "ulCellIdR13", CellAccess, cellIdentity_r13),
    RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE1_NB_ENUM8", "enCellBarER13", CellAccess, cellBarred_r13),
    RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE1_NB_ENUM9", "enIntraFreqReselectR13", CellAccess,
             intraFreqReselection_r13),
};

// Both levels are negative numbers in signed bytes. The type text INT8 matters to the reader: the
// bits of -70 would read 186 if taken as unsigned.
constexpr Row kCellSelectionInfo[] = {
    RRC_LEAF("INT8", "cQRxLevMinR13", CellSelection, q_RxLevMin_r13),
    RRC_LEAF("INT8", "cQQualMinR13", CellSelection, q_QualMin_r13),
};

// An empty list is normal for the first SI message, since that message carries SIB2 without
// listing it. The SIB types are enumerations stored in one byte apiece, hence the byte row instead
// of a list of structures.
constexpr Row kSibMappInfoNbR13[] = {
    RRC_POINTED_BYTES("ENUM_SIB_TYPE_NB_R13", "*penMSibTypeNbR13", ST_SIB_MAPPINGINFO_NB_R13_DYN,
                      ulCnt, pElem),
};

// Describes one SI message: how often it is sent, its repetition pattern, the blocks it carries
// and its transport block size. The mapping is embedded, so an empty one still shows its branch,
// with ulCnt at 0.
constexpr Row kSchedulInfoNbR13[] = {
    RRC_LEAF("ENUM_SCHEDUL_INFO_NB_R13_ENUM1", "enSiPeriodicityR13", SchedulingInfo,
             si_Periodicity_r13),
    RRC_LEAF("ENUM_SCHEDUL_INFO_NB_R13_ENUM2", "enSiRepetPatternR13", SchedulingInfo,
             si_RepetitionPattern_r13),
    RRC_BRANCH("ST_SIB_MAPP_INFO_NB_R13", "SibMappInfoR13", SchedulingInfo, sib_MappingInfo_r13,
               DumpRows<kSibMappInfoNbR13>),
    RRC_LEAF("ENUM_SCHEDUL_INFO_NB_R13_ENUM3", "enSiTbR13", SchedulingInfo, si_TB_r13),
};

// An element's position is the number of the SI message, which the value tag list relies on, so
// elements must stay in the order in which they were decoded.
constexpr Row kSchedulInfoListNbR13[] = {
    RRC_POINTED_LIST("ST_SCHEDUL_INFO_NB_R13", "*pSchedulInfoNbR13",
                     ST_SCHEDULINGINFOLIST_NB_R13_DYN, ulCnt, pElem, DumpRows<kSchedulInfoNbR13>),
};

// One tag per SI message, in the order of the scheduling list: the third tag here belongs to the
// third element under SchedulInfoListR13.
constexpr Row kSysInfoValTagListNbR13[] = {
    RRC_POINTED_HEX("UINT8_SYS_INFO_VAL_TAG_SI_R13", "*pucSysInfoValTagSiR13",
                    ST_SYSTEMINFOVALUETAGLIST_NB_R13_DYN, ulCnt, pElem, kLower),
};

// The delta lowers the minimum receive level of kCellSelectionInfo, so it is negative and needs
// the signed type. It has no flag of its own, because the flag in kSib1V1350 covers the whole
// structure.
constexpr Row kCellSelectInfoNbV1350[] = {
    RRC_LEAF("INT8", "cDeltaRxLevMinV1350", ST_CELLSELECTIONINFO_NB_V1350_DYN,
             delta_RxLevMin_v1350),
};

// The two offsets are independent of each other: with flag 0 clear and flag 1 set, the power class
// offset is left out and the authorisation offset still shows.
constexpr Row kCellSelectInfoNbV1430[] = {
    Flag("OP_PwrClass14dBmOffsetR14", 0),
    Flag("OP_CeAuthorisationOffsetR14", 1),
    IfFlag(0, RRC_LEAF("ENUM_CELL_SELECT_INFO_NB_V1430_ENUM1", "enPwrClass14dBmOffsetR14",
                       ST_CELLSELECTIONINFO_NB_V1430_DYN, powerClass14dBm_Offset_r14)),
    IfFlag(1, RRC_LEAF("ENUM_CELL_SELECT_INFO_NB_V1430_ENUM2", "enCeAuthorisationOffsetR14",
                       ST_CELLSELECTIONINFO_NB_V1430_DYN, ce_authorisationOffset_r14)),
};

// This is the end of the extension chain. The last extension is an empty sequence with nothing to
// point at, so it shows as one byte inside the structure through a plain Scalar row, where the
// levels above have a pointer branch.
constexpr Row kSib1V1450[] = {
    Flag("OP_NrsCrsPwrOffsetV1450", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE1_NB_V1450_ENUM1", "enNrsCrsPwrOffsetV1450", V1450,
                       nrs_CRS_PowerOffset_v1450)),
    IfFlag(1,
           Scalar(Form::kU8, "NULL_SEQ", "NonCrtclExten", offsetof(V1450, nonCriticalExtension))),
};

// Middle link of the extension chain. Flag 1 says whether the next version follows; when it is
// clear, the walk ends here and no 1450 members appear, whatever they might hold.
constexpr Row kSib1V1430[] = {
    Flag("OP_CellSelectInfoV1430", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_POINTER_BRANCH("ST_CELL_SELECT_INFO_NB_V1430", "*pCellSelectInfoV1430", V1430,
                                 cellSelectionInfo_v1430, DumpRows<kCellSelectInfoNbV1430>)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE1_NB_V1450", "*pNonCrtclExten", V1430,
                                 nonCriticalExtension, DumpRows<kSib1V1450>)),
};

// First link below the SIB1 root. The versions nest instead of standing side by side, so a 1450
// member is found under three NonCrtclExten branches: root to 1350, 1350 to 1430 and 1430 to 1450.
// That nesting is also why the tables stand in falling version order.
constexpr Row kSib1V1350[] = {
    Flag("OP_CellSelectInfoV1350", 0),
    Flag("OP_NonCrtclExten", 1),
    IfFlag(0, RRC_POINTER_BRANCH("ST_CELL_SELECT_INFO_NB_V1350", "*pCellSelectInfoV1350", V1350,
                                 cellSelectionInfo_v1350, DumpRows<kCellSelectInfoNbV1350>)),
    IfFlag(1, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE1_NB_V1430", "*pNonCrtclExten", V1350,
                                 nonCriticalExtension, DumpRows<kSib1V1430>)),
};

// The ten flags come first, then the members in structure order with mandatory ones in between.
// With all flags clear, 16 rows remain: the ten flags and six mandatory members. With all set
// there are 26. A new optional member needs its Flag row and an IfFlag with the same number. The
// late extension goes to the Upper variant of the dumper, as in SIB2, while SIB14 to SIB16, SIB20
// and SIB22 use the plain one.
constexpr Row kSysInfoBlockType1Nb[] = {
    Flag("OP_PMaxR13", 0),
    Flag("OP_FreqBandInfoR13", 1),
    Flag("OP_MultiBandInfoListR13", 2),
    Flag("OP_DlBitmapR13", 3),
    Flag("OP_EutraCtrlRegionSizeR13", 4),
    Flag("OP_NrsCrsPwrOffsetR13", 5),
    Flag("OP_SiRadioFrameOffsetR13", 6),
    Flag("OP_SysInfoValTagListR13", 7),
    Flag("OP_LateNonCrtclExten", 8),
    Flag("OP_NonCrtclExten", 9),
    RRC_LEAF("UINT8", "ucHyperSfnMsbR13", Sib1, hyperSFN_MSB_r13),
    RRC_BRANCH("ST_SYS_INFO_BLOCK_TYPE1_NB_SEQ2", "CellAcsRelatedInfoR13", Sib1,
               cellAccessRelatedInfo_r13, DumpRows<kCellAccessRelatedInfo>),
    RRC_BRANCH("ST_SYS_INFO_BLOCK_TYPE1_NB_SEQ3", "CellSelectInfoR13", Sib1, cellSelectionInfo_r13,
               DumpRows<kCellSelectionInfo>),
    IfFlag(0, RRC_LEAF("INT8", "cPMaxR13", Sib1, p_Max_r13)),
    RRC_LEAF("UINT16", "usFreqBandIndR13", Sib1, freqBandIndicator_r13),
    IfFlag(1, RRC_POINTER_BRANCH("ST_NS_PMAX_LIST_NB_R13", "*pFreqBandInfoR13", Sib1,
                                 freqBandInfo_r13, DumpNsPmaxListNbR13)),
    IfFlag(2, RRC_POINTER_BRANCH("ST_MULTI_BAND_INFO_LIST_NB_R13", "*pMultiBandInfoListR13", Sib1,
                                 multiBandInfoList_r13, DumpMultiBandInfoListNbR13)),
    IfFlag(3, RRC_POINTER_BRANCH("ST_DL_BITMAP_NB_R13", "*pDlBitmapR13", Sib1, downlinkBitmap_r13,
                                 DumpDlBitmapNbR13)),
    IfFlag(4, RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE1_NB_ENUM4", "enEutraCtrlRegionSizeR13", Sib1,
                       eutraControlRegionSize_r13)),
    IfFlag(5, RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE1_NB_ENUM5", "enNrsCrsPwrOffsetR13", Sib1,
                       nrs_CRS_PowerOffset_r13)),
    RRC_BRANCH("ST_SCHEDUL_INFO_LIST_NB_R13", "SchedulInfoListR13", Sib1, schedulingInfoList_r13,
               DumpRows<kSchedulInfoListNbR13>),
    RRC_LEAF("ENUM_SYS_INFO_BLOCK_TYPE1_NB_ENUM6", "enSiWinLenR13", Sib1, si_WindowLength_r13),
    IfFlag(6, RRC_LEAF("UINT8", "ucSiRadioFrameOffsetR13", Sib1, si_RadioFrameOffset_r13)),
    IfFlag(7, RRC_POINTER_BRANCH("ST_SYS_INFO_VAL_TAG_LIST_NB_R13", "*pSysInfoValTagListR13", Sib1,
                                 systemInfoValueTagList_r13, DumpRows<kSysInfoValTagListNbR13>)),
    IfFlag(8, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE1_NB_OCT7", "*pLateNonCrtclExten", Sib1,
                                 lateNonCriticalExtension, DumpLateNonCrtclExtenUpper)),
    IfFlag(9, RRC_POINTER_BRANCH("ST_SYS_INFO_BLOCK_TYPE1_NB_V1350", "*pNonCrtclExten", Sib1,
                                 nonCriticalExtension, DumpRows<kSib1V1350>)),
};

}  // namespace

// The bytes at data must be a decoded Sib1 structure in the pointer layout, with its extension
// chain and lists still allocated, because the rows follow those pointers during the call.
void DumpSysInfoBlockType1Nb(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  AddRows(out, data, kSysInfoBlockType1Nb, context);
}

}  // namespace qn::ethergram::rrc
