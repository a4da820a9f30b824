/*
 * Routes a record by its trace word: first to the subscribers filed under that exact word, then to
 * the sink its class selects. One non-recursive mutex covers registration and delivery, so a
 * receiver must not call back into the dispatcher from OnTraceRecord.
 */
#include "tracelens/capture/link/record_dispatcher.h"

#include <algorithm>
#include <iterator>

namespace qn {

void RecordDispatcher::Subscribe(std::uint32_t trace_word, RecordSubscriber* subscriber) {
  std::lock_guard lock(mutex_);
  // A pair registered twice is kept twice, and its subscriber then gets each such record twice.
  subscribers_.emplace(trace_word, subscriber);
}

void RecordDispatcher::Unsubscribe(RecordSubscriber* subscriber) {
  std::lock_guard lock(mutex_);
  std::erase_if(subscribers_,
                [subscriber](const auto& entry) { return entry.second == subscriber; });
  if (autotest_ == subscriber) autotest_ = nullptr;
  if (at_console_ == subscriber) at_console_ = nullptr;
}

void RecordDispatcher::SetAutoTest(RecordSubscriber* sink) {
  std::lock_guard lock(mutex_);
  autotest_ = sink;
}

void RecordDispatcher::SetAtConsole(RecordSubscriber* sink) {
  std::lock_guard lock(mutex_);
  at_console_ = sink;
}

std::size_t RecordDispatcher::SubscriptionCount() const {
  std::lock_guard lock(mutex_);
  return subscribers_.size();
}

void RecordDispatcher::DispatchTraceRecord(std::uint32_t trace_word,
                                           std::span<const std::uint8_t> record) {
  std::lock_guard lock(mutex_);
  const auto [first, last] = subscribers_.equal_range(trace_word);
  for (auto it = first; it != last; ++it) it->second->OnTraceRecord(trace_word, record);
  // The low four bits are the class, the rest the trace id: 0x657 gives class 7 and id 0x65 = 101,
  // which goes to the AT console.
  const std::uint32_t record_class = trace_word & 0xF;
  const std::uint32_t trace_id = trace_word >> 4;
  if (record_class == kPrimitiveClass && autotest_) autotest_->OnTraceRecord(trace_word, record);
  if (record_class == kSystemAppCnfClass && at_console_ &&
      std::ranges::find(kAtTextTraceIds, trace_id) != std::end(kAtTextTraceIds)) {
    at_console_->OnTraceRecord(trace_word, record);
  }
}

}  // namespace qn
