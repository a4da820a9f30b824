// The viewer's lists driven as a user drives them: the ribbon's find, follow and store tools,
// filter tabs as log tabs, the list menu's column and colour settings kept in the settings,
// and the item configuration file over every list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/tests/test_support.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/core/measurement_store.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/ui/details/hex_view.h"
#include "tracelens/ui/details/log_tab.h"
#include "tracelens/ui/export/export_dialogs.h"
#include "tracelens/ui/loglist/bookmark_dialog.h"
#include "tracelens/ui/loglist/find_dialog.h"
#include "tracelens/ui/loglist/list_dialog_hookup.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/tests/loglist_fixture.h"
#include "tracelens/ui/settings/column_setting.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/main_frame.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/tests/shell_test_support.h"
#include "tracelens/ui/split_file_dialog.h"
#include "tracelens/ui/switch_db_dialog.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Class 4: DataLen 2, Src 1, Dst 2, module 7, primitive 9, body AA BB.
const std::vector<std::uint8_t> kPrimitive = {0x02, 0x00, 0x01, 0x02, 0x07, 0x00, 0x00,
                                              0x00, 0x09, 0x00, 0x00, 0x00, 0xAA, 0xBB};
// Class 5, NAS downlink: the EMM message "Detach accept" (07 46).
const std::vector<std::uint8_t> kNasDetachAccept = {0x01, 0x00, 0x06, 0x00, 0x01,
                                                    0x00, 0x02, 0x00, 0x07, 0x46};

// Runs `act` on the first visible modal dialog of type D once it is open.
template <typename D>
void WhenOpen(std::function<void(D&)> act) {
  QTimer::singleShot(50, [act] {
    if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) act(*dialog);
  });
}

QAction* MenuEntry(QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() == text) return action;
    if (action->menu()) {
      if (QAction* found = MenuEntry(*action->menu(), text)) return found;
    }
  }
  return nullptr;
}

// Picks `text` from `list`'s context menu on the row at `row`, as a right click would.
void PickFromMenu(LogListView& list, int row, const QString& text) {
  const std::unique_ptr<QMenu> menu = list.MakeContextMenu(row);
  QAction* entry = MenuEntry(*menu, text);
  ASSERT_NE(entry, nullptr) << text.toStdString();
  entry->trigger();
}

bool WaitFilled(LogListView& list) {
  for (int i = 0; i < 500 && list.Filling(); ++i) QTest::qWait(10);
  return !list.Filling();
}

class ViewListsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  void SetUp() override {
    ::qn::testing::WriteFile(dir_.Path() / "qnDownLoadCfg.ini",
                             "[DownInfo]\nDownType=1\nReleaseVer3GPP=1\n");
    store_.AddRows(1, 40);
    CppSQLite3Statement payload = store_.db.Compile("update Tracelens set Payload = ?1");
    payload.BindBlob(1, kPrimitive);
    payload.ExecDML();
    // The rows of trace id 4 are air messages.
    CppSQLite3Statement air =
        store_.db.Compile("update Tracelens set TRaceId = 5, Payload = ?1 where ClassId = 4");
    air.BindBlob(1, kNasDetachAccept);
    air.ExecDML();
    config_ = std::make_unique<CAppConfig>();
  }
  void TearDown() override {
    frame_.reset();
    GetLogDb()->Close();
  }
  // A frame viewing the store (the engine opens it on the process-wide connection).
  MainFrame& MakeViewing() {
    frame_ = std::make_unique<MainFrame>(
        ShellContext{app_, *config_, prompt_, engine_, dispatcher_});
    EXPECT_TRUE(GetLogDb()->Open(store_.dir.Dir() + "list.qnl", false));
    frame_->View()->ShowOpenedStore();
    frame_->resize(1200, 800);
    frame_->show();
    return *frame_;
  }
  LogListView& Main() { return *frame_->View()->MainList(); }
  QString Cell(LogListView& list, int row, int column) {
    return list.Model()->data(list.Model()->index(row, column)).toString();
  }
  // "Extract Item" (the same trace id) on `row` of the main list; the new tab's page.
  LogTab* ExtractItem(int row) {
    PickFromMenu(Main(), row, "Extract Item");
    auto* tab = qobject_cast<LogTab*>(frame_->View()->Tabs()->currentWidget());
    if (tab) {
      EXPECT_TRUE(WaitFilled(*tab->List()));
    }
    return tab;
  }

  ::qn::testing::TempDir dir_;
  ::qn::testing::ScopedEnv home_{"QN_HOME", dir_.Dir()};
  ::qn::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", dir_.Dir() + "config"};
  test::LogListStore store_;
  AppValues app_;
  std::unique_ptr<CAppConfig> config_;
  testing::ScriptedPrompt prompt_;
  testing::ScriptedEngine engine_;
  RecordDispatcher dispatcher_;
  std::unique_ptr<MainFrame> frame_;
};

// "SearchDown" / "SearchUp" go to the next and previous match of the find words in the "Log
// Item View"; "ItemScroll" makes every list follow its newest rows again.
TEST_F(ViewListsTest, SearchCommandsFindInTheLogItemViewAndItemScrollFollowsEveryList) {
  MainFrame& frame = MakeViewing();
  for (int id : {cmd::kSearchDown, cmd::kSearchUp, cmd::kItemScroll}) {
    EXPECT_TRUE(frame.Action(id)->isEnabled()) << id;
  }
  CFindCondition* find = ListDialogsOf(Main())->FindDialog();
  find->Combo()->setEditText("row 2");
  Main().GoToRow(0);
  // A find runs on the list's worker: the row found is current once it has ended.
  const auto found_row = [&] {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Main().Finding(); }, 10000));
    return Cell(Main(), Main().Table()->currentIndex().row(), 9);
  };
  find->FindButton()->click();
  EXPECT_EQ(found_row(), "row 2");
  EXPECT_TRUE(frame.ExecuteCommand(cmd::kSearchDown));
  EXPECT_EQ(found_row(), "row 20");
  EXPECT_TRUE(frame.ExecuteCommand(cmd::kSearchDown));
  EXPECT_EQ(found_row(), "row 21");
  EXPECT_TRUE(frame.ExecuteCommand(cmd::kSearchUp));
  EXPECT_EQ(found_row(), "row 20");

  LogTab* filter = ExtractItem(3);
  ASSERT_NE(filter, nullptr);
  Main().SetFollow(false);
  filter->List()->SetFollow(false);
  EXPECT_TRUE(frame.ExecuteCommand(cmd::kItemScroll));
  EXPECT_TRUE(Main().Following());
  EXPECT_TRUE(filter->List()->Following());
}

// A filter tab is a log tab: a click on its row shows the row's tree and bytes beside it, its
// text export numbers the rows as the filter list does, and a file dropped on it is opened.
// "M3 Log" has the list alone.
TEST_F(ViewListsTest, FilterTabsAreLogTabsWithDetailsAndTheirOwnNumbering) {
  MakeViewing();
  LogTab* tab = ExtractItem(3);  // ClassId 4: rows 4, 11, 18, 25, 32, 39
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(frame_->View()->Tabs()->tabText(1), "Filter Table 1");
  LogListView& list = *tab->List();
  ASSERT_EQ(list.Model()->rowCount(), 6);
  ASSERT_NE(tab->Hex(), nullptr);
  ASSERT_NE(tab->StructPane(), nullptr);
  QTableView* table = list.Table();
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                    table->visualRect(list.Model()->index(1, 9)).center());
  EXPECT_EQ(Cell(list, 1, 9), "row 11");
  EXPECT_EQ(tab->Hex()->Model().HexText(0), "07 46");
  auto* tree = static_cast<CAutoParseStructView*>(tab->StructPane());
  ASSERT_GT(tree->Model()->rowCount(), 0);
  EXPECT_EQ(tree->GetItemText(tree->Model()->index(0, 0), 0), "ST_LTE_DETACH_ACCEPT_TER");

  const std::string text_path = dir_.Dir() + "filter.txt";
  tab->ExportSettings().tell = [this](QWidget*, const QString& text) {
    prompt_.told.push_back(text.toStdString());
  };
  WhenOpen<ExportSettingDialog>([&](ExportSettingDialog& d) {
    d.PathEdit()->setText(QString::fromStdString(text_path));
    QTest::mouseClick(d.StartButton(), Qt::LeftButton);
  });
  PickFromMenu(list, 0, "&Save as txt");
  const std::string text = ::qn::testing::ReadFile(text_path);
  EXPECT_EQ(text.substr(0, 2), "1 ") << text;
  EXPECT_NE(text.find("\n6 "), std::string::npos) << text;
  EXPECT_EQ(text.find("\n39 "), std::string::npos) << text;

  emit list.OpenFileRequested("/captures/dropped.qnl");  // a file dropped on the filter list
  EXPECT_EQ(engine_.opened, Strings{"/captures/dropped.qnl"});

  frame_->View()->OpenLayerTab(2);
  auto* m3 = qobject_cast<LogTab*>(frame_->View()->Tabs()->currentWidget());
  ASSERT_NE(m3, nullptr);
  EXPECT_EQ(frame_->View()->Tabs()->tabText(frame_->View()->Tabs()->currentIndex()), "M3 Log");
  EXPECT_EQ(m3->Hex(), nullptr);
}

// "&Column Setting" of the list menu hides and shows columns; the widths go back into the
// settings when the list closes, and come out of them at the next start, also when a filter
// tab with the widths it opened with is still open at the end.
TEST_F(ViewListsTest, ColumnSettingAppliesAndWidthsAreKeptAcrossARestart) {
  MakeViewing();
  ASSERT_NE(ExtractItem(3), nullptr);
  frame_->View()->Tabs()->setCurrentIndex(0);
  WhenOpen<CColumnSetting>([](CColumnSetting& d) {
    d.List()->item(1)->setCheckState(Qt::Unchecked);  // "Type"
    d.OkButton()->click();
  });
  PickFromMenu(Main(), 0, "&Column Setting");
  EXPECT_TRUE(Main().Table()->isColumnHidden(1));
  Main().Table()->horizontalHeader()->resizeSection(3, 180);
  frame_->QuitNow();
  EXPECT_EQ(config_->m_colWidths[1], 0);
  EXPECT_EQ(config_->m_colWidths[3], 180);
  ASSERT_FALSE(config_->Save());  // as at exit

  frame_.reset();
  config_ = std::make_unique<CAppConfig>();
  MakeViewing();
  EXPECT_TRUE(Main().Table()->isColumnHidden(1));
  EXPECT_EQ(Main().Table()->columnWidth(3), 180);
}

// A row colour set from the list menu colours that trace id in every list, is saved at once,
// and colours the rows again after a restart.
TEST_F(ViewListsTest, RowColoursLiveInTheSettingsAndSurviveARestart) {
  MakeViewing();
  LogTab* filter = ExtractItem(3);
  ASSERT_NE(filter, nullptr);
  {
    const std::unique_ptr<QMenu> menu = Main().MakeContextMenu(3);  // row 4: trace id 4
    QMenu* colours = MenuEntry(*menu, "Color")->menu();
    ASSERT_NE(colours, nullptr);
    colours->actions()[8]->trigger();  // 0x0000FF, red
  }
  const QColor red(0xFF, 0, 0);
  EXPECT_EQ(Main().Model()->data(Main().Model()->index(10, 0), Qt::BackgroundRole).value<QColor>(),
            red);  // row 11
  EXPECT_EQ(filter->List()
                ->Model()
                ->data(filter->List()->Model()->index(0, 0), Qt::BackgroundRole)
                .value<QColor>(),
            red);
  EXPECT_EQ(config_->m_traceColours, (std::map<int, int>{{4, 0x0000FF}}));

  frame_.reset();  // without the exit's save: the colour was saved when it was set
  config_ = std::make_unique<CAppConfig>();
  MakeViewing();
  EXPECT_EQ(Main().Model()->data(Main().Model()->index(17, 0), Qt::BackgroundRole).value<QColor>(),
            red);  // row 18
  EXPECT_NE(Main().Model()->data(Main().Model()->index(0, 0), Qt::BackgroundRole).value<QColor>(),
            red);
}

// The item configuration file gathers the bookmarks of every list; loading it gives the main
// list its bookmarks back and applies colours and widths to the open lists.
TEST_F(ViewListsTest, ItemConfigurationCarriesEveryListsBookmarks) {
  MainFrame& frame = MakeViewing();
  app_.m_strOpenedStore = store_.dir.Dir() + "list.qnl";
  PickFromMenu(Main(), 4, "&Bookmark Item");  // row 5
  LogTab* filter = ExtractItem(3);
  ASSERT_NE(filter, nullptr);
  PickFromMenu(*filter->List(), 2, "&Bookmark Item");  // row 18
  config_->m_colWidths.assign(kColumnCount, 77);
  const std::string file = dir_.Dir() + "ItemConfig.xml";
  prompt_.files = {file};
  frame.ExecuteCommand(cmd::kSaveItemConfig);
  const std::string xml = ::qn::testing::ReadFile(file);
  EXPECT_NE(xml.find("\"row 5\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("\"row 18\""), std::string::npos) << xml;

  Main().Bookmarks().clear();
  config_->m_colWidths.assign(kColumnCount, 60);
  frame.View()->ApplyListSettings();
  ASSERT_EQ(Main().Table()->columnWidth(2), 60);
  prompt_.files = {file};
  frame.ExecuteCommand(cmd::kLoadItemConfig);
  EXPECT_TRUE(prompt_.errors.empty()) << prompt_.errors[0];
  EXPECT_EQ(Main().Bookmarks(), (BookmarkMap{{5, "row 5"}, {18, "row 18"}}));
  frame.View()->Tabs()->setCurrentIndex(0);
  frame.ExecuteCommand(cmd::kBookMark);
  CBookMarkDlg* dialog = ListDialogsOf(Main())->BookmarkDialog();
  ASSERT_EQ(dialog->Table()->rowCount(), 2);
  EXPECT_EQ(dialog->Table()->item(1, 1)->text(), "row 18");
  EXPECT_EQ(Main().Table()->columnWidth(2), 77);
  EXPECT_EQ(filter->List()->Table()->columnWidth(2), 77);
}

// "Split" opens the split dialog over the viewed store; its result is told.
TEST_F(ViewListsTest, SplitCommandCopiesARangeOfTheViewedStore) {
  MainFrame& frame = MakeViewing();
  EXPECT_TRUE(frame.Action(cmd::kSplit)->isEnabled());
  const std::string target = dir_.Dir() + "part.qnl";
  WhenOpen<CSplitFileDlg>([&](CSplitFileDlg& d) {
    EXPECT_EQ(d.RangeText()->text(), "1~40");
    d.StartIndex()->setText("10");
    d.EndIndex()->setText("20");
    d.SetTarget(QString::fromStdString(target));
    QObject::connect(&d, &CSplitFileDlg::SplitFinished, &d, [&d] { d.CloseButton()->click(); });
    d.StartButton()->click();
  });
  EXPECT_TRUE(frame.ExecuteCommand(cmd::kSplit));
  EXPECT_EQ(prompt_.told, Strings{"success"});
  CppSQLite3DB part;
  ASSERT_TRUE(part.Open(target, true));
  EXPECT_EQ(part.ExecScalar("select count(*) from Tracelens"), 11);
  EXPECT_EQ(std::string(part.ExecQuery("select Content from Tracelens where IndexId = 1")
                            .GetFieldText(0)),
            "row 10");
  config_->m_bConnected = 1;
  frame.UpdateCommandStates();
  EXPECT_FALSE(frame.Action(cmd::kSplit)->isEnabled());
  config_->m_bConnected = 0;
}

// "Split" without an open store says why, and opens no dialog.
TEST_F(ViewListsTest, SplitWithoutAStoreSaysWhy) {
  frame_ = std::make_unique<MainFrame>(ShellContext{app_, *config_, prompt_, engine_, dispatcher_});
  bool opened = false;
  WhenOpen<CSplitFileDlg>([&](CSplitFileDlg& d) {
    opened = true;
    d.CloseButton()->click();
  });
  EXPECT_TRUE(frame_->ExecuteCommand(cmd::kSplit));
  EXPECT_FALSE(opened);
  EXPECT_EQ(prompt_.errors, Strings{"The store split is not available: no log store is open"});
}

// "SwitchDB" without a running log store says so.
TEST_F(ViewListsTest, SwitchDbWithoutAStoreSaysWhy) {
  MainFrame& frame = MakeViewing();
  EXPECT_TRUE(frame.ExecuteCommand(cmd::kSwitchDb));
  EXPECT_EQ(prompt_.errors,
            Strings{"The store rebuild is not available: no log store is running"});
}

// "SwitchDB" closed with 取消 rebuilds nothing and leaves the view as it was: the filter tabs
// stay open.
TEST_F(ViewListsTest, SwitchDbCancelledLeavesTheView) {
  MainFrame& frame = MakeViewing();
  testing::IdleRebuildHost host;
  engine_.rebuild_host = &host;
  ASSERT_NE(ExtractItem(3), nullptr);
  bool shown = false;
  WhenOpen<CSwithDb>([&shown](CSwithDb& d) {
    for (QPushButton* button : d.findChildren<QPushButton*>()) {
      if (button->text() == QString::fromUtf8("取消")) {
        shown = true;
        button->click();
      }
    }
  });
  EXPECT_TRUE(frame.ExecuteCommand(cmd::kSwitchDb));
  EXPECT_TRUE(shown);
  EXPECT_EQ(frame.View()->TabCaptions(), (Strings{"Log Item View", "Filter Table 1"}));
  EXPECT_TRUE(prompt_.errors.empty());
}

// Saving a finished capture empties the cell-measurement snapshots with the rest of the view.
TEST_F(ViewListsTest, SavingACaptureClearsTheCellMeasurements) {
  MainFrame& frame = MakeViewing();
  const std::vector<CellMeasCell> cells = {{0, 3500, 101, -80, -10}};
  const std::vector<std::uint8_t> report = BuildCellMeasPayload(cells);
  ASSERT_TRUE(GetMeasurementStore().PushCellMeas(
      std::span<const std::uint8_t>(report).subspan(4), 1));
  ASSERT_EQ(GetMeasurementStore().CellMeasCount(), 1u);
  config_->m_bSaveable = 1;
  prompt_.files = {dir_.Dir() + "saved"};
  frame.ExecuteCommand(cmd::kSaveAs);
  ASSERT_EQ(engine_.saves.size(), 1u);
  EXPECT_EQ(GetMeasurementStore().CellMeasCount(), 0u);
}

}  // namespace
}  // namespace qn
