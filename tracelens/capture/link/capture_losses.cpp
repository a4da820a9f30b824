#include "tracelens/capture/link/capture_losses.h"

namespace qn {
namespace {

std::string Times(std::uint64_t n) { return n == 1 ? "once" : std::to_string(n) + " times"; }

// A cause: its count in the status bar's words and as a sentence.
struct Loss {
  std::uint64_t count;
  std::string phrase;
  std::string sentence;
};

std::vector<Loss> Losses(const TraceStats& stats) {
  const std::uint64_t queue = stats.records_lost_queue_full;
  const std::uint64_t rows = stats.rows_not_stored;
  const std::uint64_t line = RecordsMissingOnLine(stats);
  const std::uint64_t server = stats.server_records_dropped;
  const std::uint64_t frames = stats.server_frames_dropped;
  const std::uint64_t port = stats.server_ports_lost;
  // Without the server's word a step the number cannot measure may hide any number of records;
  // with it, such a step that no drop explains is the modem starting its numbers again.
  const std::uint64_t unmeasured = stats.server_log_readable ? 0 : stats.gaps_unmeasured;
  const std::uint64_t unknown = stats.server_log_readable ? 0 : 1;
  const std::string n_queue = std::to_string(queue);
  // Without it, too, a gap may hide whole turns of the 16-bit number: its count is a floor.
  const std::string n_line = LineMissingText(stats) + " on the line (sequence gaps" +
                             (stats.server_log_readable ? ")" : ", measured modulo 65536)");
  const std::string n_server = std::to_string(server);
  const std::string n_frames = std::to_string(frames);
  const std::string n_unmeasured = std::to_string(unmeasured) +
                                   " sequence gaps too large to measure (the records missing "
                                   "there are not known)";
  const std::string& failure = stats.server_port_failure;
  return {
      {failure.empty() ? 0u : 1u, "the modem's port not opened (trace server)",
       "the trace server says: " + failure},
      {queue, n_queue + " records (receive queue full)",
       n_queue + " records lost (receive queue full)"},
      {rows, std::to_string(rows) + " rows not stored", std::to_string(rows) + " rows not stored"},
      {line, n_line, n_line},
      {unmeasured, n_unmeasured, n_unmeasured},
      {server, n_server + " records (trace server queue full)",
       n_server + " records dropped by the trace server (its queue full)"},
      {frames, n_frames + " spoilt frames (trace server)",
       n_frames + " frames from the modem dropped spoilt by the trace server"},
      {unknown, std::string(kServerDropsUnknown), std::string(kServerDropsUnknown)},
      {port, "the modem's port (" + Times(port) + ")",
       "the trace server lost the modem's port " + Times(port)},
  };
}

}  // namespace

std::uint64_t RecordsMissingOnLine(const TraceStats& stats) {
  return stats.records_missing_in_sequence;
}

std::string LineMissingText(const TraceStats& stats) {
  return (stats.server_log_readable || stats.records_missing_in_sequence == 0 ? "" : "at least ") +
         std::to_string(stats.records_missing_in_sequence) + " records missing";
}

std::vector<std::string> LossReasons(const TraceStats& stats) {
  std::vector<std::string> reasons;
  for (const Loss& loss : Losses(stats))
    if (loss.count != 0) reasons.push_back(loss.sentence);
  return reasons;
}

std::string LossText(const TraceStats& stats) {
  std::string parts;
  for (const Loss& loss : Losses(stats))
    if (loss.count != 0) parts += (parts.empty() ? "" : ", ") + loss.phrase;
  return parts.empty() ? parts : "lost: " + parts;
}

}  // namespace qn
