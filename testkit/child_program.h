// ChildProgram: a program of the suite started by a test: executed directly (no shell) with
// the caller's environment (so QN_HOME and XDG_RUNTIME_DIR set by the test apply), its output
// and errors into one file, or its errors into a file of their own. It is ended only by its own
// process id: the destructor sends SIGTERM, waits a bounded time, then SIGKILL, and reaps it, so no
// test leaves a child behind.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qn::testkit {

class ChildProgram {
 public:
  static constexpr int kRunning = -1;

  // Standard error goes to `errors`, or with the output into `output` when `errors` is empty.
  ChildProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& output, const std::filesystem::path& errors = {});
  ~ChildProgram();
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The exit status (128 + signal when a signal ended it) once the program ended within
  // `bound`; kRunning while it still runs.
  int WaitExit(std::chrono::milliseconds bound);
  // SIGTERM, then up to `bound` for the end, then SIGKILL; the exit status.
  int Stop(std::chrono::milliseconds bound = std::chrono::seconds(10));

 private:
  pid_t pid_ = -1;
  int status_ = kRunning;
};

}  // namespace qn::testkit
