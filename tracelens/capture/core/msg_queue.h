// MsgQueue: the bounded, thread-safe FIFO of byte messages through which the engine's
// threads hand records to each other (receive, dispatch and send queues; the trace server's
// relay queues). Every message is copied in on push and copied out on pop.
//
// Invariants (mutex_ guards everything below it in the class):
//   (1) Count() <= capacity and ByteCount() <= byte budget after every call returns.
//   (2) A full queue is checked and trimmed under one lock, so two producers that meet a
//       full queue together drop one half between them, not one half each.
//   (3) Every message lost is counted: dropped (a full queue trimmed, DropOldest, ShedAsFull),
//       discarded (longer than the pop's buffer) or refused (not stored by a push, or its place
//       given up by ShedAsFull). The owner's DropFn sees each message a full queue drops or
//       ShedAsFull sheds, and the one the server policy refuses, so that it can tell where in
//       the stream they were.
//   (4) After Shutdown() every waiter wakes and returns "nothing" (false / 0), and every later
//       call does the same. A queue is destroyed only after its users are joined: shut it
//       down, join the threads that use it, then destroy it.
//   (5) Message bytes live in chunks of at least kQueueChunkBytes that are reused once every
//       message in them is taken out; a few spare chunks are kept, the rest given back. So a
//       steady stream allocates nothing: a heap block per message made the consumer free
//       what the producer's thread had allocated, and both waited on the allocator's lock.
//   (6) A blocked producer is woken only when the queue has fallen to its resume level (a
//       quarter of it free, or empty), not by every pop; a consumer only when it waits.
//   (7) A consumer that finds the lock taken gets it next: producers wait while it waits, so
//       a stream of pushes does not keep it asleep. A consumer holds the lock only briefly,
//       so producers wait no longer than one pop.
// Messages are copied in and out under the lock: a copy of a record costs less than the
// allocation it replaces, and a batch pop takes many messages for one lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tracelens/capture/core/cache_lines.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {

struct MsgQueueLimits {
  std::size_t capacity;     // messages held at once
  std::size_t max_msg_len;  // longest message accepted, bytes
  std::size_t byte_budget;  // bytes held at once; 0: no limit; raised to max_msg_len if smaller
};

// Viewer queues: 200000 messages of up to 16384 bytes. The byte budget keeps a stalled
// consumer from holding 200000 x 16 KB; 256 MiB is over 60000 records of the largest size.
inline constexpr MsgQueueLimits kViewerQueueLimits{200000, 16384, std::size_t{256} << 20};
// Trace-server queues: 1,000,000 messages of up to 65536 bytes, at most 1 GiB held.
inline constexpr MsgQueueLimits kServerQueueLimits{1000000, 65536, std::size_t{1} << 30};
// Pop buffer of the trace server's relay and of the store's writer: one whole record.
inline constexpr std::size_t kRecordPopBufferSize = kMaxDiagItemSize;

// What a push into a full queue does.
enum class FullMode : int {
  kDropOldestHalf = 0,  // discard the oldest half of the messages held, then more until the
                        // new one fits; then store (never blocks)
  kBlock = -1,          // wait for room (bounded by the push's max_wait)
};

enum class FullPolicy {
  kViewer,  // as the push's FullMode says
  kServer,  // discard as kDropOldestHalf does, log FullQueueLine, refuse
};

// The server policy's log line: "mq_maxmsgs ful" with the messages this push dropped and all
// the queue lost so far: dropped and refused, the refused new one included.
std::string FullQueueLine(std::size_t dropped, std::uint64_t lost_so_far);

inline constexpr std::chrono::milliseconds kWaitForever{-1};  // until it can go on or Shutdown

// Smallest block of message storage; a chunk is never smaller than the longest message.
inline constexpr std::size_t kQueueChunkBytes = std::size_t{64} << 10;

// Reusable buffers for MsgQueue::PopBatch: the messages of one batch back to back. Reusing
// one batch for every pop keeps the consumer from allocating once its buffers have grown.
class MsgBatch {
 public:
  std::size_t Size() const { return ends_.size(); }
  bool Empty() const { return ends_.empty(); }
  // Message `i`, oldest first; writable, so that a consumer can patch a record in place.
  std::span<std::uint8_t> operator[](std::size_t i) {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return {bytes_.data() + begin, ends_[i] - begin};
  }
  void Clear() {
    bytes_.clear();
    ends_.clear();
  }
  // The queue's drop count when this batch was taken: every message dropped before it is
  // counted, none dropped after it. Every message of the batch is newer than those.
  std::uint64_t DroppedBefore() const { return dropped_before_; }

 private:
  friend class MsgQueue;
  void Append(const std::uint8_t* data, std::size_t size) {
    bytes_.insert(bytes_.end(), data, data + size);
    ends_.push_back(bytes_.size());
  }

  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> ends_;  // end offset of each message in bytes_
  std::uint64_t dropped_before_ = 0;
};

class MsgQueue {
 public:
  using LogFn = std::function<void(std::string_view line)>;
  // Sees each message a full queue drops, and the one the server policy refuses, under the
  // queue's lock, before the queue's line is logged.
  using DropFn = std::function<void(std::span<const std::uint8_t> message)>;

  explicit MsgQueue(MsgQueueLimits limits = kViewerQueueLimits,
                    FullPolicy policy = FullPolicy::kViewer, LogFn log = {}, DropFn on_drop = {});
  ~MsgQueue();
  MsgQueue(const MsgQueue&) = delete;
  MsgQueue& operator=(const MsgQueue&) = delete;

  // Stores a copy of `data` at the tail, or at the head with `at_front` (taken out next).
  // False when not stored: empty or longer than max_msg_len, refused by the server policy,
  // no room within `max_wait` in kBlock mode, or shut down.
  bool Push(std::span<const std::uint8_t> data, FullMode mode = FullMode::kDropOldestHalf,
            bool at_front = false, std::chrono::milliseconds max_wait = kWaitForever);

  // Takes the oldest message into `dst` and returns its length; 0 when there is none
  // within `wait` (0: do not wait), after Shutdown, or when the message is longer than
  // `dst` (it is then discarded and counted).
  std::size_t Pop(std::span<std::uint8_t> dst,
                  std::chrono::milliseconds wait = std::chrono::milliseconds(0));
  // Takes up to `max_messages` of the oldest messages into `out` (cleared first) under one
  // lock and returns how many it holds. Waits as Pop does while the queue is empty. A
  // message longer than `max_len` is discarded and counted, as Pop does with a short
  // buffer; so 0 can also mean that every message taken was discarded. The batch notes the
  // drop count at the pop (MsgBatch::DroppedBefore), also when it is empty.
  std::size_t PopBatch(MsgBatch& out, std::size_t max_messages, std::size_t max_len,
                       std::chrono::milliseconds wait = std::chrono::milliseconds(0));

  void Clear();
  // Discards up to `n` oldest messages; returns how many.
  std::size_t DropOldest(std::size_t n);
  // What a server-policy push into a full queue does, asked for from outside (a limit shared
  // by several queues is reached): discards the oldest half of the messages held, then more
  // until `bytes` are freed, counts `refused` (the new message) as refused and logs
  // FullQueueLine. The caller then does not push `refused` into this queue. Returns the bytes
  // freed.
  std::size_t ShedAsFull(std::size_t bytes, std::span<const std::uint8_t> refused);
  // Waits up to `wait` until a message of `len` bytes fits without dropping anything (as a
  // kBlock push waits, woken at the resume level); false when it does not fit by then or the
  // queue is shut down. Lets the one producer of a queue that must not drop wait without a
  // refusal being counted for each bound of its wait.
  bool WaitForRoom(std::size_t len, std::chrono::milliseconds wait);
  // Wakes every waiter; from now on pushes are refused and pops return 0.
  void Shutdown();

  std::size_t Count() const;
  std::size_t ByteCount() const;
  const MsgQueueLimits& limits() const { return limits_; }
  // Grows by a whole drop at a time.
  std::uint64_t Dropped() const { return dropped_.load(); }
  std::uint64_t Discarded() const { return discarded_.load(); }
  std::uint64_t Refused() const { return refused_.load(); }

 private:
  // Where a message's bytes are: `size` bytes at `offset` of chunk `chunk`.
  struct Slot {
    std::uint32_t chunk;
    std::uint32_t offset;
    std::uint32_t size;
  };
  struct Chunk {
    std::unique_ptr<std::uint8_t[]> bytes;  // null while given back
    std::size_t used = 0;                   // bytes handed out from its start
    std::size_t live = 0;                   // messages in it not yet taken out
  };

  bool HasRoomLocked(std::size_t len) const;
  bool AtResumeLevelLocked() const;
  // Discards the oldest half of the messages held, then more until at most `keep_bytes` are
  // held; returns how many.
  std::size_t DropHalfLocked(std::size_t keep_bytes);
  // The server policy's full queue: DropHalfLocked, the new message `refused` refused,
  // FullQueueLine logged (after the lock is released); returns the bytes freed.
  std::size_t ShedLocked(std::unique_lock<std::mutex>& lock, std::size_t keep_bytes,
                         std::span<const std::uint8_t> refused);
  void DropFrontLocked();
  // Copies `data` into the tail chunk (a new one when it does not fit) and links it.
  void StoreLocked(std::span<const std::uint8_t> data, bool at_front);
  // Unlinks the oldest message and returns its slot; its bytes stay valid until the next
  // StoreLocked.
  Slot TakeFrontLocked();
  void ReleaseLocked(const Slot& slot);
  const std::uint8_t* BytesOf(const Slot& slot) const {
    return chunks_[slot.chunk].bytes.get() + slot.offset;
  }
  // True when producers parked on a full queue should be woken now that messages left it.
  bool ShouldWakeProducersLocked() const;
  // Waits on `cv` until `ready` or Shutdown, at most `wait` (negative: no limit); true when
  // ready and not shut down. `waiters` counts the threads waiting on `cv`.
  template <typename Ready>
  bool WaitLocked(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int& waiters,
                  std::chrono::milliseconds wait, Ready ready);
  bool Refuse();
  // The lock, for a consumer's pop and for a producer's push (invariant 7).
  std::unique_lock<std::mutex> ConsumerLock();
  std::unique_lock<std::mutex> ProducerLock();

  const MsgQueueLimits limits_;
  const FullPolicy policy_;
  const LogFn log_;
  const DropFn on_drop_;
  const std::size_t chunk_bytes_;

  mutable std::mutex mutex_;  // guards the members below, up to the counters
  std::condition_variable not_empty_;
  std::condition_variable not_full_;
  int consumers_waiting_ = 0;
  int producers_waiting_ = 0;
  std::vector<Slot> ring_;  // messages, oldest at head_; grows by doubling
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::vector<Chunk> chunks_;
  std::vector<std::uint32_t> free_chunks_;  // indexes of chunks without live messages
  std::uint32_t tail_chunk_ = 0;            // chunk that new messages go into
  bool has_tail_chunk_ = false;
  std::size_t bytes_ = 0;
  bool shut_down_ = false;

  // A consumer waits for the lock: producers wait (invariant 7). On a line of its own, read by
  // every push.
  alignas(kCacheLine) std::atomic<bool> consumer_queued_{false};
  alignas(kCacheLine) std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::uint64_t> discarded_{0};
  std::atomic<std::uint64_t> refused_{0};
};

}  // namespace qn
