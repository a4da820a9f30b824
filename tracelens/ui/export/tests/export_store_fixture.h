// A store for the export tests: Tracelens rows written with every column the exports read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/store/log_row_info.h"
#include "tracelens/capture/store/store_schema.h"

namespace qn::test {

// Opens a fresh database in a temporary folder, creates the main table and keeps one compiled
// insert that Add reuses for each row. Tests fill it through Row and Add, then pass `db` to an
// export.
class ExportStore {
 public:
  ExportStore() {
    EXPECT_TRUE(db.Open(dir.Dir() + "export.qnl", true));
    db.ExecDML(std::string(schema::kCreateTracelens));
    insert = db.Compile(std::string(schema::kInsertRow));
  }

  // Row `row.IndexId` with `payload` (NULL when empty).
  void Add(const LogRowInfo& row, const std::vector<std::uint8_t>& payload = {}) {
    // Parameters are numbered from 1 and must follow the column order of schema::kInsertRow; a
    // change there needs the same change here.
    insert.BindInt(1, row.IndexId);
    insert.BindInt(2, row.RecordClass);
    insert.BindInt(3, row.TraceId);
    insert.BindInt(4, row.SqeNum);
    insert.BindInt(5, row.TimeInfo);
    insert.BindInt(6, row.LogLev);
    insert.BindInt(7, row.SrcId);
    insert.BindInt(8, row.DstId);
    insert.BindInt(9, row.PCDate);
    insert.BindInt(10, row.PCTime);
    insert.BindText(11, row.Content);
    if (payload.empty()) {
      insert.BindNull(12);
    } else {
      insert.BindBlob(12, payload);
    }
    EXPECT_EQ(insert.ExecDML(), 1);
  }

  // Gives a row with zeroed ids, level and PC time; tests then set the fields they care about.
  static LogRowInfo Row(std::int64_t index_id, int record_class, std::string content = "") {
    LogRowInfo row;
    row.IndexId = index_id;
    row.RecordClass = record_class;
    row.TraceId = row.SqeNum = row.SrcId = row.DstId = row.LogLev = 0;
    row.PCDate = row.PCTime = 0;
    row.Content = std::move(content);
    return row;
  }

  std::string Path(const std::string& name) const { return dir.Dir() + name; }

  // The order of these members matters: destruction runs backward, so the statement goes before
  // its database and the database before the folder holding its file.
  testing::TempDir dir;
  CppSQLite3DB db;
  CppSQLite3Statement insert;
};

// Names of the files in `folder`.
inline std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, so the names are sorted to compare with a literal
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace qn::test
