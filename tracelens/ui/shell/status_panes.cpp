/*
 * Hands out status bar panes to layout items and later routes texts to them by type. Setup must
 * come first, since it stores the pane index that SetStatusPaneText relies on.
 */
#include "tracelens/ui/shell/status_panes.h"

namespace qn {

int SetupStatusPanes(StatusPaneLayout& layout, StatusPaneSink& bar) {
  if (layout.enable_count <= 0) return -1;
  bar.SetPaneCount(layout.enable_count);
  int next = 0;
  for (StatusPaneItem& item : layout.items) {
    if (!item.valid) continue;
    if (next >= layout.enable_count) {
      // With enable_count 2 and three valid items the panes are 0, 1 and -1; this also clears an
      // index from an earlier setup.
      item.pane = -1;
      continue;
    }
    item.pane = next++;
    item.text = item.name;
    bar.SetPaneTextAndTip(item.pane, item.text, item.tip);
    bar.SetPaneWidth(item.pane, kDefaultPaneWidth);
    bar.SetPaneWidth(item.pane, item.width);
  }
  return 0;
}

void SetStatusPaneText(StatusPaneLayout& layout, int type, const std::string& text,
                       StatusPaneSink& bar) {
  for (StatusPaneItem& item : layout.items) {
    if (!item.valid || item.type != type) continue;
    item.text = text;
    if (item.pane >= 0) {
      bar.SetPaneTextAndTip(item.pane, text, item.tip);
      bar.SetPaneWidth(item.pane, item.width);
    }
    return;
  }
}

}  // namespace qn
