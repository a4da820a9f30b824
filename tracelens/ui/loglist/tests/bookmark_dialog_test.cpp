/*
 * Drives the bookmark dialog through real mouse and key events and checks three results: the
 * table, the bookmark map and the two signals. The fixture owns the map and the dialog works on
 * that same map, so a test fills it, calls Fill() to show it, and later reads the dialog's edits
 * straight from it. MarksChanged is expected when marks are removed, not when a caption is
 * renamed, while LocateRequested carries the selected mark's key.
 */
#include "tracelens/ui/loglist/bookmark_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "tracelens/ui/loglist/progress_rename_dialogs.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

class BookmarkDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApplication();
    dialog = std::make_unique<CBookMarkDlg>(marks);
    dialog->show();
  }
  QStringList Row(int row) const {
    return {dialog->Table()->item(row, 0)->text(), dialog->Table()->item(row, 1)->text()};
  }
  void Select(int row) {
    // Item views take mouse input on their viewport, and visualItemRect() answers in viewport
    // coordinates, so the click must go there and not to the table itself.
    QTableWidget* table = dialog->Table();
    const QRect cell = table->visualItemRect(table->item(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
  }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // Declared before the dialog so that it is destroyed after it: the dialog edits this very map.
  BookmarkMap marks;
  std::unique_ptr<CBookMarkDlg> dialog;
};

TEST_F(BookmarkDialogTest, AnEmptyListStillTellsRemoveAll) {
  dialog->Fill();
  EXPECT_EQ(dialog->windowTitle(), "Bookmark");
  EXPECT_EQ(dialog->Table()->rowCount(), 0);
  EXPECT_EQ(dialog->Table()->horizontalHeaderItem(0)->text(), "index");
  EXPECT_EQ(dialog->Table()->horizontalHeaderItem(1)->text(), "content");
  QSignalSpy changed(dialog.get(), &CBookMarkDlg::MarksChanged);
  QSignalSpy located(dialog.get(), &CBookMarkDlg::LocateRequested);
  for (QPushButton* button :
       {dialog->LocationButton(), dialog->RenameButton(), dialog->RemoveSelButton()}) {
    Click(button);  // no row selected: nothing
  }
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(located.count(), 0);
  // Remove All needs no selection and reports a change even though the map was already empty.
  Click(dialog->RemoveAllButton());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(BookmarkDialogTest, RowsRunInIndexIdOrderAndLocationSendsTheSelectedOne) {
  marks = {{900, "attach accept"}, {15, "power on"}, {300, "rrc setup"}};
  dialog->Fill();
  ASSERT_EQ(dialog->Table()->rowCount(), 3);
  EXPECT_EQ(Row(0), (QStringList{"1", "power on"}));
  EXPECT_EQ(Row(1), (QStringList{"2", "rrc setup"}));
  EXPECT_EQ(Row(2), (QStringList{"3", "attach accept"}));

  QSignalSpy located(dialog.get(), &CBookMarkDlg::LocateRequested);
  Select(2);
  Click(dialog->LocationButton());
  ASSERT_EQ(located.count(), 1);
  // The signal carries the map key 900, not the number 3 shown in the row.
  EXPECT_EQ(located[0][0].toLongLong(), 900);
  EXPECT_TRUE(dialog->isVisible());  // stays open
}

TEST_F(BookmarkDialogTest, RenameReplacesTheCaptionEvenWithAnEmptyText) {
  marks = {{15, "power on"}, {300, "rrc setup"}};
  dialog->Fill();
  QSignalSpy changed(dialog.get(), &CBookMarkDlg::MarksChanged);
  // The click on Rename blocks in the modal dialog's own event loop, so the typing is queued first
  // and runs inside that loop. Backspace deletes the preselected caption; with an empty text
  // nothing is typed after it, and accept() then lets the click return.
  const auto rename_to = [this](const QString& text) {
    QTimer::singleShot(0, [text] {
      auto* rename = qobject_cast<RenameDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(rename, nullptr);
      EXPECT_EQ(rename->Edit()->selectedText(), "rrc setup");
      QTest::keyClick(rename->Edit(), Qt::Key_Backspace);
      QTest::keyClicks(rename->Edit(), text);
      rename->accept();
    });
    Click(dialog->RenameButton());
  };
  Select(1);
  rename_to("");
  EXPECT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks.at(300), "");
  EXPECT_EQ(Row(1), (QStringList{"2", ""}));
  EXPECT_EQ(marks.at(15), "power on");
  EXPECT_EQ(changed.count(), 0);  // only the icons show in the list: nothing to redraw
}

TEST_F(BookmarkDialogTest, RemoveSelErasesOneAndTellsTheList) {
  marks = {{15, "power on"}, {300, "rrc setup"}, {900, "attach accept"}};
  dialog->Fill();
  QSignalSpy changed(dialog.get(), &CBookMarkDlg::MarksChanged);
  Select(1);
  Click(dialog->RemoveSelButton());
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(marks, (BookmarkMap{{15, "power on"}, {900, "attach accept"}}));
  ASSERT_EQ(dialog->Table()->rowCount(), 2);
  // Key 900 moves up from the third row to the second and is renumbered from 3 to 2, so the
  // numbers stay without a hole.
  EXPECT_EQ(Row(1), (QStringList{"2", "attach accept"}));
  Click(dialog->RemoveAllButton());
  EXPECT_TRUE(marks.empty());
  EXPECT_EQ(dialog->Table()->rowCount(), 0);
  EXPECT_EQ(changed.count(), 2);
}

}  // namespace
}  // namespace qn
