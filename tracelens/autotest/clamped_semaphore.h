// A counting semaphore whose count never passes its maximum (releases beyond it are dropped),
// with waits that a stop request or Cancel ends at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qn::autotest {

class ClampedSemaphore {
 public:
  enum class Wait { kAcquired, kTimedOut, kCancelled };

  explicit ClampedSemaphore(int maximum = 100) : maximum_(maximum) {}

  // Adds one to the count unless it stands at the maximum.
  void Release();
  // Ends every wait, now and until Reset, with kCancelled.
  void Cancel();
  // Count := 0, cancellation lifted.
  void Reset();
  int Count() const;
  // Takes one within `timeout_ms` (real time).
  Wait Acquire(std::int64_t timeout_ms);

 private:
  const int maximum_;
  mutable std::mutex mutex_;  // guards count_ and cancelled_
  std::condition_variable changed_;
  int count_ = 0;
  bool cancelled_ = false;
};

}  // namespace qn::autotest
