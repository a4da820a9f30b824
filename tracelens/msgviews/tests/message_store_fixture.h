// A log store for the message-window tests: the Tracelens table of a temporary ".qnl" with
// rows of the classes given, and filter tables over it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/pc_time.h"
#include "tracelens/capture/store/store_schema.h"

namespace qn::test {

struct StoreRow {
  int record_class;  // column TRaceId
  std::string content;
  std::vector<std::uint8_t> payload;
  std::uint32_t pc_time = 0;
};

class MessageStore {
 public:
  MessageStore() {
    EXPECT_TRUE(db.Open(dir.Dir() + "store.qnl", true));
    EXPECT_EQ(db.ExecDML(std::string(schema::kCreateTracelens)), 0);
  }
  void Add(const std::vector<StoreRow>& rows) {
    CppSQLite3Statement insert = db.Compile(std::string(schema::kInsertRow));
    for (const StoreRow& row : rows) {
      insert.BindInt(1, ++last_index_id);
      insert.BindInt(2, row.record_class);
      insert.BindInt(3, 0);
      for (int column = 4; column <= 8; ++column) insert.BindInt(column, 0);
      insert.BindInt(9, PackPcDate(2026, 12, 17));
      insert.BindInt(10, row.pc_time);
      insert.BindText(11, row.content);
      if (row.payload.empty()) {
        insert.BindNull(12);
      } else {
        insert.BindBlob(12, row.payload);
      }
      EXPECT_EQ(insert.ExecDML(), 1);
    }
  }
  // A filter table as the log lists make them: the rows of Tracelens `where` selects.
  void AddFilterTable(const std::string& name, const std::string& where) {
    ASSERT_GE(db.ExecDML("create table " + name +
                         "(Id INTEGER PRIMARY KEY AUTOINCREMENT, IndexId INTEGER, TRaceId "
                         "INTEGER, Content varchar(256)); insert into " +
                         name +
                         "(IndexId, TRaceId, Content) select IndexId, TRaceId, Content from "
                         "Tracelens where " +
                         where),
              0);
  }

  ::qn::testing::TempDir dir;
  CppSQLite3DB db;
  int last_index_id = 0;
};

}  // namespace qn::test
