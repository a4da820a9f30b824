// Status panes from the layout, and the status bar's pane labels.
#include "tracelens/shell/status_panes.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLabel>
#include <map>

#include "tracelens/shell/status_bar.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

// Keeps the last value sent for each pane. The maps gain an entry only when a pane is written or
// indexed, so their size shows whether an unexpected pane was touched.
class RecordingSink final : public StatusPaneSink {
 public:
  // Stays -1 until SetPaneCount is called, which lets a test tell "never called" from "called with
  // 0".
  int count = -1;
  std::map<int, std::pair<std::string, std::string>> panes;  // text, tip
  std::map<int, int> widths;
  void SetPaneCount(int n) override { count = n; }
  void SetPaneTextAndTip(int pane, const std::string& text, const std::string& tip) override {
    panes[pane] = {text, tip};
  }
  void SetPaneWidth(int pane, int width) override { widths[pane] = width; }
};

StatusBarPaneItem Item(int type, int valid, const char* name, int width = 120) {
  StatusBarPaneItem item;
  item.StatusBarType = type;
  item.StatusBarValid = valid;
  item.StatusPaneWidth = width;
  item.StatusBarName = name;
  item.StatusBarToolTip = std::string("tip ") + name;
  item.StatusBarSequence = 9;  // as the file has it; building the panes replaces it
  return item;
}

TEST(StatusPanes, EnableCountLimitsTheValidItems) {
  StatusBarPaneInfo layout;
  layout.EnableCount = 3;
  layout.Items = {Item(0, 1, "title"), Item(1, 0, "hidden"), Item(8, 1, "rx"),
                  Item(9, 1, "tx"),    Item(10, 1, "rx/s"),  Item(12, 1, "size")};
  RecordingSink bar;
  ASSERT_EQ(SetupStatusPanes(layout, bar), 0);
  EXPECT_EQ(bar.count, 3);
  // With a limit of 3, "title", "rx" and "tx" take panes 0, 1 and 2. "hidden" uses up no pane and
  // keeps its 9, while the valid items past the limit get -1.
  const int expected_panes[] = {0, 9, 1, 2, -1, -1};  // an invalid item is passed over
  for (std::size_t i = 0; i < layout.Items.size(); ++i) {
    SCOPED_TRACE(layout.Items[i].StatusBarName);
    EXPECT_EQ(layout.Items[i].StatusBarSequence, expected_panes[i]);
  }
  EXPECT_EQ(bar.panes[1], std::make_pair(std::string("rx"), std::string("tip rx")));
  EXPECT_EQ(bar.widths[2], 120);

  SetStatusPaneText(layout, 12, "3 MB", bar);  // an item without a pane changes no pane
  // The layout keeps the new text even though the item's sequence is -1, and the sink hears
  // nothing of it.
  EXPECT_EQ(layout.Items[5].CurrentText, "3 MB");
  EXPECT_EQ(bar.panes.size(), 3u);
  for (const auto& [pane, text_tip] : bar.panes) EXPECT_NE(text_tip.first, "3 MB");
}

TEST(StatusPanes, TextGoesToTheFirstValidItemOfItsType) {
  StatusBarPaneInfo layout;
  layout.EnableCount = 3;
  // The invalid item shares type 2 but gets no pane, so "first" sits in pane 0 and "second" in
  // pane 1.
  layout.Items = {Item(2, 0, "invalid"), Item(2, 1, "first"), Item(2, 1, "second")};
  RecordingSink bar;
  ASSERT_EQ(SetupStatusPanes(layout, bar), 0);
  SetStatusPaneText(layout, 2, "Board Version: B1", bar);
  EXPECT_EQ(bar.panes[0].first, "Board Version: B1");
  EXPECT_EQ(bar.panes[1].first, "second");
  // No item has type 7, so the call must leave pane 0 alone.
  SetStatusPaneText(layout, 7, "nobody", bar);
  EXPECT_EQ(bar.panes[0].first, "Board Version: B1");
}

TEST(StatusPanes, NoPanesWithoutEnableCount) {
  StatusBarPaneInfo layout;
  layout.EnableCount = 0;
  layout.Items = {Item(0, 1, "title")};
  RecordingSink bar;
  EXPECT_EQ(SetupStatusPanes(layout, bar), -1);
  EXPECT_EQ(bar.count, -1);
  // The refused setup returns before renumbering, so the item still has the 9 it was built with.
  EXPECT_EQ(layout.Items[0].StatusBarSequence, 9);
}

TEST(StatusBar, PanesShowPlainTextWithTheirOwnTip) {
  testing::EnsureApplication();
  DefineStatusBar bar;
  bar.SetPaneCount(2);
  bar.SetPaneTextAndTip(0, "R&D build", "tool version");
  bar.SetPaneTextAndTip(1, "idle", "");
  bar.SetPaneWidth(1, 150);
  ASSERT_EQ(bar.PaneCount(), 2);
  // QLabel guesses the format by default and could render markup in a text; plain format shows it
  // literally.
  EXPECT_EQ(bar.Pane(0)->textFormat(), Qt::PlainText);
  EXPECT_EQ(bar.Pane(0)->text(), "R&D build");
  EXPECT_EQ(bar.Pane(0)->toolTip(), "tool version");
  EXPECT_TRUE(bar.Pane(1)->toolTip().isEmpty());
  EXPECT_EQ(bar.Pane(1)->width(), 150);
  EXPECT_EQ(bar.contextMenuPolicy(), Qt::PreventContextMenu);
  // The pane is checked as well as the bar because a right click reaches the label first.
  // PreventContextMenu keeps the event from being deferred to the parent widget, as NoContextMenu
  // would do.
  EXPECT_EQ(bar.Pane(0)->contextMenuPolicy(), Qt::PreventContextMenu);
  bar.SetPaneTextAndTip(5, "out of range", "");  // no such pane: nothing happens
  EXPECT_EQ(bar.PaneCount(), 2);
}

}  // namespace
}  // namespace qn
