// The main view's tab rules and its panes.
#include "tracelens/ui/shell/main_view.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QMainWindow>
#include <QTabWidget>

#include "tracelens/autotest/autotest_panel.h"
#include "tracelens/ui/shell/record_pane.h"
#include "tracelens/ui/shell/tests/shell_test_support.h"
#include "tracelens/ui/tools/at_console.h"

namespace qn {
namespace {

using Captions = std::vector<std::string>;

// Each test gets a fresh dispatcher, frame and view. The frame owns the view once it is the
// central widget, so view_ is a plain pointer that is not deleted here.
class MainViewTest : public ::testing::Test {
 protected:
  // Runs before the first fixture object exists. SetUp would be too late, because the member
  // frame_ is a widget and Qt needs its application object before any widget is built.
  static void SetUpTestSuite() { testing::EnsureApplication(); }
  void SetUp() override {
    view_ = new TracelensView(frame_, dispatcher_);
    frame_.setCentralWidget(view_);
    // The isVisible checks need this: a child widget counts as visible only when its window is
    // shown.
    frame_.show();
  }
  // Gives -1 for a caption that is not there, and the first position when captions repeat.
  int IndexOf(const std::string& caption) const {
    const Captions captions = view_->TabCaptions();
    const auto it = std::find(captions.begin(), captions.end(), caption);
    return it == captions.end() ? -1 : static_cast<int>(it - captions.begin());
  }
  std::string Selected() const {
    return view_->Tabs()->tabText(view_->Tabs()->currentIndex()).toStdString();
  }

  // Declared before frame_, so it is destroyed after it: the view and its panes go with the frame
  // while the dispatcher they refer to still exists.
  RecordDispatcher dispatcher_;
  QMainWindow frame_;
  TracelensView* view_ = nullptr;
};

TEST_F(MainViewTest, LogItemViewIsNeverClosed) {
  view_->OpenFilterTab("");
  view_->Tabs()->setCurrentIndex(0);
  // Tried while a second tab is open; the later call tries again when this is the only tab left.
  view_->CloseTab(0);
  view_->CloseOtherTabs();  // from "Log Item View": every other tab goes, it stays
  EXPECT_EQ(view_->TabCaptions(), Captions{"Log Item View"});
  view_->CloseTab(0);
  EXPECT_EQ(view_->TabCaptions(), Captions{"Log Item View"});
}

TEST_F(MainViewTest, CloseOthersKeepsSelectedAndLogItemView) {
  view_->OpenFilterTab("");
  view_->OpenMessageWindow();
  view_->ShowMeasureView();
  view_->OpenFilterTab("my rows");
  // Selected out of five tabs; the filter tabs on both sides of it and the measure view must go.
  view_->Tabs()->setCurrentIndex(IndexOf("Message_1"));
  view_->CloseOtherTabs();
  EXPECT_EQ(view_->TabCaptions(), (Captions{"Log Item View", "Message_1"}));
  EXPECT_EQ(Selected(), "Message_1");
}

TEST_F(MainViewTest, MessageWindowNumbersRepeatAfterClosing) {
  view_->OpenMessageWindow();
  view_->OpenMessageWindow();
  view_->CloseTab(IndexOf("Message_1"));
  view_->OpenMessageWindow();
  // The number is the count of open message windows plus one, not a running counter: closing one
  // of two leaves one, so the next is again 2.
  EXPECT_EQ(view_->TabCaptions(), (Captions{"Log Item View", "Message_2", "Message_2"}));
}

TEST_F(MainViewTest, FilterTabCaptionCountsTabsBeforeIt) {
  view_->OpenMessageWindow();
  view_->OpenFilterTab("");
  // Two tabs are open beforehand, the log view and the message window, hence 2 although this is
  // the first filter tab.
  EXPECT_EQ(view_->TabCaptions().back(), "Filter Table 2");
}

TEST_F(MainViewTest, OpenViewsAreNotOpenedTwiceNorSelected) {
  view_->ShowMeasureView();
  view_->ShowAutoTestPanel();
  // Moves the selection away, so that a repeated Show call that selected its tab would be noticed.
  view_->Tabs()->setCurrentIndex(0);
  view_->ShowMeasureView();
  view_->ShowAutoTestPanel();
  EXPECT_EQ(view_->TabCaptions(), (Captions{"Log Item View", "Measure View", "AutoTest View"}));
  EXPECT_EQ(Selected(), "Log Item View");
}

TEST_F(MainViewTest, LayerTabsOpenOnce) {
  view_->OpenLayerTab(0);
  view_->OpenLayerTab(1);
  // A repeat of layer 0 adds no second "PS Log", and layer 2 still opens after it.
  view_->OpenLayerTab(0);
  view_->OpenLayerTab(2);
  EXPECT_EQ(view_->TabCaptions(), (Captions{"Log Item View", "PS Log", "Phy Log", "M3 Log"}));
}

TEST_F(MainViewTest, NewStoreClosesFilterTabsOnly) {
  view_->OpenFilterTab("");
  view_->OpenLayerTab(0);
  view_->OpenFilterTab("custom rows");
  view_->OpenMessageWindow();
  view_->ResetForNewStore();
  // The filter tab opened without a caption and the layer tab are gone; the filter tab given its
  // own caption and the message window stay.
  EXPECT_EQ(view_->TabCaptions(), (Captions{"Log Item View", "custom rows", "Message_1"}));
}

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
  // Qt selects the right-hand neighbour when the current tab is removed.
  view_->CloseTab(IndexOf("Message_1"));  // the tab selected next, "Filter Table 2", decides
  EXPECT_EQ(Selected(), "Filter Table 2");
  EXPECT_TRUE(view_->AirPane()->isVisible());
}

TEST_F(MainViewTest, AutoTestGetsPrimitivesOnlyWhileOpen) {
  const std::vector<std::uint8_t> record = {1, 2, 3};
  // Sent before the panel exists, so it must be missing from the count below.
  view_->DispatchTraceRecord(0x74, record);
  view_->ShowAutoTestPanel();
  CAutoTestPanel* panel = view_->AutoTestPanel();
  // The low four bits are the class and the rest the TraceId: 0x84 is class 4, TraceId 8. The
  // count is read without running events, so the panel must count within the call.
  view_->DispatchTraceRecord(0x84, record);
  view_->DispatchTraceRecord(0x85, record);  // class 5: not a primitive
  EXPECT_EQ(panel->PrimitiveRecords(), 1u);
  view_->CloseTab(IndexOf("AutoTest View"));
  EXPECT_EQ(view_->AutoTestPanel(), nullptr);
  view_->DispatchTraceRecord(0x94, record);  // no panel: nobody gets it, nothing breaks
  // Runs calls still queued, so that one aimed at the closed panel would show up here.
  QCoreApplication::processEvents();
}

TEST_F(MainViewTest, AirMessagesAndAtTextReachTheirPanes) {
  const std::vector<std::uint8_t> record = {9};
  // An AT reply: 32-byte head, TextLen 2, AtFlags 0, "OK".
  std::vector<std::uint8_t> at_reply(32, 0);
  // Makes 38 bytes in all, with the low byte of each number first.
  at_reply.insert(at_reply.end(), {2, 0, 0, 0, 'O', 'K'});
  view_->DispatchTraceRecord(0x500015, record);
  view_->DispatchTraceRecord((150u << 4) | 7, at_reply);  // AT console hidden: not logged
  // The air window takes its records through the event queue, so nothing has arrived before this.
  QCoreApplication::processEvents();
  EXPECT_EQ(view_->AirWindow()->Received().size(), 1u);
  EXPECT_FALSE(view_->AtConsole()->isVisible());
  EXPECT_TRUE(view_->AtConsole()->LogText().isEmpty());
  view_->ShowAtConsole();
  view_->DispatchTraceRecord((101u << 4) | 7, at_reply);
  QCoreApplication::processEvents();
  // Only the end is compared, because the console puts other text before the reply.
  EXPECT_TRUE(view_->AtConsole()->LogText().endsWith(" OK\r\n"));
}

TEST_F(MainViewTest, ShutdownLeavesNoSubscriber) {
  view_->ShowAutoTestPanel();
  view_->Shutdown();
  EXPECT_EQ(dispatcher_.SubscriptionCount(), 0u);
  // Unlike CloseTab, Shutdown removes the "Log Item View" tab as well.
  EXPECT_EQ(view_->Tabs()->count(), 0);
  const std::vector<std::uint8_t> record = {9};
  view_->DispatchTraceRecord(0x500015, record);  // nobody left: nothing is called
  view_->DispatchTraceRecord(0x44, record);
}

}  // namespace
}  // namespace qn
