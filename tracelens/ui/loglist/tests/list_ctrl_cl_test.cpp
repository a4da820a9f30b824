/*
 * Checks the conversion between COLORREF values and QColor, then a table that keeps a text colour
 * per cell. The table is tested first through its stored entries and then through the pixels it
 * paints, which needs a window that is really on screen.
 */
#include "tracelens/ui/loglist/list_ctrl_cl.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "tracelens/shell/tests/shell_test_support.h"
#include "tracelens/ui/loglist/colorref.h"
#include "tracelens/ui/loglist/tests/pixel_probe.h"

namespace qn {
namespace {

using testing::HasPixelNear;

// COLORREF keeps red in its lowest byte: 0x00BBGGRR.
TEST(ColorRef, BytesRunRedGreenBlueFromTheLowest) {
  // Three different bytes, so that swapped channels would show: the lowest, 0x12, is red.
  EXPECT_EQ(FromColorRef(0x563412), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(ToColorRef(QColor(0x12, 0x34, 0x56)), 0x563412u);
  EXPECT_EQ(FromColorRef(0x0000FF), QColor(Qt::red));
}

class ListCtrlClTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::EnsureApplication(); }
};

TEST_F(ListCtrlClTest, ACellKeepsOneColourEntryWithTheLastColour) {
  CListCtrlCl list;
  // The list has no rows or columns yet: colours are kept by position, whether or not a cell
  // exists. Cells (2, 1) and (1, 2) would collide or swap if row and column were mixed up.
  list.SetItemTextColor(2, 1, 0x0000FF);
  list.SetItemTextColor(2, 1, 0x00FF00);
  list.SetItemTextColor(1, 2, 0xFF0000);
  EXPECT_EQ(list.TextColorCount(), 2u);
  EXPECT_EQ(list.ItemTextColor(2, 1), 0x00FF00u);
  EXPECT_EQ(list.ItemTextColor(1, 2), 0xFF0000u);
  EXPECT_EQ(list.ItemTextColor(0, 0), 0u);  // black by default
}

TEST_F(ListCtrlClTest, ASelectedRowShowsTheHighlightWithEachCellsOwnTextColour) {
  CListCtrlCl list;
  list.setColumnCount(2);
  list.setRowCount(2);
  // Large bold letters have strokes wide enough to hold pixels of the pure text colour; thin
  // smoothed ones might have just blends.
  QFont font = list.font();
  font.setPixelSize(18);
  font.setBold(true);
  list.setFont(font);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      // The table takes ownership of the item.
      list.setItem(row, column, new QTableWidgetItem("MMMMMM"));
    }
  }
  list.SetItemTextColor(0, 1, 0x0000FF);  // red
  list.resize(400, 150);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  EXPECT_EQ(list.verticalHeader()->sectionSize(0), CListCtrlCl::kRowHeight);
  list.selectRow(0);

  const QImage shown = list.viewport()->grab().toImage();
  // Item rectangles are in viewport coordinates, which is why the viewport is grabbed and not the
  // whole widget.
  const QRect red_cell = list.visualItemRect(list.item(0, 1));
  const QRect black_cell = list.visualItemRect(list.item(0, 0));
  EXPECT_TRUE(HasPixelNear(shown, red_cell, QColor(255, 0, 0)));
  EXPECT_TRUE(HasPixelNear(shown, black_cell, QColor(0, 0, 0)));
  const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
  EXPECT_TRUE(HasPixelNear(shown, black_cell, highlight));
  // Not the style's highlighted-text colour (white) for the text.
  const QColor highlighted_text = list.palette().color(QPalette::HighlightedText);
  // The inset keeps the cell's edges, where grid or frame pixels may lie, out of the search.
  EXPECT_FALSE(HasPixelNear(shown, black_cell.adjusted(4, 4, -4, -4), highlighted_text));
}

}  // namespace
}  // namespace qn
