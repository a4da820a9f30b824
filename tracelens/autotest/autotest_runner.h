// AutoTestRunner: runs top cases against the modem and decides pass or fail.
//
// A run walks the chosen top cases (positions into the list handed to StartRun) for a number
// of passes. Per case: both waiters start (one over the expected AT replies, one over the
// expected primitives), a 300 ms pause, the command + CR LF goes to the AT port, both waiters
// end; run time = elapsed since before the pause + 1000 ms. A case passes when every expected
// reply and primitive came in order, each within its time-out; a top case when all its cases
// passed (one without cases passes). Results go to the observer and to the result store.
//
// Invariants:
//   (1) No false pass. A case's expected replies and primitives are matched in order, each by
//       a line or record of its own that came after the command was handed to the port: a
//       match moves on to the next expectation at once (a second "OK" is then measured against
//       the next text, not the one it repeats), a time-out ends the matching of that list (a
//       late primitive satisfies nothing), and a case starts with nothing pending from the one
//       before. An empty expected text would match every line and is refused before the run.
//   (2) Every wait (pause, reply, primitive) ends at once on a stop; every thread of a run is
//       joined (StopRun, StartRun, the destructor); none is detached or killed.
//   (3) A stopped case or top case stores no result; the report is still built for the top
//       cases that completed.
//   (4) Each pass has its own stamp: local time as "%Y_%m_%d_%H_%M_%S", with "_<n>" appended
//       when that stamp was given already or is stored in the current store.
//   (5) The observer is called from the run's threads (two of them may call at once) and from
//       the AT port's reader, never under a lock of the runner; it must copy what it keeps and
//       hand the call to its own thread (the UI queues it). It must not call StartRun from
//       inside a call; StopRun there only requests the stop.
//   (6) A write to the AT port that fails ends the case as failed with a log record
//       "write failed"; a command longer than the port takes is refused before the run starts.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tracelens/autotest/at_port.h"
#include "tracelens/autotest/case_model.h"
#include "tracelens/autotest/clamped_semaphore.h"
#include "tracelens/autotest/run_clock.h"

namespace qn::autotest {

class CAutoTestDb;

inline constexpr int kMinCycles = 1;
inline constexpr int kMaxCycles = 10000;
inline constexpr int kCommandPauseMs = 300;
inline constexpr int kRunTimeBonusMs = 1000;
inline constexpr int kMaxPendingReleases = 100;

enum class RunEnd { kCompleted, kStopped, kStoreRenewed };

struct RunSummary {
  RunEnd end = RunEnd::kCompleted;
  std::string message;                   // why the run ended early, for the user; empty otherwise
  std::vector<CaseInfo> cases;           // the list with the run's last states and counts
  std::vector<TopCaseResult> results;    // every completed top case of every pass, in order
  std::optional<ExportLogEntry> report;  // none when no top case completed
  std::vector<std::string> stamps;       // one per pass begun
};

// What a run reports. Every call comes from a thread of the run (invariant 5); positions are
// positions in the list given to StartRun.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // A pass begins: every top case Idle again. `remaining` counts this pass and those after it.
  virtual void OnPassStarted(int remaining, const std::vector<CaseInfo>& cases) = 0;
  // A pass ended by itself (not cut short by a stop).
  virtual void OnPassEnded() = 0;
  // The top case at `position` runs now: show it as running and show its cases.
  virtual void OnTopCaseStarted(int position) = 0;
  // Its state, run time or counts changed.
  virtual void OnTopCaseChanged(int position, const CaseInfo& top) = 0;
  virtual void OnCaseStarted(int position, int case_position) = 0;
  // Its AT result, message result or run time changed.
  virtual void OnCaseChanged(int position, int case_position, const ItemCaseInfo& item) = 0;
  // The log pane shows one case at a time: it empties when a case starts.
  virtual void OnLogCleared() = 0;
  virtual void OnLogAppended(const CaseLogRecord& record) = 0;
  // The run is over; the last call of a run.
  virtual void OnRunFinished(const RunSummary& summary) = 0;
  // The AT port failed and was closed.
  virtual void OnAtPortLost(std::string_view reason) = 0;
};

struct StartResult {
  bool started = false;
  std::string message;  // why nothing started: "case is running", ...
};

class AutoTestRunner {
 public:
  // `db` may be null (nothing is stored). `observer`, `clock` and `db` outlive the runner.
  AutoTestRunner(RunObserver& observer, RunClock& clock, CAutoTestDb* db);
  ~AutoTestRunner();
  AutoTestRunner(const AutoTestRunner&) = delete;
  AutoTestRunner& operator=(const AutoTestRunner&) = delete;

  // The AT port ("Open AT Port"): open or close at any time, also during a run.
  SerialStatus OpenAtPort(const std::string& device_path);
  void CloseAtPort();
  bool AtPortOpen() const;

  // Runs the top cases at `positions` of `cases` (a copy is taken; positions past its end are
  // skipped) for `cycles` passes. Refused with a message: "case is running", "please connect
  // AT serialport", a cycle count outside kMinCycles..kMaxCycles, an empty expected reply or
  // an over-long command in a case to run.
  StartResult StartRun(const std::vector<CaseInfo>& cases, const std::vector<int>& positions,
                       int cycles);
  // Stops the run and joins its threads; the run's summary has been reported when it returns.
  void StopRun();
  // The log store started a new file: the run stops (without waiting here) and its summary
  // says so.
  void OnStoreRenewed();
  bool Running() const { return running_.load(); }

  // A class-4 trace record (any thread): its primitive may satisfy the awaited one.
  void OnPrimitiveRecord(std::span<const std::uint8_t> record);
  void OnPrimitiveArrived(std::int32_t msg_id, int index_id);
  // A line received on the AT port (the port's reader thread; public for tests).
  void OnAtLine(std::string_view line);

  // The AT log text: "<< time command", ">> time line", ">> time AT:  text TimeOut", CR LF each.
  std::string AtLogText() const;
  // The reports of the last run.
  std::vector<ExportLogEntry> Reports() const;
  // The records of the run log with this case id, in order.
  std::vector<CaseLogRecord> CaseLog(int case_id) const;
  // The run log becomes a stored run's records ("Scan Case Log").
  void ReplaceRunLog(std::vector<CaseLogRecord> records);
  // StopRun, then empties the run log, the reports and the AT log text.
  void ClearResults();

 private:
  struct Run;
  enum class Phase { kReplies, kPrimitives };

  void RunnerThread(Run& run);
  bool RunPass(Run& run);
  void RunTopCase(Run& run, int position);
  bool RunCase(Run& run, int position, int case_position);
  CaseState WaitReplies(Run& run, const ItemCaseInfo& item);
  CaseState WaitPrimitives(Run& run, const ItemCaseInfo& item);
  void Record(Run& run, const CaseLogRecord& record, bool show);
  std::string NewStamp();
  void AppendAtLog(std::string_view direction, std::string_view text);
  void RequestStop(RunEnd reason);
  void JoinRun();

  RunObserver& observer_;
  RunClock& clock_;
  CAutoTestDb* db_;
  AtPort port_;
  StopSignal stop_;
  ClampedSemaphore reply_semaphore_{kMaxPendingReleases};
  ClampedSemaphore primitive_semaphore_{kMaxPendingReleases};
  std::atomic<bool> running_{false};
  std::atomic<int> stop_reason_{static_cast<int>(RunEnd::kCompleted)};

  std::mutex run_mutex_;  // serialises StartRun, StopRun and ClearResults; guards runner_, run_
  std::thread runner_;
  std::unique_ptr<Run> run_;

  // Arms the matching of a case's expectations (nothing is matched until the command is sent).
  void ArmCase(const ItemCaseInfo& item);
  void DisarmCase();

  mutable std::mutex mutex_;                   // guards the fields below
  bool command_sent_ = false;                  // lines and records before it match nothing
  std::vector<std::string> expected_replies_;  // the case's expected texts, in order
  std::size_t reply_cursor_ = 0;               // the next text to match
  std::vector<std::int32_t> expected_ids_;     // the case's expected primitives, in order
  std::vector<int> arrival_indexes_;           // the IndexId that matched each of them
  std::size_t primitive_cursor_ = 0;           // the next primitive to match
  std::string at_log_;
  std::vector<CaseLogRecord> run_log_;
  std::vector<ExportLogEntry> reports_;
  std::string last_stamp_base_;
  int stamp_repeats_ = 0;
};

}  // namespace qn::autotest
