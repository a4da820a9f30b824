/*
 * Hands the work to the worker thread and, on destruction, sets the cancel flag before joining, so
 * that the join need not wait for the whole export.
 */
#include "tracelens/ui/export/export_job.h"

namespace qn {

ExportJob::~ExportJob() {
  cancel_ = true;
  worker_.Stop();
}

bool ExportJob::Start(ExportProgress progress, Done done) {
  return worker_.Start(
      [this, progress = std::move(progress), done = std::move(done)](WorkerThread&) {
        const ExportResult result = work_(cancel_, progress);
        if (done) done(result);
      });
}

}  // namespace qn
