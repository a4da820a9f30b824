/*
 * Drives a log list over a store of 500 rows through its keys and dialogs: find, go to line,
 * advanced extract and bookmarks. The hookup ties these dialogs to one list; its messages go to
 * `told`, unless a test asks for real message boxes. A search goes on after the key or click that
 * started it, so tests read the position through CurrentRow, which waits for the end. A modal
 * dialog blocks the call that opens it, so the user's part is put on a timer first and runs inside
 * the dialog's own event loop.
 */
#include "tracelens/ui/loglist/list_dialog_hookup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "tracelens/shell/tests/shell_test_support.h"
#include "tracelens/ui/loglist/bookmark_dialog.h"
#include "tracelens/ui/loglist/extract_advance_dialog.h"
#include "tracelens/ui/loglist/find_dialog.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/ui/loglist/number_dialogs.h"
#include "tracelens/ui/loglist/tests/loglist_fixture.h"

namespace qn {
namespace {

using test::LogListStore;
using Texts = std::vector<std::string>;

class ListDialogHookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store.AddRows(1, 500);  // "row 1".."row 500"
    // ShowTable returns an error text; empty means that the table is shown.
    ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");
    view.resize(600, 300);
    view.show();
    hookup = ListDialogsOf(view);
    ASSERT_NE(hookup, nullptr);
    hookup->SetPrompt(
        [this](QWidget*, const QString& text) { told.push_back(text.toStdString()); });
    // Read through a callback, so a test that flips `connected` later needs no further call.
    hookup->SetConnectedFlag([this] { return connected; });
    // Levels come first, then sources. The second item of each, INFO = 3 and NAS = 9, is what the
    // advanced extract test ticks.
    hookup->SetExtractNames([] {
      return ListDialogHookup::ExtractNames{{{0, "ERROR"}, {3, "INFO"}}, {{2, "LRRC"}, {9, "NAS"}}};
    });
  }
  void TypeFind(const QString& text) {
    QLineEdit* edit = hookup->FindDialog()->Combo()->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  // The current row once the search the last key or button started has ended.
  int CurrentRow() {
    // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that returns
    // void. Rows count from 0, so "row 49" is at 48.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.Finding(); }, 30000));
    return view.Table()->currentIndex().row();
  }

  // Members are built in the order of their declaration and before SetUp runs, so creating the
  // application in SetUp would come too late for the view.
  struct Application {
    Application() { testing::EnsureApplication(); }
  } application;  // before the view
  // Declared before the view, so the store outlives the list that reads from it.
  LogListStore store;
  LogListView view;
  ListDialogHookup* hookup = nullptr;
  bool connected = false;
  Texts told;
};

TEST_F(ListDialogHookupTest, OneHookupPerList) {
  // Attaching again returns the existing hookup. It is a child of the list, so it is deleted
  // together with it.
  EXPECT_EQ(AttachListDialogs(view), hookup);
  EXPECT_EQ(view.findChildren<ListDialogHookup*>().size(), 1);
}

TEST_F(ListDialogHookupTest, KeysDoNothingOnAnEmptyList) {
  LogListView empty;
  // No table was ever shown in this list, yet it already has its hookup.
  ListDialogHookup* keys = ListDialogsOf(empty);
  keys->SetPrompt([this](QWidget*, const QString& text) { told.push_back(text.toStdString()); });
  QTest::keyClick(empty.Table(), Qt::Key_F3);
  QTest::keyClick(empty.Table(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(keys->FindDialog()->isVisible());
}

TEST_F(ListDialogHookupTest, CtrlFShowsTheFindDialogWithExtractOnlyWhileDisconnected) {
  CFindCondition* find = hookup->FindDialog();
  EXPECT_FALSE(find->isVisible());
  connected = true;
  QTest::keyClick(view.Table(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(find->isVisible());
  EXPECT_FALSE(find->ExtractButton()->isVisible());
  // Hidden again so that the second Ctrl+F has to show it. The flag is asked at each opening, not
  // once at setup.
  find->hide();
  connected = false;
  QTest::keyClick(view.Table(), Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(find->ExtractButton()->isVisible());
}

TEST_F(ListDialogHookupTest, FindButtonThenF3AndF4WalkTheMatchesAndTellNoItemAtTheEnd) {
  hookup->ShowFindDialog();
  CFindCondition* find = hookup->FindDialog();
  TypeFind("row 49");                                  // rows 49, 490..499
  QTest::mouseClick(find->WrapBox(), Qt::LeftButton);  // wrap off
  // Find also stores the wrap box, so the click above takes effect with this search.
  QTest::mouseClick(find->FindButton(), Qt::LeftButton);
  EXPECT_EQ(CurrentRow(), 48);
  QTest::keyClick(view.Table(), Qt::Key_F3);
  EXPECT_EQ(CurrentRow(), 489);
  // F4 searches upwards, F3 downwards; both reuse the words of the last Find.
  QTest::keyClick(view.Table(), Qt::Key_F4);
  EXPECT_EQ(CurrentRow(), 48);
  EXPECT_TRUE(told.empty());
  QTest::keyClick(view.Table(), Qt::Key_F4);  // nothing above without wrap-around
  EXPECT_EQ(CurrentRow(), 48);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }));  // told from the event loop
  EXPECT_EQ(told, Texts{"No item"});

  QTest::mouseClick(find->WrapBox(), Qt::LeftButton);  // wrap on, stored by the next Find
  QTest::mouseClick(find->UpBox(), Qt::LeftButton);
  // From row 48 there is no match above, so the upward search wraps to the end and meets "row 499"
  // at 498 first. Wrapping counts as a find, so `told` keeps its single message.
  QTest::mouseClick(find->FindButton(), Qt::LeftButton);
  EXPECT_EQ(CurrentRow(), 498);
  EXPECT_EQ(told.size(), 1u);
}

// The user presses F3 again and again while "No item" is up: the box is on screen with its text,
// it stays the only one, and once it is closed the find dialog and the list search again.
TEST_F(ListDialogHookupTest, FindsAskedWhileNoItemIsUpOpenNoSecondBox) {
  hookup->SetPrompt(MessageBoxPrompt());
  struct Shown {
    std::string text;
    bool visible;
    int boxes;  // message boxes in existence meanwhile
  };
  std::vector<Shown> shown;
  int ticks = 0;
  // Posted, not sent, so the key is handled later from the event loop, which may be the one the
  // message box runs. Qt deletes the posted event.
  const auto f3 = [this] {
    QCoreApplication::postEvent(view.Table(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier));
  };
  QTimer user;
  // Plays the user. The timer keeps firing while the box is open, because the modal box runs an
  // event loop of its own.
  QObject::connect(&user, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // The mark on the box makes one entry per box. A second box would come without the mark and
    // add a second entry to `shown`.
    if (!box->property("seen").toBool()) {
      box->setProperty("seen", true);
      ticks = 0;
      // The top-level widgets include hidden ones, so a box that exists without being visible is
      // counted too.
      const QWidgetList windows = QApplication::topLevelWidgets();
      const auto boxes = std::count_if(windows.begin(), windows.end(), [](QWidget* window) {
        return qobject_cast<QMessageBox*>(window) != nullptr;
      });
      shown.push_back({box->text().toStdString(), box->isVisible(), static_cast<int>(boxes)});
      // More keys for the first box alone; pressing them again for each new box could go on
      // without end.
      if (shown.size() == 1)
        for (int i = 0; i < 3; ++i) f3();
      return;
    }
    // The box is closed at the sixth tick without a running search, about 30 ms at 5 ms a tick.
    // That gives the queued keys time to open a second box if they could. Ticks during a search
    // are not counted.
    if (!view.Finding() && ++ticks > 5) {
      ticks = 0;
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    }
  });
  user.start(5);

  hookup->ShowFindDialog();
  CFindCondition* find = hookup->FindDialog();
  TypeFind("no such row");
  for (int i = 0; i < 3; ++i) f3();  // queued before the first search has even started
  QTest::mouseClick(find->FindButton(), Qt::LeftButton);
  // The wait ends when a box has been seen, no search runs and the box is closed; any one of these
  // alone could hold too early.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !shown.empty() && !view.Finding() && !QApplication::activeModalWidget(); }));
  QTest::qWait(50);  // the keys left over find nothing and tell nothing more
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "No item");
  EXPECT_TRUE(shown[0].visible);
  EXPECT_EQ(shown[0].boxes, 1);

  user.stop();
  // The failed searches must leave the list usable: "row 7" is at 6, and the next row holding
  // these letters is "row 70" at 69.
  TypeFind("row 7");
  QTest::mouseClick(find->FindButton(), Qt::LeftButton);
  EXPECT_EQ(CurrentRow(), 6);
  QTest::keyClick(view.Table(), Qt::Key_F3);
  EXPECT_EQ(CurrentRow(), 69);
  EXPECT_EQ(view.Table()->currentIndex().siblingAtColumn(0).data().toString(), "70");
}

// The window closes while "No item" is up (the program quits): the box goes with the list.
TEST_F(ListDialogHookupTest, AListClosedUnderNoItemTakesTheBoxAlong) {
  // On the heap, so that the timer can delete it while its message box is still open.
  auto* list = new LogListView;
  ASSERT_EQ(list->ShowTable(store.db, ListTable::Main()), "");
  list->show();
  ListDialogHookup* dialogs = ListDialogsOf(*list);
  dialogs->SetPrompt(MessageBoxPrompt());
  std::string text;
  QTimer quit;
  QObject::connect(&quit, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The timer goes on firing after the deletion; the null pointer stops a second delete and is
    // also what the wait below looks for.
    if (!box || !list) return;
    // Copied before the delete, since the box is destroyed along with the list.
    text = box->text().toStdString();
    delete list;
    list = nullptr;
  });
  quit.start(5);
  dialogs->ShowFindDialog();
  dialogs->FindDialog()->Combo()->lineEdit()->setText("no such row");
  QTest::mouseClick(dialogs->FindDialog()->FindButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list == nullptr; }));
  EXPECT_EQ(text, "No item");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // No active modal widget would also be true of a box that is merely hidden; this makes sure that
  // none exists.
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_EQ(qobject_cast<QMessageBox*>(window), nullptr);
}

TEST_F(ListDialogHookupTest, ExtractAsksTheHostForATabOfTheFindWords) {
  std::vector<FilterTabRequest> requested;
  // The list just asks for a tab and the host opens it. Here no host is connected, so the request
  // is recorded and no tab appears.
  QObject::connect(&view, &LogListView::FilterTabRequested,
                   [&](const FilterTabRequest& request) { requested.push_back(request); });
  QTest::keyClick(view.Table(), Qt::Key_F, Qt::ControlModifier);
  TypeFind("attach|row 7");
  QTest::mouseClick(hookup->FindDialog()->ExtractButton(), Qt::LeftButton);
  ASSERT_EQ(requested.size(), 1u);
  EXPECT_EQ(requested[0].source.name, "Tracelens");
  EXPECT_EQ(requested[0].spec.words, (std::vector<std::string>{"attach", "row 7"}));
}

TEST_F(ListDialogHookupTest, GotoLineAsksWithinTheRowCountAndLandsOnTheLine) {
  // Queued before GotoLine, which does not return until the dialog closes. An ASSERT inside the
  // lambda leaves just the lambda, not the test.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<CGotoLine*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Highest(), 500);
    QLineEdit* edit = dialog->Edit();
    edit->selectAll();
    QTest::keyClicks(edit, "501");  // one past the last line
    // 501 is refused with a message and the dialog stays open, so the second number goes into the
    // same dialog.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, "500");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
  });
  hookup->GotoLine();
  EXPECT_EQ(told, Texts{"the line number is out of range"});
  EXPECT_EQ(CurrentRow(), 499);
  EXPECT_EQ(view.Table()->currentIndex().siblingAtColumn(0).data().toString(), "500");
  EXPECT_FALSE(view.Following());

  // Ctrl+G opens it too (posted, so it runs once the key is handled); Close leaves the list.
  QTest::keyClick(view.Table(), Qt::Key_G, Qt::ControlModifier);
  // The key has merely queued the opening. The wait below runs the event loop, in which the dialog
  // opens and this timer then closes it.
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<CGotoLine*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
  });
  QTest::qWait(20);
  EXPECT_EQ(CurrentRow(), 499);
}

// Extract with ticks asks the host for one tab of those values; Extract with nothing ticked and
// Cancel ask for none.
TEST_F(ListDialogHookupTest, AdvancedExtractRequestsATabOfTheTicksOnly) {
  std::vector<FilterTabRequest> requested;
  QObject::connect(&view, &LogListView::FilterTabRequested,
                   [&](const FilterTabRequest& request) { requested.push_back(request); });
  const auto run = [this](const std::function<void(CExtrAdv&)>& user) {
    // `user` is captured by value because the timer calls it later, from inside AdvancedExtract.
    QTimer::singleShot(0, [user] {
      auto* dialog = qobject_cast<CExtrAdv*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      user(*dialog);
    });
    hookup->AdvancedExtract();
  };
  run([](CExtrAdv& dialog) {
    dialog.Levels()->item(1)->setCheckState(Qt::Checked);   // INFO = 3
    dialog.Sources()->item(1)->setCheckState(Qt::Checked);  // NAS = 9
    QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton);
  });
  run([](CExtrAdv& dialog) { QTest::mouseClick(dialog.ExtractButton(), Qt::LeftButton); });
  run([](CExtrAdv& dialog) {
    dialog.Types()->item(0)->setCheckState(Qt::Checked);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
  });
  // Three runs, one request. Groups without a tick stay empty in it, as the record classes show.
  ASSERT_EQ(requested.size(), 1u);
  EXPECT_EQ(requested[0].source.name, "Tracelens");
  EXPECT_EQ(requested[0].spec.levels, std::vector<int>{3});
  EXPECT_EQ(requested[0].spec.sources, std::vector<int>{9});
  EXPECT_TRUE(requested[0].spec.record_classes.empty());
  EXPECT_TRUE(requested[0].detail_panes);
}

TEST_F(ListDialogHookupTest, TheBookmarkDialogShowsAndEditsTheListsBookmarks) {
  // Added last row first, yet the dialog lists "row 5" before "row 500": the order is that of the
  // row ids, not of adding.
  view.BookmarkRow(499);  // the last row
  view.BookmarkRow(4);
  hookup->ShowBookmarks();
  CBookMarkDlg* dialog = hookup->BookmarkDialog();
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(dialog->Table()->rowCount(), 2);
  EXPECT_EQ(dialog->Table()->item(0, 1)->text(), "row 5");
  EXPECT_EQ(dialog->Table()->item(1, 1)->text(), "row 500");
  dialog->Table()->selectRow(1);
  // Location moves the list itself to the bookmarked row while the dialog stays open.
  QTest::mouseClick(dialog->LocationButton(), Qt::LeftButton);
  EXPECT_EQ(CurrentRow(), 499);

  dialog->Table()->selectRow(0);
  QTest::mouseClick(dialog->RemoveSelButton(), Qt::LeftButton);
  // The map is keyed by the row's id, 500, not by its position 499.
  EXPECT_EQ(view.Bookmarks(), (BookmarkMap{{500, "row 500"}}));

  // Showing a table drops the bookmarks, even for the same store, and the open dialog must empty
  // with them.
  ASSERT_EQ(view.ShowTable(store.db, ListTable::Main()), "");  // shown again: a new store
  EXPECT_TRUE(view.Bookmarks().empty());
  EXPECT_EQ(dialog->Table()->rowCount(), 0);
}

}  // namespace
}  // namespace qn
