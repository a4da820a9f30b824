/*
 * Tests ByteReader on small arrays in both byte orders and checks that a read past the end is
 * refused without moving the position. The last test writes with the ByteWriter functions and
 * reads the bytes back, so both sides must agree.
 */
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include "platform/byte_writer.h"

namespace qn {
namespace {

TEST(ByteReader, ReadsBothByteOrders) {
  const std::uint8_t bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB, 0xCD};
  ByteReader in(bytes, sizeof bytes);
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  std::uint16_t be = 0;
  ASSERT_TRUE(in.ReadU16(u16));
  ASSERT_TRUE(in.ReadU32(u32));
  ASSERT_TRUE(in.ReadU16Be(be));
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(u32, 0x12345678u);
  EXPECT_EQ(be, 0xABCD);
  EXPECT_TRUE(in.AtEnd());
}

TEST(ByteReader, FailedReadLeavesPositionUnchanged) {
  const std::uint8_t bytes[] = {1, 2, 3};
  ByteReader in(bytes, sizeof bytes);
  std::uint8_t b = 0;
  std::uint32_t u32 = 7;
  ASSERT_TRUE(in.ReadU8(b));
  EXPECT_FALSE(in.ReadU32(u32));
  EXPECT_EQ(u32, 7u);
  EXPECT_EQ(in.Position(), 1u);
  ByteReader sub;
  // Position 1 of 3 leaves two bytes: Take(3) is refused and must leave them for Take(2), which
  // brings the reader to the end.
  EXPECT_FALSE(in.Take(3, sub));
  EXPECT_TRUE(in.Take(2, sub));
  EXPECT_EQ(sub.Size(), 2u);
  EXPECT_FALSE(in.Skip(1));
  EXPECT_FALSE(in.Seek(4));
}

TEST(ByteReader, CStringStopsAtNulOrEnd) {
  const std::uint8_t with_nul[] = {'a', 'b', 0, 'c'};
  ByteReader in(with_nul, sizeof with_nul);
  EXPECT_EQ(in.ReadCString(), "ab");
  EXPECT_EQ(in.Position(), 3u);
  EXPECT_EQ(in.ReadCString(), "c");  // no NUL: bounded by the span
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(in.ReadCString(), "");
}

TEST(ByteWriter, RoundTripsThroughReader) {
  Bytes out;
  PutU16(out, 0xBEEF);
  PutU32Be(out, 0x01020304);
  PutU32(out, 0);
  // The zero written last starts at offset 2 + 4 = 6 and is overwritten in place, so the size
  // stays 10.
  PatchLe<std::uint32_t>(out, 6, 0xCAFEF00D);
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out[2], 0x01);
  ByteReader in(out);
  std::uint16_t a = 0;
  std::uint32_t b = 0, c = 0;
  ASSERT_TRUE(in.ReadU16(a) && in.ReadU32Be(b) && in.ReadU32(c));
  EXPECT_EQ(a, 0xBEEF);
  EXPECT_EQ(b, 0x01020304u);
  EXPECT_EQ(c, 0xCAFEF00Du);
}

}  // namespace
}  // namespace qn
