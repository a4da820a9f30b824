#include "portmux/ble_stream_buffer.h"

#include <algorithm>
#include <utility>

#include "platform/byte_reader.h"
#include "portmux/device_frame.h"
#include "portmux/device_frame_reader.h"

namespace qn::portmux {
namespace {

constexpr std::uint32_t kAtTextBleTraceWord = 0x00000967;  // class 7, TraceId 150
constexpr std::uint16_t kTextSqeNum = 0xFFFF;
constexpr std::uint32_t kMarkerTimeInfo = 0x0000FFFF;
constexpr std::size_t kMarkerHeader = 20;

// What CutFramesLocked leaves (one started frame) always leaves room for one more byte.
static_assert(CBleStreamBuffer::FrameSize(CBleStreamBuffer::kLengthLimit - 1) <
              CBleStreamBuffer::kCapacity - 1);
static_assert(CBleStreamBuffer::FrameSize(kMaxLengthField) < CBleStreamBuffer::kCapacity);

}  // namespace

Bytes MakeTextMarker(std::span<const std::uint8_t> line) {
  const std::size_t text_len = line.size() + 1;
  Bytes m;
  m.reserve(kMarkerHeader + text_len);
  PutU32(m, 0);  // the sync bytes are not filled in on markers
  PutU16(m, std::uint16_t(kMarkerHeader + text_len - 6));
  PutU16(m, kTextSqeNum);
  PutU32(m, kAtTextBleTraceWord);
  PutU32(m, kMarkerTimeInfo);
  PutU16(m, std::uint16_t(text_len));
  PutU16(m, 0);
  PutBytes(m, line);
  PutU8(m, 0);
  return m;
}

void CBleStreamBuffer::Append(std::span<const std::uint8_t> value) {
  {
    std::lock_guard lock(mutex_);
    while (!value.empty()) {
      const std::size_t n = std::min(value.size(), kCapacity - 1 - bytes_.size());
      PutBytes(bytes_, value.first(n));
      value = value.subspan(n);
      CutFramesLocked();
    }
  }
  grown_.notify_all();
}

void CBleStreamBuffer::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
  }
  grown_.notify_all();
}

void CBleStreamBuffer::Resume() {
  std::lock_guard lock(mutex_);
  interrupted_ = false;
}

void CBleStreamBuffer::Clear() {
  std::lock_guard lock(mutex_);
  bytes_.clear();
  started_.reset();
  ready_.clear();
  ready_bytes_ = 0;
}

BleStreamCounts CBleStreamBuffer::Counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

void CBleStreamBuffer::CutFramesLocked() {
  std::size_t start = 0;
  while (const std::size_t used = ParseFront(std::span(bytes_).subspan(start))) start += used;
  if (start) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(start));
    started_.reset();
  }
  // Bytes left behind the sync search that hold a whole sync word begin a frame.
  if (bytes_.size() >= kSyncSize && !started_) started_ = Clock::now();
}

bool CBleStreamBuffer::ExtractFrame(Bytes& message, int wait_ms) {
  std::unique_lock lock(mutex_);
  WaitLocked(lock, Clock::now() + std::chrono::milliseconds(wait_ms));
  const bool got = !ready_.empty();
  if (got) {
    message = std::move(ready_.front());
    ready_.pop_front();
    ready_bytes_ -= message.size();
  }
  const BleStreamCounts now = counts_;
  const BleStreamCounts told = std::exchange(told_, now);
  const std::deque<std::string> drop_lines = std::exchange(drop_lines_, {});
  // The log lines go out after the lock is released: a slow log never holds up Append.
  lock.unlock();
  for (const std::string& line : drop_lines) log_.Line(line);
  if (now.messages_dropped != told.messages_dropped) {
    // Every client misses them: told as the device queue's drops, with their places.
    const std::vector<SeqRun> runs = behind_places_.Take();
    log_.Line("BLE stream: " + std::to_string(now.messages_dropped - told.messages_dropped) +
              " messages dropped, the reader fell behind; " + std::string(kDeviceQueueOwner) +
              (runs.empty() ? "" : "; " + SeqRunsText(runs)));
  }
  return got;
}

void CBleStreamBuffer::WaitLocked(std::unique_lock<std::mutex>& lock, Clock::time_point deadline) {
  while (ready_.empty() && !interrupted_) {
    const auto overdue_at = started_ ? *started_ + frame_wait_ : Clock::time_point::max();
    grown_.wait_until(lock, std::min(deadline, overdue_at),
                      [&] { return interrupted_ || !ready_.empty(); });
    const auto now = Clock::now();
    if (ready_.empty() && !interrupted_ && started_ && now >= *started_ + frame_wait_) {
      // The rest did not come: the frame is dropped, and the search goes on behind its first
      // byte.
      DropFrame(counts_.timeouts, kNoData, 1);
      bytes_.erase(bytes_.begin());
      started_.reset();
      CutFramesLocked();
      continue;
    }
    if (now >= deadline) return;
  }
}

std::size_t CBleStreamBuffer::DropFrame(std::uint64_t& cause, std::string_view head,
                                        std::size_t consumed) {
  ++cause;
  drop_lines_.push_back(std::string(head) + drop_place_.Dropped());
  counts_.bytes_skipped += consumed;
  return consumed;
}

bool CBleStreamBuffer::QueueMessage(Bytes message) {
  if (ready_bytes_ + message.size() > kReadyLimit) {
    ++counts_.messages_dropped;
    behind_places_.NoteMessage(message);
    return false;
  }
  ready_bytes_ += message.size();
  ready_.push_back(std::move(message));
  return true;
}

std::size_t CBleStreamBuffer::ParseFront(std::span<const std::uint8_t> pending) {
  // Sync: a byte that breaks the match is tried again as a first sync byte.
  std::size_t start = 0;
  for (std::size_t matched = 0; start + matched < pending.size() && matched < kSyncSize;) {
    if (pending[start + matched] == kSyncToPc[matched]) {
      ++matched;
    } else {
      start += matched ? matched : 1;
      matched = 0;
    }
  }
  if (start) {
    counts_.bytes_skipped += start;
    return start;
  }
  ByteReader in(pending);
  std::uint32_t sync = 0;
  std::uint16_t length = 0;
  if (!in.ReadU32(sync) || !in.ReadU16(length)) return 0;
  // A length the buffer cannot hold: look for the next sync after this one's first byte.
  if (length >= kLengthLimit) return DropFrame(counts_.bad_length, "error nAllLen", 1);
  const std::size_t frame_size = FrameSize(length);
  if (pending.size() < frame_size) return 0;
  const std::span<const std::uint8_t> frame = pending.first(frame_size);
  ByteReader fields(frame.subspan(kMessageHeadSize));
  std::uint16_t sqe_num = 0;
  std::uint32_t trace_word = 0, time_info = 0;
  const bool has_fields =
      fields.ReadU16(sqe_num) && fields.ReadU32(trace_word) && fields.ReadU32(time_info);
  if (has_fields && sqe_num == kTextSqeNum && time_info != kMarkerTimeInfo) {
    WrapTextLines(frame.subspan(8, length));
    return frame_size;
  }
  if (length < kMinLengthField) return DropFrame(counts_.bad_length, "error nAllLen", frame_size);
  const std::span<const std::uint8_t> body = frame.first(kMessageHeadSize + length);
  if (frame[frame_size - 1] != kFrameTail) return DropFrame(counts_.bad_tail, "TAIL error", 1);
  if (XorCheck(body) != frame[frame_size - 2])
    return DropFrame(counts_.bad_check, "cCheck error", 1);
  // A whole, well-formed frame whose message the relay cannot forward (above 4095 bytes).
  if (body.size() > kMaxDeviceMessageSize)
    return DropFrame(counts_.bad_length, "error nAllLen", frame_size);
  drop_place_.Good(body);
  if (QueueMessage(Bytes(body.begin(), body.end()))) ++counts_.messages;
  return frame_size;
}

void CBleStreamBuffer::WrapTextLines(std::span<const std::uint8_t> text) {
  // A CR LF at position 0 does not end a line; text after the last CR LF is dropped.
  std::size_t line_start = 0;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] != '\r' || text[i + 1] != '\n') continue;
    const std::span<const std::uint8_t> line = text.subspan(line_start, i + 2 - line_start);
    for (std::size_t at = 0; at < line.size(); at += kMaxMarkerLine) {
      const auto piece = line.subspan(at, std::min(kMaxMarkerLine, line.size() - at));
      if (QueueMessage(MakeTextMarker(piece))) ++counts_.text_lines;
    }
    line_start = i + 2;
  }
}

}  // namespace qn::portmux
