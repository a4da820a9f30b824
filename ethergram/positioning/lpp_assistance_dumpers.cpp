// The provideAssistanceData tree of the pointer-linked LPP form (TS 36.355
// ProvideAssistanceData-r9-IEs): the OTDOA reference cell and its PRS configuration with the
// muting pattern, the neighbour cells by frequency layer, the release-14 additional PRS
// configurations and PRS hopping, and the NB-IoT reference and neighbour cells with their NPRS
// configurations. A-GNSS and EPDU assistance data are one placeholder byte each. Tables are
// defined children first.
#include <cstdint>

#include "ethergram/positioning/lpp_dynamic_rows.h"
#include "ethergram/positioning/lpp_shared_dumpers.h"
#include "ethergram/positioning/positioning_rows.h"
#include "sigunpack/generated/per_structs.h"

namespace qn::ethergram::positioning {
namespace {

// A fixed byte array behind a pointer: one decimal leaf per byte, always the whole array.
template <typename Array>
constexpr Row PointedBytes(std::string_view type, std::string_view name) {
  // The array is itself the block the pointer leads to, so no structure member is there to name
  // and both position arguments are zero. Its extent travels in the Array template argument, which
  // is why callers pass a full type such as std::uint8_t[8] and not an element pointer. The null
  // last argument fits plain byte elements, which have no subtree of their own.
  return ListRow<Array>(Form::kByteArray, type, name, 0, 0, "UINT8", nullptr);
}

// ---- PRS configuration

using Muting = ST_PRS_INFO_DYN_PRS_MUTINGINFO_R9;
// The array extent is fixed per table, so every long pattern length needs a table of its own. The
// byte count is the bit count divided by eight: 64 / 8 = 8 here, up to 1024 / 8 = 128 for the last
// one. The type text repeats that number by hand and has to change together with the template
// argument.
constexpr Row kPo64[] = {PointedBytes<std::uint8_t[8]>("UINT8[8]", "aucPo64V1420")};
constexpr Row kPo128[] = {PointedBytes<std::uint8_t[16]>("UINT8[16]", "aucPo128V1420")};
constexpr Row kPo256[] = {PointedBytes<std::uint8_t[32]>("UINT8[32]", "aucPo256V1420")};
constexpr Row kPo512[] = {PointedBytes<std::uint8_t[64]>("UINT8[64]", "aucPo512V1420")};
constexpr Row kPo1024[] = {PointedBytes<std::uint8_t[128]>("UINT8[128]", "aucPo1024V1420")};
// Confirms that the union member points to a whole 128-byte array and not to a single byte, for
// which sizeof would give 1. PointedBytes depends on this, since it treats the pointer target as
// the array. The operand of sizeof is not evaluated, so the null pointer in the value-initialised
// Muting is never followed.
static_assert(sizeof(*Muting{}.u.po1024_v1420) == 128);

// Patterns of up to 32 bits are integers; longer ones byte arrays behind a pointer.
constexpr Row kPrsInfoCho3[] = {
    Choice(),
    IfChoice(0, POS_LEAF("UINT8", "ucPo2R9", Muting, u.po2_r9)),
    IfChoice(1, POS_LEAF("UINT8", "ucPo4R9", Muting, u.po4_r9)),
    IfChoice(2, POS_LEAF("UINT8", "ucPo8R9", Muting, u.po8_r9)),
    IfChoice(3, POS_LEAF("UINT16", "usPo16R9", Muting, u.po16_r9)),
    IfChoice(4, POS_LEAF("UINT32", "ulPo32V1420", Muting, u.po32_v1420)),
    IfChoice(5, POS_POINTER_BRANCH("ST_PRS_INFO_BIT10", "*pPo64V1420", Muting, u.po64_v1420,
                                   DumpRows<kPo64>)),
    IfChoice(6, POS_POINTER_BRANCH("ST_PRS_INFO_BIT11", "*pPo128V1420", Muting, u.po128_v1420,
                                   DumpRows<kPo128>)),
    IfChoice(7, POS_POINTER_BRANCH("ST_PRS_INFO_BIT12", "*pPo256V1420", Muting, u.po256_v1420,
                                   DumpRows<kPo256>)),
    IfChoice(8, POS_POINTER_BRANCH("ST_PRS_INFO_BIT13", "*pPo512V1420", Muting, u.po512_v1420,
                                   DumpRows<kPo512>)),
    IfChoice(9, POS_POINTER_BRANCH("ST_PRS_INFO_BIT14", "*pPo1024V1420", Muting, u.po1024_v1420,
                                   DumpRows<kPo1024>)),
};

// This structure holds a fixed array with no counter, so aElem stands in both member positions,
// where the counted lists below name ulCnt and pElem. The element text is the named integer type,
// not the plain UINT8 that PointedBytes uses.
constexpr Row kPrsInfoSeq17[] = {
    POS_ARRAY(kByteArray, "UINT8_PRS_INFO_INT18[3]", "aucPrsInfoInt18",
              ST_PRS_INFO_DYN_GROUP1_PRSHOPPINGINFO_R14_NB4_R14, aElem, aElem,
              "UINT8_PRS_INFO_INT18", nullptr),
};

using Hopping = ST_PRS_INFO_DYN_GROUP1_PRSHOPPINGINFO_R14;
// Alternative 0 keeps its single value inside the union, while alternative 1 keeps a pointer in
// the same storage. The IfChoice guards are therefore essential: with choice 0 and a value of 5,
// an unguarded second row would take bytes holding that 5 for an address.
constexpr Row kPrsInfoCho16[] = {
    Choice(),
    IfChoice(0, POS_LEAF("UINT8", "ucNb2R14", Hopping, u.nb2_r14)),
    IfChoice(1, POS_POINTER_BRANCH("ST_PRS_INFO_SEQ17", "*pNb4R14", Hopping, u.nb4_r14,
                                   DumpRows<kPrsInfoSeq17>)),
};

using PrsGroup1 = ST_PRS_INFO_DYN_GROUP1;
// The number in an IfFlag row refers to the Flag row with the same number, not to its position in
// the table. With flags 0 and 3 set, the value rows that apply are the PRS id and the hopping
// branch, and rows 1 and 2 drop out. When a member is inserted, both numbers have to move
// together, or a value would be shown under another member's presence flag.
constexpr Row kPrsInfoSeq4[] = {
    Flag("OP_PrsIdR14", 0),
    Flag("OP_AddNumDlFramesR14", 1),
    Flag("OP_PrsOccGroupLenR14", 2),
    Flag("OP_PrsHoppingInfoR14", 3),
    IfFlag(0, POS_LEAF("UINT16", "usPrsIdR14", PrsGroup1, prsID_r14)),
    IfFlag(1, POS_LEAF("UINT8", "ucAddNumDlFramesR14", PrsGroup1, add_numDL_Frames_r14)),
    IfFlag(2,
           POS_LEAF("ENUM_PRS_INFO_ENUM15", "enPrsOccGroupLenR14", PrsGroup1, prsOccGroupLen_r14)),
    IfFlag(3, POS_POINTER_BRANCH("ST_PRS_INFO_CHO16", "*pPrsHoppingInfoR14", PrsGroup1,
                                 prsHoppingInfo_r14, DumpRows<kPrsInfoCho16>)),
};

// Four tables lead here: the reference cell, its additional configurations, the neighbour cell and
// the neighbour's additional configurations. A change to these rows shows up in all four places.
// Bandwidth, configuration index and number of frames carry no guard, while the muting and
// extension pointers are followed only when their flags are set.
constexpr Row kPrsInfo[] = {
    Flag("OP_PrsMutingInfoR9", 0),
    Flag("OP_Exten", 1),
    POS_LEAF("ENUM_PRS_INFO_ENUM1", "enPrsBandwidth", ST_PRS_INFO_DYN, prs_Bandwidth),
    POS_LEAF("UINT16", "usPrsConfgIndex", ST_PRS_INFO_DYN, prs_ConfigurationIndex),
    POS_LEAF("ENUM_PRS_INFO_ENUM2", "enNumDlFrames", ST_PRS_INFO_DYN, numDL_Frames),
    IfFlag(0, POS_POINTER_BRANCH("ST_PRS_INFO_CHO3", "*pPrsMutingInfoR9", ST_PRS_INFO_DYN,
                                 prs_MutingInfo_r9, DumpRows<kPrsInfoCho3>)),
    IfFlag(1, POS_POINTER_BRANCH("ST_PRS_INFO_SEQ4", "*pExten", ST_PRS_INFO_DYN, group1,
                                 DumpRows<kPrsInfoSeq4>)),
};

// ---- Reference cell

constexpr Row kOtdoaRefCellInfoSeq7[] = {
    POS_POINTED_LIST("ST_PRS_INFO", "*pPrsInfo",
                     ST_OTDOA_REFERENCECELLINFO_DYN_GROUP2_ADDPRSCONFIGREF_R14, ulCnt, pElem,
                     DumpRows<kPrsInfo>),
};

using RefGroup2 = ST_OTDOA_REFERENCECELLINFO_DYN_GROUP2;
// Flag 2 tells whether the boolean is present and the leaf gives its value, so an absent member
// stays distinct from a false one. Flag 4 leads through a pointer to a counted list whose elements
// use kPrsInfo directly, the same table as the cell's main configuration.
constexpr Row kOtdoaRefCellInfoSeq4[] = {
    Flag("OP_TpIdR14", 0),
    Flag("OP_CpLenCrsR14", 1),
    Flag("OP_SameMbsfNconfigRefR14", 2),
    Flag("OP_DlBandwidthR14", 3),
    Flag("OP_AddPrSconfigRefR14", 4),
    IfFlag(0, POS_LEAF("UINT16", "usTpIdR14", RefGroup2, tpId_r14)),
    IfFlag(1,
           POS_LEAF("ENUM_OTDOA_REF_CELL_INFO_ENUM5", "enCpLenCrsR14", RefGroup2, cpLengthCRS_r14)),
    IfFlag(2, POS_LEAF("BOOL_TYPE", "bSameMbsfNconfigRefR14", RefGroup2, sameMBSFNconfigRef_r14)),
    IfFlag(3, POS_LEAF("ENUM_OTDOA_REF_CELL_INFO_ENUM6", "enDlBandwidthR14", RefGroup2,
                       dlBandwidth_r14)),
    IfFlag(4, POS_POINTER_BRANCH("ST_OTDOA_REF_CELL_INFO_SEQ7", "*pAddPrSconfigRefR14", RefGroup2,
                                 addPRSconfigRef_r14, DumpRows<kOtdoaRefCellInfoSeq7>)),
};

// The reference cell's EARFCN extension has the layout of the measured reference's.
static_assert(sizeof(ST_OTDOA_REFERENCECELLINFO_DYN_GROUP1) ==
                  sizeof(ST_OTDOA_SIGNALMEASUREMENTINFORMATION_DYN_GROUP1) &&
              offsetof(ST_OTDOA_REFERENCECELLINFO_DYN_GROUP1, earfcnRef_v9a0) ==
                  offsetof(ST_OTDOA_SIGNALMEASUREMENTINFORMATION_DYN_GROUP1, earfcnRef_v9a0));

using RefCell = ST_OTDOA_REFERENCECELLINFO_DYN;
// The physical cell id and the cyclic prefix length have no flag and appear for every reference
// cell. Flag 4 hands group1 to DumpOtdoaSignalMeasInfoSeq2, a dumper for another structure; that
// is valid only because of the layout check above, and the branch still carries this cell's own
// type text. The two extension groups have separate flags, so either can appear without the other.
constexpr Row kOtdoaRefCellInfo[] = {
    Flag("OP_CellGlobalId", 0),
    Flag("OP_EarfcnRef", 1),
    Flag("OP_AntennaPortCfg", 2),
    Flag("OP_PrsInfo", 3),
    Flag("OP_Exten", 4),
    Flag("OP_Exten001", 5),
    POS_LEAF("UINT16", "usPhysCellId", RefCell, physCellId),
    IfFlag(0, POS_POINTER_BRANCH("ST_ECGI", "*pCellGlobalId", RefCell, cellGlobalId, DumpEcgi)),
    IfFlag(1, POS_LEAF("UINT16", "usEarfcnRef", RefCell, earfcnRef)),
    IfFlag(2, POS_LEAF("ENUM_OTDOA_REF_CELL_INFO_ENUM1", "enAntennaPortCfg", RefCell,
                       antennaPortConfig)),
    POS_LEAF("ENUM_OTDOA_REF_CELL_INFO_ENUM2", "enCpLen", RefCell, cpLength),
    IfFlag(3, POS_POINTER_BRANCH("ST_PRS_INFO", "*pPrsInfo", RefCell, prsInfo, DumpRows<kPrsInfo>)),
    IfFlag(4, POS_POINTER_BRANCH("ST_OTDOA_REF_CELL_INFO_SEQ3", "*pExten", RefCell, group1,
                                 DumpOtdoaSignalMeasInfoSeq2)),
    IfFlag(5, POS_POINTER_BRANCH("ST_OTDOA_REF_CELL_INFO_SEQ4", "*pExten001", RefCell, group2,
                                 DumpRows<kOtdoaRefCellInfoSeq4>)),
};

// ---- Neighbour cells by frequency layer

constexpr Row kAddPrSconfigNeighbElementR14[] = {
    Flag("OP_AddPrsInfoR14", 0),
    IfFlag(0, POS_POINTER_BRANCH("ST_PRS_INFO", "*pAddPrsInfoR14",
                                 ST_ADD_PRSCONFIGNEIGHBOURELEMENT_R14_DYN, add_prsInfo_r14,
                                 DumpRows<kPrsInfo>)),
};
// Unlike the reference cell's list, the elements here are not PRS configurations themselves but
// small structures with a presence flag. An entry can thus occupy a place in the list and carry no
// configuration, and it then shows its flag without a branch. Using kPrsInfo as the element dumper
// would read the flag structure as configuration fields.
constexpr Row kOtdoaNeighbCellInfoElementSeq8[] = {
    POS_POINTED_LIST("ST_ADD_PR_SCONFIG_NEIGHB_ELEMENT_R14", "*pAddPrSconfigNeighbElementR14",
                     ST_OTDOA_NEIGHBOURCELLINFOELEMENT_DYN_GROUP2_ADDPRSCONFIGNEIGHBOUR_R14, ulCnt,
                     pElem, DumpRows<kAddPrSconfigNeighbElementR14>),
};

using NeighbGroup2 = ST_OTDOA_NEIGHBOURCELLINFOELEMENT_DYN_GROUP2;
// The numbering differs from the reference cell's group: flag 1 is the PRS-only indication here,
// which moves the CRS prefix length from 1 to 2, the bandwidth from 3 to 4 and the additional
// configurations from 4 to 5. Rows copied between the two tables need new flag numbers.
constexpr Row kOtdoaNeighbCellInfoElementSeq4[] = {
    Flag("OP_TpIdR14", 0),
    Flag("OP_PrsOnlyTpR14", 1),
    Flag("OP_CpLenCrsR14", 2),
    Flag("OP_SameMbsfNconfigNeighbR14", 3),
    Flag("OP_DlBandwidthR14", 4),
    Flag("OP_AddPrSconfigNeighbR14", 5),
    IfFlag(0, POS_LEAF("UINT16", "usTpIdR14", NeighbGroup2, tpId_r14)),
    IfFlag(1, POS_LEAF("ENUM_OTDOA_NEIGHB_CELL_INFO_ELEMENT_ENUM5", "enPrsOnlyTpR14", NeighbGroup2,
                       prs_only_tp_r14)),
    IfFlag(2, POS_LEAF("ENUM_OTDOA_NEIGHB_CELL_INFO_ELEMENT_ENUM6", "enCpLenCrsR14", NeighbGroup2,
                       cpLengthCRS_r14)),
    IfFlag(3, POS_LEAF("BOOL_TYPE", "bSameMbsfNconfigNeighbR14", NeighbGroup2,
                       sameMBSFNconfigNeighbour_r14)),
    IfFlag(4, POS_LEAF("ENUM_OTDOA_NEIGHB_CELL_INFO_ELEMENT_ENUM7", "enDlBandwidthR14",
                       NeighbGroup2, dlBandwidth_r14)),
    IfFlag(5, POS_POINTER_BRANCH("ST_OTDOA_NEIGHB_CELL_INFO_ELEMENT_SEQ8",
                                 "*pAddPrSconfigNeighbR14", NeighbGroup2, addPRSconfigNeighbour_r14,
                                 DumpRows<kOtdoaNeighbCellInfoElementSeq8>)),
};

// The value is a 32-bit leaf, whereas the EARFCN in the cell's main part is a 16-bit one. Both
// have their own flag, one here and one in the cell, so the tree can show either, both or neither.
constexpr Row kOtdoaNeighbCellInfoElementSeq3[] = {
    Flag("OP_EarfcnV9a0", 0),
    IfFlag(0, POS_LEAF("UINT32", "ulEarfcnV9a0", ST_OTDOA_NEIGHBOURCELLINFOELEMENT_DYN_GROUP1,
                       earfcn_v9a0)),
};

using NeighbCell = ST_OTDOA_NEIGHBOURCELLINFOELEMENT_DYN;
// The cyclic prefix length is optional here (flag 2), although the reference cell always has one.
// Only the physical cell id, the expected RSTD and its uncertainty are unguarded. The last two
// stand between the offsets and the extension groups, so the rows for flags 7 and 8 follow them
// although all the flags are listed together at the top.
constexpr Row kOtdoaNeighbCellInfoElement[] = {
    Flag("OP_CellGlobalId", 0),
    Flag("OP_Earfcn", 1),
    Flag("OP_CpLen", 2),
    Flag("OP_PrsInfo", 3),
    Flag("OP_AntennaPortCfg", 4),
    Flag("OP_SlotNumOffset", 5),
    Flag("OP_PrsSubframeOffset", 6),
    Flag("OP_Exten", 7),
    Flag("OP_Exten001", 8),
    POS_LEAF("UINT16", "usPhysCellId", NeighbCell, physCellId),
    IfFlag(0, POS_POINTER_BRANCH("ST_ECGI", "*pCellGlobalId", NeighbCell, cellGlobalId, DumpEcgi)),
    IfFlag(1, POS_LEAF("UINT16", "usEarfcn", NeighbCell, earfcn)),
    IfFlag(2,
           POS_LEAF("ENUM_OTDOA_NEIGHB_CELL_INFO_ELEMENT_ENUM1", "enCpLen", NeighbCell, cpLength)),
    IfFlag(3,
           POS_POINTER_BRANCH("ST_PRS_INFO", "*pPrsInfo", NeighbCell, prsInfo, DumpRows<kPrsInfo>)),
    IfFlag(4, POS_LEAF("ENUM_OTDOA_NEIGHB_CELL_INFO_ELEMENT_ENUM2", "enAntennaPortCfg", NeighbCell,
                       antennaPortConfig)),
    IfFlag(5, POS_LEAF("UINT8", "ucSlotNumOffset", NeighbCell, slotNumberOffset)),
    IfFlag(6, POS_LEAF("UINT16", "usPrsSubframeOffset", NeighbCell, prs_SubframeOffset)),
    POS_LEAF("UINT16", "usExpectedRstd", NeighbCell, expectedRSTD),
    POS_LEAF("UINT16", "usExpectedRstdUncertn", NeighbCell, expectedRSTD_Uncertainty),
    IfFlag(7, POS_POINTER_BRANCH("ST_OTDOA_NEIGHB_CELL_INFO_ELEMENT_SEQ3", "*pExten", NeighbCell,
                                 group1, DumpRows<kOtdoaNeighbCellInfoElementSeq3>)),
    IfFlag(8, POS_POINTER_BRANCH("ST_OTDOA_NEIGHB_CELL_INFO_ELEMENT_SEQ4", "*pExten001", NeighbCell,
                                 group2, DumpRows<kOtdoaNeighbCellInfoElementSeq4>)),
};

// A frequency layer is itself a list lying in the layer array: its dumper gets the element.
constexpr Row kOtdoaNeighbFreqInfo[] = {
    POS_POINTED_LIST("ST_OTDOA_NEIGHB_CELL_INFO_ELEMENT", "*pOtdoaNeighbCellInfoElement",
                     ST_OTDOA_NEIGHBOURFREQINFO_DYN, ulCnt, pElem,
                     DumpRows<kOtdoaNeighbCellInfoElement>),
};
// Two counted lists are nested: the outer count gives the frequency layers, and each layer brings
// its own count and cell pointer. For two layers with counts 3 and 1, kOtdoaNeighbFreqInfo is
// applied twice and kOtdoaNeighbCellInfoElement four times.
constexpr Row kOtdoaNeighbCellInfoList[] = {
    POS_POINTED_LIST("ST_OTDOA_NEIGHB_FREQ_INFO", "*pOtdoaNeighbFreqInfo",
                     ST_OTDOA_NEIGHBOURCELLINFOLIST_DYN, ulCnt, pElem,
                     DumpRows<kOtdoaNeighbFreqInfo>),
};

// ---- NB-IoT (release 14)

constexpr Row kCarrFreqNbR14[] = {
    Flag("OP_CarrFreqOffsetR14", 0),
    POS_LEAF("UINT32", "ulCarrFreqR14", ST_CARRIERFREQ_NB_R14_DYN, carrierFreq_r14),
    IfFlag(0, POS_LEAF("ENUM_CARR_FREQ_OFFSET_NB_R14", "enCarrFreqOffsetR14",
                       ST_CARRIERFREQ_NB_R14_DYN, carrierFreqOffset_r14)),
};

// The NPRS muting patterns of part A and part B share one layout; every leaf carries the 16-bit
// type text, also those read from a byte.
using MutingA = ST_NPRS_INFO_R14_DYN_PARTA_R14_NPRS_MUTINGINFOA_R14;
using MutingB = ST_NPRS_INFO_R14_DYN_PARTB_R14_NPRS_MUTINGINFOB_R14;
// The table below takes its offsets from MutingA but is also applied to part B's muting structure.
// Members of a union share one start address, so comparing the offset of a single alternative
// settles the position of all four. A layout change on one side then stops the build, where
// otherwise part B would be read at the wrong place.
static_assert(sizeof(MutingA) == sizeof(MutingB) &&
              offsetof(MutingA, u.po16_r14) == offsetof(MutingB, u.po16_r14));
// Only the child rows are shared. The heading comes from the branch that leads here,
// ST_NPRS_INFO_R14_CHO5 in part A and ST_NPRS_INFO_R14_CHO9 in part B. The type text is separate
// from the union member named in each row, so changing one does not change the other.
constexpr Row kNprsInfoR14Cho5[] = {
    Choice(),
    IfChoice(0, POS_LEAF("UINT16", "ucPo2R14", MutingA, u.po2_r14)),
    IfChoice(1, POS_LEAF("UINT16", "ucPo4R14", MutingA, u.po4_r14)),
    IfChoice(2, POS_LEAF("UINT16", "ucPo8R14", MutingA, u.po8_r14)),
    IfChoice(3, POS_LEAF("UINT16", "usPo16R14", MutingA, u.po16_r14)),
};

using Bitmap = ST_NPRS_INFO_R14_DYN_PARTA_R14_NPRSBITMAP_R14;
// Forty subframes at one bit each take 40 / 8 = 5 bytes, which no ordinary integer type matches,
// so the pattern is shown as bytes.
constexpr Row kNprsInfoR14Bit11[] = {
    PointedBytes<std::uint8_t[5]>("UINT8[5]", "aucSubframePattern40R14")};
// The 10-subframe pattern fits a 16-bit integer, its largest value being 1023, and lies in the
// union itself. The 40-subframe pattern lies behind a pointer in the same storage, so that pointer
// has a meaning only when the choice is 1.
constexpr Row kNprsInfoR14Cho4[] = {
    Choice(),
    IfChoice(0, POS_LEAF("UINT16", "usSubframePattern10R14", Bitmap, u.subframePattern10_r14)),
    IfChoice(1, POS_POINTER_BRANCH("ST_NPRS_INFO_R14_BIT11", "*pSubframePattern40R14", Bitmap,
                                   u.subframePattern40_r14, DumpRows<kNprsInfoR14Bit11>)),
};

using PartA = ST_NPRS_INFO_R14_DYN_PARTA_R14;
// The bitmap is embedded in part A, so it uses POS_BRANCH, its name has no star and no flag guards
// it. A pointer branch there would take the bitmap's own first bytes for an address. The muting
// pattern is the opposite case: optional, and reached through a pointer that counts only when flag
// 0 is set.
constexpr Row kNprsInfoR14Seq2[] = {
    Flag("OP_NprsMutingInfoAR14", 0),
    POS_BRANCH("ST_NPRS_INFO_R14_CHO4", "NprsBitmapR14", PartA, nprsBitmap_r14,
               DumpRows<kNprsInfoR14Cho4>),
    IfFlag(0, POS_POINTER_BRANCH("ST_NPRS_INFO_R14_CHO5", "*pNprsMutingInfoAR14", PartA,
                                 nprs_MutingInfoA_r14, DumpRows<kNprsInfoR14Cho5>)),
};

using PartB = ST_NPRS_INFO_R14_DYN_PARTB_R14;
// Period, start subframe and number of subframes are unguarded, so part B shows them whenever it
// is present. The muting branch goes through the table written for part A, which the layout check
// above permits.
constexpr Row kNprsInfoR14Seq3[] = {
    Flag("OP_NprsMutingInfoBR14", 0),
    POS_LEAF("ENUM_NPRS_INFO_R14_ENUM6", "enNprsPeriodR14", PartB, nprs_Period_r14),
    POS_LEAF("ENUM_NPRS_INFO_R14_ENUM7", "enNprsStartSfR14", PartB, nprs_startSF_r14),
    POS_LEAF("ENUM_NPRS_INFO_R14_ENUM8", "enNprsNumSfR14", PartB, nprs_NumSF_r14),
    IfFlag(0, POS_POINTER_BRANCH("ST_NPRS_INFO_R14_CHO9", "*pNprsMutingInfoBR14", PartB,
                                 nprs_MutingInfoB_r14, DumpRows<kNprsInfoR14Cho5>)),
};

using Nprs = ST_NPRS_INFO_R14_DYN;
// Parts A and B have separate flags and are not alternatives of a choice: a configuration may show
// one, both or neither. The operation mode is the only value without a guard. The carrier goes
// through kCarrFreqNbR14, which the NB-IoT cell tables use as well, so a change there reaches this
// branch too.
constexpr Row kNprsInfoR14[] = {
    Flag("OP_NprsCarrR14", 0),
    Flag("OP_NprsSeqInfoR14", 1),
    Flag("OP_NprsIdR14", 2),
    Flag("OP_PartAR14", 3),
    Flag("OP_PartBR14", 4),
    POS_LEAF("ENUM_NPRS_INFO_R14_ENUM1", "enOperationModeInfoNprsR14", Nprs,
             operationModeInfoNPRS_r14),
    IfFlag(0, POS_POINTER_BRANCH("ST_CARR_FREQ_NB_R14", "*pNprsCarrR14", Nprs, nprs_carrier_r14,
                                 DumpRows<kCarrFreqNbR14>)),
    IfFlag(1, POS_LEAF("UINT8", "ucNprsSeqInfoR14", Nprs, nprsSequenceInfo_r14)),
    IfFlag(2, POS_LEAF("UINT16", "usNprsIdR14", Nprs, nprsID_r14)),
    IfFlag(3, POS_POINTER_BRANCH("ST_NPRS_INFO_R14_SEQ2", "*pPartAR14", Nprs, partA_r14,
                                 DumpRows<kNprsInfoR14Seq2>)),
    IfFlag(4, POS_POINTER_BRANCH("ST_NPRS_INFO_R14_SEQ3", "*pPartBR14", Nprs, partB_r14,
                                 DumpRows<kNprsInfoR14Seq3>)),
};

// This one list table serves the cells' first NPRS list and also the second one inside their
// extension group. The branch that leads here supplies the distinguishing name.
constexpr Row kPrsInfoNbR14[] = {
    POS_POINTED_LIST("ST_NPRS_INFO_R14", "*pNprsInfoR14", ST_PRS_INFO_NB_R14_DYN, ulCnt, pElem,
                     DumpRows<kNprsInfoR14>),
};

// The second NPRS list of both NB-IoT cell structures.
using NbGroup1 = ST_OTDOA_NEIGHBOURCELLINFONB_R14_DYN_GROUP1;
// The table below is built from the neighbour cell's extension group and is applied to the
// reference cell's too. Equal size and equal pointer offset are what make that sharing valid; if
// either structure changes alone, the build stops here.
static_assert(sizeof(NbGroup1) == sizeof(ST_OTDOA_REFERENCECELLINFONB_R14_DYN_GROUP1) &&
              offsetof(NbGroup1, nprsInfo_Type2_v1470) ==
                  offsetof(ST_OTDOA_REFERENCECELLINFONB_R14_DYN_GROUP1, nprsInfo_Type2_v1470));
// The branch that leads here chooses the heading, ST_OTDOA_REF_CELL_INFO_NB_R14_SEQ3 or
// ST_OTDOA_NEIGHB_CELL_INFO_NB_R14_SEQ3, so both cells keep their own type text over the same
// rows.
constexpr Row kOtdoaNeighbCellInfoNbR14Seq3[] = {
    Flag("OP_NprsInfoType2V1470", 0),
    IfFlag(0, POS_POINTER_BRANCH("ST_PRS_INFO_NB_R14", "*pNprsInfoType2V1470", NbGroup1,
                                 nprsInfo_Type2_v1470, DumpRows<kPrsInfoNbR14>)),
};

using RefNb = ST_OTDOA_REFERENCECELLINFONB_R14_DYN;
// No member is unconditional here, not even the cell id, which the LTE reference cell always has.
// With all eight flags clear, no value row applies and the flags are all that is left to show. The
// extension flag is 7, directly after the NPRS list.
constexpr Row kOtdoaRefCellInfoNbR14[] = {
    Flag("OP_PhysCellIdNbR14", 0),
    Flag("OP_CellGlobalIdNbR14", 1),
    Flag("OP_CarrFreqRefR14", 2),
    Flag("OP_EarfcnR14", 3),
    Flag("OP_EutraNumCrsPortsR14", 4),
    Flag("OP_OtdoaSib1NbRepetitionsR14", 5),
    Flag("OP_NprsInfoR14", 6),
    Flag("OP_Exten", 7),
    IfFlag(0, POS_LEAF("UINT16", "usPhysCellIdNbR14", RefNb, physCellIdNB_r14)),
    IfFlag(1, POS_POINTER_BRANCH("ST_ECGI", "*pCellGlobalIdNbR14", RefNb, cellGlobalIdNB_r14,
                                 DumpEcgi)),
    IfFlag(2, POS_POINTER_BRANCH("ST_CARR_FREQ_NB_R14", "*pCarrFreqRefR14", RefNb,
                                 carrierFreqRef_r14, DumpRows<kCarrFreqNbR14>)),
    IfFlag(3, POS_LEAF("UINT32", "ulEarfcnR14", RefNb, earfcn_r14)),
    IfFlag(4, POS_LEAF("ENUM_OTDOA_REF_CELL_INFO_NB_R14_ENUM1", "enEutraNumCrsPortsR14", RefNb,
                       eutra_NumCRS_Ports_r14)),
    IfFlag(5, POS_LEAF("ENUM_OTDOA_REF_CELL_INFO_NB_R14_ENUM2", "enOtdoaSib1NbRepetitionsR14",
                       RefNb, otdoa_SIB1_NB_repetitions_r14)),
    IfFlag(6, POS_POINTER_BRANCH("ST_PRS_INFO_NB_R14", "*pNprsInfoR14", RefNb, nprsInfo_r14,
                                 DumpRows<kPrsInfoNbR14>)),
    IfFlag(7, POS_POINTER_BRANCH("ST_OTDOA_REF_CELL_INFO_NB_R14_SEQ3", "*pExten", RefNb, group1,
                                 DumpRows<kOtdoaNeighbCellInfoNbR14Seq3>)),
};

using NeighbNb = ST_OTDOA_NEIGHBOURCELLINFONB_R14_DYN;
// Flags 0 to 6 match the NB-IoT reference cell's numbering. Flags 7 to 12 exist only for
// neighbours, which pushes the extension flag from 7 to 13. Even the expected RSTD and its
// uncertainty are optional here (flags 10 and 11), while the LTE neighbour cell always shows them.
constexpr Row kOtdoaNeighbCellInfoNbR14[] = {
    Flag("OP_PhysCellIdNbR14", 0),
    Flag("OP_CellGlobalIdNbR14", 1),
    Flag("OP_CarrFreqR14", 2),
    Flag("OP_EarfcnR14", 3),
    Flag("OP_EutraNumCrsPortsR14", 4),
    Flag("OP_OtdoaSib1NbRepetitionsR14", 5),
    Flag("OP_NprsInfoR14", 6),
    Flag("OP_NprsSlotNumOffsetR14", 7),
    Flag("OP_NprsSfnOffsetR14", 8),
    Flag("OP_NprsSubframeOffsetR14", 9),
    Flag("OP_ExpectedRstdR14", 10),
    Flag("OP_ExpectedRstdUncertnR14", 11),
    Flag("OP_PrsNeighbCellIndexR14", 12),
    Flag("OP_Exten", 13),
    IfFlag(0, POS_LEAF("UINT16", "usPhysCellIdNbR14", NeighbNb, physCellIdNB_r14)),
    IfFlag(1, POS_POINTER_BRANCH("ST_ECGI", "*pCellGlobalIdNbR14", NeighbNb, cellGlobalIdNB_r14,
                                 DumpEcgi)),
    IfFlag(2, POS_POINTER_BRANCH("ST_CARR_FREQ_NB_R14", "*pCarrFreqR14", NeighbNb, carrierFreq_r14,
                                 DumpRows<kCarrFreqNbR14>)),
    IfFlag(3, POS_LEAF("UINT32", "ulEarfcnR14", NeighbNb, earfcn_r14)),
    IfFlag(4, POS_LEAF("ENUM_OTDOA_NEIGHB_CELL_INFO_NB_R14_ENUM1", "enEutraNumCrsPortsR14",
                       NeighbNb, eutra_NumCRS_Ports_r14)),
    IfFlag(5, POS_LEAF("ENUM_OTDOA_NEIGHB_CELL_INFO_NB_R14_ENUM2", "enOtdoaSib1NbRepetitionsR14",
                       NeighbNb, otdoa_SIB1_NB_repetitions_r14)),
    IfFlag(6, POS_POINTER_BRANCH("ST_PRS_INFO_NB_R14", "*pNprsInfoR14", NeighbNb, nprsInfo_r14,
                                 DumpRows<kPrsInfoNbR14>)),
    IfFlag(7, POS_LEAF("UINT8", "ucNprsSlotNumOffsetR14", NeighbNb, nprs_slotNumberOffset_r14)),
    IfFlag(8, POS_LEAF("UINT8", "ucNprsSfnOffsetR14", NeighbNb, nprs_SFN_Offset_r14)),
    IfFlag(9, POS_LEAF("UINT16", "usNprsSubframeOffsetR14", NeighbNb, nprs_SubframeOffset_r14)),
    IfFlag(10, POS_LEAF("UINT16", "usExpectedRstdR14", NeighbNb, expectedRSTD_r14)),
    IfFlag(11,
           POS_LEAF("UINT16", "usExpectedRstdUncertnR14", NeighbNb, expectedRSTD_Uncertainty_r14)),
    IfFlag(12, POS_LEAF("UINT8", "ucPrsNeighbCellIndexR14", NeighbNb, prsNeighbourCellIndex_r14)),
    IfFlag(13, POS_POINTER_BRANCH("ST_OTDOA_NEIGHB_CELL_INFO_NB_R14_SEQ3", "*pExten", NeighbNb,
                                  group1, DumpRows<kOtdoaNeighbCellInfoNbR14Seq3>)),
};

// The NB-IoT neighbours form one flat list with no frequency layer in between. The carrier is
// instead a member of each cell, under its flag 2, so neighbouring entries can name different
// carriers.
constexpr Row kOtdoaNeighbCellInfoListNbR14[] = {
    POS_POINTED_LIST("ST_OTDOA_NEIGHB_CELL_INFO_NB_R14", "*pOtdoaNeighbCellInfoNbR14",
                     ST_OTDOA_NEIGHBOURCELLINFOLISTNB_R14_DYN, ulCnt, pElem,
                     DumpRows<kOtdoaNeighbCellInfoNbR14>),
};

using OtdoaGroup1 = ST_OTDOA_PROVIDEASSISTANCEDATA_DYN_GROUP1;
// The NB-IoT cells hang off the extension group of the OTDOA data, not beside the LTE cells. They
// are therefore reached only if flag 3 of kOtdoaProvideAssistData is set, and after that each of
// the two has its own flag in this group.
constexpr Row kOtdoaProvideAssistDataSeq1[] = {
    Flag("OP_OtdoaRefCellInfoNbR14", 0),
    Flag("OP_OtdoaNeighbCellInfoNbR14", 1),
    IfFlag(0, POS_POINTER_BRANCH("ST_OTDOA_REF_CELL_INFO_NB_R14", "*pOtdoaRefCellInfoNbR14",
                                 OtdoaGroup1, otdoa_ReferenceCellInfoNB_r14,
                                 DumpRows<kOtdoaRefCellInfoNbR14>)),
    IfFlag(1,
           POS_POINTER_BRANCH("ST_OTDOA_NEIGHB_CELL_INFO_LIST_NB_R14", "*pOtdoaNeighbCellInfoNbR14",
                              OtdoaGroup1, otdoa_NeighbourCellInfoNB_r14,
                              DumpRows<kOtdoaNeighbCellInfoListNbR14>)),
};

// ---- The message

using OtdoaAssist = ST_OTDOA_PROVIDEASSISTANCEDATA_DYN;
// The four members have independent flags: a neighbour list can appear without a reference cell,
// and the error branch does not suppress the cell branches. Each row takes the address of a table
// defined above, so a new child table has to be placed before this one.
constexpr Row kOtdoaProvideAssistData[] = {
    Flag("OP_OtdoaRefCellInfo", 0),
    Flag("OP_OtdoaNeighbCellInfo", 1),
    Flag("OP_OtdoaErr", 2),
    Flag("OP_Exten", 3),
    IfFlag(0, POS_POINTER_BRANCH("ST_OTDOA_REF_CELL_INFO", "*pOtdoaRefCellInfo", OtdoaAssist,
                                 otdoa_ReferenceCellInfo, DumpRows<kOtdoaRefCellInfo>)),
    IfFlag(1, POS_POINTER_BRANCH("ST_OTDOA_NEIGHB_CELL_INFO_LIST", "*pOtdoaNeighbCellInfo",
                                 OtdoaAssist, otdoa_NeighbourCellInfo,
                                 DumpRows<kOtdoaNeighbCellInfoList>)),
    IfFlag(2, POS_POINTER_BRANCH("ST_OTDOA_ERR", "*pOtdoaErr", OtdoaAssist, otdoa_Error,
                                 DumpOtdoaErr)),
    IfFlag(3, POS_POINTER_BRANCH("ST_OTDOA_PROVIDE_ASSIST_DATA_SEQ1", "*pExten", OtdoaAssist,
                                 group1, DumpRows<kOtdoaProvideAssistDataSeq1>)),
};

// The extension group is passed to a dumper named for the request message, while the heading keeps
// the provide type text. This holds as long as group1 has the layout which that dumper reads, so a
// change to either structure has to be checked against the other.
constexpr Row kCommIesProvideAssistData[] = {
    Flag("OP_Exten", 0),
    IfFlag(0, POS_POINTER_BRANCH("ST_COMM_IES_PROVIDE_ASSIST_DATA_SEQ1", "*pExten",
                                 ST_COMMONIESPROVIDEASSISTANCEDATA_DYN, group1,
                                 DumpCommIesReqAssistDataSeq1)),
};

using AssistR9 = ST_PROVIDEASSISTANCEDATA_R9_IES_DYN;
// The A-GNSS and EPDU members are bytes lying in this structure, so they use POS_BYTE, with no
// star in the name and no pointer to follow. Their flags still decide whether they appear. The
// common and OTDOA members are pointers, each valid only under its own flag.
constexpr Row kProvideAssistDataR9[] = {
    Flag("OP_CommIesProvideAssistData", 0),
    Flag("OP_AGnssProvideAssistData", 1),
    Flag("OP_OtdoaProvideAssistData", 2),
    Flag("OP_EpduProvideAssistData", 3),
    IfFlag(0, POS_POINTER_BRANCH("ST_COMM_IES_PROVIDE_ASSIST_DATA", "*pCommIesProvideAssistData",
                                 AssistR9, commonIEsProvideAssistanceData,
                                 DumpRows<kCommIesProvideAssistData>)),
    IfFlag(1,
           POS_BYTE("NULL_TYPE", "AGnssProvideAssistData", AssistR9, a_gnss_ProvideAssistanceData)),
    IfFlag(2,
           POS_POINTER_BRANCH("ST_OTDOA_PROVIDE_ASSIST_DATA", "*pOtdoaProvideAssistData", AssistR9,
                              otdoa_ProvideAssistanceData, DumpRows<kOtdoaProvideAssistData>)),
    IfFlag(3,
           POS_BYTE("NULL_TYPE", "EpduProvideAssistData", AssistR9, epdu_Provide_Assistance_Data)),
};

// This message names its three spares Spare3 to Spare1, unlike the other pointer-linked ones.
using AssistC1 = ST_PROVIDEASSISTANCEDATA_DYN_CRITICALEXTENSIONS_C1;
// The spare numbers run against the choice index: index 1 is Spare3, 2 is Spare2 and 3 is Spare1,
// so index and spare number add up to 4. Index 0 is the only alternative with content; its storage
// holds a pointer, which must not be followed for a spare.
constexpr Row kProvideAssistDataCho2[] = {
    Choice(),
    IfChoice(0,
             POS_POINTER_BRANCH("ST_PROVIDE_ASSIST_DATA_R9_IES", "*pProvideAssistDataR9", AssistC1,
                                u.provideAssistanceData_r9, DumpRows<kProvideAssistDataR9>)),
    IfChoice(1, POS_BYTE("NULL_TYPE", "Spare3", AssistC1, u.spare3)),
    IfChoice(2, POS_BYTE("NULL_TYPE", "Spare2", AssistC1, u.spare2)),
    IfChoice(3, POS_BYTE("NULL_TYPE", "Spare1", AssistC1, u.spare1)),
};
// The macro defines kProvideAssistDataCho1, the table the entry point below starts from. It takes
// kProvideAssistDataCho2 as the inner choice, so it has to come after that table.
POS_DYN_CRITICAL_EXTENSIONS(kProvideAssistDataCho1, ST_PROVIDEASSISTANCEDATA_DYN_CRITICALEXTENSIONS,
                            "ST_PROVIDE_ASSIST_DATA_CHO2", kProvideAssistDataCho2);

}  // namespace

// The data must point to the critical extensions structure of the message, not to the message
// itself, because the first table's offsets count from there. No length is passed: the structure
// types alone determine what is read, so the decoded structure and everything its set flags and
// choices point to must stay valid until the call returns.
void DumpProvideAssistDataCho1(const std::uint8_t* data, Nodes& out, const DumpContext& context) {
  // The rows of the outermost choice go into the caller's node list, and the nested tables supply
  // the rest. For a PRS configuration of the reference cell the path is the inner choice with
  // index 0, flag 2 of the r9 structure, flag 0 of the OTDOA data, then flag 3 of the cell, which
  // ends in kPrsInfo.
  AddRows(out, data, kProvideAssistDataCho1, context);
}

}  // namespace qn::ethergram::positioning
