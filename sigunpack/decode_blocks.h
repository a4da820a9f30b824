// The block chain that holds one decode result. The root structure is the first request, so
// the root address identifies the chain: FreeDecodeBlocks(root) releases every block of it.
//
// Each block is a heap allocation of a multiple of kBlockUnit bytes whose first kBlockLink bytes
// link to the next block. Requests are carved from the most recent block only and are rounded
// to kBlockGranule, so every address handed out is aligned for any value a decoded structure
// holds (pointers and 64-bit numbers). A request is zero-filled up to that rounding when it is
// handed out; the rest of a block is never cleared (nothing reads it).
#pragma once

#include <cstddef>

namespace sigunpack {

inline constexpr std::size_t kBlockUnit = 1024;
inline constexpr std::size_t kBlockLink = alignof(std::max_align_t);
inline constexpr std::size_t kBlockGranule = 8;

struct DecodeBlocks {
  std::byte* head = nullptr;    // user area of the first block: the root
  std::byte* cursor = nullptr;  // next free byte of the current block
  std::byte* end = nullptr;     // one past the current block
  std::byte* tail = nullptr;    // start of the current (last) block
};

// `size` zero bytes from the chain, or null when the heap is exhausted (the chain unchanged).
// `align` 1 asks for a structure alignment; every address is aligned either way.
void* AllocDecodeBlock(DecodeBlocks& chain, std::size_t size, int align);

// Releases every block of the chain whose root is `root`; null releases nothing.
void FreeDecodeBlocks(void* root);

}  // namespace sigunpack
