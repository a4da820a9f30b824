// Starting another program of the suite (or a tool installed beside it) from the program folder.
// The program is executed directly with posix_spawn and an argument vector, never through a
// shell, so no argument is ever parsed as a command. It inherits the environment. The child is
// not waited for here: a caller that cares for the exit status waits for `pid` (waitpid).
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qn {

struct SpawnResult {
  pid_t pid = -1;         // the started process, when error is empty
  std::error_code error;  // no_such_file_or_directory for a missing program,
                          // invalid_argument for a name that is not a plain file name
  explicit operator bool() const { return !error; }
};

// Starts GetExeDir() + `program_name` with `args` after argv[0] (which is the program name).
// `program_name` must be a plain file name: no '/', not "." or "..".
SpawnResult SpawnProgram(std::string_view program_name, const std::vector<std::string>& args);
// The same from `folder` (ending with '/').
SpawnResult SpawnProgramIn(const std::string& folder, std::string_view program_name,
                           const std::vector<std::string>& args);

}  // namespace qn
