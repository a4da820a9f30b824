// The main view's tab rules and its panes.
#include "tracelens/shell/main_view.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <chrono>
#include <thread>

#include "platform/tests/test_support.h"
#include "tracelens/autotest/autotest_panel.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/msgviews/air_dlg.h"
#include "tracelens/msgviews/auto_parse_struct_view.h"
#include "tracelens/msgviews/message_dlg.h"
#include "tracelens/ui/details/hex_view.h"
#include "tracelens/ui/details/log_tab.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/shell/tests/shell_test_support.h"
#include "tracelens/ui/tools/at_console.h"

namespace qn {
namespace {

using Captions = std::vector<std::string>;

// Drives a real TracelensView inside a shown frame and checks which tabs open, close and stay, and
// which pane receives a dispatched record. Each test gets a fresh dispatcher, frame and view, so
// captions and message numbers start over with "Log Item View" alone. Tests act through the view's
// own methods or the tab widget, then compare the ordered caption list, the selected caption or a
// pane's contents. Records enter through the view's DispatchTraceRecord. Some results need a turn
// of the event loop or a wait for another thread before they can be read.
class MainViewTest : public ::testing::Test {
 protected:
  // Widgets can't be built without a QApplication, so it has to exist before the first fixture
  // constructs frame_.
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  void SetUp() override {
    // The frame takes ownership through setCentralWidget, so nothing here deletes view_.
    view_ = new TracelensView(frame_, dispatcher_);
    frame_.setCentralWidget(view_);
    // isVisible() is true only when the ancestors are shown as well; without this call the pane
    // visibility checks would fail.
    frame_.show();
  }
  // Returns the first match, or -1 when no tab has the caption. Captions can repeat: with two
  // "Message_2" tabs it finds the left one.
  int IndexOf(const std::string& caption) const {
    const Captions captions = view_->TabCaptions();
    const auto it = std::find(captions.begin(), captions.end(), caption);
    return it == captions.end() ? -1 : static_cast<int>(it - captions.begin());
  }
  std::string Selected() const {
    return view_->Tabs()->tabText(view_->Tabs()->currentIndex()).toStdString();
  }

  // Declared before frame_ and so destroyed after it: the view dies with the frame while the
  // dispatcher it was given still exists.
  RecordDispatcher dispatcher_;
  QMainWindow frame_;
  TracelensView* view_ = nullptr;
};

TEST_F(MainViewTest, LogItemViewIsNeverClosed) {
  // An empty argument gives the tab a numbered "Filter Table" caption; a non-empty one becomes the
  // caption itself.
  view_->OpenFilterTab("");
  view_->Tabs()->setCurrentIndex(0);
  view_->CloseTab(0);
  view_->CloseOtherTabs();  // from "Log Item View": every other tab goes, it stays
  EXPECT_EQ(view_->TabCaptions(), Captions{"Log Item View"});
  // The same request again, now with no other tab left to fall back on.
  view_->CloseTab(0);
  EXPECT_EQ(view_->TabCaptions(), Captions{"Log Item View"});
}

TEST_F(MainViewTest, LogItemViewShowsTheStructureViewAboveItsLinkedHexView) {
  LogTab* tab = view_->MainLogTab();
  CAutoParseStructView* structure = view_->MainStructView();
  ASSERT_NE(structure, nullptr);
  EXPECT_EQ(tab->InnerSplitter()->widget(0), structure);
  EXPECT_EQ(tab->InnerSplitter()->widget(1), tab->Hex());
  EXPECT_EQ(structure->GetLinkedView(), static_cast<IHexView*>(tab->Hex()));
  EXPECT_TRUE(structure->isVisible());
  // Shutdown takes the structure view away, so the accessor has to be asked again; the pointers
  // fetched above are not used after this.
  view_->Shutdown();
  EXPECT_EQ(view_->MainStructView(), nullptr);
}

// "Primitive Message" of a list opens a message window over that list's table; a double click
// on one of its rows brings the list's tab back to the front.
TEST_F(MainViewTest, PrimitiveMessageOpensAWindowOverTheListsTable) {
  ::qn::testing::TempDir dir;
  {
    // This is the shared log store, reached by reference, so the test must release it itself at
    // the end.
    CppSQLite3DB& db = *GetLogDb();
    ASSERT_TRUE(db.Open(dir.Dir() + "store.qnl", true));
    ASSERT_EQ(db.ExecDML(std::string(schema::kCreateTracelens)), 0);
    // Rows 1 and 3 carry TRaceId 4 and belong in the message window; row 2, with TRaceId 1, must
    // be left out. That is why two loaded rows are expected below.
    ASSERT_GT(db.ExecDML("insert into Tracelens(IndexId, TRaceId, Content) values(1, 4, 'ST_A');"
                         "insert into Tracelens(IndexId, TRaceId, Content) values(2, 1, 'log');"
                         "insert into Tracelens(IndexId, TRaceId, Content) values(3, 4, 'ST_B');"),
              0);
  }
  ASSERT_TRUE(view_->ShowOpenedStore());
  emit view_->MainList()->PrimitiveMessagesRequested();
  ASSERT_EQ(Selected(), "Message_1");
  auto* window = qobject_cast<MessageDlg*>(view_->Tabs()->currentWidget());
  ASSERT_NE(window, nullptr);
  MessageListView* list = window->ListView();
  // Rows arrive while the event loop runs, so the test serves events for up to 10 seconds instead
  // of reading the count at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->LoadedRowCount() == 2; }, 10000));
  QTableView* table = list->Table();
  EXPECT_EQ(table->model()->index(1, 2).data().toString(), "ST_B");
  // Row 1 of the window is the record with IndexId 3, since IndexId 2 was skipped. The main list
  // must therefore locate 3, not the row number.
  emit table->doubleClicked(table->model()->index(1, 0));
  EXPECT_EQ(Selected(), "Log Item View");
  EXPECT_EQ(view_->MainList()->Model()->LocatedIndexId(), 3);
  // The view is shut down before the store it has been reading is released.
  view_->Shutdown();
  ReleaseLogDb();
}

// Starts from five tabs with "Message_1" at index 2. Closing the filter tab on its left moves it
// to index 1, so the selection is checked by caption and not by index.
TEST_F(MainViewTest, CloseOthersKeepsSelectedAndLogItemView) {
  view_->OpenFilterTab("");
  view_->OpenMessageWindow();
  view_->ShowMeasureView();
  view_->OpenFilterTab("my rows");
  view_->Tabs()->setCurrentIndex(IndexOf("Message_1"));
  view_->CloseOtherTabs();
  EXPECT_EQ(view_->TabCaptions(), (Captions{"Log Item View", "Message_1"}));
  EXPECT_EQ(Selected(), "Message_1");
}

// The number follows from how many message windows are open, not from a running counter: two are
// opened, one is closed, one remains, and the next is again 1 + 1 = 2. A caption is therefore no
// unique key for a tab.
TEST_F(MainViewTest, MessageWindowNumbersRepeatAfterClosing) {
  view_->OpenMessageWindow();
  view_->OpenMessageWindow();
  view_->CloseTab(IndexOf("Message_1"));
  view_->OpenMessageWindow();
  EXPECT_EQ(view_->TabCaptions(), (Captions{"Log Item View", "Message_2", "Message_2"}));
}

// Two tabs, "Log Item View" and "Message_1", stand before the new one, which gives the 2, although
// it is the first filter tab.
TEST_F(MainViewTest, FilterTabCaptionCountsTabsBeforeIt) {
  view_->OpenMessageWindow();
  view_->OpenFilterTab("");
  EXPECT_EQ(view_->TabCaptions().back(), "Filter Table 2");
}

TEST_F(MainViewTest, OpenViewsAreNotOpenedTwiceNorSelected) {
  view_->ShowMeasureView();
  view_->ShowAutoTestPanel();
  // Moves the selection away from both views, so a repeated Show call that selected its tab would
  // be noticed.
  view_->Tabs()->setCurrentIndex(0);
  view_->ShowMeasureView();
  view_->ShowAutoTestPanel();
  EXPECT_EQ(view_->TabCaptions(), (Captions{"Log Item View", "Measure View", "AutoTest View"}));
  EXPECT_EQ(Selected(), "Log Item View");
}

TEST_F(MainViewTest, LayerTabsOpenOnce) {
  view_->OpenLayerTab(0);
  view_->OpenLayerTab(1);
  // Layer 0 is already open, so this adds nothing; the later "M3 Log" still lands directly after
  // "Phy Log".
  view_->OpenLayerTab(0);
  view_->OpenLayerTab(2);
  EXPECT_EQ(view_->TabCaptions(), (Captions{"Log Item View", "PS Log", "Phy Log", "M3 Log"}));
}

TEST_F(MainViewTest, NewStoreClosesFilterTabsOnly) {
  view_->OpenFilterTab("");
  view_->OpenLayerTab(0);
  view_->OpenFilterTab("custom rows");
  view_->OpenMessageWindow();
  // The tab with a generated caption and the layer tab "PS Log" go. The filter tab that was given
  // its own caption stays, and so does the message window.
  view_->ResetForNewStore();
  EXPECT_EQ(view_->TabCaptions(), (Captions{"Log Item View", "custom rows", "Message_1"}));
}

// The pane shows beside "Log Item View" and filter tabs, and hides beside message windows and the
// AutoTest view. Newly opened tabs become current, so opening one is enough to switch the pane.
TEST_F(MainViewTest, AirPaneFollowsTheSelectedTab) {
  ASSERT_NE(view_->AirPane(), nullptr);
  EXPECT_TRUE(view_->AirPane()->isVisible());
  view_->OpenMessageWindow();
  EXPECT_FALSE(view_->AirPane()->isVisible());
  view_->OpenFilterTab("");
  EXPECT_TRUE(view_->AirPane()->isVisible());
  view_->ShowAutoTestPanel();
  EXPECT_FALSE(view_->AirPane()->isVisible());
  view_->Tabs()->setCurrentIndex(0);
  EXPECT_TRUE(view_->AirPane()->isVisible());
  view_->Tabs()->setCurrentIndex(IndexOf("Message_1"));
  EXPECT_FALSE(view_->AirPane()->isVisible());
  view_->CloseTab(IndexOf("Message_1"));  // the tab selected next, "Filter Table 2", decides
  EXPECT_EQ(Selected(), "Filter Table 2");
  EXPECT_TRUE(view_->AirPane()->isVisible());
}

TEST_F(MainViewTest, AutoTestGetsPrimitivesOnlyWhileOpen) {
  const std::vector<std::uint8_t> record = {1, 2, 3};
  // The low four bits hold the class: 0x74 is class 4, a primitive, but no panel is open yet, so
  // it must not be counted later.
  view_->DispatchTraceRecord(0x74, record);
  view_->ShowAutoTestPanel();
  CAutoTestPanel* panel = view_->AutoTestPanel();
  view_->DispatchTraceRecord(0x84, record);
  view_->DispatchTraceRecord(0x85, record);  // class 5: not a primitive
  // Read without running events, so the count has to be up to date when the dispatch returns. Of
  // the three records so far only 0x84 qualifies.
  EXPECT_EQ(panel->PrimitiveRecords(), 1u);
  view_->CloseTab(IndexOf("AutoTest View"));
  EXPECT_EQ(view_->AutoTestPanel(), nullptr);
  view_->DispatchTraceRecord(0x94, record);  // no panel: nobody gets it, nothing breaks
  // Runs whatever is still queued after the panel has gone.
  QCoreApplication::processEvents();
}

TEST_F(MainViewTest, AirMessagesAndAtTextReachTheirPanes) {
  // A NAS air message (kind 1, uplink): 40 bytes of headers and payload fields, no message.
  std::vector<std::uint8_t> record(40, 0);
  record[0] = 7;        // IndexId
  // Length leaves out the first 16 bytes: 40 - 16 = 24.
  record[4] = 40 - 16;  // Length
  record[32] = 1;
  // An AT reply: 32-byte head, TextLen 2, AtFlags 0, "OK".
  std::vector<std::uint8_t> at_reply(32, 0);
  at_reply.insert(at_reply.end(), {2, 0, 0, 0, 'O', 'K'});
  view_->DispatchTraceRecord(0x500015, record);
  view_->DispatchTraceRecord((150u << 4) | 7, at_reply);  // AT console hidden: not logged
  // Events run before the console is checked, so an empty log below means the text was dropped and
  // not merely still waiting.
  QCoreApplication::processEvents();
  // Polls for up to 500 x 10 ms = 5 seconds. The loop serves no events, so the row has to be added
  // by another thread.
  for (int i = 0; i < 500 && view_->AirWindow()->Queue().RowCount() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(view_->AirWindow()->Queue().RowCount(), 1u);
  EXPECT_EQ(view_->AirWindow()->Queue().IndexIdAt(0), 7);
  EXPECT_EQ(view_->AirWindow()->Queue().Text(0, 3), "UL");
  EXPECT_FALSE(view_->AtConsole()->isVisible());
  EXPECT_TRUE(view_->AtConsole()->LogText().isEmpty());
  view_->ShowAtConsole();
  // The same reply under TraceId 101 is logged now that the console is visible.
  view_->DispatchTraceRecord((101u << 4) | 7, at_reply);
  QCoreApplication::processEvents();
  EXPECT_TRUE(view_->AtConsole()->LogText().endsWith(" OK\r\n"));
}

// The view object outlives its Shutdown and must still accept records. The two dispatches cover
// both routes: an air message word, and 0x44, a class 4 word that would have gone to the AutoTest
// panel.
TEST_F(MainViewTest, ShutdownLeavesNoSubscriber) {
  view_->ShowAutoTestPanel();
  view_->Shutdown();
  EXPECT_EQ(dispatcher_.SubscriptionCount(), 0u);
  EXPECT_EQ(view_->Tabs()->count(), 0);
  const std::vector<std::uint8_t> record = {9};
  view_->DispatchTraceRecord(0x500015, record);  // nobody left: nothing is called
  view_->DispatchTraceRecord(0x44, record);
}

}  // namespace
}  // namespace qn
