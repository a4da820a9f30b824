/*
 * Checks that an export reaches its final name only on Commit, and that an abandoned or failed one
 * leaves no trace. Most tests use ExportFile directly through Open, Write and Commit and then list
 * the folder, so a leftover temporary shows up as an extra name. The last one runs a whole text
 * export under a file-size limit to make real writes fail.
 */
#include "tracelens/ui/export/export_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "tracelens/ui/export/tests/export_store_fixture.h"
#include "tracelens/ui/export/text_export.h"

namespace qn {
namespace {

TEST(ExportFile, TheNameHoldsTheFileOnlyOnceCommitted) {
  testing::TempDir dir;
  const auto target = dir.Path() / "out.txt";
  ExportFile file;
  ASSERT_TRUE(file.Open(target));
  ASSERT_TRUE(file.Write("abc"));
  EXPECT_FALSE(std::filesystem::exists(target));
  ASSERT_TRUE(file.Commit());
  EXPECT_EQ(testing::ReadFile(target), "abc");
  // The listing would also show a temporary file left behind by the commit.
  EXPECT_EQ(test::FilesIn(dir.Path()), (std::vector<std::string>{"out.txt"}));
}

TEST(ExportFile, AnAbandonedExportLeavesTheOldFileAndNoTemporary) {
  testing::TempDir dir;
  const auto target = dir.Path() / "out.txt";
  testing::WriteFile(target, "old");
  {
    // The inner scope ends the file's life without a Commit, so the destructor has to clean up
    // before the checks run.
    ExportFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("half"));
  }  // never committed
  EXPECT_EQ(testing::ReadFile(target), "old");
  EXPECT_EQ(test::FilesIn(dir.Path()), (std::vector<std::string>{"out.txt"}));
}

// An export chosen over a link to a shared file writes that file: the link stays a link, the
// file keeps its mode; a new export takes the umask's mode as any new file does.
TEST(ExportFile, AnExportThroughALinkWritesItsTargetWithItsMode) {
  testing::TempDir dir;
  const auto shared = dir.Path() / "shared.txt";
  testing::WriteFile(shared, "old");
  std::filesystem::permissions(shared, std::filesystem::perms(0640));
  const auto link = dir.Path() / "out.txt";
  // The link holds a relative name, which resolves against the link's own folder and not the
  // working directory.
  std::filesystem::create_symlink("shared.txt", link);
  ExportFile file;
  ASSERT_TRUE(file.Open(link));
  ASSERT_TRUE(file.Write("new"));
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(testing::ReadFile(shared), "new");
  EXPECT_EQ(std::filesystem::status(shared).permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(test::FilesIn(dir.Path()), (std::vector<std::string>{"out.txt", "shared.txt"}));

  // The umask belongs to the whole process, so it is put back once the file is made. A new file's
  // usual 0666 with 027 masked out gives 0640.
  const mode_t old_mask = umask(027);
  ExportFile fresh;
  ASSERT_TRUE(fresh.Open(dir.Path() / "fresh.txt"));
  ASSERT_TRUE(fresh.Commit()) << fresh.Error();
  umask(old_mask);
  EXPECT_EQ(std::filesystem::status(dir.Path() / "fresh.txt").permissions(),
            std::filesystem::perms(0640));
}

TEST(ExportFile, OpenFailsInAMissingFolder) {
  testing::TempDir dir;
  ExportFile file;
  EXPECT_FALSE(file.Open(dir.Path() / "missing" / "out.txt"));
  EXPECT_NE(file.Error().find("missing"), std::string::npos);
  // After a failed Open the object stays usable but refuses: Write and Commit return false.
  EXPECT_FALSE(file.Write("x"));
  EXPECT_FALSE(file.Commit());
}

// A file-size limit makes the disk refuse the writes part-way, as a full disk does.
class FileSizeLimit {
 public:
  // SIGXFSZ ends the process by default, so it is ignored before the limit drops; a write past the
  // limit then fails with an error instead. Only the soft limit changes, which lets the destructor
  // raise it again without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit is lifted before the handler returns, so no write can meet the old handler while
    // the limit is still low.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(ExportFile, AFailedWriteIsReportedAndLeavesNoHalfFile) {
  test::ExportStore store;
  // One transaction around the 5000 inserts spares a commit to disk for each row.
  store.db.BeginTransaction();
  for (int i = 1; i <= 5000; ++i) {
    // The contents alone come to 5000 x 200 = 1,000,000 bytes, far above the 65,536-byte limit set
    // below, so the export cannot fit.
    store.Add(test::ExportStore::Row(i, 1, std::string(200, 'x')));
  }
  store.db.CommitTransaction();
  TextExportSetting setting;
  setting.start = 1;
  setting.stop = 5000;
  setting.fields.fill(true);
  setting.path = store.Path("big.txt");
  ExportCancel cancel{false};
  ExportResult result;
  {
    // The limit covers every file the process writes, so it is scoped to the export alone and
    // starts after the store is filled.
    FileSizeLimit limit(64 * 1024);
    result = ExportText(store.db, ListTable::Main(), setting, {}, cancel, {});
  }
  EXPECT_EQ(result.status, ExportStatus::kWriteFailed);
  EXPECT_FALSE(result.detail.empty());
  // Only the store itself remains: neither big.txt nor a temporary.
  EXPECT_EQ(test::FilesIn(store.dir.Path()), (std::vector<std::string>{"export.qnl"}));
}

}  // namespace
}  // namespace qn
