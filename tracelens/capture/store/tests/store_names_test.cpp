#include "tracelens/capture/store/store_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

// 2024-03-05 07:08:09 local time, whatever the zone of the machine.
std::time_t LocalMoment() {
  std::tm tm = testing::CalendarTime(2024, 3, 5, 7, 8, 9);
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST(StoreNames, StoreFileIsPrefixAndFourteenDigits) {
  EXPECT_EQ(NewStoreName("qnl", LocalMoment()), "qnl20240305070809.qnl");
}

TEST(StoreNames, CaptureFolderIsNameAndTenDigits) {
  EXPECT_EQ(CaptureFolderName("COM7", LocalMoment()), "COM7_0305070809");
  EXPECT_EQ(CaptureFolderName("", LocalMoment()), "_0305070809");
}

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The capture name is a single folder-name component whatever the user typed.
TEST(StoreNames, CaptureNameIsCleanedLikeAFileName) {
  struct Case {
    std::string name;
    std::string clean;
  };
  const Case cases[] = {
      {"COM7", "COM7"},
      {"../../etc", "_._.._etc"},
      {"a\\b/c", "a_b_c"},
      {".hidden", "_hidden"},
      {"tab\tx\n", "tab_x_"},
      {"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87"},  // UTF-8 stays
      {std::string(300, 'n'), std::string(128, 'n')},
      // 1 + 42 x 3 = 127 bytes: the 43rd "中" would end at byte 130.
      {std::string("x").append(Repeat("\xE4\xB8\xAD", 50)),
       std::string("x").append(Repeat("\xE4\xB8\xAD", 42))},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanCaptureName(c.name), c.clean) << c.name;
  EXPECT_EQ(CaptureFolderName("../x", LocalMoment()), "_._x_0305070809");
}

// The name TakeNextStoreName took; the file must be there, empty.
std::string MakeNextStore(const std::string& folder, std::time_t now) {
  std::error_code ec;
  const std::string name = TakeNextStoreName(folder, now, ec);
  EXPECT_FALSE(ec) << ec.message();
  EXPECT_EQ(testing::ReadFile(folder + name), "") << name;
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + name)) << name;
  return name;
}

TEST(StoreNames, NewStoreNamesOfAFolderOnlyEverGrow) {
  const testing::TempDir dir;
  const std::string folder = dir.Dir();
  const std::time_t t = LocalMoment();
  EXPECT_EQ(MakeNextStore(folder, t), "qnl20240305070809.qnl");
  EXPECT_EQ(MakeNextStore(folder, t), "qnl20240305070810.qnl");  // same second
  // The kept-file limit deletes both; their names stay used.
  std::filesystem::remove(folder + "qnl20240305070809.qnl");
  std::filesystem::remove(folder + "qnl20240305070810.qnl");
  EXPECT_EQ(MakeNextStore(folder, t), "qnl20240305070811.qnl");
  EXPECT_EQ(MakeNextStore(folder, t + 60), "qnl20240305070909.qnl");  // the clock moved on
  EXPECT_EQ(MakeNextStore(folder, t), "qnl20240305070910.qnl");       // the clock went back
}

TEST(StoreNames, NewStoreNameSkipsFilesAlreadyThere) {
  const testing::TempDir dir;
  const std::string folder = dir.Dir();
  testing::WriteFile(folder + "qnl20240305070809.qnl", "");  // left by an earlier run
  testing::WriteFile(folder + "qnl20240305070810.qnl", "");
  EXPECT_EQ(MakeNextStore(folder, LocalMoment()), "qnl20240305070811.qnl");
}

// An archive's work folder or archive of the stamp takes the stem: a store of that name would
// meet the archive's store when a kill puts it back.
TEST(StoreNames, NewStoreNameSkipsStemsAnArchiveTook) {
  const testing::TempDir dir;
  const std::string folder = dir.Dir();
  std::filesystem::create_directory(folder + "qnl20240305070809");  // archiving right now
  testing::WriteFile(folder + "qnl20240305070810.qnz", "archive");
  EXPECT_EQ(MakeNextStore(folder, LocalMoment()), "qnl20240305070811.qnl");
}

TEST(StoreNames, AFolderThatRefusesTheFileIsTold) {
  const testing::TempDir dir;
  std::error_code ec;
  EXPECT_EQ(TakeNextStoreName(dir.Dir() + "missing/", LocalMoment(), ec), "");
  EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
}

TEST(StoreNames, EachFolderKeepsItsOwnLastName) {
  const testing::TempDir first, second;
  EXPECT_EQ(MakeNextStore(first.Dir(), LocalMoment() + 5), "qnl20240305070814.qnl");
  EXPECT_EQ(MakeNextStore(second.Dir(), LocalMoment()), "qnl20240305070809.qnl");
}

TEST(StoreNames, StoreFolderAddsQnTracelensOnce) {
  struct Case {
    const char* root;
    const char* expected;
  };
  const Case cases[] = {
      {"/home/u/Documents", "/home/u/Documents/QnTracelens/"},
      {"/home/u/Documents/", "/home/u/Documents/QnTracelens/"},
      {"/data/QnTracelens", "/data/QnTracelens/"},
      {"/data/QnTracelens/", "/data/QnTracelens/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    EXPECT_EQ(StoreFolderPath(c.root), c.expected);
  }
}

}  // namespace
}  // namespace qn
