// FotaClock: the time source of the FOTA engine. Pacing, pauses and reply time-outs read Now();
// the worker's fixed pauses go through SleepFor. Production uses the steady clock; tests inject
// a clock they move by hand, so no test depends on how fast the machine runs.
#pragma once

#include <chrono>
#include <stop_token>

namespace qn {

class FotaClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~FotaClock() = default;
  virtual TimePoint Now() const = 0;
  // Waits `duration` on this clock, or less when `stop` is requested; false when stopped.
  virtual bool SleepFor(std::chrono::milliseconds duration, std::stop_token stop) const = 0;
};

// The steady clock; SleepFor wakes at once on a stop request.
const FotaClock& SteadyFotaClock();

}  // namespace qn
