/*
 * Tests reading a whole file into bytes and replacing a file's content, each in a temporary
 * folder. Reading gives std::nullopt for whatever is not a readable regular file. Replacing
 * returns an error code, so ASSERT_FALSE means success; the tests then check content, permissions
 * and links, and that no extra file stays behind.
 */
#include "platform/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

TEST(FileBytes, ReadsEveryByteAsStored) {
  const testing::TempDir dir;
  // The length is given because the content begins with a NUL, where a plain literal would end.
  const std::string content("\x00\x01\xFF\r\n\x1A", 6);  // NUL, CR LF and ^Z kept as they are
  testing::WriteFile(dir.Path() / "data.bin", content);
  EXPECT_EQ(ReadFileBytes(dir.Path() / "data.bin"),
            (std::vector<std::uint8_t>{0x00, 0x01, 0xFF, 0x0D, 0x0A, 0x1A}));
}

TEST(FileBytes, EmptyFileIsEmptyAndMissingFileIsNothing) {
  const testing::TempDir dir;
  testing::WriteFile(dir.Path() / "empty", "");
  // An empty vector and std::nullopt differ, so a caller can tell an empty file from one it could
  // not read.
  EXPECT_EQ(ReadFileBytes(dir.Path() / "empty"), std::vector<std::uint8_t>{});
  EXPECT_EQ(ReadFileBytes(dir.Path() / "missing"), std::nullopt);
  EXPECT_EQ(ReadFileBytes(dir.Path()), std::nullopt);  // a folder is not a file
}

// A FIFO would hold the reader until a writer came; a device may never end.
TEST(FileBytes, RefusesWhatIsNoRegularFileWithoutWaiting) {
  for (const testing::NotRegularFile& file : testing::kNotRegularFiles) {
    SCOPED_TRACE(file.name);
    const testing::TempDir dir;
    ASSERT_TRUE(file.make(dir.Path() / "file"));
    std::error_code why;
    EXPECT_EQ(ReadFileBytes(dir.Path() / "file", &why), std::nullopt);
    EXPECT_EQ(why, std::errc::invalid_argument);
  }
}

// The umask of the test, set for its span.
class ScopedUmask {
 public:
  // umask sets the new mask and returns the old one. The mask belongs to the whole process, so the
  // destructor restores it even when an ASSERT leaves the test early.
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }

 private:
  mode_t old_;
};

TEST(FileBytes, ReplacedFileKeepsItsModeAndAFailureLeavesNothing) {
  namespace fs = std::filesystem;
  const testing::TempDir dir;
  const fs::path kept = dir.Path() / "kept.txt";
  testing::WriteFile(kept, "old");
  fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_FALSE(ReplaceFileContent(kept, "new"));
  EXPECT_EQ(testing::ReadFile(kept), "new");
  EXPECT_EQ(fs::status(kept).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // A new file gets 0666 without the bits of 027, which is 0640.
  const ScopedUmask mask(027);
  const fs::path fresh = dir.Path() / "fresh.txt";
  ASSERT_FALSE(ReplaceFileContent(fresh, std::string_view("\0x", 2)));
  EXPECT_EQ(testing::ReadFile(fresh), std::string("\0x", 2));
  EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0640)) << "a new file takes the umask";

  EXPECT_TRUE(ReplaceFileContent(dir.Path() / "missing" / "file.txt", "x"));
  // The two entries are kept.txt and fresh.txt.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
      << "no temporary file is left behind";
}

// A settings or case file shared through a link: the save lands in the shared target, and the
// link stays a link.
TEST(FileBytes, ReplaceThroughALinkWritesItsTarget) {
  namespace fs = std::filesystem;
  struct LinkCase {
    const char* name;
    // The first link is the one written through; later ones are steps on the way to the target.
    std::vector<std::pair<const char*, const char*>> links;  // link name -> what it points to
  };
  const LinkCase cases[] = {
      {"absolute link", {{"a/AutoTest.xml", "@shared/real.xml"}}},
      {"relative link", {{"a/AutoTest.xml", "../shared/real.xml"}}},
      {"chain of links", {{"a/AutoTest.xml", "mid.xml"}, {"a/mid.xml", "../shared/real.xml"}}},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::TempDir dir;
    fs::create_directories(dir.Path() / "a");
    fs::create_directories(dir.Path() / "shared");
    const fs::path real = dir.Path() / "shared" / "real.xml";
    testing::WriteFile(real, "old");
    fs::permissions(real, fs::perms(0640));
    for (const auto& [name, to] : c.links) {
      // A leading '@' marks a target made absolute below the temporary folder. Other targets are
      // stored as they are and resolve from the link's own folder, so "../shared/real.xml" in a/
      // reaches shared/real.xml.
      const std::string target = to[0] == '@' ? (dir.Path() / (to + 1)).string() : to;
      fs::create_symlink(target, dir.Path() / name);
    }
    const fs::path link = dir.Path() / c.links.front().first;

    ASSERT_FALSE(ReplaceFileContent(link, "new"));
    // symlink_status looks at the link itself. Renaming a staged file over the link would leave a
    // regular file here and the old content in the target.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(testing::ReadFile(real), "new");
    EXPECT_EQ(testing::ReadFile(link), "new");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
    EXPECT_EQ(
        std::distance(fs::directory_iterator(dir.Path() / "shared"), fs::directory_iterator()), 1)
        << "no staged file is left beside the target";
  }
}

TEST(FileBytes, ReplaceThroughADanglingLinkCreatesItsTarget) {
  namespace fs = std::filesystem;
  const testing::TempDir dir;
  // 0666 without 022 gives the 0644 expected below.
  const ScopedUmask mask(022);
  fs::create_symlink("made.ini", dir.Path() / "qnDownLoadCfg.ini");
  ASSERT_FALSE(ReplaceFileContent(dir.Path() / "qnDownLoadCfg.ini", "[a]"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "qnDownLoadCfg.ini")));
  EXPECT_EQ(testing::ReadFile(dir.Path() / "made.ini"), "[a]");
  EXPECT_EQ(fs::status(dir.Path() / "made.ini").permissions(), fs::perms(0644));

  // A link to itself never resolves, so the call must report it and leave the link alone.
  fs::create_symlink("loop", dir.Path() / "loop");
  EXPECT_EQ(ReplaceFileContent(dir.Path() / "loop", "x"), std::errc::too_many_symbolic_link_levels);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.Path() / "loop")));
}

}  // namespace
}  // namespace qn
