#include "tracelens/capture/core/msg_queue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qn {

namespace {

// Spare chunks kept for reuse once empty (512 KiB); more are given back to the heap. They cover a
// consumer that keeps up; a backlog that drains returns its memory.
constexpr std::size_t kSpareChunks = 8;
// Slots the ring starts with; it doubles when full and never exceeds the capacity.
constexpr std::size_t kInitialSlots = 64;
// Pauses a consumer tries for the lock before it sleeps on it (some microseconds).
constexpr int kConsumerLockTries = 256;

void CpuPause() {
#if defined(__x86_64__)
  __builtin_ia32_pause();
#endif
}

MsgQueueLimits Sanitized(MsgQueueLimits limits) {
  limits.capacity = std::max<std::size_t>(limits.capacity, 1);
  if (limits.byte_budget == 0) limits.byte_budget = SIZE_MAX;
  limits.byte_budget = std::max(limits.byte_budget, limits.max_msg_len);
  return limits;
}

}  // namespace

MsgQueue::MsgQueue(MsgQueueLimits limits, FullPolicy policy, LogFn log, DropFn on_drop)
    : limits_(Sanitized(limits)),
      policy_(policy),
      log_(std::move(log)),
      on_drop_(std::move(on_drop)),
      chunk_bytes_(std::max(kQueueChunkBytes, limits_.max_msg_len)) {}

MsgQueue::~MsgQueue() { Shutdown(); }

bool MsgQueue::HasRoomLocked(std::size_t len) const {
  return count_ < limits_.capacity && bytes_ + len <= limits_.byte_budget;
}

// A quarter of the queue free (in messages and in bytes, and room for the longest message),
// or empty: a parked producer then has a run of pushes before it parks again.
bool MsgQueue::AtResumeLevelLocked() const {
  const std::size_t room_count = std::max<std::size_t>(limits_.capacity / 4, 1);
  const std::size_t room_bytes = std::max(limits_.byte_budget / 4, limits_.max_msg_len);
  return count_ + room_count <= limits_.capacity && bytes_ <= limits_.byte_budget - room_bytes;
}

bool MsgQueue::ShouldWakeProducersLocked() const {
  return producers_waiting_ > 0 && AtResumeLevelLocked();
}

void MsgQueue::StoreLocked(std::span<const std::uint8_t> data, bool at_front) {
  if (!has_tail_chunk_ || chunks_[tail_chunk_].used + data.size() > chunk_bytes_) {
    if (free_chunks_.empty()) {
      free_chunks_.push_back(static_cast<std::uint32_t>(chunks_.size()));
      chunks_.emplace_back();
    }
    tail_chunk_ = free_chunks_.back();
    free_chunks_.pop_back();
    has_tail_chunk_ = true;
    Chunk& chunk = chunks_[tail_chunk_];
    if (!chunk.bytes) chunk.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(chunk_bytes_);
    chunk.used = 0;
  }
  Chunk& chunk = chunks_[tail_chunk_];
  const Slot slot{tail_chunk_, static_cast<std::uint32_t>(chunk.used),
                  static_cast<std::uint32_t>(data.size())};
  std::memcpy(chunk.bytes.get() + chunk.used, data.data(), data.size());
  chunk.used += data.size();
  ++chunk.live;

  if (count_ == ring_.size()) {
    // Unroll the ring into a larger one, oldest first.
    // Room was checked, so count_ < capacity and the ring does grow.
    std::vector<Slot> grown(std::min(limits_.capacity, std::max(kInitialSlots, ring_.size() * 2)));
    for (std::size_t i = 0; i < count_; ++i) grown[i] = ring_[(head_ + i) % ring_.size()];
    ring_.swap(grown);
    head_ = 0;
  }
  if (at_front) {
    head_ = (head_ + ring_.size() - 1) % ring_.size();
    ring_[head_] = slot;
  } else {
    ring_[(head_ + count_) % ring_.size()] = slot;
  }
  ++count_;
  bytes_ += data.size();
}

MsgQueue::Slot MsgQueue::TakeFrontLocked() {
  const Slot slot = ring_[head_];
  head_ = (head_ + 1) % ring_.size();
  --count_;
  bytes_ -= slot.size;
  return slot;
}

void MsgQueue::ReleaseLocked(const Slot& slot) {
  Chunk& chunk = chunks_[slot.chunk];
  if (--chunk.live != 0) return;
  if (slot.chunk == tail_chunk_ && has_tail_chunk_) {
    chunk.used = 0;  // empty: new messages start again at its beginning
    return;
  }
  if (free_chunks_.size() >= kSpareChunks) chunk.bytes.reset();
  free_chunks_.push_back(slot.chunk);
}

void MsgQueue::DropFrontLocked() { ReleaseLocked(TakeFrontLocked()); }

// Half of what is held, not half the capacity: when the byte budget is what is full, far
// fewer messages are held than the capacity counts.
std::size_t MsgQueue::DropHalfLocked(std::size_t keep_bytes) {
  const std::size_t before = count_;
  const std::size_t half = std::max<std::size_t>(count_ / 2, 1);
  const auto drop_one = [this] {
    const Slot slot = TakeFrontLocked();
    if (on_drop_) on_drop_({BytesOf(slot), slot.size});
    ReleaseLocked(slot);
  };
  for (std::size_t i = 0; i < half && count_ != 0; ++i) drop_one();
  while (count_ != 0 && bytes_ > keep_bytes) drop_one();
  dropped_ += before - count_;
  not_full_.notify_all();
  return before - count_;
}

std::string FullQueueLine(std::size_t dropped, std::uint64_t lost_so_far) {
  return "mq_maxmsgs ful: " + std::to_string(dropped) + " messages dropped, the new one refused (" +
         std::to_string(lost_so_far) + " lost so far)";
}

template <typename Ready>
bool MsgQueue::WaitLocked(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          int& waiters, std::chrono::milliseconds wait, Ready ready) {
  if (wait == std::chrono::milliseconds(0) || shut_down_ || ready()) return !shut_down_ && ready();
  auto done = [&] { return shut_down_ || ready(); };
  ++waiters;
  if (wait < std::chrono::milliseconds(0)) {
    cv.wait(lock, done);
  } else {
    cv.wait_for(lock, wait, done);
  }
  --waiters;
  return !shut_down_ && ready();
}

// A producer pushing message after message frees the lock only for a moment each time: a
// consumer asleep on it would be woken into a lock taken again, and on a busy machine wait for
// a processor each time. So a consumer that finds the lock taken says so and tries for it a
// while before it sleeps, and producers wait (asleep, leaving the processor to the consumer)
// until it has the lock: it takes the lock as soon as the one push that holds it is done.
std::unique_lock<std::mutex> MsgQueue::ConsumerLock() {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (lock.owns_lock()) return lock;
  consumer_queued_.store(true, std::memory_order_relaxed);
  for (int i = 0; i < kConsumerLockTries && !lock.try_lock(); ++i) CpuPause();
  if (!lock.owns_lock()) lock.lock();
  consumer_queued_.store(false, std::memory_order_relaxed);
  consumer_queued_.notify_all();
  return lock;
}

std::unique_lock<std::mutex> MsgQueue::ProducerLock() {
  consumer_queued_.wait(true, std::memory_order_relaxed);
  return std::unique_lock(mutex_);
}

std::size_t MsgQueue::ShedLocked(std::unique_lock<std::mutex>& lock, std::size_t keep_bytes,
                                 std::span<const std::uint8_t> refused) {
  const std::size_t before = bytes_;
  const std::size_t dropped = DropHalfLocked(keep_bytes);
  if (on_drop_) on_drop_(refused);
  const std::size_t freed = before - bytes_;
  lock.unlock();
  Refuse();
  if (log_) log_(FullQueueLine(dropped, dropped_.load() + refused_.load()));
  return freed;
}

std::size_t MsgQueue::ShedAsFull(std::size_t bytes, std::span<const std::uint8_t> refused) {
  std::unique_lock lock = ProducerLock();
  if (shut_down_) return 0;
  return ShedLocked(lock, bytes_ > bytes ? bytes_ - bytes : 0, refused);
}

bool MsgQueue::Refuse() {
  ++refused_;
  return false;
}

bool MsgQueue::Push(std::span<const std::uint8_t> data, FullMode mode, bool at_front,
                    std::chrono::milliseconds max_wait) {
  if (data.empty() || data.size() > limits_.max_msg_len) return Refuse();
  const std::size_t len = data.size();
  bool wake_consumer = false;
  {
    std::unique_lock lock = ProducerLock();
    if (shut_down_) return Refuse();
    if (!HasRoomLocked(len)) {
      if (policy_ == FullPolicy::kServer) {
        ShedLocked(lock, limits_.byte_budget - len, data);
        return false;
      }
      if (mode == FullMode::kDropOldestHalf) {
        DropHalfLocked(limits_.byte_budget - len);
      } else if (!WaitLocked(lock, not_full_, producers_waiting_, max_wait,
                             [&] { return HasRoomLocked(len); })) {
        return Refuse();
      }
    }
    StoreLocked(data, at_front);
    wake_consumer = consumers_waiting_ > 0;
  }
  if (wake_consumer) not_empty_.notify_one();
  return true;
}

std::size_t MsgQueue::Pop(std::span<std::uint8_t> dst, std::chrono::milliseconds wait) {
  if (dst.empty()) return 0;
  std::size_t length = 0;
  bool wake_producers = false;
  {
    std::unique_lock lock = ConsumerLock();
    if (!WaitLocked(lock, not_empty_, consumers_waiting_, wait, [this] { return count_ != 0; }))
      return 0;
    const Slot slot = TakeFrontLocked();
    if (slot.size > dst.size()) {
      ++discarded_;
    } else {
      std::memcpy(dst.data(), BytesOf(slot), slot.size);
      length = slot.size;
    }
    ReleaseLocked(slot);
    wake_producers = ShouldWakeProducersLocked();
  }
  if (wake_producers) not_full_.notify_all();
  return length;
}

std::size_t MsgQueue::PopBatch(MsgBatch& out, std::size_t max_messages, std::size_t max_len,
                               std::chrono::milliseconds wait) {
  out.Clear();
  if (max_messages == 0) return 0;
  bool wake_producers = false;
  {
    std::unique_lock lock = ConsumerLock();
    const bool ready =
        WaitLocked(lock, not_empty_, consumers_waiting_, wait, [this] { return count_ != 0; });
    out.dropped_before_ = dropped_.load();
    if (!ready) return 0;
    for (std::size_t i = 0; i < max_messages && count_ != 0; ++i) {
      const Slot slot = TakeFrontLocked();
      if (slot.size > max_len) {
        ++discarded_;
      } else {
        out.Append(BytesOf(slot), slot.size);
      }
      ReleaseLocked(slot);
    }
    wake_producers = ShouldWakeProducersLocked();
  }
  if (wake_producers) not_full_.notify_all();
  return out.Size();
}

void MsgQueue::Clear() {
  {
    std::lock_guard lock(mutex_);
    while (count_ != 0) ReleaseLocked(TakeFrontLocked());
  }
  not_full_.notify_all();
}

std::size_t MsgQueue::DropOldest(std::size_t n) {
  std::size_t dropped = 0;
  {
    std::lock_guard lock(mutex_);
    for (; dropped < n && count_ != 0; ++dropped) DropFrontLocked();
    dropped_ += dropped;
  }
  not_full_.notify_all();
  return dropped;
}

bool MsgQueue::WaitForRoom(std::size_t len, std::chrono::milliseconds wait) {
  std::unique_lock lock = ProducerLock();
  return WaitLocked(lock, not_full_, producers_waiting_, wait, [&] { return HasRoomLocked(len); });
}

void MsgQueue::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    shut_down_ = true;
  }
  not_empty_.notify_all();
  not_full_.notify_all();
}

std::size_t MsgQueue::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

std::size_t MsgQueue::ByteCount() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace qn
