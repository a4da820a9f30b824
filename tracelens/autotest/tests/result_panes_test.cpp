// The result panes: state colours, the row timers' "%d:%d:%d", check boxes, and the clicks
// that reach the controller (and the ones that must not).
#include "tracelens/autotest/result_panes.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "tracelens/autotest/tests/autotest_view_test_support.h"
#include "tracelens/ui/loglist/colorref.h"
#include "tracelens/ui/loglist/tests/pixel_probe.h"

namespace qn {
namespace {

using autotest::CaseInfo;
using autotest::CaseLogRecord;
using autotest::CaseState;
using autotest::ItemCaseInfo;

class ResultPanesTest : public testing::AutoTestUiTest {};

QPoint CellCentre(const QTableWidget& table, int row, int column) {
  // The rectangle is in viewport coordinates, so clicks at this point must go to the table's
  // viewport and not to the table itself. The cell must already hold an item.
  return table.visualItemRect(table.item(row, column)).center();
}

// Shows `table` with a font whose glyphs have solid strokes and returns what its rows show.
QImage ShowRows(QWidget& pane, QTableWidget& table) {
  QFont font = table.font();
  // Thin antialiased strokes may blend into the background until no pixel comes near the pure text
  // colour; large bold glyphs leave pixels the colour probe can find.
  font.setPixelSize(18);
  font.setBold(true);
  table.setFont(font);
  pane.resize(900, 300);
  pane.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&pane));
  return table.viewport()->grab().toImage();
}

// Whether the cell shows `text_colour` (its glyphs) on the selection's highlight.
bool ShowsOnHighlight(const QImage& shown, const QTableWidget& table, int row, int column,
                      const QColor& text_colour) {
  const QRect cell = table.visualItemRect(table.item(row, column));
  const QColor highlight = table.palette().color(QPalette::Active, QPalette::Highlight);
  // Both colours must appear in the same cell: the text colour alone would also pass on an
  // unselected row, and the highlight alone would pass with the wrong text colour.
  return testing::HasPixelNear(shown, cell, text_colour) &&
         testing::HasPixelNear(shown, cell, highlight);
}

// A double click as the mouse makes it: a click, then the second press as a double click.
void DoubleClick(QWidget* viewport, QPoint where) {
  QTest::mouseClick(viewport, Qt::LeftButton, {}, where);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, where);
}

TEST_F(ResultPanesTest, CaseListColoursResultsByState) {
  struct Case {
    int state;
    QColor colour;
    const char* text;
  };
  // State 7 lies outside the known ones and must show as "Unknown" in the same grey as Idle.
  const Case cases[] = {{0, QColor(127, 127, 127), "Idle"},
                        {1, QColor(255, 128, 0), "Waiting"},
                        {2, QColor(0, 255, 0), "Success"},
                        {3, QColor(255, 0, 0), "Fail"},
                        {7, QColor(127, 127, 127), "Unknown"}};
  CCaseShowListCtrl pane;
  std::vector<ItemCaseInfo> items;
  for (const Case& c : cases) {
    ItemCaseInfo item;
    item.CaseName = c.text;
    item.at_result = autotest::CaseStateFromInt(c.state);
    // Only the Success row gets a different message result, Fail, so a mix-up of the two result
    // columns would show there.
    item.msg_result = autotest::CaseStateFromInt(c.state == 2 ? 3 : c.state);
    items.push_back(item);
  }
  pane.Fill(items);
  // Until a case has run in the pane every row shows selected: the colours stay on the
  // highlight, in rows 25 pixels high.
  const QImage shown = ShowRows(pane, *pane.Table());
  const QTableWidget& table = *pane.Table();
  ASSERT_EQ(table.rowCount(), 5);
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(cases[row].text);
    EXPECT_EQ(table.item(row, 2)->text().toStdString(), cases[row].text);
    EXPECT_TRUE(ShowsOnHighlight(shown, table, row, 2, cases[row].colour));
    EXPECT_EQ(table.rowHeight(row), 25);
  }
  // Success in the AT column, Fail in the message column of the same row.
  EXPECT_EQ(table.item(2, 3)->text(), "Fail");
  EXPECT_TRUE(ShowsOnHighlight(shown, table, 2, 3, QColor(255, 0, 0)));
}

// Qt normally paints a selected row's text in the palette's highlighted-text colour. This checks
// that the log keeps its own black instead.
TEST_F(ResultPanesTest, SelectedLogRowKeepsItsBlackTextOnTheHighlight) {
  CAutoTestLog log;
  log.Append(CaseLogRecord{3, -1, "AT:  OK", "2026-12-17 10:00:00:001"});
  log.Table()->selectRow(0);
  const QImage shown = ShowRows(log, *log.Table());
  EXPECT_TRUE(ShowsOnHighlight(shown, *log.Table(), 0, 1, QColor(0, 0, 0)));
  EXPECT_EQ(log.Table()->rowHeight(0), 25);
}

TEST_F(ResultPanesTest, RunningRowCountsItsSecondsAsHoursMinutesSeconds) {
  CCaseShowListCtrl pane;
  std::vector<ItemCaseInfo> items(2);
  // Row 0 is the one about to run, so it starts as waiting in both columns; row 1 carries a
  // finished time and shows that Fill formats stored milliseconds.
  items[0].at_result = items[0].msg_result = CaseState::kWaiting;
  items[1].run_time_ms = 3723999;  // 1 h 2 min 3.999 s: whole seconds only
  pane.Fill(items);
  // 3723999 ms is 3723 whole seconds, or 3600 + 120 + 3. The parts aren't padded with zeros, hence
  // "1:2:3".
  EXPECT_EQ(pane.Table()->item(1, 5)->text(), "1:2:3");
  pane.SetRunningRow(0);
  EXPECT_TRUE(pane.Timer()->Active());
  // Calling Tick by hand adds one second at a time, so more than an hour can be counted without
  // waiting for it.
  pane.Timer()->Tick();
  EXPECT_EQ(pane.Table()->item(0, 5)->text(), "0:0:1");
  // The loop starts at 1 because one tick has already happened. That makes 3661 in all, or 3600 +
  // 60 + 1, which carries into both minutes and hours.
  for (int i = 1; i < 3661; ++i) pane.Timer()->Tick();
  EXPECT_EQ(pane.Table()->item(0, 5)->text(), "1:1:1");
  // Counting time must not disturb the result cell, which keeps the orange of a waiting case.
  EXPECT_EQ(FromColorRef(pane.Table()->ItemTextColor(0, 2)), QColor(255, 128, 0));
  pane.StopRowTimer();
  EXPECT_FALSE(pane.Timer()->Active());
}

TEST_F(ResultPanesTest, TopCasesAreFilledCheckedAndSelectedRowsAreRun) {
  CTopCaseDlg pane;
  std::vector<CaseInfo> tops(3);
  tops[0].caseInfoName = "attach";
  // The wait is shown as the plain number given, unlike the run time, which is split into hours,
  // minutes and seconds.
  tops[0].caseInfoWait = 1500;
  tops[1].state = CaseState::kFail;
  pane.Fill(tops);
  const QTableWidget& table = *pane.Table();
  ASSERT_EQ(table.rowCount(), 3);
  EXPECT_EQ(table.columnCount(), 5);
  EXPECT_EQ(table.horizontalHeaderItem(4)->text(), "RunTime");
  EXPECT_EQ(table.item(0, 0)->text(), "1");
  EXPECT_EQ(table.item(0, 1)->text(), "attach");
  EXPECT_EQ(table.item(0, 3)->text(), "1500");
  EXPECT_EQ(table.item(0, 4)->text(), "0:0:0");
  EXPECT_EQ(table.item(1, 2)->text(), "Fail");
  // Selection and check marks are separate: a fill selects the first row only, yet checks them
  // all.
  EXPECT_EQ(pane.SelectedRow(), 0);
  // A fill checks every row: "run select" right after it runs them all.
  EXPECT_EQ(pane.GetCheckedRows(), (std::vector<int>{0, 1, 2}));
  // The check box lives on the item in column 0. Clearing it takes the row out of GetCheckedRows,
  // while GetAllRows pays no heed to the boxes.
  pane.Table()->item(1, 0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(pane.GetCheckedRows(), (std::vector<int>{0, 2}));
  EXPECT_EQ(pane.GetAllRows(), (std::vector<int>{0, 1, 2}));
  tops[2].state = CaseState::kSuccess;
  // RefreshStates takes the same list again and updates the state cells in place, so the row order
  // of the list must still match the table.
  pane.RefreshStates(tops);
  EXPECT_EQ(table.item(2, 2)->text(), "Success");
}

TEST_F(ResultPanesTest, ClicksOnRowsReachTheControllerClicksElsewhereDoNot) {
  CTopCaseDlg tops;
  tops.resize(600, 400);
  tops.show();
  tops.Fill(std::vector<CaseInfo>(2));
  // The spy is made after Fill, so it counts only signals from the clicks that follow.
  QSignalSpy top_clicks(&tops, &CTopCaseDlg::TopCaseClicked);
  QTest::mouseClick(tops.Table()->viewport(), Qt::LeftButton, {}, CellCentre(*tops.Table(), 1, 1));
  // With two rows in a pane 400 pixels high, this point lies in the empty area under them and must
  // not be taken as a click on the last row.
  QTest::mouseClick(tops.Table()->viewport(), Qt::LeftButton, {}, QPoint(20, 350));
  ASSERT_EQ(top_clicks.count(), 1);
  // A top case is reported by its row index.
  EXPECT_EQ(top_clicks[0][0].toInt(), 1);

  CCaseShowListCtrl cases;
  cases.resize(600, 400);
  cases.show();
  std::vector<ItemCaseInfo> items(2);
  items[0].CaseId = 7;
  // The id differs from the row index on purpose: a click on row 1 must report 12, the CaseId, and
  // not 1.
  items[1].CaseId = 12;
  cases.Fill(items);
  QSignalSpy case_clicks(&cases, &CCaseShowListCtrl::CaseClicked);
  QTest::mouseClick(cases.Table()->viewport(), Qt::LeftButton, {},
                    CellCentre(*cases.Table(), 1, 1));
  QTest::mouseClick(cases.Table()->viewport(), Qt::LeftButton, {}, QPoint(20, 350));
  ASSERT_EQ(case_clicks.count(), 1);
  EXPECT_EQ(case_clicks[0][0].toInt(), 12);
}

TEST_F(ResultPanesTest, LogDoubleClickLocatesItsRowAndNothingAwayFromRows) {
  CAutoTestLog log;
  log.resize(800, 400);
  log.show();
  log.Append(CaseLogRecord{3, -1, "AT:  OK", "2026-12-17 10:00:00:001"});
  // The second field is the index a double click reports back. The record above has -1 there, and
  // that value is passed on just the same.
  log.Append(CaseLogRecord{3, 4242, "Message: ATTACH_CNF", "2026-12-17 10:00:00:500"});
  QTableWidget& table = *log.Table();
  ASSERT_EQ(table.rowCount(), 2);
  EXPECT_EQ(table.columnCount(), 3);  // the row index and case id are item data
  EXPECT_EQ(table.item(1, 0)->text(), "2");
  EXPECT_EQ(table.item(1, 1)->text(), "Message: ATTACH_CNF");
  EXPECT_EQ(table.item(1, 2)->text(), "2026-12-17 10:00:00:500");

  QSignalSpy locates(&log, &CAutoTestLog::LocateRequested);
  DoubleClick(table.viewport(), CellCentre(table, 1, 1));
  DoubleClick(table.viewport(), CellCentre(table, 0, 2));
  DoubleClick(table.viewport(), QPoint(30, 350));  // below the rows
  // Each double click begins with a single click, so a count of two also shows that single clicks
  // ask for nothing and that the spot below the rows is ignored.
  ASSERT_EQ(locates.count(), 2);
  EXPECT_EQ(locates[0][0].toLongLong(), 4242);
  EXPECT_EQ(locates[1][0].toLongLong(), -1);

  log.Clear();
  EXPECT_EQ(table.rowCount(), 0);
}

TEST_F(ResultPanesTest, StoredRunChooserWantsASelection) {
  testing::ScriptedAutoTestPrompts prompts;
  // The dialog gets its message function from outside. The scripted one records the text in told,
  // so no message box blocks the test.
  CCaseResultList dialog({"2026_12_17_10_00_00", "2026_12_17_10_05_00"}, prompts.Prompts().tell);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Case Result List");
  dialog.accept();  // OK with nothing chosen
  EXPECT_EQ(prompts.told, std::vector<std::string>{"please select case result"});
  // accept without a selection reports the problem and leaves the dialog open, so the user can
  // still choose a run.
  EXPECT_TRUE(dialog.isVisible());
  dialog.List()->setCurrentRow(1);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Chosen gives the index into the list of stamps passed to the constructor, here the second one.
  EXPECT_EQ(dialog.Chosen(), 1);
}

}  // namespace
}  // namespace qn
