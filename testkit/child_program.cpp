/*
 * Spawns a child with its output sent to files and follows it until it ends. WaitExit polls
 * waitpid and reaps the child; Stop builds on it, going from SIGTERM to SIGKILL. Both keep the
 * result in status_, so a pid already reaped is never waited for or signalled again.
 */
#include "testkit/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace qn::testkit {

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& output,
                           const std::filesystem::path& errors) {
  std::vector<std::string> text = {program};
  text.insert(text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once text is complete, since growing it could move the strings they
  // point into.
  for (std::string& arg : text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (errors.empty()) {
    // Must follow the opening of descriptor 1; the shared file offset keeps the two streams from
    // overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
  }
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProgram::~ChildProgram() { Stop(); }

int ChildProgram::WaitExit(std::chrono::milliseconds bound) {
  if (pid_ <= 0 || status_ != kRunning) return status_;
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) == pid_) {
      // exit(3) gives 3; an end by SIGTERM (15) gives 143.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return kRunning;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int ChildProgram::Stop(std::chrono::milliseconds bound) {
  if (pid_ <= 0 || status_ != kRunning) return status_;
  // A zero bound checks once, so a program that already ended keeps its own status.
  if (WaitExit(std::chrono::milliseconds(0)) != kRunning) return status_;
  kill(pid_, SIGTERM);
  if (WaitExit(bound) != kRunning) return status_;
  kill(pid_, SIGKILL);
  int raw = 0;
  waitpid(pid_, &raw, 0);
  status_ = 128 + SIGKILL;
  return status_;
}

}  // namespace qn::testkit
