/*
 * Gives a run its time and its pauses, with a stop request that stays set until Reset and cuts
 * real pauses short.
 */
#include "tracelens/autotest/run_clock.h"

#include <chrono>

namespace qn::autotest {

void StopSignal::Request() {
  {
    // The inner block frees the mutex before the notify, so a woken waiter need not block on it.
    std::lock_guard lock(mutex_);
    requested_ = true;
  }
  changed_.notify_all();
}

void StopSignal::Reset() {
  std::lock_guard lock(mutex_);
  requested_ = false;
}

bool StopSignal::Requested() const {
  std::lock_guard lock(mutex_);
  return requested_;
}

bool StopSignal::WaitFor(std::int64_t ms) const {
  std::unique_lock lock(mutex_);
  // wait_for returns the predicate's value, so a stray wake-up does not end the pause.
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return requested_; });
}

std::int64_t SteadyRunClock::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

WallTime SteadyRunClock::WallNow() { return std::chrono::system_clock::now(); }

bool SteadyRunClock::Sleep(std::int64_t ms, const StopSignal& stop) {
  if (ms <= 0) return !stop.Requested();
  return stop.WaitFor(ms);
}

std::int64_t FakeRunClock::NowMs() {
  std::lock_guard lock(mutex_);
  return now_ms_;
}

WallTime FakeRunClock::WallNow() {
  std::lock_guard lock(mutex_);
  return wall_start_ + std::chrono::milliseconds(now_ms_);
}

bool FakeRunClock::Sleep(std::int64_t ms, const StopSignal& stop) {
  if (stop.Requested()) return false;
  // Advance locks mutex_ itself, so it must not be held here; Sleep(1500) moves both times on by
  // 1.5 s.
  if (ms > 0) Advance(ms);
  return true;
}

void FakeRunClock::Advance(std::int64_t ms) {
  std::lock_guard lock(mutex_);
  now_ms_ += ms;
}

}  // namespace qn::autotest
