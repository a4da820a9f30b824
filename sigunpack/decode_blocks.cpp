/*
 * Carves zeroed requests from heap blocks linked through their first bytes, so one walk from the
 * root frees a whole decode result. A request that does not fit the current block opens a new one,
 * abandoning the space left in the old.
 */
#include "sigunpack/decode_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace sigunpack {
namespace {

constexpr std::size_t RoundUp(std::size_t value, std::size_t unit) {
  return (value + unit - 1) / unit * unit;
}

std::byte* RoundUp(std::byte* address, std::size_t unit) {
  const auto value = reinterpret_cast<std::uintptr_t>(address);
  return address + (RoundUp(value, unit) - value);
}

}  // namespace

void* AllocDecodeBlock(DecodeBlocks& chain, std::size_t size, int align) {
  if (align && chain.cursor) chain.cursor = RoundUp(chain.cursor, kBlockGranule);
  if (chain.cursor && chain.cursor < chain.end &&
      static_cast<std::size_t>(chain.end - chain.cursor) >= size) {
    std::byte* result = chain.cursor;
    // Cannot pass the end, as cursor and end both lie on granules: with 8 bytes left, a request
    // for 5 takes all 8.
    chain.cursor = RoundUp(result + size, kBlockGranule);  // blocks are granule multiples
    std::memset(result, 0, static_cast<std::size_t>(chain.cursor - result));
    return result;
  }
  // Keeps the two roundings below from wrapping to a small block.
  if (size > SIZE_MAX / 2) return nullptr;
  const std::size_t used = RoundUp(kBlockLink + size, kBlockGranule);
  const std::size_t block_size = RoundUp(used, kBlockUnit);
  // Bytes are cleared as they are handed out: the rest of a block is never read.
  auto* block = static_cast<std::byte*>(std::malloc(block_size));
  if (!block) return nullptr;
  // Also nulls the link, which marks this block as the last for FreeDecodeBlocks.
  std::memset(block, 0, used);
  if (chain.tail) {
    std::memcpy(chain.tail, &block, sizeof block);
  } else {
    chain.head = block + kBlockLink;
  }
  chain.tail = block;
  chain.cursor = block + used;
  chain.end = block + block_size;
  return block + kBlockLink;
}

void FreeDecodeBlocks(void* root) {
  if (!root) return;
  std::byte* block = static_cast<std::byte*>(root) - kBlockLink;
  while (block) {
    std::byte* next = nullptr;
    std::memcpy(&next, block, sizeof next);
    std::free(block);
    block = next;
  }
}

}  // namespace sigunpack
