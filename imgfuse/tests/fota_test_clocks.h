// Clocks for the engine's tests.
//   ManualClock: stands still until the test moves it; SleepFor moves it at once.
//   FlowingClock: the steady clock plus an offset; SleepFor and Advance add to the offset, so a
//   device script that stays silent can let a reply time-out pass at once, while replies that
//   do come arrive long before any time-out.
#pragma once

#include <atomic>
#include <chrono>

#include "imgfuse/fota_clock.h"

namespace qn::testing {

class ManualClock final : public FotaClock {
 public:
  TimePoint Now() const override { return TimePoint(std::chrono::milliseconds(now_ms_.load())); }
  bool SleepFor(std::chrono::milliseconds duration, std::stop_token stop) const override {
    now_ms_ += duration.count();
    return !stop.stop_requested();
  }
  void Advance(std::chrono::milliseconds duration) { now_ms_ += duration.count(); }

 private:
  mutable std::atomic<long long> now_ms_{3600000};
};

class FlowingClock final : public FotaClock {
 public:
  TimePoint Now() const override {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(offset_ms_.load());
  }
  bool SleepFor(std::chrono::milliseconds duration, std::stop_token stop) const override {
    offset_ms_ += duration.count();
    return !stop.stop_requested();
  }
  void Advance(std::chrono::milliseconds duration) { offset_ms_ += duration.count(); }

 private:
  mutable std::atomic<long long> offset_ms_{0};
};

}  // namespace qn::testing
