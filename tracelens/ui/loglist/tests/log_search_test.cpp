#include "tracelens/ui/loglist/log_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "tracelens/ui/loglist/tests/loglist_fixture.h"

namespace qn {
namespace {

using test::LogListStore;

// Rows 1..12 with these contents; TRaceId 4, ClassId = IndexId % 7, LogLev 1, SrcId 2, DstId 3.
const char* const kContents[] = {
    "attach request",  // 1
    "it's done",       // 2
    "100% load",       // 3
    "100 percent",     // 4
    "cell_id=5",       // 5
    "cellXid=6",       // 6
    "ATTACH accept",   // 7
    "path c:\\tmp",    // 8
    "x') OR 1=1 --",   // 9
    "plain",           // 10
    "it''s doubled",   // 11
    "attach complete"  // 12
};

void FillContents(LogListStore& store) {
  store.AddRows(1, 12);
  CppSQLite3Statement set =
      store.db.Compile("update Tracelens set Content = ?2 where IndexId = ?1");
  for (int i = 0; i < 12; ++i) {
    set.BindInt(1, i + 1);
    set.BindText(2, kContents[i]);
    set.ExecDML();
  }
}

std::vector<std::int64_t> Keys(CppSQLite3DB& db, const std::string& table, const char* column) {
  std::vector<std::int64_t> keys;
  for (CppSQLite3Query q =
           db.ExecQuery(std::string("select ") + column + " from " + table + " order by Id");
       !q.IsEof(); q.NextRow()) {
    keys.push_back(q.GetFieldInt64(0));
  }
  return keys;
}

TEST(LogFind, WordsMatchAsPlainTextInBothDirectionsWithWrap) {
  LogListStore store;
  FillContents(store);
  struct Case {
    std::vector<std::string> words;
    std::int64_t from;
    FindDirection direction;
    bool wrap;
    std::optional<std::int64_t> found;
  };
  using D = FindDirection;
  const Case cases[] = {
      {{"attach"}, 0, D::kDown, false, 1},
      {{"attach"}, 1, D::kDown, false, 7},  // case of ASCII letters ignored
      {{"attach"}, 12, D::kDown, false, std::nullopt},
      {{"attach"}, 12, D::kDown, true, 1},
      {{"attach"}, 7, D::kUp, false, 1},
      {{"attach"}, 1, D::kUp, false, std::nullopt},
      {{"attach"}, 1, D::kUp, true, 12},
      {{"it's"}, 0, D::kDown, false, 2},
      {{"it''s"}, 0, D::kDown, false, 11},
      {{"100%"}, 0, D::kDown, false, 3},
      {{"100%"}, 3, D::kDown, false, std::nullopt},  // '%' is not a wildcard
      {{"cell_id"}, 0, D::kDown, false, 5},
      {{"cell_id"}, 5, D::kDown, false, std::nullopt},  // nor is '_'
      {{"c:\\tmp"}, 0, D::kDown, false, 8},
      {{"x') OR 1=1 --"}, 0, D::kDown, false, 9},
      {{"' OR 1=1 --"}, 9, D::kDown, true, std::nullopt},
      {{"plain", "percent"}, 0, D::kDown, false, 4},
      {{"plain", "percent"}, 4, D::kDown, false, 10},
      {{}, 0, D::kDown, true, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindKey(store.db, ListTable::Main(), c.words, c.from, c.direction, c.wrap), c.found)
        << (c.words.empty() ? "" : c.words[0]) << " from " << c.from;
  }
}

TEST(LogFilter, ConditionIsBuiltFromBoundValues) {
  FilterSpec spec;
  spec.words = {"a%b"};
  spec.record_classes = {1, 2};
  spec.layer_modules = {7};
  const FilterSql sql = BuildFilterSql(spec, 3);
  EXPECT_EQ(sql.condition,
            "(Content LIKE ?3 ESCAPE '\\') AND TRaceId IN (?4,?5) AND (SrcId IN (?6) OR DstId IN "
            "(?7))");
  EXPECT_EQ(sql.texts, std::vector<std::string>{"%a\\%b%"});
  EXPECT_EQ(sql.ints, (std::vector<std::int64_t>{1, 2, 7, 7}));
  EXPECT_EQ(BuildFilterSql(FilterSpec{}, 3).condition, "1");
}

TEST(LogFilter, CopiesMatchingRowsFollowsGrowthAndFiltersAFilter) {
  LogListStore store;
  FillContents(store);
  std::atomic<bool> cancel{false};
  FilterSpec words;
  words.words = {"attach", "100"};
  FilterCopier first(store.db, ListTable::Main(), words);
  ASSERT_EQ(first.Copy(cancel), CopyStatus::kCopied) << first.Error();
  EXPECT_EQ(Keys(store.db, first.TableName(), "IndexId"),
            (std::vector<std::int64_t>{1, 3, 4, 7, 12}));
  EXPECT_EQ(Keys(store.db, first.TableName(), "Id"), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));

  // The source grows: the next copy takes only the new rows.
  store.AddRows(13, 20);  // contents "row 13".."row 20"
  store.db.ExecDML("update Tracelens set Content = 'attach again' where IndexId = 20");
  ASSERT_EQ(first.Copy(cancel), CopyStatus::kCopied);
  EXPECT_EQ(Keys(store.db, first.TableName(), "IndexId"),
            (std::vector<std::int64_t>{1, 3, 4, 7, 12, 20}));
  EXPECT_EQ(first.LastSourceKey(), 20);

  // A filter of the filter walks its source by Id; ClassId = IndexId % 7.
  FilterSpec by_trace;
  by_trace.trace_ids = {0, 5};  // IndexId 7 and 12
  FilterCopier second(store.db, first.Table(), by_trace);
  EXPECT_NE(second.TableName(), first.TableName());
  ASSERT_EQ(second.Copy(cancel), CopyStatus::kCopied) << second.Error();
  EXPECT_EQ(Keys(store.db, second.TableName(), "IndexId"), (std::vector<std::int64_t>{7, 12}));

  RowPager pager(store.db, second.Table());
  ASSERT_TRUE(pager.Open());
  EXPECT_FALSE(pager.HasGaps());
  EXPECT_EQ(pager.RowAt(1)->Row.Content, "attach complete");
}

TEST(LogFilter, CancelledFirstCopyLeavesNoTableAndALaterFailureKeepsItsPlace) {
  LogListStore store;
  store.AddRows(1, 3 * FilterCopier::kPageRows);
  FilterSpec spec;
  spec.words = {"row 1"};
  FilterCopier copier(store.db, ListTable::Main(), spec);
  std::atomic<bool> cancel{false};
  int chunks = 0;
  EXPECT_EQ(copier.Copy(cancel,
                        [&](std::int64_t, std::int64_t) {
                          if (++chunks == 2) cancel = true;
                        }),
            CopyStatus::kCancelled);
  EXPECT_EQ(chunks, 2);
  EXPECT_FALSE(store.db.TempTableExists(copier.TableName()));

  cancel = false;
  ASSERT_EQ(copier.Copy(cancel), CopyStatus::kCopied) << copier.Error();
  EXPECT_TRUE(store.db.TempTableExists(copier.TableName()));
  const int copied = store.db.GetRowCount(copier.TableName());
  EXPECT_GT(copied, 0);

  store.AddRows(3 * FilterCopier::kPageRows + 1, 3 * FilterCopier::kPageRows + 10);
  store.db.ExecDML("alter table Tracelens rename to Gone");
  const std::int64_t copied_to = copier.LastSourceKey();
  EXPECT_EQ(copier.Copy(cancel), CopyStatus::kFailed);
  EXPECT_NE(copier.Error().find("Tracelens"), std::string::npos) << copier.Error();
  EXPECT_EQ(copier.LastSourceKey(), copied_to);
  EXPECT_EQ(store.db.GetRowCount(copier.TableName()), copied);
}

// Words no row holds, many of them: one page of rows then runs for a long while.
FilterSpec SlowSpec() {
  FilterSpec spec;
  for (int i = 0; i < 300; ++i) spec.words.push_back("absent word " + std::to_string(i));
  return spec;
}

TEST(LogFilter, CancelInterruptsTheRunningChunkAndLeavesNoTable) {
  LogListStore store;
  store.AddRows(1, FilterCopier::kPageRows);
  FilterCopier copier(store.db, ListTable::Main(), SlowSpec());
  std::atomic<bool> cancel{false};
  int chunks_done = 0;
  CopyStatus status = CopyStatus::kCopied;
  std::atomic<bool> finished{false};
  std::thread copy([&] {
    status = copier.Copy(cancel, [&](std::int64_t, std::int64_t) { ++chunks_done; });
    finished = true;
  });
  while (!copier.InChunk()) std::this_thread::yield();
  cancel = true;
  // An interrupt that lands before the chunk's statement takes its first step finds nothing
  // running (a loaded machine can hold the copy thread there); the statement itself runs for
  // seconds, so repeating the interrupt until the copy returns stops it inside the chunk.
  while (!finished) {
    copier.Interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  copy.join();
  EXPECT_EQ(status, CopyStatus::kCancelled);
  EXPECT_EQ(chunks_done, 0);  // the one chunk was stopped, not finished
  EXPECT_FALSE(store.db.TempTableExists(copier.TableName()));
  // The connection serves the next statement as usual.
  EXPECT_EQ(store.db.GetRowCount("Tracelens"), FilterCopier::kPageRows);
  copier.Interrupt();  // between copies: nothing to stop
  EXPECT_EQ(store.db.GetRowCount("Tracelens"), FilterCopier::kPageRows);
}

TEST(LogFind, ANoMatchSearchWithWrapReadsEachPageOnceAndCanBeInterrupted) {
  LogListStore store;
  store.AddRows(1, 3 * KeyFinder::kPageRows);
  std::atomic<bool> cancel{false};
  std::vector<int> percents;
  KeyFinder whole(store.db, ListTable::Main(), {"no such text"}, KeyFinder::kPageRows + 5,
                  FindDirection::kDown, true);
  const FindResult none = whole.Run(cancel, [&](int percent) { percents.push_back(percent); });
  EXPECT_EQ(none.status, CopyStatus::kCopied);
  EXPECT_FALSE(none.key);
  // Two pages from the start row to the end (19,995 rows), two from the first row back to it
  // (10,005 rows): each row read once.
  EXPECT_EQ(percents.size(), 4u);
  EXPECT_EQ(percents.back(), 100);

  std::vector<std::string> slow;  // many words no row holds: one page takes a long while
  for (int i = 0; i < 300; ++i) slow.push_back("absent word " + std::to_string(i));
  KeyFinder finder(store.db, ListTable::Main(), slow, 0, FindDirection::kDown, false);
  percents.clear();
  FindResult result;
  std::atomic<bool> finished{false};
  std::thread search([&] {
    result = finder.Run(cancel, [&](int percent) { percents.push_back(percent); });
    finished = true;
  });
  while (!finder.InPage()) std::this_thread::yield();
  cancel = true;
  while (!finished) {  // an interrupt before the page's first step finds nothing to stop
    finder.Interrupt();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  search.join();
  EXPECT_EQ(result.status, CopyStatus::kCancelled);
  EXPECT_TRUE(percents.empty());  // the first page was stopped, not finished
  EXPECT_EQ(store.db.GetRowCount("Tracelens"), 3 * KeyFinder::kPageRows);
}

TEST(LogKeys, KeysBeyondThirtyTwoBitsAreShownFoundAndFilteredByTheirRows) {
  LogListStore store;
  store.AddRows(1, 3);
  store.AddRows(2147483648LL, 2147483649LL);
  store.AddRows(INT64_MAX - 1, INT64_MAX);
  store.db.ExecDML("update Tracelens set Payload = x'0102' || IndexId");
  const std::vector<std::int64_t> keys{1,        2, 3, 2147483648LL, 2147483649LL, INT64_MAX - 1,
                                       INT64_MAX};
  RowPager pager(store.db, ListTable::Main());
  ASSERT_TRUE(pager.Open()) << pager.Error();
  ASSERT_NE(pager.RowAt(0), nullptr);  // the first page shows the keys skipping
  ASSERT_TRUE(pager.HasGaps());
  ASSERT_TRUE(test::CountPagerRows(pager));
  ASSERT_EQ(pager.RowCount(), 7);
  for (std::int64_t position = 0; position < 7; ++position) {
    const ListRow* row = pager.RowAt(position);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Row.IndexId, keys[position]);
    EXPECT_EQ(row->Row.Content, test::FixtureContent(keys[position]));
    // The row's own payload, not the one of the row its key would be cut to.
    std::vector<std::uint8_t> head;
    ASSERT_TRUE(ReadPayloadHead(store.db, row->Row.IndexId, 32, head));
    const std::string digits = std::to_string(keys[position]);
    EXPECT_EQ(std::string(head.begin() + 2, head.end()), digits);
  }
  EXPECT_EQ(FindKey(store.db, ListTable::Main(), {"row 9223372036854775807"}, 3,
                    FindDirection::kDown, false),
            INT64_MAX);
  EXPECT_EQ(FindKey(store.db, ListTable::Main(), {"row 2"}, INT64_MAX, FindDirection::kUp, false),
            2147483649LL);

  // The filter walks the rows, not the 9.2e18 keys between them: one page.
  FilterSpec spec;
  spec.words = {"row"};
  FilterCopier copier(store.db, ListTable::Main(), spec);
  std::atomic<bool> cancel{false};
  int pages = 0;
  ASSERT_EQ(copier.Copy(cancel,
                        [&](std::int64_t, std::int64_t) {
                          if (++pages > 3) cancel = true;  // a walk by key range never ends
                        }),
            CopyStatus::kCopied)
      << copier.Error();
  EXPECT_EQ(pages, 1);
  EXPECT_EQ(Keys(store.db, copier.TableName(), "IndexId"), keys);
  EXPECT_EQ(copier.LastSourceKey(), INT64_MAX);
  // A later copy after the largest key has nothing to do and ends.
  EXPECT_EQ(copier.Copy(cancel), CopyStatus::kCopied);
  EXPECT_EQ(store.db.GetRowCount(copier.TableName()), 7);
}

}  // namespace
}  // namespace qn
