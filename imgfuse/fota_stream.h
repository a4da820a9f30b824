// FotaStream: the packet stream of one transfer, stepped by the I/O thread and steered by the
// device's status notifications (from the same thread) and the worker (start, stop).
//
// A step, at most one per millisecond, queues at most one packet:
//   - nothing while a request-index pause runs (50 ms after the request);
//   - nothing while the transfer is not active;
//   - the start packet first;
//   - nothing while 3 or more frames wait in the link's frame queue;
//   - then the data packets in index order; once all went out, an end query every 500 ms
//     until the result notification ends the transfer.
// A request index makes that index the next data packet sent, after the pause. A result
// notification ends the transfer and leaves the start packet pending for the next one.
// All state sits under one mutex, so a notification and a step never see half an update.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/byte_writer.h"

namespace qn {

class FotaStream {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  struct Step {
    Bytes packet;                   // empty when only the progress is due
    std::optional<int> data_index;  // the index of a data packet
    std::int64_t bytes_sent = 0;
    std::int64_t file_size = 0;
    bool report_progress = false;  // false after the start packet
  };

  // Begins a transfer of `file` (at most 65,536 packets): start packet pending, active.
  void Start(std::shared_ptr<const Bytes> file);
  void Stop();
  bool Active() const;

  std::optional<Step> Next(TimePoint now, std::size_t queued_frames);
  void RequestIndex(std::uint16_t index, TimePoint now);
  void Finish(std::uint16_t index);

 private:
  mutable std::mutex mutex_;  // guards every member below
  std::shared_ptr<const Bytes> file_;
  std::uint32_t byte_sum_ = 0;
  int packet_count_ = 0;
  int current_index_ = -1;
  std::int64_t bytes_sent_ = 0;
  bool active_ = false;
  bool start_pending_ = false;
  std::optional<TimePoint> request_time_;
  std::optional<TimePoint> last_step_;
  std::optional<TimePoint> last_packet_;  // the last data packet or end query
};

}  // namespace qn
