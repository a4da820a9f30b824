// The flashcli program itself, started as a user starts it, in a program folder without a
// usable Flashcore: what it writes to standard output and standard error, and its status.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/flashcore/flashcore_library.h"
#include "platform/flashcore/flashcore_texts.h"
#include "platform/tests/test_support.h"
#include "testkit/child_program.h"

namespace qn {
namespace {

struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// Starts the program once and gives back its exit status with both of its outputs. The scoped
// QN_HOME stays set until the function returns, so it covers the whole life of the child.
ProgramRun RunFlashcliProgram(const testing::TempDir& home, const std::vector<std::string>& args) {
  const testing::ScopedEnv qn_home("QN_HOME", home.Dir());
  int status = testkit::ChildProgram::kRunning;
  {
    // The inner block ends the life of the child object before the two files are read, so reading
    // starts only after the wait is over.
    testkit::ChildProgram program(QN_FLASHCLI_EXE, args, home.Path() / "out.txt",
                                  home.Path() / "err.txt");
    status = program.WaitExit(std::chrono::seconds(20));
  }
  return {status, testing::ReadFile(home.Path() / "out.txt"),
          testing::ReadFile(home.Path() / "err.txt")};
}

// The four operations share this one line, so a missing library reads the same whichever was asked
// for.
const std::string kNotAvailable = std::string(kFlashcoreMissingText) + "\n";

TEST(FlashcliProgram, EveryFailureGoesToStandardErrorWithItsStatus) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"download", {"-dl", "4", "a.mimg"}, 1, kNotAvailable},
      {"merge", {"-m", "parts", "o.mimg"}, 1, kNotAvailable},
      {"split", {"-s", "i.mimgx", "parts"}, 1, kNotAvailable},
      {"diff", {"-df", "a.mimg", "b.mimg", "d"}, 1, kNotAvailable},
      {"unknown option", {"/x"}, 2, "参数错误: /x is no option (-dl, -m, -s, -df, -h)\n"},
      {"an option's first letters",
       {"-hx"},
       2,
       "参数错误: -hx is no option (-dl, -m, -s, -df, -h)\n"},
      {"a port written as its name",
       {"-dl", "com4", "a.mimg"},
       2,
       "参数错误: com4 is not a COM port number (for COM4 write 4)\n"},
      {"merge output of no image kind", {"-m", "parts", "o.bin"}, 2, "File Format Error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case keeps one run's out.txt and err.txt from being read as the result
    // of the next.
    const testing::TempDir home;
    const ProgramRun run = RunFlashcliProgram(home, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// A library file that cannot be bound: the loader's reason comes first, then the text of the
// operation, both on standard error.
TEST(FlashcliProgram, AnUnusableLibraryFileIsToldWithTheLoadersReason) {
  const testing::TempDir home;
  // The file exists but holds plain text, so binding fails while the exists() test in main holds;
  // both are needed for the reason to be printed.
  testing::WriteFile(home.Path() / kFlashcoreFileName, "not a shared object");
  const ProgramRun run = RunFlashcliProgram(home, {"-m", "parts", "o.mimg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  // rfind with position 0 is a prefix test. Only the start is fixed, as the rest of the line is
  // the loader's own wording.
  EXPECT_EQ(run.err.rfind("flashcli: " + home.Dir() + kFlashcoreFileName, 0), 0u) << run.err;
  // The leading newline shows that the not-available text starts a line of its own after the
  // reason.
  EXPECT_NE(run.err.find("\n" + kNotAvailable), std::string::npos) << run.err;
}

TEST(FlashcliProgram, UsageOnStandardOutputWhenAskedOnStandardErrorWhenArgumentsAreMissing) {
  const testing::TempDir home;
  const ProgramRun asked = RunFlashcliProgram(home, {"-h"});
  EXPECT_EQ(asked.status, 0);
  EXPECT_EQ(asked.out.rfind("<-dl> :\n", 0), 0u) << asked.out;
  EXPECT_EQ(asked.err, "");
  const ProgramRun bare = RunFlashcliProgram(home, {});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, "");
  // Byte for byte the same usage text, only on the other stream and with status 2 instead of 0.
  EXPECT_EQ(bare.err, asked.out);
}

}  // namespace
}  // namespace qn
