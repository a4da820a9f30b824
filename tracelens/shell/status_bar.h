// DefineStatusBar: the main frame's status bar, one label per pane with a tool tip of its own.
// Texts are plain (an ampersand shows as it is) and the bar offers no context menu.
#pragma once

#include <QStatusBar>
#include <cstdint>
#include <string>
#include <vector>

#include "tracelens/shell/status_panes.h"

class QLabel;

namespace qn {

// The capture's losses as the status bar tells them, for example "lost: 700000 records
// (receive queue full), 3 rows not stored"; empty when nothing was lost.
std::string LossText(std::uint64_t records_lost_queue_full, std::uint64_t rows_not_stored);

class DefineStatusBar final : public QStatusBar, public StatusPaneSink {
  Q_OBJECT
 public:
  explicit DefineStatusBar(QWidget* parent = nullptr);

  void SetPaneCount(int count) override;
  void SetPaneTextAndTip(int pane, const std::string& text, const std::string& tip) override;
  void SetPaneWidth(int pane, int width) override;

  int PaneCount() const { return static_cast<int>(panes_.size()); }
  QLabel* Pane(int pane) const;

  // The losses' text left of the panes (LossText); hidden while it is empty.
  void ShowLosses(const std::string& text);
  QLabel* LossLabel() const { return losses_; }

 private:
  std::vector<QLabel*> panes_;
  QLabel* losses_ = nullptr;
};

}  // namespace qn
