// Store split: copies the rows of the open log store whose IndexId, or whose PC date and time,
// lie in a range into a new ".qnl" holding only the Tracelens table, numbered again from 1.
//
// Rules:
//   (1) Values reach SQL only as bound parameters, the target's file name included.
//   (2) Times are compared by one monotonic key of PCDate and PCTime (PcStampKey), so a range
//       across noon, midnight or days selects exactly the rows between its ends.
//   (3) The target may not be the store being read. The split is written into a new hidden
//       file beside the target and renamed over it only when complete: a failed split leaves
//       the target (or its absence) as it was.
//   (4) The copy runs under the connection lock (LockDb) in chunks of IndexId, reporting
//       progress after each chunk; an open transaction of the store is committed first (ATTACH
//       needs none open) and opened again afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/pc_time.h"

namespace qn {

enum class SplitMode { kByIndex = 0, kByTime = 1 };

struct SplitRequest {
  SplitMode mode = SplitMode::kByIndex;
  int start_index = 1;
  int end_index = 1;
  PcStamp start_time;  // packed, both ends included
  PcStamp end_time;
  std::string target;
};

enum class SplitStatus {
  kOk,
  kNotOpen,          // no store is open
  kNoTarget,         // "target file is empty"
  kTargetIsSource,   // the target names the open store
  kStartAfterEnd,    // string 108
  kIndexOutOfRange,  // string 109
  kCreateFailed,     // the target cannot be created
  kCopyFailed,       // attach, insert or detach failed
  kCancelled,
};

struct SplitResult {
  SplitStatus status = SplitStatus::kOk;
  std::int64_t rows = 0;  // rows written into the target
  std::string detail;     // SQLite's message on a failure
  explicit operator bool() const { return status == SplitStatus::kOk; }
};

// The message a person sees for `result` ("success" on success).
std::string SplitMessage(const SplitResult& result);

// Milliseconds since year 0 of the packed stamp, by the reader's rule: strictly increasing
// with the wall-clock time it stands for.
std::int64_t PcStampKey(std::uint32_t pc_date, std::uint32_t pc_time);

// What the split dialog shows first: the row count and the stamps of the first and last row.
struct SplitRange {
  int row_count = 0;
  std::optional<PcStamp> first;
  std::optional<PcStamp> last;
};
SplitRange ReadSplitRange(CppSQLite3DB& source);

// Checks `request` against the store's `row_count`; kOk when it may run.
SplitStatus ValidateSplit(const SplitRequest& request, int row_count);

using SplitProgress = std::function<void(int percent)>;

// Runs the split on `source` (the process-wide connection). `cancel` (may be null) is looked at
// between chunks.
SplitResult SplitStoreFile(CppSQLite3DB& source, const SplitRequest& request,
                           const SplitProgress& progress = {},
                           const std::atomic<bool>* cancel = nullptr);

}  // namespace qn
