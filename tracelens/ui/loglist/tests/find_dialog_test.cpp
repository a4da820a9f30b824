/*
 * Checks how typed text is split into search words and how the find dialog uses them, working the
 * dialog with key and mouse events as a user would. Refusals come out through the prompt callback,
 * which the fixture collects in `told`, while accepted searches come out as signals counted by a
 * QSignalSpy. What the dialog keeps between clicks is read back from GetWords, GetWrapAround and
 * the combo's history. Each dialog test gets a newly built, visible dialog, so words and history
 * start empty.
 */
#include "tracelens/ui/loglist/find_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

using Words = std::vector<std::string>;

TEST(FindWords, SplitsAtBarsAndKeepsThePreviousWordsOnRefusal) {
  struct Case {
    const char* text;
    FindWordsCheck check;
    Words words;  // after the call, starting from {"kept"}
  };
  // Blanks are cut at both ends of a word but kept inside it, and empty pieces are dropped:
  // "a||b|" gives a, nothing, b, nothing, hence {"a", "b"}. Five words are accepted and six
  // refused. Text with no word left is illegal, even if it holds bars.
  const Case cases[] = {
      {"a|b", FindWordsCheck::kAccepted, {"a", "b"}},
      {" attach  | it's 100%_done ", FindWordsCheck::kAccepted, {"attach", "it's 100%_done"}},
      {"a|b|c|d|e", FindWordsCheck::kAccepted, {"a", "b", "c", "d", "e"}},
      {"a||b|", FindWordsCheck::kAccepted, {"a", "b"}},
      {"", FindWordsCheck::kIllegal, {"kept"}},
      {" | |  ", FindWordsCheck::kIllegal, {"kept"}},
      {"a|b|c|d|e|f", FindWordsCheck::kTooMany, {"kept"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The seed shows both errors at once: a refusal that clears the words would lose "kept", and
    // an accepted text that appends would still hold it.
    Words words{"kept"};
    EXPECT_EQ(ParseFindWords(c.text, words), c.check);
    EXPECT_EQ(words, c.words);
  }
}

class FindDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs the application object before any widget is built.
    testing::EnsureApplication();
    dialog = std::make_unique<CFindCondition>(
        nullptr, [this](QWidget*, const QString& text) { told.push_back(text.toStdString()); });
    dialog->show();
  }
  // Replaces the whole text: select, delete, then type key by key.
  void Type(const QString& text) {
    QLineEdit* edit = dialog->Combo()->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // Declared before the dialog, so it is destroyed after it and the prompt callback can write here
  // for as long as the dialog lives.
  std::vector<std::string> told;
  std::unique_ptr<CFindCondition> dialog;
};

TEST_F(FindDialogTest, StartsWithItsCaptionControlsAndWrapOn) {
  EXPECT_EQ(dialog->windowTitle(), "Find Content");
  EXPECT_EQ(dialog->WrapBox()->text(), "Wrap  Around");
  EXPECT_TRUE(dialog->WrapBox()->isChecked());
  EXPECT_EQ(dialog->UpBox()->text(), "Search Up");
  EXPECT_FALSE(dialog->UpBox()->isChecked());
  EXPECT_TRUE(dialog->GetWrapAround());
  EXPECT_TRUE(dialog->GetWords().empty());
  EXPECT_TRUE(dialog->ExtractButton()->isVisible());
}

TEST_F(FindDialogTest, FindWithNothingTypedTellsAndSendsNothing) {
  QSignalSpy finds(dialog.get(), &CFindCondition::FindRequested);
  Click(dialog->FindButton());
  // Bars and blanks alone count as nothing typed and get the same message as an empty field.
  Type(" | | ");
  Click(dialog->FindButton());
  EXPECT_EQ(told, (Words{"Condition is illegal", "Condition is illegal"}));
  EXPECT_EQ(finds.count(), 0);
  EXPECT_TRUE(dialog->isVisible());
  // A refused text must not enter the history.
  EXPECT_TRUE(dialog->Combo()->History().isEmpty());
}

TEST_F(FindDialogTest, FindSendsOneRequestWithTheWordsAndRemembersTheTextOnce) {
  QSignalSpy finds(dialog.get(), &CFindCondition::FindRequested);
  // The signal carries just the direction, so a receiver reads the words from the dialog. Taking
  // them inside the slot proves that they are stored before the signal goes out.
  Words words_at_signal;
  QObject::connect(dialog.get(), &CFindCondition::FindRequested,
                   [&] { words_at_signal = dialog->GetWords(); });
  Type("detach|attach");
  Click(dialog->FindButton());
  ASSERT_EQ(finds.count(), 1);
  EXPECT_FALSE(finds[0][0].toBool());  // down
  EXPECT_EQ(words_at_signal, (Words{"detach", "attach"}));
  EXPECT_TRUE(dialog->isVisible());

  // Searching the same text again sends another request but adds no history entry.
  Click(dialog->FindButton());
  Type(" detach|attach");  // a leading blank is the same search
  Click(dialog->FindButton());
  Type("attach");
  QTest::mouseClick(dialog->UpBox(), Qt::LeftButton);
  Click(dialog->FindButton());
  ASSERT_EQ(finds.count(), 4);
  EXPECT_TRUE(finds[3][0].toBool());  // up
  // Four requests leave two entries, the newest first.
  EXPECT_EQ(dialog->Combo()->History(), (QStringList{"attach", "detach|attach"}));
  EXPECT_TRUE(told.empty());
}

TEST_F(FindDialogTest, SixWordsAreRefusedAndTheLastWordsStay) {
  Type("a|b");
  Click(dialog->FindButton());
  // Created after the accepted search, so the expected count of 0 covers the refused click alone.
  QSignalSpy finds(dialog.get(), &CFindCondition::FindRequested);
  Type("1|2|3|4|5|6");
  Click(dialog->FindButton());
  EXPECT_EQ(told, Words{"the condtion is morn than 5"});
  EXPECT_EQ(finds.count(), 0);
  EXPECT_EQ(dialog->GetWords(), (Words{"a", "b"}));
  EXPECT_EQ(dialog->Combo()->History(), QStringList{"a|b"});
}

TEST_F(FindDialogTest, WrapStateIsStoredByFindAndCloseButNotByEscape) {
  QTest::mouseClick(dialog->WrapBox(), Qt::LeftButton);  // off
  // Escape drops the change: the box is off, but the stored state read by GetWrapAround is still
  // on.
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->GetWrapAround());

  dialog->show();
  // The box was not clicked again after Escape. It stayed off while hidden, and Close now stores
  // that.
  Click(dialog->CloseButton());
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_FALSE(dialog->GetWrapAround());

  dialog->show();
  QTest::mouseClick(dialog->WrapBox(), Qt::LeftButton);  // on again
  Type("x");
  Click(dialog->FindButton());
  EXPECT_TRUE(dialog->GetWrapAround());
}

TEST_F(FindDialogTest, EnterHidesWithoutSearching) {
  QSignalSpy finds(dialog.get(), &CFindCondition::FindRequested);
  Type("attach");
  QTest::keyClick(dialog->Combo()->lineEdit(), Qt::Key_Return);
  // Enter in the text field just closes the dialog; the typed text is neither parsed nor
  // remembered.
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(finds.count(), 0);
  EXPECT_TRUE(dialog->GetWords().empty());
  EXPECT_TRUE(dialog->Combo()->History().isEmpty());
}

TEST_F(FindDialogTest, ExtractHidesWhileConnectedAndSendsTheWordsWithoutHistory) {
  // True means connected, which takes the button away.
  dialog->UpdateExtractButton(true);
  EXPECT_FALSE(dialog->ExtractButton()->isVisible());
  dialog->UpdateExtractButton(false);
  EXPECT_TRUE(dialog->ExtractButton()->isVisible());

  QSignalSpy extracts(dialog.get(), &CFindCondition::ExtractRequested);
  Click(dialog->ExtractButton());  // nothing typed
  EXPECT_EQ(told, Words{"Condition is illegal"});
  EXPECT_EQ(extracts.count(), 0);
  EXPECT_TRUE(dialog->isVisible());

  Type("LRRC|NAS");
  Click(dialog->ExtractButton());
  EXPECT_EQ(extracts.count(), 1);
  EXPECT_EQ(dialog->GetWords(), (Words{"LRRC", "NAS"}));
  // An accepted Extract closes the dialog, whereas Find leaves it open for the next search. A
  // refused Extract, as above, leaves it open too.
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(dialog->Combo()->History().isEmpty());
}

}  // namespace
}  // namespace qn
