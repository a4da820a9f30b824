/*
 * Checks how MeasurementStore keeps cell measurement reports: each accepted block becomes one
 * snapshot, in order of arrival, tagged with the index id it was pushed with. The tests build
 * blocks with CellBlock, push them and compare the copies read back.
 */
#include "tracelens/capture/core/measurement_store.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qn {
namespace {

// The cell block of a report: CellCount, then five i32 per cell.
Bytes CellBlock(std::initializer_list<CellMeasCell> cells) {
  // The built payload has four bytes before the cell count, which PushCellMeas does not take, so
  // they are cut off.
  const Bytes payload = BuildCellMeasPayload(std::vector<CellMeasCell>(cells));
  return Bytes(payload.begin() + 4, payload.end());
}

// The first report has nothing to compare with and is not flagged; 101 to 102 is, and 102 again is
// not, although its other measurements differ.
TEST(CellMeasStore, FlagsAChangeOfTheServingCellId) {
  MeasurementStore store;
  ASSERT_TRUE(store.PushCellMeas(CellBlock({{0, 3500, 101, -80, -10}}), 1));
  ASSERT_TRUE(store.PushCellMeas(CellBlock({{0, 3500, 102, -81, -11}}), 2));
  ASSERT_TRUE(store.PushCellMeas(CellBlock({{0, 3500, 102, -82, -12}}), 3));
  const auto snapshots = store.CopyCellMeas();
  ASSERT_EQ(snapshots.size(), 3u);
  EXPECT_EQ(snapshots[0].bCellIdChanged, 0);
  EXPECT_EQ(snapshots[1].bCellIdChanged, 1);
  EXPECT_EQ(snapshots[2].bCellIdChanged, 0);
  EXPECT_EQ(snapshots[2].nIndexId, 3);
}

TEST(CellMeasStore, KeepsEveryCellOfAReportInOrder) {
  MeasurementStore store;
  ASSERT_TRUE(store.PushCellMeas(CellBlock({{1, 3500, 7, -70, -9}, {2, 3600, 8, -90, -15}}), 42));
  const auto snapshots = store.CopyCellMeas();
  ASSERT_EQ(snapshots.size(), 1u);
  // The count is kept less one, so two cells read as 1.
  EXPECT_EQ(snapshots[0].nCellCountMinus1, 1);
  ASSERT_EQ(snapshots[0].cells.size(), 2u);
  EXPECT_EQ(snapshots[0].cells[1].earfcn, 3600);
  EXPECT_EQ(snapshots[0].cells[1].rsrp, -90);
  store.ClearCellMeas();
  EXPECT_TRUE(store.CopyCellMeas().empty());
}

TEST(CellMeasStore, CopiesARangeCutAtTheEnd) {
  MeasurementStore store;
  for (int i = 1; i <= 5; ++i)
    ASSERT_TRUE(store.PushCellMeas(CellBlock({{0, 3500, i, -80, -10}}), i));
  EXPECT_EQ(store.CellMeasCount(), 5u);
  struct Case {
    std::size_t first, count;
    std::vector<int> index_ids;
  };
  // With five snapshots, 3+50 is cut to the last two, while a start at 5 or beyond, or a count of
  // 0, gives an empty result and no error.
  const Case cases[] = {{0, 2, {1, 2}}, {3, 50, {4, 5}}, {4, 1, {5}},
                        {5, 1, {}},     {9, 3, {}},      {1, 0, {}}};
  for (const Case& c : cases) {
    std::vector<int> ids;
    for (const auto& snapshot : store.CopyCellMeas(c.first, c.count))
      ids.push_back(snapshot.nIndexId);
    EXPECT_EQ(ids, c.index_ids) << c.first << "+" << c.count;
  }
}

TEST(CellMeasStore, RefusesABlockShorterThanItsCellCount) {
  MeasurementStore store;
  Bytes block = CellBlock({{0, 3500, 101, -80, -10}});
  // Changes the lowest byte of the count: two cells need 4 + 2 * 20 = 44 bytes, but the block has
  // 24.
  block[0] = 2;  // two cells counted, one present
  EXPECT_FALSE(store.PushCellMeas(block, 1));
  // Two bytes cannot even hold the four-byte count. Neither refused block may leave a snapshot
  // behind.
  EXPECT_FALSE(store.PushCellMeas(Bytes{1, 0}, 1));
  EXPECT_TRUE(store.CopyCellMeas().empty());
}

}  // namespace
}  // namespace qn
