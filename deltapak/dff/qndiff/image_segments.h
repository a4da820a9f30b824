// One changed image as the package carries it: cut into blocks of 64 KB, each old and new block
// pair diffed and its three streams compressed.
//
// Byte order: before diffing, every block has the bytes of each 32-bit word reversed, unless the
// image name is longer than 4 characters and ends with ".bin"; a block whose length is not a
// multiple of 4 keeps its order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "deltapak/dff/allinoneparser/sha1.h"

namespace qn::deltapak {

inline constexpr std::size_t kBlockSize = 0x10000;
// A segment's record in the package: five u32 lengths.
inline constexpr std::size_t kSegmentRecordSize = 20;

// Whether blocks of the image named `name` keep their byte order.
bool KeepsByteOrder(std::string_view name);
// Reverses each 32-bit word in place; false (nothing changed) when the length is not a multiple
// of 4.
bool RearrangeDataByte(std::span<std::uint8_t> bytes);
// A copy of `block` in the byte order the diff sees for the image named `name`.
std::vector<std::uint8_t> DiffByteOrder(std::string_view name, std::span<const std::uint8_t> block);

struct PackageSegment {
  std::uint32_t segment_count = 0;
  std::uint32_t index = 0;
  std::uint32_t max_block_length = 0;
  std::uint32_t new_block_length = 0;
  std::uint32_t control_length = 0;
  std::uint32_t diff_length = 0;
  std::uint32_t extra_length = 0;
  // The compressed control, diff and extra streams back to back.
  std::vector<std::uint8_t> data;
  std::uint32_t TotalLength() const { return control_length + diff_length + extra_length; }
};

struct ImageSegments {
  std::vector<PackageSegment> segments;
  Digest check{};  // HMAC-SHA1 of every segment's data in order
  std::uint64_t total_length = 0;
};

// The number of blocks: one for images of at most one block, else ceil(max(lengths) / block).
std::size_t SegmentCount(std::size_t old_length, std::size_t new_length);

// Told each segment's share of the package (its 20-byte record and its data) as soon as it is
// made; false stops the image there.
using SegmentBudget = std::function<bool(std::uint64_t bytes)>;

// nullopt when a stream cannot be compressed or the budget said stop.
std::optional<ImageSegments> MakeImageSegments(std::string_view name,
                                               std::span<const std::uint8_t> old_image,
                                               std::span<const std::uint8_t> new_image,
                                               std::string_view hmac_key,
                                               const SegmentBudget& budget = {});

}  // namespace qn::deltapak
