// ArchiveWorker: see archive_worker.h.
#include "tracelens/capture/store/archive_worker.h"

#include <chrono>
#include <utility>

#include "jotline/jotline.h"

namespace qn {
namespace {

// A pack of a large store takes a while: a join that waits longer logs one line, then waits on.
constexpr std::chrono::minutes kPackJoinBound{2};

}  // namespace

bool ArchiveWorker::Begin(std::string store, Pack pack) {
  if (!Idle()) return false;
  done_ = false;
  outcome_ = {std::move(store), {}};
  worker_ = std::make_unique<WorkerThread>("store archive", [](std::string_view line) {
    WriteJotline("%.*s", int(line.size()), line.data());
  });
  const bool started = worker_->Start([this, pack = std::move(pack)](WorkerThread&) {
    outcome_.made = pack();
    done_.store(true, std::memory_order_release);
  });
  if (!started) worker_.reset();
  return started;
}

std::optional<ArchiveWorker::Outcome> ArchiveWorker::TakeIfDone() {
  if (Idle() || !done_.load(std::memory_order_acquire)) return std::nullopt;
  return Finish();
}

std::optional<ArchiveWorker::Outcome> ArchiveWorker::Finish() {
  if (Idle()) return std::nullopt;
  worker_->Stop(kPackJoinBound);
  worker_.reset();
  return std::move(outcome_);
}

}  // namespace qn
