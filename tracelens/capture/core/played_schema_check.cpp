#include "tracelens/capture/core/played_schema_check.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/display_text.h"
#include "tracelens/capture/core/cpp_sqlite3.h"

namespace qn {
namespace {

// Every table the viewer, the capture and AutoTest read from a store.
constexpr std::array<std::string_view, 11> kStoreTables = {
    "Tracelens",       "TotalCount",         "miniLog",         "SourcePayLog",
    "AutoTestTable",   "AutoExportLogTable", "AutoATLogTable",  "AutoTestCaseCnt",
    "CaseTableResult", "TopCaseTableResult", "CaseTableLog"};

bool IsStoreTable(std::string_view name) {
  return std::any_of(kStoreTables.begin(), kStoreTables.end(), [&](std::string_view known) {
    return known.size() == name.size() &&
           std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
             return std::tolower(static_cast<unsigned char>(a)) ==
                    std::tolower(static_cast<unsigned char>(b));
           });
  });
}

std::string Named(const std::string& name) {
  return std::string("\"").append(EscapeControls(name)).append("\"");
}

std::string Holds(const std::string& what) { return "it holds " + what; }

// A check that cannot read the schema cannot vouch for it.
std::string Unreadable(const CppSQLite3Exception& error) {
  return "its schema cannot be read (" + error.ErrorMessage() + ")";
}

// Triggers on a store table, and views or virtual tables that bear a store table's name.
std::string RefusedObject(CppSQLite3DB& db) {
  CppSQLite3Query q = db.ExecQuery(
      "select type, name, tbl_name, sql like 'create virtual table%' from sqlite_master "
      "where type in ('trigger', 'view', 'table');");
  for (; !q.IsEof(); q.NextRow()) {
    const std::string type = q.GetFieldText(0);
    const std::string name = q.GetFieldText(1);
    const std::string table = q.GetFieldText(2);
    if (type == "trigger" && IsStoreTable(table))
      return Holds("a trigger " + Named(name) + " on table " + Named(table));
    if (type == "view" && IsStoreTable(name))
      return Holds("a view in the place of table " + Named(name));
    if (type == "table" && q.GetFieldInt64(3) != 0 && IsStoreTable(name))
      return Holds("a virtual table in the place of table " + Named(name));
  }
  return q.Failed() ? Unreadable(q.Error()) : std::string();
}

// Generated columns (hidden 2 and 3) and hidden columns (1) of the store tables; a table that
// is not there has no columns.
std::string RefusedColumn(CppSQLite3DB& db) {
  for (std::string_view table : kStoreTables) {
    CppSQLite3Statement columns =
        db.Compile("select name, hidden from pragma_table_xinfo(?1) where hidden <> 0;");
    if (!columns.BindText(1, table)) return Unreadable(db.LastError());
    CppSQLite3Query q = columns.ExecQuery();
    if (q.Failed()) return Unreadable(q.Error());
    if (q.IsEof()) continue;
    const char* kind = q.GetFieldInt64(1) == 1 ? "a hidden column " : "a generated column ";
    return Holds(kind + Named(q.GetFieldText(0)) + " in table " + Named(std::string(table)));
  }
  return {};
}

}  // namespace

std::string RefusedSchemaReason(CppSQLite3DB& db) {
  DbLock lock(db);
  std::string refused = RefusedObject(db);
  if (refused.empty()) refused = RefusedColumn(db);
  return refused.empty() ? refused : "the store is refused: " + refused;
}

}  // namespace qn
