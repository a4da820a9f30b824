/*
 * Tracks which snapshot the chart ends at. OnTick moves that end while following, and Back and
 * Forward move it through MoveTo while browsing.
 */
#include "tracelens/ui/tools/cell_meas_browse.h"

#include <algorithm>

namespace qn {
namespace {
constexpr int kPageStep = kMeasChartPoints + 1;
}  // namespace

std::optional<int> CellMeasBrowse::OnTick(int count) {
  if (!following_ || count == last_count_) return std::nullopt;
  last_count_ = chart_end_ = count;
  if (count <= 0) return std::nullopt;
  return count;
}

std::optional<int> CellMeasBrowse::MoveTo(int end, int count) {
  if (count <= 0) return std::nullopt;
  // Taking the smaller value keeps the lower bound within count: with 30 snapshots the end is 30,
  // with 200 it lies between 50 and 200.
  chart_end_ = std::clamp(end, std::min(kMeasChartPoints, count), count);
  return chart_end_;
}

std::optional<int> CellMeasBrowse::Back(int count, bool ctrl, bool shift) {
  following_ = false;
  // The first step back starts from the newest snapshot: with 120, Left gives 119.
  if (!browsing_) {
    chart_end_ = count;
    browsing_ = true;
  }
  if (ctrl && shift) return MoveTo(kMeasChartPoints, count);
  return MoveTo(chart_end_ - (ctrl ? kPageStep : 1), count);
}

std::optional<int> CellMeasBrowse::Forward(int count, bool ctrl, bool shift) {
  if (!browsing_) return std::nullopt;
  if (ctrl && shift) return MoveTo(count, count);
  return MoveTo(chart_end_ + (ctrl ? kPageStep : 1), count);
}

void CellMeasBrowse::Reset() {
  chart_end_ = 0;
  browsing_ = false;
  following_ = true;
}

}  // namespace qn
