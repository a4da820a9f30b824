// The LPP message tree of the pointer-linked form (TS 36.355 LPP-Message, PDU 10): the header,
// the body with its two choice levels, and in full provideCapabilities and
// requestAssistanceData; provideLocationInformation and provideAssistanceData come from their
// own files. The other four message types and the spares are one placeholder byte each. Tables
// are defined children first.
#include <array>

#include "ethergram/positioning/lpp_dynamic_rows.h"
#include "ethergram/positioning/lpp_shared_dumpers.h"
#include "ethergram/positioning/positioning_rows.h"
#include "sigunpack/generated/per_structs.h"

namespace qn::ethergram::positioning {
namespace {

// ---- EPDUs

constexpr Row kEpduIdG[] = {
    Flag("OP_EpduName", 0),
    POS_LEAF("UINT16", "usEpduId", ST_EPDU_IDENTIFIER_DYN, ePDU_ID),
    IfFlag(0, POS_POINTER_BRANCH("ST_EPDU_NAME", "*pEpduName", ST_EPDU_IDENTIFIER_DYN, ePDU_Name,
                                 DumpPointedEpduName)),
};

// The identifier sits inline in ST_EPDU_DYN, while its optional name is behind a pointer of its
// own. DumpEpduBody also serves ST_EPDU in the embedded form, so ePDU_Body has to keep the same
// layout in both structs.
constexpr Row kEpduF[] = {
    POS_BRANCH("ST_EPDU_ID_G", "EpduId", ST_EPDU_DYN, ePDU_Identifier, DumpRows<kEpduIdG>),
    POS_BRANCH("ST_EPDU_BODY", "EpduBody", ST_EPDU_DYN, ePDU_Body, DumpEpduBody),
};

// The elements lie behind pElem and ulCnt says how many there are, so the two members must be read
// as a pair. The embedded form holds its EPDUs in a fixed array instead and needs a capacity rule
// for it.
constexpr Row kEpduSeqC[] = {
    POS_POINTED_LIST("ST_EPDU_F", "*pEpdu", ST_EPDU_SEQUENCE_DYN, ulCnt, pElem, DumpRows<kEpduF>),
};

// ---- ProvideCapabilities

using SegBits = std::remove_pointer_t<POS_MEMBER_TYPE(ST_COMMONIESPROVIDECAPABILITIES_DYN_GROUP1,
                                                      lpp_message_segmentation_r14)>;
// ulCnt counts bits, not bytes, which is why the row is given kBitOctets: a string of 10 bits
// takes 2 bytes. WithCountName labels the count leaf "n", the same label ShortBits gives its bit
// count.
constexpr Row kSegBits[] = {
    WithCountName("n",
                  POS_OCTETS(kBitOctets, "UINT8", "*pucLppMsgSegR14", SegBits, ulCnt, pucData)),
};

using CommIesCapabGroup = ST_COMMONIESPROVIDECAPABILITIES_DYN_GROUP1;
// The flag numbers are local to ST_COMMONIESPROVIDECAPABILITIES_DYN_GROUP1 and start again at 0.
// The enumeration is a plain value in the group, but the bit string is behind a pointer, hence a
// leaf for one and a pointer branch for the other.
constexpr Row kCommIesProvideCapabSeq1[] = {
    Flag("OP_SegInfoR14", 0),
    Flag("OP_LppMsgSegR14", 1),
    IfFlag(0, POS_LEAF("ENUM_SEGMENTATION_INFO_R14", "enSegInfoR14", CommIesCapabGroup,
                       segmentationInfo_r14)),
    IfFlag(1,
           POS_POINTER_BRANCH("ST_COMM_IES_PROVIDE_CAPAB_BIT2", "*pLppMsgSegR14", CommIesCapabGroup,
                              lpp_message_segmentation_r14, DumpRows<kSegBits>)),
};

// The common capabilities have no member outside the extension group, so with flag 0 clear this
// level shows its presence leaf and nothing more.
constexpr Row kCommIesProvideCapab[] = {
    Flag("OP_Exten", 0),
    IfFlag(0, POS_POINTER_BRANCH("ST_COMM_IES_PROVIDE_CAPAB_SEQ1", "*pExten",
                                 ST_COMMONIESPROVIDECAPABILITIES_DYN, group1,
                                 DumpRows<kCommIesProvideCapabSeq1>)),
};

// OTDOA-Mode and ECID-MeasSupported, BIT STRING (SIZE (1..8)): the bit count and their byte.
template <typename Bits>
constexpr std::array<Row, 2> ShortBits(std::string_view name) {
  // Both rows take their place from Bits, so Bits must be the struct type itself and have ulCnt
  // and ulValue. A member held by pointer needs std::remove_pointer_t first, as AdType does. The
  // name has to be a string literal or other static text, because the result initialises constexpr
  // tables.
  return {POS_LEAF("UINT32", "n", Bits, ulCnt), POS_LEAF("UINT8", name, Bits, ulValue)};
}

using OtdoaCapab = ST_OTDOA_PROVIDECAPABILITIES_DYN;
// DumpRows takes its table as a template argument, so the array needs a named constant at
// namespace scope and cannot be built inside the row that uses it. otdoa_Mode is inline in the
// struct, so its member type is used as it is.
constexpr auto kOtdoaMode = ShortBits<POS_MEMBER_TYPE(OtdoaCapab, otdoa_Mode)>("ucOtdoaMode");

// The band is mandatory in this entry and has no flag, unlike in the v9a0 entry below.
constexpr Row kSupptBandEutra[] = {
    POS_LEAF("UINT8", "ucBandEutra", ST_SUPPORTEDBANDEUTRA_DYN, bandEUTRA),
};
// This list and the v9a0 list are separate members with their own flags and counts in
// kOtdoaProvideCapab, so either can be shown without the other.
constexpr Row kSupptBandListEutra[] = {
    POS_POINTED_LIST("ST_SUPPT_BAND_EUTRA", "*pSupptBandEutra",
                     ST_OTDOA_PROVIDECAPABILITIES_DYN_SUPPORTEDBANDLISTEUTRA, ulCnt, pElem,
                     DumpRows<kSupptBandEutra>),
};
// The v9a0 band numbers reach 256, one more than a UINT8 can hold, so this leaf is a UINT16. The
// band is optional here: an entry without it shows just its presence leaf but still takes up its
// place in the list.
constexpr Row kSupptBandEutraV9a0[] = {
    Flag("OP_BandEutraV9a0", 0),
    IfFlag(0,
           POS_LEAF("UINT16", "usBandEutraV9a0", ST_SUPPORTEDBANDEUTRA_V9A0_DYN, bandEUTRA_v9a0)),
};
// The count includes entries whose band is absent. With ulCnt 3 and a band in the second entry
// alone, the list still has three entries, and the band stays at the second position.
constexpr Row kSupptBandListEutraV9a0[] = {
    POS_POINTED_LIST("ST_SUPPT_BAND_EUTRA_V9A0", "*pSupptBandEutraV9A0",
                     ST_OTDOA_PROVIDECAPABILITIES_DYN_SUPPORTEDBANDLISTEUTRA_V9A0, ulCnt, pElem,
                     DumpRows<kSupptBandEutraV9a0>),
};

// The presence leaves come first, then the mandatory mode, then the optional members. A number in
// IfFlag must match the Flag row of the same member, or a value would be shown or hidden by
// another member's presence. From flag 2 on, the enumeration suffix is the flag number plus 2:
// flag 2 goes with ENUM4, flag 9 with ENUM11 and flag 17 with ENUM19. Flags 0 and 1 guard the two
// band lists and have no such type.
constexpr Row kOtdoaProvideCapab[] = {
    Flag("OP_SupptBandListEutra", 0),
    Flag("OP_SupptBandListEutraV9a0", 1),
    Flag("OP_InterFreqRstDmeasurementR10", 2),
    Flag("OP_AddNeighbCellInfoListR10", 3),
    Flag("OP_PrsIdR14", 4),
    Flag("OP_TpSeparationViaMutingR14", 5),
    Flag("OP_AddPrsCfgR14", 6),
    Flag("OP_PrsBasedTbsR14", 7),
    Flag("OP_AddPathsRptR14", 8),
    Flag("OP_DensePrsCfgR14", 9),
    Flag("OP_MaxSupptPrsBandwidthR14", 10),
    Flag("OP_PrsOccGroupR14", 11),
    Flag("OP_PrsFreqHoppingR14", 12),
    Flag("OP_MaxSupptPrsConfigsR14", 13),
    Flag("OP_PeriodRptngR14", 14),
    Flag("OP_MultiPrbNprsR14", 15),
    Flag("OP_IdleStateForMeasR14", 16),
    Flag("OP_NumOfRXantennasR14", 17),
    POS_BRANCH("ST_OTDOA_PROVIDE_CAPAB_BIT1", "OtdoaMode", OtdoaCapab, otdoa_Mode,
               DumpRows<kOtdoaMode>),
    IfFlag(0, POS_POINTER_BRANCH("ST_SUPPT_BAND_LIST_EUTRA", "*pSupptBandListEutra", OtdoaCapab,
                                 supportedBandListEUTRA, DumpRows<kSupptBandListEutra>)),
    IfFlag(1, POS_POINTER_BRANCH("ST_SUPPT_BAND_LIST_EUTRA_V9A0", "*pSupptBandListEutraV9a0",
                                 OtdoaCapab, supportedBandListEUTRA_v9a0,
                                 DumpRows<kSupptBandListEutraV9a0>)),
    IfFlag(2, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM4", "enInterFreqRstDmeasurementR10",
                       OtdoaCapab, interFreqRSTDmeasurement_r10)),
    IfFlag(3, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM5", "enAddNeighbCellInfoListR10", OtdoaCapab,
                       additionalNeighbourCellInfoList_r10)),
    IfFlag(4, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM6", "enPrsIdR14", OtdoaCapab, prs_id_r14)),
    IfFlag(5, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM7", "enTpSeparationViaMutingR14", OtdoaCapab,
                       tp_separation_via_muting_r14)),
    IfFlag(6, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM8", "enAddPrsCfgR14", OtdoaCapab,
                       additional_prs_config_r14)),
    IfFlag(7, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM9", "enPrsBasedTbsR14", OtdoaCapab,
                       prs_based_tbs_r14)),
    IfFlag(8, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM10", "enAddPathsRptR14", OtdoaCapab,
                       additionalPathsReport_r14)),
    IfFlag(9, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM11", "enDensePrsCfgR14", OtdoaCapab,
                       densePrsConfig_r14)),
    IfFlag(10, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM12", "enMaxSupptPrsBandwidthR14", OtdoaCapab,
                        maxSupportedPrsBandwidth_r14)),
    IfFlag(11, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM13", "enPrsOccGroupR14", OtdoaCapab,
                        prsOccGroup_r14)),
    IfFlag(12, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM14", "enPrsFreqHoppingR14", OtdoaCapab,
                        prsFrequencyHopping_r14)),
    IfFlag(13, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM15", "enMaxSupptPrsConfigsR14", OtdoaCapab,
                        maxSupportedPrsConfigs_r14)),
    IfFlag(14, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM16", "enPeriodRptngR14", OtdoaCapab,
                        periodicalReporting_r14)),
    IfFlag(15, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM17", "enMultiPrbNprsR14", OtdoaCapab,
                        multiPrbNprs_r14)),
    IfFlag(16, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM18", "enIdleStateForMeasR14", OtdoaCapab,
                        idleStateForMeasurements_r14)),
    IfFlag(17, POS_LEAF("ENUM_OTDOA_PROVIDE_CAPAB_ENUM19", "enNumOfRXantennasR14", OtdoaCapab,
                        numberOfRXantennas_r14)),
};

using EcidCapab = ST_ECID_PROVIDECAPABILITIES_DYN;
// This has the same two-leaf shape as the OTDOA mode. ecid_MeasSupported is likewise inline, so no
// pointer has to be stripped from its type.
constexpr auto kEcidMeasSuppt =
    ShortBits<POS_MEMBER_TYPE(EcidCapab, ecid_MeasSupported)>("ucEcidMeasSuppt");

// This is the first ECID extension group, with a struct and flag numbering of its own. Its flag 0
// says nothing about the members of the second group.
constexpr Row kEcidProvideCapabSeq2[] = {
    Flag("OP_UeRxTxSupTddR13", 0),
    IfFlag(0, POS_LEAF("ENUM_ECID_PROVIDE_CAPAB_ENUM4", "enUeRxTxSupTddR13",
                       ST_ECID_PROVIDECAPABILITIES_DYN_GROUP1, ueRxTxSupTDD_r13)),
};

using EcidCapabGroup2 = ST_ECID_PROVIDECAPABILITIES_DYN_GROUP2;
// All three leaves share the type text ENUM_ECID_PROVIDE_CAPAB_ENUM5. The suffix does not count up
// with the flag as it does in the OTDOA table, so a new row here should not simply take the next
// number.
constexpr Row kEcidProvideCapabSeq3[] = {
    Flag("OP_PeriodRptngR14", 0),
    Flag("OP_TriggeredRptngR14", 1),
    Flag("OP_IdleStateForMeasR14", 2),
    IfFlag(0, POS_LEAF("ENUM_ECID_PROVIDE_CAPAB_ENUM5", "enPeriodRptngR14", EcidCapabGroup2,
                       periodicalReporting_r14)),
    IfFlag(1, POS_LEAF("ENUM_ECID_PROVIDE_CAPAB_ENUM5", "enTriggeredRptngR14", EcidCapabGroup2,
                       triggeredReporting_r14)),
    IfFlag(2, POS_LEAF("ENUM_ECID_PROVIDE_CAPAB_ENUM5", "enIdleStateForMeasR14", EcidCapabGroup2,
                       idleStateForMeasurements_r14)),
};

// The two extension groups have separate flags and pointers, so the second can be present without
// the first. The suffix in "*pExten001" keeps the two branches apart. The measurement bits are
// mandatory and are shown whatever the flags say.
constexpr Row kEcidProvideCapab[] = {
    Flag("OP_Exten", 0),
    Flag("OP_Exten001", 1),
    POS_BRANCH("ST_ECID_PROVIDE_CAPAB_BIT1", "EcidMeasSuppt", EcidCapab, ecid_MeasSupported,
               DumpRows<kEcidMeasSuppt>),
    IfFlag(0, POS_POINTER_BRANCH("ST_ECID_PROVIDE_CAPAB_SEQ2", "*pExten", EcidCapab, group1,
                                 DumpRows<kEcidProvideCapabSeq2>)),
    IfFlag(1, POS_POINTER_BRANCH("ST_ECID_PROVIDE_CAPAB_SEQ3", "*pExten001", EcidCapab, group2,
                                 DumpRows<kEcidProvideCapabSeq3>)),
};

using ProvideCapabR9 = ST_PROVIDECAPABILITIES_R9_IES_DYN;
// Flag numbers follow the members of this struct: EPDU is 4 here but 3 in kReqAssistDataR9, which
// has no ECID member. Flags 1 and 4 lead to placeholder bytes, so even a present EPDU member does
// not go through kEpduSeqC here.
constexpr Row kProvideCapabR9[] = {
    Flag("OP_CommIesProvideCapab", 0),
    Flag("OP_AGnssProvideCapab", 1),
    Flag("OP_OtdoaProvideCapab", 2),
    Flag("OP_EcidProvideCapab", 3),
    Flag("OP_EpduProvideCapab", 4),
    IfFlag(0,
           POS_POINTER_BRANCH("ST_COMM_IES_PROVIDE_CAPAB", "*pCommIesProvideCapab", ProvideCapabR9,
                              commonIEsProvideCapabilities, DumpRows<kCommIesProvideCapab>)),
    IfFlag(1,
           POS_BYTE("NULL_SEQ", "AGnssProvideCapab", ProvideCapabR9, a_gnss_ProvideCapabilities)),
    IfFlag(2, POS_POINTER_BRANCH("ST_OTDOA_PROVIDE_CAPAB", "*pOtdoaProvideCapab", ProvideCapabR9,
                                 otdoa_ProvideCapabilities, DumpRows<kOtdoaProvideCapab>)),
    IfFlag(3, POS_POINTER_BRANCH("ST_ECID_PROVIDE_CAPAB", "*pEcidProvideCapab", ProvideCapabR9,
                                 ecid_ProvideCapabilities, DumpRows<kEcidProvideCapab>)),
    IfFlag(4, POS_BYTE("NULL_SEQ", "EpduProvideCapab", ProvideCapabR9, epdu_ProvideCapabilities)),
};

// ---- RequestAssistanceData

using OtdoaReqAssistGroup = ST_OTDOA_REQUESTASSISTANCEDATA_DYN_GROUP1;
using AdType = std::remove_pointer_t<POS_MEMBER_TYPE(OtdoaReqAssistGroup, adType_r14)>;
// adType_r14 is a pointer in its group, so AdType strips the pointer to reach the struct that
// holds ulCnt and ulValue. The pointer branch in the next table supplies the address of that
// struct.
constexpr auto kAdType = ShortBits<AdType>("ucAdTypeR14");

// Two pointers are passed on the way to the bits: group1 in the request, then adType_r14 in the
// group. Each has its own flag, and the inner one is looked at only once the outer group is
// present.
constexpr Row kOtdoaReqAssistDataSeq1[] = {
    Flag("OP_AdTypeR14", 0),
    IfFlag(0, POS_POINTER_BRANCH("ST_OTDOA_REQ_ASSIST_DATA_BIT2", "*pAdTypeR14",
                                 OtdoaReqAssistGroup, adType_r14, DumpRows<kAdType>)),
};

// The cell id is mandatory, so it stands between the presence leaf and the extension without a
// condition. With flag 0 clear the output is OP_Exten and usPhysCellId.
constexpr Row kOtdoaReqAssistData[] = {
    Flag("OP_Exten", 0),
    POS_LEAF("UINT16", "usPhysCellId", ST_OTDOA_REQUESTASSISTANCEDATA_DYN, physCellId),
    IfFlag(0, POS_POINTER_BRANCH("ST_OTDOA_REQ_ASSIST_DATA_SEQ1", "*pExten",
                                 ST_OTDOA_REQUESTASSISTANCEDATA_DYN, group1,
                                 DumpRows<kOtdoaReqAssistDataSeq1>)),
};

// DumpCommIesReqAssistDataSeq1 also shows the second extension group of the location request in
// the embedded form. The two group structs must therefore agree in layout, although this one is
// reached through a pointer and the other is inline.
constexpr Row kCommIesReqAssistData[] = {
    Flag("OP_PrimCellId", 0),
    Flag("OP_Exten", 1),
    IfFlag(0, POS_POINTER_BRANCH("ST_ECGI", "*pPrimCellId", ST_COMMONIESREQUESTASSISTANCEDATA_DYN,
                                 primaryCellID, DumpEcgi)),
    IfFlag(1, POS_POINTER_BRANCH("ST_COMM_IES_REQ_ASSIST_DATA_SEQ1", "*pExten",
                                 ST_COMMONIESREQUESTASSISTANCEDATA_DYN, group1,
                                 DumpCommIesReqAssistDataSeq1)),
};

using ReqAssistR9 = ST_REQUESTASSISTANCEDATA_R9_IES_DYN;
// This is where kEpduSeqC is used: the EPDU member is shown in full behind flag 3, while the
// A-GNSS member behind flag 1 stays a placeholder.
constexpr Row kReqAssistDataR9[] = {
    Flag("OP_CommIesReqAssistData", 0),
    Flag("OP_AGnssReqAssistData", 1),
    Flag("OP_OtdoaReqAssistData", 2),
    Flag("OP_EpduReqAssistData", 3),
    IfFlag(0,
           POS_POINTER_BRANCH("ST_COMM_IES_REQ_ASSIST_DATA", "*pCommIesReqAssistData", ReqAssistR9,
                              commonIEsRequestAssistanceData, DumpRows<kCommIesReqAssistData>)),
    IfFlag(1,
           POS_BYTE("NULL_SEQ", "AGnssReqAssistData", ReqAssistR9, a_gnss_RequestAssistanceData)),
    IfFlag(2, POS_POINTER_BRANCH("ST_OTDOA_REQ_ASSIST_DATA", "*pOtdoaReqAssistData", ReqAssistR9,
                                 otdoa_RequestAssistanceData, DumpRows<kOtdoaReqAssistData>)),
    IfFlag(3, POS_POINTER_BRANCH("ST_EPDU_SEQ_C", "*pEpduReqAssistData", ReqAssistR9,
                                 epdu_RequestAssistanceData, DumpRows<kEpduSeqC>)),
};

// The ordinals run against the spare numbers: 1 reads u.spare3, 2 reads u.spare2 and 3 reads
// u.spare1. The macro leaves off the final semicolon, so it is written here. The release-9 table
// has to be defined above, because its name goes into DumpRows.
POS_DYN_C1_CHOICE(kProvideCapabCho2, ST_PROVIDECAPABILITIES_DYN_CRITICALEXTENSIONS_C1,
                  "ST_PROVIDE_CAPAB_R9_IES", "*pProvideCapabR9", provideCapabilities_r9,
                  kProvideCapabR9);
// Ordinal 0 leads to the c1 table and ordinal 1 to the future alternative. "CrtclExtensFuture" can
// thus appear at two depths: directly under the outer choice, or under "*pC1" for a spare.
POS_DYN_CRITICAL_EXTENSIONS(kProvideCapabCho1, ST_PROVIDECAPABILITIES_DYN_CRITICALEXTENSIONS,
                            "ST_PROVIDE_CAPAB_CHO2", kProvideCapabCho2);
// Both messages have the same four alternatives and differ in struct, texts and release-9 table.
// These arguments must name the same message, since the union member is looked up in the struct
// given here.
POS_DYN_C1_CHOICE(kReqAssistDataCho2, ST_REQUESTASSISTANCEDATA_DYN_CRITICALEXTENSIONS_C1,
                  "ST_REQ_ASSIST_DATA_R9_IES", "*pReqAssistDataR9", requestAssistanceData_r9,
                  kReqAssistDataR9);
// The inner table is an argument of this one, so the c1 choice must come before it in the source.
POS_DYN_CRITICAL_EXTENSIONS(kReqAssistDataCho1, ST_REQUESTASSISTANCEDATA_DYN_CRITICALEXTENSIONS,
                            "ST_REQ_ASSIST_DATA_CHO2", kReqAssistDataCho2);

// ---- Header and body

// A decoded message: its one member, the critical-extensions choice at its start, as
// "CrtclExtens".
constexpr Row kProvideCapab[] = {
    POS_BRANCH("ST_PROVIDE_CAPAB_CHO1", "CrtclExtens", ST_PROVIDECAPABILITIES_DYN,
               criticalExtensions, DumpRows<kProvideCapabCho1>),
};
// This level adds the "CrtclExtens" branch between the message pointer and its choice. The choice
// rows are local to this source, so they go in through DumpRows, unlike in the two tables that
// follow.
constexpr Row kReqAssistData[] = {
    POS_BRANCH("ST_REQ_ASSIST_DATA_CHO1", "CrtclExtens", ST_REQUESTASSISTANCEDATA_DYN,
               criticalExtensions, DumpRows<kReqAssistDataCho1>),
};
// DumpProvideAssistDataCho1 is handed the choice and not the message, so the "CrtclExtens" branch
// has to be made here. Passing the message address would be right only while the choice stays at
// its start.
constexpr Row kProvideAssistData[] = {
    POS_BRANCH("ST_PROVIDE_ASSIST_DATA_CHO1", "CrtclExtens", ST_PROVIDEASSISTANCEDATA_DYN,
               criticalExtensions, DumpProvideAssistDataCho1),
};
// The division of work is the same as for assistance data: this table makes the branch, and
// DumpProvideLocatInfoCho1 fills it from the choice onward.
constexpr Row kProvideLocatInfo[] = {
    POS_BRANCH("ST_PROVIDE_LOCAT_INFO_CHO1", "CrtclExtens", ST_PROVIDELOCATIONINFORMATION_DYN,
               criticalExtensions, DumpProvideLocatInfoCho1),
};

using BodyC1 = ST_LPP_MESSAGEBODY_DYN_C1;
// The placeholder names skip Spare11: ordinal 0 is Spare12, ordinal 4 Spare10.
constexpr Row kLppMsgBodyDynCho1[] = {
    Choice(),
    IfChoice(0, POS_BYTE("NULL_TYPE", "Spare12", BodyC1, u.requestCapabilities)),
    IfChoice(1, POS_POINTER_BRANCH("ST_PROVIDE_CAPAB", "*pProvideCapab", BodyC1,
                                   u.provideCapabilities, DumpRows<kProvideCapab>)),
    IfChoice(2, POS_POINTER_BRANCH("ST_REQ_ASSIST_DATA", "*pReqAssistData", BodyC1,
                                   u.requestAssistanceData, DumpRows<kReqAssistData>)),
    IfChoice(3, POS_POINTER_BRANCH("ST_PROVIDE_ASSIST_DATA", "*pProvideAssistData", BodyC1,
                                   u.provideAssistanceData, DumpRows<kProvideAssistData>)),
    IfChoice(4, POS_BYTE("NULL_TYPE", "Spare10", BodyC1, u.requestLocationInformation)),
    IfChoice(5, POS_POINTER_BRANCH("ST_PROVIDE_LOCAT_INFO", "*pProvideLocatInfo", BodyC1,
                                   u.provideLocationInformation, DumpRows<kProvideLocatInfo>)),
    IfChoice(6, POS_BYTE("NULL_TYPE", "Spare9", BodyC1, u.abort)),
    IfChoice(7, POS_BYTE("NULL_TYPE", "Spare8", BodyC1, u.error)),
    IfChoice(8, POS_BYTE("NULL_TYPE", "Spare7", BodyC1, u.spare7)),
    IfChoice(9, POS_BYTE("NULL_TYPE", "Spare6", BodyC1, u.spare6)),
    IfChoice(10, POS_BYTE("NULL_TYPE", "Spare5", BodyC1, u.spare5)),
    IfChoice(11, POS_BYTE("NULL_TYPE", "Spare4", BodyC1, u.spare4)),
    IfChoice(12, POS_BYTE("NULL_TYPE", "Spare3", BodyC1, u.spare3)),
    IfChoice(13, POS_BYTE("NULL_TYPE", "Spare2", BodyC1, u.spare2)),
    IfChoice(14, POS_BYTE("NULL_TYPE", "Spare1", BodyC1, u.spare1)),
    IfChoice(15, POS_BYTE("NULL_TYPE", "Spare0", BodyC1, u.spare0)),
};

// Ordinal 1 reads u.messageClassExtension but is labelled "CrtclExtensFuture", while the embedded
// form labels the same alternative "MsgClassExten". The embedded source has a table of this name
// too; the unnamed namespaces keep the two apart.
constexpr Row kLppMsgBody[] = {
    Choice(),
    IfChoice(0, POS_POINTER_BRANCH("ST_LPP_MSG_BODY_DYN_CHO1", "*pC1", ST_LPP_MESSAGEBODY_DYN, u.c1,
                                   DumpRows<kLppMsgBodyDynCho1>)),
    IfChoice(1, POS_BYTE("NULL_SEQ", "CrtclExtensFuture", ST_LPP_MESSAGEBODY_DYN,
                         u.messageClassExtension)),
};

// Both members are mandatory, so there are no flags at this level. Whether there is a transaction
// id at all is decided by flag 0 of the message.
constexpr Row kLppTransIdD[] = {
    POS_LEAF("ENUM_INITIATOR", "enInitiator", ST_LPP_TRANSACTIONID_DYN, initiator),
    POS_LEAF("UINT8", "ucTransactionNum", ST_LPP_TRANSACTIONID_DYN, transactionNumber),
};

// The request bit is shown whether true or false, and the indicator only with flag 0. An
// acknowledgement can ask for a reply, carry an indicator, or do both.
constexpr Row kAcknowledgementE[] = {
    Flag("OP_AckInd", 0),
    POS_LEAF("BOOL_TYPE", "bAckRequested", ST_ACKNOWLEDGEMENT_DYN, ackRequested),
    IfFlag(0, POS_LEAF("UINT8", "ucAckInd", ST_ACKNOWLEDGEMENT_DYN, ackIndicator)),
};

// The end-of-transaction value is mandatory and keeps its place between the optional members. With
// flags 0 and 3 set, the output is the four presence leaves, "*pTransactionId", "bEndTrans" and
// "*pLppMsgBody". A message that merely acknowledges has flag 3 clear and ends with
// "*pAcknowledgement".
constexpr Row kLppMsgDyn[] = {
    Flag("OP_TransactionId", 0),
    Flag("OP_SequenceNum", 1),
    Flag("OP_Acknowledgement", 2),
    Flag("OP_LppMsgBody", 3),
    IfFlag(0, POS_POINTER_BRANCH("ST_LPP_TRANS_ID_D", "*pTransactionId", ST_LPP_MESSAGE_DYN,
                                 transactionID, DumpRows<kLppTransIdD>)),
    POS_LEAF("UINT8", "bEndTrans", ST_LPP_MESSAGE_DYN, endTransaction),
    IfFlag(1, POS_LEAF("UINT8", "ucSequenceNum", ST_LPP_MESSAGE_DYN, sequenceNumber)),
    IfFlag(2, POS_POINTER_BRANCH("ST_ACKNOWLEDGEMENT_E", "*pAcknowledgement", ST_LPP_MESSAGE_DYN,
                                 acknowledgement, DumpRows<kAcknowledgementE>)),
    IfFlag(3, POS_POINTER_BRANCH("ST_LPP_MSG_BODY", "*pLppMsgBody", ST_LPP_MESSAGE_DYN,
                                 lpp_MessageBody, DumpRows<kLppMsgBody>)),
};

}  // namespace

// The data must start at an ST_LPP_MESSAGE_DYN, because the top table takes its members from that
// struct; an ST_LPP_MESSAGE would be read with the wrong layout. The pointers inside are followed
// during the call, so what they point to has to be valid until it returns. The result is added to
// root.items, and the context is passed on unchanged.
void DumpLppMsgDyn(const std::uint8_t* data, AirStructRoot& root, const DumpContext& context) {
  AddRows(root.items, data, kLppMsgDyn, context);
}

}  // namespace qn::ethergram::positioning
