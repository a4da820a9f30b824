#include "portmux/relay_queue.h"

#include <cstring>

namespace qn::portmux {

bool RelayQueue::Push(std::span<const std::uint8_t> message) {
  if (message.empty()) return false;
  {
    std::lock_guard lock(mutex_);
    if (items_.size() < capacity_) {
      items_.emplace_back(message.begin(), message.end());
      ready_.notify_one();
      return true;
    }
    // A consumer that fell this far behind loses the older half rather than stall the
    // producer; the new message is refused with it.
    const std::size_t drop = capacity_ / 2;
    items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(drop));
    dropped_ += drop + 1;
  }
  log_.Line("mq_maxmsgs ful");
  return false;
}

std::size_t RelayQueue::Pop(std::span<std::uint8_t> dst, std::chrono::milliseconds wait) {
  Bytes message;
  {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, wait, [&] { return !items_.empty(); })) return 0;
    message = std::move(items_.front());
    items_.pop_front();
    if (message.size() > dst.size()) {
      ++dropped_;
      return 0;
    }
  }
  std::memcpy(dst.data(), message.data(), message.size());
  return message.size();
}

void RelayQueue::Clear() {
  std::lock_guard lock(mutex_);
  items_.clear();
}

std::uint64_t RelayQueue::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

}  // namespace qn::portmux
