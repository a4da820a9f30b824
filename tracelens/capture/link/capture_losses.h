// The records a capture lost, by cause, in the words every place that tells them uses: the
// capture summary, the viewer's status bar and the viewer's standard error at the end of an
// unattended run. A capture that lost anything is not a clean one.
//
// Records missing on the line are the sequence gaps the store found, less the records the
// receive queue and the trace server are known to have dropped (those leave gaps as well):
// a record is counted under one cause only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracelens/capture/link/trace_link.h"

namespace qn {

// The sequence gaps that no queue explains.
std::uint64_t RecordsMissingOnLine(const TraceStats& stats);

// One sentence per cause of loss, for example "700000 records lost (receive queue full)";
// empty when nothing was lost.
std::vector<std::string> LossReasons(const TraceStats& stats);

// The status bar's text, for example "lost: 700000 records (receive queue full), 3 rows not
// stored"; empty when nothing was lost.
std::string LossText(const TraceStats& stats);

}  // namespace qn
