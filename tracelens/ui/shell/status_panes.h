// Status panes: which layout item gets which pane of the status bar, and which pane a text of a
// given pane type goes to. Qt-free; the status bar is reached through StatusPaneSink.
// Pane types: 0 title or connection name, 1 "Soft Version: ", 2 "Board Version: ", 8 and 9
// received and sent KB/s, 10 and 11 received and sent records/s, 12 store file size.
#pragma once

#include <string>
#include <vector>

namespace qn {

struct StatusPaneItem {
  int type = 0;
  int valid = 0;     // 0: the item gets no pane
  int width = 0;     // pixels
  std::string name;  // initial text
  std::string tip;
  int pane = -1;     // pane index once the panes are built; -1: none
  std::string text;  // last text set
};

struct StatusPaneLayout {
  int enable_count = 1;
  std::vector<StatusPaneItem> items;
};

inline constexpr int kDefaultPaneWidth = 80;

class StatusPaneSink {
 public:
  virtual ~StatusPaneSink() = default;
  virtual void SetPaneCount(int count) = 0;
  virtual void SetPaneTextAndTip(int pane, const std::string& text, const std::string& tip) = 0;
  virtual void SetPaneWidth(int pane, int width) = 0;
};

// Gives the first enable_count valid items a pane each, in layout order; later valid items and
// invalid ones get none. -1 (and nothing changes) when enable_count is 0 or below.
int SetupStatusPanes(StatusPaneLayout& layout, StatusPaneSink& bar);

// The first valid item of `type` takes the text; an item without a pane keeps it only.
void SetStatusPaneText(StatusPaneLayout& layout, int type, const std::string& text,
                       StatusPaneSink& bar);

}  // namespace qn
