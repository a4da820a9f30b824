// Starting the companion programs (Rigdeck, Wavetap, Cellsift, Codeforge, or any program the
// suite keeps beside the viewer): executed directly from the viewer's own folder (not $QN_HOME,
// which holds settings and data), with no shell and no arguments. A program that cannot be started
// is a visible error: a warning box through the prompt and one application-log line. Started
// children are reaped without waiting, at the next start and when the launcher goes, so they do not
// linger as zombies; the launcher never waits for one to end.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_folder.h"
#include "tracelens/ui/user_prompt.h"

namespace qn {

struct CompanionProgram {
  int command;
  std::string_view file;  // beside the viewer
};

inline constexpr CompanionProgram kCompanionPrograms[] = {
    {32859, "rigdeck"},
    {32862, "wavetap"},
    {32863, "cellsift"},
    {32868, "codeforge"},
};

// The program a command starts; nullopt for a command that starts none.
std::optional<std::string_view> CompanionFile(int command);

// "Cannot start <file>: <reason>" for a failed start.
std::string StartFailureText(std::string_view file, std::string_view reason);

class ProgramLauncher {
 public:
  // Starts the programs of `folder` (ending with '/'): by default the viewer's own.
  explicit ProgramLauncher(UserPrompt& prompt, std::string folder = ExecutableDir())
      : prompt_(prompt), folder_(std::move(folder)) {}
  ~ProgramLauncher();
  ProgramLauncher(const ProgramLauncher&) = delete;
  ProgramLauncher& operator=(const ProgramLauncher&) = delete;

  // Starts `file` from the folder; the process id, or -1 after telling the user.
  pid_t Launch(std::string_view file);

 private:
  void ReapFinished();

  UserPrompt& prompt_;
  const std::string folder_;
  std::vector<pid_t> children_;
};

}  // namespace qn
