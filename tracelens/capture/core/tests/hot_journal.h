// A store as a capture killed in the middle of a transaction leaves it: a child process opens
// it, changes every row and adds thousands more in one transaction with a cache of two pages
// (so the changed pages already went into the file and their old contents into the journal),
// and is killed with SIGKILL before it commits. The store's committed rows are what it held
// before; "<store>-journal" beside it is hot.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace qn::testing {

// The store at `path` must hold a table Tracelens with the columns IndexId and Content.
inline void KillMidTransaction(const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA cache_size = 2; begin; "
                 "update Tracelens set Content = 'overwritten'; "
                 "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                 "insert into Tracelens(IndexId, Content) "
                 "select i + 1000000, printf('%0200d', i) from n;",
                 nullptr, nullptr, nullptr);
    ::raise(SIGKILL);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

}  // namespace qn::testing
