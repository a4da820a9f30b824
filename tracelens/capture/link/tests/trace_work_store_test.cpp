// The work object's store operations on the real store: reset, save, close, the pending
// record for a crash, and opening stored captures (".qnl", and ".qnz" through "Tmpplay").
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "platform/tests/test_support.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/tests/full_disk_vfs.h"
#include "tracelens/capture/crash/crash_handler.h"
#include "tracelens/capture/link/tests/trace_work_fixture.h"

namespace qn::test {
namespace {

std::string QueryText(const std::string& path, const std::string& sql) {
  CppSQLite3DB db;
  if (!db.Open(path, true)) return "(no file)";
  auto rows = db.ExecQuery(sql);
  return rows.IsEof() ? "(no row)" : rows.GetFieldText(0);
}

// The one file of `folder` with `extension`, or an empty path.
fs::path OnlyFile(const fs::path& folder, const std::string& extension) {
  fs::path found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() != extension) continue;
    if (!found.empty()) return {};
    found = entry.path();
  }
  return found;
}

// A class-7 report 0x60003 (no control report) with payload 00 00 00 00, and its bytes as the
// pending-record text: IndexId 0, Length 20, PCDate and PCTime 0, SyncWord 0, device Length 14,
// SqeNum 0, TraceWord 0x600037, TimeInfo 0, payload.
const Bytes kPlainReport = MakeTraceRecord(0x60003 << 4 | 7, Bytes{0, 0, 0, 0});
constexpr char kPlainReportHex[] =
    "\\x00\\x00\\x00\\x00\\x14\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00\\x00"
    "\\x00\\x00\\x00\\x00\\x0E\\x00\\x00\\x00\\x37\\x00\\x60\\x00\\x00\\x00\\x00\\x00"
    "\\x00\\x00\\x00\\x00";

class TraceWorkStoreTest : public TraceWorkTest {
 protected:
  // Captures `count` class-9 reports, stops and saves the capture into "saved".
  fs::path CaptureAndSave(int count) {
    StartConnected();
    CaptureReports(count);
    work_->StopWork();
    const fs::path target = program_dir_ / "saved";
    const SaveResult saved = work_->SaveAs(target, false);
    EXPECT_TRUE(saved) << static_cast<int>(saved.status);
    return target;
  }
  bool ReplayedRows(std::uint64_t rows) {
    return work_->Replay().WaitFinished(kWait) && work_->Replay().RowsDispatched() == rows;
  }
  fs::path PlayRoot() const { return program_dir_ / "Tmpplay"; }
};

TEST_F(TraceWorkStoreTest, ResetDiscardsTheCaptureAndNotesTheVersionFirstInTheNewFile) {
  StartConnected();
  CaptureReports(2);
  SendReport(UE_RPT_VERSION, {'V', '1', '0', '0', 0});
  ASSERT_TRUE(WaitUntil([&] { return work_->VersionState().version_reports == 1; }));

  ASSERT_TRUE(work_->ResetStore());
  // A new capture within the same second may take the same names: what counts is that
  // nothing of the old one is left and the new file starts with the modem's version.
  const std::string path = store_->StorePath();
  ASSERT_TRUE(
      WaitUntil([&] { return QueryText(path, "select Content from Tracelens") == "V100"; }));
  EXPECT_EQ(QueryInt(path, "select count(*) from Tracelens"), 1);
  EXPECT_EQ(QueryInt(path, "select TRaceId from Tracelens where IndexId = 1"), kClassOwnRow);
  EXPECT_TRUE(work_->IsConnected()) << "a reset goes on capturing";
}

TEST_F(TraceWorkStoreTest, SaveAsMovesTheStoppedCaptureIntoTheTarget) {
  StartConnected();
  CaptureReports(3);
  work_->StopWork();
  const std::string capture = store_->CaptureDir();
  const fs::path store_name = fs::path(store_->StorePath()).filename();

  const SaveResult saved = work_->SaveAs(program_dir_ / "saved", false);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved.moved, 1);
  EXPECT_FALSE(fs::exists(capture));
  EXPECT_FALSE(store_->HasOpenCapture());
  EXPECT_EQ(QueryInt((program_dir_ / "saved" / store_name).string(),
                     "select count(*) from Tracelens where TRaceId = 9"),
            3);
}

TEST_F(TraceWorkStoreTest, SaveIntoTheCaptureItselfIsRefusedAndKeepsTheCapture) {
  StartConnected();
  CaptureReports(1);
  work_->StopWork();
  const std::string capture = store_->CaptureDir();
  const SaveResult saved = work_->SaveAs(fs::path(capture) / "inner", false);
  EXPECT_EQ(saved.status, SaveStatus::kTargetInCapture);
  EXPECT_TRUE(store_->HasOpenCapture());
  EXPECT_TRUE(fs::exists(store_->StorePath()));
}

TEST_F(TraceWorkStoreTest, CloseStoreDiscardsTheStoppedCapture) {
  StartConnected();
  CaptureReports(1);
  work_->StopWork();
  const std::string capture = store_->CaptureDir();
  work_->CloseStore();
  EXPECT_FALSE(fs::exists(capture));
  EXPECT_FALSE(store_->HasOpenCapture());
}

TEST_F(TraceWorkStoreTest, PendingRecordIsTheLastRecordTakenAsHexText) {
  const std::string base = (program_dir_ / "pending").string();
  EXPECT_EQ(work_->DumpPendingRawData(base), base + "_srcData.qn_err") << "nothing taken yet";
  EXPECT_FALSE(fs::exists(base + "_srcData.qn"));

  StartConnected();
  ASSERT_TRUE(server_.SendRecords({kPlainReport}));
  ASSERT_TRUE(WaitUntil([&] { return store_->LastIndexId() == 1; }));
  EXPECT_EQ(work_->DumpPendingRawData(base), kPlainReportHex);
  EXPECT_EQ(testing::ReadFile(base + "_srcData.qn"), kPlainReportHex);
}

TEST_F(TraceWorkStoreTest, CrashWritesThePendingRecordOfTheRunningCapture) {
  // The child runs the test afresh, in a program folder of its own: the parent's dump folder
  // reaches it through the environment (set once, by the parent), and it removes its own
  // program folder before it crashes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path dump = program_dir_ / "dump";
  const char* inherited = ::getenv("QN_LINK_CRASH_DUMP");  // the child keeps the parent's
  const testing::ScopedEnv crash_dump("QN_LINK_CRASH_DUMP",
                                      inherited ? std::string(inherited) : dump.string());
  EXPECT_EXIT(
      {
        const fs::path child_dump = ::getenv("QN_LINK_CRASH_DUMP");
        if (InstallCrashHandler({child_dump.string() + "/", "stem", "written", "not written"}) !=
            CrashInstallStatus::kInstalled) {
          _exit(3);
        }
        store_->SetCrashPendingBase((child_dump / "stem").string());
        if (!work_->StartWork("_7") || !server_.WaitForClient(kWait)) _exit(4);
        server_.SendRecords({kPlainReport});
        if (!WaitUntil([&] { return store_->LastIndexId() == 1; })) _exit(5);
        fs::remove_all(program_dir_);
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "written");
  EXPECT_EQ(testing::ReadFile(dump / "stem_7_srcData.qn"), kPlainReportHex);
}

TEST_F(TraceWorkStoreTest, OpensASavedStoreAndReplaysItsReports) {
  const fs::path store = OnlyFile(CaptureAndSave(3), ".qnl");
  ASSERT_FALSE(store.empty());
  const OpenLogResult opened = work_->OpenLogFile(store.string());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened.store, store.string());
  EXPECT_EQ(work_->OpenedStore(), store.string());
  EXPECT_TRUE(ReplayedRows(3));
}

TEST_F(TraceWorkStoreTest, ArchiveIsUnpackedIntoTmpplayAfreshAtEveryOpen) {
  config_->m_bCompress = 1;  // the save packs the store into a ".qnz"
  const fs::path archive = OnlyFile(CaptureAndSave(2), ".qnz");
  ASSERT_FALSE(archive.empty());

  fs::path last_fresh;
  for (int open = 1; open <= 2; ++open) {
    SCOPED_TRACE(open);
    const OpenLogResult opened = work_->OpenLogFile(archive.string());
    ASSERT_TRUE(opened);
    // Tmpplay/<fresh folder>/qnl<stamp>/qnl<stamp>.qnl, the folder before it gone
    const fs::path inner = fs::path(opened.store).parent_path();
    const fs::path fresh = inner.parent_path();
    EXPECT_EQ(fresh.parent_path(), PlayRoot());
    EXPECT_NE(fresh, last_fresh);
    EXPECT_EQ(std::distance(fs::directory_iterator(PlayRoot()), fs::directory_iterator()), 1);
    EXPECT_EQ(fs::path(opened.store).stem(), inner.filename());
    EXPECT_TRUE(ReplayedRows(2));
    last_fresh = fresh;
  }
  // Opening something else lets the unpacked folder go, even when that open fails.
  const OpenLogResult missing = work_->OpenLogFile((program_dir_ / "missing.qnl").string());
  EXPECT_EQ(missing.status, OpenLogStatus::kOpenFailed);
  EXPECT_EQ(OpenLogStatusText(missing.status), "open file error");
  EXPECT_TRUE(fs::is_empty(PlayRoot()));
}

// A store file a capture was killed in before its first table has no bytes: its open says the
// file holds no log, apart from a database that holds no log table.
TEST_F(TraceWorkStoreTest, AStoreWithoutLogTellsWhetherTheFileIsEmpty) {
  enum class Kind { kFile, kFolder, kFifo };
  struct Case {
    const char* name;
    Kind kind;
    const char* sql;  // run in the file before the open; null: the file is left empty
    const char* reason;
  };
  const Case cases[] = {
      {"empty.qnl", Kind::kFile, nullptr, "the file is empty: it holds no log"},
      {"other.qnl", Kind::kFile, "create table Other(x)", "no log table"},
      {"folder.qnl", Kind::kFolder, nullptr, "it is a folder, not a log file"},
      {"fifo.qnl", Kind::kFifo, nullptr, "it is no regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = program_dir_ / c.name;
    if (c.kind == Kind::kFile) std::ofstream{file};
    if (c.kind == Kind::kFolder) fs::create_directory(file);
    if (c.kind == Kind::kFifo) {
      ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    }
    if (c.sql) {
      CppSQLite3DB db;
      ASSERT_TRUE(db.Open(file.string(), true));
      DbLock lock(db);
      ASSERT_EQ(db.ExecDML(c.sql), 0) << db.LastError().ErrorMessage();
      db.Close();
    }
    const OpenLogResult opened = work_->OpenLogFile(file.string());
    EXPECT_EQ(opened.status, OpenLogStatus::kOpenFailed);
    EXPECT_EQ(opened.reason, c.reason);
  }
}

TEST_F(TraceWorkStoreTest, DamagedArchiveIsAFileError) {
  const fs::path archive = program_dir_ / "broken.qnz";
  std::ofstream(archive) << "not a zip archive";
  const OpenLogResult opened = work_->OpenLogFile(archive.string());
  EXPECT_EQ(opened.status, OpenLogStatus::kUnpackFailed);
  EXPECT_EQ(OpenLogStatusText(opened.status), "File Error");
  EXPECT_EQ(opened.reason, "archive cannot be opened");
  EXPECT_TRUE(fs::is_empty(PlayRoot()));
}

TEST_F(TraceWorkStoreTest, OpenIsRefusedWhileWorkRunsOrAnUnsavedCaptureRemains) {
  const fs::path store = OnlyFile(CaptureAndSave(1), ".qnl");
  StartConnected();
  CaptureReports(1);
  EXPECT_EQ(work_->OpenLogFile(store.string()).status, OpenLogStatus::kWorking);
  work_->StopWork();
  EXPECT_EQ(work_->OpenLogFile(store.string()).status, OpenLogStatus::kCaptureOpen);
  work_->CloseStore();
  EXPECT_TRUE(work_->OpenLogFile(store.string()));
}

// A disk that fills during a capture: the host is told once, with SQLite's reason, and the
// statistics the status bar shows count every row lost, those of the failed commit too.
TEST_F(TraceWorkTest, FullDiskIsToldAndItsRowsCountInTheStatistics) {
  testing::FullDiskVfs disk((program_dir_ / "root").string());
  StartConnected();
  CaptureReports(3);
  disk.Fill();  // the next commit fails
  for (int i = 0; i < 2; ++i) SendReport(0x80002, {std::uint8_t(i)}, 9);
  ASSERT_TRUE(WaitUntil([&] {
    return work_->GetStats().rows_not_stored == 5 &&
           !host_.Get(&RecordingHost::unavailable).empty();
  })) << work_->GetStats().rows_not_stored;
  EXPECT_EQ(host_.Get(&RecordingHost::unavailable), std::vector<std::string>{store_->StorePath()});
  EXPECT_EQ(work_->GetStats().records_lost_queue_full, 0u);
  work_->StopWork();
  EXPECT_EQ(QueryInt(store_->StorePath(), "select count(*) from Tracelens"), 0);
}

// Rows of the capture's store files (0 for a file that does not open).
int CaptureRows(const std::string& folder) {
  int rows = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".qnl")
      rows += std::max(0, QueryInt(entry.path().string(), "select count(*) from Tracelens"));
  return rows;
}

// Once the disk has room again, storing goes on in a new file of the same capture by itself:
// every record received is stored or counted as not stored.
TEST_F(TraceWorkTest, StoringGoesOnInANewFileOnceTheDiskHasRoomAgain) {
  testing::FullDiskVfs disk((program_dir_ / "root").string());
  StartConnected();
  CaptureReports(3);
  disk.Fill();
  for (int i = 0; i < 2; ++i) SendReport(0x80002, {std::uint8_t(i)}, 9);
  ASSERT_TRUE(WaitUntil([&] { return work_->GetStats().rows_not_stored == 5; }));
  const std::string full = store_->StorePath();
  disk.Free();
  ASSERT_TRUE(WaitUntil([&] { return !store_->StoringStopped(); }));
  EXPECT_NE(store_->StorePath(), full);
  CaptureReports(4);
  work_->StopWork();

  const TraceStats stats = work_->GetStats();
  EXPECT_EQ(stats.records_received, 9u);
  EXPECT_EQ(stats.rows_not_stored, 5u);
  EXPECT_EQ(CaptureRows(store_->CaptureDir()), 4);
  EXPECT_EQ(host_.Get(&RecordingHost::reasons),
            std::vector<std::string>{"database or disk is full"});
}

// No capture folder can be made (the store root lies below a plain file): every record received
// is counted in the statistics the status bar and the summary show, and the user is told why.
TEST_F(TraceWorkTest, RecordsWithoutACaptureFolderAreCountedAsNotStored) {
  std::ofstream(program_dir_ / "plain") << "x";
  store_->SetStoreRoot((program_dir_ / "plain" / "root").string());
  StartConnected();
  constexpr int kSent = 50;
  for (int i = 0; i < kSent; ++i) SendReport(0x80002, {std::uint8_t(i)}, 9);
  ASSERT_TRUE(WaitUntil([&] { return work_->GetStats().records_received == kSent; }));
  work_->StopWork();
  const TraceStats stats = work_->GetStats();
  EXPECT_EQ(stats.rows_not_stored + stats.records_lost_queue_full, std::uint64_t{kSent});
  ASSERT_EQ(host_.Get(&RecordingHost::reasons).size(), 1u);
  EXPECT_EQ(host_.Get(&RecordingHost::reasons)[0],
            "the capture folder cannot be created: Not a directory");
}

}  // namespace
}  // namespace qn::test
