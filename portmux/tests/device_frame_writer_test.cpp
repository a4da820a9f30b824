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

TEST(SerialFrame, KeepsMessagesUpTo4095Bytes) {
  Bytes out;
  ASSERT_EQ(BuildSerialFrame(Bytes(4095, 0x33), out), FrameWriteStatus::kFramed);
  ASSERT_EQ(out.size(), 4095u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), (Bytes{0x5A, 0xA5, 0xFE, 0xEF, 0x33}));
  EXPECT_EQ(out.back(), 0x33);
}

struct RefusedCase {
  const char* name;
  std::size_t size;
  FrameWriteStatus status;
};
constexpr RefusedCase kRefused[] = {
    {"4096 bytes", 4096, FrameWriteStatus::kTooLong},
    {"no room for the sync word", 3, FrameWriteStatus::kTooShort},
    {"empty", 0, FrameWriteStatus::kTooShort},
};

TEST(SerialFrame, RefusesWhatCannotBeFramed) {
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.name);
    Bytes out = {0x01};
    EXPECT_EQ(BuildSerialFrame(Bytes(c.size, 0), out), c.status);
    EXPECT_EQ(BuildBridgeFrame(Bytes(c.size, 0), out), c.status);
  }
}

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
  cut.resize(19);
  Bytes out;
  EXPECT_EQ(BuildBridgeFrame(cut, out), FrameWriteStatus::kTooShort);
}

}  // namespace
}  // namespace qn::portmux
