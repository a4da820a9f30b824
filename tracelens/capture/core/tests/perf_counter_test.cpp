/*
 * Checks the elapsed-time test against a clock set by hand, then the real clock for monotonic
 * readings.
 */
#include "tracelens/capture/core/perf_counter.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

class ManualClock final : public PerfClock {
 public:
  std::int64_t NowNs() const override { return now_ns; }
  // Not a whole millisecond, so truncating each reading separately would fail the 500.999 ms case:
  // 7501 - 7000 gives 501, while the difference truncates to 500.
  std::int64_t now_ns = 7'000'000'123;
};

TEST(IsElapsedMs, IsStrictlyMoreThanTheWholeMilliseconds) {
  ManualClock clock;
  const std::int64_t start = GetPerfCounter(clock);
  struct Case {
    const char* name;
    std::int64_t elapsed_ns;
    bool elapsed;
  };
  constexpr Case kCases[] = {
      {"nothing elapsed", 0, false},
      {"exactly 500 ms", 500'000'000, false},
      {"500.999 ms is 500 whole ms", 500'999'999, false},
      {"501 ms", 501'000'000, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    clock.now_ns = start + c.elapsed_ns;
    EXPECT_EQ(IsElapsedMs(start, 500, clock), c.elapsed);
  }
}

TEST(GetPerfCounter, SteadyClockNeverGoesBackwards) {
  const std::int64_t first = GetPerfCounter();
  EXPECT_GE(GetPerfCounter(), first);
}

}  // namespace
}  // namespace qn
