/*
 * Runs one body on its own thread and ends it by cooperation. Stop() clears running_, wakes the
 * body and waits for finished_, which the thread sets after the body returns. The body must not
 * call Stop() itself, as it would wait for its own end.
 */
#include "platform/worker_thread.h"

#include <cstdio>
#include <system_error>

namespace qn {

WorkerThread::WorkerThread(std::string name, WorkerLogSink log_sink)
    : name_(std::move(name)), log_sink_(std::move(log_sink)) {
  if (!log_sink_)
    log_sink_ = [](std::string_view line) {
      std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    };
}

WorkerThread::~WorkerThread() { Stop(kDefaultJoinBound); }

bool WorkerThread::Start(Body body) {
  std::lock_guard lock(mutex_);
  if (started_) return false;
  // Set before the thread exists, so the body's first Running() is true.
  running_.store(true, std::memory_order_release);
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      body(*this);
      std::lock_guard done(mutex_);
      finished_ = true;
      finished_cv_.notify_all();
    });
  } catch (const std::system_error&) {
    running_.store(false, std::memory_order_release);
    return false;
  }
  // Set only on success: after a failed start, Start() may be tried again.
  started_ = true;
  return true;
}

void WorkerThread::Stop(std::chrono::milliseconds join_bound) {
  running_.store(false, std::memory_order_release);
  Wake();
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    if (!finished_cv_.wait_for(lock, join_bound, [this] { return finished_; })) {
      // The sink runs with mutex_ held, so it must not call Wake() on this worker.
      log_sink_("worker " + name_ + " has not stopped after " + std::to_string(join_bound.count()) +
                " ms; still waiting for it");
      finished_cv_.wait(lock, [this] { return finished_; });
    }
  }
  thread_.join();
}

void WorkerThread::Wake() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  wake_.notify_all();
}

bool WorkerThread::WaitForWake(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, timeout, [this] { return woken_ || !Running(); });
  // Uses up the wake-up: several Wake() calls before a wait count as one.
  woken_ = false;
  return Running();
}

}  // namespace qn
