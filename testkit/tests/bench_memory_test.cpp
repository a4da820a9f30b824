/*
 * Checks that memory sizes are read from status text by field name, with -1 when no size is found,
 * and that growth in kB is scaled to MB per ten million rows.
 */
#include "testkit/bench_memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace qn::bench {
namespace {

// VmRSSx stands before VmRSS, so a lookup that matched only the start of a name would return 1
// instead of 20480.
constexpr std::string_view kStatus =
    "Name:\tbench_list\n"
    "VmPeak:\t 1234568 kB\n"
    "VmHWM:\t  812340 kB\n"
    "VmRSSx:\t 1 kB\n"
    "VmRSS:\t   20480 kB\n"
    "RssAnon:\t   10240 kB\n"
    "Threads:\t5\n";

TEST(BenchMemory, StatusFieldsAreReadByTheirWholeName) {
  struct Case {
    std::string_view field;
    std::int64_t kb;
  };
  for (const Case& c : std::vector<Case>{{"VmHWM", 812340},
                                         {"VmRSS", 20480},
                                         {"RssAnon", 10240},
                                         {"VmRS", -1},
                                         {"Threads", -1},  // no kB: not a size
                                         {"VmSwap", -1}}) {
    EXPECT_EQ(StatusFieldKb(kStatus, c.field), c.kb) << c.field;
  }
  EXPECT_EQ(StatusFieldKb("VmHWM:\t 77 kB", "VmHWM"), 77);  // last line without its newline
  const ResidentKb now = ReadResident();
  EXPECT_GT(now.current, 0);
  EXPECT_GE(now.peak, now.current);
}

// 8 bytes a row are 763 MB at 100 million rows: 76.3 MB for every 10 million.
TEST(BenchMemory, GrowthIsScaledToTenMillionRows) {
  EXPECT_NEAR(MbPer10MRows(8 * 100000000LL / 1024, 100000000), 76.29, 0.01);
  EXPECT_NEAR(MbPer10MRows(5 * 1024, 10000000), 5.0, 1e-9);
  // 5120 kB is 5 MB over a tenth of the ten million rows, so it scales up to 50.
  EXPECT_NEAR(MbPer10MRows(5 * 1024, 1000000), 50.0, 1e-9);
  // No rows gives 0 instead of a division by zero.
  EXPECT_EQ(MbPer10MRows(5 * 1024, 0), 0);
}

}  // namespace
}  // namespace qn::bench
