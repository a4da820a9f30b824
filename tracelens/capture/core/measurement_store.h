// The measurement and index-to-time store: two process-wide collections that the log engine
// fills and the views read, under one lock.
//   - IndexTimeMap: IndexId -> {PCDate, PCTime} of every record sent to the dispatch queue;
//     the air-message window shows the PC time of its entries from it.
//   - CellMeasStore: every cell-measurement report (class 9, UE_RPT_CELL_MEAS) with the
//     IndexId of its row, oldest first; the cell-measurement view draws them.
// Invariants:
//   (1) mutex_ guards both collections; every access, reads included, holds it, and no
//       other lock is taken while it is held.
//   (2) IndexIds restart at 1 in every store file, so the map holds the entries of the
//       current file only: the owner clears it when it switches or opens a store.
//   (3) A snapshot is built only from a cell block whose length covers its CellCount cells.
//   (4) Row numbers of a file run 1, 2, 3 ..., so index times are kept in blocks of
//       kDenseBlock entries indexed by IndexId (no allocation per row, nothing moved as they
//       grow); an IndexId beyond them (a record that kept the server's number, a store's
//       scattered keys) goes to a map instead. An IndexId is in one of the two, never both.
//   (5) Memory follows the entries, never the key range: a block is added only for an
//       IndexId in the block right after the last, and only while the blocks present are at
//       least half full.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "tracelens/capture/core/pc_time.h"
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
  // Keeps {pc_date, pc_time} for `index_id`, replacing an earlier pair. IndexId 0 (records
  // without a row, such as markers) is not kept: it names no row.
  void RecordIndexTime(std::uint32_t pc_date, std::uint32_t pc_time, std::int64_t index_id);
  bool LookupIndexTime(std::int64_t index_id, PcStamp& out) const;
  void ClearIndexTimeMap();
  std::size_t IndexTimeCount() const;
  // The entries the index times take room for: the blocks' entries and the map's.
  std::size_t IndexTimeCapacity() const;

  // `cell_block`: the CellCount field of a CellMeasPayload and the cells behind it. False
  // (nothing stored) when CellCount is outside 1..4 or the block is shorter than its cells.
  bool PushCellMeas(std::span<const std::uint8_t> cell_block, std::int64_t index_id);
  void ClearCellMeas();
  std::vector<CellMeasSnapshot> CopyCellMeas() const;
  std::size_t CellMeasCount() const;
  // Snapshots first .. first + count - 1 (0-based), cut at the end of the list.
  std::vector<CellMeasSnapshot> CopyCellMeas(std::size_t first, std::size_t count) const;

 private:
  struct DenseTime {
    PcStamp stamp;
    bool present = false;
  };
  static constexpr std::size_t kDenseBlock = 4096;
  using DenseBlock = std::unique_ptr<DenseTime[]>;

  // The entry of `index_id` when it lies in the blocks' range; null otherwise. `grow` adds
  // the next block by rule 5.
  DenseTime* DenseEntry(std::int64_t index_id, bool grow);
  const DenseTime* DenseEntry(std::int64_t index_id) const;

  mutable std::mutex mutex_;  // guards the index times and cell_meas_
  // IndexId i is entry (i - 1) % kDenseBlock of block (i - 1) / kDenseBlock.
  std::vector<DenseBlock> dense_blocks_;
  std::size_t dense_count_ = 0;  // entries of the blocks present
  std::unordered_map<std::int64_t, PcStamp> index_time_;
  std::vector<CellMeasSnapshot> cell_meas_;
};

// The process-wide instance, and the calls the engine makes on it.
MeasurementStore& GetMeasurementStore();
void RecordIndexTime(std::uint32_t pc_date, std::uint32_t pc_time, std::int64_t index_id);
bool PushCellMeas(std::span<const std::uint8_t> cell_block, std::int64_t index_id);
void ClearCellMeas();
// IndexIds restart in every store file: the store clears the map when it makes a file, the
// replay when it opens one.
void ClearIndexTimeMap();

}  // namespace qn
