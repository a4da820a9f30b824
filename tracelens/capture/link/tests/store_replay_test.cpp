#include "tracelens/capture/link/store_replay.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <set>

#include "platform/byte_reader.h"
#include "platform/tests/test_support.h"

namespace qn {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 10000ms;

// The most virtual-machine steps one statement run took on a connection opened while
// TraceVmSteps is an automatic extension: a measure of the rows it went through.
std::atomic<int> most_vm_steps{0};

int NoteVmSteps(unsigned, void*, void* statement, void*) {
  const int steps =
      sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 1);
  int seen = most_vm_steps.load();
  while (steps > seen && !most_vm_steps.compare_exchange_weak(seen, steps)) {
  }
  return 0;
}

int TraceVmSteps(sqlite3* db, const char**, const sqlite3_api_routines*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, NoteVmSteps, nullptr);
  return SQLITE_OK;
}

// The connection last opened while KeepHandle is an automatic extension.
std::atomic<sqlite3*> kept_handle{nullptr};

int KeepHandle(sqlite3* db, const char**, const sqlite3_api_routines*) {
  kept_handle = db;
  return SQLITE_OK;
}

struct Row {
  std::int64_t index_id;
  int record_class;
  int trace_id;
  std::size_t payload_size;
};

class StoreReplayTest : public ::testing::Test {
 protected:
  // A store file with the rows given (the Tracelens table as the store writes it).
  std::string MakeStore(const std::string& name, const std::vector<Row>& rows) {
    const std::string path = (dir_ / name).string();
    CppSQLite3DB db;
    EXPECT_TRUE(db.Open(path, true));
    db.ExecDML(
        "create table Tracelens(IndexId INTEGER PRIMARY KEY, TRaceId INTEGER, ClassId INTEGER, "
        "SqeNum INTEGER, TimeInfo INTEGER, LogLev INTEGER, SrcId INTEGER, DstId INTEGER, "
        "PCDate INTEGER, PCTime INTEGER, Content varchar(256), Payload Blob);");
    db.BeginTransaction();
    CppSQLite3Statement insert = db.Compile(
        "insert into Tracelens(IndexId, TRaceId, ClassId, PCDate, PCTime, Payload) "
        "values(?1, ?2, ?3, ?4, ?5, ?6);");
    for (const Row& row : rows) {
      insert.BindInt(1, row.index_id);
      insert.BindInt(2, row.record_class);
      insert.BindInt(3, row.trace_id);
      insert.BindInt(4, 2021 << 16 | 3 << 8 | 5);
      insert.BindInt(5, row.index_id);
      const Bytes payload(row.payload_size, 0x33);
      if (payload.empty())
        insert.BindNull(6);
      else
        insert.BindBlob(6, payload);
      EXPECT_EQ(insert.ExecDML(), 1);
    }
    db.CommitTransaction();
    db.Close();
    return path;
  }

  // Pops every dispatched record; returns the IndexIds.
  static std::vector<std::uint32_t> DispatchedIds(MsgQueue& queue) {
    std::vector<std::uint32_t> ids;
    std::vector<std::uint8_t> buffer(8192);
    while (const std::size_t length = queue.Pop(buffer)) {
      std::uint32_t id = 0;
      ByteReader(buffer.data(), length).ReadU32(id);
      ids.push_back(id);
    }
    return ids;
  }

  testing::TempDir temp_;
  const fs::path dir_ = temp_.Path();
  CppSQLite3DB db_;
  MsgQueue queue_;
};

TEST_F(StoreReplayTest, ReplaysAirAndMeasurementRowsWhateverTheirIds) {
  const std::string path = MakeStore("gaps.qnl", {{1, 5, 0x50001, 12},
                                                  {2, 1, 0xFFFFFFF, 8},
                                                  {7, 9, 0x80001, 28},
                                                  {100000, 5, 0x50000, 30},
                                                  {100001, 7, 0x60009, 8},
                                                  {250000, 5, 0x50002, 9},
                                                  {250001, 5, 0x50001, 0},
                                                  {900000, 4, 0x40101, 16},
                                                  {900001, 9, 0x80001, 28},
                                                  {INT64_MAX - 1, 1, 0x10001, 8},
                                                  {INT64_MAX, 5, 0x50001, 12}});
  CStoreReplay replay(&db_);
  replay.SetDispatchQueue(&queue_);
  ASSERT_TRUE(replay.Open(path));
  ASSERT_TRUE(replay.WaitFinished(kWait));
  // The record's IndexId holds the key's low 32 bits.
  EXPECT_EQ(DispatchedIds(queue_),
            (std::vector<std::uint32_t>{1, 7, 100000, 250000, 900001, 0xFFFFFFFF}));
  EXPECT_EQ(replay.RowsDispatched(), 6u);
}

TEST_F(StoreReplayTest, RebuildsTheRecordFromTheRow) {
  const std::string path = MakeStore("one.qnl", {{42, 5, 0x50001, 3}});
  CStoreReplay replay(&db_);
  replay.SetDispatchQueue(&queue_);
  ASSERT_TRUE(replay.Open(path));
  ASSERT_TRUE(replay.WaitFinished(kWait));
  std::vector<std::uint8_t> buffer(8192);
  const std::size_t length = queue_.Pop(buffer);
  // IndexId, Length, the row's PCDate (2021-03-05) and PCTime (42 in these files), the
  // device message.
  const Bytes expected = {42,   0,    0,    0,    19, 0, 0, 0, 5,    3,    0xE5, 7,
                          42,   0,    0,    0,    0,  0, 0, 0, 13,   0,    0,    0,
                          0x15, 0x00, 0x50, 0x00, 0,  0, 0, 0, 0x33, 0x33, 0x33};
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + length), expected);
}

TEST_F(StoreReplayTest, RowsAboveTheRowCountAndManyPagesAreAllReplayed) {
  std::vector<Row> rows;
  for (std::int64_t i = 0; i < 2500; ++i) rows.push_back({10 + i * 3, 5, 0x50001, 4});
  const std::string path = MakeStore("pages.qnl", rows);
  CStoreReplay replay(&db_);
  replay.SetDispatchQueue(&queue_);
  ASSERT_TRUE(replay.Open(path));
  ASSERT_TRUE(replay.WaitFinished(kWait));
  const auto ids = DispatchedIds(queue_);
  ASSERT_EQ(ids.size(), rows.size());
  EXPECT_EQ(std::set<std::uint32_t>(ids.begin(), ids.end()).size(), rows.size());
  EXPECT_EQ(ids.back(), 10u + 2499u * 3u);
}

TEST_F(StoreReplayTest, OversizedPayloadIsSkippedAndCounted) {
  // 4079 = 4111 - 16 - 16: the largest payload the live store keeps.
  const std::string path = MakeStore("big.qnl", {{1, 5, 0x50001, 4080}, {2, 5, 0x50001, 4079}});
  CStoreReplay replay(&db_);
  replay.SetDispatchQueue(&queue_);
  ASSERT_TRUE(replay.Open(path));
  ASSERT_TRUE(replay.WaitFinished(kWait));
  EXPECT_EQ(DispatchedIds(queue_), std::vector<std::uint32_t>{2});
  EXPECT_EQ(replay.RowsSkippedTooLong(), 1u);
}

TEST_F(StoreReplayTest, OpeningAnotherFileStopsTheRunningReplay) {
  std::vector<Row> first_rows;
  for (std::int64_t i = 1; i <= 50; ++i) first_rows.push_back({i, 5, 0x50001, 4});
  const std::string first = MakeStore("first.qnl", first_rows);
  const std::string second = MakeStore("second.qnl", {{1000, 9, 0x80001, 28}});
  MsgQueue small({4, 16384, 1 << 20});  // the first replay blocks on it
  CStoreReplay replay(&db_);
  replay.SetDispatchQueue(&small);
  ASSERT_TRUE(replay.Open(first));
  ASSERT_TRUE(replay.Open(second));  // stops and joins the blocked worker first
  small.Clear();                     // what the first replay got in before it stopped
  ASSERT_TRUE(replay.WaitFinished(kWait));
  EXPECT_EQ(DispatchedIds(small), std::vector<std::uint32_t>{1000});
}

// A replay over many rows of other classes and few replayed ones: every statement it runs
// covers a few thousand rows at most, so the list paging the same connection takes the lock
// between them instead of waiting behind a scan of the whole table.
TEST_F(StoreReplayTest, SparseRowsAreReadInStepsOfAFewThousandRows) {
  std::vector<Row> rows = {{1, 5, 0x50001, 4}, {123457, 9, 0x80001, 28}, {200003, 5, 0x50000, 4}};
  const std::string path = MakeStore("sparse.qnl", rows);
  {
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(path, true));
    ASSERT_EQ(db.ExecDML("with recursive n(i) as (select 2 union all select i + 1 from n "
                         "where i < 200001) insert into Tracelens(IndexId, TRaceId, ClassId, "
                         "Payload) select i, 1, 7, x'0102' from n where i <> 123457;"),
              199999);
  }
  most_vm_steps = 0;
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(TraceVmSteps));
  CStoreReplay replay(&db_);
  replay.SetDispatchQueue(&queue_);
  ASSERT_TRUE(replay.Open(path));
  ASSERT_TRUE(replay.WaitFinished(kWait));
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(TraceVmSteps));
  EXPECT_EQ(DispatchedIds(queue_), (std::vector<std::uint32_t>{1, 123457, 200003}));
  // About nine steps per row: one statement over the whole table took 800,000.
  EXPECT_LT(most_vm_steps.load(), 20 * static_cast<int>(kReplayStepRows));
}

TEST_F(StoreReplayTest, TheReplayLeavesNoPagesOfTheFileInTheConnectionsCache) {
  const std::string path = MakeStore("long.qnl", {{1, 5, 0x50001, 4}});
  {
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(path, true));
    ASSERT_EQ(db.ExecDML("with recursive n(i) as (select 2 union all select i + 1 from n "
                         "where i < 40001) insert into Tracelens(IndexId, TRaceId, ClassId, "
                         "Payload) select i, 1, 7, randomblob(100) from n;"),
              40000);  // about 5 MB, more than the 2 MB SQLite caches by default
  }
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(KeepHandle));
  CStoreReplay replay(&db_);
  replay.SetDispatchQueue(&queue_);
  ASSERT_TRUE(replay.Open(path));
  sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(KeepHandle));
  ASSERT_TRUE(replay.WaitFinished(kWait));
  EXPECT_EQ(DispatchedIds(queue_), (std::vector<std::uint32_t>{1}));
  int cached = -1, highwater = 0;
  DbLock lock(db_);
  ASSERT_EQ(sqlite3_db_status(kept_handle, SQLITE_DBSTATUS_CACHE_USED, &cached, &highwater, 0),
            SQLITE_OK);
  EXPECT_LT(cached, 256 * 1024);
}

TEST_F(StoreReplayTest, FileWithoutTheTableIsRefused) {
  const std::string path = (dir_ / "empty.qnl").string();
  CStoreReplay replay(&db_);
  replay.SetDispatchQueue(&queue_);
  EXPECT_FALSE(replay.Open(path));
}

}  // namespace
}  // namespace qn
