/*
 * Pins the bytes of the commands sent to the device and the send, wait and resend sequence around
 * them. The layout tests compare the builders with fixed records; the SendUeCommand tests put
 * RecordingTarget in place of the link, so an acknowledgement can be raised at an exact moment,
 * from inside a chosen send. SignalUeAck takes no target or command, so an acknowledgement is
 * shared state that can outlive the test that raised it. No second thread is used: short waits
 * simply run out, and hour-long ones prove that no wait takes place.
 */
#include "tracelens/capture/link/ue_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qn {
namespace {

using namespace std::chrono_literals;

// One command and the complete record it must become; trace_id is given unshifted, as callers pass
// it.
struct GoldenCase {
  const char* name;
  std::uint32_t trace_id;
  Bytes payload;
  std::uint16_t sqe_num;
  Bytes expected;
};

TEST(UeCommand, BuildsTheGoldenRecords) {
  // Numbers are little-endian. Offset 4 counts the bytes after the first 16: 0x10 without payload,
  // 0x12 with two bytes. Offset 20 is 10 plus the payload size, offset 22 the sqe_num, and offset
  // 24 is trace_id << 4 | 6, so 0x50008 becomes 0x500086, stored as 86 00 50 00. The payload
  // starts at offset 32.
  const GoldenCase cases[] = {
      {"heartbeat after two version reports", 0x50008, {}, 2,
       {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x02, 0x00, 0x86, 0x00, 0x50, 0x00,
        0x00, 0x00, 0x00, 0x00}},
      {"log size 1024", 0x50007, {0x00, 0x04}, 0,
       {0x00, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x76, 0x00, 0x50, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x04}},
      {"memory dump", 0x50004, {}, 0,
       {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x46, 0x00, 0x50, 0x00,
        0x00, 0x00, 0x00, 0x00}},
      {"assert", 0x50005, {}, 0,
       {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x56, 0x00, 0x50, 0x00,
        0x00, 0x00, 0x00, 0x00}},
      {"log filter of three bytes", 0x50006, {0xA1, 0xB2, 0xC3}, 1,
       {0x00, 0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x66, 0x00, 0x50, 0x00,
        0x00, 0x00, 0x00, 0x00, 0xA1, 0xB2, 0xC3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto record = BuildUeCommand(6, c.trace_id, c.payload, c.sqe_num);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(*record, c.expected);
  }
}

TEST(UeCommand, LogSizePayloadIsLittleEndian) {
  // 1024 is 0x0400, so the low byte 0x00 comes first.
  EXPECT_EQ(LogMaxSizePayload(1024), (Bytes{0x00, 0x04}));
}

TEST(UeCommand, FrameOfTheAtConsoleHasSqeNumZero) {
  const Bytes text = {'A', 'T', '\r', '\n'};
  const auto frame = BuildUeFrame(6, 101, text);
  ASSERT_TRUE(frame.has_value());
  // 32 bytes before the text plus its four characters.
  ASSERT_EQ(frame->size(), 36u);
  EXPECT_EQ((*frame)[22], 0);
  EXPECT_EQ((*frame)[23], 0);
  EXPECT_EQ((*frame)[24], 0x56);  // 101 << 4 | 6 = 0x656
  EXPECT_EQ((*frame)[25], 0x06);
}

TEST(UeCommand, RefusesPayloadsBeyondTheCommandBuffer) {
  // 32 bytes precede the payload, so 4064 fills the 4096-byte limit exactly and 4065 would need
  // 4097.
  EXPECT_FALSE(BuildUeCommand(6, 0x50006, Bytes(4065, 1), 0).has_value());
  const auto largest = BuildUeCommand(6, 0x50006, Bytes(4064, 1), 0);
  ASSERT_TRUE(largest.has_value());
  EXPECT_EQ(largest->size(), 4096u);
}

TEST(UeCommand, OnlyTheLogSizeCommandWaitsForAnAcknowledgement) {
  // Walks the whole table, so a newly added command that waits fails here until the rule is
  // changed knowingly.
  for (const auto& command : kUeCommands) {
    EXPECT_EQ(command.waits_for_ack, command.trace_id == 0x50007) << command.name;
  }
  EXPECT_EQ(FindUeCommand(0x60004), nullptr);
}

// Records every record handed to it and runs `on_send` after each.
class RecordingTarget final : public UeCommandTarget {
 public:
  // Copies the record before the callback runs, as the span is only borrowed. It is kept even when
  // `working` is false, so `sent` counts attempts while the outcome counts accepted sends.
  bool SendDiagItem(std::span<const std::uint8_t> record) override {
    sent.emplace_back(record.begin(), record.end());
    if (on_send) on_send(static_cast<int>(sent.size()));
    return working;
  }
  bool working = true;
  // Receives the 1-based number of the send, because it runs after the record was appended.
  std::function<void(int send)> on_send;
  std::vector<Bytes> sent;
};

TEST(SendUeCommand, AcknowledgementDuringTheSendCountsForThatSend) {
  RecordingTarget target;
  // The signal arrives before SendDiagItem has returned. A sender that cleared old
  // acknowledgements after sending would wipe out this one and resend.
  target.on_send = [](int) { SignalUeAck(); };  // faster than any wait can start
  const auto outcome = SendUeCommand(target, 6, 0x50007, LogMaxSizePayload(1024), true, 0);
  EXPECT_EQ(outcome.result, UeCommandResult::kAcknowledged);
  EXPECT_EQ(outcome.sends, 1);
  EXPECT_EQ(target.sent.size(), 1u);
  EXPECT_EQ(UeCommandResultText(outcome.result), "Send Success");
}

TEST(SendUeCommand, AcknowledgementOfAnEarlierCommandDoesNotCount) {
  // The counterpart of the test above: the stale signal must be cleared before the first send, or
  // it would pass for an answer.
  SignalUeAck();  // left over from before
  RecordingTarget target;
  const auto outcome = SendUeCommand(target, 6, 0x50007, LogMaxSizePayload(50), true, 0, 5ms);
  EXPECT_EQ(outcome.result, UeCommandResult::kNotAcknowledged);
}

TEST(SendUeCommand, ResendsUntilAcknowledged) {
  RecordingTarget target;
  target.on_send = [](int send) {
    // The first send stays unanswered, so its 5 ms wait runs out and causes the second.
    if (send == 2) SignalUeAck();
  };
  const auto outcome = SendUeCommand(target, 6, 0x50007, LogMaxSizePayload(1024), true, 0, 5ms);
  EXPECT_EQ(outcome.result, UeCommandResult::kAcknowledged);
  EXPECT_EQ(outcome.sends, 2);
  ASSERT_EQ(target.sent.size(), 2u);
  // A resend repeats the same bytes, SqeNum included.
  EXPECT_EQ(target.sent[0], target.sent[1]);
}

TEST(SendUeCommand, NeverAcknowledgedIsSentThreeTimes) {
  RecordingTarget target;
  const auto outcome = SendUeCommand(target, 6, 0x50007, LogMaxSizePayload(1024), true, 0, 5ms);
  EXPECT_EQ(outcome.result, UeCommandResult::kNotAcknowledged);
  // The limit is three sends in all, the first one included.
  EXPECT_EQ(outcome.sends, 3);
  EXPECT_EQ(target.sent.size(), 3u);
  EXPECT_EQ(UeCommandResultText(outcome.result), "Please Check UE Status.");
}

TEST(SendUeCommand, NotConnectedIsReportedWithoutWaiting) {
  RecordingTarget target;
  target.working = false;
  // A wait of an hour per send: only an immediate answer lets the test end.
  const auto outcome =
      SendUeCommand(target, 6, 0x50007, LogMaxSizePayload(1024), true, 0, std::chrono::hours(1));
  EXPECT_EQ(outcome.result, UeCommandResult::kNotConnected);
  // The refused attempt is not counted as a send.
  EXPECT_EQ(outcome.sends, 0);
  EXPECT_EQ(UeCommandResultText(outcome.result), "not connected");
}

TEST(SendUeCommand, CommandWithoutWaitIsSentOnce) {
  RecordingTarget target;
  // The hour is passed although no wait is asked for; it must have no effect.
  const auto outcome = SendUeCommand(target, 6, 0x50008, {}, false, 2, std::chrono::hours(1));
  EXPECT_EQ(outcome.result, UeCommandResult::kSent);
  EXPECT_EQ(target.sent.size(), 1u);
}

TEST(SendUeCommand, TooLongPayloadIsNotSent) {
  RecordingTarget target;
  // One byte over the limit of 4064: the length is checked before the target is touched.
  const auto outcome = SendUeCommand(target, 6, 0x50006, Bytes(4065, 0), false, 0);
  EXPECT_EQ(outcome.result, UeCommandResult::kTooLong);
  EXPECT_TRUE(target.sent.empty());
}

}  // namespace
}  // namespace qn
