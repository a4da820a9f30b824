// ServerLog: the trace server's log calls. A line goes to the App Log page (through
// RelayEvents, without waiting) and to the application log. Texts from clients and devices
// are passed on as data, never as a format, and every line has its control characters
// escaped (EscapeControls), so that a client's name cannot forge a line of its own.
// Text a peer chose (a client's name) stands in a line only as one PeerText field, so that it
// cannot forge a note of a line either: readers take a line by its structure from its start,
// and the field holds none of the "; " that parts a note.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "portmux/relay_events.h"

namespace qn::portmux {

// `text` as one field of a line: in double quotes, with a backslash, a double quote and a ';'
// written as \\, \" and \x3B, and control characters as EscapeControls writes them.
std::string PeerText(std::string_view text);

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

// Lines that one client can make the server write again and again (a stream of bad commands,
// a queue it never empties), kept from filling the disk. Per kind, the first line goes out at
// once; those that follow within kPeriod of the last one written are counted, and the latest
// goes out with their count once the period has passed: at the next line of the kind, at
// Flush (the relay calls it every 100 ms) or at FlushAll (the client leaves). So a client
// writes at most one line of a kind a second, and the lines it caused add up to the counts
// told (a line without a count stands for one). Thread-safe.
class RepeatedLines {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kPeriod{1};

  explicit RepeatedLines(ServerLog& log) : log_(log) {}
  RepeatedLines(const RepeatedLines&) = delete;
  RepeatedLines& operator=(const RepeatedLines&) = delete;

  // `kind` groups the lines that differ only in their numbers.
  void Line(std::string_view kind, std::string_view line, Clock::time_point now = Clock::now());
  // As Line, for lines of a kind that goes to the application log alone.
  void JotlineOnly(std::string_view kind, std::string_view line,
                   Clock::time_point now = Clock::now());
  // Writes the counted lines of the kinds whose period has passed, and forgets the kinds quiet
  // for a period (kinds that name an address come and go with the addresses).
  void Flush(Clock::time_point now = Clock::now());
  // Writes every counted line.
  void FlushAll();
  std::size_t KindsKept() const;

 private:
  struct Kind {
    std::string latest;      // the last line counted and not yet written
    std::uint64_t held = 0;  // lines counted since the last one written
    Clock::time_point written_at{};
    bool jotline_only = false;  // not for the App Log page
  };
  void Add(std::string_view kind_name, std::string_view line, bool jotline_only,
           Clock::time_point now);
  void WriteHeldLocked(Kind& kind, Clock::time_point now);

  ServerLog& log_;
  mutable std::mutex mutex_;  // guards kinds_
  std::map<std::string, Kind, std::less<>> kinds_;
};

// The text of a line written for `count` lines of its kind: "<line> (<count> times since the
// last such line)".
std::string CountedLine(std::string_view line, std::uint64_t count);
// How many lines a written line stands for: the count CountedLine gave it, else 1.
std::uint64_t LinesCounted(std::string_view written);

}  // namespace qn::portmux
