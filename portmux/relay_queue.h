// RelayQueue: the relay's bounded queue of byte messages, in the trace server's full-queue
// mode: a push into a full queue discards the oldest half, logs "mq_maxmsgs ful" and refuses
// the new message. Every discarded or refused message is counted.
// A pop waits at most the time it is given, so a worker sees its run flag.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>

#include "platform/byte_writer.h"
#include "portmux/server_log.h"

namespace qn::portmux {

class RelayQueue {
 public:
  static constexpr std::size_t kServerCapacity = 1000000;

  RelayQueue(ServerLog& log, std::size_t capacity = kServerCapacity)
      : log_(log), capacity_(capacity) {}

  bool Push(std::span<const std::uint8_t> message);
  // Copies the oldest message into `dst` and returns its length; 0 when none came within
  // `wait`. A message longer than `dst` is discarded and counted (callers size `dst` for
  // the largest record, so this does not happen on the relay's roads).
  std::size_t Pop(std::span<std::uint8_t> dst, std::chrono::milliseconds wait);
  void Clear();
  // Messages lost to a full queue or a short pop buffer.
  std::uint64_t Dropped() const;

 private:
  ServerLog& log_;
  const std::size_t capacity_;
  mutable std::mutex mutex_;  // guards items_ and dropped_
  std::condition_variable ready_;
  std::deque<Bytes> items_;
  std::uint64_t dropped_ = 0;
};

}  // namespace qn::portmux
