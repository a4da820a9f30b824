/*
 * Checks the two ways of framing a client message for sending. BuildSerialFrame() stamps the sync
 * word and adds nothing, while BuildBridgeFrame() uses another fourth sync byte and appends a
 * check byte, or sends bare text for a BLE module text message. Both refuse the same malformed
 * sizes and lengths.
 */
#include "portmux/device_frame_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qn::portmux {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A client command: sync word left 0, L = 10, SqeNum 1, TraceWord 0x16 (class 6, TraceId 1).
const Bytes kCommand = {0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x01, 0x00,
                        0x16, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// Class 6, TraceId 150: TraceWord 150 << 4 | 6 = 0x966; TextLen 5, flags 0, "AT+OK" + 2 more.
Bytes BleText(std::uint8_t text_length) {
  // L = 0x15 = 21 fits the 27 bytes: 16 of head, 4 of text header, 7 of text. text_length is free
  // to disagree with those 7.
  return {0x00, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x66, 0x09, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, text_length, 0x00, 0x00, 0x00, 'A', 'T', '+', 'O', 'K', 'x', 'y'};
}

TEST(SerialFrame, StampsTheSyncWordAndAddsNothing) {
  const Bytes original = kCommand;
  Bytes out;
  ASSERT_EQ(BuildSerialFrame(kCommand, out), FrameWriteStatus::kFramed);
  EXPECT_EQ(out, (Bytes{0x5A, 0xA5, 0xFE, 0xEF, 0x0A, 0x00, 0x01, 0x00, 0x16, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(kCommand, original);
}

// A message of `size` bytes whose L says `length`, filled with 0x33.
Bytes WithLength(std::size_t size, std::uint16_t length) {
  Bytes message(size, 0x33);
  // Shorter messages have no bytes 4 and 5 to hold L, and the refusal cases ask for sizes 5 and 0.
  if (size >= 6) {
    message[4] = std::uint8_t(length);
    message[5] = std::uint8_t(length >> 8);
  }
  return message;
}

TEST(SerialFrame, KeepsMessagesUpTo4095Bytes) {
  Bytes out;
  ASSERT_EQ(BuildSerialFrame(WithLength(4095, 4089), out), FrameWriteStatus::kFramed);
  ASSERT_EQ(out.size(), 4095u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 6), (Bytes{0x5A, 0xA5, 0xFE, 0xEF, 0xF9, 0x0F}));
  EXPECT_EQ(out.back(), 0x33);
}

struct RefusedCase {
  const char* name;
  std::size_t size;
  std::uint16_t length;
  FrameWriteStatus status;
};
// Each case breaks one rule. 4096 bytes with L = 4090 agree with each other, so only the size
// limit refuses them; 16 bytes with L = 11 claim 17.
constexpr RefusedCase kRefused[] = {
    {"4096 bytes", 4096, 4090, FrameWriteStatus::kTooLong},
    {"no room for L", 5, 0, FrameWriteStatus::kTooShort},
    {"empty", 0, 0, FrameWriteStatus::kTooShort},
    // L = 10 followed by more bytes: the rest would reach the modem raw behind the frame.
    {"L shorter than the message", 16 + 14, 10, FrameWriteStatus::kLengthMismatch},
    {"L longer than the message", 16, 11, FrameWriteStatus::kLengthMismatch},
};

TEST(SerialFrame, RefusesWhatCannotBeFramed) {
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.name);
    // The marker byte shows that a refusal leaves the output as it was.
    Bytes out = {0x01};
    EXPECT_EQ(BuildSerialFrame(WithLength(c.size, c.length), out), c.status);
    EXPECT_EQ(BuildBridgeFrame(WithLength(c.size, c.length), out), c.status);
    EXPECT_EQ(out, Bytes{0x01});
  }
}

// 16 bytes become 17: unlike the frames read from the device, this one has no FA tail.
TEST(BridgeFrame, UsesSyncEEAndAppendsTheCheckByte) {
  Bytes out;
  ASSERT_EQ(BuildBridgeFrame(kCommand, out), FrameWriteStatus::kFramed);
  // XOR: 5A^A5=FF, ^FE=01, ^EE=EF, ^0A=E5, ^01=E4, ^16=F2.
  EXPECT_EQ(out, (Bytes{0x5A, 0xA5, 0xFE, 0xEE, 0x0A, 0x00, 0x01, 0x00, 0x16, 0x00, 0x00, 0x00,
                        0x00, 0x00, 0x00, 0x00, 0xF2}));
}

TEST(BridgeFrame, SendsOnlyTheTextOfBleModuleText) {
  struct Case {
    const char* name;
    std::uint8_t text_length;
    std::string text;
  };
  // No sync word, head or check byte goes out. A TextLen of 50 is cut to the 7 bytes present, and
  // a TextLen of 0 still counts as framed, with empty output.
  const Case cases[] = {{"text length as given", 5, "AT+OK"},
                        {"text length cut to the message", 50, "AT+OKxy"},
                        {"empty text", 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    ASSERT_EQ(BuildBridgeFrame(BleText(c.text_length), out), FrameWriteStatus::kFramed);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.text);
  }
}

TEST(BridgeFrame, RefusesBleModuleTextWithoutItsTextHeader) {
  Bytes cut = BleText(5);
  // One byte short of the 16-byte head plus the 4-byte text header.
  cut.resize(19);
  cut[4] = 19 - 6;  // L agrees with the cut message
  Bytes out;
  EXPECT_EQ(BuildBridgeFrame(cut, out), FrameWriteStatus::kTooShort);
}

}  // namespace
}  // namespace qn::portmux
