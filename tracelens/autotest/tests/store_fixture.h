// A temporary ".qnl" store with the tables the capture creates in every new store file.
#pragma once

#include <string>

#include "platform/tests/test_support.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/store/store_schema.h"

namespace qn::autotest::testing {

class TempStore {
 public:
  TempStore() {
    path_ = dir_.Dir() + "capture.qnl";
    if (!db_.Open(path_, true)) return;
    for (std::string_view sql : {schema::kCreateTracelens, schema::kCreateAutoExportLogTable,
                                 schema::kCreateAutoATLogTable, schema::kCreateAutoTestTable})
      db_.ExecDML(std::string(sql));
  }
  CppSQLite3DB& db() { return db_; }
  const std::string& path() const { return path_; }
  const qn::testing::TempDir& dir() const { return dir_; }
  // Every row of `sql` as one text: columns joined by '|', rows by ';'.
  std::string Rows(const std::string& sql) {
    std::string text;
    for (CppSQLite3Query q = db_.ExecQuery(sql); !q.IsEof(); q.NextRow()) {
      for (int c = 0; c < q.GetFieldCount(); ++c)
        text.append(c ? "|" : "").append(q.GetFieldText(c));
      text += ';';
    }
    return text;
  }

 private:
  qn::testing::TempDir dir_;
  std::string path_;
  CppSQLite3DB db_;
};

}  // namespace qn::autotest::testing
