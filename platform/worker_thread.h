// WorkerThread: a cooperative worker. The body runs on its own std::thread and polls Running();
// it sleeps in WaitForWake, which returns on Wake(), on Stop() or after its time-out, so every
// wait of the body is bounded and it sees a stop promptly.
// Invariants:
//   (1) The thread is never killed or detached: Stop() clears the run flag, wakes the body and
//       joins. When the body has not ended within the join bound, one warning line goes to the
//       log sink and the join goes on.
//   (2) A Wake() between two WaitForWake calls is not lost: the next WaitForWake returns at once.
//   (3) Start() runs the body at most once per object.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace qn {

// Receives the warning lines of a worker; the default writes them to stderr.
using WorkerLogSink = std::function<void(std::string_view line)>;

class WorkerThread {
 public:
  using Body = std::function<void(WorkerThread& self)>;

  explicit WorkerThread(std::string name, WorkerLogSink log_sink = {});
  ~WorkerThread();  // Stop(kDefaultJoinBound)
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  static constexpr std::chrono::milliseconds kDefaultJoinBound{5000};

  // Sets the run flag and starts the body. False when the thread cannot be started or was
  // started before.
  bool Start(Body body);
  // Clears the run flag, wakes the body and joins it (invariant 1). Returns at once when the
  // worker was never started or has been joined.
  void Stop(std::chrono::milliseconds join_bound = kDefaultJoinBound);

  bool Running() const { return running_.load(std::memory_order_acquire); }
  const std::string& Name() const { return name_; }

  void Wake();
  // For the body: waits until woken, stopped or `timeout` has passed. Returns Running().
  bool WaitForWake(std::chrono::milliseconds timeout);

 private:
  std::string name_;
  WorkerLogSink log_sink_;
  std::atomic<bool> running_{false};
  std::mutex mutex_;  // guards woken_, finished_, started_ and the start of thread_
  std::condition_variable wake_;
  std::condition_variable finished_cv_;
  bool woken_ = false;
  bool finished_ = false;
  bool started_ = false;
  std::thread thread_;
};

}  // namespace qn
