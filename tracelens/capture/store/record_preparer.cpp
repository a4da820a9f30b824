#include "tracelens/capture/store/record_preparer.h"

#include "tracelens/capture/store/log_store.h"

namespace qn {

RecordPreparer::RecordPreparer(AheadDecoder& decoder, PendingRecordBuffer& pending,
                               std::size_t max_batch)
    : decoder_(decoder), pending_(pending), max_batch_(max_batch) {
  decoder_.ReserveSlots(jobs_.size() * max_batch_);
  thread_ = std::thread(&RecordPreparer::Run, this);
}

RecordPreparer::~RecordPreparer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  begun_cv_.notify_one();
  thread_.join();
}

void RecordPreparer::Begin(MsgBatch& batch) {
  std::lock_guard lock(mutex_);
  Job& job = jobs_[begun_ % jobs_.size()];
  job.batch = &batch;
  job.prepared.store(0, std::memory_order_relaxed);
  ++begun_;
  begun_cv_.notify_one();
}

// The count the preparing thread publishes is read again only when the writer has caught up
// with the last one read: its line moves between the cores once per run of records, not
// once per record.
std::size_t RecordPreparer::WaitFor(std::size_t i) {
  std::atomic<std::uint32_t>& prepared = jobs_[finished_ % jobs_.size()].prepared;
  while (seen_prepared_ <= i) {
    seen_prepared_ = prepared.load(std::memory_order_acquire);
    if (seen_prepared_ <= i) prepared.wait(seen_prepared_, std::memory_order_acquire);
  }
  return SlotOf(i);
}

void RecordPreparer::Run() {
  for (std::uint64_t next = 0;; ++next) {
    {
      std::unique_lock lock(mutex_);
      begun_cv_.wait(lock, [&] { return stop_ || begun_ > next; });
      if (stop_) return;
    }
    PrepareJob(next);
  }
}

void RecordPreparer::PrepareJob(std::uint64_t job_number) {
  const std::size_t index = job_number % jobs_.size();
  Job& job = jobs_[index];
  MsgBatch& batch = *job.batch;
  // Read once: after the last record's count is published the writer may refill the batch.
  const std::size_t count = batch.Size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<std::uint8_t> record = batch[i];
    pending_.Set(record);
    decoder_.Prepare(record, index * max_batch_ + i);
    job.prepared.store(static_cast<std::uint32_t>(i + 1), std::memory_order_release);
    job.prepared.notify_one();
  }
}

}  // namespace qn
