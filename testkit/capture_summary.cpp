#include "testkit/capture_summary.h"

#include <sstream>

namespace qn::testkit {
namespace {

std::string Count(std::uint64_t n) { return std::to_string(n); }

}  // namespace

CaptureSummary SummariseCapture(const CaptureFigures& figures) {
  CaptureSummary summary;
  std::uint64_t total = 0;
  bool unreadable = false;
  for (const StoreFileRows& file : figures.files) {
    summary.out += "file " + file.path + " rows " + std::to_string(file.rows) + "\n";
    if (file.rows > 0) total += std::uint64_t(file.rows);
    unreadable = unreadable || file.rows < 0;
  }
  summary.out += "store " + figures.store + "\n";
  summary.out += "rows " + Count(total) + " in " + std::to_string(figures.files.size()) + " files\n";
  summary.out += "records received " + Count(figures.records_received) + ", rejected " +
                 Count(figures.rejected) + ", malformed " + Count(figures.malformed) +
                 ", dispatched " + Count(figures.dispatched) + ", UE version " +
                 (figures.ue_version.empty() ? "-" : figures.ue_version) + " (" +
                 (figures.formats_loaded ? "formats loaded" : "formats not loaded") + ")\n";
  summary.out += "lost " + Count(figures.records_lost_queue_full) +
                 " records (receive queue full), " + Count(figures.rows_not_stored) +
                 " rows not stored\n";
  summary.out +=
      "(rejected: refused by the link; malformed: stored as \"malformed record\"; dispatched: "
      "primitives, air messages, reports and AT text passed on to the views, string logs are "
      "stored only)\n";

  auto fail = [&summary](const std::string& reason) { summary.err += "qn-capture: " + reason + "\n"; };
  if (!figures.server_error.empty()) fail("the trace server says: " + figures.server_error);
  if (!figures.link_lost.empty())
    fail("the capture ended early: link to the trace server lost: " + figures.link_lost);
  if (figures.records_lost_queue_full != 0)
    fail(Count(figures.records_lost_queue_full) + " records lost (receive queue full)");
  if (figures.rows_not_stored != 0) fail(Count(figures.rows_not_stored) + " rows not stored");
  if (unreadable) fail("a store file of the capture cannot be read");
  if (total == 0) fail("no rows stored");
  summary.exit_status = summary.err.empty() ? 0 : 1;
  return summary;
}

std::string ServerPortFailure(const std::string& log_text, int com) {
  const std::string fail = "COM" + std::to_string(com) + " open fail ";
  const std::string success = "COM" + std::to_string(com) + " open success ";
  std::string last;
  std::istringstream lines(log_text);
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with("portmux start") || line.ends_with("portmux start\r")) {
      last.clear();  // a new run of the server
    } else if (line.find(fail) != std::string::npos) {
      last = fail;
    } else if (line.find(success) != std::string::npos) {
      last.clear();
    }
  }
  return last;
}

}  // namespace qn::testkit
