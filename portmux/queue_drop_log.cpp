/*
 * Noter collects the places of dropped records and Writer adds them to the next log line; both
 * callbacks capture this, so the object must outlive their use.
 */
#include "portmux/queue_drop_log.h"

namespace qn::portmux {

MsgQueue::LogFn QueueDropLog::Writer() {
  return [this](std::string_view line) {
    const std::vector<SeqRun> runs = places_.Take();
    std::string text = std::string(line) + "; " + owner_;
    if (!runs.empty()) text += "; " + SeqRunsText(runs);
    log_.Line(text);
  };
}

MsgQueue::DropFn QueueDropLog::Noter() {
  return [this](std::span<const std::uint8_t> item) { places_.NoteDiagItem(item); };
}

}  // namespace qn::portmux
