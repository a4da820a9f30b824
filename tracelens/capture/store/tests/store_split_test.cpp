/*
 * Checks SplitStoreFile, which copies a range of Tracelens rows, chosen by index or by time, into
 * a store file of its own and numbers them from one. SetUp opens one source store in db_ for each
 * test. The helpers that add rows put the source IndexId into TimeInfo as well, so TargetRows can
 * tell which source row each copied row came from after the renumbering. Other tests hold that the
 * source, its open transaction and an existing target survive a split or its failure.
 */
#include "tracelens/capture/store/store_split.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "tracelens/capture/store/tests/storelife_fixtures.h"

namespace qn::testing {
namespace {

// Year, month and day are packed from high to low bits, 2024-03-05 giving 0x07E80305, so a later
// date is also a larger number.
constexpr std::uint32_t kDay = 2024u << 16 | 3u << 8 | 5u;
constexpr std::uint32_t kNextDay = 2024u << 16 | 3u << 8 | 6u;

struct StampedRow {
  std::uint32_t date;
  int hour, minute, second;
};
// One row per stamp, IndexId 1..7 in this order.
constexpr StampedRow kStampedRows[] = {
    {kDay, 7, 0, 0},   {kDay, 8, 30, 0},  {kDay, 11, 59, 59},   {kDay, 12, 30, 0},
    {kDay, 13, 15, 0}, {kDay, 23, 59, 0}, {kNextDay, 0, 10, 0},
};

class StoreSplitTest : public StoreLifeTest {
 protected:
  // The base class goes first because it prepares the environment the store is opened in.
  void SetUp() override {
    StoreLifeTest::SetUp();
    fs::create_directories(root_);
    source_path_ = (root_ / "source.qnl").string();
    ASSERT_TRUE(db_.Open(source_path_, true));
    // This table has no AUTOINCREMENT, so a target that has it was created from the split's own
    // text and not from a copy of the source's schema.
    db_.ExecDML(
        "create table Tracelens(IndexId INTEGER PRIMARY KEY, TRaceId INTEGER, ClassId INTEGER, "
        "SqeNum INTEGER, TimeInfo INTEGER, LogLev INTEGER, SrcId INTEGER, DstId INTEGER, "
        "PCDate INTEGER, PCTime INTEGER, Content varchar(256), Payload Blob)");
  }
  // The store is closed before the base class deletes the test's folder, so no open handle
  // outlives its file.
  void TearDown() override {
    db_.Close();
    StoreLifeTest::TearDown();
  }
  // TimeInfo gets the same number as IndexId through the shared ?1. A failed ASSERT in here leaves
  // only this helper; the test itself goes on.
  void AddStampedRows() {
    CppSQLite3Statement insert = db_.Compile(
        "insert into Tracelens(IndexId, TimeInfo, PCDate, PCTime, Content) values(?1, ?1, ?2, ?3, "
        "?4)");
    int id = 0;
    for (const StampedRow& r : kStampedRows) {
      insert.BindInt(1, ++id);
      insert.BindInt(2, r.date);
      insert.BindInt(3, PackPcTime(r.hour, r.minute, r.second, 0));
      insert.BindText(4, "row " + std::to_string(id));
      ASSERT_EQ(insert.ExecDML(), 1);
    }
  }
  // Rows 1 to n are made inside SQLite, which keeps the large test fast. n must be at least 1: the
  // recursion starts with row 1 whatever the limit is. PCDate and PCTime stay NULL, so tests that
  // select by time use AddStampedRows.
  void AddRows(int n) {
    db_.ExecDML("with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                std::to_string(n) +
                ") insert into Tracelens(IndexId, TimeInfo, Content, Payload) "
                "select i, i, 'row ' || i, randomblob(40) from n");
  }
  // The ends are given in whole minutes, so an end of 9:00 means 09:00:00.000. The target is the
  // same file for each call, and a later split replaces an earlier one.
  SplitRequest ByTime(std::uint32_t start_date, int start_hour, int start_minute,
                      std::uint32_t end_date, int end_hour, int end_minute) const {
    SplitRequest request;
    request.mode = SplitMode::kByTime;
    request.start_time = {start_date, PackPcTime(start_hour, start_minute, 0, 0)};
    request.end_time = {end_date, PackPcTime(end_hour, end_minute, 0, 0)};
    request.target = (home_ / "split.qnl").string();
    return request;
  }
  // (IndexId, TimeInfo) of the target's rows: the new number and the source row it came from.
  std::vector<std::pair<std::int64_t, std::int64_t>> TargetRows(const std::string& path) {
    // ReadFeedRows returns TimeInfo as `seq`, which is the source IndexId here. It also returns no
    // rows for a file it cannot open, so an empty list alone does not prove that a target exists.
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    for (const FeedRow& r : ReadFeedRows(path)) rows.emplace_back(r.index_id, r.seq);
    return rows;
  }

  CppSQLite3DB db_;
  std::string source_path_;
};

TEST_F(StoreSplitTest, ByIndexCopiesTheRangeNumberedFromOne) {
  AddRows(30);
  // The mode is left at its default, which selects by index.
  SplitRequest request;
  request.start_index = 10;
  request.end_index = 20;
  request.target = (home_ / "split.qnl").string();
  const SplitResult result = SplitStoreFile(db_, request);
  ASSERT_TRUE(result) << result.detail;
  // Both ends belong to the range: 10 to 20 is 11 rows, the first copied as (1, 10) and the last
  // as (11, 20).
  EXPECT_EQ(result.rows, 11);
  const auto rows = TargetRows(request.target);
  ASSERT_EQ(rows.size(), 11u);
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(rows[i], (std::pair<std::int64_t, std::int64_t>(i + 1, 10 + i)));
  // The target holds the one table, created with the separator text of every split file.
  CppSQLite3DB target;
  ASSERT_TRUE(target.Open(request.target, true));
  auto q = target.ExecQuery("select group_concat(name) from sqlite_master where type='table'");
  // SQLite adds sqlite_sequence by itself for a table with AUTOINCREMENT, so the split created
  // just one table.
  EXPECT_EQ(q.GetFieldText(0), "Tracelens,sqlite_sequence");
  auto sql = target.ExecQuery("select sql from sqlite_master where name='Tracelens'");
  EXPECT_NE(sql.GetFieldText(0).find("AUTOINCREMENT,\t\t\t\t\t\t TRaceId INTEGER,"),
            std::string::npos);
}

// A store opened for viewing is read-only; the file split out of it is still written.
TEST_F(StoreSplitTest, PlayedStoreSplitsIntoAWritableTarget) {
  AddRows(30);
  // The rows need a writable connection, so they are added first and the same file is then opened
  // again for playback.
  db_.Close();
  ASSERT_TRUE(db_.OpenForPlayback(source_path_)) << db_.LastError().ErrorMessage();
  SplitRequest request;
  request.start_index = 5;
  request.end_index = 7;
  request.target = (home_ / "from played.qnl").string();
  const SplitResult result = SplitStoreFile(db_, request);
  ASSERT_TRUE(result) << result.detail;
  EXPECT_EQ(TargetRows(request.target),
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 5}, {2, 6}, {3, 7}}));
  EXPECT_EQ(db_.GetRowCount("Tracelens"), 30);
}

struct TimeCase {
  const char* name;
  std::uint32_t start_date;
  int start_hour, start_minute;
  std::uint32_t end_date;
  int end_hour, end_minute;
  std::vector<std::int64_t> rows;  // source IndexIds selected
};

TEST_F(StoreSplitTest, ByTimeSelectsExactlyTheRowsBetweenTheEnds) {
  AddStampedRows();
  // The noon cases take the rows at 11:59:59, 12:30 and 13:15 apart, where a 12-hour reading of
  // the clock would go wrong. Across midnight the row at 00:10 has a smaller time than the start
  // at 23:00, so it is found only if the date is compared before the time. A range without rows is
  // a success with an empty target.
  const TimeCase cases[] = {
      {"morning before noon", kDay, 7, 0, kDay, 9, 0, {1, 2}},
      {"across noon", kDay, 11, 0, kDay, 13, 30, {3, 4, 5}},
      {"the noon hour alone", kDay, 12, 0, kDay, 12, 59, {4}},
      {"across midnight", kDay, 23, 0, kNextDay, 1, 0, {6, 7}},
      {"the whole capture", kDay, 0, 0, kNextDay, 23, 59, {1, 2, 3, 4, 5, 6, 7}},
      {"an hour without rows", kDay, 14, 0, kDay, 15, 0, {}},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SplitRequest request =
        ByTime(c.start_date, c.start_hour, c.start_minute, c.end_date, c.end_hour, c.end_minute);
    const SplitResult result = SplitStoreFile(db_, request);
    ASSERT_TRUE(result) << result.detail;
    std::vector<std::int64_t> selected;
    for (const auto& [index_id, source_id] : TargetRows(request.target))
      selected.push_back(source_id);
    EXPECT_EQ(selected, c.rows);
  }
}

TEST_F(StoreSplitTest, RangeGivesTheCountAndTheFirstAndLastStamps) {
  // An empty store has a count of 0 and no first stamp, so a caller must test `first` and `last`
  // before using them.
  EXPECT_EQ(ReadSplitRange(db_).row_count, 0);
  EXPECT_FALSE(ReadSplitRange(db_).first);
  AddStampedRows();
  const SplitRange range = ReadSplitRange(db_);
  EXPECT_EQ(range.row_count, 7);
  ASSERT_TRUE(range.first && range.last);
  EXPECT_EQ(range.first->PCDate, kDay);
  // The hour starts at bit 28 and the minute at bit 20: 7 << 28 is 0x70000000, and 10 << 20 is the
  // 0x00A00000 expected below.
  EXPECT_EQ(range.first->PCTime, 0x70000000u);  // 07:00:00.000
  EXPECT_EQ(range.last->PCDate, kNextDay);
  EXPECT_EQ(range.last->PCTime, 0x00A00000u);  // 00:10:00.000
}

TEST_F(StoreSplitTest, RefusesBadRequestsWithTheirTexts) {
  AddRows(10);
  struct Case {
    const char* name;
    int start, end;
    std::string target;
    const char* message;
  };
  const std::string target = (home_ / "split.qnl").string();
  // The store has ten rows, so 1 and 10 are the outermost valid indexes, and 0 and 11 are each one
  // step outside.
  const Case cases[] = {
      {"start after end", 8, 3, target, "end index is greater than start index"},
      {"end beyond the rows", 1, 11, target, "the index is out of range"},
      {"start below one", 0, 5, target, "the index is out of range"},
      {"no target", 1, 5, "", "target file is empty"},
      {"the open store itself", 1, 5, source_path_, "the target file is the open log store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SplitRequest request;
    request.start_index = c.start;
    request.end_index = c.end;
    request.target = c.target;
    const SplitResult result = SplitStoreFile(db_, request);
    EXPECT_EQ(SplitMessage(result), c.message);
    EXPECT_FALSE(fs::exists(target));
  }
  EXPECT_EQ(db_.GetRowCount("Tracelens"), 10) << "the source is untouched";
}

TEST_F(StoreSplitTest, KeepsTheStoresOpenTransaction) {
  AddRows(5);
  ASSERT_TRUE(db_.BeginTransaction());
  // Row 6 exists only inside the open transaction. Finding it in the target shows that the split
  // reads through the store's own connection, and the depth of 1 that it neither commits nor rolls
  // back.
  db_.ExecDML("insert into Tracelens(IndexId, TimeInfo) values(6, 6)");
  SplitRequest request;
  request.start_index = 1;
  request.end_index = 6;
  request.target = (home_ / "split.qnl").string();
  ASSERT_TRUE(SplitStoreFile(db_, request));
  EXPECT_EQ(ReadFeedRows(request.target).size(), 6u);
  EXPECT_EQ(db_.TransactionDepth(), 1);
}

TEST_F(StoreSplitTest, FailureLeavesNoTarget) {
  AddRows(5);
  SplitRequest request;
  request.start_index = 1;
  request.end_index = 5;
  // The split does not create missing folders; it fails at creating the target.
  request.target = (home_ / "no such folder" / "split.qnl").string();
  const SplitResult result = SplitStoreFile(db_, request);
  EXPECT_EQ(result.status, SplitStatus::kCreateFailed);
  EXPECT_FALSE(fs::exists(request.target));
}

// A split that fails midway (here: cancelled) leaves the file its target names as it was, and
// nothing beside it.
TEST_F(StoreSplitTest, FailedSplitLeavesTheTargetAsItWas) {
  AddRows(5);
  const fs::path folder = home_ / "splits";
  fs::create_directories(folder);
  WriteFile(folder / "split.qnl", "the user's earlier split");
  SplitRequest request;
  request.start_index = 1;
  request.end_index = 5;
  request.target = (folder / "split.qnl").string();
  // The flag is set before the call, so the split stops at its first look at it. The empty braces
  // pass no progress callback.
  const std::atomic<bool> cancel{true};
  EXPECT_EQ(SplitMessage(SplitStoreFile(db_, request, {}, &cancel)), "split cancelled");
  EXPECT_EQ(ReadFile(folder / "split.qnl"), "the user's earlier split");
  // A leftover temporary file beside the target would show up in this list.
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"split.qnl"});
}

// 50,000 rows by default (the sanitiser build); QN_STORELIFE_ROWS=1000000 for the full size.
int LargeRows() {
  const char* rows = std::getenv("QN_STORELIFE_ROWS");
  return rows ? std::atoi(rows) : 50000;
}

TEST_F(StoreSplitTest, LargeStoreSplitsWithProgressAndMatchesACount) {
  const int n = LargeRows();
  AddRows(n);
  SplitRequest request;
  // Leaving out the first and the last row makes new and old numbers differ: with 50,000 rows the
  // split copies 49,998, numbered 1 to 49,998.
  request.start_index = 2;
  request.end_index = n - 1;
  request.target = (home_ / "split.qnl").string();
  std::vector<int> progress;
  const SplitResult result = SplitStoreFile(db_, request, [&](int p) { progress.push_back(p); });
  ASSERT_TRUE(result) << result.detail;
  CppSQLite3DB target;
  ASSERT_TRUE(target.Open(request.target, true));
  const int direct = db_.ExecScalar("select count(*) from Tracelens where IndexId between 2 and " +
                                    std::to_string(n - 1));
  EXPECT_EQ(target.ExecScalar("select count(*) from Tracelens"), direct);
  EXPECT_EQ(result.rows, direct);
  EXPECT_EQ(target.ExecScalar("select max(IndexId) from Tracelens"), n - 2);
  ASSERT_FALSE(progress.empty());
  // A position may come twice but must never go back, and the last one must be 100.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);
}

}  // namespace
}  // namespace qn::testing
