// StoreClock: the time source of the store's maintenance. Intervals (file age, commit spacing)
// come from a steady clock, names (archive stamps) from the wall clock. Tests inject a clock of
// their own to run hours of capture in seconds.
#pragma once

#include <chrono>
#include <ctime>

namespace qn {

class StoreClock {
 public:
  virtual ~StoreClock() = default;
  virtual std::chrono::steady_clock::time_point Now() const = 0;
  virtual std::time_t WallNow() const = 0;
};

class SystemStoreClock final : public StoreClock {
 public:
  std::chrono::steady_clock::time_point Now() const override {
    return std::chrono::steady_clock::now();
  }
  std::time_t WallNow() const override { return std::time(nullptr); }
};

// The process-wide system clock.
inline const StoreClock& DefaultStoreClock() {
  static const SystemStoreClock clock;
  return clock;
}

}  // namespace qn
