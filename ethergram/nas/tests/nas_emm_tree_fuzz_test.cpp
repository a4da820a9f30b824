// EMM messages through the viewer's path (CNasNames decodes and names, the library builds the
// tree) under every direction byte: random heads and bodies, and edits of the committed
// reference messages, which reach the optional elements. Every structure the codec hands out
// gives the tree of the structure the direction rule names, under every release selector, and
// the sanitizers see no read outside a structure or its containers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ethergram/core/air_struct_tree.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/nas_decode.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram {
namespace {

using nas::test::MessageStructures;
using nas::test::StructureName;

// A random EMM message: a plain one of a type of the dispatch, a protected one or the short
// SERVICE REQUEST, with random octets after its head.
qn::nas::test::Bytes RandomMessage(const std::vector<nas::test::MessageStructure>& emm, int i,
                                   std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> length(2, 96);
  qn::nas::test::Bytes octets(length(random));
  for (unsigned char& octet : octets) octet = static_cast<unsigned char>(random());
  const std::size_t which = random() % (emm.size() + 2);
  if (which < emm.size()) {
    octets[0] = 0x07;
    octets[1] = static_cast<unsigned char>(emm[which].type);
  } else {  // a protected message (security header 1-5) or the short SERVICE REQUEST
    octets[0] = which == emm.size() ? 0xc7 : 0x07 | (1 + i % 5) << 4;
  }
  return octets;
}

TEST(NasEmmTreeFuzz, MessagesUnderEveryDirectionGiveTheTreesTheirNamesCall) {
  const std::vector<nas::test::MessageStructure> emm = MessageStructures(7);
  std::vector<nas::test::ReferenceMessage> references;
  for (const char* file : {QN_EMM_TREE_TEST_DATA "/emm_tree_messages.txt",
                           QN_EMM_TREE_TEST_DATA "/network_name_messages.txt",
                           QN_NAS_TEST_DATA "/nas_reference_messages.txt"}) {
    for (auto& message : nas::test::ReferenceMessages(file))
      if ((message.octets[0] & 0x0f) == 7) references.push_back(std::move(message));
  }
  ASSERT_GT(references.size(), 50u);
  std::mt19937 random(22);
  int trees = 0, reached = 0;
  for (int i = 0; i < 12800; ++i) {
    // Every direction byte in turn; two edited messages of three keep the direction they were
    // written for, so that the messages of one direction only reach their elements.
    auto direction = static_cast<unsigned char>(i % 256);
    qn::nas::test::Bytes octets;
    if (i % 4 == 0) {
      octets = RandomMessage(emm, i, random);
    } else {
      const nas::test::ReferenceMessage& reference = references[random() % references.size()];
      octets = nas::test::Mutated(reference.octets, random);
      if (i % 3 != 0) direction = reference.direction;
    }
    const nas::test::ViewerTree shown = nas::test::ShowAsViewer(octets, direction, i % 4);
    if (shown.name.empty()) continue;
    SCOPED_TRACE(qn::nas::test::ToHex(octets.data(), octets.size()) + " direction " +
                 std::to_string(direction));
    const char* structure = StructureName(octets, qn::IsNasDownlink(direction) ? 1 : 0);
    EXPECT_EQ(shown.name, structure ? structure : "(none)");
    EXPECT_EQ(shown.root.name, shown.name);
    EXPECT_FALSE(shown.root.items.empty());
    ++trees;
    if (nas::test::ReachesOptionalElement(shown.root)) ++reached;
  }
  EXPECT_GT(trees, 8000);
  // Trees that show an optional element the message carried: random bodies alone reach one in
  // about 250 trees, the edited reference messages one in five.
  EXPECT_GT(reached, 1500);
}

}  // namespace
}  // namespace qn::ethergram
