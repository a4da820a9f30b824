#include "tracelens/ui/tools/version_notes.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>

#include "platform/tests/test_support.h"
#include "tracelens/ui/tools/tests/tools_test_support.h"

namespace qn {
namespace {

TEST(VersionNotes, EveryLineEndsWithCrLf) {
  struct Case {
    const char* file;
    const char* notes;
  };
  const Case cases[] = {
      {"v1.0\nfixed a crash", "v1.0\r\nfixed a crash\r\n"},  // last line without a line end
      {"v1.0\n", "v1.0\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},  // CR LF files do not double their CRs
      {"\n\nx", "\r\n\r\nx\r\n"},
      {"", ""},
  };
  qn::testing::TempDir dir;
  for (const Case& c : cases) {
    qn::testing::WriteFile(dir.Path() / kVersionNotesFileName, c.file);
    EXPECT_EQ(LoadVersionNotes(dir.Path() / kVersionNotesFileName), c.notes) << c.file;
  }
  EXPECT_EQ(LoadVersionNotes(dir.Path() / "missing.txt"), std::nullopt);
}

// Random files (30,000, fixed seed; an in-memory file, read through its /proc path) of
// line-end-heavy bytes, NULs included, under the sanitizers: every line of the file comes back
// once, in order, with "\r\n", its own CR before the LF (or at the end) dropped.
TEST(VersionNotes, RandomFilesKeepEveryLine) {
  std::mt19937 random(166);
  const std::string bytes = std::string("\r\n\r\nab \xff") + '\0';
  const int fd = memfd_create("VersionNote.txt", MFD_CLOEXEC);
  ASSERT_GE(fd, 0);
  const std::string file = "/proc/self/fd/" + std::to_string(fd);
  for (int round = 0; round < 30000; ++round) {
    std::string content(random() % 40, ' ');
    for (char& c : content) c = bytes[random() % bytes.size()];
    ASSERT_EQ(ftruncate(fd, 0), 0);
    ASSERT_EQ(pwrite(fd, content.data(), content.size(), 0), static_cast<ssize_t>(content.size()));
    std::string expected;
    std::size_t start = 0;
    while (start < content.size()) {
      std::size_t end = content.find('\n', start);
      const std::size_t next = end == std::string::npos ? content.size() : end + 1;
      if (end == std::string::npos) end = content.size();
      if (end > start && content[end - 1] == '\r') --end;
      expected += content.substr(start, end - start) + "\r\n";
      start = next;
    }
    ASSERT_EQ(LoadVersionNotes(file), expected) << round;
  }
  close(fd);
}

using VersionNotesDialogTest = qn::testing::ToolsUiTest;

TEST_F(VersionNotesDialogTest, ShowsTheNotesOrSaysTheFileIsMissing) {
  qn::testing::TempDir dir;
  qn::testing::WriteFile(dir.Path() / kVersionNotesFileName, "v2\nnotes");
  VersionNotesDialog shown(dir.Path() / kVersionNotesFileName, Recorder());
  EXPECT_EQ(shown.Notes(), "v2\r\nnotes\r\n");
  qn::testing::WriteFile(dir.Path() / "empty.txt", "");
  VersionNotesDialog empty(dir.Path() / "empty.txt", Recorder());
  EXPECT_TRUE(empty.Notes().isEmpty());
  EXPECT_TRUE(messages_.empty());  // an empty file is no error

  VersionNotesDialog missing(dir.Path() / "VersionNote.txt.gone", Recorder());
  EXPECT_TRUE(missing.Notes().isEmpty());
  EXPECT_EQ(messages_, std::vector<std::string>{"Can't find " + dir.Dir() +
                                                "VersionNote.txt.gone,please check it.\n"});
}

}  // namespace
}  // namespace qn
