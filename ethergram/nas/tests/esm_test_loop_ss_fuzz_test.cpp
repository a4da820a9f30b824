// Random octets behind ESM, test-loop and SS message heads, through the NAS codec and the trees,
// under the sanitizers: whatever the codec keeps of them, the trees read only inside the
// structure and the blocks it points to.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ethergram/core/ethergram.h"
#include "ethergram/nas/tests/nas_tree_test_support.h"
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

TEST(EsmTestLoopSsFuzz, RandomMessagesGiveTreesWithoutStrayReads) {
  std::mt19937 random(20261217);
  int trees = 0;
  for (int round = 0; round < 4000; ++round) {
    const std::vector<std::uint8_t> message = RandomMessage(random);
    const int direction = static_cast<int>(random() % 2);
    const char* name = test::StructureName(message, direction);
    ASSERT_NE(name, nullptr);
    qn::nas::test::Decoded decoded(message, static_cast<unsigned char>(direction));
    if (decoded.result() != 0 && decoded.result() != 22) continue;
    AirStructRoot root;
    ASSERT_EQ(ParseAirStructByName(
                  name, const_cast<char*>(reinterpret_cast<const char*>(decoded.bytes())), root,
                  round % 3),
              1);
    ASSERT_EQ(root.name, name);
    ++trees;
  }
  // Most heads are complete messages of their type.
  EXPECT_GT(trees, 2000);
}

}  // namespace
}  // namespace qn::ethergram::nas
