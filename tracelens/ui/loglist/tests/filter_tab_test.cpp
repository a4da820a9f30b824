// Filter tabs driven through the viewer's tab host: extraction from the main list, a filter of
// a filter, a double click back to the source, growth followed at the poll, the layer tabs.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <set>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/ui/details/log_tab.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/progress_rename_dialogs.h"
#include "tracelens/ui/loglist/tests/loglist_fixture.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

class FilterTabTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  void SetUp() override {
    db_ = GetLogDb();
    ASSERT_TRUE(db_->Open(dir_.Dir() + "tabs.qnl", true));
    db_->ExecDML(std::string(schema::kCreateTracelens));
    test::AddFixtureRows(*db_, 1, 200);
    view_ = new TracelensView(frame_, dispatcher_);
    frame_.setCentralWidget(view_);
    frame_.resize(900, 600);
    frame_.show();
    view_->ResetForNewStore();
  }
  void TearDown() override {
    view_->Shutdown();
    db_->Close();
  }
  // The list of a tab page (every list tab is a log tab).
  static LogListView* ListOf(QWidget* page) {
    auto* tab = qobject_cast<LogTab*>(page);
    return tab ? tab->List() : nullptr;
  }
  // The list of the tab captioned `caption`, once its first copy has ended.
  LogListView* FilledList(const QString& caption) {
    QTabWidget* tabs = view_->Tabs();
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) != caption) continue;
      LogListView* list = ListOf(tabs->widget(i));
      if (list && QTest::qWaitFor([&] { return !list->Filling(); }, 5000)) return list;
    }
    return nullptr;
  }
  static QString Cell(LogListView* list, int row, int column) {
    return list->Model()->index(row, column).data().toString();
  }

  testing::TempDir dir_;
  CppSQLite3DB* db_ = nullptr;
  RecordDispatcher dispatcher_;
  QMainWindow frame_;
  TracelensView* view_ = nullptr;
};

TEST_F(FilterTabTest, ExtractedRowsFollowTheirSourceAndLeadBackToIt) {
  LogListView* main = view_->MainList();
  ASSERT_EQ(main->Model()->rowCount(), 200);
  main->ExtractByItem(2);  // IndexId 3, trace id 3: IndexId 3, 10, 17 ... 199
  LogListView* by_item = FilledList("Filter Table 1");
  ASSERT_NE(by_item, nullptr);
  EXPECT_TRUE(by_item->IsFilterList());
  ASSERT_EQ(by_item->Model()->rowCount(), 29);
  EXPECT_EQ(Cell(by_item, 0, 0), "3");  // a filter list shows IndexId, not its own Id
  EXPECT_EQ(Cell(by_item, 28, 9), "row 199");

  // A filter of the filter: contents holding "row 1" among 3, 10, 17 ...
  by_item->ExtractFindWords({"row 1"});
  LogListView* by_words = FilledList("Filter Table 2");
  ASSERT_NE(by_words, nullptr);
  ASSERT_EQ(by_words->Model()->rowCount(), 17);  // 10, 17, 101, 108 ... 199
  EXPECT_EQ(Cell(by_words, 0, 0), "10");
  EXPECT_EQ(Cell(by_words, 2, 0), "101");

  // Double click on "101": its source tab comes to the front with that row current.
  QTableView* table = by_words->Table();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(table));
  const QRect cell = table->visualRect(by_words->Model()->index(2, 0));
  ASSERT_TRUE(table->viewport()->rect().contains(cell.center()));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(ListOf(view_->Tabs()->currentWidget()), by_item);
  EXPECT_EQ(by_item->Table()->currentIndex().row(), 14);  // (101 - 3) / 7
  EXPECT_EQ(by_item->Table()->currentIndex().data().toString(), "101");

  // The store grows: each list copies the new rows of its source at its poll.
  test::AddFixtureRows(*db_, 201, 214);
  by_item->PollNow();
  by_words->PollNow();
  EXPECT_EQ(by_item->Model()->rowCount(), 31);  // + 206, 213
  EXPECT_EQ(Cell(by_item, 30, 0), "213");
  EXPECT_EQ(by_words->Model()->rowCount(), 17);  // neither holds "row 1"

  // A new store closes the filter tabs; the main list goes on.
  view_->ResetForNewStore();
  EXPECT_EQ(view_->TabCaptions(), std::vector<std::string>{"Log Item View"});
}

TEST_F(FilterTabTest, LayerTabsExtractFromTheMainListOnly) {
  ListNames names;
  names.module_id = [](const std::string& name) { return name == "LPHY" ? 3 : 0; };
  view_->MainList()->Model()->SetNames(names);
  view_->OpenLayerTab(1);  // every fixture row goes to module 3
  LogListView* phy = FilledList("Phy Log");
  ASSERT_NE(phy, nullptr);
  EXPECT_EQ(phy->Model()->rowCount(), 200);
  view_->OpenLayerTab(2);  // USER_LOG unknown: id 0, no row
  LogListView* m3 = FilledList("M3 Log");
  ASSERT_NE(m3, nullptr);
  EXPECT_EQ(m3->Model()->rowCount(), 0);

  const int tabs = view_->Tabs()->count();
  phy->ExtractLayer(0);  // a filter list does not extract layers
  EXPECT_EQ(view_->Tabs()->count(), tabs);
}

TEST_F(FilterTabTest, ClosingTheProgressDialogCancelsTheFilterAndItsTab) {
  test::AddFixtureRows(*db_, 201, 60'000);
  view_->ResetForNewStore();
  QStringList words;  // many words no row holds: the copy runs long
  for (int i = 0; i < 300; ++i) words << QString("absent word %1").arg(i);
  view_->MainList()->ExtractFindWords(words);
  LogListView* list = ListOf(view_->Tabs()->currentWidget());
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list, view_->MainList());
  ASSERT_TRUE(list->Filling());
  ASSERT_TRUE(list->ProgressDialog()->isVisible());
  QTest::keyClick(list->ProgressDialog(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return view_->TabCaptions() == std::vector<std::string>{"Log Item View"}; }, 5000));
  EXPECT_EQ(
      db_->ExecScalar("select count(*) from sqlite_temp_master where name like 'FilterTable%'"), 0);
}

TEST_F(FilterTabTest, WhileAFilterCopiesThePollingWindowRunsAndACancelStopsWithinAPage) {
  test::AddFixtureRows(*db_, 201, 10 * FilterCopier::kPageRows);
  view_->ResetForNewStore();
  view_->MainList()->SetPollInterval(1);  // the main list polls the store all the while
  QStringList words;                      // words no row holds: each page takes a while
  for (int i = 0; i < 120; ++i) words << QString("absent word %1").arg(i);
  view_->MainList()->ExtractFindWords(words);
  QPointer<LogListView> list = ListOf(view_->Tabs()->currentWidget());
  ASSERT_TRUE(list && list != view_->MainList() && list->Filling());
  // Each turn of the window's event loop notes the filter's progress as the window shows it:
  // a window that waited on the store would see the pages' progress only in bursts.
  std::set<int> percents_seen;
  QTimer turn;
  turn.setInterval(0);
  QObject::connect(&turn, &QTimer::timeout, [&] {
    if (list) percents_seen.insert(list->ProgressDialog()->Percent());
  });
  turn.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->ProgressDialog()->Percent() >= 50; }, 120000));
  ASSERT_TRUE(list->Filling());
  QTest::keyClick(list->ProgressDialog(), Qt::Key_Escape);
  const int at_cancel = list->ProgressDialog()->Percent();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return view_->TabCaptions() == std::vector<std::string>{"Log Item View"}; }, 10000));
  turn.stop();
  // The pages' progress (0, 10, 20, ...) reached the window while it ran, not in one burst.
  EXPECT_GE(percents_seen.size(), 4u);
  // The cancel stopped the copy within the page it came in: no later page was reported.
  EXPECT_LE(*percents_seen.rbegin(), at_cancel + 10);
  EXPECT_EQ(
      db_->ExecScalar("select count(*) from sqlite_temp_master where name like 'FilterTable%'"), 0);
}

}  // namespace
}  // namespace qn
