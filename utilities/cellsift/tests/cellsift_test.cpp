// Cellsift on phone logs built here: the CSV lines, dump files, names that would leave the
// target folder, the payload bound, failures that must not read as success, and the dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <random>

#include "platform/about/tests/about_probe.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "utilities/cellsift/cellsift_dialog.h"
#include "utilities/cellsift/phone_log_export.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;

// One memDump row to insert. The name is bound as it stands, so hostile and repeated names reach
// the export unaltered.
struct Dump {
  std::string name;
  std::vector<std::uint8_t> payload;
};

// A phone log with the given rows; a table is left out when `with_*` is false.
std::string MakePhoneLog(const fs::path& dir,
                         const std::vector<std::pair<std::string, std::string>>& lines,
                         const std::vector<Dump>& dumps, bool with_log_info = true,
                         bool with_mem_dump = true) {
  // The file name is fixed, so logs made in one directory share one path; a test that needs a
  // second log uses another TempDir.
  const std::string path = (dir / "Monitor.qnlx").string();
  CppSQLite3DB db;
  EXPECT_TRUE(db.Open(path, true));
  if (with_log_info) {
    db.ExecDML("create table LogInfo(tTime text, log text)");
    // One prepared statement serves every row: both parameters are bound again on each pass before
    // it runs.
    CppSQLite3Statement insert = db.Compile("insert into LogInfo(tTime, log) values(?1, ?2)");
    for (const auto& [time, log] : lines) {
      insert.BindText(1, time);
      insert.BindText(2, log);
      EXPECT_EQ(insert.ExecDML(), 1);
    }
  }
  if (with_mem_dump) {
    db.ExecDML("create table memDump(tTime text, tFileName text, payload blob)");
    // The time is the same for all dumps because nothing in the export result depends on it; only
    // name and payload vary.
    CppSQLite3Statement insert =
        db.Compile("insert into memDump(tTime, tFileName, payload) values('12:00', ?1, ?2)");
    for (const Dump& dump : dumps) {
      insert.BindText(1, dump.name);
      insert.BindBlob(2, dump.payload);
      EXPECT_EQ(insert.ExecDML(), 1);
    }
  }
  return path;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PhoneLogExport, CsvLinesMakeCommasAndLineEndsSpacesAndEndWithCrLf) {
  TempDir dir;
  const auto target = dir.Path() / "PhoneLog_1234";
  fs::create_directory(target);
  // Each row is one case: several commas, a plain text, an empty log, and line ends of all kinds.
  // In the last row CR and LF are replaced one by one, so "rrc\r\nsetup" gets two spaces, and the
  // final CR leaves a space before the line's own CR LF.
  const std::string log = MakePhoneLog(
      dir.Path(),
      {{"12:00", "a,b,c"}, {"12:01", "attach ok"}, {"12:02", ""}, {"12:03", "rrc\r\nsetup\nok\r"}},
      {});
  const PhoneLogExport result = ExportPhoneLog(log, target);
  EXPECT_EQ(ExportMessage(result), "export success");
  EXPECT_EQ(result.csv_lines, 4);
  EXPECT_EQ(ReadFile(target / "UElog.csv"),
            "12:00,a b c\r\n12:01,attach ok\r\n12:02,\r\n12:03,rrc  setup ok \r\n");
  EXPECT_EQ(result.dumps_written, 0);
}

TEST(PhoneLogExport, DumpFilesWithoutLogLinesLaterRowOfTheSameNameWins) {
  TempDir dir;
  const auto target = dir.Path() / "out";
  fs::create_directory(target);
  // The explicit length 3 matters: built from the bare literal, the string would end at the
  // leading zero byte and the payload would be empty.
  const std::string log = MakePhoneLog(dir.Path(), {},
                                       {{"dump1.bin", Bytes(std::string("\x00\x01\xff", 3))},
                                        {"dump2.bin", Bytes("second")},
                                        {"dump2.bin", Bytes("third")},
                                        {"sub\\inner.bin", Bytes("x")}});
  // The folder is made beforehand, so the case rests only on '\' being taken as a separator; on
  // Linux it would otherwise be an ordinary character of the file name.
  fs::create_directory(target / "sub");
  const PhoneLogExport result = ExportPhoneLog(log, target);
  EXPECT_EQ(ExportMessage(result), "export success");
  // LogInfo exists here but has no rows, which must leave no CSV at all rather than an empty one.
  EXPECT_FALSE(fs::exists(target / "UElog.csv"));
  EXPECT_EQ(ReadFile(target / "dump1.bin"), std::string("\x00\x01\xff", 3));
  EXPECT_EQ(ReadFile(target / "dump2.bin"), "third");
  EXPECT_EQ(ReadFile(target / "sub" / "inner.bin"), "x");
  // The count is of rows written, not of files left: both dump2.bin rows count, so four rows leave
  // three files.
  EXPECT_EQ(result.dumps_written, 4);
}

TEST(PhoneLogExport, HostileNamesAreRefusedAndTheRestWritten) {
  TempDir dir;
  // Two levels below the temporary directory, so an escaping name still lands where the test can
  // look: "../x" and "a/../../x" would both give a/x.
  const auto target = dir.Path() / "a" / "out";
  fs::create_directories(target);
  // The first twelve leave the target or name no file; the last three are spellings of the CSV's
  // name. "./UElog.csv" shows that comparing the raw name is not enough, since the path it leads
  // to is what counts.
  const char* hostile[] = {"../x",   "..\\x", "/tmp/x", "\\x", "C:\\x",   "a/../../x",
                           "sub/..", "..",    ".",      "",    "folder/", "a\\..\\..\\x",
                           "UElog.csv", "uelog.CSV", "./UElog.csv"};
  std::vector<Dump> dumps;
  for (const char* name : hostile) dumps.push_back({name, Bytes("evil")});
  // The good row comes last, so it is written only if the refusals before it did not end the
  // export.
  dumps.push_back({"good.bin", Bytes("good")});
  const std::string log = MakePhoneLog(dir.Path(), {{"12:00", "x"}}, dumps);
  const PhoneLogExport result = ExportPhoneLog(log, target);
  EXPECT_EQ(result.dumps_written, 1);
  EXPECT_EQ(ReadFile(target / "good.bin"), "good");
  EXPECT_EQ(ReadFile(target / "UElog.csv"), "12:00,x\r\n");
  ASSERT_EQ(result.skipped.size(), std::size(hostile));
  EXPECT_EQ(result.skipped[0], "../x: name outside the target folder");
  EXPECT_FALSE(fs::exists(dir.Path() / "a" / "x"));
  EXPECT_FALSE(fs::exists(dir.Path() / "x"));
  const std::string message = ExportMessage(result);
  EXPECT_EQ(message.rfind("export incomplete\n", 0), 0u) << message;
  EXPECT_NE(message.find("C:\\x: name outside the target folder"), std::string::npos);
  // The leading line feed ties the match to the start of a line, and the odd letter case shows
  // that the name is reported as stored.
  EXPECT_NE(message.find("\nuelog.CSV: the name of the CSV export"), std::string::npos) << message;
}

TEST(PhoneLogExport, PayloadBoundIsTenMebibytes) {
  TempDir dir;
  const auto target = dir.Path() / "out";
  fs::create_directory(target);
  // 0xA00000 is 10 * 1024 * 1024 = 10485760, exactly the bound and still accepted; one byte more
  // is refused. The numbers are written out instead of using kMaxDumpBytes, so a changed constant
  // fails here.
  std::vector<std::uint8_t> largest(0xA00000, 0x5A);
  std::vector<std::uint8_t> over(0xA00001, 0x5A);
  const std::string log =
      MakePhoneLog(dir.Path(), {}, {{"largest.bin", largest}, {"over.bin", over}});
  const PhoneLogExport result = ExportPhoneLog(log, target);
  EXPECT_EQ(fs::file_size(target / "largest.bin"), 0xA00000u);
  EXPECT_FALSE(fs::exists(target / "over.bin"));
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(result.skipped[0], "over.bin: 10485761 bytes, more than 10485760");
}

TEST(PhoneLogExport, FailuresAreNotReportedAsSuccess) {
  TempDir dir;
  // Missing phone log: not created, nothing written.
  const auto missing = dir.Path() / "none.qnlx";
  EXPECT_EQ(ExportMessage(ExportPhoneLog(missing.string(), dir.Path())), "phone log open fail");
  EXPECT_FALSE(fs::exists(missing));
  // A file that is not SQLite.
  testing::WriteFile(dir.Path() / "text.qnlx", "this is not a database file at all, just text");
  // SQLite reads a file's header only on first access, so opening alone does not expose a text
  // file; the export has to notice it and still report an open failure.
  EXPECT_EQ(ExportMessage(ExportPhoneLog((dir.Path() / "text.qnlx").string(), dir.Path())),
            "phone log open fail");
  // A target folder that does not exist: UElog.csv and the dump cannot be written.
  const std::string log = MakePhoneLog(dir.Path(), {{"12:00", "x"}}, {{"d.bin", Bytes("d")}});
  // The log itself is sound here, so the failures come from writing. The message names the CSV
  // first, then the skipped rows.
  const PhoneLogExport result = ExportPhoneLog(log, dir.Path() / "gone");
  EXPECT_TRUE(result.csv_failed);
  EXPECT_EQ(ExportMessage(result),
            "export incomplete\nUElog.csv could not be written\nd.bin: cannot be written");
  // Neither table: nothing to do, nothing failed.
  TempDir empty;
  const std::string bare = MakePhoneLog(empty.Path(), {}, {}, false, false);
  EXPECT_EQ(ExportMessage(ExportPhoneLog(bare, empty.Path())), "export success");
}

TEST(PhoneLogExport, RandomNamesNeverLeaveTheTarget) {
  // Only the path calculation is tested: nothing is written, and the folder need not exist.
  const fs::path target = "/srv/logs/PhoneLog_1";
  // The fixed seed makes every run try the same names, so a failure can be repeated.
  std::mt19937 random(20261217);
  // These are the characters that refused names are built from: both separators, the dot and a
  // drive prefix, with 'a' as filler.
  const std::string alphabet = "./\\aC:";
  int accepted = 0;
  for (int i = 0; i < 50000; ++i) {
    // Lengths run from 0 to 11, so the empty name is tried too.
    std::string name(random() % 12, ' ');
    for (char& c : name) c = alphabet[random() % alphabet.size()];
    const auto file = DumpFilePath(target, name);
    if (!file) continue;
    ++accepted;
    const std::string text = file->string();
    // The slash at the end of the prefix matters: without it a sibling such as
    // "/srv/logs/PhoneLog_10" would pass as inside. The size check below then asks for at least
    // one character after that slash.
    ASSERT_EQ(text.rfind("/srv/logs/PhoneLog_1/", 0), 0u) << name << " -> " << text;
    ASSERT_EQ(text.find("/../"), std::string::npos) << name;
    ASSERT_GT(text.size(), target.string().size() + 1) << name;
  }
  // Guards the loop itself: a DumpFilePath that refused everything would pass all the checks
  // above.
  EXPECT_GT(accepted, 100);  // the alphabet makes plenty of plain names too
}

// Damages a valid log at random and checks only where files appear. The result is not compared,
// because a damaged log may still open and give some rows.
TEST(PhoneLogExport, DamagedPhoneLogsNeverWriteOutsideTheTarget) {
  TempDir dir;
  const auto source = dir.Path() / "source";
  fs::create_directory(source);
  const std::string good = MakePhoneLog(
      source, {{"12:00", "a,b"}, {"12:01", "c"}},
      {{"d1.bin", Bytes("payload one")}, {"../escape.bin", Bytes("x")}, {"d2.bin", Bytes("2")}});
  const std::vector<std::uint8_t> bytes = testing::ReadBytes(good);
  ASSERT_GT(bytes.size(), 1024u);
  std::mt19937 random(4101);
  const auto work = dir.Path() / "work";
  for (int i = 0; i < 300; ++i) {
    std::vector<std::uint8_t> damaged = bytes;
    // Overwrites 1 to 16 bytes at random places; the cast keeps the low eight bits of the random
    // number.
    for (int flips = 1 + int(random() % 16); flips > 0; --flips) {
      damaged[random() % damaged.size()] = std::uint8_t(random());
    }
    // Every seventh run, starting with run 0, is also cut to a random shorter length, which may be
    // zero.
    if (i % 7 == 0) damaged.resize(random() % damaged.size());
    // Each run starts with an empty folder, so a stray file belongs to the run that the failure
    // text names.
    fs::remove_all(work);
    const auto target = work / "out";
    fs::create_directories(target);
    testing::WriteBytes(work / "damaged.qnlx", damaged);
    const PhoneLogExport result = ExportPhoneLog((work / "damaged.qnlx").string(), target);
    (void)ExportMessage(result);
    // The folder above the target is where "../escape.bin" would land. Matching the log by prefix
    // leaves room for the side files SQLite may put beside a database, such as
    // "damaged.qnlx-journal".
    for (const auto& entry : fs::directory_iterator(work)) {
      const std::string name = entry.path().filename().string();
      ASSERT_TRUE(name == "out" || name.rfind("damaged.qnlx", 0) == 0)
          << "run " << i << ": " << name;
    }
  }
}

// Qt needs a QApplication before any widget is made, so the suite shares one and each test makes
// its own dialog.
class CellsiftDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for its whole life, so they are static;
    // locals would be gone once this function returns.
    static int argc = 1;
    static char name[] = "cellsift_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete app_;
    app_ = nullptr;
  }
  // Stands in for the message box, so no test waits for a user. The lambda holds this fixture, so
  // a dialog using it must not outlive the test.
  DialogPrompt Recorder() {
    return [this](QWidget*, const QString& text) { messages_.push_back(text.toStdString()); };
  }
  static inline QApplication* app_ = nullptr;
  std::vector<std::string> messages_;
};

// The window's About item opens the About box of the program.
TEST_F(CellsiftDialogTest, AboutItemShowsTheAboutBox) {
  CCellsiftDlg dialog(nullptr, Recorder());
  dialog.show();
  testing::ExpectAboutItemShowsTheAboutBox(dialog, "Cellsift");
}

TEST_F(CellsiftDialogTest, OkUntouchedAsksForPathsThenExportsWithOkDisabled) {
  TempDir dir;
  CCellsiftDlg dialog(nullptr, Recorder());
  dialog.show();
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  // Comparing the whole list also shows that the click gave exactly one prompt.
  EXPECT_EQ(messages_, std::vector<std::string>{kCellsiftNoPaths});

  const std::string log = MakePhoneLog(dir.Path(), {{"12:00", "a,b"}}, {{"m.bin", Bytes("m")}});
  const QString target = QString::fromStdString((dir.Path() / "logs" / "PhoneLog_1234").string());
  dialog.ChooseTarget(target);  // as the save dialog would: the folder is made at once
  EXPECT_TRUE(fs::is_directory(target.toStdString()));
  dialog.SetData({log, target.toStdString()});

  // The spy is connected before the click, so the signal cannot pass unseen.
  QSignalSpy finished(&dialog, &CCellsiftDlg::ExportFinished);
  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  // Checked before wait() runs the event loop, while the export is still pending from the dialog's
  // point of view.
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  // Runs the event loop until the signal arrives, for ten seconds at most. The files are read only
  // after this, when the export has ended.
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  EXPECT_FALSE(dialog.Running());
  EXPECT_EQ(messages_.back(), "export success");
  EXPECT_EQ(ReadFile(fs::path(target.toStdString()) / "UElog.csv"), "12:00,a b\r\n");
  EXPECT_EQ(ReadFile(fs::path(target.toStdString()) / "m.bin"), "m");
}

}  // namespace
}  // namespace qn
