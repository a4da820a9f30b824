// Commands to the modem (class-6 records) and the wait for their acknowledgement.
//
// A command record, little-endian:
//   offset size field
//   0      4    IndexId 0
//   4      4    Length = payload length + 16
//   8      8    PCDate, PCTime 0
//   16     4    SyncWord 0 (the trace server writes it)
//   20     2    device-message Length = payload length + 10
//   22     2    SqeNum as the caller passes it
//   24     4    TraceWord = (class & 0xF) | TraceId << 4
//   28     4    TimeInfo 0
//   32     n    payload, at most kMaxCommandPayload bytes
//
// Invariants:
//   (1) The acknowledgement event is reset before each send, never after it, so an
//       acknowledgement that arrives while the send is still returning is not lost.
//   (2) A command is sent at most kMaxCommandSends times.
//   (3) When no work runs the command is not sent and the caller hears "not connected" at
//       once, without waiting for acknowledgements that cannot come.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "platform/byte_writer.h"

namespace qn {

// Commands are built in a 4096-byte buffer behind a 32-byte head.
inline constexpr std::size_t kMaxCommandPayload = 4096 - 32;
inline constexpr std::chrono::milliseconds kUeAckWait{1500};
inline constexpr int kMaxCommandSends = 3;
// "UE Log Max Size" accepts these values.
inline constexpr int kMinUeLogSize = 50;
inline constexpr int kMaxUeLogSize = 4096;

struct UeCommandInfo {
  std::uint32_t trace_id;
  std::string_view name;
  bool waits_for_ack;  // the sender waits for UE_RPT_ACK and resends
};

// The commands the viewer sends, with whether their sender waits for an acknowledgement.
inline constexpr UeCommandInfo kUeCommands[] = {
    {0x50004, "UE_CMD_DUMP_MEMORY", false},  // no payload
    {0x50005, "UE_CMD_ASSERT", false},       // no payload
    {0x50006, "UE_CMD_LOG_FILTER", false},   // the bytes of "filter.cfg"
    {0x50007, "UE_CMD_LOG_MAX_SIZE", true},  // u16 maximum log size
    {0x50008, "UE_CMD_HEARTBEAT", false},    // no payload
};

// The row of `trace_id`, or null for a TraceId that is not a command.
const UeCommandInfo* FindUeCommand(std::uint32_t trace_id);

// The command record, or nothing when the payload is longer than kMaxCommandPayload.
std::optional<Bytes> BuildUeCommand(int record_class, std::uint32_t trace_id,
                                    std::span<const std::uint8_t> payload,
                                    std::uint16_t sqe_num);
// As BuildUeCommand with SqeNum 0 (the AT console's frames).
std::optional<Bytes> BuildUeFrame(int record_class, std::uint32_t trace_id,
                                  std::span<const std::uint8_t> payload);

// Payload of UE_CMD_LOG_MAX_SIZE: the size as u16.
Bytes LogMaxSizePayload(std::uint16_t size);

// A manual-reset event: set by Signal, cleared by Reset, waited for with a bound.
class UeAckEvent {
 public:
  void Reset();
  void Signal();
  // True when the event is set now or becomes set within `timeout`.
  bool Wait(std::chrono::milliseconds timeout);

 private:
  std::mutex mutex_;  // guards set_
  std::condition_variable changed_;
  bool set_ = false;
};

// The process-wide acknowledgement event (the control thread signals it).
UeAckEvent& GetUeAckEvent();
void SignalUeAck();
// Waits up to kUeAckWait; true when the acknowledgement came. Does not reset the event.
bool WaitUeAck();

enum class UeCommandResult {
  kSent,             // sent; the command waits for no acknowledgement
  kAcknowledged,     // the modem acknowledged one of the sends
  kNotAcknowledged,  // kMaxCommandSends sends, no acknowledgement
  kNotConnected,     // no work runs: nothing was sent
  kTooLong,          // the payload does not fit a command record: nothing was sent
};

// The text shown for an outcome: "Send Success", "Please Check UE Status.", "not connected"...
std::string_view UeCommandResultText(UeCommandResult result);

// Where a command goes: the trace work object while it works.
class UeCommandTarget {
 public:
  virtual ~UeCommandTarget() = default;
  // Queues `record` for the link; false when no work runs.
  virtual bool SendDiagItem(std::span<const std::uint8_t> record) = 0;
};

struct UeCommandOutcome {
  UeCommandResult result;
  int sends;  // records handed to the target
};

// Builds the command and hands it to `target`; with `wait`, waits for the acknowledgement
// after each send and sends again, kMaxCommandSends times at most (invariants 1-3).
// `ack_wait` is the wait per send. Runs on the caller's thread, which must not be the thread
// that signals the acknowledgement.
UeCommandOutcome SendUeCommand(UeCommandTarget& target, int record_class, std::uint32_t trace_id,
                               std::span<const std::uint8_t> payload, bool wait,
                               std::uint16_t sqe_num,
                               std::chrono::milliseconds ack_wait = kUeAckWait);

}  // namespace qn
