#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>

namespace qn {
namespace {

std::atomic<int> g_caught{0};

void Remember(int signal) { g_caught.store(signal); }

// Both stop signals reach the handler instead of ending the test, and restore the default after.
TEST(StopSignals, BothReachTheHandler) {
  ASSERT_TRUE(CatchStopSignals(Remember));
  for (const int signal : {SIGINT, SIGTERM}) {
    g_caught.store(0);
    ASSERT_EQ(raise(signal), 0);
    EXPECT_EQ(g_caught.load(), signal);
  }
  ASSERT_TRUE(CatchStopSignals(SIG_DFL));
}

TEST(StopSignals, NamesAsMessagesWriteThem) {
  EXPECT_EQ(SignalName(SIGINT), "SIGINT");
  EXPECT_EQ(SignalName(SIGTERM), "SIGTERM");
  EXPECT_EQ(SignalName(0), "signal 0");
}

}  // namespace
}  // namespace qn
