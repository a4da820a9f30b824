/*
 * Checks the swatches of the row colour menu, the value a click sends and both outcomes of the
 * picker entry. The fixture passes BuildColorMenu two callbacks: one collects values in `chosen`,
 * the other stands in for the colour dialog, counting calls and answering with `picked`.
 */
#include "tracelens/ui/loglist/row_colour_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <vector>

#include "tracelens/ui/shell/tests/shell_test_support.h"

namespace qn {
namespace {

class RowColourMenuTest : public ::testing::Test {
 protected:
  // Members are constructed in declaration order, so this runs before `owner`; SetUp would be too
  // late, as it follows the constructor.
  struct Application {
    Application() { testing::EnsureApplication(); }
  } application;  // before the widget
  QWidget owner;
  std::vector<std::uint32_t> chosen;
  // Empty stands for a cancelled dialog.
  std::optional<QColor> picked;  // what the colour dialog answers
  int picks = 0;
  QMenu* Build() {
    return BuildColorMenu(
        &owner, [this](std::uint32_t colour) { chosen.push_back(colour); },
        [this](QWidget*) {
          ++picks;
          return picked;
        });
  }
};

TEST_F(RowColourMenuTest, FourteenSwatchesInOrderThenMoreColor) {
  QMenu* menu = Build();
  EXPECT_EQ(menu->title(), "Color");
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 15);
  EXPECT_EQ(actions[14]->text(), "More color");
  // Swatch colours as the screen shows them: COLORREF 0x008080 is olive (red 0x80, green 0x80).
  const QImage olive = actions[3]->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(olive.pixelColor(8, 8), QColor(0x80, 0x80, 0x00));
  const QImage red = actions[8]->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(red.pixelColor(8, 8), QColor(0xFF, 0x00, 0x00));
}

TEST_F(RowColourMenuTest, TheFourthColourClickedSendsOlive) {
  QMenu* menu = Build();
  menu->popup(QPoint(0, 0));
  // The click needs the action's place on screen, so the menu must be exposed first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QAction* fourth = menu->actions()[3];
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(fourth).center());
  EXPECT_EQ(chosen, std::vector<std::uint32_t>{0x008080});
}

TEST_F(RowColourMenuTest, MoreColorSendsThePickedColourAndNothingWhenCancelled) {
  QMenu* menu = Build();
  QAction* more = menu->actions().back();
  more->trigger();  // cancelled
  EXPECT_EQ(picks, 1);
  EXPECT_TRUE(chosen.empty());
  picked = QColor(0x12, 0x34, 0x56);
  more->trigger();
  // COLORREF keeps red in the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
  EXPECT_EQ(chosen, std::vector<std::uint32_t>{0x563412});
}

}  // namespace
}  // namespace qn
