/*
 * Keeps a clamped count and a cancel flag under one mutex; waiters sleep on one condition
 * variable, notified after the lock is dropped so that a woken thread need not wait for it.
 */
#include "tracelens/autotest/clamped_semaphore.h"

#include <chrono>

namespace qn::autotest {

void ClampedSemaphore::Release() {
  {
    std::lock_guard lock(mutex_);
    if (count_ >= maximum_) return;
    ++count_;
  }
  changed_.notify_one();
}

void ClampedSemaphore::Cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
}

void ClampedSemaphore::Reset() {
  std::lock_guard lock(mutex_);
  count_ = 0;
  cancelled_ = false;
}

int ClampedSemaphore::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

ClampedSemaphore::Wait ClampedSemaphore::Acquire(std::int64_t timeout_ms) {
  std::unique_lock lock(mutex_);
  // The condition is tested before sleeping, so a timeout of 0 still takes a free count.
  const bool woken = changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                       [this] { return cancelled_ || count_ > 0; });
  if (cancelled_) return Wait::kCancelled;
  if (!woken) return Wait::kTimedOut;
  --count_;
  return Wait::kAcquired;
}

}  // namespace qn::autotest
