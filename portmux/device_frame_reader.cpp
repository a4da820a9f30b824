#include "portmux/device_frame_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"

namespace qn::portmux {
namespace {
constexpr std::size_t kSyncCompared = 3;  // 5A A5 FE; the fourth byte is not compared
}  // namespace

void DeviceFrameReader::Feed(std::span<const std::uint8_t> bytes) {
  // Drop consumed bytes once they are at least as many as the ones kept, so that the
  // memmove stays amortised linear whatever the chunk sizes.
  if (start_ > 0 && start_ >= buffer_.size() - start_) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(start_));
    start_ = 0;
  }
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void DeviceFrameReader::Reset() {
  buffer_.clear();
  start_ = 0;
}

void DeviceFrameReader::SkipBytes(std::size_t count) {
  start_ += count;
  counts_.skipped_bytes += count;
}

// Moves to the next full sync match; false when the buffer ends first (a partial match at the
// end is kept for the next Feed).
bool DeviceFrameReader::FindSync() {
  for (;;) {
    const auto rest = Pending();
    if (rest.empty()) return false;
    const void* hit = std::memchr(rest.data(), kSyncToPc[0], rest.size());
    if (hit == nullptr) {
      SkipBytes(rest.size());
      return false;
    }
    SkipBytes(std::size_t(static_cast<const std::uint8_t*>(hit) - rest.data()));
    const auto candidate = Pending();
    const std::size_t present = std::min(candidate.size(), kSyncCompared);
    if (std::memcmp(candidate.data(), kSyncToPc, present) != 0) {
      SkipBytes(1);
      continue;
    }
    return present == kSyncCompared;
  }
}

FrameResult DeviceFrameReader::Drop(FrameStatus status, std::uint16_t length_field) {
  switch (status) {
    case FrameStatus::kLengthTooShort: ++counts_.length_too_short; break;
    case FrameStatus::kLengthTooLong: ++counts_.length_too_long; break;
    case FrameStatus::kBadTail: ++counts_.bad_tail; break;
    case FrameStatus::kBadCheck: ++counts_.bad_check; break;
    case FrameStatus::kCutShort: ++counts_.cut_short; break;
    case FrameStatus::kNeedMore:
    case FrameStatus::kMessage: break;
  }
  ++start_;  // past the first sync byte only: see invariant (4)
  return {status, {}, length_field};
}

bool DeviceFrameReader::FrameStarted() { return FindSync(); }

FrameResult DeviceFrameReader::GiveUp() {
  if (!FrameStarted()) return {};
  ByteReader in(Pending());
  std::uint16_t length = 0;
  return Drop(FrameStatus::kCutShort, in.Skip(kSyncSize) && in.ReadU16(length) ? length : 0);
}

FrameResult DeviceFrameReader::Next() {
  if (!FindSync()) return {};
  ByteReader in(Pending());
  std::uint16_t length = 0;
  if (!in.Skip(kSyncSize) || !in.ReadU16(length)) return {};
  if (length < kMinLengthField) return Drop(FrameStatus::kLengthTooShort, length);
  if (length > kMaxLengthField) return Drop(FrameStatus::kLengthTooLong, length);
  std::uint8_t check = 0;
  std::uint8_t tail = 0;
  if (!in.Skip(length) || (parse_crc_ && !in.ReadU8(check)) || !in.ReadU8(tail)) return {};
  if (tail != kFrameTail) return Drop(FrameStatus::kBadTail, length);
  const auto message = Pending().first(kMessageHeadSize + length);
  if (parse_crc_ && XorCheck(message) != check) return Drop(FrameStatus::kBadCheck, length);
  start_ += in.Position();
  ++counts_.messages;
  return {FrameStatus::kMessage, message, length};
}

}  // namespace qn::portmux
