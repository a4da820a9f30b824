// The writer's preparing thread: batches prepared in order into slots of their own, the
// writer let through record by record, and the crash copy holding the record being read.
#include "tracelens/capture/store/record_preparer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tracelens/capture/store/log_store.h"

namespace qn {
namespace {

using namespace std::chrono_literals;

// Notes which record (its first byte) each slot got; can hold at one record until released.
class SlotDecoder final : public AheadDecoder {
 public:
  void ReserveSlots(std::size_t count) override { slots = std::vector<int>(count, -1); }
  void Prepare(std::span<const std::uint8_t> record, std::size_t slot) override {
    if (record[0] == hold_at) {
      held = true;
      while (!released) std::this_thread::sleep_for(1ms);
    }
    if (per_record.count() > 0) std::this_thread::sleep_for(per_record);
    slots[slot] = record[0];
  }
  void Fetch(std::size_t) override {}
  DecodeVerdict DecodePrepared(std::span<std::uint8_t>, std::size_t, RowSink&) override {
    return {};
  }

  std::vector<int> slots;
  int hold_at = -1;
  std::chrono::microseconds per_record{0};  // how long each record takes to prepare
  std::atomic<bool> held{false};
  std::atomic<bool> released{false};
};

// A batch of records of two bytes each, {value, 0xEE}.
void FillBatch(MsgBatch& batch, std::initializer_list<std::uint8_t> values) {
  MsgQueue queue;
  for (const std::uint8_t v : values) queue.Push(Bytes{v, 0xEE});
  queue.PopBatch(batch, values.size(), 16);
}

TEST(RecordPreparer, TwoBatchesArePreparedInOrderIntoSlotsOfTheirOwn) {
  constexpr std::size_t kMaxBatch = 8;
  SlotDecoder decoder;
  PendingRecordBuffer pending;
  RecordPreparer preparer(decoder, pending, kMaxBatch);
  ASSERT_EQ(decoder.slots.size(), 2 * kMaxBatch);
  MsgBatch first, second;
  FillBatch(first, {10, 11, 12});
  FillBatch(second, {20, 21});

  preparer.Begin(first);
  preparer.Begin(second);  // begun before the first is stored, as the writer does
  std::vector<int> seen;
  for (std::size_t i = 0; i < first.Size(); ++i) seen.push_back(decoder.slots[preparer.WaitFor(i)]);
  preparer.Finish();
  for (std::size_t i = 0; i < second.Size(); ++i) {
    const std::size_t slot = preparer.WaitFor(i);
    EXPECT_EQ(slot, kMaxBatch + i);
    seen.push_back(decoder.slots[slot]);
  }
  preparer.Finish();
  EXPECT_EQ(seen, (std::vector<int>{10, 11, 12, 20, 21}));

  // The third batch takes the first one's slots again.
  MsgBatch third;
  FillBatch(third, {30});
  preparer.Begin(third);
  EXPECT_EQ(decoder.slots[preparer.WaitFor(0)], 30);
  EXPECT_EQ(preparer.WaitFor(0), 0u);
  preparer.Finish();
}

TEST(RecordPreparer, TheWriterGoesOnUpToTheRecordBeingReadWhichTheCrashCopyHolds) {
  SlotDecoder decoder;
  decoder.hold_at = 12;
  PendingRecordBuffer pending;
  RecordPreparer preparer(decoder, pending, 8);
  MsgBatch batch;
  FillBatch(batch, {10, 11, 12, 13});
  preparer.Begin(batch);

  EXPECT_EQ(decoder.slots[preparer.WaitFor(1)], 11);  // the records before the held one
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!decoder.held) {
    ASSERT_LT(std::chrono::steady_clock::now(), until);
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(pending.length.load(), 2u);
  EXPECT_EQ(pending.bytes[0], 12);
  EXPECT_EQ(pending.bytes[1], 0xEE);

  decoder.released = true;
  EXPECT_EQ(decoder.slots[preparer.WaitFor(3)], 13);
  EXPECT_EQ(pending.bytes[0], 13);
  preparer.Finish();
}

// The writer waits for runs of records, as the store does (the run's last record, then each
// record of it): a preparing thread slower than the writer wakes it once per run, when the
// run is complete, never for the records before.
TEST(RecordPreparer, ASleepingWriterIsWokenOncePerRunItWaitsFor) {
  constexpr std::size_t kRecords = 256;
  constexpr std::size_t kRun = 64;
  SlotDecoder decoder;
  decoder.per_record = 20us;
  PendingRecordBuffer pending;
  RecordPreparer preparer(decoder, pending, kRecords);
  MsgQueue queue;
  for (std::size_t i = 0; i < kRecords; ++i) queue.Push(Bytes{std::uint8_t(i), 0xEE});
  MsgBatch batch;
  ASSERT_EQ(queue.PopBatch(batch, kRecords, 16), kRecords);

  preparer.Begin(batch);
  std::vector<int> seen;
  for (std::size_t first = 0; first < kRecords; first += kRun) {
    preparer.WaitFor(first + kRun - 1);
    for (std::size_t i = first; i < first + kRun; ++i) {
      seen.push_back(decoder.slots[preparer.WaitFor(i)]);
    }
  }
  preparer.Finish();
  for (std::size_t i = 0; i < kRecords; ++i) ASSERT_EQ(seen[i], int(i)) << i;
  EXPECT_LE(preparer.WakesSent(), kRecords / kRun);
}

}  // namespace
}  // namespace qn
