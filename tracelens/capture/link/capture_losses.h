// The records a capture lost, by cause, in the words every place that tells them uses: the
// capture summary, the viewer's status bar and the viewer's standard error at the end of an
// unattended run. A capture that lost anything is not a clean one.
//
// Records missing on the line are what the sequence gaps hold beyond the drops recorded at
// their place (GapLedger), so a record is counted under one cause only. The trace server's
// drops are known only where its log can be read; elsewhere that is told, never 0. A server
// that could not open the modem's port relays nothing of it: its words on that come first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracelens/capture/link/trace_link.h"

namespace qn {

inline constexpr std::string_view kServerDropsUnknown =
    "the trace server's drops are not known here: its log is not readable";

// The sequence gaps that no drop at their place explains.
std::uint64_t RecordsMissingOnLine(const TraceStats& stats);

// "N records missing", "at least N records missing" where the trace server's drops are not
// known (a gap may then hide whole turns of the 16-bit number).
std::string LineMissingText(const TraceStats& stats);

// One sentence per cause of loss, for example "700000 records lost (receive queue full)";
// empty when nothing was lost.
std::vector<std::string> LossReasons(const TraceStats& stats);

// The status bar's text, for example "lost: 700000 records (receive queue full), 3 rows not
// stored"; empty when nothing was lost.
std::string LossText(const TraceStats& stats);

}  // namespace qn
