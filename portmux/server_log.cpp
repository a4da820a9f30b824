#include "portmux/server_log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/display_text.h"

namespace qn::portmux {

bool RepeatGate::Pass(std::string_view line, Clock::time_point now) {
  if (!last_.empty() && line == last_ && now - passed_at_ < kReminder) return false;
  last_ = line;
  passed_at_ = now;
  return true;
}

void ServerLog::SetEvents(RelayEvents* events) {
  std::lock_guard lock(events_mutex_);
  events_ = events;
}

void ServerLog::LogPrintf(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return;
  Line(buffer);
}

void ServerLog::Line(std::string_view line) {
  const std::string escaped = EscapeControls(line);
  {
    std::lock_guard lock(events_mutex_);
    if (events_) events_->OnLogLine(escaped);
  }
  if (jotline_) jotline_(escaped);
}

void ServerLog::JotlineOnly(std::string_view line) {
  if (jotline_) jotline_(EscapeControls(line));
}

}  // namespace qn::portmux
