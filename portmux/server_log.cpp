/*
 * Escapes log lines, hands them to two sinks and thins out those that repeat. LogPrintf formats
 * and calls Line, which serves events_ under events_mutex_ and then jotline_ outside that lock.
 * RepeatedLines counts lines per kind and writes through ServerLog while holding its own mutex_,
 * so a sink must not call back into the same RepeatedLines. CountedLine and LinesCounted share one
 * tail text, so a count written by the first can be read back by the second.
 */
#include "portmux/server_log.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

#include "platform/display_text.h"

namespace qn::portmux {

bool RepeatGate::Pass(std::string_view line, Clock::time_point now) {
  // A refused line leaves passed_at_ alone: the same line tried every 100 ms from 0 s passes again
  // at 60 s. Only the last line is remembered, so two alternating lines both pass each time.
  if (!last_.empty() && line == last_ && now - passed_at_ < kReminder) return false;
  last_ = line;
  passed_at_ = now;
  return true;
}

std::string PeerText(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c == ';' ? std::string_view("\\x3B") : std::string_view(&c, 1);
  }
  return EscapeControls(quoted + '"');
}

void ServerLog::SetEvents(RelayEvents* events) {
  // Waits for an OnLogLine call in progress, so the old receiver is no longer in use here once
  // this returns.
  std::lock_guard lock(events_mutex_);
  events_ = events;
}

void ServerLog::LogPrintf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // Cut text gives n above 1023 and is still written; only a formatting error drops the line.
  if (n < 0) return;
  Line(buffer);
}

void ServerLog::Line(std::string_view line) {
  const std::string escaped = EscapeControls(line);
  {
    // OnLogLine runs under this lock, so it must neither log through this object nor call
    // SetEvents.
    std::lock_guard lock(events_mutex_);
    if (events_) events_->OnLogLine(escaped);
  }
  if (jotline_) jotline_(escaped);
}

void ServerLog::JotlineOnly(std::string_view line) {
  if (jotline_) jotline_(EscapeControls(line));
}

namespace {
constexpr std::string_view kCountedTail = " times since the last such line)";
}  // namespace

std::string CountedLine(std::string_view line, std::uint64_t count) {
  return std::string(line) + " (" + std::to_string(count) + std::string(kCountedTail);
}

std::uint64_t LinesCounted(std::string_view written) {
  if (!written.ends_with(kCountedTail)) return 1;
  written.remove_suffix(kCountedTail.size());
  // The last " (" opens the count, whatever brackets the line itself holds: "a (b) (12" gives 12.
  // Anything but digits up to the end, or an overflow, counts as one line.
  const std::size_t open = written.rfind(" (");
  if (open == std::string_view::npos) return 1;
  std::uint64_t count = 0;
  const char* first = written.data() + open + 2;
  const char* last = written.data() + written.size();
  const auto [end, error] = std::from_chars(first, last, count);
  return error == std::errc() && end == last ? count : 1;
}

// Needs mutex_ held and kind.held of at least 1. A single held line goes out without a count.
void RepeatedLines::WriteHeldLocked(Kind& kind, Clock::time_point now) {
  const std::string line = kind.held == 1 ? kind.latest : CountedLine(kind.latest, kind.held);
  if (kind.jotline_only) {
    log_.JotlineOnly(line);
  } else {
    log_.Line(line);
  }
  kind.held = 0;
  kind.latest.clear();
  kind.written_at = now;
}

void RepeatedLines::Line(std::string_view kind_name, std::string_view line,
                         Clock::time_point now) {
  Add(kind_name, line, false, now);
}

void RepeatedLines::JotlineOnly(std::string_view kind_name, std::string_view line,
                                Clock::time_point now) {
  Add(kind_name, line, true, now);
}

void RepeatedLines::Add(std::string_view kind_name, std::string_view line, bool jotline_only,
                        Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto found = kinds_.find(kind_name);
  const bool first = found == kinds_.end();
  Kind& kind = first ? kinds_[std::string(kind_name)] : found->second;
  kind.jotline_only = jotline_only;
  kind.latest = line;
  ++kind.held;
  // With lines at 0, 0.3, 0.6 and 1.1 s, the first is written at once and the last goes out with a
  // count of 3. A new kind needs `first` because its written_at is still the clock's epoch, which
  // says nothing about the period.
  if (first || now - kind.written_at >= kPeriod) WriteHeldLocked(kind, now);
}

void RepeatedLines::Flush(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  for (auto it = kinds_.begin(); it != kinds_.end();) {
    Kind& kind = it->second;
    if (now - kind.written_at < kPeriod) {
      ++it;
    } else if (kind.held != 0) {
      // This renews written_at, so the kind stays for at least another period before it can be
      // erased.
      WriteHeldLocked(kind, now);
      ++it;
    } else {
      it = kinds_.erase(it);  // quiet for a period: its next line is written at once anyway
    }
  }
}

std::size_t RepeatedLines::KindsKept() const {
  std::lock_guard lock(mutex_);
  return kinds_.size();
}

void RepeatedLines::FlushAll() {
  std::lock_guard lock(mutex_);
  for (auto& [name, kind] : kinds_) {
    // Ignores the period and keeps the kinds in the map.
    if (kind.held != 0) WriteHeldLocked(kind, Clock::now());
  }
}

}  // namespace qn::portmux
