// The capture dialogs driven offscreen: each click runs the real engine step behind it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "tracelens/capture/archive/qnz_archive.h"
#include "tracelens/ui/split_file_dialog.h"
#include "tracelens/ui/switch_db_dialog.h"
#include "tracelens/ui/unpack_dialog.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and a prompt that records messages in messages_ instead of
// showing them. One QApplication serves the whole suite, since widgets can't be created without
// one.
class CaptureDialogsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv, so they must outlive this function and are
    // static.
    static int argc = 1;
    static char name[] = "capture_dialogs_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  void SetUp() override {
    // The process id and test name keep parallel runs apart. Removing the folder first clears what
    // an earlier run with the same id may have left.
    dir_ = fs::temp_directory_path() /
           ("qn_dialogs_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  DialogPrompt Recorder() {
    // The prompt returns at once, so no test waits for somebody to close a message box.
    return [this](QWidget*, const QString& text) { messages_.push_back(text.toStdString()); };
  }
  // A store of `rows` rows, the row n stamped 2024-03-05 at n minutes past 10:00.
  std::string MakeStore(CppSQLite3DB& db, int rows) {
    const std::string path = (dir_ / "store.qnl").string();
    EXPECT_TRUE(db.Open(path, true));
    db.ExecDML(
        "create table Tracelens(IndexId INTEGER PRIMARY KEY, TRaceId INTEGER, "
        "ClassId INTEGER, SqeNum INTEGER, TimeInfo INTEGER, LogLev INTEGER, SrcId INTEGER, "
        "DstId INTEGER, PCDate INTEGER, PCTime INTEGER, Content varchar(256), Payload Blob)");
    CppSQLite3Statement insert =
        db.Compile("insert into Tracelens(IndexId, PCDate, PCTime) values(?1, ?2, ?3)");
    for (int i = 1; i <= rows; ++i) {
      insert.BindInt(1, i);
      insert.BindInt(2, PackPcDate(2024, 3, 5));
      // The row number is used as the minute, so `rows` must stay below 60. Row 5 gets 10:05:00,
      // which lets the tests work out row counts from times.
      insert.BindInt(3, PackPcTime(10, i, 0, 0));
      insert.ExecDML();
    }
    return path;
  }

  static inline QApplication* app_ = nullptr;
  fs::path dir_;
  std::vector<std::string> messages_;
};

TEST_F(CaptureDialogsTest, UnpackDialogUnpacksAStoreAndReportsFailures) {
  fs::create_directories(dir_ / "cap");
  { std::ofstream(dir_ / "cap" / "s.qnl") << "store bytes"; }
  const StoreArchive made = PackStoreArchive(dir_ / "cap" / "s.qnl", dir_ / "cap", 1552385730);
  ASSERT_TRUE(made);
  UnCompressDlg dialog(nullptr, Recorder());
  // Neither "out" nor "deep" exists yet, so the success case also shows that unpacking creates the
  // target folders.
  dialog.SetData({made.archive.string(), (dir_ / "out" / "deep").string()});
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  dialog.SetData({(dir_ / "missing.qnz").string(), (dir_ / "out").string()});
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  EXPECT_EQ(messages_, (std::vector<std::string>{"uncompress success",
                                                "uncompress fail: bad archive or folder argument"}));
  // The store lands in a subfolder named after the archive, and its file carries the same stem.
  const std::string stem = made.archive.stem().string();
  EXPECT_TRUE(fs::exists(dir_ / "out" / "deep" / stem / (stem + ".qnl")));
}

TEST_F(CaptureDialogsTest, SplitDialogShowsTheStoreAndSplitsOnStart) {
  CppSQLite3DB db;
  MakeStore(db, 30);
  CSplitFileDlg dialog(db, nullptr, Recorder());
  EXPECT_EQ(dialog.RangeText()->text(), "1~30");
  EXPECT_EQ(dialog.StartIndex()->text(), "1");
  EXPECT_EQ(dialog.EndIndex()->text(), "30");
  EXPECT_EQ(dialog.StartTime()->text(), "2024-03-05 10:01:00");
  EXPECT_EQ(dialog.EndTime()->text(), "2024-03-05 10:30:00");
  // The dialog opens in index mode, so the time fields start disabled.
  EXPECT_FALSE(dialog.StartTime()->isEnabled());

  // No target is set yet, so this click only yields the "target file is empty" message checked
  // below.
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
  dialog.StartIndex()->setText("10");
  dialog.EndIndex()->setText("20");
  const std::string target = (dir_ / "part.qnl").string();
  dialog.SetTarget(QString::fromStdString(target));
  // The spy is connected before the click that starts the worker, so the signal can't be missed.
  // Its wait() runs the event loop that queued calls from the worker need.
  QSignalSpy done(&dialog, &CSplitFileDlg::SplitFinished);
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
  ASSERT_TRUE(done.wait(20000));
  EXPECT_EQ(messages_, (std::vector<std::string>{"target file is empty", "success"}));
  CppSQLite3DB part;
  ASSERT_TRUE(part.Open(target, true));
  // Both ends of the range are included: 10 to 20 gives 20 - 10 + 1 = 11 rows.
  EXPECT_EQ(part.ExecScalar("select count(*) from Tracelens"), 11);

  dialog.ByTimeButton()->setChecked(true);
  EXPECT_TRUE(dialog.StartTime()->isEnabled());
  EXPECT_FALSE(dialog.StartIndex()->isEnabled());
  dialog.StartTime()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 5)));
  dialog.EndTime()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 7)));
  // The target is still part.qnl, so this split has to replace the 11 rows of the first one.
  QTest::mouseClick(dialog.StartButton(), Qt::LeftButton);
  ASSERT_TRUE(done.wait(20000));
  // The connection was opened on the first result, so it is closed and reopened to read the new
  // one.
  part.Close();
  ASSERT_TRUE(part.Open(target, true));
  // 10:05 to 10:07 with both ends included selects rows 5, 6 and 7.
  EXPECT_EQ(part.ExecScalar("select count(*) from Tracelens"), 3);
}

// Stands in for the store during a rebuild: its thread takes records off the queue and counts them
// in `taken`, without writing anything. `taken` is atomic because the test thread reads it.
class QueueDrainingHost final : public RebuildHost {
 public:
  // Refuses an empty path. The test below gives no format file and ticks the default box instead.
  bool UseFormatFile(const std::string& path) override { return !path.empty(); }
  void RestoreFormatFile() override {}
  bool StartRebuild(MsgQueue& queue) override {
    // queue_ and run_ are set before the thread starts, because its loop reads both at once.
    queue_ = &queue;
    run_ = true;
    thread_ = std::thread([this] {
      std::vector<std::uint8_t> buffer(0x4000);
      while (run_) {
        // The 5 ms limit brings the loop back to test run_ even when the queue is empty. A Pop
        // that returns nothing is not counted.
        if (queue_->Pop(buffer, std::chrono::milliseconds(5)) > 0) ++taken;
      }
    });
    return true;
  }
  bool WriterAlive() const override { return run_; }
  void StopRebuild() override {
    // run_ must be cleared before the join or the loop would never end. The thread makes at most
    // one more Pop after that, so records still queued would be missing from `taken`.
    run_ = false;
    thread_.join();
  }
  bool SaveAs(const std::string&) override { return true; }
  std::atomic<int> taken{0};

 private:
  MsgQueue* queue_ = nullptr;
  std::atomic<bool> run_{false};
  std::thread thread_;
};

TEST_F(CaptureDialogsTest, SwitchDbDialogRebuildsWithProgress) {
  const std::string source = (dir_ / "mini.qnl").string();
  {
    // The inner scope destroys this connection before the dialog's rebuild reads the file.
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(source, true));
    db.ExecDML(
        "create table SourcePayLog(indexId INTEGER PRIMARY KEY AUTOINCREMENT, Payload Blob)");
    // The recursive query counts from 1 to 7000 and inserts one random 40-byte record for each
    // number.
    db.ExecDML(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 7000) "
        "insert into SourcePayLog(Payload) select randomblob(40) from n");
  }
  // The host is declared before the dialog so that it is destroyed after it. The dialog's
  // destructor may still be joining a worker that uses the host.
  QueueDrainingHost host;
  CSwithDb dialog(host, nullptr, Recorder());
  dialog.SetRequest({source, "", (dir_ / "out").string(), false});
  dialog.DefaultLogInfo()->setChecked(true);
  EXPECT_FALSE(dialog.FormatBrowse()->isEnabled());
  QSignalSpy done(&dialog, &CSwithDb::RebuildFinished);
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  ASSERT_TRUE(done.wait(20000));
  EXPECT_EQ(messages_, std::vector<std::string>{"save ok"});
  // Every source record must pass through the queue exactly once, and all must be taken before
  // StopRebuild.
  EXPECT_EQ(host.taken.load(), 7000);
  // Positions and the final message are queued from one thread to one receiver, so they arrive in
  // order and the last position is already shown here.
  EXPECT_EQ(dialog.Progress()->value(), 100);
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

}  // namespace
}  // namespace qn
