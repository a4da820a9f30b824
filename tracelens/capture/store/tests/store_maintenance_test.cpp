// Maintenance passes, commits, archives, saving and reset, driven pass by pass with an
// injected clock.
#include "tracelens/capture/store/store_maintenance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>

#include "tracelens/capture/archive/zip_folder_helper.h"
#include "tracelens/capture/store/tests/storelife_fixtures.h"

namespace qn::testing {
namespace {

using namespace std::chrono_literals;

class StoreMaintenanceTest : public StoreLifeTest {
 protected:
  void SetUp() override {
    StoreLifeTest::SetUp();
    config_.SetStoreOptions(
        {.LogSize = 50, .LogMinute = 1440, .StoreFiles = 100, .CycDown = 1, .Compress = 0});
    store_ = std::make_unique<CLogStore>(host_, db_, &decoder_, &config_);
    store_->SetStoreRoot(root_.string());
    maintenance_ = std::make_unique<StoreMaintenance>(*store_, config_, clock_);
    ASSERT_EQ(store_->Start(&recv_, "COM3"), 1);
    for (int i = 0; i < 2000 && store_->State() != kTaking; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(store_->State(), kTaking);
    maintenance_->RunPass();  // takes the first file over at time 0
  }
  void TearDown() override {
    maintenance_.reset();
    store_.reset();
    {
      DbLock lock(db_);
      db_.Close();
    }
    StoreLifeTest::TearDown();
  }
  void Feed(int n) {
    for (int i = 0; i < n; ++i)
      ASSERT_TRUE(recv_.Push(FeedRecord(++seq_, 0, 16), FullMode::kBlock));
    ASSERT_TRUE(decoder_.WaitStored(*store_, seq_));
  }
  // Feeds `n` records, then splits the file at the next pass by turning it a day old, and
  // waits for the archive that pass began, if any.
  void FeedAndSplit(int n) {
    Feed(n);
    clock_.Advance(24h);
    ASSERT_TRUE(maintenance_->RunPass().split);
    maintenance_->FinishArchive();
  }
  // One pass, and the archive it began (empty when none was begun or it failed).
  std::string ArchivePass() {
    maintenance_->RunPass();
    return maintenance_->FinishArchive();
  }

  CAppConfig config_;
  FeedDecoder decoder_;
  CppSQLite3DB db_;
  MsgQueue recv_;
  StoreHostStub host_;
  FakeClock clock_;
  std::unique_ptr<CLogStore> store_;
  std::unique_ptr<StoreMaintenance> maintenance_;
  std::uint32_t seq_ = 0;
};

TEST_F(StoreMaintenanceTest, CommitsAtMostEveryHalfSecondAndOnlyAfterNewRows) {
  Feed(3);
  clock_.Set(499ms);
  EXPECT_FALSE(maintenance_->RunPass().committed);
  EXPECT_TRUE(ReadFeedRows(store_->StorePath()).empty()) << "rows still in the open transaction";
  clock_.Set(500ms);
  EXPECT_TRUE(maintenance_->RunPass().committed);
  EXPECT_EQ(ReadFeedRows(store_->StorePath()).size(), 3u);
  clock_.Set(2000ms);
  EXPECT_FALSE(maintenance_->RunPass().committed) << "no new rows";
}

struct AgeCase {
  const char* name;
  int log_minute;
  std::chrono::minutes age;
  bool split;
};
constexpr AgeCase kAgeCases[] = {
    {"a day less a minute stays", 1440, 1439min, false},
    {"a day old splits", 1440, 1440min, true},
    {"one-minute limit splits at one minute", 1, 1min, true},
};

TEST_F(StoreMaintenanceTest, SplitsByAge) {
  for (const AgeCase& c : kAgeCases) {
    SCOPED_TRACE(c.name);
    config_.m_nLogMinute = c.log_minute;
    maintenance_->RunPass();
    Feed(1);
    clock_.Advance(c.age);
    EXPECT_EQ(maintenance_->RunPass().split, c.split);
    if (!c.split) {
      clock_.Advance(24h);
      ASSERT_TRUE(maintenance_->RunPass().split);
    }
  }
}

TEST_F(StoreMaintenanceTest, KeptFileLimitDeletesTheOldestOnePerPass) {
  config_.m_nStoreFiles = 2;
  for (int i = 0; i < 4; ++i) FeedAndSplit(2);
  ASSERT_EQ(store_->StoredFiles().size(), 4u);
  // The passes that split also dropped one file each once there were three: the folder keeps
  // the two newest finished files (records 5-6 and 7-8) and the current, empty one.
  const std::string capture = store_->CaptureDir();
  const std::vector<std::string> files = FilesIn(capture);
  ASSERT_EQ(files.size(), 3u);
  std::vector<std::int64_t> first_records;
  for (const std::string& name : files) {
    const std::vector<FeedRow> rows = ReadFeedRows(capture + name);
    if (!rows.empty()) first_records.push_back(rows.front().seq);
  }
  std::sort(first_records.begin(), first_records.end());
  EXPECT_EQ(first_records, (std::vector<std::int64_t>{5, 7}));
}

// StoreFiles 0 keeps no finished file: only the current one stays.
TEST_F(StoreMaintenanceTest, KeptFileLimitOfZeroKeepsNoFinishedFile) {
  config_.m_nStoreFiles = 0;
  FeedAndSplit(2);
  FeedAndSplit(2);
  EXPECT_EQ(FilesIn(store_->CaptureDir()),
            std::vector<std::string>{fs::path(store_->StorePath()).filename().string()});
}

TEST_F(StoreMaintenanceTest, CompressionArchivesOneFinishedFilePerPassWithDistinctNames) {
  config_.m_bCompress = 1;
  FeedAndSplit(5);  // the split pass has the first file archived already
  FeedAndSplit(7);
  const std::string capture = store_->CaptureDir();
  // Both archives were made in the same (injected) second.
  EXPECT_EQ(FilesIn(capture),
            (std::vector<std::string>{"qnl20190312101530.qnz", "qnl20190312101530_1.qnz",
                                      fs::path(store_->StorePath()).filename().string()}));
  const ZipFolderHelper helper;
  const UnpackResult first = helper.UnpackArchive(capture + "qnl20190312101530.qnz", home_ / "u1");
  const UnpackResult second =
      helper.UnpackArchive(capture + "qnl20190312101530_1.qnz", home_ / "u2");
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(first.store, home_ / "u1" / "qnl20190312101530" / "qnl20190312101530.qnl");
  EXPECT_EQ(ReadFeedRows(first.store.string()).size(), 5u);
  EXPECT_EQ(second.store, home_ / "u2" / "qnl20190312101530_1" / "qnl20190312101530_1.qnl");
  EXPECT_EQ(ReadFeedRows(second.store.string()).size(), 7u);
}

// An archive is read by whoever may read the stores of its capture: it has their mode, the
// one the user's umask gave them.
TEST_F(StoreMaintenanceTest, ArchivesHaveTheModeOfTheCapturesStores) {
  config_.m_bCompress = 1;
  struct Case {
    mode_t mask;
    const char* mode;
  };
  for (const Case c : {Case{022, "644"}, Case{027, "640"}, Case{077, "600"}}) {
    SCOPED_TRACE(c.mode);
    const mode_t saved = ::umask(c.mask);
    FeedAndSplit(1);  // the next store is made under the mask
    FeedAndSplit(1);  // and archived at the roll-over after it
    ::umask(saved);
    std::vector<std::string> archives;
    for (const std::string& name : FilesIn(store_->CaptureDir()))
      if (fs::path(name).extension() == ".qnz") archives.push_back(name);
    ASSERT_FALSE(archives.empty());
    const auto mode = [](const fs::path& path) {  // "644" and the like
      char octal[8];
      std::snprintf(octal, sizeof octal, "%o", unsigned(fs::status(path).permissions()));
      return std::string(octal);
    };
    const std::string store_mode = mode(store_->StorePath());
    EXPECT_EQ(store_mode, c.mode);
    // The newest archive: names of one second grow as _1, _2, ... (fewer than ten here).
    EXPECT_EQ(mode(store_->CaptureDir() + archives.back()), store_mode) << archives.back();
  }
}

// A finished file whose archive fails (here: it is briefly away) stays listed. It is tried
// again a second later or at the next roll-over, not at every pass.
TEST_F(StoreMaintenanceTest, FailedArchiveIsTriedAgainAfterASecondOrAtTheNextRollOver) {
  struct Case {
    const char* name;
    std::function<void()> retry;
  };
  const Case cases[] = {
      {"a second later", [&] { clock_.Advance(kArchiveRetrySpacing); }},
      {"at the next roll-over",
       [&] { ASSERT_TRUE(store_->RequestFileSwitch(FileRequest::kSplit).executed); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    config_.m_bCompress = 0;
    FeedAndSplit(3);
    const fs::path finished = store_->StoredFiles().back();
    const fs::path away = home_ / "away.qnl";
    fs::rename(finished, away);
    config_.m_bCompress = 1;
    EXPECT_TRUE(ArchivePass().empty());
    fs::rename(away, finished);
    clock_.Advance(kArchiveRetrySpacing - 1ms);
    EXPECT_TRUE(ArchivePass().empty());
    EXPECT_TRUE(fs::exists(finished));
    c.retry();
    const std::string archive = ArchivePass();
    ASSERT_FALSE(archive.empty());
    EXPECT_FALSE(fs::exists(finished));
    const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(archive, home_ / "u" / c.name);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(ReadFeedRows(unpacked.store.string()).size(), 3u);
  }
}

// While a finished file is packed, the passes go on committing the current one, and the
// archive is taken over at the pass after it ends.
class PackWhileCommittingTest : public StoreMaintenanceTest {
 protected:
  void SetUp() override {
    StoreMaintenanceTest::SetUp();
    maintenance_ = std::make_unique<StoreMaintenance>(
        *store_, config_, clock_,
        [this](const fs::path& store_file, const fs::path& folder, std::time_t when) {
          {
            std::unique_lock lock(mutex_);
            packing_ = true;
            changed_.notify_all();
            // Bounded, so that a pass that waits for the pack itself still ends (and fails).
            changed_.wait_for(lock, 5s, [this] { return released_; });
          }
          StoreArchive made = PackStoreArchive(store_file, folder, when);
          packed_ = true;
          return made;
        });
    maintenance_->RunPass();
  }
  void WaitUntilPacking() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return packing_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

  std::mutex mutex_;  // guards packing_ and released_
  std::condition_variable changed_;
  bool packing_ = false;
  bool released_ = false;
  std::atomic<bool> packed_{false};
};

TEST_F(PackWhileCommittingTest, CommitsGoOnWhileAStoreIsPacked) {
  config_.m_bCompress = 1;
  Feed(3);
  clock_.Advance(24h);
  const MaintenancePass split = maintenance_->RunPass();
  ASSERT_TRUE(split.split);
  WaitUntilPacking();
  Feed(2);
  clock_.Advance(kCommitSpacing);
  const MaintenancePass during = maintenance_->RunPass();
  EXPECT_FALSE(packed_) << "the pass waited for the pack";
  EXPECT_TRUE(during.committed);
  EXPECT_TRUE(during.archived.empty());
  const std::vector<FeedRow> rows = ReadFeedRows(store_->StorePath());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.back().seq, 5);
  Release();
  const std::string archive = maintenance_->FinishArchive();
  ASSERT_FALSE(archive.empty());
  const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(archive, home_ / "u");
  ASSERT_TRUE(unpacked);
  EXPECT_EQ(ReadFeedRows(unpacked.store.string()).size(), 3u);
}

TEST_F(StoreMaintenanceTest, DelCatchKeepsTheArchiveWorkFolder) {
  WriteSharedIni("[sysCfg]\ndelCatch=1\n");
  config_.m_bCompress = 1;
  FeedAndSplit(1);
  EXPECT_TRUE(fs::is_directory(store_->CaptureDir() + "qnl20190312101530"));
  EXPECT_TRUE(fs::exists(store_->CaptureDir() + "qnl20190312101530.qnz"));
}

TEST_F(StoreMaintenanceTest, SaveMovesStoresEarlierArchivesAndDumps) {
  config_.m_bCompress = 1;
  FeedAndSplit(4);  // an archive made earlier in the capture
  config_.m_bCompress = 0;
  Feed(3);
  const std::string capture = store_->CaptureDir();
  std::ofstream(capture + "modem_1234.bin") << "dump";
  const std::string current = fs::path(store_->StorePath()).filename().string();

  const SaveResult saved = maintenance_->SaveAsData(home_ / "saved", true);
  ASSERT_TRUE(saved) << saved.left.size();
  EXPECT_EQ(saved.moved, 3);
  std::vector<std::string> expected{current, "qnl20190312101530.qnz"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(home_ / "saved"), expected);
  EXPECT_EQ(FilesIn(home_ / "saved" / "UEDumpFiles"), std::vector<std::string>{"modem_1234.bin"});
  EXPECT_EQ(ReadFeedRows((home_ / "saved" / current).string()).size(), 3u);
  EXPECT_FALSE(fs::exists(capture));
  EXPECT_NE(store_->CaptureDir(), capture) << "capturing goes on in a new folder";
}

TEST_F(StoreMaintenanceTest, SaveWhoseMovesFailReportsFailureAndKeepsTheFolderThroughReset) {
  Feed(2);
  const std::string capture = store_->CaptureDir();
  const std::string current = fs::path(store_->StorePath()).filename().string();
  fs::create_directories(home_ / "saved");
  std::ofstream(home_ / "saved" / current) << "someone else's file";

  const SaveResult saved = maintenance_->SaveAsData(home_ / "saved", true);
  EXPECT_EQ(saved.status, SaveStatus::kMovesFailed);
  EXPECT_EQ(saved.left, std::vector<std::string>{current});
  EXPECT_EQ(saved.reason, capture + current + " could not be moved to " +
                              (home_ / "saved" / current).string() + ": File exists");
  ASSERT_TRUE(fs::exists(capture + current));
  EXPECT_EQ(ReadFeedRows(capture + current).size(), 2u);

  // Reset and close of the capture that follows never delete the folder left behind.
  EXPECT_TRUE(maintenance_->RenewFile());
  maintenance_->CloseStore();
  EXPECT_TRUE(fs::exists(capture + current));
}

TEST_F(StoreMaintenanceTest, SaveRefusesATargetInsideTheCaptureOrOneThatCannotBeMade) {
  Feed(1);
  const std::string capture = store_->CaptureDir();
  EXPECT_EQ(maintenance_->SaveAsData(capture, false).status, SaveStatus::kTargetInCapture);
  EXPECT_EQ(maintenance_->SaveAsData(fs::path(capture) / "sub", false).status,
            SaveStatus::kTargetInCapture);
  EXPECT_EQ(maintenance_->SaveAsData("", false).status, SaveStatus::kNoTarget);
  // A folder the system refuses: its reason is told.
  const SaveResult refused = maintenance_->SaveAsData("/proc/no/such/x.qnl", false);
  EXPECT_EQ(refused.status, SaveStatus::kTargetFailed);
  EXPECT_EQ(refused.reason, "No such file or directory");
  EXPECT_EQ(store_->State(), kTaking) << "a refused save leaves the capture running";
}

struct ResetCase {
  const char* name;
  const char* ini;
  bool old_folder_stays;
};
constexpr ResetCase kResetCases[] = {
    {"reset discards the capture", "", false},
    {"delCatch keeps it", "[sysCfg]\ndelCatch=1\n", true},
};

TEST_F(StoreMaintenanceTest, ResetStartsANewCapture) {
  for (const ResetCase& c : kResetCases) {
    SCOPED_TRACE(c.name);
    WriteSharedIni(c.ini);
    Feed(1);
    const std::string old_capture = store_->CaptureDir();
    std::ofstream(old_capture + "marker.bin") << "dump";
    EXPECT_TRUE(maintenance_->RenewFile());
    EXPECT_TRUE(fs::is_directory(store_->CaptureDir()));
    EXPECT_TRUE(fs::exists(store_->StorePath()));
    EXPECT_EQ(fs::exists(old_capture + "marker.bin"), c.old_folder_stays);
    Feed(1);
    EXPECT_EQ(ReadFeedRows(store_->StorePath()).size(), 0u) << "a fresh file, still uncommitted";
    EXPECT_EQ(store_->LastIndexId(), 1);
  }
}

}  // namespace
}  // namespace qn::testing
