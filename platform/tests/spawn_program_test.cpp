/*
 * Runs a small shell script through SpawnProgram to see what a started program receives, then
 * checks the errors for a missing program and for names that lead out of the program folder.
 * QN_HOME points that folder at a TempDir. The caller has to wait for the returned pid itself.
 */
#include "platform/spawn_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Blocks until the child ends and reaps it; -1 when the wait fails or a signal ended the child.
int WaitExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(SpawnProgram, RunsTheProgramFromTheProgramFolderWithItsArguments) {
  TempDir temp;
  ScopedEnv home("QN_HOME", temp.Path().string());
  std::filesystem::path tool = temp.Path() / "tool";
  // Each argument on its own line: a shell in between would split or expand them.
  testing::WriteFile(tool, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$QN_HOME/args.txt\"\n");
  // A file written through ofstream has no execute permission.
  chmod(tool.c_str(), 0755);
  SpawnResult started = SpawnProgram("tool", {"a b", "$HOME", ";rm x"});
  ASSERT_TRUE(started) << started.error.message();
  // Waiting first ensures that the script has finished writing args.txt.
  EXPECT_EQ(WaitExitCode(started.pid), 0);
  EXPECT_EQ(testing::ReadFile(temp.Path() / "args.txt"), temp.Dir() + "tool\na b\n$HOME\n;rm x\n");
}

TEST(SpawnProgram, MissingProgramIsAnError) {
  TempDir temp;
  ScopedEnv home("QN_HOME", temp.Path().string());
  SpawnResult started = SpawnProgram("Cellsift", {});
  EXPECT_FALSE(started);
  EXPECT_EQ(started.error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(started.pid, -1);
}

TEST(SpawnProgram, NameMustStayInTheProgramFolder) {
  for (const char* name : {"", ".", "..", "../bin/sh", "/bin/sh"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SpawnProgram(name, {}).error, std::errc::invalid_argument);
  }
}

}  // namespace
}  // namespace qn
