#include "tracelens/capture/store/log_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jotline/jotline_test_hooks.h"
#include "platform/byte_writer.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/archive/capture_names.h"
#include "tracelens/capture/archive/folder_lock.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/core/tests/full_disk_vfs.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::uint32_t kSync = 0xEFFEA55A;  // 5A A5 FE EF read little-endian
constexpr std::uint32_t kPcDate = 2024u << 16 | 3u << 8 | 5u;
constexpr std::uint32_t kPcTime = 0xC1E0F0FA;  // 12:30:15.250: bit 31 set

Bytes Record(std::uint8_t record_class, std::uint32_t trace_id, std::uint16_t sqe,
             Bytes payload = {1, 2, 3}, std::uint32_t time_info = 0x1234) {
  return BuildDiagItem(
      BuildDeviceMessage({kSync, sqe, MakeTraceWord(record_class, trace_id), time_info}, payload),
      kPcDate, kPcTime);
}
Bytes Marker() { return Record(7, 150, 0xFFFF, {4, 0, 0, 0}, 0x0000FFFF); }

class RecordingHost : public StoreHost {
 public:
  void OnStoreRenewed() override { Count(renewed_); }
  void OnRefreshLogList() override { Count(refreshed_); }
  void OnStoreUnavailable(const std::string& path, const std::string& reason) override {
    std::lock_guard lock(mutex_);
    unavailable_paths_.push_back(path);
    reasons_.push_back(reason);
  }
  int Renewed() const { return Read(renewed_); }
  int Refreshed() const { return Read(refreshed_); }
  std::vector<std::string> Unavailable() const {
    std::lock_guard lock(mutex_);
    return unavailable_paths_;
  }
  std::vector<std::string> Reasons() const {
    std::lock_guard lock(mutex_);
    return reasons_;
  }

 private:
  void Count(int& n) {
    std::lock_guard lock(mutex_);
    ++n;
  }
  int Read(const int& n) const {
    std::lock_guard lock(mutex_);
    return n;
  }
  mutable std::mutex mutex_;  // guards the counts and paths
  int renewed_ = 0;
  int refreshed_ = 0;
  std::vector<std::string> unavailable_paths_;
  std::vector<std::string> reasons_;
};

// Results of one query as integers (NULL reads as -999) or texts, read through a connection
// of its own so that only committed rows are seen.
std::vector<std::vector<std::int64_t>> IntRows(const std::string& path, const std::string& sql) {
  CppSQLite3DB db;
  std::vector<std::vector<std::int64_t>> rows;
  if (!db.Open(path, true)) return rows;
  for (auto q = db.ExecQuery(sql); !q.IsEof(); q.NextRow()) {
    std::vector<std::int64_t> row;
    for (int c = 0; c < q.GetFieldCount(); ++c) {
      row.push_back(q.IsFieldNull(c) ? -999 : q.GetFieldInt64(c));
    }
    rows.push_back(row);
  }
  return rows;
}
std::vector<std::string> TextColumn(const std::string& path, const std::string& sql) {
  CppSQLite3DB db;
  std::vector<std::string> texts;
  if (!db.Open(path, true)) return texts;
  for (auto q = db.ExecQuery(sql); !q.IsEof(); q.NextRow()) texts.push_back(q.GetFieldText(0));
  return texts;
}
Bytes BlobAt(const std::string& path, const std::string& sql) {
  CppSQLite3DB db;
  Bytes bytes(kMaxDiagItemSize * 4);
  std::size_t len = 0;
  if (!db.Open(path, true) || !db.ReadBlob(sql, 0, bytes.data(), bytes.size(), &len)) return {};
  bytes.resize(len);
  return bytes;
}

template <typename Pred>
bool WaitFor(Pred pred) {
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class GateDecoder;

class LogStoreTest : public ::testing::Test {
 protected:
  void TearDown() override {
    store_.reset();
    DbLock lock(db_);
    db_.Close();
  }

  CLogStore& MakeStore(RecordDecoder* decoder = nullptr) {
    store_ = std::make_unique<CLogStore>(host_, db_, decoder);
    store_->SetStoreRoot(root_);
    store_->SetDispatchQueue(&dispatch_);
    return *store_;
  }
  void Push(const Bytes& record) { ASSERT_TRUE(recv_.Push(record, FullMode::kBlock)); }
  void CaptureWithoutAFolderDroppingTwo(GateDecoder& decoder, MsgQueue& small);
  // Pushes, then waits until the writer has numbered `last_index_id`.
  void PushAndWait(const std::vector<Bytes>& records, int last_index_id) {
    for (const auto& r : records) Push(r);
    ASSERT_TRUE(WaitFor([&] { return store_->LastIndexId() == last_index_id; }));
  }

  testing::TempDir temp_;
  const fs::path home_ = temp_.Path();
  testing::ScopedEnv home_env_{"QN_HOME", home_.string()};
  std::string root_ = (home_ / "root").string();
  RecordingHost host_;
  CppSQLite3DB db_;
  MsgQueue recv_;
  MsgQueue dispatch_;
  std::unique_ptr<CLogStore> store_;
};

// ---- schema -----------------------------------------------------------------------------

struct ColumnDecl {
  const char* name;
  const char* type;
};
using Columns = std::vector<std::pair<std::string, std::string>>;

Columns TableColumns(const std::string& path, const std::string& table) {
  CppSQLite3DB db;
  Columns columns;
  if (!db.Open(path, true)) return columns;
  for (auto q = db.ExecQuery("PRAGMA table_info(" + table + ")"); !q.IsEof(); q.NextRow()) {
    columns.emplace_back(q.GetFieldTextByName("name"), q.GetFieldTextByName("type"));
  }
  return columns;
}

TEST_F(LogStoreTest, NewStoreHoldsTheTablesWithTheirDeclaredTypes) {
  MakeStore().Start(&recv_, "COM3");
  PushAndWait({Record(1, 7, 1)}, 1);
  store_->Stop();
  const std::string path = store_->StorePath();

  EXPECT_EQ(TextColumn(path, "select name from sqlite_master where type='table' order by rowid"),
            (std::vector<std::string>{"Tracelens", "TotalCount", "AutoExportLogTable",
                                      "sqlite_sequence", "AutoATLogTable", "AutoTestTable"}));
  EXPECT_EQ(TableColumns(path, "Tracelens"),
            (Columns{{"IndexId", "INTEGER"}, {"TRaceId", "INTEGER"}, {"ClassId", "INTEGER"},
                     {"SqeNum", "INTEGER"}, {"TimeInfo", "INTEGER"}, {"LogLev", "INTEGER"},
                     {"SrcId", "INTEGER"}, {"DstId", "INTEGER"}, {"PCDate", "INTEGER"},
                     {"PCTime", "INTEGER"}, {"Content", "varchar(256)"}, {"Payload", "BLOB"}}));
  EXPECT_EQ(TableColumns(path, "TotalCount"),
            (Columns{{"IndexId", "INGEGER"}, {"RowCount", "INTEGER"}}));
  EXPECT_EQ(TableColumns(path, "AutoATLogTable"),
            (Columns{{"indexId", "INTEGER"}, {"Payload", "BLOB"}}));
  EXPECT_EQ(TableColumns(path, "AutoTestTable"), (Columns{{"Payload", "BLOB"}}));
  // table_info spells the type BLOB; the file keeps the declared text.
  EXPECT_EQ(TextColumn(path, "select sql from sqlite_master where name='AutoTestTable'"),
            std::vector<std::string>{"CREATE TABLE AutoTestTable(Payload Blob)"});

  // Class 1 in TRaceId, TraceId 7 in ClassId: the names run crosswise.
  EXPECT_EQ(IntRows(path, "select IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, SrcId, "
                          "DstId, PCDate, PCTime from Tracelens"),
            (std::vector<std::vector<std::int64_t>>{
                {1, 1, 7, 1, 0x1234, -1, -1, -1, 0x07E80305, 0xC1E0F0FA}}));
  EXPECT_EQ(TextColumn(path, "select Content from Tracelens"), std::vector<std::string>{""});
  EXPECT_EQ(BlobAt(path, "select Payload from Tracelens"), (Bytes{1, 2, 3}));
}

TEST_F(LogStoreTest, EmptyStoreKeepsTotalCountZeroRows) {
  MakeStore().Start(&recv_, "COM3");
  ASSERT_TRUE(WaitFor([&] { return store_->State() == kTaking; }));
  store_->Stop();
  EXPECT_EQ(IntRows(store_->StorePath(), "select IndexId, RowCount from TotalCount"),
            (std::vector<std::vector<std::int64_t>>{{1, 0}, {2, 0}}));
}

TEST_F(LogStoreTest, MiniModeTablesDependOnRebuild) {
  struct Case {
    const char* name;
    bool rebuild;
    bool source_pay_log;
  };
  const Case cases[] = {{"live capture", false, true}, {"store rebuild", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeStore().SetMiniMode(true);
    c.rebuild ? store_->StartRebuild(&recv_) : store_->Start(&recv_, "COM3");
    ASSERT_TRUE(WaitFor([&] { return store_->State() == kTaking; }));
    store_->Stop();
    const auto tables = TextColumn(store_->StorePath(),
                                   "select name from sqlite_master where type='table'");
    auto has = [&](const char* t) { return std::count(tables.begin(), tables.end(), t) == 1; };
    EXPECT_TRUE(has("miniLog"));
    EXPECT_EQ(has("SourcePayLog"), c.source_pay_log);
    EXPECT_EQ(TableColumns(store_->StorePath(), "miniLog"),
              (Columns{{"tId", "INTEGER"}, {"IndexId", "INGEGER"}}));
  }
}

// What the capture writes, in each of its kinds, passes the checks of a store received for
// viewing: the viewer opens it and lists its rows.
TEST_F(LogStoreTest, StoreTheCaptureWroteOpensForViewing) {
  std::ofstream(home_ / "AutoTest.xml") << "<a/>";
  for (const bool mini : {false, true}) {
    SCOPED_TRACE(mini ? "mini mode" : "full mode");
    MakeStore().SetMiniMode(mini);
    store_->SetVersionUnconfirmed(true);
    for (std::uint16_t sqe = 1; sqe <= 3; ++sqe) Push(Record(1, 7, sqe));
    store_->Start(&recv_, "COM3");
    store_->Stop();
    CppSQLite3DB viewer;
    viewer.SetMiniMode(mini);
    ASSERT_TRUE(viewer.OpenForPlayback(store_->StorePath())) << viewer.LastError().ErrorMessage();
    EXPECT_EQ(viewer.ExecQuery("select group_concat(IndexId) from Tracelens").GetFieldText(0),
              "1,2,3");
  }
}

// A second start is refused before it changes anything: a running rebuild stays a rebuild
// (no dispatch), a running capture stays a capture.
TEST_F(LogStoreTest, RefusedStartLeavesTheRunningWritersKind) {
  MsgQueue other;
  MakeStore().StartRebuild(&recv_);
  EXPECT_EQ(store_->StartRebuild(&other), 0);
  EXPECT_TRUE(store_->Rebuilding());
  EXPECT_EQ(store_->Start(&other, "COM3"), 0);
  EXPECT_TRUE(store_->Rebuilding());
  store_->Stop();
  ASSERT_EQ(store_->Start(&recv_, "COM3"), 1);
  EXPECT_EQ(store_->StartRebuild(&other), 0);
  EXPECT_FALSE(store_->Rebuilding());
  store_->Stop();
}

TEST_F(LogStoreTest, AutoTestFileIsStoredWhole) {
  const Bytes xml = {'<', 'a', '/', '>', 0, 0xFF};
  std::ofstream(home_ / "AutoTest.xml", std::ios::binary)
      .write(reinterpret_cast<const char*>(xml.data()), xml.size());
  MakeStore().Start(&recv_, "COM3");
  ASSERT_TRUE(WaitFor([&] { return store_->State() == kTaking; }));
  store_->Stop();
  EXPECT_EQ(BlobAt(store_->StorePath(), "select Payload from AutoTestTable"), xml);
}

// A FIFO or a link to a device as the case file neither holds the capture nor fills its memory:
// the store starts and holds no copy.
TEST_F(LogStoreTest, AutoTestFileThatIsNoRegularFileIsNotStored) {
  for (const testing::NotRegularFile& file : testing::kNotRegularFiles) {
    SCOPED_TRACE(file.name);
    fs::remove(home_ / "AutoTest.xml");
    ASSERT_TRUE(file.make(home_ / "AutoTest.xml"));
    MakeStore().Start(&recv_, "COM3");
    ASSERT_TRUE(WaitFor([&] { return store_->State() == kTaking; }));
    store_->Stop();
    EXPECT_EQ(TextColumn(store_->StorePath(), "select count(*) from AutoTestTable"),
              std::vector<std::string>{"0"});
  }
}

// Runs the sqlite3 command-line tool (no shell) and returns what it printed.
std::string RunSqlite3(const std::string& path, const std::string& command) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execlp("sqlite3", "sqlite3", path.c_str(), command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

TEST_F(LogStoreTest, StoreOpensWithTheSqliteCommandLineTool) {
  MakeStore().Start(&recv_, "COM3");
  PushAndWait({Record(1, 7, 1), Record(4, 0x40102, 2)}, 2);
  store_->Stop();
  const std::string schema = RunSqlite3(store_->StorePath(), ".schema Tracelens");
  EXPECT_NE(schema.find("CREATE TABLE Tracelens(IndexId INTEGER PRIMARY KEY, TRaceId INTEGER, "
                        "ClassId INTEGER"),
            std::string::npos)
      << schema;
  EXPECT_EQ(RunSqlite3(store_->StorePath(), "select IndexId, TRaceId, ClassId from Tracelens"),
            "1|1|7\n2|4|262402\n");
}

// ---- stop -------------------------------------------------------------------------------

TEST_F(LogStoreTest, StopWithThousandQueuedRecordsStoresAllAndWritesTotalCount) {
  for (int i = 1; i <= 1000; ++i) Push(Record(1, 7, static_cast<std::uint16_t>(i)));
  MakeStore().Start(&recv_, "COM3");
  store_->Stop();

  EXPECT_EQ(recv_.Count(), 0u);
  const std::string path = store_->StorePath();
  EXPECT_EQ(IntRows(path, "select count(*), min(IndexId), max(IndexId), min(SqeNum), "
                          "max(SqeNum) from Tracelens"),
            (std::vector<std::vector<std::int64_t>>{{1000, 1, 1000, 1, 1000}}));
  EXPECT_EQ(IntRows(path, "select IndexId, RowCount from TotalCount"),
            (std::vector<std::vector<std::int64_t>>{{1, 1}, {2, 1000}}));
  EXPECT_EQ(store_->RowsLost(), 0u);
}

// ---- numbering ---------------------------------------------------------------------------

// Splits asked for by another thread while Stop drains: the writer is briefly splitting, and
// Stop must go on draining through it rather than leave the queue unwritten.
TEST_F(LogStoreTest, StopDrainsTheQueueWhileSplitsComeIn) {
  constexpr int kRecords = 20000;
  constexpr int kRounds = 4;  // a split seen by Stop is a matter of timing: look more than once
  MakeStore();
  for (int round = 0; round < kRounds; ++round) {
    store_->Start(&recv_, "COM3");
    for (int i = 1; i <= kRecords; ++i) Push(Record(1, 7, static_cast<std::uint16_t>(i)));
    std::atomic<bool> splitting{true};
    std::thread splitter([&] {
      while (splitting) {
        store_->RequestFileSwitch(FileRequest::kSplit);
        std::this_thread::sleep_for(1ms);
      }
    });
    store_->Stop();
    splitting = false;
    splitter.join();
    ASSERT_EQ(recv_.Count(), 0u) << "round " << round;
  }
}

TEST_F(LogStoreTest, RowsAreNumberedFromOneWithoutGapsWhileSplitsAreRequested) {
  constexpr int kRecords = 3000;
  constexpr int kSplits = 8;
  MakeStore().Start(&recv_, "COM3");
  std::thread producer([&] {
    for (int i = 1; i <= kRecords; ++i) Push(Record(1, 7, static_cast<std::uint16_t>(i)));
  });
  int executed = 0;
  for (int s = 0; s < kSplits; ++s) {
    std::this_thread::sleep_for(2ms);
    executed += store_->RequestFileSwitch(FileRequest::kSplit).executed;
  }
  producer.join();
  store_->Stop();

  std::vector<std::string> files = store_->StoredFiles();
  files.push_back(store_->StorePath());
  ASSERT_EQ(static_cast<int>(files.size()), executed + 1);
  EXPECT_EQ(host_.Renewed(), executed);
  std::int64_t stored = 0;
  std::vector<std::int64_t> sqe_nums;
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    const auto counts = IntRows(file, "select count(*), min(IndexId), max(IndexId) from Tracelens");
    ASSERT_EQ(counts.size(), 1u);
    const std::int64_t n = counts[0][0];
    stored += n;
    if (n == 0) continue;
    EXPECT_EQ(counts[0][1], 1);  // from 1
    EXPECT_EQ(counts[0][2], n);  // no gap and, with the primary key, no repeat
    EXPECT_EQ(IntRows(file, "select RowCount from TotalCount order by IndexId"),
              (std::vector<std::vector<std::int64_t>>{{1}, {n}}));
    for (const auto& r : IntRows(file, "select SqeNum from Tracelens order by IndexId")) {
      sqe_nums.push_back(r[0]);
    }
  }
  EXPECT_EQ(stored, kRecords);
  // Across the files the records keep their order: 1, 2, ..., kRecords.
  ASSERT_EQ(static_cast<int>(sqe_nums.size()), kRecords);
  for (int i = 0; i < kRecords; ++i) ASSERT_EQ(sqe_nums[i], i + 1);
}

TEST_F(LogStoreTest, MarkersAndRowlessClassesTakeNoNumber) {
  MakeStore().Start(&recv_, "COM3");
  PushAndWait({Record(1, 7, 1), Marker(), Record(3, 0, 2), Record(10, 0, 3), Record(4, 0x40102, 4)},
              2);
  store_->Stop();
  EXPECT_EQ(IntRows(store_->StorePath(), "select IndexId, TRaceId, SqeNum from Tracelens"),
            (std::vector<std::vector<std::int64_t>>{{1, 1, 1}, {2, 4, 4}}));

  // The marker goes on unchanged (IndexId 0); the primitive carries its row number.
  Bytes out(kMaxDiagItemSize);
  ASSERT_EQ(dispatch_.Pop(out), Marker().size());
  out.resize(Marker().size());
  EXPECT_EQ(out, Marker());
  out.assign(kMaxDiagItemSize, 0);
  const std::size_t n = dispatch_.Pop(out);
  Bytes expected = Record(4, 0x40102, 4);
  expected[0] = 2;  // IndexId, little-endian
  out.resize(n);
  EXPECT_EQ(out, expected);
  EXPECT_EQ(dispatch_.Count(), 0u);
}

// ---- mini mode ---------------------------------------------------------------------------

TEST_F(LogStoreTest, SourcePayLogKeepsEveryRecordOnlyWhileTheVersionIsUnconfirmed) {
  MakeStore().SetMiniMode(true);
  store_->SetVersionUnconfirmed(true);
  const std::vector<Bytes> records = {Record(1, 7, 1), Record(3, 0, 2), Marker(),
                                      Record(4, 0x40102, 3)};
  for (const auto& r : records) Push(r);
  store_->Start(&recv_, "COM3");
  store_->Stop();
  const std::string first = store_->StorePath();
  ASSERT_EQ(IntRows(first, "select count(*) from SourcePayLog")[0][0], 4);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(BlobAt(first, "select Payload from SourcePayLog where indexId = " +
                                std::to_string(i + 1)),
              records[i]);
  }
  EXPECT_EQ(IntRows(first, "select IndexId from miniLog order by tId"),
            (std::vector<std::vector<std::int64_t>>{{1}, {2}}));

  store_->SetVersionUnconfirmed(false);
  Push(Record(1, 7, 4));
  store_->Start(&recv_, "COM3");
  store_->Stop();
  ASSERT_NE(store_->StorePath(), first);
  EXPECT_EQ(IntRows(store_->StorePath(), "select count(*) from Tracelens")[0][0], 1);
  EXPECT_EQ(IntRows(store_->StorePath(), "select count(*) from SourcePayLog")[0][0], 0);
}

// ---- the decode seam ---------------------------------------------------------------------

// Stores the payload as the row's text, as the AT-text decoder will.
class TextDecoder : public RecordDecoder {
 public:
  DecodeVerdict DecodeFrame(std::span<std::uint8_t> record, RowSink& sink) override {
    DiagItem item;
    if (ParseDiagItem(record, item) != RecordStatus::kOk) return {};
    LogRowInfo row;
    row.RecordClass = item.message.RecordClass();
    row.Content.assign(item.message.payload.begin(), item.message.payload.end());
    sink.InsertRow(row, {});
    return {};
  }
  void OnNewCapture() override { ++captures; }
  void OnStoreCreated(RowSink& sink) override {
    LogRowInfo row;
    row.RecordClass = 11;
    row.Content = "first own row";
    sink.InsertRow(row, {});
  }
  int captures = 0;
};

TEST_F(LogStoreTest, TextWithQuotesIsStoredUnchanged) {
  TextDecoder decoder;
  MakeStore(&decoder).Start(&recv_, "COM3");
  const std::string text = "AT+COPS='46000', \"x\"; drop table Tracelens;--";
  PushAndWait({Record(7, 101, 1, Bytes(text.begin(), text.end()))}, 2);
  store_->Stop();
  EXPECT_EQ(TextColumn(store_->StorePath(), "select Content from Tracelens order by IndexId"),
            (std::vector<std::string>{"first own row", text}));
  EXPECT_EQ(IntRows(store_->StorePath(), "select Payload is null from Tracelens where IndexId=2"),
            (std::vector<std::vector<std::int64_t>>{{1}}));
  EXPECT_EQ(decoder.captures, 1);
}

// ---- failures ----------------------------------------------------------------------------

TEST_F(LogStoreTest, StoreFileThatCannotBeOpenedIsReportedAndRowsCountedLost) {
  MakeStore().Start(&recv_, "COM3");
  PushAndWait({Record(1, 7, 1)}, 1);  // the first file is open before its folder goes
  // The capture folder becomes a plain file: no store file can be made in it any more.
  const std::string folder = store_->CaptureDir();
  fs::remove_all(folder);
  std::ofstream(folder.substr(0, folder.size() - 1)) << "x";
  ASSERT_TRUE(store_->RequestFileSwitch(FileRequest::kSplit).executed);
  Push(Record(1, 7, 2));
  ASSERT_TRUE(WaitFor([&] { return store_->RowsLost() == 2; }));  // the removed file's row too
  store_->Stop();
  ASSERT_EQ(host_.Unavailable().size(), 1u);
  EXPECT_EQ(host_.Unavailable()[0], store_->StorePath());
  EXPECT_EQ(host_.Reasons()[0],
            "the store file was removed while capturing; its 1 rows are lost, and its folder "
            "cannot be made again: File exists");
}

// ---- file requests -----------------------------------------------------------------------

TEST_F(LogStoreTest, RenewDiscardsTheCaptureAndDetachKeepsIt) {
  MakeStore().Start(&recv_, "COM3");
  PushAndWait({Record(1, 7, 1)}, 1);
  const std::string first_capture = store_->CaptureDir();

  const FileSwitchResult renewed = store_->RequestFileSwitch(FileRequest::kRenew);
  EXPECT_TRUE(renewed.executed);
  EXPECT_EQ(renewed.capture_dir, first_capture);
  PushAndWait({Record(1, 7, 2)}, 1);  // the new file starts at 1 again, without the old row

  const std::string second_capture = store_->CaptureDir();
  const FileSwitchResult detached = store_->RequestFileSwitch(FileRequest::kDetachAndRenew);
  EXPECT_EQ(detached.capture_dir, second_capture);
  EXPECT_NE(store_->CaptureDir(), second_capture);  // the kept folder is never shared
  EXPECT_EQ(IntRows(detached.store_path, "select IndexId, SqeNum from Tracelens"),
            (std::vector<std::vector<std::int64_t>>{{1, 2}}));

  EXPECT_TRUE(store_->RequestFileSwitch(FileRequest::kClose).executed);
  EXPECT_EQ(store_->State(), kClosed);
  EXPECT_FALSE(store_->RequestFileSwitch(FileRequest::kSplit).executed);
  store_->Stop();
  EXPECT_TRUE(fs::exists(detached.store_path));
}

// A capture name cannot climb out of the store root, and closing a capture deletes nothing
// outside it, even when its folder has been replaced by a link to elsewhere.
TEST_F(LogStoreTest, CaptureFoldersStayUnderTheStoreRoot) {
  MakeStore().Start(&recv_, "../../escape");
  PushAndWait({Record(1, 7, 1)}, 1);
  store_->Stop();
  const fs::path capture = fs::path(store_->CaptureDir()).parent_path();
  EXPECT_EQ(capture.parent_path(), fs::path(root_) / "QnTracelens");
  EXPECT_EQ(capture.filename().string().rfind("_._.._escape_", 0), 0u);

  store_->RequestFileSwitch(FileRequest::kDetach);
  const fs::path outside = home_ / "outside";
  testing::WriteFile(outside / "precious", "keep");
  fs::rename(capture, home_ / "moved");
  fs::create_directory_symlink(outside, capture);
  EXPECT_TRUE(store_->RequestFileSwitch(FileRequest::kClose).executed);
  EXPECT_EQ(testing::ReadFile(outside / "precious"), "keep");
}

TEST_F(LogStoreTest, FileRequestsWithoutWriterRunOnTheCaller) {
  MakeStore();
  EXPECT_TRUE(store_->RequestFileSwitch(FileRequest::kRenew).executed);
  EXPECT_EQ(store_->State(), kTaking);
  LogRowInfo row;
  row.RecordClass = 11;
  EXPECT_EQ(store_->InsertRow(row, {}), 1);
  EXPECT_EQ(store_->InsertRow(row, {}), 2);
  const FileSwitchResult detached = store_->RequestFileSwitch(FileRequest::kDetach);
  EXPECT_EQ(IntRows(detached.store_path, "select RowCount from TotalCount order by IndexId"),
            (std::vector<std::vector<std::int64_t>>{{1}, {2}}));
}

// The insert binds only the integers that changed since the last row: rows that differ from
// the one before in every column, in some, or in none store exactly their own values.
TEST_F(LogStoreTest, RowsThatRepeatSomeColumnsStoreEveryColumnAsGiven) {
  struct Case {
    LogRowInfo row;
    Bytes payload;
    const char* stored;
  };
  auto row = [](int cls, int trace, int sqe, std::uint32_t time, int lev, int src, int dst,
                std::uint32_t date, std::uint32_t pc_time, std::string content) {
    LogRowInfo r;
    r.RecordClass = cls;
    r.TraceId = trace;
    r.SqeNum = sqe;
    r.TimeInfo = time;
    r.LogLev = lev;
    r.SrcId = src;
    r.DstId = dst;
    r.PCDate = date;
    r.PCTime = pc_time;
    r.Content = std::move(content);
    return r;
  };
  const Case cases[] = {
      {row(1, 2, 3, 4, 5, 6, 7, 8, 9, "first"), {1, 2}, "1|1|2|3|4|5|6|7|8|9|'first'|X'0102'"},
      {row(9, 8, 7, 6, 4, 3, 2, 1, 0xFFFFFFFF, ""), {}, "2|9|8|7|6|4|3|2|1|4294967295|''|NULL"},
      {row(9, 8, 7, 6, 4, 3, 2, 1, 0xFFFFFFFF, ""), {}, "3|9|8|7|6|4|3|2|1|4294967295|''|NULL"},
      {row(1, 8, 3, 6, 5, 3, 7, 1, 9, "first"), {3}, "4|1|8|3|6|5|3|7|1|9|'first'|X'03'"},
      {row(-1, -1, -1, 0, -1, -1, -1, 8, 9, "x"), {1, 2}, "5|-1|-1|-1|0|-1|-1|-1|8|9|'x'|X'0102'"},
  };
  MakeStore();
  ASSERT_TRUE(store_->RequestFileSwitch(FileRequest::kRenew).executed);
  for (Case c : cases) ASSERT_GT(store_->InsertRow(c.row, c.payload), 0) << c.stored;
  const FileSwitchResult detached = store_->RequestFileSwitch(FileRequest::kDetach);
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(c.stored);
  EXPECT_EQ(TextColumn(detached.store_path,
                       "select IndexId||'|'||TRaceId||'|'||ClassId||'|'||SqeNum||'|'||TimeInfo"
                       "||'|'||LogLev||'|'||SrcId||'|'||DstId||'|'||PCDate||'|'||PCTime||'|'||"
                       "quote(Content)||'|'||quote(Payload) from Tracelens order by IndexId"),
            expected);
}

TEST_F(LogStoreTest, RefusedMiniRowIsCountedAndLogged) {
  MakeStore().SetMiniMode(true);
  ASSERT_TRUE(store_->RequestFileSwitch(FileRequest::kRenew).executed);
  LogRowInfo row;
  row.RecordClass = 11;
  ASSERT_EQ(store_->InsertRow(row, {}), 1);
  EXPECT_TRUE(store_->InsertMiniRow(1));
  {
    DbLock lock(db_);
    ASSERT_GE(db_.ExecDML("drop table miniLog;"), 0);  // the index goes; the rows stay
  }
  ASSERT_EQ(store_->InsertRow(row, {}), 2);
  EXPECT_FALSE(store_->InsertMiniRow(2));
  EXPECT_FALSE(store_->InsertMiniRow(2));
  EXPECT_EQ(store_->IndexRowsLost(), 2u);
  EXPECT_EQ(store_->RowsLost(), 0u);
  ASSERT_TRUE(WaitJotlineIdleForTest(5s));
  std::string log;
  for (const auto& entry : fs::recursive_directory_iterator(home_ / "LogTmpData"))
    if (entry.is_regular_file()) log += testing::ReadFile(entry.path());
  EXPECT_EQ(log.find("miniLog row not written"), log.rfind("miniLog row not written"));
  EXPECT_NE(log.find("miniLog row not written"), std::string::npos);
}

// ---- losses ------------------------------------------------------------------------------

// Every line the application log got so far.
std::string AppLog(const fs::path& home) {
  std::string log;
  if (!WaitJotlineIdleForTest(5s) || !fs::exists(home / "LogTmpData")) return log;
  for (const auto& entry : fs::recursive_directory_iterator(home / "LogTmpData"))
    if (entry.is_regular_file()) log += testing::ReadFile(entry.path());
  return log;
}
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}
std::vector<fs::path> StoreFiles(const std::string& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".qnl") files.push_back(entry.path());
  return files;
}

// Big payloads make SQLite spill its cache into the file while the rows are inserted.
TEST_F(LogStoreTest, FullDiskDuringInsertsStopsStoringAndCountsEveryRowLost) {
  testing::FullDiskVfs disk(root_);
  MakeStore().Start(&recv_, "COM3");
  PushAndWait({Record(1, 7, 1)}, 1);  // in the open transaction: lost with it
  disk.Fill();
  constexpr int kRecords = 2000;
  for (int i = 2; i <= kRecords; ++i) Push(Record(1, 7, std::uint16_t(i), Bytes(3000, 0xAB)));
  store_->Stop();

  EXPECT_GT(disk.Refused(), 0);
  EXPECT_EQ(host_.Unavailable(), std::vector<std::string>{store_->StorePath()});
  EXPECT_EQ(host_.Reasons(), std::vector<std::string>{"database or disk is full"});
  EXPECT_TRUE(store_->StoringStopped());
  EXPECT_EQ(store_->RowsLost(), std::uint64_t{kRecords});
  EXPECT_EQ(IntRows(store_->StorePath(), "select count(*) from Tracelens")[0][0], 0);
  const std::string log = AppLog(home_);
  EXPECT_EQ(Occurrences(log, "store unavailable " + store_->StorePath() +
                                 ": database or disk is full"),
            1u);
  EXPECT_NE(log.find("2000 rows not stored so far"), std::string::npos) << log;
}

Bytes Text(const std::string& text) { return Record(7, 101, 1, Bytes(text.begin(), text.end())); }

// Records that come while no capture folder can be made are taken, and each one's row is
// counted as lost; the user is told once, with the system's reason.
TEST_F(LogStoreTest, CaptureFolderThatCannotBeMadeCountsEveryRecordLost) {
  std::ofstream(home_ / "plain_file") << "x";
  root_ = (home_ / "plain_file" / "root").string();
  TextDecoder decoder;
  MakeStore(&decoder).Start(&recv_, "COM3");
  for (const char* t : {"a", "b", "c"}) Push(Text(t));
  ASSERT_TRUE(WaitFor([&] { return store_->RowsLost() == 3; })) << store_->RowsLost();
  store_->Stop();
  EXPECT_EQ(store_->State(), kOpening);
  EXPECT_EQ(recv_.Count(), 0u);
  ASSERT_EQ(host_.Reasons().size(), 1u);
  EXPECT_EQ(host_.Reasons()[0], "the capture folder cannot be created: Not a directory");
  EXPECT_NE(AppLog(home_).find("3 rows not stored so far"), std::string::npos);
}

// Records the writer never took (here: the store was closed) are counted when it stops.
TEST_F(LogStoreTest, RecordsStillQueuedAtStopAreCountedLost) {
  TextDecoder decoder;
  MakeStore(&decoder).Start(&recv_, "COM3");
  PushAndWait({Text("a")}, 2);
  ASSERT_TRUE(store_->RequestFileSwitch(FileRequest::kClose).executed);
  for (const char* t : {"b", "c"}) Push(Text(t));
  store_->Stop();
  EXPECT_EQ(store_->RowsLost(), 2u);
  EXPECT_EQ(recv_.Count(), 0u);
  EXPECT_EQ(store_->RecordsLostQueueFull(), 0u);
  EXPECT_NE(AppLog(home_).find("2 records still queued at stop, not stored"), std::string::npos);
}

// A disk full before the first file: the first failure of its creation is the one told, and
// no half-made file stays.
TEST_F(LogStoreTest, FullDiskBeforeTheFirstFileIsToldByItsFirstFailure) {
  testing::FullDiskVfs disk(root_);
  disk.Fill();
  TextDecoder decoder;
  MakeStore(&decoder).Start(&recv_, "COM3");
  for (const char* t : {"a", "b", "c"}) Push(Text(t));
  ASSERT_TRUE(WaitFor([&] { return store_->RowsLost() == 3; })) << store_->RowsLost();
  store_->Stop();
  EXPECT_EQ(host_.Reasons(), std::vector<std::string>{"database or disk is full"});
  EXPECT_TRUE(StoreFiles(store_->CaptureDir()).empty());
  EXPECT_EQ(store_->StorePath(), "");
  const std::string log = AppLog(home_);
  EXPECT_NE(log.find("Create table is failed database or disk is full"), std::string::npos);
  EXPECT_EQ(log.find("no such table"), std::string::npos) << log;
}

// A refused commit pauses storing; its file keeps what was committed, with a TotalCount that
// agrees. The next roll-over once space is back goes on in a new file: every record is
// stored or counted.
TEST_F(LogStoreTest, FullDiskPausesStoringUntilANewFileCanBeMade) {
  testing::FullDiskVfs disk(root_);
  TextDecoder decoder;
  MakeStore(&decoder).Start(&recv_, "COM3");
  PushAndWait({Text("1"), Text("2")}, 3);
  store_->Commit();
  PushAndWait({Text("3")}, 4);
  disk.Fill();
  store_->Commit();  // refused: "3" is lost with its transaction
  ASSERT_TRUE(store_->StoringStopped());
  Push(Text("4"));
  ASSERT_TRUE(WaitFor([&] { return store_->RowsLost() == 2; })) << store_->RowsLost();
  const std::string full = store_->StorePath();
  const std::string capture = store_->CaptureDir();

  store_->RequestFileSwitch(FileRequest::kSplit);  // still full: no new file
  EXPECT_EQ(StoreFiles(capture), std::vector<fs::path>{full});
  EXPECT_TRUE(store_->StoringStopped());
  // Still the current file: not yet finished, so no archive or kept-file limit takes it.
  EXPECT_EQ(store_->StorePath(), full);
  EXPECT_TRUE(store_->StoredFiles().empty());
  disk.Free();
  ASSERT_TRUE(store_->RequestFileSwitch(FileRequest::kSplit).executed);
  EXPECT_FALSE(store_->StoringStopped());
  const std::string next = store_->StorePath();
  EXPECT_NE(next, full);
  PushAndWait({Text("5")}, 2);
  store_->Stop();

  EXPECT_EQ(TextColumn(full, "select Content from Tracelens order by IndexId"),
            (std::vector<std::string>{"first own row", "1", "2"}));
  EXPECT_EQ(IntRows(full, "select RowCount from TotalCount order by IndexId"),
            (std::vector<std::vector<std::int64_t>>{{1}, {3}}));
  EXPECT_EQ(TextColumn(next, "select Content from Tracelens order by IndexId"),
            (std::vector<std::string>{"first own row", "5"}));
  EXPECT_EQ(store_->RowsLost(), 2u);
  EXPECT_EQ(store_->StoredFiles(), std::vector<std::string>{full});
  EXPECT_EQ(host_.Reasons(), std::vector<std::string>{"database or disk is full"});
  EXPECT_EQ(host_.Renewed(), 1);
}

TEST_F(LogStoreTest, RemovedCaptureFolderIsToldAndANewFileTakesTheRows) {
  MakeStore().Start(&recv_, "COM3");
  PushAndWait({Record(1, 7, 1), Record(1, 7, 2)}, 2);
  const std::string removed = store_->StorePath();
  fs::remove_all(store_->CaptureDir());
  store_->Commit();  // finds the file gone
  ASSERT_TRUE(WaitFor([&] { return host_.Renewed() == 1; }));
  PushAndWait({Record(1, 7, 3)}, 1);
  store_->Stop();

  EXPECT_EQ(host_.Unavailable(), std::vector<std::string>{removed});
  EXPECT_EQ(host_.Reasons(),
            std::vector<std::string>{"the store file was removed while capturing; its 2 rows "
                                     "are lost; storing goes on in a new file"});
  EXPECT_EQ(store_->RowsLost(), 2u);
  EXPECT_EQ(IntRows(store_->StorePath(), "select IndexId, SqeNum from Tracelens"),
            (std::vector<std::vector<std::int64_t>>{{1, 3}}));
}

// An earlier run of this capture name was killed while it archived a store: the new capture
// puts the store back where the viewer finds it, removes the partial archive and logs both.
// Captures of another name, and a capture folder of this name that a live program holds, are
// not touched.
TEST_F(LogStoreTest, StartPutsBackTheStoreOfAnArchiveItsEarlierRunLeftUndone) {
  const fs::path store_folder = fs::path(root_) / "QnTracelens";
  const fs::path own = store_folder / "COM3_1217104500";
  const fs::path live = store_folder / "COM3_1217104400";
  const fs::path other = store_folder / "COM4_1217104500";
  const std::string stem = "qnl20261217104501";
  for (const fs::path& capture : {own, live, other}) {
    fs::create_directories(capture);
    ASSERT_TRUE(TakeArchiveStem(capture, stem));
    testing::WriteFile(capture / stem / (stem + ".qnl"), "rows");
    testing::WriteFile(capture / (".qnpart-" + stem), "partial");
  }
  const FolderLock held = FolderLock::TryHold(live);
  ASSERT_TRUE(held);
  MakeStore().Start(&recv_, "COM3");
  PushAndWait({Record(1, 7, 1)}, 1);
  store_->Stop();

  EXPECT_EQ(testing::ReadFile(own / (stem + ".qnl")), "rows");
  EXPECT_FALSE(fs::exists(own / stem));
  EXPECT_FALSE(fs::exists(own / (".qnpart-" + stem)));
  EXPECT_FALSE(fs::exists(StemMarker(own, stem)));
  for (const fs::path& untouched : {live, other}) {
    SCOPED_TRACE(untouched.string());
    EXPECT_TRUE(fs::exists(untouched / stem / (stem + ".qnl")));
    EXPECT_TRUE(fs::exists(untouched / (".qnpart-" + stem)));
    EXPECT_TRUE(fs::exists(StemMarker(untouched, stem)));
  }
  const std::string log = AppLog(home_);
  EXPECT_NE(log.find("interrupted archive found: store put back as " +
                     (own / (stem + ".qnl")).string()),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("partial archive " + (own / (".qnpart-" + stem)).string() + " removed"),
            std::string::npos);
  EXPECT_EQ(log.find(live.string()), std::string::npos) << log;
}

// The capture folder a store makes is held for the store's life: another start's repair
// leaves it.
TEST_F(LogStoreTest, TheCaptureFolderIsHeldWhileTheStoreLives) {
  MakeStore().Start(&recv_, "COM3");
  PushAndWait({Record(1, 7, 1)}, 1);
  const std::string folder = store_->CaptureDir();
  EXPECT_FALSE(FolderLock::TryHold(folder));
  store_->Stop();
  EXPECT_FALSE(FolderLock::TryHold(folder)) << "held after the capture stopped";
  store_.reset();
  EXPECT_TRUE(FolderLock::TryHold(folder));
}

// Holds the writer in its first record until the test opens the gate: a writer too slow for
// the link.
class GateDecoder final : public TextDecoder {
 public:
  DecodeVerdict DecodeFrame(std::span<std::uint8_t> record, RowSink& sink) override {
    held_ = true;
    while (!open_) std::this_thread::sleep_for(1ms);
    return TextDecoder::DecodeFrame(record, sink);
  }
  std::atomic<bool> held_{false};
  std::atomic<bool> open_{false};
};

TEST_F(LogStoreTest, ReceiveQueueDropIsStoredAsARowAndCounted) {
  GateDecoder decoder;
  MsgQueue small({4, kViewerQueueLimits.max_msg_len, 0});
  MakeStore(&decoder).Start(&small, "COM3");
  auto text = [](std::string t) { return Record(7, 101, 1, Bytes(t.begin(), t.end())); };
  ASSERT_TRUE(small.Push(text("a")));
  ASSERT_TRUE(WaitFor([&] { return decoder.held_.load(); }));
  for (const char* t : {"b", "c", "d", "e", "f"}) ASSERT_TRUE(small.Push(text(t)));  // f drops b, c
  decoder.open_ = true;
  ASSERT_TRUE(WaitFor([&] { return store_->LastIndexId() == 6; }));
  store_->Stop();

  EXPECT_EQ(TextColumn(store_->StorePath(), "select Content from Tracelens order by IndexId"),
            (std::vector<std::string>{"first own row", "a", "2 records lost (receive queue full)",
                                      "d", "e", "f"}));
  EXPECT_EQ(store_->RecordsLostQueueFull(), 2u);
  EXPECT_EQ(Occurrences(AppLog(home_), "2 records lost so far (receive queue full)"), 1u);
}

// A capture whose store root cannot be made: six records into the queue `small` of four while
// the writer holds the first drop two, and the five taken find no store.
void LogStoreTest::CaptureWithoutAFolderDroppingTwo(GateDecoder& decoder, MsgQueue& small) {
  std::ofstream(home_ / "plain_file") << "x";
  root_ = (home_ / "plain_file" / "root").string();
  MakeStore(&decoder).Start(&small, "COM3");
  ASSERT_TRUE(small.Push(Text("a")));
  ASSERT_TRUE(WaitFor([&] { return decoder.held_.load(); }));
  for (const char* t : {"b", "c", "d", "e", "f"}) ASSERT_TRUE(small.Push(Text(t)));  // f drops b, c
  decoder.open_ = true;
  ASSERT_TRUE(WaitFor([&] { return store_->RowsLost() == 5; })) << store_->RowsLost();
  store_->Stop();
}

// Without a capture folder the queue's drops are counted too; the warning row that tells them
// finds no store either and is counted with the records' rows.
TEST_F(LogStoreTest, ReceiveQueueDropWithoutACaptureFolderIsCounted) {
  GateDecoder decoder;
  MsgQueue small({4, kViewerQueueLimits.max_msg_len, 0});
  ASSERT_NO_FATAL_FAILURE(CaptureWithoutAFolderDroppingTwo(decoder, small));
  EXPECT_EQ(store_->RecordsLostQueueFull(), 2u);
  EXPECT_EQ(Occurrences(AppLog(home_), "2 records lost so far (receive queue full)"), 1u);
}

// A rebuild after the capture (Switch DB) keeps the capture's books: its queue's drops and the
// rows that found no store are still told after it; the next capture counts afresh.
TEST_F(LogStoreTest, TheCapturesLossesOutliveARebuild) {
  GateDecoder decoder;
  MsgQueue small({4, kViewerQueueLimits.max_msg_len, 0});
  ASSERT_NO_FATAL_FAILURE(CaptureWithoutAFolderDroppingTwo(decoder, small));

  store_->SetStoreRoot((home_ / "root").string());
  MsgQueue source;
  ASSERT_TRUE(source.Push(Text("rebuilt")));
  ASSERT_EQ(store_->StartRebuild(&source), 1);
  ASSERT_TRUE(WaitFor([&] { return source.Count() == 0; }));
  store_->Stop();
  EXPECT_EQ(store_->RecordsLostQueueFull(), 2u);
  EXPECT_EQ(store_->RowsLost(), 5u);

  ASSERT_EQ(store_->Start(&recv_, "COM3"), 1);
  EXPECT_EQ(store_->RecordsLostQueueFull(), 0u);
  EXPECT_EQ(store_->RowsLost(), 0u);
  store_->Stop();
}

// A link far faster than the writer fills a small queue again and again while the writer
// takes records. Records carry their number as text. Each run of records a drop took out
// must be told by one row, with its whole count, right after the last record stored before it.
TEST_F(LogStoreTest, EachReceiveQueueDropIsOneRowRightAfterTheLastRecordBeforeIt) {
  constexpr int kRecords = 100000;
  TextDecoder decoder;
  {
    MsgQueue small({256, kViewerQueueLimits.max_msg_len, 0});
    MakeStore(&decoder).Start(&small, "COM3");
    for (int i = 1; i <= kRecords; ++i) {
      const std::string number = std::to_string(i);
      small.Push(Record(7, 101, 1, Bytes(number.begin(), number.end())));
    }
    ASSERT_TRUE(WaitFor([&] { return small.Count() == 0; }));
    store_->Stop();

    const std::string lost_suffix = " records lost (receive queue full)";
    std::int64_t next = 1;  // the record expected next
    std::uint64_t told = 0;
    std::string previous;
    for (const std::string& content :
         TextColumn(store_->StorePath(), "select Content from Tracelens order by IndexId")) {
      if (content == "first own row") continue;
      if (content.ends_with(lost_suffix)) {
        ASSERT_FALSE(previous.ends_with(lost_suffix)) << "two rows for one drop: " << content;
        const std::int64_t lost = std::stoll(content);
        next += lost;
        told += static_cast<std::uint64_t>(lost);
      } else {
        ASSERT_EQ(std::stoll(content), next) << "after \"" << previous << "\"";
        ++next;
      }
      previous = content;
    }
    EXPECT_EQ(next, kRecords + 1);  // the newest record is never dropped
    EXPECT_GT(small.Dropped(), 0u);
    EXPECT_EQ(told, small.Dropped());
    EXPECT_EQ(store_->RecordsLostQueueFull(), small.Dropped());
  }
}

// ---- crash copy ----------------------------------------------------------------------------

TEST_F(LogStoreTest, DumpPendingRawDataWritesTheLastRecordAsHex) {
  const std::string base = (home_ / "crash").string();
  MakeStore();
  EXPECT_EQ(store_->DumpPendingRawData(base), base + "_srcData.qn_err");

  store_->Start(&recv_, "COM3");
  const Bytes record = Record(1, 7, 0x0A0B, {0xFF});
  PushAndWait({record}, 1);
  store_->Stop();
  // The copy is the record as taken: IndexId still 0.
  const std::string hex =
      "\\x00\\x00\\x00\\x00\\x11\\x00\\x00\\x00\\x05\\x03\\xE8\\x07\\xFA\\xF0\\xE0\\xC1"
      "\\x5A\\xA5\\xFE\\xEF\\x0B\\x00\\x0B\\x0A\\x71\\x00\\x00\\x00\\x34\\x12\\x00\\x00"
      "\\xFF";
  EXPECT_EQ(store_->DumpPendingRawData(base), hex);
  EXPECT_EQ(testing::ReadFile(base + "_srcData.qn"), hex);
}

TEST(PendingHexText, CutsWholeBytesToFitTheBuffer) {
  const std::uint8_t bytes[] = {0x5A, 0xA5, 0x00};
  char out[10];
  EXPECT_EQ(PendingHexText(bytes, 3, out, sizeof out), 8u);
  EXPECT_STREQ(out, "\\x5A\\xA5");
}

}  // namespace
}  // namespace qn
