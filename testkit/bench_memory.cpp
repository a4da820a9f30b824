/*
 * Reads the process's memory figures from the text of /proc/self/status, asks the kernel to reset
 * the peak, and scales a growth to a fixed number of rows. To measure one stretch of work, reset
 * the peak before it and read the figures after it.
 */
#include "testkit/bench_memory.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace qn::bench {

std::int64_t StatusFieldKb(std::string_view status, std::string_view field) {
  for (std::size_t at = 0; at < status.size();) {
    const std::size_t end = std::min(status.find('\n', at), status.size());
    std::string_view line = status.substr(at, end - at);
    at = end + 1;
    // The colon must follow at once, so a field that is only the start of a longer name does not
    // match.
    if (line.size() <= field.size() || line.substr(0, field.size()) != field ||
        line[field.size()] != ':') {
      continue;
    }
    line.remove_prefix(field.size() + 1);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    std::int64_t value = -1;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || std::string_view(rest, line.data() + line.size()) != " kB") {
      return -1;
    }
    return value;
  }
  return -1;
}

ResidentKb ReadResident() {
  std::ifstream file("/proc/self/status");
  const std::string status((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  return {StatusFieldKb(status, "VmRSS"), StatusFieldKb(status, "VmHWM")};
}

bool ResetResidentPeak() {
  std::ofstream file("/proc/self/clear_refs");
  file << "5";
  // Flushed here so that a write the kernel refuses shows in the stream's state.
  file.flush();
  return static_cast<bool>(file);
}

double MbPer10MRows(std::int64_t growth_kb, std::int64_t rows) {
  if (rows <= 0) return 0;
  // 2048 kB over 1,000,000 rows is 2 MB times 10, so 20.
  return static_cast<double>(growth_kb) / 1024.0 * (10000000.0 / static_cast<double>(rows));
}

}  // namespace qn::bench
