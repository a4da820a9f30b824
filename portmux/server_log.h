// ServerLog: the trace server's log calls. A line goes to the App Log page (through
// RelayEvents, without waiting) and to the application log. Texts from clients and devices
// are passed on as data, never as a format, and every line has its control characters
// escaped (EscapeControls), so that a client's name cannot forge a line of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "portmux/relay_events.h"

namespace qn::portmux {

// Keeps a failure that repeats (a port that is present but will not open, tried every
// 100 ms) from flooding the log: a line passes when it differs from the last one that passed,
// or as a reminder once kReminder has gone by since. Reset() after a success, or when the
// user asks again, so that the next failure is told at once. One thread at a time.
class RepeatGate {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kReminder{60};

  bool Pass(std::string_view line, Clock::time_point now = Clock::now());
  void Reset() { last_.clear(); }

 private:
  std::string last_;  // empty: nothing passed since the last Reset
  Clock::time_point passed_at_{};
};

class ServerLog {
 public:
  using JotlineWriter = std::function<void(std::string_view line)>;

  explicit ServerLog(JotlineWriter jotline = {}) : jotline_(std::move(jotline)) {}

  // Lines also go to `events` from now on; nullptr stops that.
  void SetEvents(RelayEvents* events);

  // Formats into 1024 bytes (longer text is cut at 1023 characters), then Line().
  void LogPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // A finished line to the App Log page and the application log.
  void Line(std::string_view line);
  // A line for the application log alone.
  void JotlineOnly(std::string_view line);
  // Line() as a function, for the queues' "mq_maxmsgs ful".
  std::function<void(std::string_view)> LineWriter() {
    return [this](std::string_view line) { Line(line); };
  }

 private:
  JotlineWriter jotline_;
  std::mutex events_mutex_;  // guards events_ against SetEvents while a line goes out
  RelayEvents* events_ = nullptr;
};

}  // namespace qn::portmux
