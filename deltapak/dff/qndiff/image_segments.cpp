/*
 * Turns one old and new image pair into package segments. MakeImageSegments walks both images in
 * step, 64 KB at a time, and MakeSegment reorders the bytes of each pair, diffs them and
 * compresses the three streams. A finished segment is first charged to the caller's budget, then
 * enters the running HMAC and the result, so the check value covers compressed bytes in segment
 * order. A failed compression, a refused budget or a failed HMAC drops the whole image.
 */
#include "deltapak/dff/qndiff/image_segments.h"

#include <algorithm>

#include "deltapak/dff/allinoneparser/deltapak_log.h"
#include "deltapak/dff/bsdiff/block_diff.h"
#include "deltapak/dff/qndiff/lzma_stream.h"

namespace qn::deltapak {
namespace {

// Names the streams carried in earlier logs as work files; kept so that logs read the same.
constexpr const char* kStreamNames[3] = {"qndiff_ctrl", "qndiff_diff", "qndiff_extra"};

std::span<const std::uint8_t> Block(std::span<const std::uint8_t> image, std::size_t index,
                                    std::size_t block_size) {
  const std::size_t start = index * block_size;
  // The longer image sets the number of blocks, so the shorter one can run out. Images of 70000
  // and 200000 bytes give 4 blocks, and the shorter supplies 65536 bytes, 4464 bytes and two empty
  // blocks. Without this check the subtraction below would wrap around.
  if (start >= image.size()) return {};
  return image.subspan(start, std::min(block_size, image.size() - start));
}

std::optional<PackageSegment> MakeSegment(std::string_view name,
                                          std::span<const std::uint8_t> old_block,
                                          std::span<const std::uint8_t> new_block) {
  const auto old_ordered = DiffByteOrder(name, old_block);
  const auto new_ordered = DiffByteOrder(name, new_block);
  Log("%s %s %s\n", kStreamNames[0], kStreamNames[1], kStreamNames[2]);
  const DiffStreams streams = DiffBlocks(old_ordered, new_ordered);
  const auto control = CompressStream(streams.control, EmptyStream::kEncode);
  const auto diff = CompressStream(streams.diff, EmptyStream::kHeaderOnly);
  const auto extra = CompressStream(streams.extra, EmptyStream::kHeaderOnly);
  if (!control || !diff || !extra) {
    Log("lzma compression failed\n");
    return std::nullopt;
  }
  PackageSegment segment;
  segment.max_block_length = std::uint32_t(std::max(old_block.size(), new_block.size()));
  segment.new_block_length = std::uint32_t(new_block.size());
  segment.control_length = std::uint32_t(control->size());
  segment.diff_length = std::uint32_t(diff->size());
  segment.extra_length = std::uint32_t(extra->size());
  // The three lengths are the only record of where one stream ends and the next begins, so this
  // order must stay control, diff, extra.
  segment.data = *control;
  segment.data.insert(segment.data.end(), diff->begin(), diff->end());
  segment.data.insert(segment.data.end(), extra->begin(), extra->end());
  return segment;
}

}  // namespace

bool KeepsByteOrder(std::string_view name) { return name.size() > 4 && name.ends_with(".bin"); }

bool RearrangeDataByte(std::span<std::uint8_t> bytes) {
  Log("rearrange_data_byte\n");
  // Tested before the first swap, so a refused block is left whole. Bytes 01 02 03 04 become 04 03
  // 02 01, and a second pass restores them.
  if (bytes.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    std::swap(bytes[i], bytes[i + 3]);
    std::swap(bytes[i + 1], bytes[i + 2]);
  }
  return true;
}

std::vector<std::uint8_t> DiffByteOrder(std::string_view name,
                                        std::span<const std::uint8_t> block) {
  std::vector<std::uint8_t> copy(block.begin(), block.end());
  // A false result is no error here: in one image a last block of 4465 bytes stays as it is while
  // the full blocks before it are reversed.
  if (!KeepsByteOrder(name)) RearrangeDataByte(copy);
  return copy;
}

std::size_t SegmentCount(std::size_t old_length, std::size_t new_length) {
  const std::size_t longest = std::max(old_length, new_length);
  // Two empty images still make one segment, where the rounding below would give 0. At the border,
  // 65536 bytes give 1 and 65537 give 2.
  if (longest <= kBlockSize) return 1;
  return (longest + kBlockSize - 1) / kBlockSize;
}

std::optional<ImageSegments> MakeImageSegments(std::string_view name,
                                               std::span<const std::uint8_t> old_image,
                                               std::span<const std::uint8_t> new_image,
                                               std::string_view hmac_key,
                                               const SegmentBudget& budget) {
  const std::size_t count = SegmentCount(old_image.size(), new_image.size());
  ImageSegments result;
  HmacSha1 hmac(hmac_key);
  for (std::size_t k = 0; k < count; ++k) {
    // A single segment covers the whole images, whatever their lengths.
    const auto old_block = count == 1 ? old_image : Block(old_image, k, kBlockSize);
    const auto new_block = count == 1 ? new_image : Block(new_image, k, kBlockSize);
    if (count == 1)
      Log("%d %d\n", int(old_image.size()), int(new_image.size()));
    else
      Log("%d %d %d %s %s %s\n", int(kBlockSize), int(old_block.size()), int(new_block.size()),
          kStreamNames[0], kStreamNames[1], kStreamNames[2]);
    auto segment = MakeSegment(name, old_block, new_block);
    if (!segment) return std::nullopt;
    // Streams of 100, 8 and 8 bytes are charged as 136, the record included. An empty budget
    // function lets every segment through.
    if (budget && !budget(kSegmentRecordSize + segment->TotalLength())) return std::nullopt;
    segment->segment_count = std::uint32_t(count);
    segment->index = std::uint32_t(k);
    // Must run before the move below, which takes the data away.
    hmac.Input(segment->data);
    result.total_length += segment->TotalLength();
    result.segments.push_back(std::move(*segment));
  }
  if (hmac.Result(result.check.data()) != kShaOk) return std::nullopt;
  return result;
}

}  // namespace qn::deltapak
