// DefineStatusBar: the main frame's status bar, one label per pane with a tool tip of its own.
// Texts are plain (an ampersand shows as it is) and the bar offers no context menu.
#pragma once

#include <QStatusBar>
#include <string>
#include <vector>

#include "tracelens/shell/status_panes.h"

class QLabel;

namespace qn {

class DefineStatusBar final : public QStatusBar, public StatusPaneSink {
  Q_OBJECT
 public:
  explicit DefineStatusBar(QWidget* parent = nullptr);

  void SetPaneCount(int count) override;
  void SetPaneTextAndTip(int pane, const std::string& text, const std::string& tip) override;
  void SetPaneWidth(int pane, int width) override;

  int PaneCount() const { return static_cast<int>(panes_.size()); }
  QLabel* Pane(int pane) const;

  // The losses' text left of the panes (LossText of the capture's figures); hidden while it
  // is empty.
  void ShowLosses(const std::string& text);
  QLabel* LossLabel() const { return losses_; }

 private:
  std::vector<QLabel*> panes_;
  QLabel* losses_ = nullptr;
};

}  // namespace qn
