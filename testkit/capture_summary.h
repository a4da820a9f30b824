// What qn-capture tells at the end of a capture: every store file with its rows and the
// total, the link's figures, what was lost, and the exit status that goes with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tracelens/capture/link/trace_link.h"

namespace qn::testkit {

struct StoreFileRows {
  std::string path;
  int rows = -1;     // -1: the file cannot be read
  int own_rows = 0;  // of them, the capture's own rows of no record: sequence gaps, notes
};

// The capture's store files and archives in `folder`, oldest first (their names grow with
// time), each with its rows (an archive's are counted in a copy unpacked below `scratch`,
// which is removed again); `current` is added as unreadable when it is gone.
std::vector<StoreFileRows> CaptureFiles(const std::string& folder, const std::string& current,
                                        const std::string& scratch);

struct CaptureFigures {
  std::vector<StoreFileRows> files;  // the capture's store files and archives, oldest first
  std::string store;                 // the current (last) store file
  TraceStats stats;                  // the link's figures and the losses by cause
  std::uint64_t rejected = 0;
  std::uint64_t malformed = 0;
  std::uint64_t dispatched = 0;
  std::string ue_version;  // empty: none reported
  bool formats_loaded = false;
  std::string link_lost;  // why the link ended before the capture's time; empty: it did not
};

struct CaptureSummary {
  std::string out;  // for standard output
  std::string err;  // for standard error: every reason the capture failed
  int exit_status = 0;  // 0: rows stored and nothing lost; 1: otherwise
};

CaptureSummary SummariseCapture(const CaptureFigures& figures);

}  // namespace qn::testkit
