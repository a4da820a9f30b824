/*
 * Checks how display nodes are built from numbers and texts, and how they are copied and moved. A
 * shared three-level tree and its golden text serve the copy tests: each builds the tree anew,
 * copies part or all of it, then frees, edits or moves nodes and compares rendered text. The last
 * test checks the renderer itself, on which those comparisons rest.
 */
#include "ethergram/core/air_struct_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "ethergram/core/tests/air_struct_tree_text.h"

namespace qn::ethergram {
namespace {

using testing::TreeText;

TEST(AirStructNode, NumberNodesShowUnsignedAndSignedValues) {
  struct Case {
    std::uint32_t bits;
    bool is_signed;
    const char* expected;
  };
  const Case cases[] = {
      {0, false, "0"},
      {255, false, "255"},
      {2147483647u, false, "2147483647"},
      {2147483648u, false, "2147483648"},  // "%d" would show -2147483648
      {0xFFFFFFFFu, false, "4294967295"},  // "%d" would show -1
      {0xFFFFFFFFu, true, "-1"},
      {0x80000000u, true, "-2147483648"},
      {127, true, "127"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.is_signed) {
      // The table keeps raw 32-bit patterns, so one pattern can serve both readings: 0xFFFFFFFF is
      // 4294967295 unsigned and -1 after this conversion.
      const auto value = static_cast<std::int32_t>(c.bits);
      const AirStructNode node("INT32", "lValue", &value, kLeaf);
      EXPECT_EQ(node.value, c.expected);
    } else {
      const AirStructNode node("UINT32", "ulValue", &c.bits, kLeaf);
      EXPECT_EQ(node.value, c.expected);
      EXPECT_EQ(node.type, "UINT32");
      EXPECT_EQ(node.name, "ulValue");
      EXPECT_EQ(node.kind, kLeaf);
      EXPECT_TRUE(node.children.empty());
    }
  }
}

TEST(AirStructNode, TextNodeKeepsItsTextsAndKind) {
  const AirStructNode branch("ST_LTE_MSG_HEADER", "MsgHeader", "", kBranch);
  EXPECT_EQ(branch.type, "ST_LTE_MSG_HEADER");
  EXPECT_EQ(branch.name, "MsgHeader");
  EXPECT_EQ(branch.value, "");
  EXPECT_EQ(branch.kind, kBranch);
  const AirStructNode leaf("UINT8[4]", "aucMTmsi", "0a 1b ff 00 ", kLeaf);
  EXPECT_EQ(leaf.value, "0a 1b ff 00 ");
  EXPECT_EQ(leaf.kind, kLeaf);
}

// Three levels of branches below the root.
std::unique_ptr<AirStructRoot> ThreeLevels() {
  auto root = std::make_unique<AirStructRoot>();
  root->name = "ST_TOP";
  AirStructNode inner("ST_INNER", "Inner", "", kBranch);
  const std::uint32_t seven = 7;
  inner.children.emplace_back("UINT8", "ucDeep", &seven, kLeaf);
  AirStructNode middle("ST_MIDDLE", "Middle", "", kBranch);
  // push_back copies, so a node needs all its children before it goes into its parent; additions
  // to inner after this line would not reach the tree. Hence the build runs from the deepest level
  // outwards.
  middle.children.push_back(inner);
  middle.children.emplace_back("UINT8", "ucSide", "9", kLeaf);
  AirStructNode top("ST_OUTER", "Outer", "", kBranch);
  top.children.push_back(middle);
  root->items.push_back(top);
  return root;
}

constexpr char kThreeLevelsText[] =
    "ST_TOP\n"
    "  ST_OUTER Outer\n"
    "    ST_MIDDLE Middle\n"
    "      ST_INNER Inner\n"
    "        UINT8 ucDeep = \"7\"\n"
    "      UINT8 ucSide = \"9\"\n";

TEST(AirStructNode, DeepCopyOutlivesItsSource) {
  auto source = ThreeLevels();
  const AirStructRoot root_copy = *source;
  const AirStructNode node_copy = source->items[0];
  source.reset();  // frees every node and text of the source
  EXPECT_EQ(TreeText(root_copy), kThreeLevelsText);
  EXPECT_EQ(TreeText(node_copy, 1), TreeText(root_copy.items[0], 1));
}

TEST(AirStructNode, CopyIsIndependentAndMoveTakesTheChildren) {
  auto source = ThreeLevels();
  AirStructNode copy = source->items[0];
  // The path is Outer, Middle, Inner, ucDeep. Editing the deepest leaf means that a copy sharing
  // any level on the way would change the source text too.
  copy.children[0].children[0].children[0].value = "changed";
  EXPECT_EQ(TreeText(*source), kThreeLevelsText);

  AirStructNode moved = std::move(source->items[0]);
  EXPECT_EQ(moved.children.size(), 1u);
  // A move that fell back to copying would leave Middle here, so the empty list shows that the
  // children were handed over.
  EXPECT_TRUE(source->items[0].children.empty());
}

// Kind 5 is neither leaf nor branch: its line carries the kind number and drops the value 3, while
// an empty leaf still shows its quotes.
TEST(AirStructTreeText, MarksKindsTheViewerDoesNotShow) {
  AirStructRoot root;
  root.name = "ST_X";
  root.items.emplace_back("UINT8", "ucEmpty", "", kLeaf);
  root.items.emplace_back("UINT8", "ucOdd", "3", 5);
  EXPECT_EQ(TreeText(root), "ST_X\n  UINT8 ucEmpty = \"\"\n  UINT8 ucOdd <kind 5>\n");
}

}  // namespace
}  // namespace qn::ethergram
