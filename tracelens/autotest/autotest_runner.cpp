/*
 * Runs AT test cases on a thread of its own: each pass walks the chosen top cases, and each case
 * sends one command while two further threads wait for its expected replies and primitives. Lines
 * from the port and primitives from the trace are matched under mutex_ against the next expected
 * entry, and a match releases the semaphore its waiter sleeps on. The observer hears of progress,
 * and results go to the store if there is one. A stop sets stop_ and cancels both semaphores; the
 * old run must be joined before another starts, which run_mutex_ serialises.
 */
#include "tracelens/autotest/autotest_runner.h"

#include <algorithm>
#include <chrono>

#include "jotline/jotline.h"
#include "tracelens/autotest/autotest_report.h"
#include "tracelens/autotest/primitive_record.h"
#include "tracelens/autotest/result_store.h"

namespace qn::autotest {

namespace {

constexpr std::string_view kReplyPrefix = "AT:  ";
constexpr std::string_view kPrimitivePrefix = "Message: ";
constexpr std::string_view kTimeOutSuffix = " TimeOut";
constexpr std::string_view kWriteFailed = "write failed";
constexpr std::string_view kStoreRenewedMessage = "log store renewed: test stopped";
// After this long a join that still waits writes a line to the application log, then goes on.
constexpr auto kJoinWarning = std::chrono::seconds(10);

// Set on the runner and waiter threads: a StopRun made there (from an observer call) must not
// wait for the run, which waits for that very thread.
thread_local bool tls_run_thread = false;

// The result is a view into the argument and must not outlive it. A blank line gives an empty
// view, which OnAtLine uses to keep it out of the AT log.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// One item short of success on either side fails the top case, and that includes kIdle from a
// waiter that gave up early. A top case without items succeeds.
CaseState EvaluateTopCase(const CaseInfo& top) {
  for (const ItemCaseInfo& item : top.casesInfo)
    if (item.at_result != CaseState::kSuccess || item.msg_result != CaseState::kSuccess)
      return CaseState::kFail;
  return CaseState::kSuccess;
}

// Why the cases at `positions` cannot run; empty when they can.
std::string CheckCases(const std::vector<CaseInfo>& cases, const std::vector<int>& positions) {
  for (const int position : positions) {
    // Positions outside the list do not refuse the run; RunPass skips them as well.
    if (position < 0 || position >= static_cast<int>(cases.size())) continue;
    for (const ItemCaseInfo& item : cases[position].casesInfo) {
      const std::string id = std::to_string(item.CaseId);
      if (item.SendCmd.size() > kMaxAtCommandLength)
        return "case " + id + ": command longer than " + std::to_string(kMaxAtCommandLength) +
               " bytes";
      // OnAtLine does not match an empty text, so such a reply could only time out.
      for (const RevItem& reply : item.RevCmdItems)
        if (reply.CmdText.empty()) return "case " + id + ": empty expected reply";
    }
  }
  return {};
}

}  // namespace

// The working state of one run, owned by run_ and borrowed by the runner and waiter threads. The
// cases are a copy, so the caller's list is untouched, and JoinRun frees the whole only after the
// runner thread has ended.
struct AutoTestRunner::Run {
  std::vector<CaseInfo> cases;
  std::vector<int> positions;
  int cycles = 1;
  std::vector<TopCaseResult> results;  // runner thread only
  TopCaseResult current;               // records guarded by the runner's mutex_
  std::vector<std::string> stamps;     // runner thread only
  std::string stamp;                   // the current pass's; set before the waiters start
  std::atomic<bool> no_timeout{true};  // cleared by either waiter on a time-out
  bool done = false;                   // guarded by done_mutex
  std::mutex done_mutex;
  std::condition_variable done_changed;
};

AutoTestRunner::AutoTestRunner(RunObserver& observer, RunClock& clock, CAutoTestDb* db)
    : observer_(observer),
      clock_(clock),
      db_(db),
      port_([this](std::string_view line) { OnAtLine(line); },
            [this](std::string_view reason) { observer_.OnAtPortLost(reason); }) {}

AutoTestRunner::~AutoTestRunner() {
  // The run ends before the port closes, because its thread writes to the port.
  StopRun();
  port_.Close();
}

SerialStatus AutoTestRunner::OpenAtPort(const std::string& device_path) {
  return port_.Open(device_path);
}

void AutoTestRunner::CloseAtPort() { port_.Close(); }

bool AutoTestRunner::AtPortOpen() const { return port_.IsOpen(); }

// All refusals come before the first change, so a refused start leaves the logs and reports of the
// previous run in place.
StartResult AutoTestRunner::StartRun(const std::vector<CaseInfo>& cases,
                                     const std::vector<int>& positions, int cycles) {
  std::lock_guard start_lock(run_mutex_);
  if (running_) return {false, "case is running"};
  if (!port_.IsOpen()) return {false, "please connect AT serialport"};
  if (cycles < kMinCycles || cycles > kMaxCycles)
    return {false, "cycle count must be " + std::to_string(kMinCycles) + " to " +
                       std::to_string(kMaxCycles)};
  if (std::string refused = CheckCases(cases, positions); !refused.empty())
    return {false, std::move(refused)};
  // running_ falls while the runner thread is still finishing, so an idle engine may hold a
  // joinable thread. Assigning a new std::thread over it would terminate the program.
  JoinRun();
  {
    std::lock_guard lock(mutex_);
    run_log_.clear();
    reports_.clear();
    at_log_.clear();
  }
  run_ = std::make_unique<Run>();
  run_->cases = cases;
  run_->positions = positions;
  run_->cycles = cycles;
  // The stop state is cleared before running_ rises: RequestStop does nothing until then, so no
  // accepted stop is wiped out here.
  stop_.Reset();
  stop_reason_ = static_cast<int>(RunEnd::kCompleted);
  running_ = true;
  runner_ = std::thread([this, run = run_.get()] {
    tls_run_thread = true;
    RunnerThread(*run);
  });
  return {true, {}};
}

void AutoTestRunner::RequestStop(RunEnd reason) {
  if (!running_) return;
  int expected = static_cast<int>(RunEnd::kCompleted);
  // The exchange succeeds only while the reason is still kCompleted, so the first reason stays: a
  // user stop after a store renewal does not hide the renewal.
  stop_reason_.compare_exchange_strong(expected, static_cast<int>(reason));
  stop_.Request();
  // Wakes waiters that would otherwise sleep on until their time-outs.
  reply_semaphore_.Cancel();
  primitive_semaphore_.Cancel();
}

void AutoTestRunner::StopRun() {
  RequestStop(RunEnd::kStopped);
  if (tls_run_thread) return;  // from an observer call
  std::lock_guard lock(run_mutex_);
  JoinRun();
}

void AutoTestRunner::OnStoreRenewed() { RequestStop(RunEnd::kStoreRenewed); }

void AutoTestRunner::JoinRun() {
  if (!runner_.joinable()) return;
  {
    std::unique_lock lock(run_->done_mutex);
    // join() cannot report a long wait, so the done flag is awaited in slices first.
    while (!run_->done_changed.wait_for(lock, kJoinWarning, [&] { return run_->done; }))
      WriteJotline("AutoTest: the run has not ended yet, still waiting");
  }
  runner_.join();
  run_.reset();
}

void AutoTestRunner::ClearResults() {
  // Outside the run's own threads this waits for the run to end, so the run adds nothing after the
  // clearing.
  StopRun();
  std::lock_guard lock(mutex_);
  run_log_.clear();
  reports_.clear();
  at_log_.clear();
}

void AutoTestRunner::RunnerThread(Run& run) {
  for (int remaining = run.cycles; remaining >= 1 && !stop_.Requested(); --remaining) {
    const bool first = remaining == run.cycles;
    ResetRunState(run.cases, first);
    // The pass's rows go into the store under this stamp, so three completed cycles leave three
    // stored runs.
    run.stamp = NewStamp();
    run.stamps.push_back(run.stamp);
    if (db_) db_->AddRun(run.stamp);
    {
      std::lock_guard lock(mutex_);
      run_log_.clear();
    }
    observer_.OnPassStarted(remaining, run.cases);
    observer_.OnLogCleared();
    if (RunPass(run)) observer_.OnPassEnded();
  }
  RunSummary summary;
  summary.end = static_cast<RunEnd>(stop_reason_.load());
  if (summary.end == RunEnd::kStoreRenewed) summary.message = std::string(kStoreRenewedMessage);
  // Interrupted top cases are not in run.results, so a stopped run reports just the ones it
  // finished.
  const std::string report = BuildReport(run.cases, run.results);
  if (!report.empty()) {
    summary.report = ExportLogEntry{FormatStamp(clock_.WallNow()), report};
    std::string at_log;
    {
      std::lock_guard lock(mutex_);
      reports_.push_back(*summary.report);
      // Copied under the lock so that the store is called without holding it.
      at_log = at_log_;
    }
    // After a renewal the store is another capture's: the run's report stays out of it.
    if (db_ && summary.end != RunEnd::kStoreRenewed) {
      db_->AddExportLog(report);
      db_->AddAtLog(at_log);
    }
  }
  summary.cases = std::move(run.cases);
  summary.results = std::move(run.results);
  summary.stamps = std::move(run.stamps);
  // Falls before the observer is told, so a new run may be started in answer to OnRunFinished from
  // another thread; StartRun then waits in JoinRun until done is set below.
  running_ = false;
  observer_.OnRunFinished(summary);
  std::lock_guard lock(run.done_mutex);
  run.done = true;
  run.done_changed.notify_all();
}

bool AutoTestRunner::RunPass(Run& run) {
  for (const int position : run.positions) {
    if (stop_.Requested()) return false;
    if (position < 0 || position >= static_cast<int>(run.cases.size())) continue;
    RunTopCase(run, position);
  }
  // A stop during the last top case also counts as an interrupted pass, and OnPassEnded is not
  // sent.
  return !stop_.Requested();
}

void AutoTestRunner::RunTopCase(Run& run, int position) {
  CaseInfo& top = run.cases[position];
  const std::int64_t t0 = clock_.NowMs();
  top.state = CaseState::kWaiting;
  observer_.OnTopCaseChanged(position, top);
  observer_.OnTopCaseStarted(position);
  {
    std::lock_guard lock(mutex_);
    run.current = TopCaseResult{top.caseInfoName, CaseState::kIdle, 0, {}};
  }
  bool completed = true;
  for (int m = 0; completed && m < static_cast<int>(top.casesInfo.size()); ++m)
    completed = RunCase(run, position, m);
  // The closing wait belongs to the top case: it is part of run_time_ms, and a stop during it
  // discards the result even though every case has ended.
  if (!completed || !clock_.Sleep(top.caseInfoWait, stop_)) {
    top.state = CaseState::kIdle;  // interrupted: no result
    observer_.OnTopCaseChanged(position, top);
    return;
  }

  top.run_time_ms = static_cast<int>(clock_.NowMs() - t0);
  top.state = EvaluateTopCase(top);
  ++top.test_count;
  if (top.state == CaseState::kSuccess) ++top.success_count;
  {
    std::lock_guard lock(mutex_);
    run.current.result = top.state;
    run.current.run_time_ms = top.run_time_ms;
    run.results.push_back(std::move(run.current));
    run.current = {};
  }
  observer_.OnTopCaseChanged(position, top);
  if (db_) db_->AddTopCaseResult(top, run.stamp);
}

// The return value says whether the run may go on, not whether the case passed: after a failed
// case the next one still runs, and false means a stop came in.
bool AutoTestRunner::RunCase(Run& run, int position, int case_position) {
  ItemCaseInfo& item = run.cases[position].casesInfo[case_position];
  observer_.OnCaseStarted(position, case_position);
  item.at_result = item.msg_result = CaseState::kWaiting;
  observer_.OnCaseChanged(position, case_position, item);
  {
    std::lock_guard lock(mutex_);
    // The command goes only into the report's records. It skips Record, so neither run_log_ nor
    // the store gets it.
    run.current.records.push_back({item.CaseId, -1, item.SendCmd, FormatNow(clock_.WallNow())});
  }
  observer_.OnLogCleared();

  // The waiters start before the pause, so each first time-out counts from before the write.
  ArmCase(item);
  run.no_timeout = true;
  const std::int64_t t1 = clock_.NowMs();
  CaseState at_result = CaseState::kIdle, msg_result = CaseState::kIdle;
  std::thread replies([&] {
    tls_run_thread = true;
    at_result = WaitReplies(run, item);
  });
  std::thread primitives([&] {
    tls_run_thread = true;
    msg_result = WaitPrimitives(run, item);
  });

  bool write_failed = false;
  // A stop during the pause skips the write, and the cancelled semaphores let both waiters end.
  if (clock_.Sleep(kCommandPauseMs, stop_)) {
    // Logged before the write, so the command stands ahead of its answer in the AT log.
    AppendAtLog("<<", item.SendCmd);
    {
      std::lock_guard lock(mutex_);
      command_sent_ = true;  // before the write: an answer may come before it returns
    }
    if (port_.WriteCommand(item.SendCmd) != AtWriteStatus::kOk) {
      write_failed = true;
      AppendAtLog(">>", kWriteFailed);
      reply_semaphore_.Cancel();  // the command never left: nothing can answer it
      primitive_semaphore_.Cancel();
    }
  }
  // The waiters write to locals of this method, so both must end before the results are read.
  replies.join();
  primitives.join();
  DisarmCase();
  if (stop_.Requested()) {  // interrupted: Idle, and nothing of the case is stored
    item.at_result = item.msg_result = CaseState::kIdle;
    observer_.OnCaseChanged(position, case_position, item);
    return false;
  }
  if (write_failed) {
    // Replaces what the cancelled waiters returned: kIdle, or kSuccess from one that had nothing
    // to await.
    at_result = msg_result = CaseState::kFail;
    Record(run, {item.CaseId, -1, std::string(kWriteFailed), FormatNow(clock_.WallNow())}, true);
  }

  item.at_result = at_result;
  item.msg_result = msg_result;
  // Counted from before the pause, with kRunTimeBonusMs on top: 1500 ms elapsed is stored as 1500
  // plus the bonus.
  item.run_time_ms = static_cast<int>(clock_.NowMs() - t1) + kRunTimeBonusMs;
  observer_.OnCaseChanged(position, case_position, item);
  if (db_) {
    db_->AddCaseResult({item.CaseId, item.at_result, item.msg_result, item.run_time_ms}, run.stamp);
  }
  return clock_.Sleep(item.CaseWaitTime, stop_);
}

// Both waiters may call this at once, so the vectors change under mutex_. The observer and the
// store are called after its release, which lets an observer call CaseLog without a deadlock. With
// `show` false the record is still logged and stored.
void AutoTestRunner::Record(Run& run, const CaseLogRecord& record, bool show) {
  {
    std::lock_guard lock(mutex_);
    run.current.records.push_back(record);
    run_log_.push_back(record);
  }
  if (show) observer_.OnLogAppended(record);
  if (db_) db_->AddCaseLog(record, run.stamp);
}

// Must run before the waiters start. command_sent_ stays false until just before the write, so a
// line or primitive that arrives earlier is not taken as an answer to this command.
void AutoTestRunner::ArmCase(const ItemCaseInfo& item) {
  std::lock_guard lock(mutex_);
  command_sent_ = false;
  expected_replies_.clear();
  for (const RevItem& reply : item.RevCmdItems) expected_replies_.push_back(reply.CmdText);
  reply_cursor_ = 0;
  expected_ids_.clear();
  for (const RevMsgItem& primitive : item.RevMsgItems) expected_ids_.push_back(primitive.MsgId);
  // -1 stands for "not arrived"; there is one slot for each expected primitive.
  arrival_indexes_.assign(expected_ids_.size(), -1);
  primitive_cursor_ = 0;
  reply_semaphore_.Reset();
  primitive_semaphore_.Reset();
}

// With both cursors at the end, a late line or primitive matches nothing until the next ArmCase.
void AutoTestRunner::DisarmCase() {
  std::lock_guard lock(mutex_);
  command_sent_ = false;
  reply_cursor_ = expected_replies_.size();
  primitive_cursor_ = expected_ids_.size();
}

// SleepTime counts anew for each reply, from when the one before it was taken, not from the start
// of the case. With no replies expected the result is kSuccess.
CaseState AutoTestRunner::WaitReplies(Run& run, const ItemCaseInfo& item) {
  for (const RevItem& reply : item.RevCmdItems) {
    // stop_ is tested besides the cancellation because ArmCase may reset the semaphore just after
    // RequestStop cancelled it.
    if (stop_.Requested() || !run.no_timeout) return CaseState::kIdle;
    CaseLogRecord record{item.CaseId, -1, std::string(kReplyPrefix) + reply.CmdText, {}};
    const ClampedSemaphore::Wait wait = reply_semaphore_.Acquire(reply.SleepTime);
    if (wait == ClampedSemaphore::Wait::kCancelled) return CaseState::kIdle;
    record.time = FormatNow(clock_.WallNow());
    if (wait == ClampedSemaphore::Wait::kTimedOut) {
      {
        std::lock_guard lock(mutex_);
        reply_cursor_ = expected_replies_.size();  // the rest is not awaited
      }
      // Makes the other waiter give up before its next wait; a wait already under way runs to its
      // own end.
      run.no_timeout = false;
      record.text += kTimeOutSuffix;
      AppendAtLog(">>", record.text);
      Record(run, record, true);
      return CaseState::kFail;
    }
    Record(run, record, true);
  }
  return CaseState::kSuccess;
}

CaseState AutoTestRunner::WaitPrimitives(Run& run, const ItemCaseInfo& item) {
  for (std::size_t i = 0; i < item.RevMsgItems.size(); ++i) {
    const RevMsgItem& primitive = item.RevMsgItems[i];
    if (stop_.Requested() || !run.no_timeout) return CaseState::kIdle;
    CaseLogRecord record{item.CaseId, -1, std::string(kPrimitivePrefix) + primitive.MsgName, {}};
    const ClampedSemaphore::Wait wait = primitive_semaphore_.Acquire(primitive.SleepTime);
    if (wait == ClampedSemaphore::Wait::kCancelled) return CaseState::kIdle;
    record.time = FormatNow(clock_.WallNow());
    if (wait == ClampedSemaphore::Wait::kTimedOut) {
      {
        std::lock_guard lock(mutex_);
        primitive_cursor_ = expected_ids_.size();  // a late arrival satisfies nothing
      }
      run.no_timeout = false;
      record.text += kTimeOutSuffix;
      // Unlike a missing reply, this time-out is not shown to the observer or added to the AT log;
      // it reaches the records, the run log and the store.
      Record(run, record, false);
      return CaseState::kFail;
    }
    {
      std::lock_guard lock(mutex_);
      // OnPrimitiveArrived fills slot i before the release that ended this wait, so the index is
      // already there.
      record.IndexId = arrival_indexes_[i];
    }
    Record(run, record, true);
  }
  return CaseState::kSuccess;
}

void AutoTestRunner::OnPrimitiveRecord(std::span<const std::uint8_t> record) {
  if (const std::optional<PrimitiveArrival> arrival = ReadPrimitiveRecord(record))
    OnPrimitiveArrived(arrival->msg_id, arrival->index_id);
}

// Matching follows the expected order. With 10 and 20 expected, the arrivals 20, 10, 20 release
// twice: the first 20 is ignored because 10 is still awaited.
void AutoTestRunner::OnPrimitiveArrived(std::int32_t msg_id, int index_id) {
  std::lock_guard lock(mutex_);
  if (!command_sent_ || primitive_cursor_ >= expected_ids_.size()) return;
  if (msg_id == 0 || msg_id != expected_ids_[primitive_cursor_]) return;
  arrival_indexes_[primitive_cursor_++] = index_id;
  primitive_semaphore_.Release();
}

void AutoTestRunner::OnAtLine(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  // Non-blank lines are logged even when no case awaits them. This must precede the lock, since
  // AppendAtLog takes mutex_ itself.
  if (!trimmed.empty()) AppendAtLog(">>", trimmed);
  std::lock_guard lock(mutex_);
  if (!command_sent_ || reply_cursor_ >= expected_replies_.size()) return;
  const std::string& awaited = expected_replies_[reply_cursor_];
  // A text found anywhere in the line is enough, but a line satisfies one text at most: "+X: 1 OK"
  // with "+X" and "OK" expected takes only "+X".
  if (awaited.empty() || line.find(awaited) == std::string_view::npos) return;
  ++reply_cursor_;  // the same line or a repeat of it is measured against the next text
  reply_semaphore_.Release();
}

void AutoTestRunner::AppendAtLog(std::string_view direction, std::string_view text) {
  std::string line = std::string(direction) + ' ' + FormatNow(clock_.WallNow()) + ' ';
  line.append(text);
  line += "\r\n";
  std::lock_guard lock(mutex_);
  at_log_ += line;
}

std::string AutoTestRunner::NewStamp() {
  const std::string base = FormatStamp(clock_.WallNow());
  // Passes that share a base get suffixes: "S", then "S_1", then "S_2". If the store already holds
  // "S_1", the loop below moves on to "S_2".
  stamp_repeats_ = base == last_stamp_base_ ? stamp_repeats_ + 1 : 0;
  last_stamp_base_ = base;
  for (;;) {
    std::string stamp = stamp_repeats_ == 0 ? base : base + '_' + std::to_string(stamp_repeats_);
    if (!db_ || !db_->HasRun(stamp)) return stamp;
    ++stamp_repeats_;
  }
}

// Returns a copy, so the caller can read it while the run goes on adding lines.
std::string AutoTestRunner::AtLogText() const {
  std::lock_guard lock(mutex_);
  return at_log_;
}

std::vector<ExportLogEntry> AutoTestRunner::Reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

// During a run this covers the current pass only, because RunnerThread clears run_log_ at the
// start of each.
std::vector<CaseLogRecord> AutoTestRunner::CaseLog(int case_id) const {
  std::lock_guard lock(mutex_);
  std::vector<CaseLogRecord> records;
  std::copy_if(run_log_.begin(), run_log_.end(), std::back_inserter(records),
               [case_id](const CaseLogRecord& r) { return r.CaseId == case_id; });
  return records;
}

// Puts other records, such as those of a stored run, where CaseLog looks; the next StartRun clears
// them.
void AutoTestRunner::ReplaceRunLog(std::vector<CaseLogRecord> records) {
  std::lock_guard lock(mutex_);
  run_log_ = std::move(records);
}

}  // namespace qn::autotest
