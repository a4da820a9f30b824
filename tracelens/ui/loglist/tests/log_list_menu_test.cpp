// The list's context menu, row marks, primitive names, paging keys and its own scroll bar,
// driven as a user would.
#include <gtest/gtest.h>

#include <QIcon>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/ui/loglist/list_dialog_hookup.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/tests/loglist_fixture.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

using test::LogListStore;
using Captions = std::vector<QString>;

// Each test fills a fresh store with rows, shows its main table in a list view, then acts through
// menu entries, key presses, a wheel event or the scroll bar. Results are read back from the
// model's cell data, from the view's state and from the signals it sends. Small helpers find menu
// entries by caption and turn a row's icon or background into comparable values. Rows count from 0
// while IndexId counts from 1, so row 3 holds IndexId 4. The connected flag is the one piece of
// state that outlives a test.
class LogListMenuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureApplication(); }
};

// Lists the captions in menu order. A separator has an empty text and shows up as "". Hidden
// actions would be listed too, so an entry missing here is really absent from the menu.
Captions CaptionsOf(const QMenu& menu) {
  Captions captions;
  for (const QAction* action : menu.actions()) captions.push_back(action->text());
  return captions;
}

// Matches the whole text, including the "&" of the mnemonic, and takes the first hit. Callers that
// chain straight on to trigger() rely on the caption being there.
QAction* ActionOf(const QMenu& menu, const QString& caption) {
  for (QAction* action : menu.actions()) {
    if (action->text() == caption) return action;
  }
  return nullptr;
}

// Null both when the caption is missing and when the entry opens no submenu.
QMenu* SubMenu(const QMenu& menu, const QString& caption) {
  QAction* action = ActionOf(menu, caption);
  return action ? action->menu() : nullptr;
}

// QIcon has no comparison of its own, so the icon is drawn at 16 pixels and compared as an image.
QImage ImageOf(const LogListModel& model, int row) {
  return model.data(model.index(row, 0), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
}

QColor Background(const LogListModel& model, int row) {
  return model.data(model.index(row, 5), Qt::BackgroundRole).value<QColor>();
}

TEST_F(LogListMenuTest, EntriesNeedingAFinishedStoreLeaveTheMenuWhileConnected) {
  LogListStore store;
  store.AddRows(1, 5);
  LogListView view;
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  struct Case {
    bool connected;
    Captions top;
    Captions filter;
  };
  const Case cases[] = {
      {false,
       {"&Scroll", "&Find", "Filter", "Goto Line", "", "&Bookmark Item", "Primitive Message",
        "&Copy Content", "&Save as txt", "&Column Setting", "Color Clean", "Color"},
       {"Extract Item", "Extract Type", "Extract Source", "Extract raw data", "Advance"}},
      {true,
       {"&Scroll", "&Find", "Filter", "Goto Line", "", "&Copy Content", "&Column Setting",
        "Color Clean", "Color"},
       {"Extract Item", "Extract Type", "Extract Source"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connected ? "connected" : "not connected");
    // The flag lives in a process-wide singleton and has to be set before the menu is built, as
    // each case checks a newly made menu.
    CAppConfig::GetInstance()->m_bConnected = c.connected ? 1 : 0;
    const std::unique_ptr<QMenu> menu = view.MakeContextMenu(0);
    EXPECT_EQ(CaptionsOf(*menu), c.top);
    ASSERT_NE(SubMenu(*menu, "Filter"), nullptr);
    EXPECT_EQ(CaptionsOf(*SubMenu(*menu, "Filter")), c.filter);
    QMenu* colours = SubMenu(*menu, "Color");
    ASSERT_NE(colours, nullptr);
    // Fourteen colours at indexes 0 to 13, then "More color" at 14. The size is asserted first
    // because the next line indexes the list.
    ASSERT_EQ(colours->actions().size(), 15);
    EXPECT_EQ(colours->actions()[14]->text(), "More color");
  }
  // Put back so that later tests in this process start unconnected.
  CAppConfig::GetInstance()->m_bConnected = 0;
}

TEST_F(LogListMenuTest, MenuCommandsColourMarkAndExtractRows) {
  LogListStore store;
  store.AddRows(1, 20);  // trace id = IndexId % 7
  LogListView view;
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  LogListModel& model = *view.Model();
  std::vector<std::pair<int, qint64>> colour_changes;
  QObject::connect(&view, &LogListView::TraceColourChanged,
                   [&](int trace, qint64 colour) { colour_changes.emplace_back(trace, colour); });
  std::vector<FilterTabRequest> requests;
  QObject::connect(&view, &LogListView::FilterTabRequested,
                   [&](const FilterTabRequest& r) { requests.push_back(r); });

  // The palette's fourth colour on row 0 (trace id 1): 0x008080, red 0x80 green 0x80.
  std::unique_ptr<QMenu> menu = view.MakeContextMenu(0);
  SubMenu(*menu, "Color")->actions()[3]->trigger();
  // Rows 0, 7 and 14 hold IndexId 1, 8 and 15, which all leave 1 when divided by 7, so colouring
  // one row colours its whole trace.
  for (int row : {0, 7, 14}) EXPECT_EQ(Background(model, row), QColor(0x80, 0x80, 0x00));
  EXPECT_EQ(Background(model, 1), QColor(0xFF, 0xFF, 0xFF));
  // Row 7 holds IndexId 8, again trace id 1: cleaning from another row of the trace also clears
  // row 0.
  menu = view.MakeContextMenu(7);
  ActionOf(*menu, "Color Clean")->trigger();
  EXPECT_EQ(Background(model, 0), QColor(0xF0, 0xF0, 0xF0));
  // Both changes name trace id 1, and a cleaned colour is reported as -1.
  EXPECT_EQ(colour_changes, (std::vector<std::pair<int, qint64>>{{1, 0x008080}, {1, -1}}));

  // Bookmark row 3, locate row 5 and then the bookmarked row: the located image wins.
  const QImage plain = ImageOf(model, 0);
  // The temporary menu lives until the end of the full statement, so the action is still valid
  // while it triggers.
  ActionOf(*view.MakeContextMenu(3), "&Bookmark Item")->trigger();
  EXPECT_EQ(view.Bookmarks(), (BookmarkMap{{4, "row 4"}}));
  const QImage bookmark = ImageOf(model, 3);
  EXPECT_NE(bookmark, plain);
  ASSERT_TRUE(view.GoToRow(5));
  const QImage located = ImageOf(model, 5);
  EXPECT_NE(located, plain);
  EXPECT_NE(located, bookmark);
  ASSERT_TRUE(view.GoToRow(3));
  EXPECT_EQ(ImageOf(model, 3), located);
  // The located mark moves with each jump, so row 5 loses it once row 3 is located.
  EXPECT_EQ(ImageOf(model, 5), plain);

  // "&Scroll" toggles following; twice leaves it on and checked.
  ASSERT_TRUE(view.Following() == false);
  ActionOf(*view.MakeContextMenu(0), "&Scroll")->trigger();
  EXPECT_TRUE(view.Following());
  ActionOf(*view.MakeContextMenu(0), "&Scroll")->trigger();
  ActionOf(*view.MakeContextMenu(0), "&Scroll")->trigger();
  // The menu is built anew each time, so the check mark has to come from the view's own state.
  EXPECT_TRUE(ActionOf(*view.MakeContextMenu(0), "&Scroll")->isChecked());

  // Extract Item asks for the rows of the clicked row's trace id; no row, no request.
  ActionOf(*SubMenu(*view.MakeContextMenu(9), "Filter"), "Extract Item")->trigger();
  ActionOf(*SubMenu(*view.MakeContextMenu(-1), "Filter"), "Extract Type")->trigger();
  ASSERT_EQ(requests.size(), 1u);
  // Row 9 holds IndexId 10, and 10 % 7 gives trace id 3.
  EXPECT_EQ(requests[0].spec.trace_ids, std::vector<int>{10 % 7});

  QSignalSpy settings(&view, &LogListView::ColumnSettingsRequested);
  ActionOf(*view.MakeContextMenu(0), "&Column Setting")->trigger();
  EXPECT_EQ(settings.count(), 1);
}

TEST_F(LogListMenuTest, EmptyPrimitiveRowsShowTheirPrimitiveName) {
  LogListStore store;
  CppSQLite3Statement insert = store.db.Compile(std::string(schema::kInsertRow));
  struct Row {
    int record_class;
    const char* content;
    std::vector<std::uint8_t> payload;
  };
  // Class 4 payload head: DataLen u16, SrcId, DstId, ModuleId u32 LE, PrimId u32 LE.
  const Row rows[] = {
      {4, "", {0, 0, 1, 2, 18, 0, 0, 0, 52, 0, 0, 0}},
      {4, "stored text", {0, 0, 1, 2, 18, 0, 0, 0, 52, 0, 0, 0}},
      {4, "", {0, 0, 1, 2, 18, 0, 0, 0}},  // cut short before PrimId
      {2, "", {0, 0, 1, 2, 18, 0, 0, 0, 52, 0, 0, 0}},
  };
  for (int i = 0; i < 4; ++i) {
    insert.BindInt(1, i + 1);
    insert.BindInt(2, rows[i].record_class);
    for (int column = 3; column <= 10; ++column) insert.BindInt(column, 0);
    insert.BindText(11, rows[i].content);
    insert.BindBlob(12, rows[i].payload);
    ASSERT_EQ(insert.ExecDML(), 1);
  }
  LogListView view;
  ListNames names;
  // The text spells out both numbers, so the expected string shows which payload bytes were read.
  names.primitive_name = [](std::uint32_t module, std::uint32_t primitive) {
    return "module " + std::to_string(module) + " primitive " + std::to_string(primitive);
  };
  view.Model()->SetNames(names);
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  const LogListModel& model = *view.Model();
  // Row 0 decodes to module 18 and primitive 52. Row 1 keeps its stored text, row 2 has only 8
  // bytes and so no PrimId, and row 3 is class 2, not 4.
  const char* expected[] = {"module 18 primitive 52", "stored text", "", ""};
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(model.data(model.index(row, 9)).toString(), expected[row]) << row;
  }
  // The name is made for display only: rows 0, 2 and 3 stay empty in the store.
  EXPECT_EQ(store.db.ExecScalar("select count(*) from Tracelens where Content = ''"), 3);
}

TEST_F(LogListMenuTest, KeysWheelAndTheListsOwnScrollBarPageTheList) {
  LogListStore store;
  store.AddRows(1, 1000);
  LogListView view;
  view.resize(700, 300);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
  QCoreApplication::processEvents();
  QScrollBar* bar = view.ListScrollBar();
  EXPECT_EQ(bar->minimum(), -1);
  EXPECT_EQ(bar->maximum(), 1000);
  EXPECT_EQ(bar->value(), 1000);  // following: the last row
  QTableView* table = view.Table();
  // The page's first whole row (the view scrolls by rows).
  auto top_row = [&] { return table->verticalScrollBar()->value(); };

  // Later positions are checked relative to this one, since the number of rows that fit depends on
  // the platform's fonts and style.
  const int at_end = top_row();
  QTest::keyClick(table, Qt::Key_PageUp);
  // A page key moves 50 rows, however many fit in the window.
  EXPECT_EQ(top_row(), at_end - 50);
  QTest::keyClick(table, Qt::Key_Up);
  EXPECT_EQ(top_row(), at_end - 51);

  // The wheel towards the user shows newer rows, 3 at a time, and ends following.
  QWheelEvent wheel(QPointF(20, 20), table->viewport()->mapToGlobal(QPointF(20, 20)), {},
                    QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(table->viewport(), &wheel);
  // From 51 rows above the end, one wheel notch of 3 rows leaves 48.
  EXPECT_EQ(top_row(), at_end - 48);
  EXPECT_FALSE(view.Following());

  // The own bar: a drag to row 500 shows it; a drag to the end follows again.
  bar->setSliderPosition(500);
  // Moving the slider position and then triggering SliderMove raises the same action as a mouse
  // drag.
  bar->triggerAction(QAbstractSlider::SliderMove);
  // The bar counts rows from 1, so its value 500 is model row 499.
  EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(view.Model()->index(499, 0))));
  EXPECT_FALSE(view.Following());
  QTest::keyClick(table, Qt::Key_PageDown);
  EXPECT_FALSE(view.Following());
  // One short of the maximum of 1000 is already enough to follow again.
  bar->setSliderPosition(999);
  bar->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_TRUE(view.Following());

  delete ListDialogsOf(view);  // the signals alone: the list's dialogs would wait for a user
  QSignalSpy find(&view, &LogListView::FindRequested);
  QSignalSpy next(&view, &LogListView::FindNextRequested);
  QSignalSpy go_to(&view, &LogListView::GotoLineRequested);
  QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
  QTest::keyClick(table, Qt::Key_F3);
  QTest::keyClick(table, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(find.count(), 1);
  EXPECT_EQ(next.count(), 1);
  EXPECT_EQ(go_to.count(), 1);

  view.ApplyColumnWidths({60, 0, 80});
  const std::vector<int> widths = view.ColumnWidths();
  EXPECT_EQ(widths[0], 60);
  EXPECT_EQ(widths[1], 0);
  EXPECT_EQ(widths[2], 80);
  // Only three widths were given; the fourth column must still be visible.
  EXPECT_GT(widths[3], 0);
}

}  // namespace
}  // namespace qn
