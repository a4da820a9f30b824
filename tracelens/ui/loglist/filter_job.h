// FilterJob: a filter's copy on a worker thread, so the list's window never waits on SQLite.
// Progress and the end are reported through callbacks on the worker; a window posts them to its
// own thread. Cancel() stops the copy before its next chunk (a first copy then leaves no
// table); the destructor cancels and joins, it never abandons the thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/worker_thread.h"
#include "tracelens/ui/loglist/log_search.h"

namespace qn {

// done * 100 / total, truncated; 0 when total is 0 (nothing to do yet).
int ProgressPercent(std::int64_t done, std::int64_t total);

class FilterJob {
 public:
  using Progress = std::function<void(int percent)>;
  using Done = std::function<void(CopyStatus status, const std::string& error)>;

  explicit FilterJob(std::unique_ptr<FilterCopier> copier);
  ~FilterJob();
  FilterJob(const FilterJob&) = delete;
  FilterJob& operator=(const FilterJob&) = delete;

  // Starts the copy once; false when the worker cannot start or already ran.
  bool Start(Progress progress, Done done);
  // Stops the copy: before its next chunk, and the chunk running now is interrupted.
  void Cancel();
  // Waits for the copy to end (bounded by the worker's join bound).
  void Wait() { worker_.Stop(); }
  FilterCopier& Copier() { return *copier_; }

 private:
  std::unique_ptr<FilterCopier> copier_;
  std::atomic<bool> cancel_{false};
  WorkerThread worker_;
};

}  // namespace qn
