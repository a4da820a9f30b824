// Progress and error lines of the delta builder. Every line goes to standard output, preceded by
// "[<source file>:<line>] " of the code that reports it; a test may put its own sink in place.
#pragma once

#include <cstdio>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace qn::deltapak {

using LogSink = std::function<void(std::string_view line)>;

// Sends every line to `sink` instead of standard output while it lives.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(LogSink sink);
  ~ScopedLogSink();
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  LogSink previous_;
};

// A printf format together with the place that reports it.
struct LogFormat {
  LogFormat(const char* text, std::source_location where = std::source_location::current())
      : text(text), where(where) {}
  const char* text;
  std::source_location where;
};

void LogText(const std::source_location& where, std::string_view text);

// Formats with printf rules; arguments are numbers and C strings the builder itself holds.
template <typename... Args>
void Log(LogFormat format, Args... args) {
  if constexpr (sizeof...(Args) == 0) {
    LogText(format.where, format.text);
  } else {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    const int n = std::snprintf(nullptr, 0, format.text, args...);
    if (n < 0) return;
    std::string text(std::size_t(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.text, args...);
#pragma GCC diagnostic pop
    text.pop_back();
    LogText(format.where, text);
  }
}

}  // namespace qn::deltapak
