// Which cell-measurement snapshots the chart shows: it follows the newest reports, or the user
// browses back and forth with the arrow keys. Snapshot numbers count from 1; the chart shows the
// (up to) 50 snapshots ending at ChartEnd().
#pragma once

#include <optional>

namespace qn {

inline constexpr int kMeasChartPoints = 50;

class CellMeasBrowse {
 public:
  // Timer tick with the number of snapshots: the end to redraw at when it changed while the
  // chart follows the reports, else nothing.
  std::optional<int> OnTick(int count);
  // Left: one back; Ctrl 51 back; Ctrl+Shift to the first page. Starts browsing (the chart
  // stops following). The end stays within [min(50, count), count], so a short capture draws.
  std::optional<int> Back(int count, bool ctrl, bool shift);
  // Right: one on; Ctrl 51 on; Ctrl+Shift to the newest. Only while browsing.
  std::optional<int> Forward(int count, bool ctrl, bool shift);
  // 'S': follow the reports again; the next tick with a new count redraws.
  void Follow() { following_ = true; }
  // A new store: nothing shown, following again.
  void Reset();

  bool Following() const { return following_; }
  int ChartEnd() const { return chart_end_; }

 private:
  std::optional<int> MoveTo(int end, int count);

  int chart_end_ = 0;
  int last_count_ = 0;
  bool browsing_ = false;
  bool following_ = true;
};

// First snapshot (1-based) shown when the chart ends at `end`.
inline int MeasChartFirst(int end) {
  return end > kMeasChartPoints ? end - kMeasChartPoints + 1 : 1;
}

}  // namespace qn
