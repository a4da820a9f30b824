// What a user reads about the build's programs: every program's --help tells its usage and the
// meaning of each exit status, and the README's benchmark table has a row for every benchmark.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"

namespace qn {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

// Programs of the build folder that only tests run.
const std::set<std::string> kTestHelpers = {"jotline_exit_writer"};

bool IsProgram(const fs::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  return entry.is_regular_file() && access(entry.path().c_str(), X_OK) == 0 &&
         entry.path().extension() != ".so" && !name.ends_with("_tests") &&
         !name.starts_with("bench_") && !kTestHelpers.contains(name);
}

TEST(ProgramDocs, EveryProgramsHelpListsItsExitStatuses) {
  const testing::TempDir home;
  testing::ScopedEnv qt("QT_QPA_PLATFORM", "offscreen"), folder("QN_HOME", home.Dir());
  std::set<std::string> asked;
  for (const fs::directory_entry& entry : fs::directory_iterator(QN_BIN_DIR)) {
    if (!IsProgram(entry)) continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    asked.insert(name);
    const fs::path out = home.Path() / (name + ".out");
    testkit::ChildProgram program(entry.path().string(), {"--help"}, out);
    EXPECT_EQ(program.WaitExit(std::chrono::seconds(60)), 0) << ReadFile(out);
    EXPECT_NE(ReadFile(out).find("Exit status"), std::string::npos) << ReadFile(out);
  }
  // The walk found the programs, so the checks above were made.
  for (const char* program : {"tracelens", "portmux", "qn-capture", "sigunpack_gen", "flashcli"})
    EXPECT_TRUE(asked.contains(program)) << program;
}

TEST(ProgramDocs, TheReadmesBenchmarkTableHasARowForEveryBenchmark) {
  const std::string readme = ReadFile(fs::path(QN_SOURCE_DIR) / "README.md");
  std::istringstream names(QN_BENCH_NAMES);
  int benchmarks = 0;
  for (std::string name; names >> name; ++benchmarks) {
    EXPECT_NE(readme.find("\n| `" + name + "` | "), std::string::npos) << name;
  }
  EXPECT_GE(benchmarks, 10);
}

}  // namespace
}  // namespace qn
