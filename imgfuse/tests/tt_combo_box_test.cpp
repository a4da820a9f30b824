// The tooltip combo box: every place that shows an entry shows its full text.
#include "imgfuse/tt_combo_box.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QToolTip>
#include <QtTest/QTest>

#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

// Checks that an entry too long for a narrow combo box can still be read in full as a tooltip, in
// the closed box, in the open list and in the edit field. The tests look at the stored tips first,
// then show the widget, send it a hover event and read what QToolTip displays. The application
// object must exist before the first widget, and the tip is hidden after each test because its
// text is shared by the whole application.
const QString kLong = "/dev/serial/by-id/usb-Quarn_BLE_Bridge_0123456789-if00-port0 (ttyUSB0)";

class TTComboBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  void TearDown() override { QToolTip::hideText(); }

  // Sends the tooltip request a resting mouse makes at `pos` of `widget`.
  static void Hover(QWidget* widget, QPoint pos) {
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack and the tip can be read right after.
    QCoreApplication::sendEvent(widget, &help);
  }
};

TEST_F(TTComboBoxTest, ClosedComboShowsTheSelectedEntry) {
  CTTComboBox combo;
  combo.setFixedWidth(80);
  combo.addItems({"COM3", kLong});
  EXPECT_EQ(combo.toolTip(), "COM3");  // the first entry is selected as it arrives
  combo.setCurrentIndex(1);
  EXPECT_EQ(combo.toolTip(), kLong);
  // Renaming the selected entry leaves the index as it is, so the tip has to follow changes of the
  // text as well as of the selection.
  combo.setItemText(1, "COM9");
  EXPECT_EQ(combo.toolTip(), "COM9");

  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  Hover(&combo, QPoint(5, 5));
  EXPECT_EQ(QToolTip::text(), "COM9");
}

TEST_F(TTComboBoxTest, ListEntriesCarryTheirTextAsTip) {
  CTTComboBox combo;
  combo.setFixedWidth(80);
  combo.addItems({"COM3", kLong});
  combo.insertItem(0, "COM1");
  // Inserting COM1 at 0 moved the long entry from index 1 to 2; its tip must follow both the move
  // and the new text.
  combo.setItemText(2, kLong + " (renamed)");
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemData(0, Qt::ToolTipRole).toString(), "COM1");
  EXPECT_EQ(combo.itemData(1, Qt::ToolTipRole).toString(), "COM3");
  EXPECT_EQ(combo.itemData(2, Qt::ToolTipRole).toString(), kLong + " (renamed)");

  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  combo.showPopup();
  QAbstractItemView* list = combo.view();
  const QRect entry = list->visualRect(combo.model()->index(2, 0));
  ASSERT_TRUE(entry.isValid());
  // visualRect gives viewport coordinates and item views handle tooltips there, so the hover goes
  // to the viewport and not to the list itself.
  Hover(list->viewport(), entry.center());
  EXPECT_EQ(QToolTip::text(), kLong + " (renamed)");
  combo.hidePopup();
}

TEST_F(TTComboBoxTest, ItemFieldShowsItsTextOnlyWhenItDoesNotFit) {
  CTTComboBox combo;
  combo.setEditable(true);
  combo.setFixedWidth(90);
  combo.addItems({"a", kLong});
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  // The single letter fits into the 90 pixels, so there is no tip until the long entry is
  // selected.
  EXPECT_EQ(combo.ItemFieldTip(), "");
  combo.setCurrentIndex(1);
  EXPECT_EQ(combo.ItemFieldTip(), kLong);
  Hover(combo.lineEdit(), QPoint(3, 3));
  EXPECT_EQ(QToolTip::text(), kLong);

  CTTComboBox closed;  // a drop-down list has no item field of its own
  closed.addItem(kLong);
  EXPECT_EQ(closed.ItemFieldTip(), "");
}

}  // namespace
}  // namespace qn
