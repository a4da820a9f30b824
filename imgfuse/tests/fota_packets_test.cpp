// Packets, status notifications and AT frames against bytes written by hand from their layouts.
#include "imgfuse/fota_packets.h"

#include <gtest/gtest.h>

#include <random>

namespace qn {
namespace {

// Checks the builders by comparing whole packets, and the readers by feeding them good, damaged
// and random input. Files of one repeated byte keep the check bytes easy to work out by hand. The
// damaged AT replies are copies of one good frame with a single byte changed, and their check is
// mostly computed anew so that only the intended rule is broken. The last test runs both readers
// over generated bytes.
Bytes Ones(std::size_t n) { return Bytes(n, 0x01); }
Bytes Cat(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

TEST(FotaPackets, StartAndEndQueryCarryTheirCheckBytes) {
  // With size and sum zero only FF+FF = 0x1FE counts, and NOT FE = 01.
  EXPECT_EQ(BuildFotaStartPacket(0, 0), (Bytes{0x00, 0x01, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
  // 130 bytes of 01: size 0x82, sum 0x82; FF+FF+82+82 = 0x302, NOT 02 = FD.
  EXPECT_EQ(BuildFotaStartPacket(130, 130),
            (Bytes{0x00, 0xFD, 0xFF, 0xFF, 0x82, 0, 0, 0, 0x82, 0, 0, 0}));
  EXPECT_EQ(BuildFotaEndQuery(), (Bytes{0x05, 0xFA, 0x00, 0x00}));
}

// The check covers kind, index and data. Packet 0: 01 + 64 times 01 = 0x41, NOT gives BE. Packet
// 2: 02+02+01+01 = 06, NOT gives F9.
TEST(FotaPackets, A130ByteFileEndsWithTwoBytesOfKindTwo) {
  const Bytes file = Ones(130);
  EXPECT_EQ(BuildFotaDataPacket(file, 0), Cat({0x01, 0xBE, 0x00, 0x00}, Ones(64)));
  EXPECT_EQ(BuildFotaDataPacket(file, 1), Cat({0x01, 0xBD, 0x01, 0x00}, Ones(64)));
  EXPECT_EQ(BuildFotaDataPacket(file, 2), (Bytes{0x02, 0xF9, 0x02, 0x00, 0x01, 0x01}));
}

// An exact multiple of 64 gets no empty packet after it: the last full one takes kind 2 instead.
TEST(FotaPackets, A128ByteFileHasItsSecondPacketAsTheLast) {
  const Bytes file = Ones(128);
  EXPECT_EQ(BuildFotaDataPacket(file, 0), Cat({0x01, 0xBE, 0x00, 0x00}, Ones(64)));
  EXPECT_EQ(BuildFotaDataPacket(file, 1), Cat({0x02, 0xBC, 0x01, 0x00}, Ones(64)));
}

TEST(FotaPackets, TheHighestIndexFitsSixteenBits) {
  // 4194304 / 64 = 65536 packets, so the last index is 0xFFFF. Zero data leaves 02+FF+FF = 0x200,
  // whose low byte 00 gives FF.
  Bytes file(4194304, 0x00);
  const Bytes last = BuildFotaDataPacket(file, 0xFFFF);
  ASSERT_EQ(last.size(), 68u);
  EXPECT_EQ(Bytes(last.begin(), last.begin() + 4), (Bytes{0x02, 0xFF, 0xFF, 0xFF}));
}

TEST(FotaStatus, ReadsKindIndexAndResultAndRefusesShortValues) {
  const auto request = ParseFotaStatus(Bytes{0x03, 0x00, 0x05, 0x01, 0x00});
  ASSERT_TRUE(request);
  EXPECT_EQ(request->kind, 3);
  EXPECT_EQ(request->index, 0x0105);
  // The result is the fifth byte; a sixth byte does not make the value invalid.
  const auto result = ParseFotaStatus(Bytes{0x04, 0x00, 0x02, 0x00, 0x07, 0xEE});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->result, 7);
  // The result byte is kind 4's alone: a request index comes in 4 bytes as well.
  const auto short_request = ParseFotaStatus(Bytes{0x03, 0x00, 0x05, 0x01});
  ASSERT_TRUE(short_request);
  EXPECT_EQ(short_request->index, 0x0105);
  // Zero bytes hold not even a kind; one to three cut the index short.
  for (std::size_t n = 0; n < 4; ++n)
    EXPECT_FALSE(ParseFotaStatus(Bytes(n, 0x03))) << n << " bytes";
  for (std::size_t n = 0; n < 5; ++n)
    EXPECT_FALSE(ParseFotaStatus(Bytes(n, 0x04))) << n << " bytes";
}

// The check BB is the XOR of all bytes before it. Length is 0x12 = 18 although 17 bytes follow the
// first eight: it is the value a frame with a tail would have.
TEST(AtFrames, CommandFrameIsAClassSixRecordWithXorCheckAndNoTail) {
  EXPECT_EQ(BuildAtCommandFrame("AT\r\n"),
            (Bytes{0x5A, 0xA5, 0xFE, 0xEE, 0x12, 0x00, 0x00, 0x00, 0x56, 0x06, 0x00, 0x00, 0x00,
                   0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 'A',  'T',  '\r', '\n', 0xBB}));
  // A frame adds 21 bytes to its text: 20 before it and the check after. So 1007 characters give
  // 1028 bytes, and one more is refused.
  EXPECT_EQ(BuildAtCommandFrame(std::string(1007, 'A'))->size(), 1028u);
  EXPECT_FALSE(BuildAtCommandFrame(std::string(1008, 'A')));
}

// "OK" from the device: Length 16, TraceWord 0x657, check A9, tail FA.
const Bytes kOkReply = {0x5A, 0xA5, 0xFE, 0xEF, 0x10, 0x00, 0x00, 0x00, 0x57, 0x06, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'O',  'K',  0xA9, 0xFA};

// The caller keeps n within the size. For the 24-byte reply n is 22, which leaves out the check
// and the tail.
std::uint8_t Xor(const Bytes& bytes, std::size_t n) {
  std::uint8_t x = 0;
  for (std::size_t i = 0; i < n; ++i) x ^= bytes[i];
  return x;
}

TEST(AtFrames, ReplyOfClassSevenGivesItsText) {
  const AtReply reply = ParseAtReply(kOkReply);
  EXPECT_EQ(reply.verdict, AtReplyVerdict::kText);
  EXPECT_EQ(reply.text, "OK");
}

// The check is computed anew so that a frame fails by the named rule and not by its check; only
// the "check" case keeps the wrong one. A text length of 3 would reach into the check byte.
TEST(AtFrames, RepliesThatBreakTheFrameRulesAreMalformed) {
  struct Case {
    const char* name;
    std::size_t at;
    std::uint8_t value;
    bool fix_check;
  };
  const Case cases[] = {
      {"sync", 3, 0xEE, true},    {"tail", 23, 0xFB, true},          {"length", 4, 0x11, true},
      {"check", 22, 0xA8, false}, {"text past end", 16, 0x03, true},
  };
  for (const Case& c : cases) {
    Bytes frame = kOkReply;
    frame[c.at] = c.value;
    if (c.fix_check) frame[22] = Xor(frame, 22);
    EXPECT_EQ(ParseAtReply(frame).verdict, AtReplyVerdict::kMalformed) << c.name;
  }
  // Every shorter prefix, from 0 to 23 bytes, must be refused as well.
  for (std::size_t n = 0; n < kOkReply.size(); ++n)
    EXPECT_EQ(ParseAtReply({kOkReply.data(), n}).verdict, AtReplyVerdict::kMalformed) << n;
}

// The frame is intact with a fresh check, so the verdict must be kOtherClass and not kMalformed.
TEST(AtFrames, OtherClassesCarryNoReplyText) {
  Bytes frame = kOkReply;
  frame[8] = 0x56;  // class 6
  frame[22] = Xor(frame, 22);
  EXPECT_EQ(ParseAtReply(frame).verdict, AtReplyVerdict::kOtherClass);
}

TEST(FotaReadersFuzz, RandomBytesNeverReadPastTheirEnd) {
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 random(31);
  for (int round = 0; round < 200000; ++round) {
    Bytes bytes(random() % 64);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    // Plain random bytes would hardly ever pass the sync bytes, and the code behind them would
    // stay untested. The minimum of 8 keeps size - 8 from wrapping.
    if (round % 2 && bytes.size() >= 8) {  // keep the frame rules met half of the time
      std::copy(kOkReply.begin(), kOkReply.begin() + 4, bytes.begin());
      bytes[4] = static_cast<std::uint8_t>(bytes.size() - 8);
      bytes[5] = 0;
      bytes.back() = 0xFA;
      // Must come last, since the XOR covers the sync and length bytes set above.
      bytes[bytes.size() - 2] = Xor(bytes, bytes.size() - 2);
    }
    const AtReply reply = ParseAtReply(bytes);
    EXPECT_LE(reply.text.size(), bytes.size());
    ParseFotaStatus(bytes);
  }
}

}  // namespace
}  // namespace qn
