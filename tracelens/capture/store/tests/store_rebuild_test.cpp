/*
 * Runs RunStoreRebuild on small source stores that MakeSource writes, and checks the result, the
 * message made from it and the calls the host got. Raw records go from the source's SourcePayLog
 * table through a MsgQueue to the host, which is started, drained, stopped and then asked to save.
 * RecordingHost stands in for the store and logs its calls in order, so a test can compare the
 * whole sequence. The last two tests use LogStoreRebuildHost with a real CLogStore and read the
 * saved file back.
 */
#include "tracelens/capture/store/store_rebuild.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/decode/dict_format_loader.h"
#include "tracelens/capture/decode/log_record_decoder.h"
#include "tracelens/capture/store/log_store_rebuild_host.h"
#include "tracelens/capture/store/store_maintenance.h"
#include "tracelens/capture/store/tests/storelife_fixtures.h"

namespace qn::testing {
namespace {

// atoi turns a value that is not a number into 0; the source is then empty, which the rebuild
// reports as an error, so the large test fails instead of passing on nothing.
int LargeRows() {
  const char* rows = std::getenv("QN_STORELIFE_ROWS");
  return rows ? std::atoi(rows) : 50000;
}

// A host that takes records itself: a consumer thread drains the queue and counts.
class RecordingHost final : public RebuildHost {
 public:
  // The call is logged before the answer, so a refused file also shows in the sequence.
  // "missing.info" is the one path that is refused.
  bool UseFormatFile(const std::string& path) override {
    calls.push_back("use " + path);
    return path != "missing.info";
  }
  void RestoreFormatFile() override { calls.push_back("restore"); }
  bool StartRebuild(MsgQueue& queue) override {
    calls.push_back("start");
    queue_ = &queue;
    // Both queue_ and run_ must be set before the thread starts: Consume reads the queue at once
    // and would leave its loop on a false run_.
    run_ = true;
    // With a dead writer no thread runs, so nothing ever leaves the queue and only WriterAlive can
    // tell the rebuild to stop waiting.
    if (!writer_dies_) consumer_ = std::thread([this] { Consume(); });
    return true;
  }
  bool WriterAlive() const override { return run_ && !writer_dies_; }
  void StopRebuild() override {
    calls.push_back("stop");
    // Cleared before the join, or Consume would never end. Records still queued now are not
    // counted, so a full count in `taken` also shows that the queue was drained before the stop. A
    // host that was started must be stopped: destroying a joinable std::thread ends the program.
    run_ = false;
    if (consumer_.joinable()) consumer_.join();
  }
  bool SaveAs(const std::string& target) override {
    calls.push_back("save " + target);
    return true;
  }
  // Call this before the rebuild, because StartRebuild decides from the flag whether a consumer is
  // started.
  void WriterDies() { writer_dies_ = true; }

  std::vector<std::string> calls;
  // Atomic because the consumer thread counts while the test's thread may read.
  std::atomic<std::int64_t> taken{0};

 private:
  void Consume() {
    std::vector<std::uint8_t> buffer(0x4000);
    while (run_) {
      // A wait that ends without a record is not counted; the 5 ms limit makes the loop look at
      // run_ again, so StopRebuild is not held up for long.
      if (queue_->Pop(buffer, std::chrono::milliseconds(5)) > 0) ++taken;
    }
  }
  MsgQueue* queue_ = nullptr;
  std::atomic<bool> run_{false};
  bool writer_dies_ = false;
  std::thread consumer_;
};

class StoreRebuildTest : public StoreLifeTest {
 protected:
  // A mini-mode source: SourcePayLog holds `n` raw records, plus the `extra` blobs.
  std::string MakeSource(int n, const std::vector<Bytes>& extra = {}) {
    fs::create_directories(home_);
    const std::string path = (home_ / "source.qnl").string();
    CppSQLite3DB db;
    EXPECT_TRUE(db.Open(path, true));
    db.ExecDML(
        "create table SourcePayLog(indexId INTEGER PRIMARY KEY AUTOINCREMENT, Payload Blob)");
    // One transaction for all rows: a commit for each insert would make the large sources very
    // slow to write.
    db.BeginTransaction();
    CppSQLite3Statement insert = db.Compile("insert into SourcePayLog(Payload) values(?1)");
    for (int i = 1; i <= n; ++i) {
      // The loop number becomes the record's sequence number, so the rows differ from each other.
      insert.BindBlob(1, FeedRecord(std::uint32_t(i), 0, 24));
      insert.ExecDML();
    }
    for (const Bytes& blob : extra) {
      // An empty blob in `extra` stands for a row whose Payload is NULL.
      if (blob.empty()) {
        insert.BindNull(1);
      } else {
        insert.BindBlob(1, blob);
      }
      insert.ExecDML();
    }
    db.CommitTransaction();
    return path;
  }
  RebuildResult Run(const RebuildRequest& request, RebuildHost& host,
                    std::vector<int>* positions = nullptr) {
    // Each run gets a fresh queue with the limits of a real rebuild, and `run` stays true, so no
    // run here is cancelled from outside.
    MsgQueue queue(kRebuildQueueLimits);
    std::atomic<bool> run{true};
    RebuildProgress progress;
    // The callback is set even when the caller wants no positions; the null pointer is checked
    // inside it.
    progress.position = [positions](int p) {
      if (positions) positions->push_back(p);
    };
    return RunStoreRebuild(request, host, queue, progress, run);
  }
};

TEST_F(StoreRebuildTest, FeedsBatchesWithTheirProgressPositions) {
  RecordingHost host;
  std::vector<int> positions;
  const RebuildResult result =
      Run({MakeSource(12000), "", (home_ / "out").string(), true}, host, &positions);
  ASSERT_TRUE(result);
  EXPECT_EQ(host.taken.load(), 12000);
  // The middle values match steps of 5,000 records, rounded up: 5,000 of 12,000 is 41.7 %, told as
  // 42, and 10,000 is 83.3 %, told as 84. The list must match exactly, so a repeated or missing
  // position fails too.
  EXPECT_EQ(positions, (std::vector<int>{1, 42, 84, 100}));
  EXPECT_EQ(RebuildMessage({}, result), "save ok");
}

TEST_F(StoreRebuildTest, ChosenFormatFileIsUsedForTheRebuildOnly) {
  RecordingHost host;
  const std::string target = (home_ / "out").string();
  ASSERT_TRUE(Run({MakeSource(3), "other.info", target, false}, host));
  // The formats go back only after the stop, when no record is being decoded any more, and before
  // the save.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"use other.info", "start", "stop", "restore",
                                                  "save " + target}));

  RecordingHost refused;
  const RebuildRequest missing{MakeSource(3), "missing.info", target, false};
  const RebuildResult result = Run(missing, refused);
  EXPECT_EQ(result.status, RebuildStatus::kFormatFailed);
  // A refused file is still followed by a restore, but the store is neither started nor saved.
  EXPECT_EQ(refused.calls, (std::vector<std::string>{"use missing.info", "restore"}));
}

TEST_F(StoreRebuildTest, SourceProblemsStopBeforeTheStoreStarts) {
  struct Case {
    const char* name;
    std::string setup_sql;
    std::string message;
  };
  const std::string path = (home_ / "plain.qnl").string();
  // These two messages stand without the source path in front, unlike the open errors below.
  const Case cases[] = {
      {"no SourcePayLog", "create table Tracelens(IndexId INTEGER PRIMARY KEY)",
       " source data is not exist"},
      {"empty SourcePayLog", "create table SourcePayLog(indexId INTEGER PRIMARY KEY, Payload Blob)",
       " source data is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one path, so the file of the case before must go or its table would still be
    // there.
    fs::remove(path);
    {
      CppSQLite3DB db;
      ASSERT_TRUE(db.Open(path, true));
      db.ExecDML(c.setup_sql);
    }
    RecordingHost host;
    const RebuildRequest request{path, "", "out", true};
    EXPECT_EQ(RebuildMessage(request, Run(request, host)), c.message);
    EXPECT_TRUE(host.calls.empty());
  }
  RecordingHost host;
  // A folder under the source's name exists but cannot be opened as a database. The reason at the
  // end comes from the database library, so only the start of the text is compared.
  const RebuildRequest unreadable{(home_ / "dir.qnl").string(), "", "out", true};
  fs::create_directories(unreadable.source);
  const std::string told = RebuildMessage(unreadable, Run(unreadable, host));
  EXPECT_EQ(told.rfind(unreadable.source + " open file: ", 0), 0u) << told;  // and the reason
}

// The source is a received store: opened read-only (a missing one is not created), in
// defensive mode, and refused when its schema runs SQL of its own or cannot be read.
TEST_F(StoreRebuildTest, TheSourceIsReadAsAReceivedStore) {
  const std::string generated = (home_ / "generated.qnl").string();
  const std::string garbage = (home_ / "garbage.qnl").string();
  fs::create_directories(home_);
  {
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(generated, true));
    // A generated column is computed when it is read: here each row would yield a million zero
    // bytes that the file itself does not hold.
    db.ExecDML(
        "create table SourcePayLog(indexId INTEGER PRIMARY KEY AUTOINCREMENT, Payload Blob "
        "GENERATED ALWAYS AS (zeroblob(1000000)))");
  }
  // SQLite does not look at the content when it opens a file, so the wrong header only shows when
  // the schema is read. That is why this case has a different text from the missing file.
  WriteFile(garbage, std::string(4096, 'x'));
  const struct {
    std::string source;
    std::string told;
  } cases[] = {
      {(home_ / "none.qnl").string(), " open file: unable to open database file"},
      {generated,
       " open file: the store is refused: it holds a generated column \"Payload\" in table "
       "\"SourcePayLog\""},
      {garbage,
       " open file: the store is refused: its schema cannot be read (file is not a "
       "database)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Compared again after the run: for none.qnl this proves that the failed open did not create
    // the file.
    const bool existed = fs::exists(c.source);
    RecordingHost host;
    const RebuildRequest request{c.source, "", (home_ / "out").string(), true};
    EXPECT_EQ(RebuildMessage(request, Run(request, host)), c.source + c.told);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(fs::exists(c.source), existed);
  }
}

TEST_F(StoreRebuildTest, RecordsTheStoreCannotTakeAreSkippedAndCounted) {
  RecordingHost host;
  // The 5,000-byte blob and the NULL payload follow the ten good rows. Both are skipped, the run
  // still succeeds, and the message names the count only because it is not zero.
  const RebuildResult result =
      Run({MakeSource(10, {Bytes(5000, 0xAB), Bytes{}}), "", "out", true}, host);
  ASSERT_TRUE(result);
  EXPECT_EQ(host.taken.load(), 10);
  EXPECT_EQ(result.skipped, 2);
  EXPECT_EQ(RebuildMessage({}, result), "save ok, 2 records skipped");
}

TEST_F(StoreRebuildTest, AWriterThatDiesEndsTheWaitWithAnError) {
  RecordingHost host;
  host.WriterDies();
  const RebuildResult result = Run({MakeSource(10), "", "out", true}, host);
  EXPECT_EQ(result.status, RebuildStatus::kWriterStopped);
  // There is no "save", so a half-filled store is never kept, and no "restore", because the
  // request named no format file.
  EXPECT_EQ(host.calls, (std::vector<std::string>{"start", "stop"}));
}

// The rebuild through the real log store: every raw record becomes one row of the saved store.
// 50,000 records by default (the sanitiser build); QN_STORELIFE_ROWS=1000000 for the full size.
// Through the real store, decoder and dictionary: the rows of the rebuilt capture read with
// the chosen format file, the dictionary has its own formats back afterwards, and the
// program folder's format file is as shipped.
TEST_F(StoreRebuildTest, RebuiltRowsReadWithTheChosenFormats) {
  // Both files define format 1 with different words, so the text of a row tells which file it was
  // read with.
  const std::string shipped = "softVer:V1\n$I:1,S:shipped %d\n";
  WriteFile(home_ / "loginfo.info", shipped);
  WriteFile(home_ / "chosen.info", "softVer:V2\n$I:1,S:chosen %d\n");
  CEnumXmlParser parser;
  CDecodeDict dict(parser);
  DecodeDictSources sources;
  sources.program_dir = home_;
  sources.active_log_info = home_ / "data" / "loginfo.info";
  dict.Init(sources);
  CSigunpackBinding binding;
  CNasNames nas;
  LogRecordDecoder decoder({dict, binding, nas, nullptr, nullptr});
  CAppConfig config;
  CppSQLite3DB db;
  StoreHostStub store_host;
  CLogStore store(store_host, db, &decoder, &config);
  store.SetStoreRoot(root_.string());
  StoreMaintenance maintenance(store, config);
  DictFormatFileLoader formats(dict);
  LogStoreRebuildHost host(store, maintenance, &formats);

  // The argument is 7 as a little-endian 32-bit integer, which %d of the chosen format turns into
  // "chosen 7".
  const Bytes args = {7, 0, 0, 0};
  const Bytes record = BuildDiagItem(BuildDeviceMessage({0xEFFEA55A, 1, MakeTraceWord(2, 0), 0},
                                                        BuildFormatLogPayload(3, 2, 1, args)));
  const fs::path target = home_ / "rebuilt";
  const RebuildRequest request{MakeSource(0, {record}), (home_ / "chosen.info").string(),
                               target.string(), false};
  const RebuildResult result = Run(request, host);
  ASSERT_TRUE(result) << RebuildMessage(request, result);
  // The store picks the file's name itself, so the test looks for the one file in the target
  // folder.
  const std::vector<std::string> saved = FilesIn(target);
  ASSERT_EQ(saved.size(), 1u);
  CppSQLite3DB rebuilt;
  ASSERT_TRUE(rebuilt.Open((target / saved[0]).string(), true));
  auto rows = rebuilt.ExecQuery("select Content from Tracelens where TRaceId = 2");
  ASSERT_FALSE(rows.IsEof());
  EXPECT_EQ(std::string(rows.GetFieldText(0)), "chosen 7");
  EXPECT_EQ(dict.GetFormat(1), "shipped %d");
  EXPECT_EQ(ReadFile(home_ / "loginfo.info"), shipped);
}

TEST_F(StoreRebuildTest, LargeRebuildThroughTheLogStoreMatchesACount) {
  const int n = LargeRows();
  const std::string source = MakeSource(n);
  CAppConfig config;
  CppSQLite3DB db;
  StoreHostStub store_host;
  // No decoder is given: this test counts and numbers rows and does not look at their text.
  CLogStore store(store_host, db, nullptr, &config);
  store.SetStoreRoot((root_).string());
  StoreMaintenance maintenance(store, config);
  LogStoreRebuildHost host(store, maintenance);
  std::vector<int> positions;
  const fs::path target = home_ / "rebuilt";
  const RebuildResult result = Run({source, "", target.string(), true}, host, &positions);
  ASSERT_TRUE(result) << RebuildMessage({}, result);
  EXPECT_EQ(result.skipped, 0);
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.back(), 100);

  const std::vector<std::string> saved = FilesIn(target);
  ASSERT_EQ(saved.size(), 1u);
  CppSQLite3DB direct;
  ASSERT_TRUE(direct.Open(source, true));
  const int source_count = direct.ExecScalar("select count(*) from SourcePayLog");
  CppSQLite3DB rebuilt;
  ASSERT_TRUE(rebuilt.Open((target / saved[0]).string(), true));
  EXPECT_EQ(rebuilt.ExecScalar("select count(*) from Tracelens"), source_count);
  // Together with the equal count this shows that the rows are numbered from 1 to n without a gap.
  EXPECT_EQ(rebuilt.ExecScalar("select max(IndexId) from Tracelens"), source_count);
  EXPECT_EQ(rebuilt.ExecScalar("select count(*) from sqlite_master where name='SourcePayLog'"), 0);
}

}  // namespace
}  // namespace qn::testing
