#include "portmux/ble_stream_buffer.h"

#include <algorithm>

#include "platform/byte_reader.h"
#include "portmux/device_frame.h"

namespace qn::portmux {
namespace {

constexpr std::uint32_t kAtTextBleTraceWord = 0x00000967;  // class 7, TraceId 150
constexpr std::uint16_t kTextSqeNum = 0xFFFF;
constexpr std::uint32_t kMarkerTimeInfo = 0x0000FFFF;
constexpr std::size_t kMarkerHeader = 20;

// Append keeps the fill below kCapacity: every frame the reader takes whole must fit.
static_assert(CBleStreamBuffer::FrameSize(kMaxLengthField) < CBleStreamBuffer::kCapacity);
static_assert(CBleStreamBuffer::FrameSize(CBleStreamBuffer::kLengthLimit - 1) <
              CBleStreamBuffer::kCapacity);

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

bool CBleStreamBuffer::Append(std::span<const std::uint8_t> value) {
  {
    std::lock_guard lock(mutex_);
    if (bytes_.size() + value.size() >= kCapacity) {
      ++counts_.values_dropped;
      return false;
    }
    PutBytes(bytes_, value);
  }
  grown_.notify_all();
  return true;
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
  ready_.clear();
}

BleStreamCounts CBleStreamBuffer::Counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

void CBleStreamBuffer::Consume(std::size_t n) {
  bytes_.erase(bytes_.begin(), bytes_.begin() + std::ptrdiff_t(n));
}

bool CBleStreamBuffer::ExtractFrame(Bytes& message, int wait_ms) {
  std::unique_lock lock(mutex_);
  const std::uint64_t checks_before = counts_.bad_check;
  bool timed_out = false;
  const bool got = TakeFrame(lock, message, wait_ms, timed_out);
  const std::uint64_t bad_checks = counts_.bad_check - checks_before;
  // The log lines go out after the lock is released: a slow log never holds up Append.
  lock.unlock();
  for (std::uint64_t i = 0; i < bad_checks; ++i) log_.Line("cCheck error");
  if (timed_out) log_.Line("No data");
  return got;
}

bool CBleStreamBuffer::TakeFrame(std::unique_lock<std::mutex>& lock, Bytes& message, int wait_ms,
                                 bool& timed_out) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  while (ready_.empty()) {
    std::size_t needed = 0;
    const std::size_t used = ParseFront(needed);
    if (used) {
      Consume(used);
      continue;
    }
    if (needed == 0) break;  // no frame started: nothing to wait for
    const bool came =
        grown_.wait_until(lock, deadline, [&] { return interrupted_ || bytes_.size() >= needed; });
    if (!came || interrupted_) {
      if (!interrupted_) {
        // The rest did not come: the sync word and length taken so far are given up.
        const std::size_t taken = std::min(kMessageHeadSize, bytes_.size());
        ++counts_.timeouts;
        counts_.bytes_skipped += taken;
        Consume(taken);
        timed_out = true;
      }
      return false;
    }
  }
  if (ready_.empty()) return false;
  message = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

std::size_t CBleStreamBuffer::ParseFront(std::size_t& needed) {
  needed = 0;
  // Sync: a byte that breaks the match is tried again as a first sync byte.
  std::size_t start = 0;
  for (std::size_t matched = 0; start + matched < bytes_.size() && matched < kSyncSize;) {
    if (bytes_[start + matched] == kSyncToPc[matched]) {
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
  ByteReader in(bytes_.data(), bytes_.size());
  std::uint32_t sync = 0;
  std::uint16_t length = 0;
  if (!in.ReadU32(sync) || !in.ReadU16(length)) {
    needed = bytes_.size() < kSyncSize ? 0 : kMessageHeadSize;
    return 0;
  }
  if (length >= kLengthLimit) {
    ++counts_.bad_length;
    counts_.bytes_skipped += 1;
    return 1;  // look for the next sync after this one's first byte
  }
  const std::size_t frame_size = FrameSize(length);
  if (bytes_.size() < frame_size) {
    needed = frame_size;
    return 0;
  }
  const std::span<const std::uint8_t> frame(bytes_.data(), frame_size);
  ByteReader fields(frame.subspan(kMessageHeadSize));
  std::uint16_t sqe_num = 0;
  std::uint32_t trace_word = 0, time_info = 0;
  const bool has_fields =
      fields.ReadU16(sqe_num) && fields.ReadU32(trace_word) && fields.ReadU32(time_info);
  if (has_fields && sqe_num == kTextSqeNum && time_info != kMarkerTimeInfo) {
    WrapTextLines(frame.subspan(8, length));
    return frame_size;
  }
  if (length < kMinLengthField) {  // no room for SqeNum, TraceWord and TimeInfo
    ++counts_.bad_length;
    counts_.bytes_skipped += frame_size;
    return frame_size;
  }
  const std::span<const std::uint8_t> body = frame.first(kMessageHeadSize + length);
  if (frame[frame_size - 1] != kFrameTail) {
    ++counts_.bad_tail;
    counts_.bytes_skipped += frame_size;
    return frame_size;
  }
  if (XorCheck(body) != frame[frame_size - 2]) {
    ++counts_.bad_check;
    counts_.bytes_skipped += frame_size;
    return frame_size;
  }
  if (body.size() > kMaxDeviceMessageSize) {  // the relay forwards at most 4095 bytes
    ++counts_.bad_length;
    counts_.bytes_skipped += frame_size;
    return frame_size;
  }
  ready_.emplace_back(body.begin(), body.end());
  ++counts_.messages;
  return frame_size;
}

void CBleStreamBuffer::WrapTextLines(std::span<const std::uint8_t> text) {
  // A CR LF at position 0 does not end a line; text after the last CR LF is dropped.
  std::size_t line_start = 0;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] != '\r' || text[i + 1] != '\n') continue;
    const std::span<const std::uint8_t> line = text.subspan(line_start, i + 2 - line_start);
    for (std::size_t at = 0; at < line.size(); at += kMaxMarkerLine) {
      QueueMarker(line.subspan(at, std::min(kMaxMarkerLine, line.size() - at)));
    }
    line_start = i + 2;
  }
}

void CBleStreamBuffer::QueueMarker(std::span<const std::uint8_t> line) {
  ready_.push_back(MakeTextMarker(line));
  ++counts_.text_lines;
}

}  // namespace qn::portmux
