/*
 * Exercises the semaphore's three outcomes of a wait: acquired, timed out and cancelled. Counting
 * and time-outs are checked on one thread, waking and cancelling with a second thread whose result
 * is read only after join.
 */
#include "tracelens/autotest/clamped_semaphore.h"

#include <gtest/gtest.h>

#include <thread>

namespace qn::autotest {
namespace {

using Wait = ClampedSemaphore::Wait;

TEST(ClampedSemaphore, CountStopsAtItsMaximum) {
  ClampedSemaphore semaphore(100);
  // Fifty of the 150 releases are lost at the maximum, so exactly 100 acquires succeed without
  // waiting and the next one times out.
  for (int i = 0; i < 150; ++i) semaphore.Release();
  EXPECT_EQ(semaphore.Count(), 100);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(semaphore.Acquire(0), Wait::kAcquired);
  EXPECT_EQ(semaphore.Acquire(10), Wait::kTimedOut);
}

TEST(ClampedSemaphore, CancelEndsAWaitAndStaysUntilReset) {
  ClampedSemaphore semaphore;
  Wait result = Wait::kAcquired;
  std::thread waiter([&] { result = semaphore.Acquire(600000); });
  // Cancel may run before the waiter reaches Acquire; the test holds in either order because the
  // cancelled state stays until Reset.
  semaphore.Cancel();
  waiter.join();  // returns long before the time-out
  EXPECT_EQ(result, Wait::kCancelled);
  // A release doesn't lift the cancellation, and Reset also drops the count to zero.
  semaphore.Release();
  EXPECT_EQ(semaphore.Acquire(0), Wait::kCancelled);
  semaphore.Reset();
  EXPECT_EQ(semaphore.Count(), 0);
  semaphore.Release();
  EXPECT_EQ(semaphore.Acquire(0), Wait::kAcquired);
}

TEST(ClampedSemaphore, AReleaseWakesAWaiter) {
  ClampedSemaphore semaphore;
  Wait result = Wait::kTimedOut;
  std::thread waiter([&] { result = semaphore.Acquire(600000); });
  semaphore.Release();
  waiter.join();
  EXPECT_EQ(result, Wait::kAcquired);
  EXPECT_EQ(semaphore.Count(), 0);
}

}  // namespace
}  // namespace qn::autotest
