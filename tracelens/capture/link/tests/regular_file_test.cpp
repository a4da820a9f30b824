// A log another program writes is read only as a regular file, and only its end.
#include "tracelens/capture/link/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

TEST(RegularFile, AFifoOrAFolderIsRefusedWithoutWaiting) {
  const qn::testing::TempDir dir;
  const std::string fifo = dir.Dir() + "log";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir.Dir()}) {
    SCOPED_TRACE(path);
    std::string why;
    EXPECT_EQ(ReadFileTail(path, 1024, why), std::nullopt);  // would wait for a writer
    EXPECT_EQ(why, "not a regular file");
    EXPECT_EQ(RegularFile(path).fd(), -1);
  }
}

// The lines whole within the last bytes asked for, however large the file: a sparse file of
// 4 GiB of zeros, then three lines.
TEST(RegularFile, OnlyTheWholeLinesOfTheEndAreRead) {
  const qn::testing::TempDir dir;
  const std::string path = dir.Dir() + "log";
  const std::string lines = "Log 2026-12-18 09:00:00;first\nLog 2026-12-18 09:00:01;second\n";
  {
    qn::testing::WriteFile(path, "");
    std::filesystem::resize_file(path, std::uint64_t{4} << 30);
    FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fputs(("x\n" + lines).c_str(), file);
    std::fclose(file);
  }
  struct Case {
    std::uint64_t most;
    std::string tail;
  };
  const Case cases[] = {
      {lines.size(), lines},      // from the start of a line
      {lines.size() + 1, lines},  // from the line break before it
      {lines.size() + 2, lines},  // from within the line before: left out
      {lines.size() - 1, lines.substr(lines.find('\n') + 1)},
      {5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.most);
    std::string why;
    EXPECT_EQ(ReadFileTail(path, c.most, why), c.tail) << why;
  }
  const std::string small = dir.Dir() + "small";
  qn::testing::WriteFile(small, "one\ntwo");
  std::string why;
  EXPECT_EQ(ReadFileTail(small, 1024, why), "one\ntwo");  // a file shorter than that, whole
}

}  // namespace
}  // namespace qn
