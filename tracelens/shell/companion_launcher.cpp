/*
 * Maps a command id to a program file, spawns it from the launcher's folder and keeps the child's
 * pid, so that later calls can reap it without blocking.
 */
#include "tracelens/shell/companion_launcher.h"

#include <sys/wait.h>

#include <algorithm>

#include "jotline/jotline.h"
#include "platform/spawn_program.h"

namespace qn {

std::optional<std::string_view> CompanionFile(int command) {
  for (const CompanionProgram& program : kCompanionPrograms) {
    if (program.command == command) return program.file;
  }
  return std::nullopt;
}

std::string StartFailureText(std::string_view file, std::string_view reason) {
  return "Cannot start " + std::string(file) + ": " + std::string(reason);
}

ProgramLauncher::~ProgramLauncher() { ReapFinished(); }

void ProgramLauncher::ReapFinished() {
  // waitpid returns 0 only while the child still runs; a reaped pid and the -1 of an error both
  // drop the entry.
  std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

pid_t ProgramLauncher::Launch(std::string_view file) {
  ReapFinished();
  const SpawnResult started = SpawnProgramIn(folder_, file, {});
  if (started) {
    children_.push_back(started.pid);
    return started.pid;
  }
  // A missing file gets a text that names the folder, since the system's own message would not.
  const std::string reason = started.error == std::errc::no_such_file_or_directory
                                 ? "the program is not in " + folder_
                                 : started.error.message();
  const std::string text = StartFailureText(file, reason);
  WriteJotlineText(text);
  prompt_.TellError(text);
  return -1;
}

}  // namespace qn
