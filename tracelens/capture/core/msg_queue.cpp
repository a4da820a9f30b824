#include "tracelens/capture/core/msg_queue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qn {

namespace {

MsgQueueLimits Sanitized(MsgQueueLimits limits) {
  limits.capacity = std::max<std::size_t>(limits.capacity, 1);
  if (limits.byte_budget == 0) limits.byte_budget = SIZE_MAX;
  limits.byte_budget = std::max(limits.byte_budget, limits.max_msg_len);
  return limits;
}

}  // namespace

MsgQueue::MsgQueue(MsgQueueLimits limits, FullPolicy policy, LogFn log)
    : limits_(Sanitized(limits)), policy_(policy), log_(std::move(log)) {}

MsgQueue::~MsgQueue() { Shutdown(); }

bool MsgQueue::HasRoomLocked(std::size_t len) const {
  return items_.size() < limits_.capacity && bytes_ + len <= limits_.byte_budget;
}

void MsgQueue::DropFrontLocked() {
  bytes_ -= items_.front().size();
  items_.pop_front();
  ++dropped_;
}

void MsgQueue::DropHalfLocked(std::size_t len) {
  const std::size_t half = std::max<std::size_t>(limits_.capacity / 2, 1);
  for (std::size_t i = 0; i < half && !items_.empty(); ++i) DropFrontLocked();
  while (!items_.empty() && bytes_ + len > limits_.byte_budget) DropFrontLocked();
  not_full_.notify_all();
}

template <typename Ready>
bool MsgQueue::WaitLocked(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          std::chrono::milliseconds wait, Ready ready) {
  if (wait == std::chrono::milliseconds(0)) return !shut_down_ && ready();
  auto done = [&] { return shut_down_ || ready(); };
  if (wait < std::chrono::milliseconds(0)) {
    cv.wait(lock, done);
  } else {
    cv.wait_for(lock, wait, done);
  }
  return !shut_down_ && ready();
}

bool MsgQueue::Refuse() {
  ++refused_;
  return false;
}

bool MsgQueue::Push(std::span<const std::uint8_t> data, FullMode mode, bool at_front,
                    std::chrono::milliseconds max_wait) {
  if (data.empty() || data.size() > limits_.max_msg_len) return Refuse();
  std::vector<std::uint8_t> copy(data.begin(), data.end());
  const std::size_t len = copy.size();
  {
    std::unique_lock lock(mutex_);
    if (shut_down_) return Refuse();
    if (!HasRoomLocked(len)) {
      if (policy_ == FullPolicy::kServer) {
        DropHalfLocked(len);
        lock.unlock();
        if (log_) log_("mq_maxmsgs ful");
        return Refuse();
      }
      if (mode == FullMode::kDropOldestHalf) {
        DropHalfLocked(len);
      } else if (!WaitLocked(lock, not_full_, max_wait, [&] { return HasRoomLocked(len); })) {
        return Refuse();
      }
    }
    bytes_ += len;
    if (at_front) {
      items_.push_front(std::move(copy));
    } else {
      items_.push_back(std::move(copy));
    }
  }
  not_empty_.notify_one();
  return true;
}

std::size_t MsgQueue::Pop(std::span<std::uint8_t> dst, std::chrono::milliseconds wait) {
  if (dst.empty()) return 0;
  std::vector<std::uint8_t> message;
  {
    std::unique_lock lock(mutex_);
    if (!WaitLocked(lock, not_empty_, wait, [this] { return !items_.empty(); })) return 0;
    message = std::move(items_.front());
    items_.pop_front();
    bytes_ -= message.size();
  }
  not_full_.notify_all();
  if (message.size() > dst.size()) {
    ++discarded_;
    return 0;
  }
  std::memcpy(dst.data(), message.data(), message.size());
  return message.size();
}

void MsgQueue::Clear() {
  std::deque<std::vector<std::uint8_t>> old;
  {
    std::lock_guard lock(mutex_);
    old.swap(items_);
    bytes_ = 0;
  }
  not_full_.notify_all();
}

std::size_t MsgQueue::DropOldest(std::size_t n) {
  std::size_t dropped = 0;
  {
    std::lock_guard lock(mutex_);
    for (; dropped < n && !items_.empty(); ++dropped) DropFrontLocked();
  }
  not_full_.notify_all();
  return dropped;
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
  return items_.size();
}

std::size_t MsgQueue::ByteCount() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace qn
