// Random EMM messages through the NAS codec and the library: every structure the codec hands out
// gives a tree under every release selector, and the sanitizers see no read outside a structure
// or its containers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram {
namespace {

using nas::test::MessageStructures;
using nas::test::StructureName;
using nas::test::StructureRoot;

TEST(NasEmmTreeFuzz, RandomMessagesGiveTreesWithinTheirStructures) {
  const std::vector<nas::test::MessageStructure> emm = MessageStructures(7);
  std::mt19937 random(22);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> pick(0, emm.size() + 1);
  std::uniform_int_distribution<std::size_t> length(2, 96);
  int trees = 0;
  for (int i = 0; i < 4000; ++i) {
    qn::nas::test::Bytes octets(length(random));
    for (unsigned char& octet : octets) octet = static_cast<unsigned char>(byte(random));
    const std::size_t which = pick(random);
    if (which < emm.size()) {
      octets[0] = 0x07;
      octets[1] = static_cast<unsigned char>(emm[which].type);
    } else {  // a protected message (security header 1-5) or the short SERVICE REQUEST
      octets[0] = which == emm.size() ? 0xc7 : 0x07 | (1 + i % 5) << 4;
    }
    const int direction = i % 2;
    const char* name = StructureName(octets, direction);
    if (!name) continue;
    qn::nas::test::Decoded decoded(octets, static_cast<unsigned char>(direction));
    if (decoded.result() != 0 && decoded.result() != 22) continue;
    SCOPED_TRACE(qn::nas::test::ToHex(octets.data(), octets.size()));
    AirStructRoot root = StructureRoot(name, decoded.bytes(), i % 4);
    EXPECT_EQ(root.name, name);
    EXPECT_FALSE(root.items.empty());
    ++trees;
  }
  EXPECT_GT(trees, 1500);
}

}  // namespace
}  // namespace qn::ethergram
