// A small store for the list tests: Tracelens rows with known content, made in a temp folder.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/tests/test_support.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/ui/loglist/row_pager.h"

namespace qn::test {

// Content of the fixture row with key `index`.
inline std::string FixtureContent(std::int64_t index) { return "row " + std::to_string(index); }

// Appends rows first..last to db's Tracelens with content "row <IndexId>", TRaceId 4,
// ClassId = IndexId % 7, SrcId 2, DstId 3. Holds the lock, as the store's writer does.
inline void AddFixtureRows(CppSQLite3DB& db, std::int64_t first, std::int64_t last) {
  DbLock lock(db);
  db.BeginTransaction();
  CppSQLite3Statement insert = db.Compile(
      "insert into Tracelens(IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, "
      "SrcId, DstId, PCDate, PCTime, Content) values(?1, 4, ?2, ?1, 0, 1, 2, 3, 0, "
      "0, ?3)");
  for (std::int64_t i = first; i <= last; ++i) {
    insert.BindInt(1, i);
    insert.BindInt(2, i % 7);
    insert.BindText(3, FixtureContent(i));
    insert.ExecDML();
    if (i == last) break;  // the largest key has no next one
  }
  db.CommitTransaction();
}

// Runs the count a list runs on its worker for a pager whose keys skip, here and now.
inline bool CountPagerRows(RowPager& pager) {
  const std::atomic<bool> no_cancel{false};
  std::string error;
  const std::optional<ListCount> counted =
      CountListRows(pager.Db(), pager.Table(), no_cancel, &error);
  if (counted) pager.SetCounted(*counted);
  return counted.has_value();
}

class LogListStore {
 public:
  LogListStore() {
    db.Open(dir.Dir() + "list.qnl", true);
    db.ExecDML(std::string(schema::kCreateTracelens));
  }
  void AddRows(std::int64_t first, std::int64_t last) { AddFixtureRows(db, first, last); }

  testing::TempDir dir;
  CppSQLite3DB db;
};

}  // namespace qn::test
