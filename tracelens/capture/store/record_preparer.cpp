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
// once per record. To sleep, the writer says which count it sleeps for and then looks at the
// count again; the preparing thread publishes its count and then looks at what the writer
// sleeps for. For a batch's last record both sides keep that order (sequentially consistent),
// so one of the two sees the other; a writer that an earlier count missed is woken by the next.
std::size_t RecordPreparer::WaitFor(std::size_t i) {
  Job& job = jobs_[finished_ % jobs_.size()];
  const auto needed = static_cast<std::uint32_t>(i + 1);
  if (seen_prepared_ < needed) seen_prepared_ = job.prepared.load(std::memory_order_acquire);
  while (seen_prepared_ < needed) {
    job.wanted.store(needed, std::memory_order_seq_cst);
    seen_prepared_ = job.prepared.load(std::memory_order_seq_cst);
    if (seen_prepared_ < needed) job.prepared.wait(seen_prepared_, std::memory_order_acquire);
    job.wanted.store(0, std::memory_order_relaxed);
    seen_prepared_ = job.prepared.load(std::memory_order_acquire);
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
    Publish(job, static_cast<std::uint32_t>(i + 1), i + 1 == count);
  }
}

// Only the writer's own count wakes it, once: the records before it would only have it look
// and sleep again.
// A full barrier per record would cost more than preparing some records: only the last one
// has it.
void RecordPreparer::Publish(Job& job, std::uint32_t count, bool last) {
  job.prepared.store(count, std::memory_order_release);
  if (last) std::atomic_thread_fence(std::memory_order_seq_cst);
  std::uint32_t wanted = job.wanted.load(std::memory_order_relaxed);
  if (wanted == 0 || count < wanted) return;
  if (!job.wanted.compare_exchange_strong(wanted, 0)) return;
  wakes_sent_.fetch_add(1, std::memory_order_relaxed);
  job.prepared.notify_one();
}

}  // namespace qn
