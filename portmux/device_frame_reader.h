// DeviceFrameReader: cuts the byte stream read from the modem's serial port into device
// messages.
// Invariants:
//   (1) Bytes are fed in chunks of any size; the messages that come out, and the drops counted,
//       do not depend on how the stream was cut into chunks.
//   (2) A frame starts at the sync bytes 5A A5 FE; the fourth sync byte is taken as it comes
//       (the check byte covers it). A byte that breaks a sync match is itself tried as the
//       start of a sync.
//   (3) Every length is checked against the bytes present before anything behind it is read.
//       A frame is handed on only whole: L within [kMinLengthField, kMaxLengthField], the
//       tail 0xFA in place and, when the check byte is parsed, the XOR right.
//   (4) A frame that fails a check is dropped and counted by reason, and the search for the
//       next sync starts at the byte after the dropped frame's first sync byte: a good frame
//       that begins inside the bad one's bytes is still found.
//   (5) Bytes outside frames are counted as skipped, never handed on.
//   (6) A frame whose rest never comes (the line fell silent or was lost) is dropped when the
//       owner gives it up (GiveUp), as a spoilt one is: counted, and the search goes on behind
//       its first sync byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "portmux/device_frame.h"

namespace qn::portmux {

enum class FrameStatus {
  kNeedMore,        // no whole frame in the buffer: feed more bytes
  kMessage,         // `message` holds one device message
  kLengthTooShort,  // L below kMinLengthField
  kLengthTooLong,   // L above kMaxLengthField (message above 4095 bytes)
  kBadTail,         // the byte after the message (and check byte) is not 0xFA
  kBadCheck,        // the XOR check byte does not match
  kCutShort,        // the frame began and its rest did not come
};

// The head of the log line of a frame whose rest did not come (serial and BLE alike).
inline constexpr std::string_view kNoData = "No data";

struct FrameResult {
  FrameStatus status = FrameStatus::kNeedMore;
  // kMessage: the L + 6 bytes of the message, without check byte and tail, its first 4 bytes
  // as received. Valid until the next Feed or Reset.
  std::span<const std::uint8_t> message;
  std::uint16_t length_field = 0;  // L as read, for every status but kNeedMore
};

struct FrameCounts {
  std::uint64_t messages = 0;
  std::uint64_t skipped_bytes = 0;  // bytes outside any frame, and not a dropped frame's start
  std::uint64_t length_too_short = 0;
  std::uint64_t length_too_long = 0;
  std::uint64_t bad_tail = 0;
  std::uint64_t bad_check = 0;
  std::uint64_t cut_short = 0;
};

class DeviceFrameReader {
 public:
  // `parse_crc`: the device puts the XOR check byte before the tail (ParseCrc not 0; always
  // over the BLE bridge).
  explicit DeviceFrameReader(bool parse_crc) : parse_crc_(parse_crc) {}

  // Appends bytes read from the port.
  void Feed(std::span<const std::uint8_t> bytes);
  // The next message or drop; kNeedMore once the buffered bytes hold no whole frame.
  FrameResult Next();
  // Forgets the buffered bytes (the port was closed or reopened); the counts stay.
  void Reset();
  // A frame began (its sync bytes are in) and waits for its rest.
  bool FrameStarted();
  // Drops the frame begun as cut short (kCutShort); kNeedMore when none began.
  FrameResult GiveUp();
  // The ParseCrc setting changed: frames not yet handed out are read by the new rule.
  void SetParseCrc(bool parse_crc) { parse_crc_ = parse_crc; }

  const FrameCounts& Counts() const { return counts_; }
  std::size_t BufferedBytes() const { return buffer_.size() - start_; }

 private:
  std::span<const std::uint8_t> Pending() const {
    return {buffer_.data() + start_, buffer_.size() - start_};
  }
  bool FindSync();
  void SkipBytes(std::size_t count);
  FrameResult Drop(FrameStatus status, std::uint16_t length_field);

  bool parse_crc_;
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;  // first byte not yet consumed
  FrameCounts counts_;
};

}  // namespace qn::portmux
