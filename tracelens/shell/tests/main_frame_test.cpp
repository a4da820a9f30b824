// The main frame driven offscreen: ribbon, commands and their rules, status panes, the
// parsing-library combo, looks, companion programs and the close flow.
#include "tracelens/shell/main_frame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <utility>

#include "platform/ini_file.h"
#include "platform/tests/test_support.h"
#include "tracelens/autotest/autotest_main_ctrl.h"
#include "tracelens/autotest/autotest_panel.h"
#include "tracelens/autotest/case_file.h"
#include "tracelens/autotest/result_panes.h"
#include "tracelens/autotest/result_store.h"
#include "tracelens/capture/archive/tests/archive_fixtures.h"
#include "tracelens/capture/archive/zip_folder_helper.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/ui/loglist/bookmark_dialog.h"
#include "tracelens/ui/loglist/list_dialog_hookup.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/tests/loglist_fixture.h"
#include "tracelens/ui/settings/file_store_setting.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/status_bar.h"
#include "tracelens/shell/tests/serve_until.h"
#include "tracelens/shell/tests/shell_test_support.h"
#include "tracelens/ui/tools/at_console.h"
#include "tracelens/ui/unpack_dialog.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

// Builds a layout with one enabled pane for each of types 0, 1 and 2. EnableCount is kept equal to
// the number of items pushed. The tooltip carries the type number, so a test can tell from "pane
// 2" that the third item landed in the third pane.
StatusBarPaneInfo ThreePanes() {
  StatusBarPaneInfo layout;
  layout.EnableCount = 3;
  for (int type : {0, 1, 2}) {
    StatusBarPaneItem item;
    item.StatusBarType = type;
    item.StatusBarValid = 1;
    item.StatusPaneWidth = 160;
    item.StatusBarToolTip = "pane " + std::to_string(type);
    layout.Items.push_back(item);
  }
  return layout;
}

class MainFrameTest : public ::testing::Test {
 protected:
  // Runs once before the first fixture object is constructed. Qt aborts when a widget is created
  // without an application object, so this has to come ahead of any frame.
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  // Writes the shared ini and the version strings before any frame exists. The ini's
  // ReleaseVer3GPP=1 is why the parsing combo starts at index 1, and the three versions reappear
  // in the window title and the status panes.
  void SetUp() override {
    ::qn::testing::WriteFile(dir_.Path() / "qnDownLoadCfg.ini",
                             "[DownInfo]\nDownType=1\nReleaseVer3GPP=1\n");
    config_.m_strToolVer = "Tracelens V1.0";
    config_.m_strSotfVer = "S1";
    config_.m_strUEVer = "B1";
    config_.StatusBarPane = ThreePanes();
  }
  // Creates the frame under test and keeps it in frame_. The BLE flag is set before construction,
  // because tests read the ribbon's categories straight after this call. A second call replaces
  // the frame, so a reference from an earlier call must not be used afterwards.
  MainFrame& Make(int show_ble = 1) {
    app_.m_nShowBle = show_ble;
    // make_unique finishes before the assignment drops the previous frame, so on a repeated call
    // two frames exist for a moment, sharing the same prompt, engine and configuration.
    frame_ =
        std::make_unique<MainFrame>(ShellContext{app_, config_, prompt_, engine_, dispatcher_});
    return *frame_;
  }
  // Lists the tab captions in display order, which lets tests check position as well as presence.
  // It dereferences frame_, so Make() must have run.
  Strings RibbonCategories() const {
    Strings names;
    for (int i = 0; i < frame_->Ribbon()->count(); ++i) {
      names.push_back(frame_->Ribbon()->tabText(i).toStdString());
    }
    return names;
  }
  // Opens the ini afresh on each call, so the answer reflects what was written to disk and not a
  // value held by the frame. The default "missing" tells an absent key from one that is present
  // but empty.
  std::string Ini(const char* key) const {
    return IniFile(SharedIniPath()).GetString("DownInfo", key, "missing");
  }

  ::qn::testing::TempDir dir_;
  ::qn::testing::ScopedEnv home_{"QN_HOME", dir_.Dir()};
  ::qn::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", dir_.Dir() + "config"};
  // The frame works on these objects themselves: tests change config_ after Make() and expect the
  // frame to follow, and read app_ to see what a command did.
  AppValues app_;
  CAppConfig config_;
  testing::ScriptedPrompt prompt_;
  testing::ScriptedEngine engine_;
  RecordDispatcher dispatcher_;
  // Declared last and therefore destroyed first, while the configuration, prompt, engine and
  // dispatcher it was given still exist. Moving it above them would reverse that.
  std::unique_ptr<MainFrame> frame_;
};

TEST_F(MainFrameTest, RendersRibbonTabsAndStatusPanes) {
  MainFrame& frame = Make();
  frame.show();
  // Lets the pending show and layout events run, so that the picture is taken of a window that has
  // been laid out.
  QCoreApplication::processEvents();
  const QPixmap shot = frame.grab();
  const fs::path png = fs::path(QN_SHELL_TEST_OUTPUT_DIR) / "main_window.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(png.string())));
  EXPECT_GT(fs::file_size(png), 0u);
  const QImage image = shot.toImage();
  // The pixmap is measured in device pixels and the frame in logical ones, so this equality holds
  // at a device pixel ratio of 1.
  EXPECT_EQ(image.size(), frame.size());
  // The ribbon's page is drawn: its first tool button differs from the plain background.
  EXPECT_NE(image.pixel(5, 5), image.pixel(image.width() / 2, image.height() / 2));

  EXPECT_EQ(frame.windowTitle(), "Tracelens V1.0");
  EXPECT_EQ(RibbonCategories(),
            (Strings{"Common", "View", "Setting", "Command", "Tools", "7300E Tools", "Help"}));
  EXPECT_TRUE(frame.Ribbon()->isVisible());
  EXPECT_EQ(frame.View()->TabCaptions(), Strings{"Log Item View"});
  EXPECT_TRUE(frame.View()->Tabs()->isVisible());
  // Fatal on purpose: the loop below indexes panes 0 to 2 and would reach past the end if fewer
  // had been made.
  ASSERT_EQ(frame.StatusBar()->PaneCount(), 3);
  // Indexed by pane type. Type 0 shows the tool version bare, while types 1 and 2 put a label in
  // front, so "S1" becomes "Soft Version: S1".
  const char* texts[] = {"Tracelens V1.0", "Soft Version: S1", "Board Version: B1"};
  for (int pane = 0; pane < 3; ++pane) {
    SCOPED_TRACE(pane);
    EXPECT_EQ(frame.StatusBar()->Pane(pane)->text().toStdString(), texts[pane]);
    EXPECT_EQ(frame.StatusBar()->Pane(pane)->toolTip().toStdString(),
              "pane " + std::to_string(pane));
    EXPECT_TRUE(frame.StatusBar()->Pane(pane)->isVisible());
  }
  EXPECT_TRUE(frame.View()->AirPane()->isVisible());
}

// The BLE category sits between "Tools" and "Help": six categories without it, seven with it, and
// index 5 changes from "Help" to "7300E Tools".
TEST_F(MainFrameTest, ShowBleDecidesTheBleToolsCategory) {
  Make(0);
  EXPECT_EQ(RibbonCategories(), (Strings{"Common", "View", "Setting", "Command", "Tools", "Help"}));
  Make(1);
  EXPECT_EQ(RibbonCategories().size(), 7u);
  EXPECT_EQ(RibbonCategories()[5], "7300E Tools");
}

TEST_F(MainFrameTest, EnableRulesFollowConnectionAndHandlers) {
  MainFrame& frame = Make();
  struct Case {
    const char* name;
    int id;
    // The enabled state expected while disconnected and while connected. Reset, for example, is
    // off when idle and on when connected, and a command without a handler is off in both.
    bool idle, connected;
  };
  const Case cases[] = {
      {"OpenFile", cmd::kOpenFile, true, false},
      {"Reset", cmd::kReset, false, true},
      {"Connect", cmd::kConnect, true, true},
      {"Cellsift", cmd::kCellsift, true, true},
      {"menu Open without handler", cmd::kMenuOpen, false, false},
  };
  for (bool connected : {false, true}) {
    config_.m_bConnected = connected;
    // Setting the flag in config_ notifies nobody, so the rules have to be evaluated explicitly
    // before the actions are read.
    frame.UpdateCommandStates();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (connected ? " connected" : " idle"));
      const bool expected = connected ? c.connected : c.idle;
      for (QAction* action : frame.Actions(c.id)) EXPECT_EQ(action->isEnabled(), expected);
      // The loop above passes trivially when a command has no actions at all, so this check makes
      // sure that something was really tested.
      EXPECT_FALSE(frame.Actions(c.id).empty());
    }
    // The parsing library can be chosen only while disconnected, the opposite of what Reset
    // follows.
    EXPECT_EQ(frame.ParsingCombo()->isEnabled(), !connected);
  }
  EXPECT_EQ(frame.Actions(cmd::kOpenFile).size(), 2u);  // the ribbon's and the application menu's
}

// The command closes the heartbeat, so its check mark is the inverse of m_bHeartbeat. The first
// trigger gives checked and false, the second gives true again.
TEST_F(MainFrameTest, HeartbeatCommandTogglesAndChecks) {
  MainFrame& frame = Make();
  EXPECT_FALSE(frame.Action(cmd::kCloseUeHeart)->isChecked());
  frame.Action(cmd::kCloseUeHeart)->trigger();
  EXPECT_FALSE(app_.m_bHeartbeat);
  // One command can be shown by several actions, and each of them has to carry the same check
  // mark, not just the one that was triggered.
  for (QAction* action : frame.Actions(cmd::kCloseUeHeart)) EXPECT_TRUE(action->isChecked());
  frame.Action(cmd::kCloseUeHeart)->trigger();
  EXPECT_TRUE(app_.m_bHeartbeat);
}

// A switch that fails must leave no trace: the combo, the value in app_ and both ini keys return
// to what they were, and the store being viewed is not reopened.
TEST_F(MainFrameTest, FailedLibrarySwitchRestoresComboAndIni) {
  MainFrame& frame = Make();
  app_.m_strOpenedStore = "/captures/a.qnl";
  // One result per reload: the chosen library fails to load, then going back to the previous one
  // succeeds. That is why two reloads are expected below for a single user action, with one error
  // shown.
  engine_.reload_results = {false, true};
  prompt_.answers = {PromptAnswer::kOk};
  QComboBox* combo = frame.ParsingCombo();
  ASSERT_EQ(combo->currentIndex(), 1);
  combo->setCurrentIndex(2);
  // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test sets
  // the index and then sends the signal itself to imitate a pick from the list.
  emit combo->activated(2);
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(app_.m_nReleaseVer3GPP, 1);
  EXPECT_EQ(Ini("ReleaseVer3GPP"), "1");
  EXPECT_EQ(Ini("DownType"), "1");
  EXPECT_EQ(engine_.reloads, 2);
  EXPECT_EQ(prompt_.errors.size(), 1u);
  EXPECT_TRUE(engine_.opened.empty());
}

// Picking index 0 stores release 0 and DownType 2, where the ini started with release 1 and
// DownType 1. After a successful reload the store in m_strOpenedStore is opened again, so that it
// is shown with the new library.
TEST_F(MainFrameTest, LibrarySwitchReopensTheViewedStore) {
  MainFrame& frame = Make();
  app_.m_strOpenedStore = "/captures/a.qnl";
  prompt_.answers = {PromptAnswer::kOk};
  QComboBox* combo = frame.ParsingCombo();
  combo->setCurrentIndex(0);
  emit combo->activated(0);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(app_.m_nReleaseVer3GPP, 0);
  EXPECT_EQ(Ini("DownType"), "2");
  EXPECT_EQ(engine_.opened, Strings{"/captures/a.qnl"});

  prompt_.answers = {PromptAnswer::kCancel};  // Cancel: the combo shows Release13 again
  combo->setCurrentIndex(2);
  emit combo->activated(2);
  EXPECT_EQ(combo->currentIndex(), 0);
  // The cancelled pick of index 2 must not reach the ini, so the 0 written by the earlier
  // successful switch is still there.
  EXPECT_EQ(Ini("ReleaseVer3GPP"), "0");
}

// The close flow asks about quitting first, and asks about saving only after a yes with a dirty
// store. Either refusal keeps the window and its tab. When both steps pass, the engine is shut
// down once and the tabs are removed.
TEST_F(MainFrameTest, CloseFlowWithScriptedAnswers) {
  struct Case {
    const char* name;
    PromptAnswer quit;
    bool dirty;
    // What the engine's save step answers. It matters only in rows that get as far as the save
    // prompt, so in the first two rows it has no effect.
    bool saved;
    bool closes;
    int save_prompts;
  };
  const Case cases[] = {
      {"no to quitting", PromptAnswer::kNo, true, true, false, 0},
      {"clean store", PromptAnswer::kYes, false, true, true, 0},
      {"save cancelled", PromptAnswer::kYes, true, false, false, 1},
      {"saved", PromptAnswer::kYes, true, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the counters left by the previous row. It must come before save_answer is set,
    // because the assignment resets that field too.
    engine_ = {};
    engine_.save_answer = c.saved;
    prompt_.answers = {c.quit};
    config_.m_bStoreDirty = c.dirty;
    MainFrame& frame = Make();
    frame.show();
    EXPECT_EQ(frame.close(), c.closes);
    // Questions pile up over the rows, since prompt_ is not reset, so the latest one is looked at
    // rather than the whole list.
    EXPECT_EQ(prompt_.questions.back(), "Do you want to quit?");
    EXPECT_EQ(engine_.save_prompts, c.save_prompts);
    // A refused close must leave the engine running, as the user goes on working in the same
    // window.
    EXPECT_EQ(engine_.shutdowns, c.closes ? 1 : 0);
    EXPECT_EQ(frame.View()->Tabs()->count(), c.closes ? 0 : 1);
  }
}

TEST_F(MainFrameTest, LookIsAppliedAndKept) {
  MainFrame& frame = Make();
  frame.ExecuteCommand(cmd::kLookObsidianBlack);
  EXPECT_EQ(app_.m_nAppLook, cmd::kLookObsidianBlack);
  // Lightness runs from 0 to 255, so below 100 means a dark window colour, and the silver look
  // further down has to exceed 180. The palette belongs to the application, so the look reaches
  // every window that does not set its own.
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
  EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
  EXPECT_TRUE(frame.Action(cmd::kLookObsidianBlack)->isChecked());
  EXPECT_FALSE(frame.Action(cmd::kLookLunaBlue)->isChecked());
  // The look is kept as the decimal command id, which means that renumbering the look commands
  // would change the meaning of settings already saved. The path lies under the XDG_CONFIG_HOME
  // that the fixture sets.
  EXPECT_EQ(IniFile(dir_.Dir() + "config/shell_tests/registry.ini")
                .GetString("Settings", "ApplicationLook", ""),
            std::to_string(cmd::kLookObsidianBlack));
  frame.ExecuteCommand(cmd::kLookSilver);
  EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 180);
}

TEST_F(MainFrameTest, CompanionCommandsStartProgramsOrSayWhy) {
  // Make() leaves programs_dir at its default, so this test builds its own context to have
  // companion programs looked up in the temporary directory.
  ShellContext context{app_, config_, prompt_, engine_, dispatcher_};
  context.programs_dir = dir_.Dir();
  MainFrame frame(context);
  ::qn::testing::WriteFile(dir_.Path() / "cellsift",
                           "#!/bin/sh\ntouch \"$QN_HOME/cellsift.started\"\n");
  // A freshly written file has no execute permission, and without it the script could not be
  // started.
  fs::permissions(dir_.Path() / "cellsift", fs::perms::owner_all);
  frame.Action(cmd::kCellsift)->trigger();
  // The script runs in a process of its own, so its marker file appears at some later time.
  // Polling 500 times at 10 ms waits about five seconds at most and ends as soon as the file is
  // there.
  for (int i = 0; i < 500 && !fs::exists(dir_.Path() / "cellsift.started"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(fs::exists(dir_.Path() / "cellsift.started"));
  EXPECT_TRUE(prompt_.errors.empty());
  // No file named rigdeck was put into programs_dir, so this start has to fail and the prompt has
  // to name the program.
  frame.Action(cmd::kRigdeck)->trigger();
  ASSERT_EQ(prompt_.errors.size(), 1u);
  EXPECT_TRUE(prompt_.errors[0].starts_with("Cannot start rigdeck"));
}

TEST_F(MainFrameTest, OpenFileOpensTheChosenStore) {
  MainFrame& frame = Make();
  prompt_.files = {std::string("/captures/run1.qnz")};
  frame.ExecuteCommand(cmd::kOpenFile);
  EXPECT_EQ(engine_.opened, Strings{"/captures/run1.qnz"});
  EXPECT_EQ(app_.m_strOpenedStore, "/captures/run1.qnz");
  // Once a store is open, the first pane shows its file name without the folder, in place of the
  // tool version it showed before.
  EXPECT_EQ(frame.StatusBar()->Pane(0)->text(), "run1.qnz");

  engine_.open_failure = "open file error";
  prompt_.files = {std::string("/captures/bad.qnl")};
  frame.ExecuteCommand(cmd::kOpenFile);
  EXPECT_EQ(prompt_.errors, Strings{"open file error"});
  // A failed open keeps the earlier path, so the application still names the store that was opened
  // successfully.
  EXPECT_EQ(app_.m_strOpenedStore, "/captures/run1.qnz");
}

TEST_F(MainFrameTest, ADroppedStoreOpensAndTheLogListShowsIt) {
  MainFrame& frame = Make();
  engine_.view = frame.View();
  LogListView* list = frame.View()->MainList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Model()->rowCount(), 0);
  test::LogListStore store;
  store.AddRows(1, 123);
  // The engine opens the viewed store on the process-wide connection; the scripted one does not.
  ASSERT_TRUE(GetLogDb()->Open(store.dir.Dir() + "list.qnl", false));
  emit list->OpenFileRequested("/captures/dropped.qnl");
  EXPECT_EQ(engine_.opened, Strings{"/captures/dropped.qnl"});
  EXPECT_EQ(list->Model()->rowCount(), 123);
  // Rows count from 0 and fixture records from 1, so row 122 holds record 123, the last of the 123
  // added.
  EXPECT_EQ(list->Model()->data(list->Model()->index(122, 9)).toString(),
            QString::fromStdString(test::FixtureContent(123)));
  // The connection is shared by the whole process, so it is closed here to keep this test's store
  // from being seen by later tests. The reset then has to empty the list.
  GetLogDb()->Close();
  frame.View()->ResetForNewStore();
  EXPECT_EQ(list->Model()->rowCount(), 0);
}

TEST_F(MainFrameTest, BookMarkShowsTheBookmarksOfTheSelectedList) {
  MainFrame& frame = Make();
  LogListView* list = frame.View()->MainList();
  ASSERT_NE(list, nullptr);
  test::LogListStore store;
  store.AddRows(1, 40);
  ASSERT_TRUE(GetLogDb()->Open(store.dir.Dir() + "list.qnl", false));
  frame.View()->ShowOpenedStore();
  // Row 30 is marked before row 5, so a dialog that listed bookmarks in the order they were made
  // would show record 31 first and fail the checks below.
  list->BookmarkRow(30);
  list->BookmarkRow(5);
  CBookMarkDlg* dialog = ListDialogsOf(*list)->BookmarkDialog();
  ASSERT_NE(dialog, nullptr);
  // The dialog already exists once rows are bookmarked, but it stays hidden until the command asks
  // for it.
  EXPECT_FALSE(dialog->isVisible());
  frame.ExecuteCommand(cmd::kBookMark);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(dialog->Table()->rowCount(), 2);
  // In IndexId order, each with its row's content.
  EXPECT_EQ(dialog->Table()->item(0, 1)->text(), QString::fromStdString(test::FixtureContent(6)));
  EXPECT_EQ(dialog->Table()->item(1, 1)->text(), QString::fromStdString(test::FixtureContent(31)));
  dialog->hide();
  // A tab without a list (the chart) shows nothing.
  frame.View()->ShowMeasureView();
  frame.ExecuteCommand(cmd::kBookMark);
  EXPECT_FALSE(dialog->isVisible());
  GetLogDb()->Close();
  frame.View()->ResetForNewStore();
}

TEST_F(MainFrameTest, ItemConfigurationSavesAndLoadsColoursAndWidths) {
  MainFrame& frame = Make();
  // Maps an IndexId to a colour number. The entries are given out of order, which is harmless
  // because the map sorts by key.
  config_.m_traceColours = {{4097, 255}, {12, 0xFF0000}};
  config_.m_colWidths.assign(kColumnCount, 60);
  const std::string file = dir_.Dir() + "ItemConfig.xml";
  prompt_.files = {file};
  frame.ExecuteCommand(cmd::kSaveItemConfig);
  ASSERT_TRUE(prompt_.errors.empty());
  const std::string xml = ::qn::testing::ReadFile(file);
  // Compares raw text, so the attribute order and the decimal form of the colour are part of what
  // is fixed here, not just the values.
  EXPECT_NE(xml.find("<ColorInfo IndexId=\"4097\" Colors=\"255\""), std::string::npos) << xml;

  // Both settings are changed to something else before loading, so that the final checks can pass
  // only if the file really brought the old values back.
  config_.m_traceColours.clear();
  config_.m_colWidths.assign(kColumnCount, 100);
  prompt_.files = {file};
  frame.ExecuteCommand(cmd::kLoadItemConfig);
  EXPECT_TRUE(prompt_.errors.empty());
  EXPECT_EQ(config_.m_traceColours, (std::map<int, int>{{12, 0xFF0000}, {4097, 255}}));
  EXPECT_EQ(config_.m_colWidths, std::vector<int>(kColumnCount, 60));
}

TEST_F(MainFrameTest, ItemConfigurationFailuresAreReported) {
  MainFrame& frame = Make();
  config_.m_traceColours = {{1, 2}};
  // The parent folders do not exist and saving does not create them, so the write fails and is
  // reported.
  prompt_.files = {dir_.Dir() + "no/such/folder/ItemConfig.xml"};
  frame.ExecuteCommand(cmd::kSaveItemConfig);
  ASSERT_EQ(prompt_.errors.size(), 1u);
  EXPECT_TRUE(prompt_.errors[0].starts_with("The item configuration could not be written"));

  ::qn::testing::WriteFile(dir_.Path() / "broken.xml", "<ItemCfg");
  prompt_.files = {dir_.Dir() + "broken.xml"};
  frame.ExecuteCommand(cmd::kLoadItemConfig);
  ASSERT_EQ(prompt_.errors.size(), 2u);
  EXPECT_TRUE(prompt_.errors[1].ends_with("could not be read"));
  // A file that cannot be parsed must leave the current colours untouched, not cleared or half
  // replaced.
  EXPECT_EQ(config_.m_traceColours, (std::map<int, int>{{1, 2}}));
}

TEST_F(MainFrameTest, StoreSettingsOkSavesAndPassesTheRoot) {
  MainFrame& frame = Make();
  app_.m_strStoreRoot = dir_.Dir() + "old";
  const std::string root = dir_.Dir() + "captures";
  prompt_.files = {root};  // the folder the "..." button gets
  // Queued before the command because ExecuteCommand blocks in the dialog's own event loop. The
  // timer fires inside that loop, when the dialog exists. The same arrangement drives the unpack
  // dialog in later tests.
  QTimer::singleShot(0, [&] {
    auto* dialog = frame.findChild<CFileStoreSetting*>();
    // Inside the lambda a fatal check leaves only the lambda, and the test carries on once the
    // dialog has closed.
    ASSERT_NE(dialog, nullptr);
    QTimer::singleShot(5000, dialog, &QDialog::reject);  // never hang on a dialog left open
    EXPECT_EQ(dialog->RootEdit()->text().toStdString(), dir_.Dir() + "old");
    dialog->ChooseButton()->click();
    dialog->OkButton()->click();
  });
  frame.ExecuteCommand(cmd::kFileStoreSetting);
  // OK has to deliver the folder to three places: the running application's values, the engine and
  // the shared ini.
  EXPECT_EQ(app_.m_strStoreRoot, root);
  EXPECT_EQ(engine_.store_root, root);
  EXPECT_EQ(IniFile(SharedIniPath()).GetString("DevInfo", "TmpForderDir", ""), root);
  EXPECT_TRUE(prompt_.errors.empty());
}

TEST_F(MainFrameTest, RibbonButtonsRunTheirCommands) {
  MainFrame& frame = Make();
  frame.show();
  // Brings the named category to the front, then clicks the button with the given label on that
  // page and reports whether there was one. A button of the same name in another category is not
  // considered.
  auto click = [&](const char* category, const char* label) {
    for (int i = 0; i < frame.Ribbon()->count(); ++i) {
      if (frame.Ribbon()->tabText(i) == category) frame.Ribbon()->setCurrentIndex(i);
    }
    for (QToolButton* button : frame.Ribbon()->currentWidget()->findChildren<QToolButton*>()) {
      // The comma operator lets the lambda make the click and still return true in one statement.
      if (button->text() == label) return QTest::mouseClick(button, Qt::LeftButton), true;
    }
    return false;
  };
  ASSERT_TRUE(click("View", "Cell Measure"));
  ASSERT_TRUE(click("Tools", "AutoTest"));
  ASSERT_TRUE(click("Common", "Ps/Phy"));
  // Tabs appear in the order they were opened. "Ps/Phy" is one button that adds two of them.
  EXPECT_EQ(frame.View()->TabCaptions(),
            (Strings{"Log Item View", "Measure View", "AutoTest View", "PS Log", "Phy Log"}));
  ASSERT_TRUE(click("7300E Tools", "AT"));
  EXPECT_TRUE(frame.View()->AtConsole()->isVisible());
  ASSERT_TRUE(click("Setting", "Exit"));  // answered No: the window stays
  EXPECT_EQ(prompt_.questions, Strings{"Do you want to quit?"});
  EXPECT_TRUE(frame.isVisible());
}

// The unpack dialog opened from the ribbon, OK pressed without touching anything: its result
// reaches the user through the frame's prompt.
TEST_F(MainFrameTest, UnCompressTellsItsResultThroughThePrompt) {
  MainFrame& frame = Make();
  QTimer::singleShot(0, [&] {
    auto* dialog = frame.findChild<UnCompressDlg*>();
    ASSERT_NE(dialog, nullptr);
    QTimer::singleShot(5000, dialog, &QDialog::reject);  // never hang on a dialog left open
    dialog->OkButton()->click();
    // Pressing OK leaves this dialog open, so it has to be dismissed explicitly before the command
    // can return.
    dialog->reject();
  });
  frame.ExecuteCommand(cmd::kUnCompress);
  EXPECT_EQ(prompt_.told, Strings{"uncompress fail: bad archive or folder argument"});
}

// The unpack dialog opened from the ribbon unpacks on a worker behind a progress window: the
// window's event loop turns while the items are written and the bar moves; Cancel stops the
// unpack and leaves no folder or file; a bomb is refused with its reason and writes nothing.
TEST_F(MainFrameTest, UnCompressUnpacksBehindAProgressWindowWithCancel) {
  // Fills a folder with a small store file plus whatever `add` writes, packs it as name.qnz and
  // returns the archive's path. It uses EXPECT because a fatal check cannot be used in a lambda
  // that returns a value.
  const auto pack = [&](const std::string& name, const std::function<void(const fs::path&)>& add) {
    const fs::path folder = dir_.Path() / "pack" / name;
    fs::create_directories(folder);
    ::qn::testing::WriteFile(folder / (name + ".qnl"), "store");
    add(folder);
    const fs::path archive = dir_.Path() / (name + ".qnz");
    EXPECT_EQ(ZipFolderHelper().PackFolder(folder, archive), ArchiveStatus::kOk);
    return archive.string();
  };
  // Two hundred files of 4096 bytes give the unpack enough separate items for the bar to show
  // values between 0 and 100.
  const std::string many = pack("qnl1", [](const fs::path& folder) {
    for (int i = 0; i < 200; ++i) {
      ::qn::testing::WriteFile(folder / std::to_string(i), std::string(4 << 10, 'x'));
    }
  });
  // Items claiming more bytes than the stores of a capture folder hold.
  const std::string bomb = (dir_.Path() / "qnl2.qnz").string();
  std::vector<::qn::test::FixtureItem> claims = {::qn::test::File("qnl2/qnl2.qnl", "store")};
  // Each item really holds 1 MiB of zeros but claims 0xFFFFFFFE bytes, two short of 4 GiB, so the
  // five together claim almost 20 GiB.
  for (int i = 0; i < 5; ++i)
    claims.push_back(::qn::test::Lying("qnl2/" + std::to_string(i), std::string(1 << 20, '\0'),
                                       0xFFFFFFFEu));
  ::qn::test::MakeZip(bomb, claims);
  const fs::path out = dir_.Path() / "out";

  MainFrame& frame = Make();
  int turns = 0;  // event-loop turns while the progress window is up
  std::vector<int> bar;
  bool cancel_once_moving = false;
  QTimer ticker;
  // A zero interval makes the timer fire whenever the event loop comes round, so its ticks show
  // that the loop keeps turning while the worker unpacks.
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    auto* progress = frame.findChild<QProgressDialog*>();
    if (!progress || !progress->isVisible()) return;
    ++turns;
    bar.push_back(progress->value());
    // Waits for visible progress before cancelling, so that the unpack is stopped midway, when
    // there may be files to take away again.
    if (cancel_once_moving && progress->value() > 0) {
      QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
    }
  });
  ticker.start();
  int complete_turns = 0;
  std::vector<int> complete_bar;
  QTimer::singleShot(0, [&] {
    auto* dialog = frame.findChild<UnCompressDlg*>();
    ASSERT_NE(dialog, nullptr);
    dialog->SetData({many, (out / "done").string()});
    dialog->OkButton()->click();
    // Takes the figures of the first run and clears them in one step. Without this the turns and
    // bar values of the later runs would be mixed into the checks on the completed one.
    complete_turns = std::exchange(turns, 0);
    complete_bar = std::exchange(bar, {});
    cancel_once_moving = true;
    // Two levels that do not exist yet: after cancelling, the outer folder must be gone too, not
    // just the innermost one.
    dialog->SetData({many, (out / "cancelled" / "deep").string()});
    dialog->OkButton()->click();
    // Has to be switched off before the next run, or the oversized archive might be reported as
    // cancelled instead of refused for its size.
    cancel_once_moving = false;
    dialog->SetData({bomb, (out / "bomb").string()});
    dialog->OkButton()->click();
    dialog->reject();
  });
  frame.ExecuteCommand(cmd::kUnCompress);

  EXPECT_EQ(prompt_.told, (Strings{"uncompress success", "uncompress fail: unpacking cancelled",
                                   "uncompress fail: archive item is too large"}));
  EXPECT_GE(complete_turns, 2);
  EXPECT_TRUE(std::any_of(complete_bar.begin(), complete_bar.end(),
                          [](int percent) { return percent > 0 && percent < 100; }));
  EXPECT_TRUE(fs::exists(out / "done" / "qnl1" / "199"));
  EXPECT_FALSE(fs::exists(out / "cancelled"));
  EXPECT_FALSE(fs::exists(out / "bomb"));
}

// Counts calls and owns the window it hands out, so a test can see from `window` whether one is
// alive. With `fail` set, Init still counts the call but returns null.
class FakeWindowKit final : public ExternalWindowKit {
 public:
  bool fail = false;
  int inits = 0, releases = 0;
  std::unique_ptr<QWidget> window;
  // The parent passed in is ignored. A window with a Qt parent could be deleted by that parent as
  // well as by the unique_ptr, so this one stays parentless and has a single owner.
  QWidget* Init(QWidget*) override {
    ++inits;
    if (fail) return nullptr;
    window = std::make_unique<QWidget>();
    return window.get();
  }
  void Release() override {
    ++releases;
    window.reset();
  }
};

// Download and FOTA: without a kit the user hears it is not there; with one the last window
// is released before a new one is shown, and the one left is released at exit.
TEST_F(MainFrameTest, DownloadAndFotaWindowsComeFromTheirKits) {
  MainFrame& frame = Make();
  frame.ExecuteCommand(cmd::kDownload);
  frame.ExecuteCommand(cmd::kFota);
  EXPECT_EQ(prompt_.told, (Strings{"Download is not available in this installation",
                                   "FOTA is not available in this installation"}));

  // The kits are declared before the frame that uses them and outlive its block, so their counters
  // can still be read after the frame is gone.
  FakeWindowKit burnkit, imgfuse;
  ShellContext context{app_, config_, prompt_, engine_, dispatcher_};
  context.burnkit = &burnkit;
  context.imgfuse = &imgfuse;
  imgfuse.fail = true;
  {
    MainFrame with_kits(context);
    with_kits.ExecuteCommand(cmd::kDownload);
    ASSERT_NE(burnkit.window, nullptr);
    EXPECT_TRUE(burnkit.window->isVisible());
    with_kits.ExecuteCommand(cmd::kDownload);
    // Release runs before Init even when there is no window yet: the first open makes it one and
    // one, the second two and two. Quitting then adds the third release.
    EXPECT_EQ(burnkit.inits, 2);
    EXPECT_EQ(burnkit.releases, 2);        // each open releases the window before
    with_kits.ExecuteCommand(cmd::kFota);  // no window: nothing shown, nothing told
    EXPECT_EQ(imgfuse.inits, 1);
    EXPECT_EQ(prompt_.told.size(), 2u);
    with_kits.QuitNow();
  }
  EXPECT_EQ(burnkit.releases, 3);  // the shown one, at exit
  EXPECT_EQ(burnkit.window, nullptr);
  EXPECT_EQ(imgfuse.releases, 1);  // only the release before its failed open
}

// A quit (SIGTERM, the end of an unattended run) that arrives while a modal dialog runs its
// loop: the dialog ends, its command returns, and only then does the viewer shut down. Under
// the address sanitizer, a window deleted under a running dialog ends the binary with its
// report.
AutoTestMainCtrl& AutoTestForm(MainFrame& frame) {
  frame.ExecuteCommand(cmd::kAutoTest);
  return *frame.View()->AutoTestPanel()->Form();
}

// Every modal dialog the viewer opens with exec(), from the frame, the view and the AutoTest
// panel; `step` drives a dialog on the way to the one quit in (the case editor's "Add AT").
TEST_F(MainFrameTest, AQuitInsideADialogsLoopEndsTheDialogThenTheViewer) {
  // One default case is enough to give the case table a row 0, which the "modify select" entry
  // needs to select.
  autotest::CaseBook book;
  book.caseInfos = {autotest::CaseInfo{}};
  ASSERT_TRUE(autotest::WriteCaseFile(dir_.Dir() + "AutoTest.xml", book).ok());
  // A store with one AutoTest run, for "Scan Case Log" and the store split.
  ASSERT_TRUE(GetLogDb()->Open(dir_.Dir() + "capture.qnl", true));
  // Used as a scope guard: the deleter closes the shared connection without deleting the object,
  // even if a fatal check leaves the test early.
  const std::unique_ptr<CppSQLite3DB, void (*)(CppSQLite3DB*)> close_store(
      GetLogDb(), [](CppSQLite3DB* db) { db->Close(); });
  {
    // The inner block ends the lock before AddRun is called on the same database.
    DbLock lock(*GetLogDb());
    GetLogDb()->ExecDML("create table Tracelens(IndexId INTEGER PRIMARY KEY)");
  }
  ASSERT_TRUE(autotest::CAutoTestDb(*GetLogDb()).AddRun("2026_12_17_09_00_00"));
  testing::IdleRebuildHost rebuild_host;
  engine_.rebuild_host = &rebuild_host;

  struct Row {
    const char* name;
    // Compared through QObject::inherits, so it has to be the class name with its namespace,
    // exactly as Qt's meta-object reports it.
    const char* dialog;  // the class of the dialog the quit arrives in
    std::function<void(MainFrame&)> open;
    bool connected = false;
    // Called once, with the first modal dialog that is not the one named in `dialog`. It is left
    // empty where the opener leads straight to the target.
    std::function<void(QWidget* modal)> step = {};
  };
  const auto autotest_button = [](const char* caption) {
    return [caption](MainFrame& frame) { AutoTestForm(frame).Button(caption)->click(); };
  };
  const Row rows[] = {
      {"Connect", "qn::CPortListDlg", [](MainFrame& f) { f.ExecuteCommand(cmd::kConnect); }},
      {"UnCompress", "qn::UnCompressDlg", [](MainFrame& f) { f.ExecuteCommand(cmd::kUnCompress); }},
      {"HexBin", "qn::HexBinDialog", [](MainFrame& f) { f.ExecuteCommand(cmd::kHexBin); }},
      {"FilterSetting", "qn::DeviceLogFilterDialog",
       [](MainFrame& f) { f.ExecuteCommand(cmd::kFilterSetting); }},
      {"FileStoreSetting", "qn::CFileStoreSetting",
       [](MainFrame& f) { f.ExecuteCommand(cmd::kFileStoreSetting); }},
      {"LogMaxSize", "qn::CInputNum", [](MainFrame& f) { f.ExecuteCommand(cmd::kLogMaxSize); }},
      {"SplitByTime", "qn::CInputNum", [](MainFrame& f) { f.ExecuteCommand(cmd::kSplitByTime); }},
      {"Split", "qn::CSplitFileDlg", [](MainFrame& f) { f.ExecuteCommand(cmd::kSplit); }},
      {"SwitchDB", "qn::CSwithDb", [](MainFrame& f) { f.ExecuteCommand(cmd::kSwitchDb); }},
      {"Column Setting", "qn::CColumnSetting",
       [](MainFrame& f) { emit f.View()->MainList()->ColumnSettingsRequested(); }},
      {"add case", "qn::CEditorTopCase", autotest_button("add case")},
      {"modify select", "qn::CEditorTopCase",
       [](MainFrame& f) {
         AutoTestMainCtrl& form = AutoTestForm(f);
         form.TopCasePane()->Table()->selectRow(0);
         form.Button("modify select")->click();
       }},
      {"Add AT", "qn::COneTestCase", autotest_button("add case"), false,
       [](QWidget* editor) {
         // The click is queued, not made here, because it opens another modal dialog. A direct
         // click would run that dialog's loop inside the watch timer's handler, before `step`
         // could return.
         for (QPushButton* button : editor->findChildren<QPushButton*>())
           if (button->text() == "Add AT") QTimer::singleShot(0, button, &QPushButton::click);
       }},
      {"Open AT Port", "qn::AtPortDialog", autotest_button("Open AT Port"), true},
      {"Scan Case Log", "qn::CCaseResultList", autotest_button("Scan Case Log")},
  };
  // SIGTERM reaches QuitNow; a window close the user confirms runs the close flow.
  const std::pair<const char*, std::function<void(MainFrame&)>> quits[] = {
      {"quit", [](MainFrame& f) { f.QuitNow(); }},
      {"confirmed close",
       [this](MainFrame& f) {
         // The answer must be in place before close(), which asks the quit question on the way.
         prompt_.answers = {PromptAnswer::kYes};
         f.close();
       }},
  };
  for (const auto& [how, quit] : quits)
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(how) + " in " + row.name);
      // Reset for each row, so that the check for exactly one shutdown does not count earlier
      // rows.
      engine_.shutdowns = 0;
      config_.m_bConnected = row.connected;
      MainFrame& frame = Make();
      frame.show();

      bool quit_sent = false, stepped = false, left_open = false;
      QElapsedTimer since_quit;
      QTimer watch;
      watch.setInterval(5);
      // Looks every 5 ms at the active modal dialog. For "Add AT" it first finds the case editor,
      // which is not the target, and runs the step; a later tick finds the inner dialog and sends
      // the quit. The flags keep either from happening twice.
      QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (!quit_sent && modal->inherits(row.dialog)) {
          quit_sent = true;
          since_quit.start();
          quit(frame);
        } else if (!quit_sent && row.step && !stepped) {
          stepped = true;
          row.step(modal);
        } else if (quit_sent && since_quit.elapsed() > 5000) {
          left_open = true;  // never hang on a dialog the quit left open
          modal->close();
        }
      });
      watch.start();
      // Blocks while the dialog runs its loop, so the timer above does the work from inside this
      // call.
      row.open(frame);
      EXPECT_TRUE(quit_sent) << "the dialog did not open";
      // The shutdown may come only after the dialog's command has returned, so events are served
      // for up to five seconds until the engine is down and the frame hidden.
      ASSERT_TRUE(
          testing::ServeUntil([&] { return engine_.shutdowns > 0 && !frame.isVisible(); }, 5s));
      watch.stop();
      EXPECT_FALSE(left_open);
      // Exactly one: a quit that is held back by a dialog must not be carried out a second time
      // when the loop unwinds.
      EXPECT_EQ(engine_.shutdowns, 1);
      EXPECT_EQ(frame.View()->Tabs()->count(), 0);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

TEST_F(MainFrameTest, MissingUserGuideIsReported) {
  MainFrame& frame = Make();
  frame.ExecuteCommand(cmd::kUserGuide);
  ASSERT_EQ(prompt_.errors.size(), 1u);
  // The guide is looked for in the directory named by QN_HOME, here the temporary one, where no
  // such file was written.
  EXPECT_EQ(prompt_.errors[0], "Cannot open " + dir_.Dir() + "UserGuide.pdf: the file is missing");
}

// A structure 14 levels deep, with type and member names as long as those of a dedicated RRC
// message, shown in the main window at its default size: the leaf's value lies whole inside the
// structure view, and so does its type.
TEST_F(MainFrameTest, DeepLeafValueIsVisibleAtTheDefaultLayout) {
  constexpr int kDepth = 14;
  // Gives each level its own type name with a two-digit number, such as LEVEL03. The result has 42
  // characters and fits the 64-byte buffer with room to spare.
  const auto type = [](int level) {
    char text[64];
    std::snprintf(text, sizeof text, "ST_RADIORESOURCECONFIGDEDICATED_LEVEL%02d_NB", level);
    return std::string(text);
  };
  std::string structs;
  for (int level = 0; level < kDepth; ++level) {
    // Each structure has a single member: levels 0 to 12 hold the next structure, and level 13
    // holds the unsigned char leaf. Every offset is 0, so one byte of data serves the whole chain.
    const std::string member =
        level + 1 < kDepth
            ? "<m typeName=\"struct " + type(level + 1) + "\" varName=\"radioResourceConfig" +
                  std::to_string(level + 1) + "-r13\" offset=\"0\" baseType=\"1\" " +
                  "orignalType=\"struct " + type(level + 1) + "\" size=\"8\"/>"
            : "<m typeName=\"unsigned char\" varName=\"nrs-PowerOffsetNonAnchor-v1330\" "
              "offset=\"0\" baseType=\"0\" orignalType=\"unsigned char\" size=\"8\"/>";
    structs += "<struct name=\"" + type(level) + "\" size=\"1\">" + member + "</struct>";
  }
  const std::string definitions = dir_.Dir() + "all.tmp";
  ::qn::testing::WriteFile(definitions, "<xmlInfo><structList>" + structs +
                                            "</structList><redefinelist/><enumlist/></xmlInfo>");
  MainFrame& frame = Make();
  frame.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  // The measurements below depend on this size. If the default changes, this line fails first and
  // points to the cause.
  EXPECT_EQ(frame.size(), QSize(1280, 800));
  CAutoParseStructView& view = *frame.View()->MainStructView();
  view.SetPlacesSource([&] { return StructViewPlaces{definitions, dir_.Dir() + "loginfo.info"}; });
  const std::uint8_t data[] = {0x2A};
  // The message is one byte long, matching the size of 1 declared for each structure, and is read
  // as the outermost type.
  view.ShowMessageData({.strStructName = type(0), .nDataSize = 1, .nDecoder = 0}, data);
  QTest::qWait(50);

  QModelIndex leaf = view.Model()->index(0, 0);
  // The starting index is the outermost structure. Fourteen steps down pass the thirteen nested
  // structures and end on the leaf.
  for (int level = 0; level < kDepth; ++level) leaf = view.Model()->index(0, 0, leaf);
  ASSERT_TRUE(leaf.isValid());
  const QModelIndex value = leaf.siblingAtColumn(CTreeListView::kValueColumn);
  EXPECT_EQ(view.GetItemText(leaf, 1), "nrs-PowerOffsetNonAnchor-v1330");
  const QString shown = value.data().toString();
  EXPECT_FALSE(shown.isEmpty());
  QTreeView* tree = view.GetTreeCtrl();
  // visualRect answers in viewport coordinates, so the leaf has to be scrolled into view before
  // its cells are measured.
  tree->scrollTo(leaf);
  const QRect viewport = tree->viewport()->rect();
  const QFontMetrics metrics(tree->font());
  const QRect value_cell = tree->visualRect(value);
  EXPECT_GE(value_cell.left(), 0);
  // Adds the width of the text itself to the cell's left edge, so the whole value must fit before
  // the pane's right edge, not just its beginning.
  EXPECT_LE(value_cell.left() + metrics.horizontalAdvance(shown), viewport.right())
      << "value at " << value_cell.left() << " in a pane of " << viewport.width();
  // In the tree's first column the rectangle leaves out the indentation, so this is the room that
  // remains for the type name at fourteen levels deep.
  const QRect type_cell = tree->visualRect(leaf);
  EXPECT_GE(type_cell.width(), metrics.horizontalAdvance(leaf.data().toString()));
}
}  // namespace
}  // namespace qn
