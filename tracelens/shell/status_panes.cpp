/*
 * Hands out pane indices to the valid layout items, then routes later texts by pane type to the
 * index stored in the item. SetupStatusPanes has to run before SetStatusPaneText, which trusts
 * that stored index.
 */
#include "tracelens/shell/status_panes.h"

namespace qn {

int SetupStatusPanes(StatusBarPaneInfo& layout, StatusPaneSink& bar) {
  if (layout.EnableCount <= 0) return -1;
  bar.SetPaneCount(layout.EnableCount);
  int next = 0;
  for (StatusBarPaneItem& item : layout.Items) {
    if (!item.StatusBarValid) continue;
    if (next >= layout.EnableCount) {
      item.StatusBarSequence = -1;
      continue;
    }
    item.StatusBarSequence = next++;
    item.CurrentText = item.StatusBarName;
    bar.SetPaneTextAndTip(item.StatusBarSequence, item.CurrentText, item.StatusBarToolTip);
    // DefineStatusBar ignores a width of 0 or below, so this default stays in force for an item
    // that has no width of its own.
    bar.SetPaneWidth(item.StatusBarSequence, kDefaultPaneWidth);
    bar.SetPaneWidth(item.StatusBarSequence, item.StatusPaneWidth);
  }
  return 0;
}

void SetStatusPaneText(StatusBarPaneInfo& layout, int type, const std::string& text,
                       StatusPaneSink& bar) {
  for (StatusBarPaneItem& item : layout.Items) {
    if (!item.StatusBarValid || item.StatusBarType != type) continue;
    item.CurrentText = text;
    if (item.StatusBarSequence >= 0) {
      bar.SetPaneTextAndTip(item.StatusBarSequence, text, item.StatusBarToolTip);
      bar.SetPaneWidth(item.StatusBarSequence, item.StatusPaneWidth);
    }
    return;
  }
}

}  // namespace qn
