/*
 * Checks a Qt tree view with type, name and value columns, from its text conversion up to its
 * mouse, key and menu handling. Text set in the value column is decorated as it is stored; the hex
 * switch leaves that stored text alone and converts it when the model is asked for display data.
 * Copied rows go to a callback instead of the system clipboard, so the tests can compare them as
 * strings. The first three tests need no window contents beyond a bare view, while the later ones
 * share a fixture with a small tree of two roots. Tests that use coordinates or keys must show the
 * window first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "tracelens/msgviews/tree_list_text.h"
#include "tracelens/msgviews/tree_list_view.h"
#include "tracelens/ui/details/tests/view_test_app.h"

namespace qn {
namespace {

struct TextCase {
  const char* text;
  const char* result;
};

// A number is taken from the start of the text, and its low 32 bits are appended as upper-case hex
// of at least two digits. Text with a leading number of 0, or with a space in it, stays as it is:
// 300 becomes 300[0x12C], but "1 2" is unchanged.
TEST(TreeListText, ValueColumnDecoratesNonZeroNumbersWithoutSpaces) {
  test::EnsureApplication();
  CTreeListView view;
  const QModelIndex row = view.InsertItem({}, "T");
  const TextCase cases[] = {
      {"12", "12[0x0C]"},
      {"300", "300[0x12C]"},
      {"-1", "-1[0xFFFFFFFF]"},
      {"4294967298", "4294967298[0x02]"},  // the low 32 bits
      {"7abc", "7abc[0x07]"},
      {"3[3]", "3[3][0x03]"},  // an enum without a name, decorated once more
      {"99999999999999999999", "99999999999999999999[0xFFFFFFFF]"},  // saturates at 2^63 - 1
      {"0", "0"},
      {"-0", "-0"},
      {"abc", "abc"},
      {"1 2", "1 2"},
      {"", ""},
      {"0x1F", "0x1F"},  // its leading number is 0
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    view.SetItemText(row, 2, c.text);
    EXPECT_EQ(view.GetItemText(row, 2), c.result);
  }
  // Saturation works at the negative end too, and leading blanks and a plus sign are skipped. The
  // positive limit 2^63 - 1 has all low 32 bits set, hence the 0xFFFFFFFF in the table.
  EXPECT_EQ(LeadingInteger("-99999999999999999999"), INT64_MIN);
  EXPECT_EQ(LeadingInteger("  +42x"), 42);

  // Type and name are stored as they come.
  view.SetItemText(row, 0, "12");
  view.SetItemText(row, 1, "12");
  EXPECT_EQ(view.GetItemText(row, 0), "12");
  EXPECT_EQ(view.GetItemText(row, 1), "12");
}

TEST(TreeListText, ColumnsOutOfRangeAndUnknownRowsAreIgnored) {
  test::EnsureApplication();
  // Both views hold a root at row 0, so an index accepted by its row number alone would reach the
  // wrong view's item. The index's model has to count as well.
  CTreeListView view, other;
  const QModelIndex row = view.InsertItem({}, "T");
  const QModelIndex foreign = other.InsertItem({}, "F");
  view.SetItemText(row, 3, "x");
  view.SetItemText(row, -1, "x");
  view.SetItemText(foreign, 1, "x");
  view.SetItemText({}, 1, "x");
  EXPECT_EQ(view.GetItemText(row, 3), "");
  EXPECT_EQ(view.GetItemText(foreign, 0), "");
  EXPECT_EQ(view.GetItemText(row, 0), "T");
  EXPECT_EQ(view.GetItemText(row, 1), "");
  EXPECT_EQ(other.GetItemText(foreign, 1), "");
  EXPECT_EQ(view.GetItemByteOffset(foreign), 0u);
}

// Unlike the decoration, a piece counts here only if all of it is a decimal number, so "7abc"-like
// pieces are dropped instead of being cut to 7. Accepted pieces become lower-case hex with a
// trailing space. Values clamp to the range -2^31 to 2^32 - 1: -2147483649 gives 0x80000000, where
// plain truncation would give 0x7fffffff.
TEST(TreeListText, HexDisplayReadsDecimalPieces) {
  const TextCase cases[] = {
      {"3", "0x03 "},
      {"10 20 300", "0x0a 0x14 0x12c "},
      {"010", "0x0a "},  // base 10: a leading 0 is no octal
      {"08", "0x08 "},
      {"00 01 09", "0x00 0x01 0x09 "},
      {"-2", "0xfffffffe "},
      {"-0", "0x00 "},
      {"4294967295", "0xffffffff "},
      {"4294967296", "0xffffffff "},  // past 32 bits: saturated
      {"-2147483649", "0x80000000 "},
      {"65\t'A'", "0x41 "},
      {"7 x 8", "0x07 0x08 "},
      {"12[0x0C]", ""},
      {"abc", ""},
      {"0a 1b", ""},
      {"", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(FormatHexValue(c.text), c.result) << c.text;
}

// Root A (A1 with A11, A2) and a second root B with a child.
class TreeListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each copy appends one entry, so back() is the latest copy and an empty vector proves that
    // nothing was copied.
    view.SetClipboardSink([this](const QString& text) { copied.push_back(text.toStdString()); });
    view.InsertColumn(0, "Type", 120);
    view.InsertColumn(1, "Name", 100);
    view.InsertColumn(2, "Value", 100);
    // The upper 16 bits of the data are the row's offset within its parent: 0 for A, 4 for A1, 2
    // for A11 and 10 for A2.
    a = Add({}, "TA", "A", "", 0x00000040);
    a1 = Add(a, "TA1", "A1", "", 0x00040010);
    a11 = Add(a1, "UINT8", "A11", "12", 0x00020001);
    a2 = Add(a, "UINT16", "A2", "010", 0x000A0002);
    b = Add({}, "TB", "B", "", 0);
    Add(b, "UINT8", "B1", "1", 0);
  }

  QModelIndex Add(const QModelIndex& parent, const char* type, const char* name, const char* value,
                  std::uint32_t data) {
    const QModelIndex row = view.InsertItem(parent, type, data);
    view.SetItemText(row, 1, name);
    // The value is decorated on the way in, so A11 holds "12[0x0C]" and A2 holds "010[0x0A]", read
    // in base 10. Expected copies and display texts build on these forms.
    view.SetItemText(row, 2, value);
    return row;
  }

  void Show() {
    // The three columns take 320 pixels, so a width of 600 leaves free space to their right for
    // the click test.
    view.resize(600, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  QWidget* Viewport() const { return view.GetTreeCtrl()->viewport(); }
  // The result is in viewport coordinates, which is why mouse events go to the viewport and not to
  // the tree. A row under a collapsed parent has an empty rectangle, so its ancestors must be
  // expanded first.
  QRect Rect(const QModelIndex& row, int column = 0) const {
    return view.GetTreeCtrl()->visualRect(row.siblingAtColumn(column));
  }

  // Members are constructed in declaration order, and a QWidget needs an existing QApplication.
  // This member must therefore stay above the view; SetUp would be too late.
  struct ApplicationFirst {
    ApplicationFirst() { test::EnsureApplication(); }
  } application_first;
  CTreeListView view;
  std::vector<std::string> copied;
  // Plain indexes are not updated by Qt when the model changes, so they must not be used after
  // DeleteAllItems.
  QModelIndex a, a1, a11, a2, b;
};

TEST_F(TreeListViewTest, InsertsAreReportedAndByteOffsetsSumOverAncestors) {
  // The spy is attached after SetUp has run, so the fixture's own inserts are not counted.
  QSignalSpy inserted(&view, &CTreeListView::ItemInserted);
  // The upper half is 0xFFFF, so the sum is 6 + 65535 = 65541. Reading that half as signed, or
  // wrapping the sum to 16 bits, would give 5.
  const QModelIndex c = view.InsertItem(a11, "X", 0xFFFF0000);
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.at(0).at(0).value<QModelIndex>(), c);
  EXPECT_EQ(view.GetItemByteOffset(a), 0u);
  EXPECT_EQ(view.GetItemByteOffset(a1), 4u);
  EXPECT_EQ(view.GetItemByteOffset(a11), 6u);
  EXPECT_EQ(view.GetItemByteOffset(a11.siblingAtColumn(2)), 6u);  // any cell of the row
  EXPECT_EQ(view.GetItemByteOffset(a2), 10u);
  EXPECT_EQ(view.GetItemByteOffset(c), 6u + 0xFFFF);  // summed unsigned, not cut to 16 bits
  EXPECT_EQ(view.GetItemData(a11), 0x00020001u);
}

// Copy All indents by four spaces per level and ends rows with CR LF, while Copy Selected adds
// neither. Columns are joined by two spaces even when the value is empty, which leaves the
// trailing blanks.
TEST_F(TreeListViewTest, CopyAllWritesTheFirstRootIndentedAndCopySelectedOneLine) {
  view.OnCopySelected();  // nothing selected: nothing copied
  EXPECT_TRUE(copied.empty());
  view.OnCopyAll();
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0],
            "TA  A  \r\n"
            "    TA1  A1  \r\n"
            "        UINT8  A11  12[0x0C]\r\n"
            "    UINT16  A2  010[0x0A]\r\n");
  view.SelectItem(a11);
  view.OnCopySelected();
  EXPECT_EQ(copied.back(), "UINT8  A11  12[0x0C]");
  // With the hex display the value column is copied as shown.
  view.OnToggleHex();
  view.OnCopySelected();
  EXPECT_EQ(copied.back(), "UINT8  A11  ");  // 12[0x0C] is no number piece
  // SetUp kept no index for B1, so it is looked up as the first child of B.
  view.SelectItem(b.model()->index(0, 0, b));
  view.OnCopySelected();
  EXPECT_EQ(copied.back(), "UINT8  B1  ");
  EXPECT_EQ(view.Model()->data(a2.siblingAtColumn(2)).toString().toStdString(), "");
  view.OnToggleHex();
  EXPECT_EQ(view.Model()->data(a2.siblingAtColumn(2)).toString().toStdString(), "010[0x0A]");
}

TEST_F(TreeListViewTest, HexDisplayShowsTheStoredTextConverted) {
  // The spaces keep this value undecorated, so its pieces are still plain numbers when the hex
  // display splits them.
  const QModelIndex leaf = Add(b, "UINT8", "bytes", "00 01 09", 0);
  view.OnToggleHex();
  EXPECT_TRUE(view.HexValues());
  EXPECT_EQ(view.Model()->data(leaf.siblingAtColumn(2)).toString().toStdString(),
            "0x00 0x01 0x09 ");
  EXPECT_EQ(view.GetItemText(leaf, 2), "00 01 09");  // the stored text stays
  EXPECT_EQ(view.Model()->data(leaf.siblingAtColumn(1)).toString().toStdString(), "bytes");
}

TEST_F(TreeListViewTest, MenuItemsAndWhichAreEnabled) {
  // The caller owns the built menu. Texts and states are copied out before it is deleted, as its
  // actions go with it.
  const auto texts = [](QMenu* menu) {
    std::vector<std::pair<std::string, bool>> items;
    for (QAction* action : menu->actions())
      items.emplace_back(action->text().toStdString(), action->isEnabled());
    delete menu;
    return items;
  };
  using Items = std::vector<std::pair<std::string, bool>>;
  EXPECT_EQ(texts(view.BuildContextMenu()), (Items{{"&Collapse All     CTRL+A", true},
                                                   {"&Expand All           CTRL+E", true},
                                                   {"&Copy All             CTRL+C", true},
                                                   {"&Copy Selected       CTRL+S", false}}));
  view.SetAddColumnEnabled(true);
  view.SelectItem(a2);
  EXPECT_EQ(texts(view.BuildContextMenu()), (Items{{"&Collapse All     CTRL+A", true},
                                                   {"&Expand All           CTRL+E", true},
                                                   {"&Copy All             CTRL+C", true},
                                                   {"&Copy Selected       CTRL+S", true},
                                                   {"Add Column", true}}));

  // Its actions run the commands.
  QSignalSpy add_column(&view, &CTreeListView::AddColumnRequested);
  QMenu* menu = view.BuildContextMenu();
  // Actions are addressed by position, so 3 is Copy Selected and 4 is Add Column, which exists
  // because it was enabled above.
  menu->actions().at(3)->trigger();
  menu->actions().at(4)->trigger();
  delete menu;
  EXPECT_EQ(copied, (std::vector<std::string>{"UINT16  A2  010[0x0A]"}));
  EXPECT_EQ(add_column.count(), 1);
}

TEST_F(TreeListViewTest, RightClickRightOfALabelSelectsTheRowAndOpensTheMenu) {
  Show();
  const QRect row = Rect(b, 2);
  // B has no value text, so this point near the cell's right edge is far from any label.
  const QPoint point(row.right() - 2, row.center().y());
  QContextMenuEvent event(QContextMenuEvent::Mouse, point, Viewport()->mapToGlobal(point));
  // The event is delivered synchronously, so the menu has to open without blocking for the checks
  // below to run while it is up. Copy Selected being enabled shows that the row was selected
  // before the menu was built.
  QApplication::sendEvent(Viewport(), &event);
  EXPECT_EQ(view.SelectedItem(), b);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().size(), 4);  // no "Add Column"
  EXPECT_TRUE(menu->actions().at(3)->isEnabled());
  menu->close();
}

TEST_F(TreeListViewTest, CtrlKeysRunTheCommandsOnTheFirstRootOnly) {
  Show();
  QTreeView* tree = view.GetTreeCtrl();
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(tree->isExpanded(a));
  EXPECT_TRUE(tree->isExpanded(a1));
  EXPECT_FALSE(tree->isExpanded(b));  // the second root is not touched
  // B is opened by hand so that the collapse has something it could wrongly close.
  tree->expand(b);
  // Qt item views normally treat Ctrl+A as select all; here it has to collapse instead.
  QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
  EXPECT_FALSE(tree->isExpanded(a));
  EXPECT_FALSE(tree->isExpanded(a1));
  EXPECT_TRUE(tree->isExpanded(b));

  QTest::keyClick(tree, Qt::Key_H);  // without Ctrl: the tree's own key
  EXPECT_FALSE(view.HexValues());
  QTest::keyClick(tree, Qt::Key_H, Qt::ControlModifier);
  EXPECT_TRUE(view.HexValues());
  QTest::keyClick(tree, Qt::Key_H, Qt::ControlModifier);
  EXPECT_FALSE(view.HexValues());

  QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
  ASSERT_EQ(copied.size(), 1u);
  // The first line is nine characters long: seven for the joined columns, with an empty value, and
  // two for the line end.
  EXPECT_EQ(copied[0].substr(0, 9), "TA  A  \r\n");
  view.SelectItem(a);
  QTest::keyClick(tree, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(copied.back(), "TA  A  ");
  EXPECT_EQ(view.SelectedItem(), a);  // Ctrl+A collapsed, it selected nothing
}

TEST_F(TreeListViewTest, ClicksOnTheLabelOrRightOfItAreReportedNeverOnTheExpander) {
  Show();
  QTreeView* tree = view.GetTreeCtrl();
  // A1 gets a rectangle only once A is open. Opening A1 later adds rows below it, so the saved
  // rectangle stays right.
  tree->expand(a);
  QSignalSpy clicked(&view, &CTreeListView::ItemClicked);

  // The expander of A1 lies in the indentation left of its label: it opens A1, nothing reported.
  const QRect label = Rect(a1);
  QTest::mouseClick(Viewport(), Qt::LeftButton, {},
                    QPoint(label.left() - tree->indentation() / 2, label.center().y()));
  EXPECT_TRUE(tree->isExpanded(a1));
  // One level further left is indentation belonging to A's depth, where a click must neither
  // report nor select.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {},
                    QPoint(label.left() - tree->indentation() - 2, label.center().y()));
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_FALSE(view.SelectedItem().isValid());

  // On the label: reported with the row's item data, and selected.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(label.left() + 3, label.center().y()));
  ASSERT_EQ(clicked.count(), 1);
  EXPECT_EQ(clicked.at(0).at(0).value<QModelIndex>(), a1);
  EXPECT_EQ(clicked.at(0).at(1).value<std::uint32_t>(), 0x00040010u);
  EXPECT_EQ(view.SelectedItem(), a1);

  // In the value column, and right of the last column: reported, and the row is selected.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, Rect(a11, 2).center());
  ASSERT_EQ(clicked.count(), 2);
  EXPECT_EQ(clicked.at(1).at(0).value<QModelIndex>(), a11);
  EXPECT_EQ(view.SelectedItem(), a11);
  // The header length is where the last column ends. The assertion makes sure that the point 20
  // pixels beyond it still lies inside the viewport.
  const int right = tree->header()->length() + 20;
  ASSERT_LT(right, Viewport()->width());
  // A2's rectangle is taken now, since opening A1 moved it down by one row.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(right, Rect(a2).center().y()));
  ASSERT_EQ(clicked.count(), 3);
  EXPECT_EQ(clicked.at(2).at(0).value<QModelIndex>(), a2);
  EXPECT_EQ(view.SelectedItem(), a2);

  // Below the last row: nothing.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, QPoint(50, Viewport()->height() - 3));
  EXPECT_EQ(clicked.count(), 3);
}

TEST_F(TreeListViewTest, DeleteAllItemsEmptiesTheTree) {
  // Selecting first shows that deletion also clears the selection and leaves no index to a removed
  // row.
  view.SelectItem(a2);
  view.DeleteAllItems();
  EXPECT_EQ(view.Model()->rowCount(), 0);
  EXPECT_FALSE(view.SelectedItem().isValid());
  // Without a first root the commands do nothing, and Copy All does not even deliver an empty
  // string.
  view.OnCopyAll();
  view.OnExpandAll();
  view.OnCollapseAll();
  EXPECT_TRUE(copied.empty());
}

}  // namespace
}  // namespace qn
