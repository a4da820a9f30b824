/*
 * Runs a filter copier on a worker thread and turns its row counts into percentages for the
 * progress callback. Both callbacks are optional.
 */
#include "tracelens/ui/loglist/filter_job.h"

#include <utility>

namespace qn {

int ProgressPercent(std::int64_t done, std::int64_t total) {
  if (total <= 0) return 0;
  // In 128 bits: a range of 64-bit keys times 100 overflows 64.
  return static_cast<int>(static_cast<__int128>(done) * 100 / total);
}

FilterJob::FilterJob(std::unique_ptr<FilterCopier> copier)
    : copier_(std::move(copier)), worker_("filter copy") {}

FilterJob::~FilterJob() {
  // Cancelling comes before the join; otherwise destruction would wait for the rest of the copy.
  Cancel();
  worker_.Stop();
}

void FilterJob::Cancel() {
  // Set before the interrupt, so a copy it breaks off already finds the flag raised.
  cancel_ = true;
  copier_->Interrupt();
}

bool FilterJob::Start(Progress progress, Done done) {
  return worker_.Start(
      [this, progress = std::move(progress), done = std::move(done)](WorkerThread&) {
        const CopyStatus status = copier_->Copy(cancel_, [&](std::int64_t n, std::int64_t total) {
          if (progress) progress(ProgressPercent(n, total));
        });
        if (done) done(status, copier_->Error());
      });
}

}  // namespace qn
