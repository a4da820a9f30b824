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

}  // namespace
}  // namespace qn
