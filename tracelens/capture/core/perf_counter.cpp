/*
 * Reads the steady clock as nanoseconds through an interface, and tests elapsed time against a
 * limit using whichever clock the caller passes.
 */
#include "tracelens/capture/core/perf_counter.h"

#include <chrono>

namespace qn {

namespace {

class SteadyClock final : public PerfClock {
 public:
  std::int64_t NowNs() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace

const PerfClock& SteadyPerfClock() {
  static const SteadyClock clock;
  return clock;
}

std::int64_t GetPerfCounter(const PerfClock& clock) { return clock.NowNs(); }

bool IsElapsedMs(std::int64_t start, std::uint32_t ms, const PerfClock& clock) {
  // `start` must come from the same clock. Division drops the part millisecond, so ms = 0 turns
  // true at 1 ms.
  const std::int64_t elapsed_ms = (clock.NowNs() - start) / 1'000'000;
  return elapsed_ms > static_cast<std::int64_t>(ms);
}

}  // namespace qn
