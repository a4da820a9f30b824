// LogWriter: the queue and the one writer thread behind WriteJotline.
// Invariants:
//   (1) Lines are written in the order they were queued; every line queued before Shutdown()
//       is written unless the drain bound (kDrainBound) passes first, and then the count of the
//       lines left unwritten goes to stderr.
//   (2) The queue holds at most kMaxQueuedLines; a line beyond is dropped and counted, and the
//       count is written as a line of its own once the writer catches up.
//   (3) The writer thread starts with the first line and is stopped only through its run flag.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

#include "platform/worker_thread.h"

namespace qn {

class LogWriter {
 public:
  static constexpr std::size_t kMaxQueuedLines = std::size_t(1) << 18;
  static constexpr std::chrono::milliseconds kDrainBound{5000};
  // Lines written per pass: one settings read and one open file serve them all.
  static constexpr std::size_t kBatchLines = 512;

  // The process's writer. It is never destroyed, so a line queued during exit finds it; it
  // stops when the library is unloaded.
  static LogWriter& Instance();

  void Queue(std::string text);
  // Stops taking lines, writes out the queue (invariant 1) and joins the writer.
  void Shutdown();
  bool WaitIdle(std::chrono::milliseconds timeout);

 private:
  LogWriter() = default;
  void Run(WorkerThread& self);
  // Writes the next batch of queued lines; false when the queue is empty.
  bool WriteNext();
  void Drain();
  void WriteDroppedCount();

  std::mutex mutex_;  // guards lines_, dropped_, busy_, shut_down_
  std::condition_variable idle_;
  std::deque<std::string> lines_;
  std::size_t dropped_ = 0;
  bool busy_ = false;  // a batch has been taken and is being written
  bool shut_down_ = false;
  WorkerThread worker_{"jotline writer"};
};

}  // namespace qn
