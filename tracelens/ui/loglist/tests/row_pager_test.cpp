#include "tracelens/ui/loglist/row_pager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "tracelens/capture/core/tests/damaged_file.h"
#include "tracelens/capture/core/tests/unlocked_use_recorder.h"
#include "tracelens/ui/loglist/tests/loglist_fixture.h"

namespace qn {
namespace {

using test::FixtureContent;
using test::LogListStore;

TEST(RowPager, PositionsLandOnTheirRowsAcrossPageEdges) {
  LogListStore store;
  store.AddRows(1, 1000);
  RowPager pager(store.db, ListTable::Main(), 64, 4);
  ASSERT_TRUE(pager.Open()) << pager.Error();
  EXPECT_EQ(pager.RowCount(), 1000);
  EXPECT_FALSE(pager.HasGaps());
  struct Case {
    std::int64_t position;
    std::int64_t index_id;
  };
  for (const Case c : {Case{0, 1}, Case{63, 64}, Case{64, 65}, Case{500, 501}, Case{959, 960},
                       Case{960, 961}, Case{999, 1000}}) {
    const ListRow* row = pager.RowAt(c.position);
    ASSERT_NE(row, nullptr) << c.position;
    EXPECT_EQ(row->Key, c.index_id);
    EXPECT_EQ(row->Row.IndexId, c.index_id);
    EXPECT_EQ(row->Row.Content, FixtureContent(c.index_id));
    EXPECT_EQ(row->Row.TraceId, c.index_id % 7);
  }
  EXPECT_EQ(pager.RowAt(-1), nullptr);
  EXPECT_EQ(pager.RowAt(1000), nullptr);
  EXPECT_EQ(pager.PositionOfKey(1), 0);
  EXPECT_EQ(pager.PositionOfKey(1000), 999);
  EXPECT_EQ(pager.PositionOfKey(1001), std::nullopt);
  EXPECT_EQ(pager.PositionOfKey(0), std::nullopt);
}

// The page statement kept between reads is finalized under the connection's lock, on a reopen
// and when the pager goes, as the store's writer may be using the connection meanwhile.
TEST(RowPager, DropsItsPageStatementUnderTheLock) {
  if (!kLockChecks) GTEST_SKIP() << "the lock is checked in debug builds only";
  LogListStore store;
  store.AddRows(1, 100);
  store.db.SetShared(true);
  test::UnlockedUseRecorder recorder;
  {
    RowPager pager(store.db, ListTable::Main(), 10, 2);
    ASSERT_TRUE(pager.Open());
    ASSERT_NE(pager.RowAt(5), nullptr);
    ASSERT_TRUE(pager.Open());
    ASSERT_NE(pager.RowAt(5), nullptr);
  }
  EXPECT_EQ(recorder.Uses(), std::vector<std::string>{});
}

TEST(RowPager, KeepsAFewPagesAndReadsEachPageOnceWhileCached) {
  LogListStore store;
  store.AddRows(1, 2000);
  RowPager pager(store.db, ListTable::Main(), 50, 3);
  ASSERT_TRUE(pager.Open());
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    const std::int64_t position = random() % 2000;
    ASSERT_EQ(pager.RowAt(position)->Key, position + 1);
    EXPECT_LE(pager.CachedPages(), 3u);
  }
  const std::uint64_t reads = pager.PageReads();
  for (std::int64_t position = 100; position < 150; ++position) pager.RowAt(position);
  pager.RowAt(151);  // a second page
  for (std::int64_t position = 100; position < 150; ++position) pager.RowAt(position);
  EXPECT_LE(pager.PageReads(), reads + 2);
}

TEST(RowPager, KeysWithGapsAreReportedAndEveryRowShownOnce) {
  LogListStore store;
  store.AddRows(1, 300);
  store.db.ExecDML("delete from Tracelens where IndexId between 40 and 90 or IndexId = 1");
  store.AddRows(5000, 5010);  // 248 + 11 rows
  RowPager pager(store.db, ListTable::Main(), 16, 2);
  ASSERT_TRUE(pager.Open());
  EXPECT_TRUE(pager.HasGaps());  // the first key is not 1: the list counts on its worker
  EXPECT_TRUE(pager.CountPending());
  ASSERT_TRUE(test::CountPagerRows(pager));
  ASSERT_EQ(pager.RowCount(), 259);

  std::vector<std::int64_t> expected;
  for (std::int64_t i = 2; i <= 300; ++i) {
    if (i < 40 || i > 90) expected.push_back(i);
  }
  for (std::int64_t i = 5000; i <= 5010; ++i) expected.push_back(i);
  // Backwards first (jumps without any known page), then forwards.
  for (std::int64_t p = 258; p >= 0; p -= 37) {
    ASSERT_NE(pager.RowAt(p), nullptr) << p;
    EXPECT_EQ(pager.RowAt(p)->Key, expected[static_cast<std::size_t>(p)]) << p;
  }
  for (std::int64_t p = 0; p < 259; ++p) {
    ASSERT_NE(pager.RowAt(p), nullptr) << p;
    EXPECT_EQ(pager.RowAt(p)->Key, expected[static_cast<std::size_t>(p)]) << p;
  }
  EXPECT_EQ(pager.RowAt(259), nullptr);
  EXPECT_EQ(pager.PositionOfKey(91), 38);
  EXPECT_EQ(pager.PositionOfKey(5010), 258);
  EXPECT_EQ(pager.PositionOfKey(50), std::nullopt);
}

TEST(RowPager, FollowsRowsAppendedByAWriter) {
  LogListStore store;
  store.AddRows(1, 10);
  RowPager pager(store.db, ListTable::Main(), 64, 4);
  ASSERT_TRUE(pager.Open());
  ASSERT_EQ(pager.RowAt(9)->Key, 10);  // the tail page, read while it held 10 rows
  EXPECT_FALSE(pager.PollRowCount());

  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (std::int64_t first = 11; first <= 500; first += 49) store.AddRows(first, first + 48);
    done = true;
  });
  std::int64_t seen = 10;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((!done || seen < 500) && std::chrono::steady_clock::now() < deadline) {
    if (pager.PollRowCount()) {
      seen = pager.RowCount();
      const ListRow* last = pager.RowAt(seen - 1);
      ASSERT_NE(last, nullptr);
      EXPECT_EQ(last->Key, seen);
      EXPECT_EQ(last->Row.Content, FixtureContent(seen));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer.join();
  pager.PollRowCount();
  ASSERT_EQ(pager.RowCount(), 500);
  for (std::int64_t p = 0; p < 500; ++p) ASSERT_EQ(pager.RowAt(p)->Key, p + 1) << p;
}

TEST(RowPager, IdTableShowsItsKeyAndTheStoredIndexId) {
  LogListStore store;
  store.AddRows(1, 100);
  store.db.ExecDML(
      "create table FilterTable7(Id INTEGER PRIMARY KEY AUTOINCREMENT, IndexId INTEGER, "
      "TRaceId INTEGER, ClassId INTEGER, SqeNum INTEGER, TimeInfo INTEGER, LogLev INTEGER, "
      "SrcId INTEGER, DstId INTEGER, PCDate INTEGER, PCTime INTEGER, Content varchar(256));"
      "insert into FilterTable7(IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, SrcId, "
      "DstId, PCDate, PCTime, Content) select IndexId, TRaceId, ClassId, SqeNum, TimeInfo, "
      "LogLev, SrcId, DstId, PCDate, PCTime, Content from Tracelens where IndexId % 10 = 3;");
  RowPager pager(store.db, ListTable::ById("FilterTable7"), 4, 2);
  ASSERT_TRUE(pager.Open()) << pager.Error();
  EXPECT_FALSE(pager.HasGaps());
  ASSERT_EQ(pager.RowCount(), 10);
  EXPECT_EQ(pager.RowAt(0)->Key, 1);
  EXPECT_EQ(pager.RowAt(0)->Row.IndexId, 3);
  EXPECT_EQ(pager.RowAt(9)->Key, 10);
  EXPECT_EQ(pager.RowAt(9)->Row.IndexId, 93);
  EXPECT_EQ(pager.RowAt(9)->Row.Content, FixtureContent(93));
}

TEST(RowPager, UnreadableTablesFailWithAReason) {
  LogListStore store;
  RowPager missing(store.db, ListTable::ById("FilterTable1"));
  EXPECT_FALSE(missing.Open());
  EXPECT_NE(missing.Error().find("FilterTable1"), std::string::npos);
  EXPECT_EQ(missing.RowAt(0), nullptr);

  RowPager empty(store.db, ListTable::Main());
  ASSERT_TRUE(empty.Open());
  EXPECT_EQ(empty.RowCount(), 0);
  EXPECT_FALSE(empty.HasGaps());
  EXPECT_EQ(empty.RowAt(0), nullptr);
}

TEST(RowPager, KeptPageQueryHoldsNoLockBetweenReadsAndFollowsAReopenedStore) {
  LogListStore store;
  store.AddRows(1, 200);
  RowPager pager(store.db, ListTable::Main(), 16);
  ASSERT_TRUE(pager.Open());
  ASSERT_NE(pager.RowAt(100), nullptr);
  // Another connection can take the file for writing at once: the page query has ended.
  CppSQLite3DB other;
  ASSERT_TRUE(other.Open(store.dir.Dir() + "list.qnl", false));
  other.SetBusyTimeout(0);
  EXPECT_EQ(other.ExecDML("BEGIN EXCLUSIVE; UPDATE Tracelens SET SqeNum = 0; COMMIT;"), 200)
      << other.LastError().ErrorMessage();
  other.Close();

  // The store is switched under the pager: a new Open reads the new file's rows.
  LogListStore second;
  second.AddRows(1, 30);
  second.db.ExecDML("UPDATE Tracelens SET Content = 'second ' || IndexId");
  second.db.Close();
  store.db.Close();
  ASSERT_TRUE(store.db.Open(second.dir.Dir() + "list.qnl", false));
  ASSERT_TRUE(pager.Open());
  EXPECT_EQ(pager.RowCount(), 30);
  ASSERT_NE(pager.RowAt(4), nullptr);
  EXPECT_EQ(pager.RowAt(4)->Row.Content, "second 5");
}

TEST(RowPager, APageTheStoreCannotReadIsAFailureWithItsReason) {
  LogListStore store;
  store.AddRows(1, 3000);
  store.db.Close();
  testing::DamageMiddlePage(store.dir.Dir() + "list.qnl");
  ASSERT_TRUE(store.db.Open(store.dir.Dir() + "list.qnl", true));
  RowPager pager(store.db, ListTable::Main(), 64, 4);
  ASSERT_TRUE(pager.Open()) << pager.Error();
  ASSERT_EQ(pager.RowCount(), 3000);  // the last key, read from the index's last page
  std::int64_t shown = 0;
  std::int64_t position = 0;
  for (; position < 3000; ++position) {
    const ListRow* row = pager.RowAt(position);
    if (!row) break;
    ASSERT_EQ(row->Row.Content, FixtureContent(position + 1));
    ++shown;
  }
  ASSERT_LT(shown, 3000);
  EXPECT_EQ(pager.Error(), "cannot read rows of Tracelens: database disk image is malformed");
  // The rows before the damage still read, and their read clears the failure.
  ASSERT_NE(pager.RowAt(0), nullptr);
  EXPECT_EQ(pager.Error(), "");
}


// Opening reads the first and last keys only: a file whose middle page cannot be walked (as
// COUNT(*) walks every page) still opens, counted by its last key, and shows its last rows.
TEST(RowPager, OpensWithoutCountingTheRows) {
  LogListStore store;
  store.AddRows(1, 3000);
  store.db.Close();
  {
    // The page type of the file's middle page (a leaf of Tracelens) made unreadable.
    const std::string path = store.dir.Dir() + "list.qnl";
    const std::uint64_t page = testing::DamageMiddlePage(path);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    char size[2] = {};
    file.seekg(16);
    file.read(size, 2);
    const std::uint64_t page_size =
        static_cast<unsigned char>(size[0]) << 8 | static_cast<unsigned char>(size[1]);
    file.seekp(static_cast<std::streamoff>((page - 1) * page_size));
    file.put('\xEE');
  }
  ASSERT_TRUE(store.db.Open(store.dir.Dir() + "list.qnl", true));
  RowPager pager(store.db, ListTable::Main(), 64, 4);
  ASSERT_TRUE(pager.Open()) << pager.Error();
  EXPECT_EQ(pager.RowCount(), 3000);
  EXPECT_FALSE(pager.HasGaps());
  ASSERT_NE(pager.RowAt(2999), nullptr);
  EXPECT_EQ(pager.RowAt(2999)->Row.Content, FixtureContent(3000));
}

// Keys that skip inside the table show on the first page read that holds the skip: the pager
// walks by key from then on, tells it once, and counts the rows when asked.
TEST(RowPager, AGapFoundByAPageReadSwitchesToTheWalkAndIsToldOnce) {
  LogListStore store;
  store.AddRows(1, 300);
  store.db.ExecDML("delete from Tracelens where IndexId = 150");
  RowPager pager(store.db, ListTable::Main(), 16, 4);
  ASSERT_TRUE(pager.Open());
  EXPECT_FALSE(pager.HasGaps());
  EXPECT_EQ(pager.RowCount(), 300);  // the last key, until the count
  ASSERT_NE(pager.RowAt(10), nullptr);
  EXPECT_EQ(pager.GapNotice(), "");  // a page without the skip

  ASSERT_NE(pager.RowAt(148), nullptr);  // its page holds keys 145..161 less 150
  EXPECT_TRUE(pager.HasGaps());
  EXPECT_TRUE(pager.CountPending());
  EXPECT_EQ(pager.TakeGapNotice(),
            "the row numbers of Tracelens skip values: the list reads its rows in key order and "
            "counts them again");
  EXPECT_EQ(pager.TakeGapNotice(), "");
  EXPECT_EQ(pager.RowAt(149)->Row.Content, FixtureContent(151));

  ASSERT_TRUE(test::CountPagerRows(pager));
  ASSERT_EQ(pager.RowCount(), 299);
  for (std::int64_t p = 0; p < 299; ++p) {
    ASSERT_NE(pager.RowAt(p), nullptr) << p;
    EXPECT_EQ(pager.RowAt(p)->Key, p < 149 ? p + 1 : p + 2) << p;
  }
  EXPECT_EQ(pager.RowAt(299), nullptr);
  // Rows appended later are counted from the last key counted on.
  store.AddRows(301, 310);
  EXPECT_TRUE(pager.PollRowCount());
  EXPECT_EQ(pager.RowCount(), 309);
  EXPECT_EQ(pager.RowAt(308)->Row.Content, FixtureContent(310));
  EXPECT_EQ(pager.TakeGapNotice(), "");
}

}  // namespace
}  // namespace qn
