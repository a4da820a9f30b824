// Damaged messages: the independently encoded messages with random bits flipped, bytes cut off
// or appended, decoded by the decoder library and, when they decode, shown by the library as the
// viewer calls it. Under the sanitizers, no tree reads outside what the decoder wrote, and every
// decoded capability container is released.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

#include "ethergram/rrc/tests/rrc_message_test_support.h"

namespace qn::ethergram::rrc {
namespace {

using testing::Decoder;
using testing::Encodings;

constexpr const char* kStructNames[] = {
    "ST_BCCH_BCH_MSG_NB", "ST_BCCH_DL_SCH_MSG_NB", "ST_PCCH_MSG_NB",   "ST_DL_CCCH_MSG_NB",
    "ST_DL_DCCH_MSG_NB",  "ST_UL_CCCH_MSG_NB",     "ST_UL_DCCH_MSG_NB"};

std::vector<std::uint8_t> Damaged(std::vector<std::uint8_t> bytes, std::mt19937& random) {
  switch (random() % 3) {
    case 0:
      for (int flips = 1 + static_cast<int>(random() % 4); flips > 0 && !bytes.empty(); --flips)
        bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      break;
    case 1:
      bytes.resize(random() % (bytes.size() + 1));
      break;
    default:
      for (int extra = 1 + static_cast<int>(random() % 8); extra > 0; --extra)
        bytes.push_back(static_cast<std::uint8_t>(random()));
  }
  return bytes;
}

TEST(RrcFuzz, DamagedMessagesDecodeToTreesOrNothing) {
  std::mt19937 random(27);
  int trees = 0;
  for (int round = 0; round < 1000; ++round) {
    for (const auto& [name, encoding] : Encodings()) {
      if (encoding.pdu >= std::size(kStructNames) || !kStructNames[encoding.pdu]) continue;
      const std::vector<std::uint8_t> bytes = Damaged(encoding.bytes, random);
      void* decoded = nullptr;
      Decoder().MsgDecodeOnline(encoding.pdu, bytes.data(), static_cast<int>(bytes.size()),
                                &decoded);
      if (!decoded) continue;
      AirStructRoot root;
      EXPECT_EQ(ParseAirStructByName(kStructNames[encoding.pdu], static_cast<char*>(decoded), root,
                                     kRelease14),
                1);
      EXPECT_EQ(root.items.size(), 1u);
      trees += 1;
      Decoder().FreeMem(decoded);
    }
  }
  EXPECT_GT(trees, 2000);  // most damage still decodes, so the trees are exercised
}

}  // namespace
}  // namespace qn::ethergram::rrc
