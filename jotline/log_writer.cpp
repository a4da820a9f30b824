#include "jotline/log_writer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

#include "jotline/log_file.h"

namespace qn {
namespace {

// The clock hook: null means the system's local time.
std::atomic<JotlineClock> g_clock{nullptr};

// Stops the writer when the library is unloaded. It runs after the static destructors of the
// program, so their lines are written too.
__attribute__((destructor)) void StopLogWriter() { LogWriter::Instance().Shutdown(); }

}  // namespace

LogWriter& LogWriter::Instance() {
  static LogWriter* writer = new LogWriter;  // never destroyed: see the header
  return *writer;
}

void LogWriter::Queue(std::string text) {
  std::lock_guard lock(mutex_);
  if (shut_down_) return;
  if (lines_.size() >= kMaxQueuedLines) {
    ++dropped_;
    return;
  }
  // A thread that cannot start now is tried again with the next line.
  if (!worker_.Running() && !worker_.Start([this](WorkerThread& self) { Run(self); })) return;
  lines_.push_back(std::move(text));
  worker_.Wake();
}

void LogWriter::Run(WorkerThread& self) {
  while (self.Running()) {
    while (self.Running() && WriteNext()) {
    }
    WriteDroppedCount();
    self.WaitForWake(std::chrono::milliseconds(1000));
  }
  Drain();
}

bool LogWriter::WriteNext() {
  std::vector<std::string> batch;
  {
    std::lock_guard lock(mutex_);
    if (lines_.empty()) {
      busy_ = false;
      idle_.notify_all();
      return false;
    }
    const std::size_t count = std::min(lines_.size(), kBatchLines);
    batch.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      batch.push_back(std::move(lines_.front()));
      lines_.pop_front();
    }
    busy_ = true;
  }
  AppendLogLines(batch, g_clock.load());
  return true;
}

void LogWriter::WriteDroppedCount() {
  std::size_t dropped;
  {
    std::lock_guard lock(mutex_);
    dropped = std::exchange(dropped_, 0);
  }
  if (dropped > 0)
    AppendLogLine("jotline: " + std::to_string(dropped) + " lines dropped, queue full",
                  g_clock.load());
}

void LogWriter::Drain() {
  const auto deadline = std::chrono::steady_clock::now() + kDrainBound;
  while (std::chrono::steady_clock::now() < deadline && WriteNext()) {
  }
  std::size_t left;
  {
    std::lock_guard lock(mutex_);
    left = lines_.size();
    lines_.clear();
    busy_ = false;
    idle_.notify_all();
  }
  WriteDroppedCount();
  if (left > 0)
    std::fprintf(stderr, "jotline: %zu queued lines not written within %lld ms at exit\n", left,
                 static_cast<long long>(kDrainBound.count()));
}

void LogWriter::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    shut_down_ = true;  // lines queued from now on are refused; the queue drains below
  }
  worker_.Stop(kDrainBound + std::chrono::seconds(1));
}

bool LogWriter::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, timeout, [this] { return lines_.empty() && !busy_; });
}

void SetJotlineClockForTest(JotlineClock clock) { g_clock.store(clock); }

bool WaitJotlineIdleForTest(std::chrono::milliseconds timeout) {
  return LogWriter::Instance().WaitIdle(timeout);
}

}  // namespace qn
