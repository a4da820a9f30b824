// RecordPreparer: runs the first half of decoding (AheadDecoder::Prepare) for the writer's
// batches on a thread of its own, so that the writer spends its time on rows. The writer may
// begin the next batch before it has stored the current one: the preparing thread then goes
// on with it while the writer stores, and no batch starts with the writer waiting.
//
// Invariants:
//   (1) At most two batches are begun and not finished. Batches are prepared in the order
//       begun, records in order; record i of a batch goes into slot Slot(i) of its job, and
//       the two jobs' slots do not overlap.
//   (2) WaitFor(i) returns once record i of the oldest unfinished batch is prepared: what
//       Prepare wrote is then visible to the writer (release on the preparing thread, acquire
//       in WaitFor). A writer that has to sleep first says up to which count it sleeps; the
//       preparing thread wakes it once, when that count is reached, and never otherwise.
//   (3) The writer begins a batch only after it finished the one two before it, having
//       waited for every record of it, so the preparing thread never touches a batch or
//       slots the writer still uses or refills.
//   (4) Each record is copied into the crash copy (`pending`) before it is prepared: the
//       record being read when the process crashes is the one kept.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "tracelens/capture/core/cache_lines.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/store/record_decoder.h"

namespace qn {

struct PendingRecordBuffer;

class RecordPreparer {
 public:
  // Batches hold at most `max_batch` records.
  RecordPreparer(AheadDecoder& decoder, PendingRecordBuffer& pending, std::size_t max_batch);
  ~RecordPreparer();
  RecordPreparer(const RecordPreparer&) = delete;
  RecordPreparer& operator=(const RecordPreparer&) = delete;

  // Starts preparing every record of `batch`, after the batch begun before it.
  void Begin(MsgBatch& batch);
  // Waits until record `i` of the oldest unfinished batch is prepared; the slot it is in.
  std::size_t WaitFor(std::size_t i);
  // The slot of record `i` of the oldest unfinished batch when the writer knows it prepared
  // (from an earlier WaitFor), without waiting; -1 otherwise.
  std::ptrdiff_t KnownPreparedSlot(std::size_t i) const {
    return i < seen_prepared_ ? static_cast<std::ptrdiff_t>(SlotOf(i)) : -1;
  }
  // The writer is done with the oldest unfinished batch.
  void Finish() {
    ++finished_;
    seen_prepared_ = 0;
  }
  // How many times the preparing thread has woken the writer.
  std::uint64_t WakesSent() const { return wakes_sent_.load(std::memory_order_relaxed); }

 private:
  // Each job's count on a cache line of its own, away from the writer's fields: the
  // preparing thread writes it once per record.
  struct alignas(kCacheLine) Job {
    MsgBatch* batch = nullptr;
    std::atomic<std::uint32_t> prepared{0};  // records of the batch prepared
    std::atomic<std::uint32_t> wanted{0};    // the count the writer sleeps for; 0: none
  };

  // The slot of record `i` of the oldest unfinished batch.
  std::size_t SlotOf(std::size_t i) const { return (finished_ % jobs_.size()) * max_batch_ + i; }
  void Run();
  void PrepareJob(std::uint64_t job);
  // Publishes `count` records of `job` prepared, waking the writer when it sleeps for them;
  // `last`: the batch's last record.
  void Publish(Job& job, std::uint32_t count, bool last);

  AheadDecoder& decoder_;
  PendingRecordBuffer& pending_;
  const std::size_t max_batch_;
  std::array<Job, 2> jobs_;  // job n is jobs_[n % 2], its slots from (n % 2) * max_batch_
  alignas(kCacheLine) std::uint64_t finished_ = 0;  // the writer's
  std::uint32_t seen_prepared_ = 0;           // the writer's last reading of its batch's count
  std::atomic<std::uint64_t> wakes_sent_{0};  // the preparing thread's

  alignas(kCacheLine) std::mutex mutex_;  // guards begun_ and stop_
  std::condition_variable begun_cv_;
  std::uint64_t begun_ = 0;  // batches begun
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace qn
