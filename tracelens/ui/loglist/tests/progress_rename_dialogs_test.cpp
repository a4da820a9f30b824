/*
 * Checks the copy progress percentage and the rename dialog's text, using direct calls, clicks and
 * keystrokes without a modal loop.
 */
#include "tracelens/ui/loglist/progress_rename_dialogs.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

class ListDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::EnsureApplication(); }
};

TEST_F(ListDialogsTest, ProgressShowsTruncatedPercentAndZeroWithoutTotal) {
  CopyProgressDialog dialog;
  // With no total set there is nothing to divide by, so the percentage must stay 0.
  dialog.SetProgress(5);
  EXPECT_EQ(dialog.Percent(), 0);
  dialog.SetTotal(3);
  dialog.SetProgress(2);
  // 2 of 3 is 66.67 percent, cut to 66 and not rounded to 67.
  EXPECT_EQ(dialog.Percent(), 66);
  dialog.SetProgress(3);
  EXPECT_EQ(dialog.Percent(), 100);
}

TEST_F(ListDialogsTest, RenameOkUntouchedKeepsTheTextAndTypingReplacesIt) {
  RenameDialog untouched("bookmark 7");
  untouched.show();
  // The whole text must start selected, or the typing below would add to it instead of replacing
  // it.
  EXPECT_EQ(untouched.Edit()->selectedText(), "bookmark 7");
  untouched.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(untouched.result(), QDialog::Accepted);
  EXPECT_EQ(untouched.Text(), "bookmark 7");

  RenameDialog typed("bookmark 7");
  typed.show();
  QTest::keyClicks(typed.Edit(), "attach");  // replaces the preselected text
  typed.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(typed.Text(), "attach");
}

}  // namespace
}  // namespace qn
