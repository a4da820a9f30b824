#include "testkit/bench_rounds.h"

#include <gtest/gtest.h>

namespace qn::bench {
namespace {

// A round where the machine was busy slows every mode of that round: its ratio stays, while
// the best run of each mode would pair figures of different rounds.
TEST(BenchRounds, RatiosAreTakenWithinEachRoundAndSummarisedByTheirMedian) {
  const std::vector<double> decoded = {100, 40, 90};
  const std::vector<double> baseline = {125, 50, 200};
  const std::vector<double> ratios = RoundRatios(decoded, baseline);
  ASSERT_EQ(ratios.size(), 3u);
  EXPECT_DOUBLE_EQ(ratios[0], 0.8);
  EXPECT_DOUBLE_EQ(ratios[1], 0.8);
  EXPECT_DOUBLE_EQ(ratios[2], 0.45);
  const RatioSpread spread = SpreadOf(ratios);
  EXPECT_DOUBLE_EQ(spread.median, 0.8);
  EXPECT_DOUBLE_EQ(spread.low, 0.45);
  EXPECT_DOUBLE_EQ(spread.high, 0.8);
  EXPECT_EQ(spread.rounds, 3u);
  EXPECT_DOUBLE_EQ(SpreadOf({4, 1, 3, 2}).median, 2.5);
}

TEST(BenchRounds, RoundsArgument) {
  EXPECT_EQ(RoundsArgument(nullptr), 7);
  EXPECT_EQ(RoundsArgument("9"), 9);
  for (const char* bad : {"", "0", "-3", "7x", "many"}) EXPECT_EQ(RoundsArgument(bad), 0) << bad;
}

TEST(BenchRounds, CountArgument) {
  EXPECT_EQ(CountArgument(nullptr, 10000000, 64), 10000000);
  EXPECT_EQ(CountArgument("100000000", 10000000, 64), 100000000);
  EXPECT_EQ(CountArgument("64", 10000000, 64), 64);
  for (const char* bad : {"", "63", "0", "-5", "1e8", "10M", " 5000", "99999999999999999999"}) {
    EXPECT_EQ(CountArgument(bad, 10000000, 64), 0) << bad;
  }
}

}  // namespace
}  // namespace qn::bench
