// ESM, test-loop and SS messages through the viewer's path (CNasNames decodes and names, the
// library builds the tree) under every direction byte, under the sanitizers: random octets
// behind message heads, and edits of the committed reference messages, which reach the optional
// elements. Whatever the codec keeps of them, the tree is that of the structure the direction
// rule names, and it reads only inside the structure and the blocks it points to.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ethergram/core/ethergram.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
#include "tracelens/capture/nas/nas_decode.h"
#include "tracelens/capture/nas/tests/nas_test_support.h"

namespace qn::ethergram::nas {
namespace {

// Message heads of each family, then octets that open the elements with pointers and counts.
constexpr std::uint8_t kEsmTypes[] = {0xc1, 0xc2, 0xc3, 0xc5, 0xc6, 0xc7, 0xc9, 0xca, 0xcb,
                                      0xcd, 0xce, 0xd0, 0xd1, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6,
                                      0xd7, 0xd9, 0xda, 0xdb, 0xdc, 0xe8, 0xeb};
constexpr std::uint8_t kSsTypes[] = {0x2a, 0x3a, 0x3b};
constexpr std::uint8_t kTelling[] = {0x00, 0x01, 0x02, 0x03, 0x05, 0x06, 0x08, 0x0f,
                                     0x1c, 0x21, 0x27, 0x28, 0x30, 0x36, 0x5e, 0x7b,
                                     0x7f, 0x80, 0xa1, 0xa2, 0xa3, 0xa4, 0xe0, 0xff};

std::vector<std::uint8_t> RandomMessage(std::mt19937& random) {
  auto pick = [&](auto& list) { return list[random() % std::size(list)]; };
  std::vector<std::uint8_t> message;
  switch (random() % 3) {
    case 0:
      message = {static_cast<std::uint8_t>(random() << 4 | 0x02),
                 static_cast<std::uint8_t>(random()), pick(kEsmTypes)};
      break;
    case 1:
      message = {0x0f, static_cast<std::uint8_t>(0x80 + random() % 8)};
      break;
    default:
      message = {static_cast<std::uint8_t>((random() & 0x80) | 0x0b), pick(kSsTypes)};
      break;
  }
  const std::size_t tail = random() % 8 == 0 ? random() % 400 : random() % 48;
  for (std::size_t i = 0; i < tail; ++i)
    message.push_back(random() % 3 == 0 ? pick(kTelling) : static_cast<std::uint8_t>(random()));
  return message;
}

TEST(EsmTestLoopSsFuzz, MessagesUnderEveryDirectionGiveTreesWithoutStrayReads) {
  const std::vector<test::ReferenceMessage> references =
      test::ReferenceMessages(QN_NAS_TREE_TEST_DATA "/esm_test_loop_ss_messages.txt");
  ASSERT_GT(references.size(), 40u);
  std::mt19937 random(20261217);
  int trees = 0, reached = 0;
  for (int round = 0; round < 8192; ++round) {
    // Every direction byte in turn; two edited messages of three keep the direction they were
    // written for.
    auto direction = static_cast<unsigned char>(round % 256);
    std::vector<std::uint8_t> message;
    if (round % 2 == 0) {
      message = RandomMessage(random);
    } else {
      const test::ReferenceMessage& reference = references[random() % references.size()];
      message = test::Mutated(reference.octets, random);
      if (round % 3 != 0) direction = reference.direction;
    }
    const test::ViewerTree shown = test::ShowAsViewer(message, direction, round % 3);
    if (shown.name.empty()) continue;
    SCOPED_TRACE(qn::nas::test::ToHex(message.data(), message.size()) + " direction " +
                 std::to_string(direction));
    const char* structure = test::StructureName(message, qn::IsNasDownlink(direction) ? 1 : 0);
    EXPECT_EQ(shown.name, structure ? structure : "(none)");
    ASSERT_EQ(shown.root.name, shown.name);
    ++trees;
    if (test::ReachesOptionalElement(shown.root)) ++reached;
  }
  EXPECT_GT(trees, 5000);
  // Trees that show an optional element the message carried.
  EXPECT_GT(reached, 800);
}

}  // namespace
}  // namespace qn::ethergram::nas
