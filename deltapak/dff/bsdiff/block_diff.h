// Binary diff of one old block against one new block, in the manner of Colin Percival's bsdiff
// (version 4): the suffixes of the old block are sorted, the new block is scanned for long
// approximate matches, and the result is three streams:
//   control: triples of u32 diff length, u32 extra length, i32 seek (little-endian, the seek in
//            two's complement), 12 bytes each;
//   diff:    for each triple, diff-length bytes of new minus old modulo 256;
//   extra:   for each triple, extra-length new bytes copied as they stand.
// Applying a triple: new[np+i] = old[op+i] + diff for i < diff length, then the extra bytes;
// np advances by both lengths, op by the diff length and then by the seek.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qn::deltapak {

struct DiffStreams {
  std::vector<std::uint8_t> control;
  std::vector<std::uint8_t> diff;
  std::vector<std::uint8_t> extra;
};

inline constexpr std::size_t kControlTripleSize = 12;

// The start positions of every suffix of `old`, the empty suffix (position old.size()) first,
// in lexicographic order: old.size() + 1 entries.
std::vector<std::int32_t> SortSuffixes(std::span<const std::uint8_t> old);

// Blocks up to 2^31 - 1 bytes each.
DiffStreams DiffBlocks(std::span<const std::uint8_t> old_block,
                       std::span<const std::uint8_t> new_block);

}  // namespace qn::deltapak
