// Compressed streams (read back by liblzma's raw LZMA1 decoder), byte order and segments.
#include <gtest/gtest.h>

#include <random>

#include "deltapak/dff/qndiff/image_segments.h"
#include "deltapak/dff/qndiff/lzma_stream.h"
#include "deltapak/tests/deltapak_fixtures.h"
#include "deltapak/tests/log_capture.h"

namespace qn::deltapak {
namespace {

using namespace qn::deltapak::testing;

// The eight bytes are the same whatever the data, so nothing in them tells the reader how long the
// content is.
const Bytes kHeader = {91, 0, 0, 0, 0x00, 0x10, 0, 0};

TEST(LzmaStream, HeaderThenRawStreamWithEndMarker) {
  std::mt19937 rng(1);
  Bytes random(70000);
  for (auto& b : random) b = std::uint8_t(rng());
  Bytes text;
  for (int i = 0; i < 3000; ++i) PutText(text, "ctrl block " + std::to_string(i % 17));
  // Three extremes: random bytes that hardly compress, text that repeats 17 different phrases, and
  // a single byte.
  for (const Bytes& data : {random, text, Bytes{42}}) {
    // The mode matters for empty input; data with content is encoded in full under this one too,
    // as decoding it shows.
    const auto stream = CompressStream(data, EmptyStream::kHeaderOnly);
    ASSERT_TRUE(stream);
    EXPECT_EQ(Bytes(stream->begin(), stream->begin() + 8), kHeader);
    // Random input can grow when encoded, so the limit allows 4096 bytes beyond the header and the
    // data.
    EXPECT_LE(stream->size(), 8 + data.size() + 4096);
    // No size field: the decoder learns the end from the end marker alone.
    EXPECT_EQ(DecodeStream(*stream), data) << data.size();
  }
  EXPECT_LT(CompressStream(text, EmptyStream::kEncode)->size(), text.size() / 4);
}

TEST(LzmaStream, EmptyStreams) {
  // With nothing to encode, this mode stops after the header: no end marker follows, so the stream
  // is not one for the raw decoder.
  EXPECT_EQ(CompressStream({}, EmptyStream::kHeaderOnly), kHeader);
  const auto control = CompressStream({}, EmptyStream::kEncode);
  ASSERT_TRUE(control);
  EXPECT_GT(control->size(), 8u);  // an encoded empty stream: its end marker
  EXPECT_EQ(DecodeStream(*control), Bytes{});
}

TEST(ByteOrder, ReversedUnlessNamedDotBinOrNotWordSized) {
  const Bytes block = {0, 1, 2, 3, 4, 5, 6, 7};
  // The bytes turn round within each word of four, while the words keep their places.
  const Bytes reversed = {3, 2, 1, 0, 7, 6, 5, 4};
  LogCapture log;
  struct Case {
    // The suffix counts only when complete, in lower case and with something before it: "boot.bi",
    // "x.BIN" and ".bin" are all reversed. The last case is left alone for its length of five, not
    // for its name.
    const char* name;
    Bytes block;
    Bytes expected;
  } cases[] = {
      {"boot.bin", block, block}, {"boot.bi", block, reversed},
      {"a.img", block, reversed}, {".bin", block, reversed},
      {"x.BIN", block, reversed}, {"boot", Bytes{1, 2, 3, 4, 5}, Bytes{1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(DiffByteOrder(c.name, c.block), c.expected) << c.name;
  EXPECT_TRUE(log.Has("rearrange_data_byte\n"));
}

TEST(Segments, CountAndBlockLengths) {
  // The longer of the two images decides: its length over 65536, rounded up, and at least one. So
  // 10 and 196609 give four, since 196609 is one byte more than three blocks, and two empty images
  // still give one.
  struct Case {
    std::size_t old_length, new_length, count;
  } cases[] = {
      {0, 0, 1},           {65536, 65536, 1}, {65537, 10, 2},
      {131072, 131072, 2}, {70000, 60000, 2}, {10, 196609, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SegmentCount(c.old_length, c.new_length), c.count) << c.old_length;
}

TEST(Segments, ShorterNewImageGivesAnEmptyLastNewBlockAndAppliesBack) {
  std::mt19937 rng(9);
  // The old image splits into 65536 and 4464 bytes, while the new one ends within the first block,
  // so the second segment has old bytes and no new ones.
  Bytes old_image(70000), new_image(60000);
  for (auto& b : old_image) b = std::uint8_t(rng() % 7);
  // The comparison yields 1 at every 999th byte, starting at 0, and flips the lowest bit there;
  // the other bytes stay equal.
  for (std::size_t i = 0; i < new_image.size(); ++i) new_image[i] = old_image[i] ^ (i % 999 == 0);
  LogCapture log;
  const auto segments = MakeImageSegments("rf.img", old_image, new_image, kTestKey);
  ASSERT_TRUE(segments);
  ASSERT_EQ(segments->segments.size(), 2u);
  const auto& last = segments->segments[1];
  EXPECT_EQ(last.segment_count, 2u);
  EXPECT_EQ(last.index, 1u);
  EXPECT_EQ(last.new_block_length, 0u);
  // The longer of the two blocks, here the old one, since the new one is empty.
  EXPECT_EQ(last.max_block_length, 4464u);
  EXPECT_TRUE(log.Has("65536 4464 0 qndiff_ctrl qndiff_diff qndiff_extra\n"));
  // The check value covers every segment's data in order.
  Bytes all;
  for (const auto& s : segments->segments) {
    EXPECT_EQ(s.data.size(), s.TotalLength());
    PutBytes(all, s.data);
  }
  EXPECT_EQ(segments->check, Hmac(all));
  EXPECT_EQ(segments->total_length, all.size());
  // The segments are handed to the tests' own reader, so the round trip does not depend on the
  // code that made them.
  ReadImage read;
  for (const auto& s : segments->segments)
    read.segments.push_back({s.max_block_length, s.new_block_length, s.control_length,
                             s.diff_length, s.extra_length, s.data});
  EXPECT_EQ(ApplySegments(read, old_image, "rf.img"), new_image);
}

TEST(Segments, AnUnchangedBlockStillGivesASegmentOfOneTriple) {
  std::mt19937 rng(6);
  Bytes old_image(131072);
  for (auto& b : old_image) b = std::uint8_t(rng());
  Bytes new_image = old_image;
  new_image[7] ^= 1;  // only the first block changes
  LogCapture quiet;
  const auto segments = MakeImageSegments("modem", old_image, new_image, kTestKey);
  ASSERT_TRUE(segments);
  ASSERT_EQ(segments->segments.size(), 2u);
  const auto& second = segments->segments[1];
  EXPECT_EQ(second.extra_length, 8u);  // the header alone
  // A segment's data holds the control, diff and extra streams in that order with nothing between
  // them, so each offset is the sum of the lengths before it.
  const auto control = DecodeStream(std::span(second.data).subspan(0, second.control_length));
  const auto diff =
      DecodeStream(std::span(second.data).subspan(second.control_length, second.diff_length));
  ASSERT_TRUE(control && diff);
  // One triple of three four-byte values covers the whole block.
  EXPECT_EQ(control->size(), 12u);
  // The diff stream holds differences from the old bytes, so an unchanged block of 65536 gives
  // that many zeros.
  EXPECT_EQ(*diff, Bytes(65536, 0));
}

TEST(Segments, FinalBlockNotWordSizedKeepsItsOrder) {
  std::mt19937 rng(4);
  // The last block has 4465 bytes, one more than a multiple of four, so it is not reversed, while
  // the full block before it is.
  Bytes old_image(65536 + 4465), new_image;
  for (auto& b : old_image) b = std::uint8_t(rng());
  new_image = old_image;
  // One change in each block, so both segments have a real difference to carry.
  new_image[100] ^= 0xFF;
  new_image[65536 + 10] ^= 0xFF;
  LogCapture quiet;
  const auto segments = MakeImageSegments("modem", old_image, new_image, kTestKey);
  ASSERT_TRUE(segments);
  ReadImage read;
  for (const auto& s : segments->segments)
    read.segments.push_back({s.max_block_length, s.new_block_length, s.control_length,
                             s.diff_length, s.extra_length, s.data});
  EXPECT_EQ(ApplySegments(read, old_image, "modem"), new_image);
  // The last block's streams apply to the old block in stored order.
  const auto& last = read.segments[1];
  const auto control = DecodeStream(std::span(last.data).subspan(0, last.control));
  const auto diff = DecodeStream(std::span(last.data).subspan(last.control, last.diff));
  const auto extra = DecodeStream(std::span(last.data).subspan(last.control + last.diff));
  ASSERT_TRUE(control && diff && extra);
  const Bytes old_tail(old_image.begin() + 65536, old_image.end());
  const Bytes new_tail(new_image.begin() + 65536, new_image.end());
  // The old and new tails are used here without any reordering; streams made from reversed blocks
  // would not give this result.
  EXPECT_EQ(ApplyDiff(old_tail, *control, *diff, *extra), new_tail);
}

}  // namespace
}  // namespace qn::deltapak
