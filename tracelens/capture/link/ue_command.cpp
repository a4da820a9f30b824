/*
 * Builds command records for the modem and sends them, repeating a send until an acknowledgement
 * arrives or the allowed number of sends is used up. The sender waits on one process-wide
 * UeAckEvent, which another thread sets through SignalUeAck. The event stays set until it is
 * reset, so SendUeCommand clears it before each send.
 */
#include "tracelens/capture/link/ue_command.h"

#include "tracelens/capture/core/trace_record.h"

namespace qn {

const UeCommandInfo* FindUeCommand(std::uint32_t trace_id) {
  for (const auto& command : kUeCommands) {
    if (command.trace_id == trace_id) return &command;
  }
  return nullptr;
}

std::optional<Bytes> BuildUeCommand(int record_class, std::uint32_t trace_id,
                                    std::span<const std::uint8_t> payload,
                                    std::uint16_t sqe_num) {
  // A payload of exactly kMaxCommandPayload still passes.
  if (payload.size() > kMaxCommandPayload) return std::nullopt;
  const DeviceMessageFields fields{
      .SqeNum = sqe_num,
      .TraceWord = MakeTraceWord(static_cast<std::uint8_t>(record_class), trace_id)};
  return BuildDiagItem(BuildDeviceMessage(fields, payload));
}

std::optional<Bytes> BuildUeFrame(int record_class, std::uint32_t trace_id,
                                  std::span<const std::uint8_t> payload) {
  return BuildUeCommand(record_class, trace_id, payload, 0);
}

Bytes LogMaxSizePayload(std::uint16_t size) {
  Bytes out;
  PutU16(out, size);
  return out;
}

void UeAckEvent::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

void UeAckEvent::Signal() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a waiter cannot miss it between testing set_ and going to sleep.
    set_ = true;
  }
  changed_.notify_all();
}

bool UeAckEvent::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Returns at once if the flag is already set and leaves it set; false means the timeout passed.
  return changed_.wait_for(lock, timeout, [this] { return set_; });
}

UeAckEvent& GetUeAckEvent() {
  static UeAckEvent event;
  return event;
}

void SignalUeAck() { GetUeAckEvent().Signal(); }

bool WaitUeAck() { return GetUeAckEvent().Wait(kUeAckWait); }

std::string_view UeCommandResultText(UeCommandResult result) {
  switch (result) {
    case UeCommandResult::kSent:
    case UeCommandResult::kAcknowledged:
      return "Send Success";
    case UeCommandResult::kNotAcknowledged:
      return "Please Check UE Status.";
    case UeCommandResult::kNotConnected:
      return "not connected";
    case UeCommandResult::kTooLong:
      return "command too long";
  }
  return {};
}

UeCommandOutcome SendUeCommand(UeCommandTarget& target, int record_class, std::uint32_t trace_id,
                               std::span<const std::uint8_t> payload, bool wait,
                               std::uint16_t sqe_num, std::chrono::milliseconds ack_wait) {
  const auto record = BuildUeCommand(record_class, trace_id, payload, sqe_num);
  if (!record) return {UeCommandResult::kTooLong, 0};
  UeAckEvent& ack = GetUeAckEvent();
  for (int sends = 1; sends <= kMaxCommandSends; ++sends) {
    // Cleared before the send, not after: a quick answer could otherwise be wiped, and an old one
    // would count for this send.
    ack.Reset();
    // The count covers only sends that were queued, so a refusal at the first attempt reports 0.
    if (!target.SendDiagItem(*record)) return {UeCommandResult::kNotConnected, sends - 1};
    if (!wait) return {UeCommandResult::kSent, sends};
    if (ack.Wait(ack_wait)) return {UeCommandResult::kAcknowledged, sends};
  }
  return {UeCommandResult::kNotAcknowledged, kMaxCommandSends};
}

}  // namespace qn
