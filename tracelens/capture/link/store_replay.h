// CStoreReplay: opens a stored ".qnl" capture for viewing and feeds its air-message (class 5)
// and measurement (class 9) rows back into the dispatch queue as trace records, so that the
// views see them as if they had just arrived.
//
// Invariants:
//   (1) Rows are read by key in steps: a step covers the kReplayStepRows keys from the first
//       row after the last step (found by key, so a gap costs one step) and replays the rows
//       of classes 5 and 9 among them. Ids need not run 1..n: gaps and ids above the row
//       count are replayed like any other, and every row is dispatched once.
//   (2) The connection lock is held while one step is read, never during a push: however
//       sparse the replayed rows are, a step goes through kReplayStepRows rows at most, so
//       the list that pages the same connection never waits behind a scan of the table.
//   (3) Open and Close stop and join a running worker before they touch the connection, so a
//       second file never mixes with the first. The worker's pushes wait at most kReplayPoll at a
//       time and give up when asked to stop: Close never waits behind a full queue.
//   (4) Rows whose payload is empty are skipped; rows whose payload exceeds the largest
//       payload a record can carry are skipped and counted.
//   (5) The AutoTest file stored in the capture is written out only when its size is at most
//       kMaxAutoTestBlob; a larger one is refused and logged.
//   (6) A replayed record carries its row's PCDate and PCTime in its header, as a live one
//       does: the views read a row's PC time there.
//   (7) Each step gives back the connection's cached pages: the replay reads every page of
//       the file once, and keeps none of them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/worker_thread.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn {

inline constexpr std::size_t kReplayStepRows = 2000;
inline constexpr std::chrono::milliseconds kReplayPoll{50};
inline constexpr std::size_t kMaxAutoTestBlob = kPlayedValueLimit;
// A stored payload is at most what the largest record carries; a replayed record takes that.
inline constexpr std::size_t kMaxReplayPayload = kMaxPayloadSize;

// Whether Open starts the replay itself or leaves it to Start (once the views are reset).
enum class ReplayStart { kNow, kLater };

class CStoreReplay {
 public:
  // `db` null: the process-wide connection (GetLogDb) at Open.
  explicit CStoreReplay(CppSQLite3DB* db = nullptr) : db_override_(db) {}
  ~CStoreReplay() { Close(); }
  CStoreReplay(const CStoreReplay&) = delete;
  CStoreReplay& operator=(const CStoreReplay&) = delete;

  void SetDispatchQueue(MsgQueue* queue) { m_pDispatchQueue = queue; }

  // Stops a running replay, opens `path` for playback (read-only, checked: see
  // CppSQLite3DB::OpenForPlayback) and starts replaying it, or with kLater waits for Start.
  // False when the file does not open, lacks the table Tracelens or its schema is refused;
  // OpenError() tells why.
  bool Open(const std::string& path, ReplayStart start = ReplayStart::kNow);
  // Starts the replay of the file Open left waiting; nothing when none waits.
  void Start();
  const std::string& OpenError() const { return open_error_; }
  // What the user should know about the file Open opened (CppSQLite3DB::OpenNotice).
  const std::string& OpenNotice() const { return open_notice_; }
  // Stops the replay (joined) and closes the file.
  void Close();

  // Waits until the worker has gone through every row; false after `timeout`.
  bool WaitFinished(std::chrono::milliseconds timeout);
  std::uint64_t RowsDispatched() const { return rows_dispatched_.load(); }
  std::uint64_t RowsSkippedTooLong() const { return rows_too_long_.load(); }

 private:
  void StopWorker();
  std::vector<std::uint8_t> ReadAutoTestCopy();
  void ExtractAutoTestFile();
  void ReplayLoop(WorkerThread& self);
  bool PushBlocking(WorkerThread& self, std::span<const std::uint8_t> record);
  bool ReadStep(std::int64_t last, std::int64_t end, std::vector<Bytes>& page);

  CppSQLite3DB* db_override_;
  CppSQLite3DB* db_ = nullptr;  // the connection taken at Open
  MsgQueue* m_pDispatchQueue = nullptr;
  std::unique_ptr<WorkerThread> worker_;
  bool waiting_ = false;  // a file is open and its replay not started
  std::string open_error_;
  std::string open_notice_;
  std::vector<std::uint8_t> payload_;  // the worker's buffer for one row's payload
  std::atomic<bool> finished_{false};
  std::atomic<std::uint64_t> rows_dispatched_{0};
  std::atomic<std::uint64_t> rows_too_long_{0};
};

}  // namespace qn
