// LossReminder: when a growing count of lost items (records, rows) is due in the application
// log: the first time it grows, then at most once per spacing while it keeps growing, and at
// the end of a run whatever the spacing. Not thread-safe: its owner serialises the calls.
#pragma once

#include <chrono>
#include <cstdint>

namespace qn {

inline constexpr std::chrono::minutes kLossLogSpacing{1};

class LossReminder {
 public:
  using Clock = std::chrono::steady_clock;

  // True when `total` is to be logged now (and it is then taken as logged): it grew since
  // the last line, and this is its first line, `now_anyway` is set, or the spacing passed.
  bool Due(std::uint64_t total, bool now_anyway, Clock::time_point now = Clock::now());
  // A new run: the next growth is logged at once.
  void Reset() { *this = LossReminder(); }

 private:
  std::uint64_t logged_ = 0;
  bool any_logged_ = false;
  Clock::time_point logged_at_{};
};

}  // namespace qn
