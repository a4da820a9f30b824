// The block chain: one zero-filled chain per decode, carved in order, released whole.
#include "sigunpack/decode_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace sigunpack {
namespace {

// Gives a pointer type that allows byte arithmetic, which void* does not.
std::byte* At(void* p) { return static_cast<std::byte*>(p); }

// The caller's root is the address just behind the link of the first block. The tail points at the
// block's start, hence the difference of kBlockLink.
TEST(DecodeBlocks, FirstRequestOpensTheBlockWhoseUserAreaIsTheHead) {
  DecodeBlocks chain;
  void* root = AllocDecodeBlock(chain, 12, 1);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(At(root), chain.head);
  EXPECT_EQ(chain.tail, At(root) - kBlockLink);
  EXPECT_EQ(chain.end - chain.tail, static_cast<std::ptrdiff_t>(kBlockUnit));
  FreeDecodeBlocks(root);
}

TEST(DecodeBlocks, RequestsAreRoundedAlignedAndZero) {
  DecodeBlocks chain;
  void* root = AllocDecodeBlock(chain, 1, 1);
  void* second = AllocDecodeBlock(chain, 1, 0);  // string bytes are aligned all the same
  // One requested byte moves the next piece on by a whole granule.
  EXPECT_EQ(At(second) - At(root), static_cast<std::ptrdiff_t>(kBlockGranule));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % alignof(void*), 0u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second) % alignof(std::uint64_t), 0u);
  auto* bytes = static_cast<unsigned char*>(AllocDecodeBlock(chain, 64, 1));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(bytes[i], 0) << i;
  FreeDecodeBlocks(root);
}

TEST(DecodeBlocks, ExactFitStaysOneByteMoreOpensANewBlock) {
  DecodeBlocks chain;
  void* root = AllocDecodeBlock(chain, 8, 1);
  std::byte* first_block = chain.tail;
  // The rest is measured, not computed, so the test holds for any link size. It fits exactly
  // because the cursor and the block's end both lie on granule bounds.
  const std::size_t rest = static_cast<std::size_t>(chain.end - chain.cursor);
  void* fits = AllocDecodeBlock(chain, rest, 1);
  EXPECT_EQ(chain.tail, first_block);
  EXPECT_EQ(At(fits) + rest, chain.end);
  void* next = AllocDecodeBlock(chain, 1, 1);
  EXPECT_NE(chain.tail, first_block);
  EXPECT_EQ(At(next), chain.tail + kBlockLink);
  std::byte* link = nullptr;
  // The link occupies the first bytes of a block and is copied out, as the block is raw bytes.
  std::memcpy(&link, first_block, sizeof link);
  EXPECT_EQ(link, chain.tail);  // appended to the chain
  FreeDecodeBlocks(root);
}

TEST(DecodeBlocks, LargeRequestsTakeWholeUnits) {
  DecodeBlocks chain;
  // link + 1021 bytes no longer fit one unit: two units.
  void* root = AllocDecodeBlock(chain, kBlockUnit - kBlockLink + 1, 1);
  EXPECT_EQ(chain.end - chain.tail, static_cast<std::ptrdiff_t>(2 * kBlockUnit));
  void* big = AllocDecodeBlock(chain, 5000, 1);  // 5000 + link rounded up to 5 units
  EXPECT_EQ(chain.end - chain.tail, static_cast<std::ptrdiff_t>(5 * kBlockUnit));
  EXPECT_EQ(At(big), chain.tail + kBlockLink);
  FreeDecodeBlocks(root);  // LeakSanitizer checks that each block went back
  FreeDecodeBlocks(nullptr);
}

TEST(DecodeBlocks, ImpossibleRequestFailsAndLeavesTheChain) {
  DecodeBlocks chain;
  void* root = AllocDecodeBlock(chain, 16, 1);
  const DecodeBlocks before = chain;
  // With the link and the rounding added, this size would wrap round to a small number and yield a
  // block far too short. It must be refused before that.
  EXPECT_EQ(AllocDecodeBlock(chain, SIZE_MAX - 8, 1), nullptr);
  // Tail and cursor are unchanged, so the chain stays usable and the earlier root can still be
  // freed.
  EXPECT_EQ(chain.tail, before.tail);
  EXPECT_EQ(chain.cursor, before.cursor);
  FreeDecodeBlocks(root);
}

}  // namespace
}  // namespace sigunpack
