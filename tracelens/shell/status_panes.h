// Status panes: which item of the layout (CAppConfig::StatusBarPane, read from "AppConfig.xml")
// gets which pane of the status bar, and which pane a text of a given pane type goes to.
// Qt-free; the status bar is reached through StatusPaneSink. An item's StatusBarSequence holds
// its pane index once the panes are built (-1: no pane).
#pragma once

#include <string>

#include "tracelens/capture/config/app_config.h"

namespace qn {

inline constexpr int kDefaultPaneWidth = 80;

class StatusPaneSink {
 public:
  virtual ~StatusPaneSink() = default;
  virtual void SetPaneCount(int count) = 0;
  virtual void SetPaneTextAndTip(int pane, const std::string& text, const std::string& tip) = 0;
  virtual void SetPaneWidth(int pane, int width) = 0;
};

// Gives the first EnableCount valid items a pane each, in layout order; later valid items and
// invalid ones get none. -1 (and nothing changes) when EnableCount is 0 or below.
int SetupStatusPanes(StatusBarPaneInfo& layout, StatusPaneSink& bar);

// The first valid item of `type` takes the text; an item without a pane keeps it only.
void SetStatusPaneText(StatusBarPaneInfo& layout, int type, const std::string& text,
                       StatusPaneSink& bar);

}  // namespace qn
