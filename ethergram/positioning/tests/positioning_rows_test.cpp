// The row walker's rules on small hand-made structures: widening and sign, presence, choices,
// counts against capacities and null pointers, and the name dispatch of every positioning name.
#include "ethergram/positioning/positioning_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "ethergram/core/air_struct_dispatch.h"
#include "ethergram/core/tests/air_struct_tree_text.h"

namespace qn::ethergram::positioning {
namespace {

// Has one member for each kind of row under test, so a single structure exercises the whole
// walker. The tables below read it as raw bytes, and pNext lets the same type serve as its own
// list element.
struct Sample {
  // Flag and IfFlag rows name a bit but no member, so this word has to stay first in the
  // structure.
  std::uint32_t presence;
  std::uint8_t ucChoice;
  std::int8_t cSigned;
  std::uint8_t ucUnsigned;
  std::uint32_t ulLarge;
  // Shared by the inline array, the text, the octets and the list, so one value tests several
  // limits at once: 5 exceeds both the 3 array bytes and the text limit of 4, while 3 fits both.
  std::uint32_t ulCnt;
  std::uint8_t aucBytes[3];
  std::uint8_t* pucText;
  std::uint8_t* pucOctets;
  Sample* pNext;
};

// Rows are shown in table order. OP_Second carries its own type label, where OP_First falls back
// to UINT32. Bits 0 and 1 each appear twice, once as a flag line and once as the gate of a member,
// and the two uses have to agree.
constexpr Row kSample[] = {
    Flag("OP_First", 0),
    Flag("OP_Second", 1, "UINT8"),
    IfFlag(0, POS_LEAF("INT8", "cSigned", Sample, cSigned)),
    IfFlag(1, POS_LEAF("UINT8", "ucUnsigned", Sample, ucUnsigned)),
    POS_LEAF("UINT32", "ulLarge", Sample, ulLarge),
    IfChoice(0, POS_BYTE("NULL_SEQ", "Zero", Sample, ucChoice)),
    POS_ARRAY(kCountedBytes, "UINT8[3]", "aucBytes", Sample, ulCnt, aucBytes, "UINT8", nullptr),
    WithCountName("n", POS_POINTED_TEXT("UINT8", "aucText", Sample, ulCnt, pucText, 4)),
    WithCountName("n", POS_OCTETS(kOctets, "UINT8", "*pucOctets", Sample, ulCnt, pucOctets)),
};
// Elements are walked with kSample and not with this table, so the dump ends after one level even
// though pNext points to the same type. With no WithCountName the count line keeps the member name
// ulCnt.
constexpr Row kLinked[] = {
    POS_POINTED_LIST("ST_SAMPLE", "*pNext", Sample, ulCnt, pNext, DumpRows<kSample>),
};

// AddRows gets only a byte pointer, so nothing checks that the rows describe a Sample. The root
// branch is made up here to give the rows a parent, which is why each expected text starts with
// "ST_SAMPLE Sample" and indents the rows by two spaces.
std::string Text(const Sample& sample, std::span<const Row> rows) {
  AirStructNode root("ST_SAMPLE", "Sample", "", kBranch);
  AddRows(root.children, reinterpret_cast<const std::uint8_t*>(&sample), rows, DumpContext{});
  return testing::TreeText(root);
}

TEST(PositioningRows, ScalarsWidenByTheirSignAndFlagsGateMembers) {
  Sample s{};
  // Bits 0 and 1 are both set, so both flag lines show 1 and both gated members appear.
  s.presence = 0b11;
  s.ucChoice = 1;
  // The stored byte is 0xFF, the same as in ucUnsigned below; only the row's type makes one show
  // -1 and the other 255.
  s.cSigned = -1;
  s.ucUnsigned = 0xFF;
  s.ulLarge = 2147483648u;  // unsigned values show unsigned
  s.ulCnt = 5;              // past the capacity of 3, past the text limit of 4
  s.aucBytes[2] = 9;
  // The array's count line still says 5 while its elements stop at [2]. The text row disappears
  // together with its count line, and the octets behind a null pointer keep their count and show
  // an empty value.
  EXPECT_EQ(Text(s, kSample),
            "ST_SAMPLE Sample\n"
            "  UINT32 OP_First = \"1\"\n"
            "  UINT8 OP_Second = \"1\"\n"
            "  INT8 cSigned = \"-1\"\n"
            "  UINT8 ucUnsigned = \"255\"\n"
            "  UINT32 ulLarge = \"2147483648\"\n"
            "  UINT32 n = \"5\"\n"
            "  UINT8[3] aucBytes\n"
            "    UINT8 [0] = \"0\"\n"
            "    UINT8 [1] = \"0\"\n"
            "    UINT8 [2] = \"9\"\n"
            "  UINT32 n = \"5\"\n"
            "  UINT8 *pucOctets = \"\"\n");
}

TEST(PositioningRows, TextBelowItsLimitAndNullPointersShowEmpty) {
  // With a count of 3 the text row covers 'a', 'b' and the zero, and shows "ab". The 'c' lies
  // beyond the count.
  std::uint8_t text[] = {'a', 'b', 0, 'c'};
  Sample s{};
  s.ulCnt = 3;
  s.pucText = text;  // cut at the zero byte
  // A zeroed Sample selects alternative 0, the one case in which the Zero row is shown.
  EXPECT_NE(Text(s, kSample).find("  NULL_SEQ Zero = \"0\"\n"), std::string::npos);
  EXPECT_NE(Text(s, kSample).find("  UINT32 n = \"3\"\n  UINT8 aucText = \"ab\"\n"),
            std::string::npos);
  // The count stays at 3, so the row is still within its limit and has to appear with an empty
  // value instead of reading through the pointer.
  s.pucText = nullptr;
  EXPECT_NE(Text(s, kSample).find("  UINT8 aucText = \"\"\n"), std::string::npos);
}

// A list behind a null pointer shows its count and an empty list branch.
TEST(PositioningRows, PointedListWithoutElementsShowsAnEmptyBranch) {
  Sample s{};
  s.ulCnt = 2;
  EXPECT_EQ(Text(s, kLinked),
            "ST_SAMPLE Sample\n"
            "  UINT32 ulCnt = \"2\"\n"
            "  ST_SAMPLE *pNext\n");
  // Two elements match the count of 2 set above. The 7 sits in the second one, so it is found only
  // if the walker steps by the full size of a Sample.
  Sample elements[2]{};
  elements[1].ulLarge = 7;
  s.pNext = elements;
  const std::string tree = Text(s, kLinked);
  EXPECT_NE(tree.find("    ST_SAMPLE [1]\n"), std::string::npos);
  EXPECT_NE(tree.find("      UINT32 ulLarge = \"7\"\n"), std::string::npos);
}

// Every positioning name reaches its own tree; only the one-byte result shows the placeholder.
TEST(PositioningRows, EveryPositioningNameHasItsTree) {
  // The dispatch takes no length, so this one buffer has to be large enough and aligned for every
  // structure named below. All zero means clear presence bits and null pointers.
  alignas(8) static std::uint8_t zeros[1 << 14] = {};
  const std::array<const char*, 8> names = {
      "ST_LPP_MSG",
      "ST_LPP_MSG_DYN",
      "STB_LCS_MOLR_ARG",
      "STB_LCS_MOLR_RES",
      "STB_LOCAT_NOTIFICATION_ARG",
      "STB_LOCAT_NOTIFICATION_RES",
      "STB_LCS_PERIOD_LOCAT_CANCELLATION_ARG",
      "STB_LCS_PERIOD_TRIGGERED_INVOKE_ARG",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    AirStructRoot root;
    ASSERT_EQ(DispatchAirStruct(name, zeros, root, DumpContext{}), 1);
    EXPECT_EQ(root.name, name);
    ASSERT_FALSE(root.items.empty());
    // rfind with position 0 is a prefix test: the first item of each of these trees has to be a
    // presence flag.
    EXPECT_EQ(root.items.front().name.rfind("OP_", 0), 0u) << root.items.front().name;
  }
  AirStructRoot root;
  ASSERT_EQ(DispatchAirStruct("STB_LCS_PERIOD_TRIGGERED_INVOKE_RES", zeros, root, DumpContext{}),
            1);
  EXPECT_EQ(testing::TreeText(root),
            "STB_LCS_PERIOD_TRIGGERED_INVOKE_RES\n  NULL_SEQ placehold = \"0\"\n");
}

// Dumping twice into one root keeps one name and both copies of the items.
TEST(PositioningRows, DumpingTwiceAppendsTheItemsAgain) {
  alignas(8) std::uint8_t zeros[64] = {};
  AirStructRoot root;
  // A dispatch adds to root.items without clearing them, so a caller that wants a single tree
  // needs a fresh root, as in the loop of the test above.
  DispatchAirStruct("STB_LOCAT_NOTIFICATION_RES", zeros, root, DumpContext{});
  DispatchAirStruct("STB_LOCAT_NOTIFICATION_RES", zeros, root, DumpContext{});
  EXPECT_EQ(testing::TreeText(root),
            "STB_LOCAT_NOTIFICATION_RES\n"
            "  UINT32 OP_VerificationRsp = \"0\"\n"
            "  UINT32 OP_VerificationRsp = \"0\"\n");
}

}  // namespace
}  // namespace qn::ethergram::positioning
