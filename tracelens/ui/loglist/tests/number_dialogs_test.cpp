/*
 * Drives the number dialogs as a user would, with key and mouse events on their edit and buttons,
 * and checks what they accept, refuse and return. Each dialog gets a prompt callback from the
 * fixture that appends its text to `told`, so a refusal becomes a string to compare instead of a
 * window to answer. Most tests show a dialog without a modal loop and read its state directly; the
 * last one calls the blocking helpers and answers them from a timer queued beforehand.
 */
#include "tracelens/ui/loglist/number_dialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

class NumberDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::EnsureApplication(); }

  // The callback captures `this`, so it must not outlive the fixture. Messages pile up in order
  // across dialogs until `told` is cleared.
  DialogPrompt Recorder() {
    return [this](QWidget*, const QString& text) { told.push_back(text.toStdString()); };
  }
  // Types `text` over the edit's content as a user would and presses OK.
  static void TypeAndOk(NumberDialog& dialog, const QString& text) {
    dialog.Edit()->selectAll();
    // The explicit Backspace matters for an empty `text`: keyClicks then sends nothing, and the
    // old content would otherwise stay.
    QTest::keyClick(dialog.Edit(), Qt::Key_Backspace);
    QTest::keyClicks(dialog.Edit(), text);
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
  }

  std::vector<std::string> told;
};

TEST_F(NumberDialogsTest, GotoLineShowsItsRangeAndRefusesTheUntouchedZero) {
  CGotoLine dialog(1, 500, nullptr, Recorder());
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "GotoLine");
  EXPECT_EQ(dialog.Label()->text(), "Line No.");
  EXPECT_EQ(dialog.Note()->text(), "Range(1-500)");
  EXPECT_EQ(dialog.OkButton()->text(), "OK");
  EXPECT_EQ(dialog.CancelButton()->text(), "Close");
  EXPECT_EQ(dialog.Edit()->text(), "0");

  QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);  // touch nothing: 0 is below 1
  EXPECT_EQ(told, std::vector<std::string>{"the line number is out of range"});
  EXPECT_TRUE(dialog.isVisible());
  // Rejected is also the result of a dialog nobody has answered, so the visibility check above is
  // what tells a refusal from a close.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(NumberDialogsTest, GotoLineAcceptsOnlyLinesWithinItsBounds) {
  struct Case {
    const char* typed;
    bool accepted;
  };
  // Both bounds are inclusive and surrounding spaces are tolerated: " 250 " must come back as 250.
  const Case cases[] = {{"1", true},  {"500", true},  {" 250 ", true},
                        {"0", false}, {"501", false}, {"-1", false},
                        {"", false},  {"12a", false}, {"99999999999", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    told.clear();
    CGotoLine dialog(1, 500, nullptr, Recorder());
    dialog.show();
    TypeAndOk(dialog, c.typed);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(dialog.isVisible(), !c.accepted);
    if (c.accepted) {
      EXPECT_TRUE(told.empty());
      EXPECT_EQ(dialog.GetLine(), QString(c.typed).trimmed().toInt());
    } else {
      ASSERT_EQ(told.size(), 1u);
      // The parser decides which message is expected, so the table does not fix whether
      // "99999999999" counts as a number out of range or as no integer.
      const bool number = ParseWholeNumber(c.typed).has_value();
      EXPECT_EQ(told[0], number ? "the line number is out of range" : "Please enter an integer.");
    }
  }
}

TEST_F(NumberDialogsTest, SplitTimeKeepsItsInitialValueAndRefusesOnePastEachBound) {
  // The highest value comes before the lowest here, while NumberRequest takes the lowest first.
  CInputNum dialog(60, "Split File By Time", 1440, 1, "Minutes", nullptr, Recorder());
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Split File By Time");
  EXPECT_EQ(dialog.Label()->text(), "Split File By Time");
  EXPECT_EQ(dialog.Note()->text(), "Minutes");
  EXPECT_EQ(dialog.OkButton()->text(), "确定");
  EXPECT_EQ(dialog.CancelButton()->text(), "取消");

  TypeAndOk(dialog, "0");
  TypeAndOk(dialog, "1441");
  EXPECT_EQ(told, (std::vector<std::string>{"the limit is from 1 to 1440",
                                            "the limit is from 1 to 1440"}));
  // 7 is a marker: after two refusals GetNumber must return false and leave its argument as it
  // was.
  std::uint16_t number = 7;
  EXPECT_FALSE(dialog.GetNumber(number));
  EXPECT_EQ(number, 7);

  TypeAndOk(dialog, "1440");
  EXPECT_TRUE(dialog.GetNumber(number));
  EXPECT_EQ(number, 1440);

  // The first dialog is already accepted, so a fresh one shows that OK without typing returns the
  // initial 60, which lies within 1 to 1440.
  CInputNum untouched(60, "Split File By Time", 1440, 1, "Minutes", nullptr, Recorder());
  untouched.show();
  QTest::mouseClick(untouched.OkButton(), Qt::LeftButton);
  EXPECT_TRUE(untouched.GetNumber(number));
  EXPECT_EQ(number, 60);
}

TEST_F(NumberDialogsTest, CancelGivesNoNumber) {
  CInputNum dialog(100, "UE Log Max Size", 4096, 50, "Byte", nullptr, Recorder());
  dialog.show();
  dialog.Edit()->selectAll();
  // 200 lies within 50 to 4096, so the missing number below comes from Cancel and not from a range
  // refusal.
  QTest::keyClicks(dialog.Edit(), "200");
  QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  std::uint16_t number = 0;
  EXPECT_FALSE(dialog.GetNumber(number));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(told.empty());
}

// An outside caller's view: AskNumber runs the dialog modally until the user answers.
TEST_F(NumberDialogsTest, AskNumberReturnsTheNumberAfterOkAndNothingAfterCancel) {
  const NumberRequest max_size{"UE Log Max Size", 50, 4096, 1024, "Byte"};
  // Queued before AskNumber because that call blocks; the timer fires inside the dialog's own
  // event loop, when it is the active modal widget.
  QTimer::singleShot(0, [this] {
    auto* dialog = qobject_cast<NumberDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "UE Log Max Size");
    TypeAndOk(*dialog, "4097");  // one past the highest: refused, still open
    TypeAndOk(*dialog, "4096");
  });
  EXPECT_EQ(AskNumber(nullptr, max_size, Recorder()), 4096);
  EXPECT_EQ(told, std::vector<std::string>{"the limit is from 50 to 4096"});

  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<NumberDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  });
  EXPECT_EQ(AskNumber(nullptr, max_size, Recorder()), std::nullopt);

  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<CGotoLine*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    TypeAndOk(*dialog, "42");
  });
  // 42 is also the highest line allowed, so this covers the upper bound through the helper.
  EXPECT_EQ(AskLine(nullptr, 1, 42, Recorder()), 42);
}

}  // namespace
}  // namespace qn
