// RecordDispatcher: hands every record the trace work object dispatches to the panes that want
// it. It runs on the work object's control thread.
//   - Subscribers registered under a record's exact TraceWord get it, in registration order.
//   - Class-4 records (primitives) go to the AutoTest sink, when one is set.
//   - Class-7 records with TraceId 101 or 150 (AT text) go to the AT console sink, when set.
// Invariants:
//   (1) A subscriber only copies the record and queues it to its own thread; it never waits
//       for the user-interface thread, so the control thread never blocks on a busy window.
//   (2) mutex_ guards the subscriber map and both sinks, and is held during the calls: when
//       Unsubscribe or a sink change returns, no dispatch is using that receiver any more, so a
//       pane that unsubscribes before it is destroyed is never called afterwards.
//   (3) The record span is valid during the call only.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>

namespace qn {

class RecordSubscriber {
 public:
  virtual ~RecordSubscriber() = default;
  // On the control thread: copy and queue, never block (invariant 1).
  virtual void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) = 0;
};

inline constexpr std::uint32_t kPrimitiveClass = 4;
inline constexpr std::uint32_t kSystemAppCnfClass = 7;
inline constexpr std::uint32_t kAtTextTraceIds[] = {101, 150};

class RecordDispatcher {
 public:
  void Subscribe(std::uint32_t trace_word, RecordSubscriber* subscriber);
  // Removes every subscription of `subscriber` (invariant 2).
  void Unsubscribe(RecordSubscriber* subscriber);
  // nullptr clears the sink (invariant 2).
  void SetAutoTest(RecordSubscriber* sink);
  void SetAtConsole(RecordSubscriber* sink);

  void DispatchTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record);

  std::size_t SubscriptionCount() const;

 private:
  mutable std::mutex mutex_;  // guards subscribers_, autotest_, at_console_
  std::multimap<std::uint32_t, RecordSubscriber*> subscribers_;
  RecordSubscriber* autotest_ = nullptr;
  RecordSubscriber* at_console_ = nullptr;
};

}  // namespace qn
