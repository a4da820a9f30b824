/*
 * Checks which folders the program derives from its environment, and how directories are
 * recognised and created. ScopedEnv sets or removes the variables for one scope, so cases do not
 * leak into each other, and TempDir supplies real paths for the file system cases. Several
 * expected values contain platform_tests, so the test executable must keep that name.
 */
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

TEST(ProgramFolder, QnHomeOverridesAndGetsOneTrailingSlash) {
  {
    ScopedEnv home("QN_HOME", "/srv/qn");
    EXPECT_EQ(GetExeDir(), "/srv/qn/");
  }
  ScopedEnv home("QN_HOME", "/srv/qn/");
  EXPECT_EQ(GetExeDir(), "/srv/qn/");
}

TEST(ProgramFolder, WithoutQnHomeIsTheExecutablesFolder) {
  ScopedEnv home("QN_HOME", std::nullopt);
  std::string dir = GetExeDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_TRUE(std::filesystem::is_regular_file(dir + "platform_tests"));
}

TEST(ProgramFolder, NameWithoutDotIsKeptWhole) { EXPECT_EQ(ProgramName(), "platform_tests"); }

TEST(ProgramFolder, UserFoldersFollowXdgElseHome) {
  // HOME stays set for the whole test; it shows in a result only where the XDG variable gives no
  // usable folder.
  ScopedEnv home("HOME", "/home/ann");
  {
    ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
    ScopedEnv data("XDG_DATA_HOME", std::nullopt);
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(DocumentsDir(), "/home/ann/Documents/");
    EXPECT_EQ(AppDataDir(), "/home/ann/.local/share/platform_tests/");
    EXPECT_EQ(ConfigDir(), "/home/ann/.config/platform_tests/");
  }
  {
    ScopedEnv docs("XDG_DOCUMENTS_DIR", "/data/docs");
    // This value ends with a slash and its neighbours do not: both forms must give exactly one
    // slash before the next part.
    ScopedEnv data("XDG_DATA_HOME", "/data/share/");
    ScopedEnv config("XDG_CONFIG_HOME", "/data/etc");
    EXPECT_EQ(DocumentsDir(), "/data/docs/");
    EXPECT_EQ(AppDataDir(), "/data/share/platform_tests/");
    EXPECT_EQ(ConfigDir(), "/data/etc/platform_tests/");
  }
  // A relative XDG value does not count.
  ScopedEnv data("XDG_DATA_HOME", "share");
  EXPECT_EQ(AppDataDir(), "/home/ann/.local/share/platform_tests/");
}

TEST(ProgramFolder, IsDirectoryOnlyForExistingDirectories) {
  TempDir temp;
  testing::WriteFile(temp.Path() / "file", "x");
  struct Case {
    const char* name;
    std::string path;
    bool expected;
  };
  const Case cases[] = {
      {"directory", temp.Path().string(), true},
      {"directory with trailing slash", temp.Dir(), true},
      {"file", (temp.Path() / "file").string(), false},
      {"missing", (temp.Path() / "missing").string(), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsDirectory(c.path), c.expected);
  }
}

TEST(ProgramFolder, IsDirectoryLeavesTheCallersPathAlone) {
  TempDir temp;
  // Dir() already ends with a slash, so the path has three; the check below shows they are all
  // still there after the call.
  std::string path = temp.Dir() + "//";
  EXPECT_TRUE(IsDirectory(path));
  EXPECT_EQ(path, temp.Dir() + "//");
}

TEST(ProgramFolder, MakeDirPathCreatesEveryLevel) {
  TempDir temp;
  std::string path = temp.Dir() + "a/b/c/";
  EXPECT_TRUE(MakeDirPath(path));
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "a" / "b"));
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "a" / "b" / "c"));
  EXPECT_TRUE(MakeDirPath(path));  // existing: success at once
  EXPECT_EQ(path, temp.Dir() + "a/b/c/");
}

TEST(ProgramFolder, MakeDirPathFailures) {
  TempDir temp;
  testing::WriteFile(temp.Path() / "file", "x");
  EXPECT_FALSE(MakeDirPath(""));
  // Something existing at the path is not enough: a regular file there is a failure, and so is one
  // in the middle of the path, as in the next check.
  EXPECT_FALSE(MakeDirPath(temp.Path() / "file"));
  EXPECT_FALSE(MakeDirPath(temp.Path() / "file" / "sub"));
  EXPECT_TRUE(MakeDirPath("/"));
}

// Eight threads create the same five missing levels, so one may find a level that another has made
// since it looked. That must count as success for both.
TEST(ProgramFolder, MakeDirPathRacingCreatorsAllSucceed) {
  TempDir temp;
  std::filesystem::path deep = temp.Path() / "r1" / "r2" / "r3" / "r4" / "r5";
  // Ints rather than bools: vector<bool> packs its elements into shared words, so threads writing
  // neighbouring ones would race. A slot no thread wrote keeps -1 and fails the check.
  std::vector<int> results(8, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { results[std::size_t(i)] = MakeDirPath(deep) ? 1 : 0; });
  for (std::thread& t : threads) t.join();
  for (int result : results) EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace qn
