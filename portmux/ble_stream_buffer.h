// CBleStreamBuffer: the byte stream that the BLE bridge's ATT notifications carry, cut into
// device messages. Notifications do not follow frame boundaries, so a frame may come in
// several values; the reader waits for the rest of a frame (bounded, and cut short by Stop).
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
//   (1) The buffer holds less than kCapacity bytes; a value that does not fit is dropped and
//       counted, never cut. kCapacity is the largest trace record, so the frame of the largest
//       device message (4095 bytes, check and tail) completes, and so does a frame whose
//       length field is the largest the length rule reads whole (L = 4095), which is then
//       skipped whole.
//   (2) Every length is checked against the bytes present before anything behind it is read.
//   (3) A wait for the rest of a frame ends when the bytes come, after kFrameWaitMs, or at
//       Interrupt(), whichever is first; Append wakes it (no polling).
//   (4) A text line longer than kMaxMarkerLine bytes is cut into pieces of that size.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>

#include "platform/byte_writer.h"
#include "portmux/device_frame.h"
#include "portmux/server_log.h"

namespace qn::portmux {

struct BleStreamCounts {
  std::uint64_t messages = 0;
  std::uint64_t text_lines = 0;
  std::uint64_t values_dropped = 0;  // the buffer was full
  std::uint64_t bytes_skipped = 0;   // outside any frame, or of a dropped frame
  std::uint64_t bad_length = 0;
  std::uint64_t bad_tail = 0;
  std::uint64_t bad_check = 0;
  std::uint64_t timeouts = 0;  // the rest of a frame did not come
};

class CBleStreamBuffer {
 public:
  static constexpr std::size_t kCapacity = kMaxDiagItemSize;
  // Sync word, L, the L bytes, check byte and tail.
  static constexpr std::size_t FrameSize(std::size_t length_field) {
    return kMessageHeadSize + length_field + 2;
  }
  // Lengths at or above this are refused as soon as they are read.
  static constexpr std::size_t kLengthLimit = 4096;
  static constexpr int kFrameWaitMs = 5000;
  // A marker message is built in 1024 bytes: 20 header bytes, the line, a NUL, one spare.
  static constexpr std::size_t kMaxMarkerLine = 1002;

  explicit CBleStreamBuffer(ServerLog& log) : log_(log) {}

  // Appends one ATT value (the BLE I/O thread). False when it did not fit.
  bool Append(std::span<const std::uint8_t> value);
  // The next device message or marker message; false when none is complete (after waiting
  // up to `wait_ms` for the rest of a started frame).
  bool ExtractFrame(Bytes& message, int wait_ms = kFrameWaitMs);
  // Ends a pending wait at once; later waits return at once until Resume().
  void Interrupt();
  void Resume();
  void Clear();

  BleStreamCounts Counts() const;

 private:
  // ExtractFrame under the lock; sets `timed_out` when the rest of a frame did not come.
  bool TakeFrame(std::unique_lock<std::mutex>& lock, Bytes& message, int wait_ms,
                 bool& timed_out);
  // Parses one frame at the front of `bytes_`; returns the bytes to consume (0: need more).
  std::size_t ParseFront(std::size_t& needed);
  void WrapTextLines(std::span<const std::uint8_t> text);
  void QueueMarker(std::span<const std::uint8_t> line);
  void Consume(std::size_t n);

  ServerLog& log_;
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable grown_;
  Bytes bytes_;
  std::deque<Bytes> ready_;  // messages cut out and not yet handed on
  bool interrupted_ = false;
  BleStreamCounts counts_;
};

// The marker message for one text line (with its CR LF), as laid out above.
Bytes MakeTextMarker(std::span<const std::uint8_t> line);

}  // namespace qn::portmux
