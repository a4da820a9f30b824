#include "platform/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>

namespace qn {
namespace {

std::atomic<int> g_caught{0};

void Remember(int signal) { g_caught.store(signal); }

// Every signal that ends a program by default (Ctrl+C, a request to end, a closed terminal,
// Ctrl+\) reaches the handler instead of ending the test; the default is restored after.
TEST(StopSignals, EachReachesTheHandler) {
  ASSERT_TRUE(CatchStopSignals(Remember));
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(SignalName(signal));
    g_caught.store(0);
    ASSERT_EQ(raise(signal), 0);
    EXPECT_EQ(g_caught.load(), signal);
  }
  ASSERT_TRUE(CatchStopSignals(SIG_DFL));
}

TEST(StopSignals, NamesAsMessagesWriteThem) {
  EXPECT_EQ(SignalName(SIGINT), "SIGINT");
  EXPECT_EQ(SignalName(SIGTERM), "SIGTERM");
  EXPECT_EQ(SignalName(SIGHUP), "SIGHUP");
  EXPECT_EQ(SignalName(0), "signal 0");
}

}  // namespace
}  // namespace qn
