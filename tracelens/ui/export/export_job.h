// ExportJob: one export on a worker thread, so the window never waits on the store or the disk.
// Progress and the end are reported through callbacks on the worker; a window posts them to its
// own thread. Cancel() stops the export before its next chunk; the destructor cancels and
// joins, it never abandons the thread.
#pragma once

#include <functional>

#include "platform/worker_thread.h"
#include "tracelens/ui/export/export_result.h"

namespace qn {

class ExportJob {
 public:
  using Work =
      std::function<ExportResult(const ExportCancel& cancel, const ExportProgress& progress)>;
  using Done = std::function<void(const ExportResult& result)>;

  explicit ExportJob(Work work) : work_(std::move(work)), worker_("export") {}
  ~ExportJob();
  ExportJob(const ExportJob&) = delete;
  ExportJob& operator=(const ExportJob&) = delete;

  // Starts the export once; false when the worker cannot start or already ran.
  bool Start(ExportProgress progress, Done done);
  void Cancel() { cancel_ = true; }
  // Waits for the export to end (bounded by the worker's join bound, then logged and waited).
  void Wait() { worker_.Stop(); }

 private:
  Work work_;
  ExportCancel cancel_{false};
  WorkerThread worker_;
};

}  // namespace qn
