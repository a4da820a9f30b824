#include "tracelens/ui/tools/version_notes.h"

#include <gtest/gtest.h>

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
