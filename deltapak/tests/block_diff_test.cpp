// The block diff: the suffix order, and for random and edited block pairs the control, diff and
// extra streams applied to the old block give the new block.
#include "deltapak/dff/bsdiff/block_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "deltapak/tests/deltapak_fixtures.h"
#include "deltapak/tests/log_capture.h"

namespace qn::deltapak {
namespace {

using namespace qn::deltapak::testing;

Bytes FromText(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Suffixes are named by their start offset. For "banana" the order is 6 (empty), 5 "a", 3 "ana", 1
// "anana", 0 "banana", 4 "na", 2 "nana". The last case needs bytes compared as unsigned values, or
// 0xFF would sort before 0x00.
TEST(SuffixSort, OrdersEverySuffixWithTheEmptyOneFirst) {
  EXPECT_EQ(SortSuffixes(FromText("banana")), (std::vector<std::int32_t>{6, 5, 3, 1, 0, 4, 2}));
  EXPECT_EQ(SortSuffixes(FromText("")), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(SortSuffixes(FromText("aaaa")), (std::vector<std::int32_t>{4, 3, 2, 1, 0}));
  EXPECT_EQ(SortSuffixes(Bytes{0xFF, 0x00, 0xFF}), (std::vector<std::int32_t>{3, 1, 2, 0}));
}

TEST(SuffixSort, AgreesWithAComparisonSortOnRandomBlocks) {
  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    Bytes block(rng() % 700);
    // Odd rounds use at most 3 different byte values, which gives long repeats and many near ties;
    // even rounds use up to 256.
    const unsigned alphabet = 1 + rng() % (round % 2 ? 3 : 256);
    for (auto& b : block) b = std::uint8_t(rng() % alphabet);
    std::vector<std::int32_t> expected(block.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = std::int32_t(i);
    std::sort(expected.begin(), expected.end(), [&](std::int32_t a, std::int32_t b) {
      return std::lexicographical_compare(block.begin() + a, block.end(), block.begin() + b,
                                          block.end());
    });
    EXPECT_EQ(SortSuffixes(block), expected) << round;
  }
}

Bytes Random(std::mt19937& rng, std::size_t n) {
  Bytes b(n);
  for (auto& x : b) x = std::uint8_t(rng());
  return b;
}

// Firmware-like: repeated instruction words with a few constants.
Bytes CodeLike(std::mt19937& rng, std::size_t n) {
  // Every fourth byte is random from 0 to 15. The other three depend on the position alone and
  // repeat every 4 * 97 = 388 bytes, so a match can be found at many offsets.
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i)
    b[i] = std::uint8_t((i % 4 == 3) ? rng() % 16 : (i * 13) % 97);
  return b;
}

Bytes Edited(std::mt19937& rng, Bytes b) {
  // Each of the 12 edits inserts 1 to 40 equal bytes, removes up to 40 bytes, or overwrites one
  // byte. The position is drawn again from the current length, and an emptied block ends the loop
  // because the modulo would divide by zero.
  for (int e = 0; e < 12 && !b.empty(); ++e) {
    const std::size_t at = rng() % b.size();
    switch (rng() % 3) {
      case 0:
        b.insert(b.begin() + std::ptrdiff_t(at), 1 + rng() % 40, std::uint8_t(rng()));
        break;
      case 1:
        b.erase(b.begin() + std::ptrdiff_t(at),
                b.begin() + std::ptrdiff_t(std::min(b.size(), at + 1 + rng() % 40)));
        break;
      default:
        b[at] = std::uint8_t(rng());
        break;
    }
  }
  return b;
}

// The random cases draw from one shared generator, so their four rounds see different bytes, and a
// new random case in the middle changes the data of those after it. The fixed seed makes a failure
// repeatable.
TEST(BlockDiff, AppliedStreamsReproduceTheNewBlock) {
  std::mt19937 rng(24);
  struct Pair {
    const char* what;
    std::function<std::pair<Bytes, Bytes>()> make;
  };
  const Pair pairs[] = {
      {"both empty",
       [&] {
         return std::pair{Bytes{}, Bytes{}};
       }},
      {"old empty",
       [&] {
         return std::pair{Bytes{}, Random(rng, 300)};
       }},
      {"new empty",
       [&] {
         return std::pair{Random(rng, 300), Bytes{}};
       }},
      {"unrelated",
       [&] {
         return std::pair{Random(rng, 1 + rng() % 3000), Random(rng, 1 + rng() % 3000)};
       }},
      {"edited random",
       [&] {
         auto a = Random(rng, 4000);
         return std::pair{a, Edited(rng, a)};
       }},
      {"edited code",
       [&] {
         auto a = CodeLike(rng, 65536);
         return std::pair{a, Edited(rng, a)};
       }},
      {"one byte",
       [&] {
         return std::pair{Bytes{1}, Bytes{2}};
       }},
      {"shifted",
       [&] {
         // The new block is the old one without its first 5 bytes, so the match has to start at
         // old offset 5 instead of 0.
         auto a = Random(rng, 2000);
         Bytes b(a.begin() + 5, a.end());
         return std::pair{a, b};
       }},
  };
  LogCapture quiet;
  for (const auto& pair : pairs) {
    for (int round = 0; round < 4; ++round) {
      const auto [old_block, new_block] = pair.make();
      const DiffStreams streams = DiffBlocks(old_block, new_block);
      EXPECT_EQ(streams.control.size() % kControlTripleSize, 0u);
      const auto applied = ApplyDiff(old_block, streams.control, streams.diff, streams.extra);
      // Stops the test before the next line reads a result that is not there.
      ASSERT_TRUE(applied) << pair.what;
      EXPECT_EQ(*applied, new_block) << pair.what;
    }
  }
}

TEST(BlockDiff, EditedBlocksReuseTheOldBytes) {
  std::mt19937 rng(5);
  const Bytes old_block = CodeLike(rng, 65536);
  const Bytes new_block = Edited(rng, old_block);
  LogCapture quiet;
  const DiffStreams streams = DiffBlocks(old_block, new_block);
  // Twelve edits of at most 40 bytes each: nearly everything comes from the old block.
  EXPECT_LT(streams.extra.size(), 12u * 40u + 64u);
}

TEST(BlockDiff, IdenticalBlocksGiveOneTripleAndNoExtraBytes) {
  std::mt19937 rng(3);
  const Bytes block = Random(rng, 5000);
  LogCapture log;
  const DiffStreams streams = DiffBlocks(block, block);
  ASSERT_EQ(streams.control.size(), kControlTripleSize);
  ByteReader ctrl(streams.control);
  std::uint32_t diff_length = 0, extra_length = 0;
  ctrl.ReadU32(diff_length);
  ctrl.ReadU32(extra_length);
  EXPECT_EQ(diff_length, 5000u);
  EXPECT_EQ(extra_length, 0u);
  // Diff bytes are differences from the old block, so equal blocks give zeros only.
  EXPECT_EQ(streams.diff, Bytes(5000, 0));
  EXPECT_TRUE(streams.extra.empty());
  ASSERT_EQ(log.Lines().size(), 1u);
  // With start position 0, rfind can match only at the front, so this checks how the line begins
  // and leaves its last field open.
  EXPECT_EQ(log.Lines()[0].rfind("ctrl 0 5000 0 ", 0), 0u) << log.Lines()[0];
}

TEST(BlockDiff, AMovedRunGivesANegativeSeekInTwosComplement) {
  // new = second half of old, then first half: the second triple seeks backwards.
  std::mt19937 rng(11);
  const Bytes a = Random(rng, 500), b = Random(rng, 500);
  Bytes old_block = a;
  old_block.insert(old_block.end(), b.begin(), b.end());
  // The first 500 new bytes lie at old offsets 500 to 999 and the rest at 0 to 499, so after the
  // first copy the old position has to go back by about 1000.
  Bytes new_block = b;
  new_block.insert(new_block.end(), a.begin(), a.end());
  LogCapture quiet;
  const DiffStreams streams = DiffBlocks(old_block, new_block);
  bool negative = false;
  // The seek is the third u32 of each 12-byte triple, at offset 8, and its top byte comes last. A
  // seek of -1000 is stored as 18 FC FF FF, where bit 0x80 of the last byte is the sign.
  for (std::size_t i = 8; i < streams.control.size(); i += 12)
    negative |= (streams.control[i + 3] & 0x80) != 0;
  EXPECT_TRUE(negative);
  EXPECT_EQ(ApplyDiff(old_block, streams.control, streams.diff, streams.extra), new_block);
}

}  // namespace
}  // namespace qn::deltapak
