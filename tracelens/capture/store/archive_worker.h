// ArchiveWorker: packs one finished store at a time on a thread of its own, so that the
// maintenance pass goes on committing the current store while an archive is written and read
// back.
// Invariants:
//   (1) At most one pack runs: Begin is refused until the outcome of the last one is taken.
//   (2) The outcome of a pack is taken exactly once, by TakeIfDone or Finish.
//   (3) The pack's thread is joined (Finish, TakeIfDone once done, or the destructor), never
//       detached; a pack is not interrupted, so a join waits for its end.
// One caller (the maintenance, under its file mutex) calls every method.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/worker_thread.h"
#include "tracelens/capture/archive/qnz_archive.h"

namespace qn {

class ArchiveWorker {
 public:
  using Pack = std::function<StoreArchive()>;
  struct Outcome {
    std::string store;  // the finished store file that was packed
    StoreArchive made;
  };

  ArchiveWorker() = default;
  ~ArchiveWorker() { Finish(); }
  ArchiveWorker(const ArchiveWorker&) = delete;
  ArchiveWorker& operator=(const ArchiveWorker&) = delete;

  // True when no pack runs and no outcome waits to be taken.
  bool Idle() const { return !worker_; }
  // Runs `pack` for `store` on the worker's thread. False when not Idle or no thread starts.
  bool Begin(std::string store, Pack pack);
  // The outcome when the pack has ended; nothing while it runs or when none was begun.
  std::optional<Outcome> TakeIfDone();
  // Waits for the pack under way and returns its outcome; nothing when none was begun.
  std::optional<Outcome> Finish();

 private:
  std::unique_ptr<WorkerThread> worker_;
  std::atomic<bool> done_{false};
  Outcome outcome_;  // written by the pack's thread before done_ is set, read after
};

}  // namespace qn
