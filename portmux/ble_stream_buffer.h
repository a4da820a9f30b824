// CBleStreamBuffer: the byte stream that the BLE bridge's ATT notifications carry, cut into
// device messages. Notifications do not follow frame boundaries: the one that carries a
// frame's tail also carries the next frame's head. So frames are cut out as the bytes come
// (on the BLE I/O thread), and the reader only takes the messages that are ready.
//
// Stream frames, as the modem sends them over the bridge (little-endian):
//   0   4   sync 5A A5 FE EF (all four bytes compared)
//   4   2   u16 L, below 4096
//   6   2   u16 SqeNum          0xFFFF together with TimeInfo != 0x0000FFFF: a text frame
//   8   4   u32 TraceWord
//   12  4   u32 TimeInfo
//   16  L-10 payload
//   6+L 1   XOR of bytes 0..5+L (not checked on text frames: the module's own text has none)
//   7+L 1   tail 0xFA (likewise)
// A text frame's L bytes from offset 8 hold text lines, each ended by CR LF; every line
// becomes a marker message:
//   0   4   00 00 00 00
//   4   2   u16 message length - 6
//   6   2   0xFFFF (SqeNum)
//   8   4   0x00000967 (class 7, TraceId 150 AT_TEXT_BLE)
//   12  4   0x0000FFFF (TimeInfo)
//   16  2   u16 TextLen = line bytes with CR LF, plus 1
//   18  2   0 (AtFlags)
//   20  ..  the line with its CR LF, then a NUL
// Invariants:
//   (1) Append takes every byte of a value: it adds what fits, cuts out each frame that is
//       complete, and goes on with the rest. What stays behind is at most one started frame
//       (below 4103 bytes, the frame of L = 4095), so the buffer stays below kCapacity, the
//       largest trace record, whatever the sizes of the values.
//   (2) Every length is checked against the bytes present before anything behind it is read.
//   (3) A frame whose tail or check byte is wrong is dropped, counted and logged with its
//       place after the last good numbered message (FrameDropPlace), and the search for
//       the next sync word starts at its second byte: a good frame that begins inside the bad
//       one's bytes is still found. A well-formed frame whose message is above 4095 bytes is
//       skipped whole.
//   (4) A started frame whose rest has not come within the frame wait is given up ("No
//       data"), and the search goes on from its second byte.
//   (5) Messages cut out wait for the reader up to kReadyLimit bytes; beyond that the newest
//       is dropped and counted. Every dropped frame or message is counted by its cause.
//   (6) ExtractFrame waits at most its wait for a message and ends at Interrupt(); Append wakes
//       it. Log lines are written with the lock released.
//   (7) A text line longer than kMaxMarkerLine bytes is cut into pieces of that size.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "platform/byte_writer.h"
#include "portmux/device_frame.h"
#include "portmux/server_log.h"
#include "tracelens/capture/core/drop_places.h"

namespace qn::portmux {

struct BleStreamCounts {
  std::uint64_t messages = 0;
  std::uint64_t text_lines = 0;
  std::uint64_t bytes_skipped = 0;  // outside any frame, or the first byte of a dropped frame
  std::uint64_t bad_length = 0;     // L of 4096 or more, below the fields, or a message > 4095
  std::uint64_t bad_tail = 0;
  std::uint64_t bad_check = 0;
  std::uint64_t timeouts = 0;          // the rest of a started frame did not come
  std::uint64_t messages_dropped = 0;  // the reader fell kReadyLimit bytes behind

  // Frames and messages lost, whatever the cause.
  std::uint64_t FramesDropped() const {
    return bad_length + bad_tail + bad_check + timeouts + messages_dropped;
  }
};

class CBleStreamBuffer {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::size_t kCapacity = kMaxDiagItemSize;
  // Sync word, L, the L bytes, check byte and tail.
  static constexpr std::size_t FrameSize(std::size_t length_field) {
    return kMessageHeadSize + length_field + 2;
  }
  // Lengths at or above this are refused as soon as they are read.
  static constexpr std::size_t kLengthLimit = 4096;
  static constexpr std::chrono::milliseconds kFrameWait{5000};
  // How long the relay's reader waits for a message before it looks at its run flag; a
  // message, Interrupt() or Close ends the wait sooner.
  static constexpr int kReadWaitMs = 100;
  static constexpr std::size_t kReadyLimit = 256 * kCapacity;
  // A marker message is built in 1024 bytes: 20 header bytes, the line, a NUL, one spare.
  static constexpr std::size_t kMaxMarkerLine = 1002;

  explicit CBleStreamBuffer(ServerLog& log, std::chrono::milliseconds frame_wait = kFrameWait)
      : log_(log), frame_wait_(frame_wait) {}

  // Appends one ATT value (the BLE I/O thread) and cuts out the frames it completes.
  void Append(std::span<const std::uint8_t> value);
  // The next device message or marker message; false when none came within `wait_ms`.
  bool ExtractFrame(Bytes& message, int wait_ms = kReadWaitMs);
  // Ends a pending wait at once; later waits return at once until Resume().
  void Interrupt();
  void Resume();
  void Clear();

  BleStreamCounts Counts() const;

 private:
  // Under the lock: cuts every complete frame out of `bytes_`, keeps the started one.
  void CutFramesLocked();
  // Parses one frame at the front of `pending`; returns the bytes to consume (0: need more).
  std::size_t ParseFront(std::span<const std::uint8_t> pending);
  // Counts a frame dropped for `cause` and notes its log line, headed `head`.
  std::size_t DropFrame(std::uint64_t& cause, std::string_view head, std::size_t consumed);
  // False when the reader is kReadyLimit bytes behind: the message is dropped and counted.
  bool QueueMessage(Bytes message);
  void WrapTextLines(std::span<const std::uint8_t> text);
  // Waits for a message until `deadline`, giving up a started frame that is overdue.
  void WaitLocked(std::unique_lock<std::mutex>& lock, Clock::time_point deadline);

  ServerLog& log_;
  const std::chrono::milliseconds frame_wait_;
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable grown_;
  Bytes bytes_;                               // at most one started frame
  std::optional<Clock::time_point> started_;  // since when the started frame waits
  std::deque<Bytes> ready_;                   // messages cut out and not yet handed on
  std::size_t ready_bytes_ = 0;
  bool interrupted_ = false;
  BleStreamCounts counts_;
  BleStreamCounts told_;  // what ExtractFrame has logged so far
  FrameDropPlace drop_place_;
  std::deque<std::string> drop_lines_;  // lines of dropped frames not yet logged
  DropPlaces behind_places_;            // messages dropped while the reader fell behind
};

// The marker message for one text line (with its CR LF), as laid out above.
Bytes MakeTextMarker(std::span<const std::uint8_t> line);

}  // namespace qn::portmux
