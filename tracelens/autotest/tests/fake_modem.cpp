/*
 * A background thread collects bytes from the pseudo-terminal, cuts them into commands and answers
 * each through the script. The test thread can meanwhile send bytes, read the list of commands or
 * wait for it to grow, all under one mutex.
 */
#include "tracelens/autotest/tests/fake_modem.h"

#include <chrono>

namespace qn::autotest::testing {

FakeModem::FakeModem(Script script) : script_(std::move(script)) {
  if (pty_.Ok()) thread_ = std::thread([this] { Loop(); });
}

FakeModem::~FakeModem() {
  // The loop sees the flag at its next round; joining here keeps the thread from outliving the
  // members it uses.
  run_ = false;
  if (thread_.joinable()) thread_.join();
}

bool FakeModem::Send(const std::string& bytes) {
  std::lock_guard lock(mutex_);
  return pty_.master() >= 0 && pty_.WriteMaster({bytes.begin(), bytes.end()});
}

std::vector<std::string> FakeModem::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

bool FakeModem::WaitForCommands(std::size_t count, int timeout_ms) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                           [&] { return commands_.size() >= count; });
}

void FakeModem::Loop() {
  std::string pending;
  while (run_ && pty_.master() >= 0) {
    const std::vector<std::uint8_t> bytes = pty_.ReadMaster(4096, 20);
    pending.append(bytes.begin(), bytes.end());
    // One read may bring several commands or part of one; an unfinished line stays in pending for
    // the next read.
    for (std::size_t end; (end = pending.find("\r\n")) != std::string::npos;) {
      const std::string command = pending.substr(0, end);
      pending.erase(0, end + 2);
      // The script runs before the lock is taken, so it may itself call Send or Commands without a
      // deadlock.
      const std::string answer = script_(command);
      std::lock_guard lock(mutex_);
      // The answer is written before the command is listed, so once WaitForCommands succeeds the
      // answers to those commands have been written.
      if (!answer.empty()) pty_.WriteMaster({answer.begin(), answer.end()});
      commands_.push_back(command);
      changed_.notify_all();
    }
  }
}

}  // namespace qn::autotest::testing
