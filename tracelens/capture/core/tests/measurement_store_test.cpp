#include "tracelens/capture/core/measurement_store.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qn {
namespace {

// The cell block of a report: CellCount, then five i32 per cell.
Bytes CellBlock(std::initializer_list<CellMeasCell> cells) {
  const Bytes payload = BuildCellMeasPayload(std::vector<CellMeasCell>(cells));
  return Bytes(payload.begin() + 4, payload.end());
}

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
  block[0] = 2;  // two cells counted, one present
  EXPECT_FALSE(store.PushCellMeas(block, 1));
  EXPECT_FALSE(store.PushCellMeas(Bytes{1, 0}, 1));
  EXPECT_TRUE(store.CopyCellMeas().empty());
}

TEST(IndexTimeMap, KeepsTheLastPairPerIndexAndSkipsIndexZero) {
  MeasurementStore store;
  store.RecordIndexTime(0x07E5031F, 0x10000000, 5);
  store.RecordIndexTime(0x07E50401, 0x20000000, 5);
  store.RecordIndexTime(0x07E50401, 0x30000000, 0);
  PcStamp stamp;
  ASSERT_TRUE(store.LookupIndexTime(5, stamp));
  EXPECT_EQ(stamp.PCDate, 0x07E50401u);
  EXPECT_EQ(stamp.PCTime, 0x20000000u);
  EXPECT_FALSE(store.LookupIndexTime(0, stamp));
  EXPECT_EQ(store.IndexTimeCount(), 1u);
}

// Row numbers are kept densely; a number far past them (a record that kept the server's
// IndexId) or a negative one must still be kept and found, and count once.
TEST(IndexTimeMap, KeepsIndexesFarBeyondTheRowsAndNegativeOnes) {
  MeasurementStore store;
  store.RecordIndexTime(1, 10, 1);
  store.RecordIndexTime(2, 20, 0x7FFFFFFF);
  store.RecordIndexTime(3, 30, -5);
  store.RecordIndexTime(4, 40, 70000);  // beyond the dense rows first, then reached by them
  for (int id = 2; id <= 70000; ++id) store.RecordIndexTime(5, 50, id);
  PcStamp stamp;
  ASSERT_TRUE(store.LookupIndexTime(0x7FFFFFFF, stamp));
  EXPECT_EQ(stamp.PCTime, 20u);
  ASSERT_TRUE(store.LookupIndexTime(-5, stamp));
  EXPECT_EQ(stamp.PCTime, 30u);
  ASSERT_TRUE(store.LookupIndexTime(70000, stamp));
  EXPECT_EQ(stamp.PCTime, 50u);  // the later pair replaced the earlier one
  ASSERT_TRUE(store.LookupIndexTime(1, stamp));
  EXPECT_EQ(stamp.PCTime, 10u);
  EXPECT_FALSE(store.LookupIndexTime(70001, stamp));
  EXPECT_EQ(store.IndexTimeCount(), 70002u);  // 1 .. 70000, 0x7FFFFFFF and -5
}

// A store's keys are 64-bit: each key keeps its own time, also the keys that share their low
// 32 bits with another.
TEST(IndexTimeMap, KeepsSixtyFourBitKeysApartFromTheirLowBits) {
  constexpr std::int64_t kTop = INT64_MAX;
  const std::int64_t keys[] = {
      5, (std::int64_t{1} << 32) + 5, std::int64_t{1} << 31, -(std::int64_t{1} << 31), kTop, -1};
  MeasurementStore store;
  for (std::uint32_t i = 0; i < std::size(keys); ++i) store.RecordIndexTime(1, 100 + i, keys[i]);
  for (std::uint32_t i = 0; i < std::size(keys); ++i) {
    PcStamp stamp;
    ASSERT_TRUE(store.LookupIndexTime(keys[i], stamp)) << keys[i];
    EXPECT_EQ(stamp.PCTime, 100 + i) << keys[i];
  }
  EXPECT_EQ(store.IndexTimeCount(), std::size(keys));
}

// Scattered keys (a hostile or filtered store replayed) take room per key, never per key range.
TEST(IndexTimeMap, RoomFollowsTheKeysNotTheirRange) {
  MeasurementStore store;
  for (std::int64_t id = 1; id < 50 * 60000; id += 60000) store.RecordIndexTime(1, 2, id);
  store.RecordIndexTime(1, 3, INT64_MAX);
  PcStamp stamp;
  ASSERT_TRUE(store.LookupIndexTime(INT64_MAX, stamp));
  EXPECT_EQ(stamp.PCTime, 3u);
  ASSERT_TRUE(store.LookupIndexTime(60001, stamp));
  EXPECT_EQ(stamp.PCTime, 2u);
  EXPECT_EQ(store.IndexTimeCount(), 51u);
  EXPECT_LE(store.IndexTimeCapacity(), 51u + 4096u);
}

TEST(IndexTimeMap, ClearingForANewStoreForgetsTheOldFilesIndexes) {
  MeasurementStore store;
  store.RecordIndexTime(1, 2, 1);
  store.ClearIndexTimeMap();
  PcStamp stamp;
  EXPECT_FALSE(store.LookupIndexTime(1, stamp));
}

}  // namespace
}  // namespace qn
