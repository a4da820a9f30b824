// A fake modem on a pseudo-terminal: the code under test opens the slave as its AT port; a
// thread reads each command line (ended by CR LF) and writes what the script answers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tracelens/capture/devices/tests/pty_pair.h"

namespace qn::autotest::testing {

class FakeModem {
 public:
  // Gets each command without its line end; returns the bytes to answer (empty: silent).
  using Script = std::function<std::string(const std::string& command)>;
  // Answers that come back after a command.
  static Script AnswerOk() {
    return [](const std::string&) { return std::string("\r\nOK\r\n"); };
  }
  static Script Silent() {
    return [](const std::string&) { return std::string(); };
  }

  explicit FakeModem(Script script);
  ~FakeModem();
  FakeModem(const FakeModem&) = delete;
  FakeModem& operator=(const FakeModem&) = delete;

  bool Ok() const { return pty_.Ok(); }
  const std::string& path() const { return pty_.slave_path(); }
  // Writes `bytes` unasked.
  bool Send(const std::string& bytes);
  std::vector<std::string> Commands() const;
  // Waits (up to timeout_ms) until `count` commands came.
  bool WaitForCommands(std::size_t count, int timeout_ms) const;

 private:
  void Loop();

  qn::testing::PtyPair pty_;
  Script script_;
  std::atomic<bool> run_{true};
  mutable std::mutex mutex_;  // guards commands_ and writes to the master
  mutable std::condition_variable changed_;
  std::vector<std::string> commands_;
  std::thread thread_;
};

}  // namespace qn::autotest::testing
