// MsgQueue: the bounded, thread-safe FIFO of byte messages through which the engine's
// threads hand records to each other (receive, dispatch and send queues; the trace server's
// relay queues). Every message is copied in on push and copied out on pop.
//
// Invariants (mutex_ guards items_, bytes_ and shut_down_):
//   (1) items_.size() <= capacity and bytes_ <= byte budget after every call returns.
//   (2) A full queue is checked and trimmed under one lock, so two producers that meet a
//       full queue together drop one half between them, not one half each.
//   (3) Every message lost is counted: dropped (a full queue trimmed, DropOldest), discarded
//       (longer than the pop's buffer) or refused (not stored by a push).
//   (4) After Shutdown() every waiter wakes and returns "nothing" (false / 0), and every later
//       call does the same. A queue is destroyed only after its users are joined: shut it
//       down, join the threads that use it, then destroy it.
// No lock is held while a message is allocated or copied.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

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
  kDropOldestHalf = 0,  // discard the oldest capacity / 2 messages, then store (never blocks)
  kBlock = -1,          // wait for room (bounded by the push's max_wait)
};

enum class FullPolicy {
  kViewer,  // as the push's FullMode says
  kServer,  // discard the oldest capacity / 2 messages, log "mq_maxmsgs ful", refuse
};

inline constexpr std::chrono::milliseconds kWaitForever{-1};  // until it can go on or Shutdown

class MsgQueue {
 public:
  using LogFn = std::function<void(std::string_view line)>;

  explicit MsgQueue(MsgQueueLimits limits = kViewerQueueLimits,
                    FullPolicy policy = FullPolicy::kViewer, LogFn log = {});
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

  void Clear();
  // Discards up to `n` oldest messages; returns how many.
  std::size_t DropOldest(std::size_t n);
  // Wakes every waiter; from now on pushes are refused and pops return 0.
  void Shutdown();

  std::size_t Count() const;
  std::size_t ByteCount() const;
  const MsgQueueLimits& limits() const { return limits_; }
  std::uint64_t Dropped() const { return dropped_.load(); }
  std::uint64_t Discarded() const { return discarded_.load(); }
  std::uint64_t Refused() const { return refused_.load(); }

 private:
  bool HasRoomLocked(std::size_t len) const;
  // Discards the oldest capacity / 2 messages, then more until `len` fits the byte budget.
  void DropHalfLocked(std::size_t len);
  void DropFrontLocked();
  // Waits on `cv` until `ready` or Shutdown, at most `wait` (negative: no limit); true when
  // ready and not shut down.
  template <typename Ready>
  bool WaitLocked(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                  std::chrono::milliseconds wait, Ready ready);
  bool Refuse();

  const MsgQueueLimits limits_;
  const FullPolicy policy_;
  const LogFn log_;

  mutable std::mutex mutex_;  // guards items_, bytes_, shut_down_
  std::condition_variable not_empty_;
  std::condition_variable not_full_;
  std::deque<std::vector<std::uint8_t>> items_;
  std::size_t bytes_ = 0;
  bool shut_down_ = false;

  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::uint64_t> discarded_{0};
  std::atomic<std::uint64_t> refused_{0};
};

}  // namespace qn
