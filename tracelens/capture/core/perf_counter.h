// High-resolution time stamps and the strict elapsed-time test used by short waits (the
// BLE connection steps of the port dialog). The clock is injectable so that tests step
// time by hand; the default is std::chrono::steady_clock, which never goes backwards.
#pragma once

#include <cstdint>

namespace qn {

class PerfClock {
 public:
  virtual ~PerfClock() = default;
  // Nanoseconds on a monotonic scale with an arbitrary origin.
  virtual std::int64_t NowNs() const = 0;
};

// The steady_clock instance every caller uses unless it passes its own.
const PerfClock& SteadyPerfClock();

// The current counter value, in nanoseconds of `clock`.
std::int64_t GetPerfCounter(const PerfClock& clock = SteadyPerfClock());

// True when the whole milliseconds elapsed since `start` are more than `ms` (strictly):
// with ms = 500 it is false at 500.999 ms and true from 501 ms on.
bool IsElapsedMs(std::int64_t start, std::uint32_t ms, const PerfClock& clock = SteadyPerfClock());

}  // namespace qn
