// The clock of a run: monotonic milliseconds for run times, wall time for stamps and log
// times, and the run's pauses. Injectable so that tests run without real waiting.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "tracelens/autotest/case_model.h"

namespace qn::autotest {

// A stop request that every wait of a run watches: once set, each wait returns at once.
class StopSignal {
 public:
  void Request();
  void Reset();
  bool Requested() const;
  // Waits up to `ms` ms; false when the stop was requested first (or already).
  bool WaitFor(std::int64_t ms) const;

 private:
  mutable std::mutex mutex_;  // guards requested_
  mutable std::condition_variable changed_;
  bool requested_ = false;
};

class RunClock {
 public:
  virtual ~RunClock() = default;
  // Monotonic milliseconds.
  virtual std::int64_t NowMs() = 0;
  // Local wall time for stamps and log times.
  virtual WallTime WallNow() = 0;
  // Pauses `ms` ms (nothing for ms <= 0); false when `stop` was requested first.
  virtual bool Sleep(std::int64_t ms, const StopSignal& stop) = 0;
};

// steady_clock, system_clock and real, cancellable pauses.
class SteadyRunClock final : public RunClock {
 public:
  std::int64_t NowMs() override;
  WallTime WallNow() override;
  bool Sleep(std::int64_t ms, const StopSignal& stop) override;
};

// A clock for tests: time moves only by Sleep and Advance; a Sleep returns at once.
class FakeRunClock final : public RunClock {
 public:
  explicit FakeRunClock(WallTime start) : wall_start_(start) {}
  std::int64_t NowMs() override;
  WallTime WallNow() override;
  bool Sleep(std::int64_t ms, const StopSignal& stop) override;
  void Advance(std::int64_t ms);

 private:
  std::mutex mutex_;  // guards now_ms_
  std::int64_t now_ms_ = 0;
  WallTime wall_start_;
};

}  // namespace qn::autotest
