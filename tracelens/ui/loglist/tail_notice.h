// TailNotice: how the capture engine's threads tell a log list that rows were committed.
// Announce() may be called from any thread; the list's thread then runs the list's poll once,
// however many announcements came in the meantime. The list detaches the notice before it goes,
// after which announcements do nothing, so an engine holding the callback longer is harmless.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace qn {

class TailNotice {
 public:
  TailNotice(QObject* target, std::function<void()> on_rows);

  void Announce();
  void Detach();

 private:
  std::mutex mutex_;  // guards target_: a post is made only while the target lives
  QObject* target_;
  std::function<void()> on_rows_;
  std::atomic<bool> pending_{false};  // a poll is queued and has not run yet
};

}  // namespace qn
