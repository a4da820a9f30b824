// Rolling back what a writer killed mid-transaction left beside its store.
#include "tracelens/capture/store/hot_journal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/capture/core/cpp_sqlite3.h"

namespace fs = std::filesystem;

namespace qn {
namespace {

// A child process commits `committed` rows into `store` (synchronous off, as a capture's store
// is), then dies inside a transaction that inserted 2000 more: the store's journal is left hot,
// as a SIGKILL leaves it.
void DieMidTransaction(const fs::path& store, int committed) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CppSQLite3DB db;
    bool ok = db.Open(store.string(), true) && db.ExecDML("PRAGMA synchronous = OFF") >= 0 &&
              db.ExecDML("CREATE TABLE Tracelens(IndexId INTEGER PRIMARY KEY, Content TEXT)") >= 0;
    for (int i = 1; ok && i <= committed; ++i)
      ok = db.ExecDML("INSERT INTO Tracelens(Content) VALUES('committed row')") == 1;
    ok = ok && db.BeginTransaction();
    for (int i = 0; ok && i < 2000; ++i)
      ok = db.ExecDML("INSERT INTO Tracelens(Content) VALUES(printf('%0500d', 0))") == 1;
    _exit(ok ? 0 : 1);  // no commit, no close, no clean-up: as a kill ends it
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(HotJournal, TheStartRollsBackWhatAKilledWriterLeftAndTheStoreOpensReadOnly) {
  const testing::TempDir capture;
  const fs::path store = capture.Path() / "qnl20261217104501.qnl";
  ASSERT_NO_FATAL_FAILURE(DieMidTransaction(store, 3));
  const fs::path journal = store.string() + "-journal";
  ASSERT_GT(fs::file_size(journal), 0u);
  // A journal whose store is gone is nobody's to roll back.
  testing::WriteFile(capture.Path() / "qnl20261217104400.qnl-journal", "orphan");
  EXPECT_TRUE(CppSQLite3DB::HasHotJournal(store.string()))
      << "a read-only open reads the store as it stands before the roll-back";

  EXPECT_EQ(RollBackHotJournals(capture.Path()),
            std::vector<std::string>{"store " + store.string() +
                                     ": the transaction a killed capture left unfinished was "
                                     "rolled back; its committed rows are kept"});
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_EQ(testing::ReadFile(capture.Path() / "qnl20261217104400.qnl-journal"), "orphan");
  CppSQLite3DB viewer;
  ASSERT_TRUE(viewer.OpenReceived(store.string()));
  EXPECT_EQ(viewer.OpenNotice(), "");  // the store itself, no rolled-back copy
  EXPECT_EQ(viewer.ExecScalar("SELECT count(*) FROM Tracelens"), 3);
  EXPECT_TRUE(RollBackHotJournals(capture.Path()).empty()) << "told once";
}

}  // namespace
}  // namespace qn
