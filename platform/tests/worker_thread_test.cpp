#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <vector>

namespace qn {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kLongWait{60000};  // only reached when a wake-up is lost

TEST(WorkerThread, StopClearsTheFlagAndJoins) {
  std::atomic<int> loops{0};
  std::atomic<bool> ended{false};
  WorkerThread worker("test");
  ASSERT_TRUE(worker.Start([&](WorkerThread& self) {
    while (self.WaitForWake(kLongWait)) ++loops;
    ended = true;
  }));
  EXPECT_TRUE(worker.Running());
  worker.Stop();
  EXPECT_FALSE(worker.Running());
  EXPECT_TRUE(ended);
  EXPECT_FALSE(worker.Start([](WorkerThread&) {}));  // runs at most once
}

TEST(WorkerThread, WakeBeforeTheWaitIsNotLost) {
  // A lost wake-up would hold the first wait for its whole time-out.
  std::atomic<bool> woke_early{false};
  std::atomic<bool> done{false};
  WorkerThread worker("test");
  worker.Wake();
  ASSERT_TRUE(worker.Start([&](WorkerThread& self) {
    auto start = std::chrono::steady_clock::now();
    self.WaitForWake(kLongWait);
    woke_early = std::chrono::steady_clock::now() - start < kLongWait / 2;
    done = true;
  }));
  while (!done) std::this_thread::yield();  // no Stop() yet: it would wake the body too
  worker.Stop();
  EXPECT_TRUE(woke_early);
}

TEST(WorkerThread, SlowStopWarnsOnceAndStillJoins) {
  std::atomic<bool> release{false};
  std::atomic<bool> ended{false};
  std::vector<std::string> lines;
  WorkerThread worker("slow writer", [&](std::string_view line) {
    lines.emplace_back(line);
    release = true;  // let the body end only after the warning was logged
  });
  ASSERT_TRUE(worker.Start([&](WorkerThread&) {
    while (!release) std::this_thread::sleep_for(milliseconds(1));
    ended = true;
  }));
  worker.Stop(milliseconds(20));
  EXPECT_TRUE(ended);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("slow writer"), std::string::npos);
  EXPECT_NE(lines[0].find("20 ms"), std::string::npos);
}

TEST(WorkerThread, StopWithoutStartReturns) {
  WorkerThread worker("idle");
  worker.Stop();
  EXPECT_FALSE(worker.Running());
}

}  // namespace
}  // namespace qn
