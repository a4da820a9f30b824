#include "platform/file_bytes.h"

#include <gtest/gtest.h>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

TEST(FileBytes, ReadsEveryByteAsStored) {
  const testing::TempDir dir;
  const std::string content("\x00\x01\xFF\r\n\x1A", 6);  // NUL, CR LF and ^Z kept as they are
  testing::WriteFile(dir.Path() / "data.bin", content);
  EXPECT_EQ(ReadFileBytes(dir.Path() / "data.bin"),
            (std::vector<std::uint8_t>{0x00, 0x01, 0xFF, 0x0D, 0x0A, 0x1A}));
}

TEST(FileBytes, EmptyFileIsEmptyAndMissingFileIsNothing) {
  const testing::TempDir dir;
  testing::WriteFile(dir.Path() / "empty", "");
  EXPECT_EQ(ReadFileBytes(dir.Path() / "empty"), std::vector<std::uint8_t>{});
  EXPECT_EQ(ReadFileBytes(dir.Path() / "missing"), std::nullopt);
  EXPECT_EQ(ReadFileBytes(dir.Path()), std::nullopt);  // a folder is not a file
}

TEST(FileBytes, ReplacedFileKeepsItsModeAndAFailureLeavesNothing) {
  namespace fs = std::filesystem;
  const testing::TempDir dir;
  const fs::path kept = dir.Path() / "kept.txt";
  testing::WriteFile(kept, "old");
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_FALSE(ReplaceFileContent(kept, "new"));
  EXPECT_EQ(testing::ReadFile(kept), "new");
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  const fs::path fresh = dir.Path() / "fresh.txt";
  ASSERT_FALSE(ReplaceFileContent(fresh, std::string_view("\0x", 2)));
  EXPECT_EQ(testing::ReadFile(fresh), std::string("\0x", 2));
  EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0644));

  EXPECT_TRUE(ReplaceFileContent(dir.Path() / "missing" / "file.txt", "x"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
      << "no temporary file is left behind";
}

}  // namespace
}  // namespace qn
