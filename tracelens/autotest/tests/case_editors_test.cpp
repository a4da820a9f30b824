// The case editors as a user drives them: the validation messages, the list commands, the
// primitive filter, Cancel, and ids that are never handed out twice.
#include "tracelens/autotest/case_editors.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "tracelens/autotest/tests/autotest_view_test_support.h"

namespace qn {
namespace {

using autotest::CaseBook;
using autotest::CaseInfo;
using autotest::ItemCaseInfo;
using autotest::RevItem;
using autotest::RevMsgItem;
using Strings = std::vector<std::string>;

// The names mix upper and lower case on purpose of the filter test: ATTACH_REQ and attach_cnf both
// hold "atta" when case is ignored, while PatTimer holds "att" but not "atta".
const PrimitiveList kPrimitives = {{0x40101, "ATTACH_REQ"},
                                   {0x40102, "attach_cnf"},
                                   {0x40203, "DETACH_IND"},
                                   {0x40304, "PatTimer"}};

// The callbacks from Prompts() point back at prompts_. It is a fixture member and so outlives
// every dialog a test creates on its stack.
class CaseEditorsTest : public testing::AutoTestUiTest {
 protected:
  // The text goes through fromUtf8 because the arrow captions are not ASCII. A missing button
  // fails the test but is still returned as null, which Click then skips, so one wrong caption
  // does not crash the run.
  QPushButton* Button(COneTestCase& dialog, const char* group, const char* text) {
    QPushButton* button = dialog.Button(group, QString::fromUtf8(text));
    EXPECT_NE(button, nullptr) << group << " " << text;
    return button;
  }
  void Click(COneTestCase& dialog, const char* group, const char* text) {
    if (QPushButton* button = Button(dialog, group, text)) button->click();
  }
  // Reads what the list widget shows, while Replies reads the case data. Tests that change the
  // order compare both, since the two must stay in step.
  static Strings Entries(const QListWidget& list) {
    Strings entries;
    for (int i = 0; i < list.count(); ++i) entries.push_back(list.item(i)->text().toStdString());
    return entries;
  }
  static std::vector<std::string> Replies(const ItemCaseInfo& item) {
    std::vector<std::string> texts;
    for (const RevItem& reply : item.RevCmdItems) texts.push_back(reply.CmdText);
    return texts;
  }

  testing::ScriptedAutoTestPrompts prompts_;
};

// These are lookup keys for COneTestCase::Button, so their spelling has to match the dialog's
// group names exactly.
constexpr const char* kAt = "ReceiveAT";
constexpr const char* kMsg = "ReceivePrimative";

// The name is checked before the AT command, and one refusal gives one message. told is not
// cleared between the tries, so the second expectation lists both messages.
TEST_F(CaseEditorsTest, UntouchedCaseDialogRefusesOkWithItsMessage) {
  COneTestCase dialog(ItemCaseInfo{}, kPrimitives, prompts_.Prompts());
  dialog.show();
  dialog.accept();
  EXPECT_EQ(prompts_.told, Strings{"case name is empty"});
  EXPECT_TRUE(dialog.isVisible());
  dialog.CaseName()->setText("attach");
  dialog.accept();
  EXPECT_EQ(prompts_.told, (Strings{"case name is empty", "Send AT is empty"}));
  dialog.SendAt()->setText("AT+CGATT=1");
  dialog.Timeout()->setValue(2500);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Case().CaseName, "attach");
  EXPECT_EQ(dialog.Case().SendCmd, "AT+CGATT=1");
  EXPECT_EQ(dialog.Case().CaseWaitTime, 2500);
}

// Each row has a single fault, so its message shows which check fired. The primitive rows show
// that adding needs the exact name: "attach_req" differs from ATTACH_REQ only in case and is still
// refused, unlike in the filter.
TEST_F(CaseEditorsTest, ExpectedEntriesAreCheckedBeforeTheyAreAdded) {
  struct Case {
    const char* name;
    const char* group;
    int sleep;
    const char* text;  // AT command, or the combo's text
    const char* message;
  };
  const Case cases[] = {
      {"AT reply without a time-out", kAt, 0, "OK", "AT Sleep is less 1"},
      {"AT reply without text", kAt, 1000, "", "Send AT is empty"},
      {"primitive without a time-out", kMsg, 0, "ATTACH_REQ", "AT Sleep is less 1"},
      {"primitive text names none", kMsg, 1000, "attach_req", "please select message"},
      {"primitive text is part of a name", kMsg, 1000, "ATTACH", "please select message"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages pile up in the fixture, so they are cleared for each row; the dialog is new as
    // well, which keeps its lists empty at the start.
    prompts_.told.clear();
    COneTestCase dialog(ItemCaseInfo{}, kPrimitives, prompts_.Prompts());
    dialog.show();
    const bool at = std::string(c.group) == kAt;
    (at ? dialog.AtSleep() : dialog.MsgSleep())->setValue(c.sleep);
    if (at) {
      dialog.AtCommand()->setText(c.text);
    } else {
      // Sets the text without picking an entry, so the dialog has to find the primitive from the
      // text alone.
      dialog.Message()->setEditText(c.text);
    }
    Click(dialog, c.group, "add");
    EXPECT_EQ(prompts_.told, Strings{c.message});
    // Looks at the widget and at the case data, because a refused entry must reach neither of
    // them.
    EXPECT_EQ((at ? dialog.AtList() : dialog.MsgList())->count(), 0);
    EXPECT_TRUE(dialog.Case().RevCmdItems.empty());
    EXPECT_TRUE(dialog.Case().RevMsgItems.empty());
  }
}

TEST_F(CaseEditorsTest, AtRepliesAreAddedInsertedMovedAndDeleted) {
  COneTestCase dialog(ItemCaseInfo{}, kPrimitives, prompts_.Prompts());
  dialog.show();
  // Both entries take the time-out the dialog starts with, which the list later shows as 1000 ms.
  for (const char* text : {"OK", "+CGATT: 1"}) {
    dialog.AtCommand()->setText(text);
    Click(dialog, kAt, "add");
  }
  // Insert with no entry selected adds nothing.
  dialog.AtCommand()->setText("+CEREG: 1");
  // The 300 ms and the text stay in their fields after the refused insert, so the next insert uses
  // them without typing again.
  dialog.AtSleep()->setValue(300);
  Click(dialog, kAt, "insert");
  EXPECT_EQ(Replies(dialog.Case()), (Strings{"OK", "+CGATT: 1"}));
  // Insert puts the new entry before the selected one: with row 1 chosen, "+CEREG: 1" takes row 1
  // and "+CGATT: 1" moves to row 2.
  dialog.AtList()->setCurrentRow(1);
  Click(dialog, kAt, "insert");
  EXPECT_EQ(Replies(dialog.Case()), (Strings{"OK", "+CEREG: 1", "+CGATT: 1"}));
  EXPECT_EQ(Entries(*dialog.AtList()),
            (Strings{"sleep time:1000 ms OK", "sleep time:300 ms +CEREG: 1",
                     "sleep time:1000 ms +CGATT: 1"}));

  // Up on the first and down on the last do nothing; otherwise the entry moves and stays chosen.
  dialog.AtList()->setCurrentRow(0);
  Click(dialog, kAt, "↑");
  dialog.AtList()->setCurrentRow(2);
  Click(dialog, kAt, "↓");
  EXPECT_EQ(Replies(dialog.Case()), (Strings{"OK", "+CEREG: 1", "+CGATT: 1"}));
  // Row 2 is still selected after the refused move down. It swaps with row 1, and the selection
  // follows the entry to row 1, so a further click would move the same entry again.
  Click(dialog, kAt, "↑");
  EXPECT_EQ(Replies(dialog.Case()), (Strings{"OK", "+CGATT: 1", "+CEREG: 1"}));
  EXPECT_EQ(dialog.AtList()->currentRow(), 1);
  EXPECT_EQ(dialog.AtList()->item(1)->text().toStdString(), "sleep time:1000 ms +CGATT: 1");

  // Deleting asks first; No keeps the entry.
  prompts_.answers = {false, true};
  // The first click is answered No and the second Yes. The refusal keeps the selection, so the
  // second click removes "+CGATT: 1" at row 1 and leaves "OK" and "+CEREG: 1".
  Click(dialog, kAt, "delete sel");
  Click(dialog, kAt, "delete sel");
  EXPECT_EQ(prompts_.asked, (Strings{"delete item ?", "delete item ?"}));
  EXPECT_EQ(Replies(dialog.Case()), (Strings{"OK", "+CEREG: 1"}));
  prompts_.answers = {true};
  Click(dialog, kAt, "delete all");
  EXPECT_EQ(prompts_.asked.back(), "delete all ?");
  EXPECT_TRUE(dialog.Case().RevCmdItems.empty());
  EXPECT_EQ(dialog.AtList()->count(), 0);
}

// The id comes from the list given to the dialog and is stored next to the name: typing DETACH_IND
// stores 0x40203. The first add uses the untouched fields, hence ATTACH_REQ with 1000 ms.
TEST_F(CaseEditorsTest, PrimitivesAreChosenByNameAndKeepTheirIds) {
  COneTestCase dialog(ItemCaseInfo{}, kPrimitives, prompts_.Prompts());
  dialog.show();
  EXPECT_EQ(dialog.Message()->currentText(), "ATTACH_REQ");  // the first name at start
  Click(dialog, kMsg, "add");
  dialog.Message()->setEditText("DETACH_IND");
  dialog.MsgSleep()->setValue(5000);
  Click(dialog, kMsg, "add");
  ASSERT_EQ(dialog.Case().RevMsgItems.size(), 2u);
  EXPECT_EQ(dialog.Case().RevMsgItems[0], (RevMsgItem{0x40101, "ATTACH_REQ", 1000}));
  EXPECT_EQ(dialog.Case().RevMsgItems[1], (RevMsgItem{0x40203, "DETACH_IND", 5000}));
  EXPECT_EQ(Entries(*dialog.MsgList()),
            (Strings{"sleep time:1000 ms ATTACH_REQ", "sleep time:5000 ms DETACH_IND"}));
  dialog.MsgList()->setCurrentRow(1);
  Click(dialog, kMsg, "↑");
  EXPECT_EQ(dialog.Case().RevMsgItems[0].MsgName, "DETACH_IND");
  EXPECT_TRUE(prompts_.told.empty());
}

TEST_F(CaseEditorsTest, TypingFiltersPrimitiveNamesIgnoringCase) {
  COneTestCase dialog(ItemCaseInfo{}, kPrimitives, prompts_.Prompts());
  dialog.show();
  QLineEdit* edit = dialog.Message()->lineEdit();
  // The edit starts with the first name in it, so it is emptied before the keys are sent;
  // otherwise the filter text would be a mix of both.
  edit->clear();
  QTest::keyClicks(edit, "aTTa");
  QStringList names;
  for (int i = 0; i < dialog.Message()->count(); ++i) names << dialog.Message()->itemText(i);
  EXPECT_EQ(names, (QStringList{"ATTACH_REQ", "attach_cnf"}));  // names keep their case
  // Refilling an editable combo box can put its first entry into the edit. The typed text and the
  // cursor behind its fourth letter must survive that, or the next key would land in the wrong
  // text.
  EXPECT_EQ(dialog.Message()->currentText(), "aTTa");
  EXPECT_EQ(edit->cursorPosition(), 4);
  dialog.Message()->hidePopup();
}

TEST_F(CaseEditorsTest, CancelDropsEveryEditOfTheCase) {
  ItemCaseInfo item;
  item.CaseId = 4;
  item.CaseName = "keep";
  item.SendCmd = "AT";
  item.RevCmdItems = {{"OK", 1000}};
  CaseInfo top;
  top.casesInfo = {item};
  CaseBook book;
  book.caseInfos = {top};
  CEditorTopCase editor(book, top, false, kPrimitives, prompts_.Prompts());
  editor.show();
  // ModifySelected works on the selected row, so the row has to be chosen before the call.
  editor.Cases()->selectRow(0);
  // The runner takes the place of the modal loop: it drives the dialog and returns true only if it
  // was accepted. Without it ModifySelected would wait for a user.
  editor.SetCaseDialogRunner([&](COneTestCase& dialog) {
    dialog.show();
    for (const char* text : {"A", "B", "C"}) {
      dialog.AtCommand()->setText(text);
      Click(dialog, kAt, "add");
    }
    dialog.CaseName()->setText("changed");
    dialog.reject();
    return dialog.result() == QDialog::Accepted;
  });
  editor.ModifySelected();
  // The dialog's reply list grew from one entry to four and its name changed, yet the editor still
  // holds the first item. The dialog therefore has to work on its own copy until OK.
  EXPECT_EQ(editor.TopCase().casesInfo, std::vector<ItemCaseInfo>{item});
}

// OK without an edit gives back what the file held: a name longer than a line edit's default
// limit (32767 characters) and a negative wait (it runs as none) are kept whole.
TEST_F(CaseEditorsTest, OkWithoutAnEditKeepsLongTextsAndNegativeWaits) {
  const std::string long_text(40000, 'n');
  const ItemCaseInfo item{
      .CaseId = 4, .CaseName = long_text, .SendCmd = "AT" + long_text, .CaseWaitTime = -100};
  const CaseInfo top{.caseInfoName = long_text, .caseInfoWait = -1, .casesInfo = {item}};
  CaseBook book{.caseInfos = {top}};
  CEditorTopCase editor(book, top, false, kPrimitives, prompts_.Prompts());
  editor.show();
  editor.Cases()->selectRow(0);  // the case dialog opens on it and is left with OK
  // Nothing is edited before OK, so any loss comes from loading the values into widgets: a default
  // line edit would cut 40000 characters to 32767, and a spin box starting at 0 would turn -100
  // into 0.
  editor.SetCaseDialogRunner([](COneTestCase& dialog) {
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  });
  editor.ModifySelected();
  editor.accept();
  ASSERT_EQ(editor.result(), QDialog::Accepted);
  // Compares the whole top case, which covers the long name, the wait of -1 and the case edited
  // through the nested dialog.
  EXPECT_EQ(editor.TopCase(), top);
  EXPECT_TRUE(prompts_.told.empty());
}

TEST_F(CaseEditorsTest, UntouchedTopCaseEditorRefusesSaveAndAsksForASelection) {
  CaseBook book;
  CEditorTopCase editor(book, CaseInfo{}, true, kPrimitives, prompts_.Prompts());
  editor.show();
  EXPECT_EQ(editor.windowTitle(), "Case Editor");
  // The editor shows 1000 although the CaseInfo passed in was left at its defaults. The value is
  // stored on OK without being touched, as the last expectation shows.
  EXPECT_EQ(editor.Delay()->value(), 1000);
  editor.accept();
  // No row can be selected in an empty list, so this gives a message and opens no case dialog.
  editor.ModifySelected();
  EXPECT_EQ(prompts_.told, (Strings{"case name is empty", "please select case"}));
  EXPECT_TRUE(editor.isVisible());
  editor.CaseName()->setText("attach");
  editor.accept();
  EXPECT_EQ(editor.result(), QDialog::Accepted);
  EXPECT_EQ(editor.TopCase().caseInfoName, "attach");
  EXPECT_EQ(editor.TopCase().caseInfoWait, 1000);
}

// Case ids are unique over all top cases and never handed out again, also after the case with
// the largest id was deleted (results stored under it must not come to belong to another).
TEST_F(CaseEditorsTest, NewCasesNeverReuseAnId) {
  CaseBook book;
  CaseInfo other;
  other.casesInfo.resize(1);
  other.casesInfo[0].CaseId = 5;
  book.caseInfos = {other};
  // The highest id given out is kept in the book and not in one top case, so the editor of a new
  // top case starts at 6 and not at 1.
  book.lastCaseId = 5;
  CEditorTopCase editor(book, CaseInfo{}, true, kPrimitives, prompts_.Prompts());
  std::vector<int> ids;
  editor.SetCaseDialogRunner([&](COneTestCase& dialog) {
    // The id is read before OK, which shows that a case has its number as soon as its dialog
    // opens.
    ids.push_back(dialog.Case().CaseId);
    dialog.CaseName()->setText("c");
    dialog.SendAt()->setText("AT");
    dialog.accept();
    return dialog.result() == QDialog::Accepted;
  });
  editor.AddCase();
  editor.AddCase();
  EXPECT_EQ(ids, (std::vector<int>{6, 7}));
  // Delete the newest case (the largest id), then add: 7 stays taken.
  editor.Cases()->selectRow(1);
  prompts_.answers = {true};
  editor.DeleteSelected();
  ASSERT_EQ(editor.TopCase().casesInfo.size(), 1u);
  // The ids still in use are 5 and 6, so taking the largest one plus one would give 7 a second
  // time. Getting 8 shows that the mark counts deleted cases too.
  editor.AddCase();
  EXPECT_EQ(ids.back(), 8);
  EXPECT_EQ(editor.Cases()->rowCount(), 2);
  // The first column shows the place in the list counted from 1, not the CaseId, which is 8 for
  // this row.
  EXPECT_EQ(editor.Cases()->item(1, 0)->text(), "2");
}

}  // namespace
}  // namespace qn
