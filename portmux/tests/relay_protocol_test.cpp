#include "portmux/relay_protocol.h"

#include <gtest/gtest.h>

namespace qn::portmux {
namespace {

TEST(ClientHello, NameEndsAtFirstNul) {
  std::array<std::uint8_t, kClientHelloSize> hello{};
  const char text[] = "Tracelens\0junk";
  std::copy(text, text + sizeof text, hello.begin());
  EXPECT_EQ(ClientHelloName(hello), "Tracelens");
}

TEST(ClientHello, NameWithoutNulTakesAll64Bytes) {
  std::array<std::uint8_t, kClientHelloSize> hello;
  hello.fill('x');
  EXPECT_EQ(ClientHelloName(hello), std::string(64, 'x'));
}

TEST(ClientHello, MadeHelloIsPaddedAndAlwaysEndsInNul) {
  const Bytes hello = MakeClientHello(std::string(80, 'n'));
  ASSERT_EQ(hello.size(), 64u);
  EXPECT_EQ(hello[62], 'n');
  EXPECT_EQ(hello[63], 0);
}

// Two batches: {item A (2-byte message), item B (1-byte message)} and {item C (0 bytes)}.
const Bytes kTwoBatches = {0, 0, 0, 0, 35, 0, 0, 0,  // batch 1: 18 + 17 bytes
                           0, 0, 0, 0, 2,  0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xA1, 0xA2,  // item A
                           0, 0, 0, 0, 1,  0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0xB1,        // item B
                           0, 0, 0, 0, 0,  0, 0, 0,                           // an empty batch
                           0, 0, 0, 0, 16, 0, 0, 0,                           // batch 2
                           0, 0, 0, 0, 0,  0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0};  // item C

std::vector<Bytes> SplitInPieces(const Bytes& stream, std::size_t piece) {
  BatchSplitter splitter;
  std::vector<Bytes> items;
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    splitter.Feed(std::span(stream).subspan(at, std::min(piece, stream.size() - at)));
    Bytes item;
    while (splitter.Next(item)) items.push_back(item);
  }
  EXPECT_FALSE(splitter.Failed());
  return items;
}

TEST(BatchSplitter, CutsItemsWhateverThePieceSize) {
  for (std::size_t piece : {std::size_t(1), std::size_t(7), kTwoBatches.size()}) {
    SCOPED_TRACE(piece);
    const auto items = SplitInPieces(kTwoBatches, piece);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], Bytes(kTwoBatches.begin() + 8, kTwoBatches.begin() + 26));
    EXPECT_EQ(items[1], Bytes(kTwoBatches.begin() + 26, kTwoBatches.begin() + 43));
    EXPECT_EQ(items[2], Bytes(kTwoBatches.begin() + 59, kTwoBatches.end()));
  }
}

TEST(BatchSplitter, ItemReachingPastItsBatchBreaksTheStream) {
  // ByteCount 18 but the item claims a 3-byte message (19 bytes).
  const Bytes stream = {0, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 0, 3, 0,
                        0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 1, 2, 3};
  BatchSplitter splitter;
  splitter.Feed(stream);
  Bytes item;
  EXPECT_FALSE(splitter.Next(item));
  EXPECT_TRUE(splitter.Failed());
}

}  // namespace
}  // namespace qn::portmux
