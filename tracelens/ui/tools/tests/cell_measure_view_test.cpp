#include "tracelens/ui/tools/cell_measure_view.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>

#include "platform/byte_writer.h"
#include "tracelens/ui/tools/cell_meas_browse.h"
#include "tracelens/ui/tools/tests/tools_test_support.h"

namespace qn {
namespace {

TEST(CellMeasBrowse, KeysOver120Snapshots) {
  // Each row: a key with its modifiers, then the chart's end; the first shown is end - 49.
  enum Key { kLeft, kRight };
  struct Step {
    Key key;
    bool ctrl, shift;
    int end;
  };
  const Step steps[] = {
      {kLeft, false, false, 119}, {kLeft, false, false, 118},
      {kLeft, false, false, 117}, {kLeft, true, false, 66},  // 117 - 51: snapshots 17..66
      {kLeft, true, true, 50},                               // the first page
      {kLeft, false, false, 50},                             // never before it
      {kRight, false, false, 51}, {kRight, true, false, 102},
      {kRight, true, true, 120},  // the newest page
      {kRight, true, false, 120},
  };
  CellMeasBrowse browse;
  EXPECT_EQ(browse.OnTick(120), 120);
  EXPECT_EQ(browse.OnTick(120), std::nullopt);  // no new report: no redraw
  for (const Step& s : steps) {
    auto end =
        s.key == kLeft ? browse.Back(120, s.ctrl, s.shift) : browse.Forward(120, s.ctrl, s.shift);
    EXPECT_EQ(end, s.end) << s.end;
  }
  EXPECT_EQ(MeasChartFirst(117), 68);
  EXPECT_EQ(MeasChartFirst(66), 17);
  EXPECT_EQ(MeasChartFirst(30), 1);
  EXPECT_EQ(browse.OnTick(121), std::nullopt);  // browsing: the chart stays
  browse.Follow();
  EXPECT_EQ(browse.OnTick(122), 122);
}

TEST(CellMeasBrowse, FewerSnapshotsThanAPageStillDraw) {
  CellMeasBrowse browse;
  EXPECT_EQ(browse.Forward(30, false, false), std::nullopt);  // not browsing yet
  EXPECT_EQ(browse.Back(30, false, false), 30);  // stays on the only page instead of 50
  EXPECT_EQ(browse.Back(30, true, true), 30);
  EXPECT_EQ(browse.Forward(30, false, false), 30);
  EXPECT_EQ(browse.Back(0, false, false), std::nullopt);  // nothing to show
  browse.Reset();  // a new store: following again, not browsing
  EXPECT_TRUE(browse.Following());
  EXPECT_EQ(browse.Forward(30, false, false), std::nullopt);
}

// A cell block: CellCount, then cell type, EARFCN, cell id, RSRP, RSRQ per cell.
Bytes CellBlock(const std::vector<CellMeasCell>& cells) {
  Bytes block;
  PutU32(block, static_cast<std::uint32_t>(cells.size()));
  for (const CellMeasCell& c : cells) {
    for (std::int32_t v : {c.cell_type, c.earfcn, c.cell_id, c.rsrp, c.rsrq})
      PutU32(block, static_cast<std::uint32_t>(v));
  }
  return block;
}

using CellMeasureViewTest = qn::testing::ToolsUiTest;

TEST_F(CellMeasureViewTest, TwoCellReportDrawsTwoSlotsAndFillsTheTable) {
  MeasurementStore store;
  ASSERT_TRUE(
      store.PushCellMeas(CellBlock({{0, 3450, 101, -90, -110}, {1, 3450, 202, -100, -150}}), 1));
  CellMeasureView view(store);
  view.resize(900, 600);
  view.show();
  view.Tick();
  EXPECT_EQ(view.Series(0)->points(), QList<QPointF>{QPointF(1, -90)});   // SC RSRP
  EXPECT_EQ(view.Series(1)->points(), QList<QPointF>{QPointF(1, -100)});  // NC1 RSRP
  EXPECT_EQ(view.Series(7)->points(), QList<QPointF>{QPointF(1, -110)});  // SC RSRQ
  EXPECT_EQ(view.Series(8)->points(), QList<QPointF>{QPointF(1, -150)});  // NC1 RSRQ
  for (int s : {2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
    EXPECT_EQ(view.Series(s)->points(), QList<QPointF>{QPointF(1, 0)}) << s;
  ASSERT_EQ(view.Table()->rowCount(), 2);
  const char* row1[] = {"202", "1", "3450", "-100", "-150"};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(view.Table()->item(1, c)->text(), row1[c]);
  EXPECT_EQ(view.Table()->item(0, 0)->text(), "101");

  view.SlotBox(2)->click();  // NC2: series 2 and 9 only
  for (int s = 0; s < 14; ++s) EXPECT_EQ(view.Series(s)->isVisible(), s != 2 && s != 9) << s;
  view.SlotBox(2)->click();
  EXPECT_TRUE(view.Series(9)->isVisible());

  view.ResetChart();
  EXPECT_EQ(view.Table()->rowCount(), 0);
  EXPECT_TRUE(view.Series(0)->points().isEmpty());
}

// A mouse click on a drawn point of the chart (the point's value mapped through the chart to
// the widget) shows that report's cells in the table.
TEST_F(CellMeasureViewTest, ClickOnAChartPointShowsThatReportInTheTable) {
  MeasurementStore store;
  for (int i = 1; i <= 5; ++i) {
    std::vector<CellMeasCell> cells = {{0, 3450, 100 + i, -140 + 10 * i, -100}};
    if (i == 2) cells.push_back({1, 3452, 300, -120, -200});
    ASSERT_TRUE(store.PushCellMeas(CellBlock(cells), i));
  }
  CellMeasureView view(store);
  view.resize(900, 600);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  view.Tick();
  QCoreApplication::processEvents();
  ASSERT_EQ(view.Table()->rowCount(), 1);
  EXPECT_EQ(view.Table()->item(0, 0)->text(), "105");  // the newest report

  auto click_point = [&](int series, QPointF value) {
    QChartView* chart_view = view.ChartView();
    const QPointF scene = chart_view->chart()->mapToPosition(value, view.Series(series));
    const QPoint at = chart_view->mapFromScene(scene);
    QTest::mouseClick(chart_view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  };
  click_point(0, QPointF(2, -120));  // SC RSRP of report 2
  ASSERT_EQ(view.Table()->rowCount(), 2);
  EXPECT_EQ(view.Table()->item(0, 0)->text(), "102");
  EXPECT_EQ(view.Table()->item(1, 0)->text(), "300");
  click_point(1, QPointF(4, 0));  // NC1's zero point of report 4 (no neighbour then)
  ASSERT_EQ(view.Table()->rowCount(), 1);
  EXPECT_EQ(view.Table()->item(0, 0)->text(), "104");
}

TEST_F(CellMeasureViewTest, BrowsesBy120SnapshotsWithKeysAndRenders) {
  MeasurementStore store;
  for (int i = 1; i <= 120; ++i) {
    // The serving cell's RSRP tells the snapshot's number; two neighbours on some.
    std::vector<CellMeasCell> cells = {{0, 3450, 7, -150 + (i % 100), -200 + i}};
    if (i % 3 == 0) cells.push_back({1, 3450, 8, -120, -250});
    if (i % 5 == 0) cells.push_back({1, 3452, 9, -130, -300});
    ASSERT_TRUE(store.PushCellMeas(CellBlock(cells), i));
  }
  CellMeasureView view(store);
  view.resize(1000, 640);
  view.show();
  view.Tick();
  EXPECT_EQ(view.Series(0)->count(), 50);
  EXPECT_EQ(view.Series(0)->at(0).x(), 71);

  for (int i = 0; i < 3; ++i) QTest::keyClick(&view, Qt::Key_Left);
  EXPECT_FALSE(view.RefreshTimer()->isActive());
  EXPECT_EQ(view.ChartEnd(), 117);
  EXPECT_EQ(view.Series(0)->at(0), QPointF(68, -150 + 68));
  EXPECT_EQ(view.Series(0)->at(49), QPointF(117, -150 + 17));
  EXPECT_EQ(view.Table()->item(0, 3)->text(), QString::number(-150 + 17));  // snapshot 117
  QTest::keyClick(&view, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(view.Series(0)->at(0).x(), 17);
  EXPECT_EQ(view.Series(0)->at(49).x(), 66);
  QTest::keyClick(&view, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.Series(0)->at(0).x(), 1);
  EXPECT_EQ(view.Series(0)->at(49).x(), 50);
  QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.Series(0)->at(0).x(), 71);
  EXPECT_EQ(view.Series(0)->at(49).x(), 120);
  QTest::keyClick(&view, Qt::Key_S);
  EXPECT_TRUE(view.RefreshTimer()->isActive());

  view.UpdateCellTable(15);  // what a click on a point of snapshot 15 does
  EXPECT_EQ(view.Table()->rowCount(), 3);
  view.UpdateCellTable(121);  // not a snapshot: the table stays
  EXPECT_EQ(view.Table()->rowCount(), 3);

  const QString png = QString(QN_TOOLS_TEST_OUTPUT_DIR) + "/cell_measure_chart.png";
  ASSERT_TRUE(view.ChartView()->grab().save(png));
  QImage image(png);
  EXPECT_EQ(image.width(), view.ChartView()->width());
  EXPECT_GT(image.height(), 100);
  // The lines are drawn in their slots' colours inside the plot area: the serving cell and the
  // two neighbours the reports hold.
  QChartView* chart_view = view.ChartView();
  const QRect plot = chart_view->mapFromScene(chart_view->chart()->plotArea())
                         .boundingRect()
                         .adjusted(1, 1, -1, -1);
  ASSERT_TRUE(image.rect().contains(plot));
  auto pixels_of = [&](QRgb colour) {
    int count = 0;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
      for (int x = plot.left(); x <= plot.right(); ++x) count += image.pixel(x, y) == colour;
    }
    return count;
  };
  EXPECT_GT(pixels_of(qRgb(128, 255, 0)), 200);   // SC
  EXPECT_GT(pixels_of(qRgb(255, 255, 0)), 50);    // NC1
  EXPECT_GT(pixels_of(qRgb(100, 100, 200)), 50);  // NC2
}

}  // namespace
}  // namespace qn
