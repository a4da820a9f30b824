// Store rebuild: feeds the raw records a store kept in SourcePayLog through the log store's
// decoding and writing path again, optionally with another string-log format file, and saves
// the result as a new capture.
//
// Rules:
//   (1) The source is read on a connection of the worker's own, in IndexId batches of 5000 with
//       bound bounds; after each batch the worker waits until the store took every record.
//   (2) Every wait is bounded by the run flag and by the store's writer being alive.
//   (3) A record the store could not take (empty, or longer than the largest trace record) is
//       skipped and counted, never copied past a buffer; the count is part of the result.
//   (4) The program's own format file is never written: the chosen one is loaded for the
//       rebuild only and the loaded formats are restored afterwards, whatever the outcome.
//   (5) The store is stopped (its writer joined, so the record in flight is written) before
//       it is saved.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "tracelens/capture/core/msg_queue.h"

namespace qn {

// Queue of a rebuild: 200000 records of up to 0x4000 bytes.
inline constexpr MsgQueueLimits kRebuildQueueLimits{200000, 0x4000, 0};
inline constexpr int kRebuildBatch = 5000;

// What the rebuild asks of the program around the log store.
class RebuildHost {
 public:
  virtual ~RebuildHost() = default;
  // Loads `path` into the decode dictionary for this rebuild only. False when it cannot.
  virtual bool UseFormatFile(const std::string& path) = 0;
  // Puts back the formats that were loaded before UseFormatFile.
  virtual void RestoreFormatFile() = 0;
  // The store's writer takes its records from `queue` until StopRebuild.
  virtual bool StartRebuild(MsgQueue& queue) = 0;
  virtual bool WriterAlive() const = 0;
  // Stops the writer; returns once the last record taken is written.
  virtual void StopRebuild() = 0;
  // Saves the rebuilt capture under `target`; false when it could not be saved whole.
  virtual bool SaveAs(const std::string& target) = 0;
};

struct RebuildRequest {
  std::string source;       // the ".qnl" whose SourcePayLog is read
  std::string format_file;  // used unless use_current_formats
  std::string target;
  bool use_current_formats = false;
};

enum class RebuildStatus {
  kOk,
  kOpenFailed,     // source path + " open file"
  kNoSource,       // " source data is not exist"
  kEmptySource,    // " source data is empty"
  kFormatFailed,   // the chosen format file cannot be loaded
  kStartFailed,    // the store did not start
  kReadFailed,     // a batch query failed
  kWriterStopped,  // the store's writer ended while records were waiting
  kCancelled,
  kSaveFailed,
};

struct RebuildResult {
  RebuildStatus status = RebuildStatus::kOk;
  std::int64_t source_rows = 0;  // rows of SourcePayLog
  std::int64_t fed = 0;          // records handed to the store
  std::int64_t skipped = 0;      // records that could not be handed over
  std::string detail;
  explicit operator bool() const { return status == RebuildStatus::kOk; }
};

// "save ok", "save ok, N records skipped", or the failure text.
std::string RebuildMessage(const RebuildRequest& request, const RebuildResult& result);

struct RebuildProgress {
  std::function<void(std::int64_t count)> range;  // once, with the source's row count
  std::function<void(int position)> position;     // 1..100
};

// (int)(start / count * 100 + 1), computed in floating point: 12000 records give 1, 42, 84.
int RebuildPosition(std::int64_t start, std::int64_t count);

// Runs a whole rebuild on the calling thread. `run` cleared ends it early (kCancelled).
RebuildResult RunStoreRebuild(const RebuildRequest& request, RebuildHost& host, MsgQueue& queue,
                              const RebuildProgress& progress, const std::atomic<bool>& run);

}  // namespace qn
