// LogQueue: lines handed from any thread to a page's timer on the UI thread.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace qn {

class LogQueue {
 public:
  void Push(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }
  // Every queued line, oldest first; the queue is left empty.
  std::vector<std::string> TakeAll() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> taken(std::make_move_iterator(lines_.begin()),
                                   std::make_move_iterator(lines_.end()));
    lines_.clear();
    return taken;
  }

 private:
  std::mutex mutex_;  // guards lines_
  std::deque<std::string> lines_;
};

}  // namespace qn
