/*
 * Decides, one call at a time, which packet of a transfer goes out next. Start loads the file and
 * arms the start packet, and Next then walks the index upward and turns to end queries once the
 * data is through. RequestIndex moves the position back or forth, and Finish or Stop ends the
 * sending. Next takes the time and the queue length from its caller, so it never waits itself.
 */
#include "imgfuse/fota_stream.h"

#include <numeric>

#include "imgfuse/fota_packets.h"

namespace qn {
namespace {

constexpr auto kStepGap = std::chrono::milliseconds(1);
constexpr auto kRequestPause = std::chrono::milliseconds(50);
constexpr auto kEndQueryGap = std::chrono::milliseconds(500);
constexpr std::size_t kMaxQueuedFrames = 3;

}  // namespace

void FotaStream::Start(std::shared_ptr<const Bytes> file) {
  std::lock_guard lock(mutex_);
  byte_sum_ = std::accumulate(file->begin(), file->end(), std::uint32_t{0});
  // Rounds up, so a partial tail gets its own packet: 130 bytes give 193 / 64 = 3.
  packet_count_ = static_cast<int>((file->size() + kFotaPacketData - 1) / kFotaPacketData);
  file_ = std::move(file);
  current_index_ = -1;
  bytes_sent_ = 0;
  start_pending_ = true;
  active_ = true;
}

void FotaStream::Stop() {
  std::lock_guard lock(mutex_);
  active_ = false;
}

bool FotaStream::Active() const {
  std::lock_guard lock(mutex_);
  return active_;
}

std::optional<FotaStream::Step> FotaStream::Next(TimePoint now, std::size_t queued_frames) {
  std::lock_guard lock(mutex_);
  if (last_step_ && now - *last_step_ < kStepGap) return std::nullopt;
  last_step_ = now;
  if (request_time_) {
    if (now - *request_time_ <= kRequestPause) return std::nullopt;
    request_time_.reset();
  }
  if (!active_) {
    current_index_ = -1;
    return std::nullopt;
  }
  Step step;
  step.file_size = static_cast<std::int64_t>(file_->size());
  if (start_pending_) {
    // The start packet goes out ahead of the queue limit below and leaves report_progress false.
    start_pending_ = false;
    step.packet = BuildFotaStartPacket(static_cast<std::uint32_t>(file_->size()), byte_sum_);
    return step;
  }
  if (queued_frames >= kMaxQueuedFrames) return std::nullopt;
  const int next = current_index_ + 1;
  if (next < packet_count_) {
    step.packet = BuildFotaDataPacket(*file_, static_cast<std::uint16_t>(next));
    step.data_index = next;
    last_packet_ = now;
    current_index_ = next;
    // The 4 header bytes do not count as sent: index 2 of a 130-byte file gives 2 * 64 + 2 = 130.
    bytes_sent_ = std::int64_t{next} * std::int64_t{kFotaPacketData} +
                  static_cast<std::int64_t>(step.packet.size() - 4);
  } else if (!last_packet_ || now - *last_packet_ > kEndQueryGap) {
    // Data packets set this time too, so the first end query also waits over 500 ms after the last
    // data packet.
    last_packet_ = now;
    step.packet = BuildFotaEndQuery();
  }
  step.bytes_sent = bytes_sent_;
  step.report_progress = true;
  return step;
}

void FotaStream::RequestIndex(std::uint16_t index, TimePoint now) {
  std::lock_guard lock(mutex_);
  // Next sends the index after this one, so a request for index 0 stores -1, the same as a fresh
  // start.
  current_index_ = int{index} - 1;
  request_time_ = now;
}

void FotaStream::Finish(std::uint16_t index) {
  std::lock_guard lock(mutex_);
  active_ = false;
  start_pending_ = true;
  current_index_ = int{index} - 1;
}

}  // namespace qn
