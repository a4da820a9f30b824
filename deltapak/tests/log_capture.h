// Collects the builder's log lines for a test, without their "[file:line] " prefix.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "deltapak/dff/allinoneparser/deltapak_log.h"

namespace qn::deltapak::testing {

class LogCapture {
 public:
  LogCapture()
      : sink_([this](std::string_view line) {
          const auto end = line.find("] ");
          lines_.emplace_back(end == std::string_view::npos ? line : line.substr(end + 2));
        }) {}
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Has(const std::string& line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
  }

 private:
  std::vector<std::string> lines_;
  ScopedLogSink sink_;
};

}  // namespace qn::deltapak::testing
