#include "tracelens/ui/details/log_tab.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "platform/tests/test_support.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/ui/details/hex_view.h"
#include "tracelens/ui/details/tests/record_views_fake.h"
#include "tracelens/ui/details/tests/view_test_app.h"
#include "tracelens/ui/export/export_dialogs.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/tests/dyn_splitter_probe.h"

namespace qn {
namespace {

TEST(LogTabLayout, PaneSizesAreFractionsOfThePage) {
  EXPECT_EQ(LogTabPaneSizes(3000, 600), (PaneSizes{2100, 900, 420, 180}));  // 0.3 W
  EXPECT_EQ(LogTabPaneSizes(1400, 600), (PaneSizes{760, 640, 420, 180}));   // readable width
  EXPECT_EQ(LogTabPaneSizes(1276, 600), (PaneSizes{638, 638, 420, 180}));   // half the page
  EXPECT_EQ(LogTabPaneSizes(999, 99), (PaneSizes{500, 499, 69, 29}));       // half, truncated
  EXPECT_EQ(LogTabPaneSizes(0, 0), (PaneSizes{0, 0, 0, 0}));
}

class LogTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApplication();
    ASSERT_TRUE(db.Open(dir.Dir() + "tab.qnl", true));
    db.ExecDML(std::string(schema::kCreateTracelens));
    // Row 1: a string log; row 2: a class-9 report with body 0A 0B.
    db.ExecDML("insert into Tracelens(IndexId, TRaceId, ClassId, Content) values(1, 1, 0, 'log')");
    CppSQLite3Statement insert = db.Compile(
        "insert into Tracelens(IndexId, TRaceId, ClassId, Content, Payload) "
        "values(2, 9, 5, 'MEAS', ?1)");
    const std::vector<std::uint8_t> payload = {0x01, 0x00, 0x02, 0x00, 0x0A, 0x0B};
    insert.BindBlob(1, payload);
    ASSERT_EQ(insert.ExecDML(), 1);
  }

  testing::TempDir dir;
  CppSQLite3DB db;
  test::FakeDecoders decoders;
  test::RecordingViews views;
};

TEST_F(LogTabTest, SplittersTakeTheirFractionsOfThePage) {
  LogTab tab(true, &decoders);
  tab.SetStructView(&views, new QWidget);
  tab.resize(3000, 600);  // wide enough for the detail column's 0.3
  tab.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
  const QList<int> outer = tab.OuterSplitter()->sizes();
  const QList<int> inner = tab.InnerSplitter()->sizes();
  ASSERT_EQ(outer.size(), 2);
  ASSERT_EQ(inner.size(), 2);
  // The bar and the splitter's border take a few pixels; the fractions stay.
  const int slack = CDynSplitterWnd::kBarWidth + 2 * CDynSplitterWnd::kBorderWidth;
  EXPECT_NEAR(outer[0], 2100, slack);
  EXPECT_NEAR(outer[1], 900, slack);
  EXPECT_NEAR(inner[0], 420, slack);
  EXPECT_NEAR(inner[1], 180, slack);
}

TEST_F(LogTabTest, SplitBarsAreFlatAndTheActivePaneIsTheClickedOne) {
  LogTab tab(true, &decoders);
  auto* structure = new QLineEdit;  // stands for the structure view
  tab.SetStructView(&views, structure);
  tab.resize(1400, 600);
  tab.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
  testing::ExpectDynSplitter(tab.OuterSplitter(), {tab.List()->Table()->viewport(), tab.Hex()});
  testing::ExpectDynSplitter(tab.InnerSplitter(), {structure, tab.Hex()});
}

TEST_F(LogTabTest, ClickOnARowFillsBothPanesAndAsksToLocateTheAirMessage) {
  LogTab tab(true, &decoders);
  tab.resize(3000, 600);  // wide enough for the detail column's 0.3
  tab.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
  // Row 3: a string log whose key is past 31 bits.
  db.ExecDML(
      "insert into Tracelens(IndexId, TRaceId, ClassId, Content) values(2147483648, 1, 0, 'x')");
  ASSERT_EQ(tab.List()->ShowTable(db, ListTable::Main()), "");
  // The keys skip from 2 to 2147483648: the first page shown tells, and the list counts its rows.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tab.List()->Model()->RowCount() == 3; }, 5000));
  QSignalSpy locate(&tab, &LogTab::AirLocateRequested);

  // Without a structure view the hex view alone shows the row.
  QTableView* table = tab.List()->Table();
  const QRect second = table->visualRect(tab.List()->Model()->index(1, 9));
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(tab.Hex()->Model().HexText(0), "0A 0B");
  ASSERT_EQ(locate.count(), 1);
  EXPECT_EQ(locate.at(0).at(0).toInt(), 2);

  // A structure view that subscribes gets the request; a string log clears both panes.
  views.raw_struct_data = true;
  tab.SetStructView(&views);
  QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(views.calls,
            (std::vector<std::string>{"clear struct",
                                      "struct MEAS size 2 decoder 0 pd 0 index 2 data 0A0B"}));
  EXPECT_EQ(tab.Hex()->Model().HexText(0), "0A 0B");
  tab.OnRowClicked(0);
  EXPECT_EQ(tab.Hex()->Model().Length(), 0u);
  EXPECT_EQ(views.calls.back(), "clear struct");
  tab.OnRowClicked(7);  // past the rows: nothing
  EXPECT_EQ(locate.count(), 3);
  tab.OnRowClicked(2);
  ASSERT_EQ(locate.count(), 4);
  EXPECT_EQ(locate.at(3).at(0).toLongLong(), 2147483648);

  tab.OnRowClicked(1);
  tab.ResetPanes();
  EXPECT_EQ(tab.Hex()->Model().Length(), 0u);
  EXPECT_EQ(views.calls.back(), "clear struct");

  // In the reduced decode-library mode the hex view shows 0xFF for every byte.
  tab.SetMiniModeSource([] { return true; });
  tab.OnRowClicked(1);
  EXPECT_EQ(tab.Hex()->Model().HexText(0), "FF FF");
}

TEST_F(LogTabTest, AStructurePaneGoesAboveTheHexView) {
  LogTab tab(true, &decoders);
  EXPECT_EQ(tab.InnerSplitter()->count(), 1);  // the hex view alone
  auto* first = new QWidget;
  tab.SetStructView(&views, first);
  ASSERT_EQ(tab.InnerSplitter()->count(), 2);
  EXPECT_EQ(tab.InnerSplitter()->widget(0), first);
  EXPECT_EQ(tab.InnerSplitter()->widget(1), tab.Hex());
  // A second pane replaces the first; a view without a window keeps the pane shown.
  QPointer<QWidget> replaced(first);
  auto* second = new QWidget;
  tab.SetStructView(&views, second);
  EXPECT_TRUE(replaced.isNull());
  tab.SetStructView(&views);
  EXPECT_EQ(tab.InnerSplitter()->count(), 2);
  EXPECT_EQ(tab.StructPane(), second);
}

TEST_F(LogTabTest, WithoutDetailPanesTheListStandsAlone) {
  LogTab tab(false, &decoders);
  EXPECT_EQ(tab.Hex(), nullptr);
  EXPECT_EQ(tab.OuterSplitter(), nullptr);
  ASSERT_EQ(tab.List()->ShowTable(db, ListTable::Main()), "");
  tab.OnRowClicked(1);
  tab.ResetPanes();
  EXPECT_EQ(decoders.log.size(), 0u);
}

// Presses "Start" on the first visible dialog of type D once it is open, after `fill`.
template <typename D>
void WhenOpen(std::function<void(D&)> fill) {
  QTimer::singleShot(50, [fill] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible()) {
        fill(*dialog);
        QTest::mouseClick(dialog->StartButton(), Qt::LeftButton);
        return;
      }
    }
  });
}

TEST_F(LogTabTest, ExportsRunFromTheTabAsAUserDrivesThem) {
  LogTab tab(true, &decoders);
  ASSERT_EQ(tab.List()->ShowTable(db, ListTable::Main()), "");
  std::vector<std::string> told;
  QString chosen = QString::fromStdString(dir.Dir() + "store.pcap");
  tab.ExportSettings().tell = [&](QWidget*, const QString& text) {
    told.push_back(text.toStdString());
  };
  tab.ExportSettings().choose = [&](QWidget*, const QString&, const QString&, const QString&) {
    return chosen;
  };

  const std::string text_path = dir.Dir() + "rows.txt";
  WhenOpen<ExportSettingDialog>(
      [&](ExportSettingDialog& d) { d.PathEdit()->setText(QString::fromStdString(text_path)); });
  emit tab.List()->SaveAsTextRequested();  // the list's "&Save as txt"
  EXPECT_EQ(told, (std::vector<std::string>{"exporting over"}));
  EXPECT_EQ(testing::ReadFile(text_path).substr(0, 12), "1 StringLog ");

  const std::string raw_path = dir.Dir() + "raw.txt";
  WhenOpen<ExportRawDataDialog>(
      [&](ExportRawDataDialog& d) { d.TargetEdit()->setText(QString::fromStdString(raw_path)); });
  emit tab.List()->ExportRawDataRequested();  // the list's "Extract raw data"
  EXPECT_EQ(testing::ReadFile(raw_path), "\n010002000a0b\n");

  tab.ExportPcap(false, "viewer.pcap");
  EXPECT_EQ(testing::ReadFile(dir.Dir() + "store.pcap").size(), 24u);  // no IP packets here
  chosen = QString::fromStdString(dir.Dir() + "no/such/folder.pcap");
  tab.ExportPcap(true, "viewer.pcap");
  EXPECT_EQ(told.back(), "create file error");
}

}  // namespace
}  // namespace qn
