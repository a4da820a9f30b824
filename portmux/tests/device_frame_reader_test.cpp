/*
 * Feeds byte streams to DeviceFrameReader and compares what Next() hands back, whole messages or
 * the reasons frames were dropped, until kNeedMore says that the buffered bytes give no more. Two
 * frames worked out by hand, whole, altered or joined with garbage, make up a case table. It runs
 * with a new reader per case, and its cases with ParseCrc run again as one stream cut into chunks.
 * Further tests cover the counters, waiting, GiveUp() and Reset(), and a random stream checks the
 * byte accounting.
 */
#include "portmux/device_frame_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

namespace qn::portmux {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Message A: L = 10 (no payload), SqeNum 1, TraceWord 0x15, TimeInfo 0.
// XOR: 5A^A5=FF, ^FE=01, ^EF=EE, ^0A=E4, ^01=E5, ^15=F0.
const Bytes kMessageA = {0x5A, 0xA5, 0xFE, 0xEF, 0x0A, 0x00, 0x01, 0x00,
                         0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// A frame is the message, its XOR check byte and the tail FA. L counts what follows the sync word
// and the length itself, six bytes, so L = 10 means a 16-byte message and an 18-byte frame.
// kMessageA must be defined above, as constants of one file are initialised in order of
// definition.
const Bytes kFrameA = Cat({kMessageA, {0xF0, 0xFA}});
// Message B: L = 12, SqeNum 2, TraceWord 0x24, TimeInfo 0x12345678, payload "AB"; XOR CF.
const Bytes kMessageB = {0x5A, 0xA5, 0xFE, 0xEF, 0x0C, 0x00, 0x02, 0x00, 0x24,
                         0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12, 0x41, 0x42};
const Bytes kFrameB = Cat({kMessageB, {0xCF, 0xFA}});
// Message A with fourth sync byte 00: the check byte covers it as received (XOR 1F).
const Bytes kMessageA00 = {0x5A, 0xA5, 0xFE, 0x00, 0x0A, 0x00, 0x01, 0x00,
                           0x15, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Changes its own copy, so the shared constants stay whole for later cases.
Bytes With(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// Largest message: L = 4089 (0x0FF9), zero body; XOR EE^F9^0F = 18.
Bytes LargestMessage() {
  Bytes m = {0x5A, 0xA5, 0xFE, 0xEF, 0xF9, 0x0F};
  // 4089 + 6 = 4095 bytes. The added zeros leave the XOR unchanged, so the check byte follows from
  // the first six bytes alone.
  m.resize(4095, 0x00);
  return m;
}

struct ReadOutcome {
  std::vector<Bytes> messages;
  std::vector<FrameStatus> drops;
  FrameCounts counts;
};

// Drains the reader until kNeedMore. Messages and drops go to separate lists in stream order, so
// their order relative to each other is lost.
ReadOutcome ReadAll(DeviceFrameReader& reader) {
  ReadOutcome out;
  for (FrameResult r = reader.Next(); r.status != FrameStatus::kNeedMore; r = reader.Next()) {
    if (r.status == FrameStatus::kMessage)
      out.messages.emplace_back(r.message.begin(), r.message.end());
    else
      out.drops.push_back(r.status);
  }
  out.counts = reader.Counts();
  return out;
}

// Drains the reader after each Feed(), so a frame may take several rounds to come out. chunk must
// be at least 1, as it is the loop's step.
ReadOutcome ReadInChunks(const Bytes& stream, bool parse_crc, std::size_t chunk) {
  DeviceFrameReader reader(parse_crc);
  ReadOutcome out;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    const std::size_t n = std::min(chunk, stream.size() - at);
    reader.Feed({stream.data() + at, n});
    ReadOutcome part = ReadAll(reader);
    out.messages.insert(out.messages.end(), part.messages.begin(), part.messages.end());
    out.drops.insert(out.drops.end(), part.drops.begin(), part.drops.end());
  }
  // The reader's counters run on over all chunks, so they are read once at the end instead of
  // being summed per round.
  out.counts = reader.Counts();
  return out;
}

struct FrameCase {
  const char* name;
  bool parse_crc;
  Bytes stream;
  std::vector<Bytes> messages;
  std::vector<FrameStatus> drops;
  // Garbage only: a dropped frame's first byte belongs to its drop. Frame A with L = 9 thus gives
  // one drop and 17 skipped bytes out of 18.
  std::uint64_t skipped_bytes;
};

// After a drop the search goes on one byte further, not behind the frame's claimed end. In the
// last case the bogus head claims 20 + 6 + 2 = 28 bytes, the whole stream, and ends on 00 instead
// of FA. One byte goes to the drop, 5 are skipped, A is read and 4 zeros are skipped, 9 in all.
const std::vector<FrameCase>& FrameCases() {
  static const std::vector<FrameCase> cases = {
      {"good frame", true, kFrameA, {kMessageA}, {}, 0},
      {"two frames back to back", true, Cat({kFrameA, kFrameB}), {kMessageA, kMessageB}, {}, 0},
      {"fourth sync byte taken as received", true, Cat({kMessageA00, {0x1F, 0xFA}}),
       {kMessageA00}, {}, 0},
      {"bad third sync byte is garbage", true, With(kFrameA, 2, 0xFF), {}, {}, 18},
      {"length below the message head", true, With(kFrameA, 4, 0x09), {},
       {FrameStatus::kLengthTooShort}, 17},
      {"length of a 4096-byte message", true, Cat({{0x5A, 0xA5, 0xFE, 0xEF, 0xFA, 0x0F}}), {},
       {FrameStatus::kLengthTooLong}, 5},
      {"length field 4096", true, Cat({{0x5A, 0xA5, 0xFE, 0xEF, 0x00, 0x10}}), {},
       {FrameStatus::kLengthTooLong}, 5},
      {"largest message", true, Cat({LargestMessage(), {0x18, 0xFA}}), {LargestMessage()}, {},
       0},
      {"wrong check byte", true, With(kFrameA, 16, 0xF1), {}, {FrameStatus::kBadCheck}, 17},
      {"wrong tail", true, With(kFrameA, 17, 0xFB), {}, {FrameStatus::kBadTail}, 17},
      {"no check byte without ParseCrc", false, Cat({kMessageA, {0xFA}}), {kMessageA}, {}, 0},
      {"check byte read as tail without ParseCrc", false, kFrameA, {},
       {FrameStatus::kBadTail}, 17},
      {"stray 5A before a frame", true, Cat({{0x5A}, kFrameA}), {kMessageA}, {}, 1},
      {"garbage between frames", true,
       Cat({{0x00, 0x11, 0x5A, 0x22, 0x5A, 0xA5, 0x33}, kFrameA, {0xFA, 0xFA}, kFrameB}),
       {kMessageA, kMessageB}, {}, 9},
      // A's head, then B: A's tail falls on B[7] (00); B is found behind the dropped start.
      {"frame cut in the middle, then a good one", true,
       Cat({Bytes(kFrameA.begin(), kFrameA.begin() + 10), kFrameB}), {kMessageB},
       {FrameStatus::kBadTail}, 9},
      // A bogus head with L = 20 swallows A and four more bytes; A is still found inside.
      {"good frame inside a bad one", true,
       Cat({{0x5A, 0xA5, 0xFE, 0xEF, 0x14, 0x00}, kFrameA, {0x00, 0x00, 0x00, 0x00}}),
       {kMessageA}, {FrameStatus::kBadTail}, 9},
  };
  return cases;
}

TEST(DeviceFrameReader, ReadsGoodFramesAndDropsBadOnes) {
  for (const auto& c : FrameCases()) {
    SCOPED_TRACE(c.name);
    DeviceFrameReader reader(c.parse_crc);
    reader.Feed(c.stream);
    const ReadOutcome out = ReadAll(reader);
    EXPECT_EQ(out.messages, c.messages);
    EXPECT_EQ(out.drops, c.drops);
    EXPECT_EQ(out.counts.messages, c.messages.size());
    EXPECT_EQ(out.counts.skipped_bytes, c.skipped_bytes);
  }
}

TEST(DeviceFrameReader, CountsEachDropReason) {
  DeviceFrameReader reader(true);
  // Byte 5 set to 10 makes L = 0x100A = 4106, above the largest 4089. The good frame B at the end
  // shows that the reader recovers after five drops in a row.
  reader.Feed(Cat({With(kFrameA, 4, 0x09), With(kFrameA, 5, 0x10), With(kFrameA, 17, 0x00),
                   With(kFrameA, 16, 0x00), With(kFrameA, 16, 0x00), kFrameB}));
  ReadAll(reader);
  const FrameCounts& counts = reader.Counts();
  EXPECT_EQ(counts.length_too_short, 1u);
  EXPECT_EQ(counts.length_too_long, 1u);
  EXPECT_EQ(counts.bad_tail, 1u);
  EXPECT_EQ(counts.bad_check, 2u);
  EXPECT_EQ(counts.messages, 1u);
}

TEST(DeviceFrameReader, ReportsTheLengthFieldOfADrop) {
  DeviceFrameReader reader(true);
  // L comes low byte first: FA 0F is 0x0FFA = 4090, a 4096-byte message. The head alone settles
  // the drop, without waiting for a body.
  reader.Feed(Bytes{0x5A, 0xA5, 0xFE, 0xEF, 0xFA, 0x0F});
  const FrameResult r = reader.Next();
  EXPECT_EQ(r.status, FrameStatus::kLengthTooLong);
  EXPECT_EQ(r.length_field, 4090);
}

TEST(DeviceFrameReader, WaitsForTheRestOfACutFrame) {
  DeviceFrameReader reader(true);
  // Eleven of frame B's 20 bytes include its length. They must stay buffered, since the second
  // Feed() brings only the other nine.
  reader.Feed({kFrameB.data(), 11});
  EXPECT_EQ(reader.Next().status, FrameStatus::kNeedMore);
  EXPECT_EQ(reader.BufferedBytes(), 11u);
  reader.Feed({kFrameB.data() + 11, kFrameB.size() - 11});
  const FrameResult r = reader.Next();
  ASSERT_EQ(r.status, FrameStatus::kMessage);
  EXPECT_EQ(Bytes(r.message.begin(), r.message.end()), kMessageB);
  EXPECT_EQ(reader.BufferedBytes(), 0u);
}

// A frame given up (its rest never came) is dropped as cut short, with its length field; only
// a begun frame is: a partial sync word is no frame yet.
TEST(DeviceFrameReader, AFrameGivenUpIsDroppedAsCutShort) {
  DeviceFrameReader reader(true);
  reader.Feed(Cat({kFrameA, {kFrameB.begin(), kFrameB.begin() + 11}}));
  ASSERT_EQ(reader.Next().status, FrameStatus::kMessage);
  ASSERT_EQ(reader.Next().status, FrameStatus::kNeedMore);
  EXPECT_TRUE(reader.FrameStarted());
  const FrameResult cut = reader.GiveUp();
  EXPECT_EQ(cut.status, FrameStatus::kCutShort);
  EXPECT_EQ(cut.length_field, 12);
  EXPECT_EQ(reader.Counts().cut_short, 1u);
  EXPECT_FALSE(reader.FrameStarted());
  EXPECT_EQ(reader.GiveUp().status, FrameStatus::kNeedMore);
  reader.Feed(Bytes{0x5A, 0xA5});
  EXPECT_EQ(reader.GiveUp().status, FrameStatus::kNeedMore);
  EXPECT_EQ(reader.Counts().cut_short, 1u);
}

TEST(DeviceFrameReader, ResetForgetsAPartialFrame) {
  DeviceFrameReader reader(true);
  reader.Feed({kFrameA.data(), 9});
  reader.Reset();
  // Without the Reset() these nine bytes would complete frame A. Now they hold no sync word and
  // are passed over.
  reader.Feed({kFrameA.data() + 9, kFrameA.size() - 9});
  reader.Feed(kFrameB);
  const ReadOutcome out = ReadAll(reader);
  EXPECT_EQ(out.messages, std::vector<Bytes>{kMessageB});
}

TEST(DeviceFrameReader, ChunkingDoesNotChangeTheResult) {
  Bytes stream;
  for (const auto& c : FrameCases())
    if (c.parse_crc) stream.insert(stream.end(), c.stream.begin(), c.stream.end());
  const ReadOutcome whole = ReadInChunks(stream, true, stream.size());
  // Keeps the comparisons below from passing on empty results.
  EXPECT_GE(whole.messages.size(), 8u);
  // Chunks of 1 part the bytes of every sync word and length; even 1000 cuts the largest frame of
  // 4097 bytes.
  for (std::size_t chunk : {1, 2, 3, 7, 64, 1000}) {
    SCOPED_TRACE(chunk);
    const ReadOutcome cut = ReadInChunks(stream, true, chunk);
    EXPECT_EQ(cut.messages, whole.messages);
    EXPECT_EQ(cut.drops, whole.drops);
    EXPECT_EQ(cut.counts.skipped_bytes, whole.counts.skipped_bytes);
  }
}

// Frames of random sizes, some damaged, with garbage and random chunking; the reader must
// never read out of bounds (ASan), hand on only well-formed messages, and account for every
// byte.
TEST(DeviceFrameReader, SurvivesARandomDamagedStream) {
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 random(20240305);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 200; ++round) {
    Bytes stream;
    std::size_t intact = 0;
    for (int f = 0; f < 20; ++f) {
      Bytes frame = {0x5A, 0xA5, 0xFE, 0xEF};
      // About one length in nine comes from the whole 16-bit range and may be too short or too
      // long; the others are valid.
      const int length = pick(0, 8) == 0 ? pick(0, 0xFFFF) : pick(10, 300);
      frame.push_back(std::uint8_t(length));
      frame.push_back(std::uint8_t(length >> 8));
      for (int i = 0; i < std::min(length, 5000); ++i) frame.push_back(std::uint8_t(pick(0, 255)));
      frame.push_back(XorCheck(frame));
      frame.push_back(kFrameTail);
      const bool damaged = pick(0, 3) == 0;
      // XOR with a value from 1 to 255 changes the byte in every case, so a frame marked damaged
      // really differs.
      if (damaged) frame.at(std::size_t(pick(0, int(frame.size()) - 1))) ^= std::uint8_t(pick(1, 255));
      const bool cut = pick(0, 5) == 0;
      if (cut) frame.resize(std::size_t(pick(0, int(frame.size()) - 1)));
      if (!damaged && !cut && length >= 10 && length <= kMaxLengthField) ++intact;
      stream.insert(stream.end(), frame.begin(), frame.end());
      for (int g = pick(0, 4); g > 0; --g) stream.push_back(std::uint8_t(pick(0, 255)));
    }
    // Zeros longer than any frame settle every frame still waiting for its end.
    stream.insert(stream.end(), kMaxDeviceMessageSize + 2, 0x00);
    DeviceFrameReader reader(true);
    std::size_t fed = 0;
    std::size_t message_bytes = 0;
    while (fed < stream.size()) {
      const std::size_t n = std::min<std::size_t>(std::size_t(pick(1, 600)), stream.size() - fed);
      reader.Feed({stream.data() + fed, n});
      fed += n;
      for (FrameResult r = reader.Next(); r.status != FrameStatus::kNeedMore; r = reader.Next()) {
        if (r.status != FrameStatus::kMessage) continue;
        ASSERT_GE(r.message.size(), 16u);
        ASSERT_LE(r.message.size(), kMaxDeviceMessageSize);
        ASSERT_EQ(r.message.size(), std::size_t(r.length_field) + 6);
        ASSERT_EQ(r.message[0], 0x5A);
        // The check byte and the tail belong to the frame but not to the message, hence the 2.
        message_bytes += r.message.size() + 2;
      }
    }
    const FrameCounts& c = reader.Counts();
    // cut_short is left out because this test does not call GiveUp().
    const std::uint64_t dropped = c.length_too_short + c.length_too_long + c.bad_tail + c.bad_check;
    // Every byte fed is in a message, a skipped run, a dropped frame's first byte or the buffer.
    EXPECT_EQ(message_bytes + c.skipped_bytes + dropped + reader.BufferedBytes(), stream.size());
    // At least, not exactly: random bytes may happen to form a further well-formed frame.
    EXPECT_GE(c.messages, intact) << "an intact frame was lost";
  }
}

}  // namespace
}  // namespace qn::portmux
