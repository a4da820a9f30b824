/*
 * Builds each log line with its source position and hands it to the current sink, or to standard
 * output when the sink is empty. One mutex guards both the sink and the writing, so lines from
 * several threads do not mix.
 */
#include "deltapak/dff/allinoneparser/deltapak_log.h"

#include <mutex>
#include <string>
#include <utility>

namespace qn::deltapak {
namespace {

std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}
LogSink& Sink() {
  static LogSink sink;
  return sink;
}

std::string_view BaseName(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Keeps the replaced sink for the destructor, so nested scopes must end in reverse order.
ScopedLogSink::ScopedLogSink(LogSink sink) {
  std::lock_guard lock(SinkMutex());
  previous_ = std::exchange(Sink(), std::move(sink));
}

ScopedLogSink::~ScopedLogSink() {
  std::lock_guard lock(SinkMutex());
  Sink() = std::move(previous_);
}

void LogText(const std::source_location& where, std::string_view text) {
  std::string line = "[";
  line += BaseName(where.file_name());
  line += ':';
  line += std::to_string(where.line());
  line += "] ";
  line += text;
  // The sink runs with the mutex held, so it must not log or replace the sink itself.
  std::lock_guard lock(SinkMutex());
  if (Sink()) {
    Sink()(line);
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace qn::deltapak
