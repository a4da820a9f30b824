#include "ethergram/nas/tests/nas_tree_test_support.h"

#include <gtest/gtest.h>

#include "ethergram/core/dump_context.h"
#include "ethergram/core/ethergram.h"
#include "ethergram/core/tests/air_struct_tree_text.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram::nas::test {

AirStructRoot DecodedRoot(const char* name, std::string_view octets, unsigned char direction) {
  qn::nas::test::Decoded decoded(qn::nas::test::Hex(octets), direction);
  EXPECT_EQ(decoded.result(), 0) << octets;
  if (decoded.result() != 0) return {};
  return StructureRoot(name, decoded.bytes());
}

void ExpectTrees(std::span<const TreeCase> cases) {
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.octets);
    const AirStructRoot root = DecodedRoot(c.name, c.octets, c.direction);
    if (c.item < 0) {
      EXPECT_EQ(qn::ethergram::testing::TreeText(root), c.text);
      continue;
    }
    ASSERT_LT(static_cast<std::size_t>(c.item), root.items.size());
    EXPECT_EQ(qn::ethergram::testing::TreeText(root.items[c.item]), c.text);
  }
}

AirStructRoot StructureRoot(const char* name, const void* data) {
  AirStructRoot root;
  EXPECT_EQ(
      ParseAirStructByName(name, static_cast<char*>(const_cast<void*>(data)), root, kReleaseMaster),
      1)
      << name;
  return root;
}

AirStructNode ElementNode(ElementDumper dump, const void* data) {
  AirStructNode node("T", "E", "", kBranch);
  dump(static_cast<const std::uint8_t*>(data), node.children, DumpContext{});
  return node;
}

std::string ElementText(ElementDumper dump, const void* data) {
  return qn::ethergram::testing::TreeText(ElementNode(dump, data));
}

std::size_t NodeCount(const AirStructNode& node) {
  std::size_t count = 1;
  for (const AirStructNode& child : node.children) count += NodeCount(child);
  return count;
}

const AirStructNode* Find(const AirStructNode& node, std::string_view name) {
  for (const AirStructNode& child : node.children) {
    if (child.name == name) return &child;
    if (const AirStructNode* found = Find(child, name)) return found;
  }
  return nullptr;
}

const AirStructNode* Find(const AirStructRoot& root, std::string_view name) {
  for (const AirStructNode& item : root.items) {
    if (item.name == name) return &item;
    if (const AirStructNode* found = Find(item, name)) return found;
  }
  return nullptr;
}

}  // namespace qn::ethergram::nas::test
