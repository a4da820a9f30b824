/*
 * Checks the percent calculation on its own, then runs a FilterCopier inside a FilterJob over a
 * store of three pages. The job takes over the copier, Start() takes the progress and finish
 * callbacks, and Wait() must return before the values they wrote are read.
 */
#include "tracelens/ui/loglist/filter_job.h"

#include <gtest/gtest.h>

#include <vector>

#include "tracelens/ui/loglist/tests/loglist_fixture.h"

namespace qn {
namespace {

using test::LogListStore;

TEST(FilterJob, ProgressIsTruncatedPercentOfTheTotal) {
  struct Case {
    std::int64_t done, total;
    int percent;
  };
  // A zero total gives 0 instead of a division by zero. The cases near INT64_MAX fail if done *
  // 100 is computed in 64 bits; INT64_MAX is odd, so its truncated half lies just under 50 percent
  // and gives 49.
  for (const Case c : {Case{0, 0}, Case{5, 0}, Case{0, 7}, Case{1, 3, 33}, Case{2, 3, 66},
                       Case{3, 3, 100}, Case{9'000'000'000, 10'000'000'000, 90},
                       Case{INT64_MAX - 1, INT64_MAX, 99}, Case{INT64_MAX / 2, INT64_MAX, 49}}) {
    EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
  }
}

TEST(FilterJob, RunsOnItsWorkerAndCanBeCancelled) {
  LogListStore store;
  store.AddRows(1, 3 * FilterCopier::kPageRows);
  FilterSpec spec;
  spec.words = {"row 7"};

  auto copier = std::make_unique<FilterCopier>(store.db, ListTable::Main(), spec);
  // The name is taken now because the copier is moved into the job below.
  const std::string name = copier->TableName();
  std::vector<int> percents;
  CopyStatus status = CopyStatus::kFailed;
  {
    FilterJob job(std::move(copier));
    ASSERT_TRUE(job.Start([&](int p) { percents.push_back(p); },
                          [&](CopyStatus s, const std::string&) { status = s; }));
    job.Wait();
  }
  EXPECT_EQ(status, CopyStatus::kCopied);
  // One report per page: 1/3, 2/3 and 3/3 of the rows, truncated.
  EXPECT_EQ(percents, (std::vector<int>{33, 66, 100}));
  EXPECT_GT(store.db.GetRowCount(name), 0);

  auto second = std::make_unique<FilterCopier>(store.db, ListTable::Main(), spec);
  const std::string second_name = second->TableName();
  FilterJob job(std::move(second));
  ASSERT_TRUE(
      job.Start([&](int) { job.Cancel(); }, [&](CopyStatus s, const std::string&) { status = s; }));
  job.Wait();
  EXPECT_EQ(status, CopyStatus::kCancelled);
  // A cancelled copy leaves no temporary table behind.
  EXPECT_FALSE(store.db.TempTableExists(second_name));
}

}  // namespace
}  // namespace qn
