// The node forms every RRC tree shares, through the shared dumpers: octet leaves, presence flags,
// signed and unsigned leaves, choices, lists behind pointers, fixed arrays.
#include <gtest/gtest.h>

#include "ethergram/rrc/rrc_dumpers.h"
#include "ethergram/rrc/tests/rrc_tree_test_support.h"

namespace qn::ethergram::rrc {
namespace {

using testing::Dumped;
using testing::SetPresence;
using testing::Zeroed;

// One run of an octet dumper. The count is what the structure claims, and null_bytes swaps the
// byte array for a null pointer without touching that count, so the two can disagree. The tree is
// the complete expected text, not a part of it.
struct OctetCase {
  const char* name;
  Dumper dump;
  std::uint32_t count;
  bool null_bytes;
  const char* tree;
};

// 0x0A proves that the leading zero is kept and, with 0xFF, tells lower case from upper. The
// closing 0x00 must print as 00, so the length has to come from the count and not from a
// terminator.
std::uint8_t kExtensionBytes[] = {0x0A, 0xFF, 0x00};

const OctetCase kOctetCases[] = {
    {"lower case, a blank after every byte", DumpLateNonCrtclExten, 3, false,
     "T x\n  UINT32 n = \"3\"\n  UINT8 *pucLateNonCrtclExten = \"0a ff 00 \"\n"},
    {"upper case for the system information blocks", DumpLateNonCrtclExtenUpper, 3, false,
     "T x\n  UINT32 n = \"3\"\n  UINT8 *pucLateNonCrtclExten = \"0A FF 00 \"\n"},
    {"no bytes: the hex leaf is still there, empty", DumpLateNonCrtclExten, 0, false,
     "T x\n  UINT32 n = \"0\"\n  UINT8 *pucLateNonCrtclExten = \"\"\n"},
    {"a null byte pointer is never read", DumpLateNonCrtclExten, 3, true,
     "T x\n  UINT32 n = \"3\"\n  UINT8 *pucLateNonCrtclExten = \"\"\n"},
    {"NAS container", DumpDdctdInfoNas, 2, false,
     "T x\n  UINT32 n = \"2\"\n  UINT8 *pucDdctdInfoNasR13 = \"0a ff \"\n"},
};

TEST(RrcOctetLeaves, ShowCountAndBytes) {
  for (const OctetCase& c : kOctetCases) {
    SCOPED_TRACE(c.name);
    // All three dumpers in the table read this same count-and-pointer layout. A count of 2 shows
    // 0a ff and leaves the third byte out.
    const Octets octets{c.count, c.null_bytes ? nullptr : kExtensionBytes};
    EXPECT_EQ(Dumped(c.dump, &octets), c.tree);
  }
}

// 0xE2 is 226 unsigned and 226 - 256 = -30 signed, so the INT8 leaf must print -30. With the flag
// clear that leaf is absent, yet the emission leaf, which has no flag, still shows.
TEST(RrcLeaves, SignedMemberIsSignExtendedAndFlagsGuardMembers) {
  auto value = Zeroed<ST_NS_PMAXVALUE_NB_R13_DYN>();
  value.additionalPmax_r13 = static_cast<std::int8_t>(0xE2);
  // The top value of an unsigned byte: sign extension here would print -1 instead of 255.
  value.additionalSpectrumEmission_r13 = 255;
  EXPECT_EQ(Dumped(DumpNsPmaxValNbR13, &value),
            "T x\n  UINT32 OP_AddPmaxR13 = \"0\"\n  UINT8 ucAddSpectrumEmissionR13 = \"255\"\n");
  // Only the flag changes between the two dumps. The stored -30 then appears between the flag and
  // the emission leaf.
  value.OP_additionalPmax_r13 = 1;
  EXPECT_EQ(Dumped(DumpNsPmaxValNbR13, &value),
            "T x\n  UINT32 OP_AddPmaxR13 = \"1\"\n  INT8 cAddPmaxR13 = \"-30\"\n"
            "  UINT8 ucAddSpectrumEmissionR13 = \"255\"\n");
}

// Unsigned 32-bit members show unsigned: an M-TMSI with its top bit set has no minus sign.
TEST(RrcLeaves, UnsignedWordShowsUnsigned) {
  auto s_tmsi = Zeroed<ST_S_TMSI>();
  s_tmsi.mmec = 0x5A;
  // 0x80000001 is 2147483649; read as signed it would print -2147483647.
  s_tmsi.m_TMSI = 0x80000001u;
  EXPECT_EQ(Dumped(DumpSTmsi, &s_tmsi),
            "T x\n  UINT8 ucMmec = \"90\"\n  UINT32 ulMTmsi = \"2147483649\"\n");
}

TEST(RrcLists, PointedListShowsItsCountOfElements) {
  ST_NS_PMAXVALUE_NB_R13_DYN values[2] = {Zeroed<ST_NS_PMAXVALUE_NB_R13_DYN>(),
                                          Zeroed<ST_NS_PMAXVALUE_NB_R13_DYN>()};
  // Only the second element differs from zero, so the 7 under [1] shows that the walk moves on by
  // one whole element.
  values[1].additionalSpectrumEmission_r13 = 7;
  // The list only points at the array, so values must live until the dump is done.
  ST_NS_PMAXLIST_NB_R13_DYN list{2, values};
  EXPECT_EQ(Dumped(DumpNsPmaxListNbR13, &list),
            "T x\n"
            "  UINT32 ulCnt = \"2\"\n"
            "  ST_NS_PMAX_VAL_NB_R13 *pNsPmaxValNbR13\n"
            "    ST_NS_PMAX_VAL_NB_R13 [0]\n"
            "      UINT32 OP_AddPmaxR13 = \"0\"\n"
            "      UINT8 ucAddSpectrumEmissionR13 = \"0\"\n"
            "    ST_NS_PMAX_VAL_NB_R13 [1]\n"
            "      UINT32 OP_AddPmaxR13 = \"0\"\n"
            "      UINT8 ucAddSpectrumEmissionR13 = \"7\"\n");
}

// The pointer branch is written even with no elements under it, so an empty list and a count of 3
// over a null pointer differ only in the ulCnt line.
TEST(RrcLists, EmptyOrUnsetListKeepsItsBranch) {
  const char* empty = "T x\n  UINT32 ulCnt = \"0\"\n  ST_NS_PMAX_VAL_NB_R13 *pNsPmaxValNbR13\n";
  ST_NS_PMAXLIST_NB_R13_DYN list{0, nullptr};
  EXPECT_EQ(Dumped(DumpNsPmaxListNbR13, &list), empty);
  list.ulCnt = 3;  // a count without elements reads nothing
  EXPECT_EQ(Dumped(DumpNsPmaxListNbR13, &list),
            "T x\n  UINT32 ulCnt = \"3\"\n  ST_NS_PMAX_VAL_NB_R13 *pNsPmaxValNbR13\n");
}

TEST(RrcPointers, MemberBehindAPointerIsFollowedWhenFlaggedAndSet) {
  ST_NS_PMAXLIST_NB_R13_DYN list{0, nullptr};
  auto band = Zeroed<ST_MULTIBANDINFO_NB_R13_DYN>();
  // Sets both flags; the lowest bit is the first flag in the tree.
  SetPresence(band, 0x3);
  band.freqBandIndicator_r13 = 66;
  EXPECT_EQ(Dumped(DumpMultiBandInfoNbR13, &band),
            "T x\n  UINT32 OP_FreqBandIndR13 = \"1\"\n  UINT32 OP_FreqBandInfoR13 = \"1\"\n"
            "  UINT16 usFreqBandIndR13 = \"66\"\n");  // flagged, but the pointer is null
  // With flag and pointer both set, the branch appears, and the list under it shows its own count
  // and empty element branch.
  band.freqBandInfo_r13 = &list;
  EXPECT_EQ(Dumped(DumpMultiBandInfoNbR13, &band),
            "T x\n  UINT32 OP_FreqBandIndR13 = \"1\"\n  UINT32 OP_FreqBandInfoR13 = \"1\"\n"
            "  UINT16 usFreqBandIndR13 = \"66\"\n"
            "  ST_NS_PMAX_LIST_NB_R13 *pFreqBandInfoR13\n"
            "    UINT32 ulCnt = \"0\"\n    ST_NS_PMAX_VAL_NB_R13 *pNsPmaxValNbR13\n");
}

// pattern_set decides whether the 40-subframe pointer is filled in, which lets ordinal 1 run both
// with and without its block.
struct ChoiceCase {
  const char* name;
  std::uint8_t ordinal;
  bool pattern_set;
  const char* tree;
};

const ChoiceCase kBitmapCases[] = {
    {"10-subframe pattern", 0, false,
     "T x\n  UINT8 ucChoice = \"0\"\n  UINT16 usSubframePattern10R13 = \"1023\"\n"},
    {"40-subframe pattern", 1, true,
     "T x\n  UINT8 ucChoice = \"1\"\n  ST_DL_BITMAP_NB_R13_BIT2 *pSubframePattern40R13\n"
     "    UINT8[5] aucSubframePattern40R13\n      UINT8 [0] = \"1\"\n      UINT8 [1] = \"2\"\n"
     "      UINT8 [2] = \"3\"\n      UINT8 [3] = \"4\"\n      UINT8 [4] = \"255\"\n"},
    {"40-subframe pattern without its block", 1, false, "T x\n  UINT8 ucChoice = \"1\"\n"},
    {"an unknown alternative shows the ordinal alone", 255, false,
     "T x\n  UINT8 ucChoice = \"255\"\n"},
};

TEST(RrcChoices, OrdinalSelectsTheAlternative) {
  std::uint8_t pattern40[5] = {1, 2, 3, 4, 255};
  for (const ChoiceCase& c : kBitmapCases) {
    SCOPED_TRACE(c.name);
    // Zeroed anew for each case: a pointer left over from the 40-subframe case would spoil the
    // null-pointer case after it.
    auto bitmap = Zeroed<ST_DL_BITMAP_NB_R13_DYN>();
    bitmap.ucChoice = c.ordinal;
    // The alternatives share the storage of u, so 1023 is written only for ordinal 0; under
    // ordinal 1 those bytes would be taken for a non-null pointer.
    if (c.ordinal == 0) bitmap.u.subframePattern10_r13 = 1023;
    // The member points at the whole five-byte array, not at its first byte, and the tree shows it
    // as a UINT8[5] branch with indexed leaves.
    if (c.pattern_set) bitmap.u.subframePattern40_r13 = &pattern40;
    EXPECT_EQ(Dumped(DumpDlBitmapNbR13, &bitmap), c.tree);
  }
}

TEST(RrcLists, MultiBandListWalksItsElements) {
  // Both flags stay clear, so the single element shows its two flag lines and no band indicator.
  auto band = Zeroed<ST_MULTIBANDINFO_NB_R13_DYN>();
  ST_MULTIBANDINFOLIST_NB_R13_DYN list{1, &band};
  EXPECT_EQ(Dumped(DumpMultiBandInfoListNbR13, &list),
            "T x\n  UINT32 ulCnt = \"1\"\n  ST_MULTI_BAND_INFO_NB_R13 *pMultiBandInfoNbR13\n"
            "    ST_MULTI_BAND_INFO_NB_R13 [0]\n"
            "      UINT32 OP_FreqBandIndR13 = \"0\"\n      UINT32 OP_FreqBandInfoR13 = \"0\"\n");
}

}  // namespace
}  // namespace qn::ethergram::rrc
