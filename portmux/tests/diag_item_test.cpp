/*
 * Checks the diag item layout, a 16-byte header of four little-endian 32-bit fields followed by
 * the message, from both sides: AppendDiagItem() writes it and ReadDiagItemHeader() reads the
 * header back.
 */
#include "portmux/diag_item.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qn::portmux {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DiagItem, PutsTheHeaderBeforeTheMessage) {
  Bytes out = {0xAA};  // appended behind what is there
  const Bytes message = {0x5A, 0xA5, 0xFE, 0xEF, 0x00, 0x00};
  // PCDate 2024-03-05 = 0x07E80305; PCTime 13:00:00.005 = 1 << 28 | 1005 = 0x100003ED.
  ASSERT_TRUE(AppendDiagItem(out, message, 0x07E80305, 0x100003ED));
  EXPECT_EQ(out, (Bytes{0xAA, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x05, 0x03, 0xE8,
                        0x07, 0xED, 0x03, 0x00, 0x10, 0x5A, 0xA5, 0xFE, 0xEF, 0x00, 0x00}));
}

TEST(DiagItem, RefusesAMessageAbove4095Bytes) {
  Bytes out;
  EXPECT_TRUE(AppendDiagItem(out, Bytes(4095, 1), 0, 0));
  // 16 header bytes + 4095 message bytes = 4111.
  EXPECT_EQ(out.size(), 4111u);
  out.clear();
  // One byte more is refused, and nothing may be appended, not even the header.
  EXPECT_FALSE(AppendDiagItem(out, Bytes(4096, 1), 0, 0));
  EXPECT_TRUE(out.empty());
}

TEST(DiagItem, ReadsAHeaderOnlyWhenWhole) {
  const Bytes header = {0x07, 0x00, 0x00, 0x00, 0xFF, 0x0F, 0x00, 0x00,
                        0x05, 0x03, 0xE8, 0x07, 0xED, 0x03, 0x00, 0x10};
  ByteReader in(header);
  DiagItemHeader h;
  ASSERT_TRUE(ReadDiagItemHeader(in, h));
  EXPECT_EQ(h.IndexId, 7u);
  EXPECT_EQ(h.Length, 4095u);
  EXPECT_EQ(h.PCDate, 0x07E80305u);
  EXPECT_EQ(h.PCTime, 0x100003EDu);
  EXPECT_TRUE(in.AtEnd());

  // One byte short of a header: the read fails and consumes nothing, so the position stays at the
  // start.
  ByteReader short_in(header.data(), 15);
  EXPECT_FALSE(ReadDiagItemHeader(short_in, h));
  EXPECT_EQ(short_in.Position(), 0u);
}

}  // namespace
}  // namespace qn::portmux
