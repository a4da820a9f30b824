#include "tracelens/ui/loglist/log_list_view.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <climits>
#include <optional>
#include <thread>

#include "tracelens/capture/core/tests/damaged_file.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/ui/loglist/progress_rename_dialogs.h"
#include "tracelens/ui/loglist/tests/loglist_fixture.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

using test::FixtureContent;
using test::LogListStore;

class LogListViewTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::EnsureApplication(); }
};

QString Cell(const LogListModel& model, int row, int column) {
  return model.data(model.index(row, column)).toString();
}

TEST_F(LogListViewTest, ModelShowsTheTableAndAnnouncesAppendedRowsOnce) {
  LogListStore store;
  store.AddRows(1, 300);
  LogListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ASSERT_EQ(model.Open(store.db, ListTable::Main()), "");
  ASSERT_EQ(model.rowCount(), 300);
  EXPECT_EQ(model.columnCount(), 10);
  EXPECT_EQ(model.headerData(9, Qt::Horizontal).toString(), "Content");
  EXPECT_EQ(Cell(model, 0, 0), "1");
  EXPECT_EQ(Cell(model, 299, 9), QString::fromStdString(FixtureContent(300)));
  EXPECT_EQ(model.data(model.index(0, 3), Qt::BackgroundRole).value<QColor>(),
            QColor(0xF0, 0xF0, 0xF0));
  model.SetTraceColours({{1, 0x0000FF}});  // row IndexId 1 has ClassId 1: red as 0x00BBGGRR
  EXPECT_EQ(model.data(model.index(0, 3), Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));

  QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
  EXPECT_FALSE(model.Poll());
  store.AddRows(301, 450);
  EXPECT_TRUE(model.Poll());
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted[0][1].toInt(), 300);
  EXPECT_EQ(inserted[0][2].toInt(), 449);
  EXPECT_EQ(Cell(model, 449, 9), QString::fromStdString(FixtureContent(450)));

  store.db.ExecDML("delete from Tracelens where IndexId > 100");
  QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
  model.Poll();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(model.rowCount(), 100);
}

TEST_F(LogListViewTest, FollowingListShowsTheTailAWriterAppends) {
  LogListStore store;
  store.AddRows(1, 50);
  LogListView view;
  QAbstractItemModelTester tester(view.Model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  view.resize(600, 300);
  view.show();
  view.SetPollInterval(20);
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  EXPECT_TRUE(view.Following());

  std::thread writer([&] {
    for (std::int64_t first = 51; first <= 2050; first += 100) store.AddRows(first, first + 99);
  });
  writer.join();
  // The tail appears within a few poll periods.
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.Model()->rowCount() == 2050; }, 2000));
  QTest::qWait(50);
  QScrollBar* bar = view.Table()->verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum());
  const QModelIndex last = view.Model()->index(2049, 0);
  EXPECT_TRUE(view.Table()->viewport()->rect().intersects(view.Table()->visualRect(last)));

  ASSERT_TRUE(view.GoToRow(999));
  EXPECT_FALSE(view.Following());
  EXPECT_EQ(view.Table()->currentIndex().row(), 999);
  EXPECT_EQ(view.Table()->currentIndex().data().toString(), "1000");
  store.AddRows(2051, 2100);
  view.PollNow();
  EXPECT_EQ(view.Model()->rowCount(), 2100);
  EXPECT_LT(bar->value(), bar->maximum());  // not following: the row stays in sight
  EXPECT_FALSE(view.GoToRow(2100));
  EXPECT_FALSE(view.GoToRow(-1));
}

TEST_F(LogListViewTest, CommitNoticesFromTheWriterBringTheTailWithoutThePollTimer) {
  LogListStore store;
  store.AddRows(1, 10);
  auto view = std::make_unique<LogListView>();
  ASSERT_EQ(view->ShowTable(store.db, ListTable::Main()), "");
  view->SetPollInterval(60'000);  // only the notices can bring rows within the test
  const auto observer = view->RowsCommittedObserver();
  std::thread writer([&] {
    for (std::int64_t first = 11; first <= 510; first += 50) {
      store.AddRows(first, first + 49);
      observer("list.qnl", static_cast<int>(first + 49));
    }
  });
  writer.join();
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->Model()->rowCount() == 510; }, 2000));
  EXPECT_EQ(Cell(*view->Model(), 509, 9), QString::fromStdString(FixtureContent(510)));

  // The engine may announce after the list is gone: nothing happens.
  view.reset();
  std::thread late([&] { observer("list.qnl", 511); });
  late.join();
  QCoreApplication::processEvents();
}

TEST_F(LogListViewTest, CopiesTheCurrentCellAndTakesDroppedStoreFiles) {
  LogListStore store;
  store.AddRows(1, 20);
  LogListView view;
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  view.Table()->setCurrentIndex(view.Model()->index(4, 9));
  QApplication::clipboard()->clear();
  QTest::keyClick(view.Table(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(FixtureContent(5)));

  const QString long_name = "/tmp/" + QString(300, 'x') + "/capture.QNL";
  struct Case {
    QList<QUrl> urls;
    QString path;
  };
  const Case cases[] = {
      {{QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.qnz")}, "/tmp/b.qnz"},
      {{QUrl::fromLocalFile(long_name)}, long_name},
      {{QUrl("https://example.org/c.qnl")}, ""},
      {{QUrl::fromLocalFile("/tmp/qnl")}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DroppedStorePath(c.urls), c.path);
}

struct FindEnd {
  bool found = false;
  CopyStatus status = CopyStatus::kFailed;
};

// Starts a search on `view` and waits for its end; nullopt when it did not start or end.
std::optional<FindEnd> FindAndWait(LogListView& view, const std::vector<std::string>& words,
                                   FindDirection direction, bool wrap) {
  std::optional<FindEnd> end;
  const auto connection =
      QObject::connect(&view, &LogListView::FindEnded, [&](bool found, CopyStatus status) {
        end = FindEnd{found, status};
      });
  if (view.Find(words, direction, wrap)) {
    (void)QTest::qWaitFor([&] { return end.has_value(); }, 30000);
  }
  QObject::disconnect(connection);
  return end;
}

TEST_F(LogListViewTest, FindMovesTheCurrentRowThroughTheMatches) {
  LogListStore store;
  store.AddRows(1, 500);  // "row 1".."row 500"
  LogListView view;
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  const std::vector<std::string> words{"row 49"};  // 49, 490..499
  struct Step {
    FindDirection direction;
    bool wrap;
    bool found;
    int row;  // current row after the step
  };
  using D = FindDirection;
  const Step steps[] = {{D::kDown, false, true, 48}, {D::kDown, false, true, 489},
                        {D::kUp, false, true, 48},   {D::kUp, false, false, 48},
                        {D::kUp, true, true, 498},   {D::kDown, false, false, 498},
                        {D::kDown, true, true, 48}};
  for (const Step& s : steps) {
    const std::optional<FindEnd> end = FindAndWait(view, words, s.direction, s.wrap);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->found, s.found);
    EXPECT_EQ(end->status, CopyStatus::kCopied);
    EXPECT_EQ(view.Table()->currentIndex().row(), s.row);
  }
  EXPECT_FALSE(FindAndWait(view, {"row 5000"}, D::kDown, true)->found);
}

TEST_F(LogListViewTest, FindRunsOnTheListsWorkerWithTheProgressDialog) {
  LogListStore store;
  store.AddRows(1, 3 * KeyFinder::kPageRows);
  LogListView view;
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  std::optional<FindEnd> end;
  QObject::connect(&view, &LogListView::FindEnded, [&](bool found, CopyStatus status) {
    end = FindEnd{found, status};
  });
  // A search that finds nothing reads every row; the window's thread only starts it.
  ASSERT_TRUE(view.Find({"no such text"}, FindDirection::kDown, true));
  EXPECT_TRUE(view.Finding());
  EXPECT_TRUE(view.ProgressDialog()->isVisible());
  EXPECT_FALSE(end);  // told on this thread later, never inside Find
  EXPECT_FALSE(view.Find({"row 1"}, FindDirection::kDown, true));  // one search at a time
  ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 30000));
  EXPECT_FALSE(end->found);
  EXPECT_EQ(end->status, CopyStatus::kCopied);
  EXPECT_EQ(view.ProgressDialog()->Percent(), 100);
  EXPECT_FALSE(view.ProgressDialog()->isVisible());
  EXPECT_FALSE(view.Table()->currentIndex().isValid());

  // Closing the progress dialog cancels the search: no row is chosen and nothing is told.
  end.reset();
  std::vector<std::string> slow;  // many words no row holds: every page takes a while
  for (int i = 0; i < 300; ++i) slow.push_back("absent word " + std::to_string(i));
  ASSERT_TRUE(view.Find(slow, FindDirection::kDown, true));
  QTest::keyClick(view.ProgressDialog(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return end.has_value(); }, 30000));
  EXPECT_EQ(end->status, CopyStatus::kCancelled);
  EXPECT_FALSE(end->found);
  EXPECT_FALSE(view.Finding());
  EXPECT_FALSE(view.Table()->currentIndex().isValid());
}

TEST_F(LogListViewTest, RowsOfADamagedPageSayTheReadFailedAndAFindThroughThemFails) {
  LogListStore store;
  store.AddRows(1, 3000);
  store.db.Close();
  testing::DamageMiddlePage(store.dir.Dir() + "list.qnl");
  ASSERT_TRUE(store.db.Open(store.dir.Dir() + "list.qnl", true));
  LogListView view;
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  const LogListModel& model = *view.Model();
  int row = 0;
  while (row < 3000 && Cell(model, row, 9) == QString::fromStdString(FixtureContent(row + 1))) {
    ++row;
  }
  ASSERT_LT(row, 3000);  // the first row the store cannot give
  EXPECT_EQ(Cell(model, row, 0), "read log data fail");
  EXPECT_EQ(Cell(model, row, 9),
            "read log data fail: cannot read rows of Tracelens: database "
            "disk image is malformed");
  const std::optional<FindEnd> end =
      FindAndWait(view, {"no such text"}, FindDirection::kDown, true);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, CopyStatus::kFailed);
  EXPECT_FALSE(end->found);
}

TEST_F(LogListViewTest, PollSkipsItsTickWhileAWorkerHoldsTheStore) {
  LogListStore store;
  store.AddRows(1, 100);
  LogListView view;
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  store.AddRows(101, 150);
  // Another thread holds the store (a filter's page, a find, an export) for a while.
  std::atomic<bool> held{false}, release{false}, released{false};
  std::thread worker([&] {
    DbLock lock(store.db);
    held = true;
    for (int i = 0; i < 300 && !release; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    released = true;
  });
  while (!held) std::this_thread::yield();
  view.PollNow();  // returns at once: the rows wait for the next tick
  EXPECT_FALSE(released);
  EXPECT_EQ(view.Model()->rowCount(), 100);
  release = true;
  worker.join();
  view.PollNow();
  EXPECT_EQ(view.Model()->rowCount(), 150);
}

TEST_F(LogListViewTest, AMissingTableLeavesTheListEmptyWithAReason) {
  LogListStore store;
  LogListView view;
  const std::string error = view.ShowTable(store.db, ListTable::ById("FilterTable3"));
  EXPECT_NE(error.find("FilterTable3"), std::string::npos);
  EXPECT_EQ(view.Model()->rowCount(), 0);
}

TEST_F(LogListViewTest, MiniModeShowsTheRowsMiniLogNamesByTheirOwnNumbers) {
  LogListStore store;
  store.AddRows(1, 20);
  store.db.ExecDML(std::string(schema::kCreateMiniLog));
  for (int index_id : {5, 9, 12}) {
    store.db.ExecDML("insert into miniLog(IndexId) values(" + std::to_string(index_id) + ")");
  }
  // The key lookups of an Id-keyed table, and of the main table where IndexId is the key.
  EXPECT_EQ(IdOfIndex(store.db, ListTable::Main(), 7), 7);
  EXPECT_EQ(IdOfIndex(store.db, ListTable::Main(), 21), std::nullopt);

  LogListView view;
  view.SetMiniMode(true);
  ASSERT_TRUE(view.StartMiniTable(store.db));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Filling(); }, 5000));
  ASSERT_EQ(view.Model()->rowCount(), 3);
  EXPECT_EQ(Cell(*view.Model(), 1, 0), "2");  // the Index column shows the mini table's Id
  EXPECT_EQ(Cell(*view.Model(), 1, 9), QString::fromStdString(FixtureContent(9)));
  EXPECT_EQ(IdOfIndex(store.db, ListTable::Mini(), 12), 3);
  EXPECT_EQ(IndexOfId(store.db, ListTable::Mini(), 2), 9);
  EXPECT_EQ(IdOfIndex(store.db, ListTable::Mini(), 6), std::nullopt);
  EXPECT_TRUE(view.LocateIndexId(12));
  EXPECT_EQ(view.Table()->currentIndex().row(), 2);
  EXPECT_FALSE(view.LocateIndexId(6));

  // miniLog grows: the poll copies its new rows; a refresh refills the table from the start.
  store.db.ExecDML("insert into miniLog(IndexId) values(18)");
  view.PollNow();
  ASSERT_EQ(view.Model()->rowCount(), 4);
  EXPECT_EQ(Cell(*view.Model(), 3, 9), QString::fromStdString(FixtureContent(18)));
  store.db.ExecDML("delete from miniLog where IndexId = 5");
  view.OnRefreshLogList();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.Filling(); }, 5000));
  ASSERT_EQ(view.Model()->rowCount(), 3);
  EXPECT_EQ(Cell(*view.Model(), 0, 9), QString::fromStdString(FixtureContent(9)));
}


// The number of the row in the middle of the page, read from its Content cell ("row <n>"), and
// the Index cell of the current row.
std::int64_t MiddleNumber(const LogListView& view) {
  const QTableView& table = *view.Table();
  const int row = table.rowAt(table.viewport()->height() / 2);
  return view.Model()->index(row, 9).data().toString().mid(4).toLongLong();
}

std::string CurrentIndexCell(const LogListView& view) {
  return view.Table()->currentIndex().siblingAtColumn(0).data().toString().toStdString();
}

// The table view sees a window of a few thousand rows wherever the list goes in a million:
// what it keeps per row stays bounded, and each move shows the rows of its positions.
TEST_F(LogListViewTest, AMillionRowsAreShownThroughAWindowOfAFewThousand) {
  LogListStore store;
  store.AddRows(1, 1'000'000);
  LogListView view;
  QAbstractItemModelTester tester(view.Model(),
                                  QAbstractItemModelTester::FailureReportingMode::Fatal);
  view.resize(600, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  QCoreApplication::processEvents();
  QTableView* table = view.Table();
  const auto bounded = [&] {  // a few thousand rows, whatever the table's size
    return table->model()->rowCount() <= 5000 && table->verticalHeader()->count() <= 5000;
  };
  EXPECT_EQ(view.Model()->RowCount(), 1'000'000);
  EXPECT_TRUE(bounded());
  EXPECT_EQ(view.ListScrollBar()->maximum(), 1'000'000);
  EXPECT_EQ(view.ListScrollBar()->value(), 1'000'000);  // following: the last row
  const QModelIndex last = view.Model()->index(table->model()->rowCount() - 1, 9);
  EXPECT_EQ(last.data().toString(), "row 1000000");
  EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(last.siblingAtColumn(0))));

  ASSERT_TRUE(view.GoToRow(999'999));
  EXPECT_EQ(CurrentIndexCell(view), "1000000");
  ASSERT_TRUE(view.GoToRow(500'000));  // line 500001, in the middle of the page
  EXPECT_EQ(CurrentIndexCell(view), "500001");
  EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(table->currentIndex())));
  const std::int64_t middle = MiddleNumber(view);
  EXPECT_NEAR(middle, 500'001, 1);
  EXPECT_EQ(view.ListScrollBar()->value(), middle);
  EXPECT_TRUE(bounded());

  QTest::keyClick(table, Qt::Key_PageDown);
  EXPECT_EQ(MiddleNumber(view), middle + 50);
  QTest::keyClick(table, Qt::Key_Up);
  EXPECT_EQ(MiddleNumber(view), middle + 49);
  view.PageBack(3);
  EXPECT_EQ(MiddleNumber(view), middle + 46);
  // Paging on over the window's edge moves the window, not the rows' numbering.
  for (int i = 0; i < 60; ++i) QTest::keyClick(table, Qt::Key_PageDown);
  EXPECT_EQ(MiddleNumber(view), middle + 3046);
  EXPECT_EQ(view.ListScrollBar()->value(), middle + 3046);
  EXPECT_EQ(CurrentIndexCell(view), "");  // the current row left the window
  EXPECT_EQ(view.CurrentPosition(), 500'000);

  // The own bar: a drag to row 250000 shows it; the current row stays the one chosen.
  view.ListScrollBar()->setSliderPosition(250'000);
  view.ListScrollBar()->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_NEAR(MiddleNumber(view), 250'000, 2);
  QApplication::clipboard()->clear();
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "500001");
  view.ListScrollBar()->setSliderPosition(500'100);
  view.ListScrollBar()->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(CurrentIndexCell(view), "500001");  // back in the window, the row is current again
  EXPECT_TRUE(bounded());

  // Home and End reach the table's first and last rows, with Ctrl or without; typing a row's
  // start searches nothing (the view would search its window only).
  struct KeyCase {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* index;  // the current row's Index cell afterwards
    bool following;
  };
  const KeyCase keys[] = {{Qt::Key_Home, Qt::ControlModifier, "1", false},
                          {Qt::Key_End, Qt::ControlModifier, "1000000", true},
                          {Qt::Key_Home, Qt::NoModifier, "1", false},
                          {Qt::Key_9, Qt::NoModifier, "1", false},
                          {Qt::Key_End, Qt::NoModifier, "1000000", true},
                          {Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier, "1", false}};
  for (const KeyCase& k : keys) {
    QTest::keyClick(table, k.key, k.modifiers);
    EXPECT_EQ(CurrentIndexCell(view), k.index) << k.key << " " << k.modifiers;
    EXPECT_EQ(view.Following(), k.following) << k.key;
    EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(table->currentIndex())));
  }
  EXPECT_EQ(view.CurrentPosition(), 0);
  EXPECT_EQ(view.ListScrollBar()->value(), MiddleNumber(view));
  EXPECT_TRUE(bounded());
}

// A table whose keys skip shows it on the first page painted: the list says so once above its
// rows, counts them on its worker and then shows each row once.
TEST_F(LogListViewTest, ATableWhoseKeysSkipIsToldOnceAndShowsEveryRowOnce) {
  LogListStore store;
  store.AddRows(1, 3000);
  store.db.ExecDML("delete from Tracelens where IndexId = 2990");
  LogListView view;
  QSignalSpy told(view.Model(), &LogListModel::NoticeRaised);
  view.resize(600, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  EXPECT_EQ(view.Model()->RowCount(), 3000);  // the last key, until a page shows the skip
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.Model()->RowCount() == 2999; }, 10000));
  QTest::qWait(50);
  EXPECT_TRUE(view.Notice()->isVisible());
  EXPECT_EQ(view.Notice()->text(),
            "the row numbers of Tracelens skip values: the list reads its rows in key order and "
            "counts them again");
  EXPECT_EQ(told.count(), 1);
  const LogListModel& model = *view.Model();
  EXPECT_EQ(model.CellData(2998, 0).toString(), "3000");
  EXPECT_EQ(model.CellData(2989, 9).toString(), QString::fromStdString(FixtureContent(2991)));
  EXPECT_EQ(model.CellData(2988, 9).toString(), QString::fromStdString(FixtureContent(2989)));
  ASSERT_TRUE(view.GoToRow(10));
  EXPECT_EQ(CurrentIndexCell(view), "11");
  ASSERT_TRUE(view.LocateIndexId(2991));
  EXPECT_EQ(view.CurrentPosition(), 2989);
  view.PollNow();
  EXPECT_EQ(told.count(), 1);
  EXPECT_EQ(view.Model()->RowCount(), 2999);
  view.Clear();
  EXPECT_FALSE(view.Notice()->isVisible());
}

// The store's writer goes on in a new file, numbered from 1 again, under a list that counted
// the old one: a page read across the switch is no skip of the keys, and the next poll shows
// the new file. Keys that really skip in it are still told.
TEST_F(LogListViewTest, AStoreSwitchedToANewFileUnderTheListIsNoSkipOfItsKeys) {
  LogListStore store;
  store.AddRows(1, 3000);
  LogListModel model;
  QSignalSpy told(&model, &LogListModel::NoticeRaised);
  ASSERT_EQ(model.Open(store.db, ListTable::Main()), "");
  {
    DbLock lock(store.db);
    store.db.Close();
    ASSERT_TRUE(store.db.Open(store.dir.Dir() + "next.qnl", true));
    ASSERT_GE(store.db.ExecDML(std::string(schema::kCreateTracelens)), 0);
  }
  store.AddRows(1, 100);
  ASSERT_EQ(model.rowCount(), 3000);  // the list has not polled yet
  EXPECT_EQ(Cell(model, 2999, 9), "");  // read in the new file, which has no such row
  QCoreApplication::processEvents();
  EXPECT_EQ(told.count(), 0);

  model.Poll();
  ASSERT_EQ(model.RowCount(), 100);
  EXPECT_EQ(Cell(model, 99, 9), QString::fromStdString(FixtureContent(100)));
  EXPECT_EQ(Cell(model, 70, 0), "71");
  QCoreApplication::processEvents();
  EXPECT_EQ(told.count(), 0);

  store.db.ExecDML("delete from Tracelens where IndexId = 50");
  Cell(model, 10, 9);  // the first page, which skips 50
  QCoreApplication::processEvents();
  EXPECT_EQ(told.count(), 1);
}

TEST(ListScrollValues, RowNumbersBeyondIntMaxAreMappedInProportion) {
  constexpr std::int64_t kBig = 3'000'000'000;
  constexpr int kTop = INT_MAX - 1;
  struct Case {
    std::int64_t number, rows;
    int value;
  };
  for (const Case c : {Case{0, 1000, 0}, Case{1000, 1000, 1000}, Case{kTop, kTop, kTop},
                       Case{kBig, kBig, kTop}, Case{kBig / 2, kBig, kTop / 2}, Case{0, kBig, 0}}) {
    EXPECT_EQ(ScrollValueOfNumber(c.number, c.rows), c.value) << c.number << " of " << c.rows;
  }
  EXPECT_EQ(NumberOfScrollValue(kTop, kBig), kBig);
  EXPECT_EQ(NumberOfScrollValue(500, 1000), 500);
  for (std::int64_t number : {std::int64_t{1}, kBig / 3, kBig - 7}) {
    const std::int64_t back = NumberOfScrollValue(ScrollValueOfNumber(number, kBig), kBig);
    EXPECT_LE(number - back, kBig / kTop + 1) << number;  // within one step of the bar
    EXPECT_GE(number - back, 0) << number;
  }
}

}  // namespace
}  // namespace qn
