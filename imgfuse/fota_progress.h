// Progress and log texts of the update.
//
// FotaProgressMeter turns (bytes sent, file size) samples into the bar's percent and the
// progress text, with a rate in bytes per second over one-second windows:
//   - while no bytes were sampled yet, or more than 2000 ms after the window start, a sample
//     opens a new window at its time with rate 0;
//   - otherwise a sample more than 1000 ms into the window moves the window on by 1000 ms and
//     takes the bytes since the last such sample as the rate.
// Texts: "%3d%% %6d/%d" (percent, sent, size) and " %6d Bytes/s" when the rate is not 0; for a
// size of 0, "%6d Bytes" and "%6d Bytes/s".
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace qn {

struct FotaProgress {
  std::int64_t bytes_sent = 0;
  std::int64_t file_size = 0;
  int percent = 0;        // 0 to 100; 0 while the size is 0
  std::int64_t rate = 0;  // bytes per second, 0 while unknown
  std::string text;
  bool operator==(const FotaProgress&) const = default;
};

class FotaProgressMeter {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  FotaProgress Sample(std::int64_t bytes_sent, std::int64_t file_size, TimePoint now);
  void Reset() { last_sample_ = 0; }

 private:
  TimePoint window_start_{};
  std::int64_t last_sample_ = 0;
  std::int64_t rate_ = 0;
};

// A log line: leading CRs, then LFs, then blanks removed, and "%H:%M:%S  " in front. The text
// keeps its own line end.
std::string FotaLogLine(const std::tm& local_time, std::string_view text);

}  // namespace qn
