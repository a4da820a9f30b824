// The measurement store: the process-wide collection of cell-measurement reports (class 9,
// UE_RPT_CELL_MEAS) with the IndexId of their row, oldest first, that the log engine fills and
// the cell-measurement view draws. (The PC time of a row travels in its record's header: no
// map from IndexId to time is kept.)
// Invariants:
//   (1) mutex_ guards the reports; every access, reads included, holds it, and no other lock
//       is taken while it is held.
//   (2) A snapshot is built only from a cell block whose length covers its CellCount cells.
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "tracelens/capture/core/record_payloads.h"

namespace qn {

struct CellMeasSnapshot {
  int nCellCountMinus1 = 0;
  int bCellIdChanged = 0;  // 1: serving cell id differs from the previous snapshot's
  std::int64_t nIndexId = 0;
  std::vector<CellMeasCell> cells;  // in the report's order; the first is the serving cell
};

class MeasurementStore {
 public:
  // `cell_block`: the CellCount field of a CellMeasPayload and the cells behind it. False
  // (nothing stored) when CellCount is outside 1..4 or the block is shorter than its cells.
  bool PushCellMeas(std::span<const std::uint8_t> cell_block, std::int64_t index_id);
  void ClearCellMeas();
  std::vector<CellMeasSnapshot> CopyCellMeas() const;
  std::size_t CellMeasCount() const;
  // Snapshots first .. first + count - 1 (0-based), cut at the end of the list.
  std::vector<CellMeasSnapshot> CopyCellMeas(std::size_t first, std::size_t count) const;

 private:
  mutable std::mutex mutex_;  // guards cell_meas_
  std::vector<CellMeasSnapshot> cell_meas_;
};

// The process-wide instance, and the calls the engine makes on it.
MeasurementStore& GetMeasurementStore();
bool PushCellMeas(std::span<const std::uint8_t> cell_block, std::int64_t index_id);
void ClearCellMeas();

}  // namespace qn
