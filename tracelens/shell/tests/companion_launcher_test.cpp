// Starting the companion programs from the program folder.
#include "tracelens/shell/companion_launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/tests/test_support.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

// A stub program that writes its name and argument count into "<name>.started".
void WriteStub(const fs::path& dir, const std::string& name) {
  ::qn::testing::WriteFile(dir / name, "#!/bin/sh\necho \"$(basename \"$0\") $#\" > \"$QN_HOME/" +
                                           name + ".started\"\n");
  // The stub is started as a program and needs the execute bit; owner_all gives the owner read,
  // write and execute.
  fs::permissions(dir / name, fs::perms::owner_all);
}

// The stub's shell creates the file before echo writes its line: wait for the whole line.
bool WaitForLine(const fs::path& path) {
  // echo writes the newline last, so a text that ends in one is whole. An absent or empty file
  // counts as not ready.
  const auto complete = [&] {
    const std::string text = fs::exists(path) ? ::qn::testing::ReadFile(path) : std::string();
    return !text.empty() && text.back() == '\n';
  };
  // At most 500 waits of 10 ms, about 5 s, before a stub that wrote nothing counts as failed.
  for (int i = 0; i < 500 && !complete(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return complete();
}

TEST(CompanionPrograms, CommandsNameTheirPrograms) {
  struct Case {
    int command;
    const char* file;
  };
  const Case cases[] = {{cmd::kRigdeck, "rigdeck"},
                        {cmd::kWavetap, "wavetap"},
                        {cmd::kCellsift, "cellsift"},
                        {cmd::kCodeforge, "codeforge"}};
  for (const Case& c : cases) EXPECT_EQ(CompanionFile(c.command), c.file);
  // A command without a companion program gives nullopt, not an empty name.
  EXPECT_EQ(CompanionFile(cmd::kAt), std::nullopt);
}

// Goes through the program table itself, so an entry added there is covered as well. QN_HOME
// points at the temporary folder because the stubs write their result there.
TEST(CompanionPrograms, StartsEachStubWithoutArguments) {
  ::qn::testing::TempDir dir;
  ::qn::testing::ScopedEnv home("QN_HOME", dir.Dir());
  testing::ScriptedPrompt prompt;
  ProgramLauncher launcher(prompt, dir.Dir());
  for (const CompanionProgram& program : kCompanionPrograms) {
    const std::string name(program.file);
    SCOPED_TRACE(name);
    WriteStub(dir.Path(), name);
    const pid_t pid = launcher.Launch(program.file);
    // Ends the test at once; without a process the wait below would run its full time.
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForLine(dir.Path() / (name + ".started")));
    // The shell's `$#` is the argument count: wavetap started alone writes "wavetap 0", and one
    // stray argument would make it "wavetap 1".
    EXPECT_EQ(::qn::testing::ReadFile(dir.Path() / (name + ".started")), name + " 0\n");
  }
  EXPECT_TRUE(prompt.errors.empty());
}

TEST(CompanionPrograms, MissingProgramIsReported) {
  ::qn::testing::TempDir dir;
  ::qn::testing::ScopedEnv home("QN_HOME", dir.Dir());
  testing::ScriptedPrompt prompt;
  ProgramLauncher launcher(prompt, dir.Dir());
  // The folder is empty, so there is nothing to start: -1 comes back and one error names the
  // program and the folder.
  EXPECT_EQ(launcher.Launch("wavetap"), -1);
  ASSERT_EQ(prompt.errors.size(), 1u);
  EXPECT_EQ(prompt.errors[0], "Cannot start wavetap: the program is not in " + dir.Dir());
}

TEST(CompanionPrograms, ProgramThatCannotRunIsReported) {
  ::qn::testing::TempDir dir;
  ::qn::testing::ScopedEnv home("QN_HOME", dir.Dir());
  ::qn::testing::WriteFile(dir.Path() / "codeforge", "not executable");
  testing::ScriptedPrompt prompt;
  ProgramLauncher launcher(prompt, dir.Dir());
  EXPECT_EQ(launcher.Launch("codeforge"), -1);
  ASSERT_EQ(prompt.errors.size(), 1u);
  // The file exists here, so the text differs from that of a missing program. Only its start is
  // compared, which leaves the reason after the colon open.
  EXPECT_TRUE(prompt.errors[0].starts_with("Cannot start codeforge: "));
}

}  // namespace
}  // namespace qn
