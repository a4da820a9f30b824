// An observer that records what the engine reports, with bounded waits for the tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imgfuse/ble_fota_engine.h"

namespace qn::testing {

// Polls `done` every 2 ms until it holds, at most `bound`.
inline bool Eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds bound = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class RecordingObserver final : public FotaObserver {
 public:
  void OnBleEvent(BleEvent event) override {
    Record([&] { events_.push_back(event); });
  }
  // Lines are kept without their "%H:%M:%S  " stamp.
  void OnLogLine(std::string line) override {
    Record([&] { lines_.push_back(line.size() >= 10 ? line.substr(10) : line); });
  }
  void OnProgress(FotaProgress progress) override {
    Record([&] { progress_.push_back(std::move(progress)); });
  }
  void OnAdvReport(Bytes report) override {
    Record([&] { reports_.push_back(std::move(report)); });
  }
  void OnMessage(std::string text) override {
    Record([&] { messages_.push_back(text); });
  }
  void OnQuestion(std::string text) override {
    Record([&] { questions_.push_back(text); });
  }
  void OnFotaRunning(bool running) override {
    Record([&] { running_.push_back(running); });
  }

  // Waits, at most `bound`, until `done` holds over the records (called under their lock).
  bool WaitFor(const std::function<bool()>& done,
               std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, done);
  }
  template <typename T>
  T Get(const T& member) const {
    std::lock_guard lock(mutex_);
    return member;
  }
  bool HasLine(const std::string& line) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
      if (l == line) return true;
    return false;
  }

  // The records; read them under WaitFor's predicate or through Get.
  std::vector<BleEvent> events_;
  std::vector<std::string> lines_;
  std::vector<FotaProgress> progress_;
  std::vector<Bytes> reports_;
  std::vector<std::string> messages_;
  std::vector<std::string> questions_;
  std::vector<bool> running_;

 private:
  template <typename F>
  void Record(F&& f) {
    {
      std::lock_guard lock(mutex_);
      f();
    }
    changed_.notify_all();
  }
  mutable std::mutex mutex_;  // guards the records
  std::condition_variable changed_;
};

}  // namespace qn::testing
