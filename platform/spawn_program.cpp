/*
 * Checks the name, builds the path and a null-terminated argument vector, and hands both to
 * posix_spawn; the result carries either a pid or an error.
 */
#include "platform/spawn_program.h"

#include <spawn.h>

#include "platform/program_folder.h"

extern char** environ;

namespace qn {

SpawnResult SpawnProgram(std::string_view program_name, const std::vector<std::string>& args) {
  return SpawnProgramIn(GetExeDir(), program_name, args);
}

SpawnResult SpawnProgramIn(const std::string& folder, std::string_view program_name,
                           const std::vector<std::string>& args) {
  SpawnResult result;
  // A slash could lead out of the folder, and a NUL would cut the path short at c_str().
  if (program_name.empty() || program_name == "." || program_name == ".." ||
      program_name.find('/') != std::string_view::npos ||
      program_name.find('\0') != std::string_view::npos) {
    result.error = std::make_error_code(std::errc::invalid_argument);
    return result;
  }
  std::string path = folder + std::string(program_name);
  std::string name(program_name);
  // The pointers lead into `name` and `arg_copies`, so both must stay unchanged until posix_spawn
  // returns.
  std::vector<char*> argv;
  argv.push_back(name.data());
  std::vector<std::string> arg_copies(args);  // posix_spawn takes char* const[]
  for (std::string& arg : arg_copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // glibc's posix_spawn reports a failed exec (missing file, no permission) as its result.
  int error = posix_spawn(&result.pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    // The pid is unspecified after a failed spawn, so -1 is put back.
    result.pid = -1;
    result.error = std::error_code(error, std::generic_category());
  }
  return result;
}

}  // namespace qn
