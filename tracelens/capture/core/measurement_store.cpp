/*
 * Keeps parsed cell reports in arrival order behind one mutex. PushCellMeas parses its block
 * before taking the lock, stores nothing when parsing fails, and compares the first cell with that
 * of the last stored report. Readers get copies, so later pushes and clears do not touch what they
 * hold.
 */
#include "tracelens/capture/core/measurement_store.h"

#include <algorithm>

namespace qn {

bool MeasurementStore::PushCellMeas(std::span<const std::uint8_t> cell_block,
                                    std::int64_t index_id) {
  CellMeasPayload report;
  if (ParseCellBlock(cell_block, report) != RecordStatus::kOk) return false;
  CellMeasSnapshot snapshot;
  snapshot.nCellCountMinus1 = static_cast<int>(report.CellCount) - 1;
  snapshot.nIndexId = index_id;
  snapshot.cells.assign(report.cells.begin(), report.cells.begin() + report.CellCount);

  std::lock_guard lock(mutex_);
  // After a clear there is no earlier report to compare with, so the flag stays 0.
  if (!cell_meas_.empty() &&
      cell_meas_.back().cells.front().cell_id != snapshot.cells.front().cell_id)
    snapshot.bCellIdChanged = 1;
  cell_meas_.push_back(std::move(snapshot));
  return true;
}

void MeasurementStore::ClearCellMeas() {
  std::lock_guard lock(mutex_);
  cell_meas_.clear();
}

std::vector<CellMeasSnapshot> MeasurementStore::CopyCellMeas() const {
  std::lock_guard lock(mutex_);
  return cell_meas_;
}

std::size_t MeasurementStore::CellMeasCount() const {
  std::lock_guard lock(mutex_);
  return cell_meas_.size();
}

std::vector<CellMeasSnapshot> MeasurementStore::CopyCellMeas(std::size_t first,
                                                             std::size_t count) const {
  std::lock_guard lock(mutex_);
  if (first >= cell_meas_.size()) return {};
  // Limiting count to what is left keeps the sum from overflowing: with 10 stored, first 8 and a
  // huge count give an end of 10.
  std::size_t end = first + std::min(count, cell_meas_.size() - first);
  return {cell_meas_.begin() + static_cast<std::ptrdiff_t>(first),
          cell_meas_.begin() + static_cast<std::ptrdiff_t>(end)};
}

MeasurementStore& GetMeasurementStore() {
  static MeasurementStore store;
  return store;
}

bool PushCellMeas(std::span<const std::uint8_t> cell_block, std::int64_t index_id) {
  return GetMeasurementStore().PushCellMeas(cell_block, index_id);
}

void ClearCellMeas() { GetMeasurementStore().ClearCellMeas(); }

}  // namespace qn
