/*
 * Checks both stem rules against one table of fixed stamps, so a row shows the two names of the
 * same moment. The clock reading is checked only for plausible ranges, as its value changes from
 * run to run.
 */
#include "tracelens/capture/crash/dump_name.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

struct StemCase {
  const char* name;
  DumpStamp stamp;
  const char* tracelens;
  const char* portmux;
};
// Minute of the day: 9 * 60 + 7 = 547; the highest is 23 * 60 + 59 = 1439.
constexpr StemCase kStemCases[] = {
    {"morning, time fields unpadded", {2024, 3, 5, 9, 7, 2, 45},
     "tracelens2024-03-05_9_7_2_45", "portmux2024-03-05_547"},
    {"afternoon, minute of the day", {2024, 3, 5, 14, 5, 0, 0},
     "tracelens2024-03-05_14_5_0_0", "portmux2024-03-05_845"},
    {"last moment of the year", {2023, 12, 31, 23, 59, 59, 999},
     "tracelens2023-12-31_23_59_59_999", "portmux2023-12-31_1439"},
    {"midnight", {2025, 1, 1, 0, 0, 0, 0}, "tracelens2025-01-01_0_0_0_0", "portmux2025-01-01_0"},
};

TEST(DumpName, FollowsEachProgramsRule) {
  for (const auto& c : kStemCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TracelensDumpStem(c.stamp), c.tracelens);
    EXPECT_EQ(PortmuxDumpStem(c.stamp), c.portmux);
  }
}

TEST(DumpName, StampNowHoldsAValidLocalTime) {
  const DumpStamp now = DumpStampNow();
  EXPECT_GE(now.year, 2024);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.minute, 59);
  // 60 is allowed because a leap second can show up as such.
  EXPECT_LE(now.second, 60);
  EXPECT_GE(now.millis, 0);
  EXPECT_LE(now.millis, 999);
}

}  // namespace
}  // namespace qn
