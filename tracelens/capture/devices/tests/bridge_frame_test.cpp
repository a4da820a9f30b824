/*
 * Checks the frame encoder and the streaming deframer, first against each other and then against
 * hand-written bytes. The deframer cases cover frames split over reads, broken escapes, missing
 * ends and length limits, and expect it to pick up again at the next start byte. A seeded random
 * run closes the set with rules that hold for whatever bodies come out.
 */
#include "tracelens/capture/devices/bridge_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace qn {
namespace {

// Takes the deframer from the caller, so a frame left unfinished by one call can be completed by
// the next. Bodies are copied to outlast the callback.
std::vector<Bytes> DeframeAll(BridgeDeframer& deframer, const Bytes& bytes) {
  std::vector<Bytes> bodies;
  deframer.Feed(bytes, [&](std::span<const std::uint8_t> body) {
    bodies.emplace_back(body.begin(), body.end());
  });
  return bodies;
}

std::vector<Bytes> DeframeAll(const Bytes& bytes) {
  // A new deframer for each call, so no half frame leaks from one case into the next.
  BridgeDeframer deframer;
  return DeframeAll(deframer, bytes);
}

TEST(BridgeFrame, EscapesTheThreeSpecialBytes) {
  Bytes encoded;
  ASSERT_EQ(BridgeFrame::Encode(Bytes{0x5A, 0xA5, 0xE0, 0x00}, encoded), BridgeEncodeStatus::kOk);
  EXPECT_EQ(encoded, (Bytes{0x5A, 0xE0, 0x5B, 0xE0, 0xA6, 0xE0, 0xE1, 0x00, 0xA5}));
  EXPECT_EQ(DeframeAll(encoded), (std::vector<Bytes>{{0x5A, 0xA5, 0xE0, 0x00}}));
}

TEST(BridgeFrame, RoundTripsEveryByteValue) {
  // Two halves keep each frame under the body limit; each holds every second byte value.
  for (int parity = 0; parity < 2; ++parity) {
    Bytes body;
    for (int v = parity; v < 256; v += 2) body.push_back(static_cast<std::uint8_t>(v));
    Bytes encoded;
    ASSERT_EQ(BridgeFrame::Encode(body, encoded), BridgeEncodeStatus::kOk);
    // Each half has 128 values. The even ones include 5A and E0, giving 2 + 128 + 2 = 132 bytes;
    // the odd ones include only A5, giving 131.
    EXPECT_EQ(encoded.size(), 2 + body.size() + (parity == 0 ? 2 : 1));  // 5A, E0 | A5
    EXPECT_EQ(DeframeAll(encoded), std::vector<Bytes>{body});
  }
}

TEST(BridgeFrame, RefusesBodiesThatDoNotFitARecord) {
  struct SizeCase {
    const char* name;
    std::size_t size;
    std::uint8_t fill;
    BridgeEncodeStatus status;
  };
  // The cases sit on both sides of a 510-byte limit that counts start and end bytes: 1 + 508 + 1 =
  // 510 fits, one more plain byte does not. Escaped bytes count double, so 254 of them also make
  // exactly 510.
  constexpr SizeCase kCases[] = {
      {"511 bytes", 511, 0x11, BridgeEncodeStatus::kBodyTooLong},
      {"509 plain bytes reach 510 with the start", 509, 0x11, BridgeEncodeStatus::kEncodedTooLong},
      {"508 plain bytes end at 510", 508, 0x11, BridgeEncodeStatus::kOk},
      {"255 escaped bytes reach 511", 255, 0x5A, BridgeEncodeStatus::kEncodedTooLong},
      {"254 escaped bytes end at 510", 254, 0xE0, BridgeEncodeStatus::kOk},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The byte already in the output shows that Encode appends: success gives 1 + 510 bytes, and a
    // refusal leaves the size at 1.
    Bytes out = {0x77};
    EXPECT_EQ(BridgeFrame::Encode(Bytes(c.size, c.fill), out), c.status);
    EXPECT_EQ(out.size(), c.status == BridgeEncodeStatus::kOk ? 1 + 510u : 1u);
  }
}

TEST(BridgeDeframer, JoinsAFrameSplitOverReads) {
  BridgeDeframer deframer;
  // The split falls right after an escape, so the pending escape must survive between calls for 5B
  // to decode to 5A.
  EXPECT_TRUE(DeframeAll(deframer, {0x5A, 0x00, 0x04, 0xE0}).empty());
  EXPECT_EQ(DeframeAll(deframer, {0x5B, 0x07, 0xA5}), (std::vector<Bytes>{{0x00, 0x04, 0x5A, 0x07}}));
}

TEST(BridgeDeframer, RejectsBrokenFrames) {
  struct BrokenCase {
    const char* name;
    Bytes bytes;
    std::vector<Bytes> bodies;
  };
  // Where a whole frame follows the broken one, its body is expected too, so a deframer that stays
  // stuck after an error fails as well.
  const BrokenCase kCases[] = {
      {"frame cut in the middle, then a whole one",
       {0x5A, 0x00, 0x04, 0x05, 0x5A, 0x01, 0x03, 0xA5}, {{0x01, 0x03}}},
      {"missing end byte", {0x5A, 0x00, 0x04, 0x05, 0x04}, {}},
      {"tail of a frame without its start", {0x00, 0x04, 0x05, 0xA5, 0x5A, 0x01, 0x01, 0xA5},
       {{0x01, 0x01}}},
      {"escape right before the end byte", {0x5A, 0x00, 0x04, 0xE0, 0xA5}, {}},
      {"escape as the last byte of the input", {0x5A, 0x00, 0x04, 0xE0}, {}},
      {"escape of an unknown byte drops the frame", {0x5A, 0x00, 0x04, 0xE0, 0x41, 0x07, 0xA5},
       {}},
      {"two escapes in a row", {0x5A, 0x00, 0x04, 0xE0, 0xE0, 0xE1, 0xA5}, {}},
      {"body of one byte", {0x5A, 0x00, 0xA5}, {}},
      {"empty body", {0x5A, 0xA5}, {}},
      {"stray end byte", {0xA5, 0xA5}, {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DeframeAll(c.bytes), c.bodies);
  }
}

TEST(BridgeDeframer, DropsABodyThatReaches510Bytes) {
  Bytes longest = {0x5A};
  // 509 is the longest body accepted; one more byte must drop the frame.
  longest.insert(longest.end(), 509, 0x22);
  longest.push_back(0xA5);
  ASSERT_EQ(DeframeAll(longest).size(), 1u);
  EXPECT_EQ(DeframeAll(longest)[0].size(), 509u);

  Bytes too_long = {0x5A};
  too_long.insert(too_long.end(), 510, 0x22);
  // The 33 and A5 after the overflow belong to the dropped frame and must yield nothing. The short
  // frame behind them shows that deframing resumes.
  too_long.insert(too_long.end(), {0x33, 0xA5, 0x5A, 0x01, 0x02, 0xA5});
  EXPECT_EQ(DeframeAll(too_long), (std::vector<Bytes>{{0x01, 0x02}}));
}

// Random input, biased towards the framing bytes: no body may break the framing rules, and
// ASan watches every access.
TEST(BridgeDeframer, SurvivesRandomInput) {
  // The fixed seed gives the same input on every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  constexpr std::uint8_t kSpecial[] = {0x5A, 0xA5, 0xE0, 0x5B, 0xA6, 0xE1};
  // Shared by all rounds, so frames may also run across the border between two inputs.
  BridgeDeframer deframer;
  std::size_t bodies = 0;
  for (int round = 0; round < 4000; ++round) {
    // Lengths run from 0 to 699, which covers empty input and input longer than any allowed body.
    Bytes input(random() % 700);
    for (auto& byte : input)
      byte = random() % 4 == 0 ? kSpecial[random() % 6] : static_cast<std::uint8_t>(random());
    deframer.Feed(input, [&](std::span<const std::uint8_t> body) {
      ++bodies;
      EXPECT_GE(body.size(), kBridgeMinBody);
      EXPECT_LE(body.size(), kBridgeMaxBody);
    });
  }
  EXPECT_GT(bodies, 0u);  // the bias makes whole frames; the loop really deframed
}

}  // namespace
}  // namespace qn
