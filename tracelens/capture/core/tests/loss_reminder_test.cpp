#include "tracelens/capture/core/loss_reminder.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

using namespace std::chrono_literals;

// A growing count is told at once, then at most once a minute, and always at the end.
TEST(LossReminderTest, TellsFirstGrowthThenOnceAMinuteAndAtTheEnd) {
  LossReminder reminder;
  const auto t0 = LossReminder::Clock::time_point{} + 1h;
  EXPECT_FALSE(reminder.Due(0, false, t0));        // nothing lost yet
  EXPECT_TRUE(reminder.Due(5, false, t0));         // first loss: at once
  EXPECT_FALSE(reminder.Due(9, false, t0 + 30s));  // grew, but within the minute
  EXPECT_TRUE(reminder.Due(9, false, t0 + 61s));   // a minute later
  EXPECT_FALSE(reminder.Due(9, false, t0 + 200s));  // did not grow
  EXPECT_TRUE(reminder.Due(12, true, t0 + 201s));   // the end of a run
  EXPECT_FALSE(reminder.Due(12, true, t0 + 202s));  // told already
}

}  // namespace
}  // namespace qn
