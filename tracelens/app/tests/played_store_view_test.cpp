// A store received from elsewhere, opened in the viewer as a user opens one: its rows are
// listed and filtered, the file stays as it came, and a store whose schema would run its own
// SQL is refused with the reason.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTabWidget>
#include <QTest>
#include <filesystem>

#include "platform/file_bytes.h"
#include "platform/tests/test_support.h"
#include "tracelens/app/viewer_engine.h"
#include "tracelens/capture/archive/tests/archive_fixtures.h"
#include "tracelens/capture/archive/zip_folder_helper.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/tests/hot_journal.h"
#include "tracelens/capture/decode/decode_library_file.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/tests/shell_test_support.h"
#include "tracelens/ui/details/log_tab.h"
#include "tracelens/ui/export/text_export.h"
#include "tracelens/ui/loglist/log_list_view.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

// Runs the viewer's engine and main view together on a temporary home folder. A test makes a store
// there, hands its path to OpenLogFile, which returns an empty text or the reason of a refusal,
// and then calls ResetForNewStore before it reads the rows from the main list. The decode library
// has to be on disk before the engine loads it, and the view has to exist before the engine is
// given it.
class PlayedStoreViewTest : public ::testing::Test {
 protected:
  // Done for the suite, not in SetUp: the fixture holds a QMainWindow, which is constructed before
  // SetUp runs, and Qt needs its application object before any widget.
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  void SetUp() override {
    testing::WriteFile(home_.Path() / "qnDownLoadCfg.ini", "[DownInfo]\nReleaseVer3GPP=1\n");
    const std::string xml = "<full/>";
    const std::vector<std::uint8_t> full(xml.begin(), xml.end());
    fs::create_directories(home_.Path() / "DecodeLibrary/R14");
    // A packed library with a minimal XML body, there so that LoadDecodeLibrary below has
    // something to load.
    testing::WriteBytes(home_.Path() / "DecodeLibrary/R14/qnDecode",
                        PackDecodeLibrary(full, std::nullopt, kDefaultDecodeScrambleKey));
    // setCentralWidget hands the view to frame_, which deletes it; the fixture keeps a plain
    // pointer and must not delete it.
    view_ = new TracelensView(frame_, dispatcher_);
    frame_.setCentralWidget(view_);
    frame_.resize(900, 600);
    frame_.show();
    engine_ = std::make_unique<ViewerEngine>(prompt_, dispatcher_, config_);
    // A failure here skips the test body, but GoogleTest still runs TearDown, which uses engine_
    // and view_; both are set by now.
    ASSERT_TRUE(engine_->LoadDecodeLibrary());
    engine_->StartEngine(home_.Dir() + "Documents", "");
    engine_->SetView(view_);
  }
  // The engine and the view are shut down before the log database is released.
  void TearDown() override {
    engine_->Shutdown();
    view_->Shutdown();
    ReleaseLogDb();
  }
  // A store with rows "row 1", a Content of 5,000,000 'x' (or "row 2"), "row 3", then
  // `more_sql`.
  std::string MakeStore(const std::string& more_sql = {}, bool huge = true) {
    // The name is fixed, so a second call in the same test would meet the first call's file.
    const std::string path = home_.Dir() + "received.qnl";
    CppSQLite3DB db;
    EXPECT_TRUE(db.Open(path, true));
    db.ExecDML(std::string(schema::kCreateTracelens));
    // ?1 stands twice, so IndexId and SqeNum get the same number, 1 to 3.
    CppSQLite3Statement insert = db.Compile(
        "insert into Tracelens(IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, SrcId, "
        "DstId, PCDate, PCTime, Content) values(?1, 4, 1, ?1, 0, 1, 2, 3, 0, 0, ?2)");
    for (int i = 1; i <= 3; ++i) {
      insert.BindInt(1, i);
      insert.BindText(2, i == 2 && huge ? std::string(5000000, 'x') : "row " + std::to_string(i));
      EXPECT_EQ(insert.ExecDML(), 1);
    }
    // A schema statement need not change any row, so 0 counts as success here and only a negative
    // result fails.
    if (!more_sql.empty()) {
      EXPECT_GE(db.ExecDML(more_sql), 0) << db.LastError().ErrorMessage();
    }
    return path;
  }
  // An unreadable file comes back as an empty string, so a comparison means something only when
  // the bytes are known not to be empty.
  static std::string Bytes(const std::string& path) {
    const auto bytes = ReadFileBytes(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }
  static QString Cell(LogListView* list, int row, int column) {
    return list->Model()->index(row, column).data().toString();
  }

  testing::TempDir home_;
  // Members are initialised in the order they are declared: home_ must stand above this one, which
  // takes its path.
  testing::ScopedEnv qn_home_{"QN_HOME", home_.Dir()};
  testing::ScriptedPrompt prompt_;
  RecordDispatcher dispatcher_;
  CAppConfig config_;
  QMainWindow frame_;
  TracelensView* view_ = nullptr;
  // Declared last and so destroyed first, while the prompt, dispatcher and configuration it was
  // built with still exist.
  std::unique_ptr<ViewerEngine> engine_;
};

TEST_F(PlayedStoreViewTest, RowsAreListedCutToARecordAndFilteredWithoutWritingTheFile) {
  const std::string store = MakeStore();
  // Taken before the first open, so that a write by any later step shows in the comparison at the
  // end.
  const std::string before = Bytes(store);
  ASSERT_EQ(engine_->OpenLogFile(store), "");
  view_->ResetForNewStore();
  LogListView* main = view_->MainList();
  ASSERT_EQ(main->Model()->rowCount(), 3);
  EXPECT_EQ(Cell(main, 0, 9), "row 1");
  // Row 2 was stored with 5,000,000 characters; the list shows only the first kMaxReadTextChars of
  // them.
  EXPECT_EQ(Cell(main, 1, 9), QString(int(kMaxReadTextChars), 'x'));

  // Row 2 holds nothing but 'x', so the word matches rows 1 and 3 and the second filtered row is
  // "row 3".
  main->ExtractFindWords({"row"});
  QTabWidget* tabs = view_->Tabs();
  ASSERT_EQ(tabs->tabText(tabs->count() - 1), "Filter Table 1");
  // The cast gives null for any other kind of tab, and the assertion below then stops the test
  // before the list is used.
  auto* filter_tab = qobject_cast<LogTab*>(tabs->widget(tabs->count() - 1));
  LogListView* filtered = filter_tab ? filter_tab->List() : nullptr;
  ASSERT_NE(filtered, nullptr);
  // The filter list fills while events are handled; qWaitFor keeps them running, for 5 s at most,
  // and counting rows earlier could find too few.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !filtered->Filling(); }, 5000));
  ASSERT_EQ(filtered->Model()->rowCount(), 2);
  EXPECT_EQ(Cell(filtered, 1, 9), "row 3");

  TextExportSetting setting{.start = 1, .stop = 3, .path = home_.Dir() + "rows.txt"};
  // Only the last field is switched on here, so each exported line is the Content, a space and a
  // newline; row 2 is cut as in the list.
  setting.fields.back() = true;  // Content
  const ExportCancel cancel{false};
  ASSERT_EQ(ExportText(*GetLogDb(), ListTable::Main(), setting, {}, cancel, {}).status,
            ExportStatus::kDone);
  EXPECT_EQ(testing::ReadFile(setting.path),
            "row 1 \n" + std::string(kMaxReadTextChars, 'x') + " \nrow 3 \n");
  EXPECT_TRUE(prompt_.errors.empty());
  view_->ResetForNewStore();
  EXPECT_EQ(Bytes(store), before);
}

// The last store of a killed capture: its committed rows are listed, the user is told why
// the rest is missing, and neither the store nor its journal changes.
TEST_F(PlayedStoreViewTest, StoreOfAKilledCaptureListsItsCommittedRowsAndSaysWhy) {
  const std::string store = MakeStore({}, false);
  // This changes the files on disk, so both snapshots are taken after it and before the viewer
  // opens the store.
  testing::KillMidTransaction(store);
  const std::string journal = store + "-journal";
  const std::string before = Bytes(store);
  const std::string journal_before = Bytes(journal);
  // Without this check a missing journal would read as empty before and after, and the last
  // comparison would pass on nothing.
  ASSERT_FALSE(journal_before.empty());
  ASSERT_EQ(engine_->OpenLogFile(store), "");
  view_->ResetForNewStore();
  LogListView* main = view_->MainList();
  ASSERT_EQ(main->Model()->rowCount(), 3);
  EXPECT_EQ(Cell(main, 0, 9), "row 1");
  EXPECT_EQ(Cell(main, 2, 9), "row 3");
  // The whole list is compared, so the notice must come exactly once, with no other beside it.
  EXPECT_EQ(prompt_.told, std::vector<std::string>{
                              store +
                              " was left unfinished by a capture that ended abruptly: the rows it "
                              "had committed are shown, its last unfinished writes are left out. "
                              "The file itself is not changed."});
  EXPECT_TRUE(prompt_.errors.empty());
  // Compared inside EXPECT_TRUE, so a failure does not print the binary contents.
  EXPECT_TRUE(Bytes(store) == before);
  EXPECT_TRUE(Bytes(journal) == journal_before);
}

TEST_F(PlayedStoreViewTest, StoreWhoseSchemaRunsItsOwnSqlIsRefusedWithTheReason) {
  // The trigger would empty Tracelens as soon as a row went into AutoTestCaseCnt. The refusal has
  // to name both the trigger and its table.
  const std::string store = MakeStore(
      "create table AutoTestCaseCnt(tId INTEGER PRIMARY KEY AUTOINCREMENT, "
      "CaseTimes varchar(255));"
      "create trigger wipe after insert on AutoTestCaseCnt begin delete from Tracelens; end;");
  EXPECT_EQ(engine_->OpenLogFile(store),
            "open file error: " + store +
                ": the store is refused: it holds a trigger \"wipe\" on table "
            "\"AutoTestCaseCnt\"");
  EXPECT_FALSE(GetLogDb()->IsOpen());
  EXPECT_EQ(engine_->OpenLogFile(home_.Dir() + "missing.qnl"),
            "open file error: " + home_.Dir() + "missing.qnl: unable to open database file");
  // SQLite can create a database that is not there when it opens one; a mistyped path must not
  // leave an empty store behind.
  EXPECT_FALSE(fs::exists(home_.Dir() + "missing.qnl"));
}

// Archives open through a progress window on a worker, each into a fresh folder below
// "Tmpplay" that goes whole with the next open; a bomb (items claiming more bytes than stores
// of a capture folder hold) or a flood of items writes nothing. An archive of a store of zeros, which deflates
// far below a hundredth, opens.
TEST_F(PlayedStoreViewTest, ArchivesAreUnpackedAfreshAndBombsAndFloodsRefused) {
  const std::string store = MakeStore({}, false);
  // Puts a copy of the store into a folder of the archive's name, lets `add` place more files
  // beside it, and packs the folder as <name>.qnz.
  const auto pack = [&](const std::string& name, const std::function<void(const fs::path&)>& add) {
    const fs::path folder = home_.Path() / "pack" / name;
    fs::create_directories(folder);
    fs::copy_file(store, folder / (name + ".qnl"));
    add(folder);
    const fs::path archive = home_.Path() / (name + ".qnz");
    EXPECT_EQ(ZipFolderHelper().PackFolder(folder, archive), ArchiveStatus::kOk);
    return archive.string();
  };
  const std::string good = pack("qnl1", [](const fs::path&) {});
  const std::string zeros = pack("qnl2", [](const fs::path& folder) {
    // 16 << 20 is 16,777,216 zero bytes, an honest item that shrinks to very little.
    testing::WriteFile(folder / "zeros", std::string(16 << 20, '\0'));
  });
  const std::string bomb = home_.Dir() + "qnl4.qnz";
  std::vector<test::FixtureItem> claims = {test::File("qnl4/qnl4.qnl", Bytes(store))};
  // Each item holds 1 MiB but claims 0xFFFFFFFE, that is 4,294,967,294 bytes; the five together
  // claim 21,474,836,470.
  for (int i = 0; i < 5; ++i)  // each within a store's size, together past the total
    claims.push_back(test::Lying("qnl4/" + std::to_string(i), std::string(1 << 20, '\0'),
                                 0xFFFFFFFEu));
  test::MakeZip(bomb, claims);
  const std::string flood = pack("qnl3", [](const fs::path& folder) {
    // With the store itself the folder holds 1,001 files, all but one of them empty, so it is
    // their number and not their size that is refused.
    for (int i = 0; i < 1000; ++i) testing::WriteFile(folder / std::to_string(i), "");
  });
  const fs::path play_root = home_.Path() / "Tmpplay";
  // directory_iterator throws when the folder does not exist, so this is called only after an open
  // has made "Tmpplay".
  const auto play_folders = [&] {
    return std::distance(fs::directory_iterator(play_root), fs::directory_iterator());
  };

  ASSERT_EQ(engine_->OpenLogFile(good), "");
  view_->ResetForNewStore();
  EXPECT_EQ(view_->MainList()->Model()->rowCount(), 3);
  EXPECT_EQ(play_folders(), 1);
  ASSERT_EQ(engine_->OpenLogFile(zeros), "");
  view_->ResetForNewStore();
  EXPECT_EQ(view_->MainList()->Model()->rowCount(), 3);
  // Still one after the second archive: the folder of the first went when this one was opened.
  EXPECT_EQ(play_folders(), 1);
  EXPECT_EQ(engine_->OpenLogFile(bomb), "File Error: " + bomb + ": archive item is too large");
  // None is left: the refused archive wrote no folder, and the one from the open before is gone
  // too.
  EXPECT_EQ(play_folders(), 0);
  EXPECT_EQ(engine_->OpenLogFile(flood), "File Error: " + flood + ": archive holds too many items");
  EXPECT_EQ(play_folders(), 0);
}

}  // namespace
}  // namespace qn
