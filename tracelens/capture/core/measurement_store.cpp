#include "tracelens/capture/core/measurement_store.h"

#include <algorithm>

namespace qn {

MeasurementStore::DenseTime* MeasurementStore::DenseEntry(std::int64_t index_id, bool grow) {
  if (index_id <= 0) return nullptr;
  const std::size_t slot = static_cast<std::size_t>(index_id) - 1;
  const std::size_t block = slot / kDenseBlock;
  if (block >= dense_blocks_.size()) {
    const bool half_full = dense_count_ * 2 >= dense_blocks_.size() * kDenseBlock;
    if (!grow || block != dense_blocks_.size() || !half_full) return nullptr;
    dense_blocks_.push_back(std::make_unique<DenseTime[]>(kDenseBlock));
  }
  return &dense_blocks_[block][slot % kDenseBlock];
}

const MeasurementStore::DenseTime* MeasurementStore::DenseEntry(std::int64_t index_id) const {
  if (index_id <= 0) return nullptr;
  const std::size_t slot = static_cast<std::size_t>(index_id) - 1;
  if (slot / kDenseBlock >= dense_blocks_.size()) return nullptr;
  return &dense_blocks_[slot / kDenseBlock][slot % kDenseBlock];
}

void MeasurementStore::RecordIndexTime(std::uint32_t pc_date, std::uint32_t pc_time,
                                       std::int64_t index_id) {
  if (index_id == 0) return;
  std::lock_guard lock(mutex_);
  DenseTime* entry = DenseEntry(index_id, /*grow=*/true);
  if (!entry) {
    index_time_[index_id] = {pc_date, pc_time};
    return;
  }
  if (!entry->present) {
    entry->present = true;
    ++dense_count_;
    if (!index_time_.empty()) index_time_.erase(index_id);
  }
  entry->stamp = {pc_date, pc_time};
}

bool MeasurementStore::LookupIndexTime(std::int64_t index_id, PcStamp& out) const {
  std::lock_guard lock(mutex_);
  if (const DenseTime* entry = DenseEntry(index_id); entry && entry->present) {
    out = entry->stamp;
    return true;
  }
  const auto found = index_time_.find(index_id);
  if (found == index_time_.end()) return false;
  out = found->second;
  return true;
}

void MeasurementStore::ClearIndexTimeMap() {
  std::vector<DenseBlock> old_dense;
  std::unordered_map<std::int64_t, PcStamp> old;
  std::lock_guard lock(mutex_);
  old_dense.swap(dense_blocks_);
  dense_count_ = 0;
  old.swap(index_time_);
}

std::size_t MeasurementStore::IndexTimeCount() const {
  std::lock_guard lock(mutex_);
  return dense_count_ + index_time_.size();
}

std::size_t MeasurementStore::IndexTimeCapacity() const {
  std::lock_guard lock(mutex_);
  return dense_blocks_.size() * kDenseBlock + index_time_.size();
}

bool MeasurementStore::PushCellMeas(std::span<const std::uint8_t> cell_block,
                                    std::int64_t index_id) {
  CellMeasPayload report;
  if (ParseCellBlock(cell_block, report) != RecordStatus::kOk) return false;
  CellMeasSnapshot snapshot;
  snapshot.nCellCountMinus1 = static_cast<int>(report.CellCount) - 1;
  snapshot.nIndexId = index_id;
  snapshot.cells.assign(report.cells.begin(), report.cells.begin() + report.CellCount);

  std::lock_guard lock(mutex_);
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
  std::size_t end = first + std::min(count, cell_meas_.size() - first);
  return {cell_meas_.begin() + static_cast<std::ptrdiff_t>(first),
          cell_meas_.begin() + static_cast<std::ptrdiff_t>(end)};
}

MeasurementStore& GetMeasurementStore() {
  static MeasurementStore store;
  return store;
}

void ClearIndexTimeMap() { GetMeasurementStore().ClearIndexTimeMap(); }

void RecordIndexTime(std::uint32_t pc_date, std::uint32_t pc_time, std::int64_t index_id) {
  GetMeasurementStore().RecordIndexTime(pc_date, pc_time, index_id);
}

bool PushCellMeas(std::span<const std::uint8_t> cell_block, std::int64_t index_id) {
  return GetMeasurementStore().PushCellMeas(cell_block, index_id);
}

void ClearCellMeas() { GetMeasurementStore().ClearCellMeas(); }

}  // namespace qn
