/*
 * Turns byte counts and their times into percent, rate and display text, and stamps log lines with
 * a local time. The meter carries its window start, last counted bytes and rate from one sample to
 * the next, so samples must come in time order and without concurrent calls. A last count of 0
 * also means that no window is open, which is how Reset makes the next sample start afresh.
 */
#include "imgfuse/fota_progress.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace qn {
namespace {

constexpr auto kRateWindow = std::chrono::milliseconds(1000);
constexpr auto kWindowLimit = std::chrono::milliseconds(2000);

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[96];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  // snprintf returns the length the full text would need, or a negative number on error; the clamp
  // limits it to the 95 characters the buffer can hold.
  return std::string(buffer, static_cast<std::size_t>(std::clamp(n, 0, int{sizeof buffer} - 1)));
}

}  // namespace

FotaProgress FotaProgressMeter::Sample(std::int64_t bytes_sent, std::int64_t file_size,
                                       TimePoint now) {
  if (last_sample_ != 0 && now - window_start_ <= kWindowLimit) {
    if (now - window_start_ > kRateWindow) {
      // A fixed step keeps the windows from drifting: with a start at 0 ms, a sample at 1100 ms
      // moves it to 1000, so the next rate is due after 2000.
      window_start_ += kRateWindow;
      rate_ = bytes_sent - last_sample_;
      last_sample_ = bytes_sent;
    }
  } else {
    window_start_ = now;
    rate_ = 0;
    last_sample_ = bytes_sent;
  }
  FotaProgress progress;
  progress.bytes_sent = bytes_sent;
  progress.file_size = file_size;
  progress.rate = rate_;
  const long long sent = bytes_sent, size = file_size, rate = rate_;
  if (file_size == 0) {
    progress.text = Format("%6lld Bytes", sent);
    if (rate != 0) progress.text += Format("%6lld Bytes/s", rate);
    return progress;
  }
  progress.percent = static_cast<int>(std::clamp<long long>(sent * 100 / size, 0, 100));
  progress.text = Format("%3d%% %6lld/%lld", progress.percent, sent, size);
  if (rate != 0) progress.text += Format(" %6lld Bytes/s", rate);
  return progress;
}

std::string FotaLogLine(const std::tm& local_time, std::string_view text) {
  // CRs, then LFs, then white space: together, any leading white space.
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  char stamp[16];
  const std::size_t n = std::strftime(stamp, sizeof stamp, "%H:%M:%S  ", &local_time);
  return std::string(stamp, n) + std::string(text);
}

}  // namespace qn
