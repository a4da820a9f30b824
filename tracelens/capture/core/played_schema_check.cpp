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

// Views and virtual tables that bear a store table's name, as SQLite built them from the
// schema: the kind is SQLite's own, never read from a statement's text, which may spell the
// same statement in many ways (comments between its words, any case, spaces or line breaks).
std::string RefusedTableKind(CppSQLite3DB& db) {
  CppSQLite3Query q = db.ExecQuery(
      "select name, type from pragma_table_list where schema = 'main' and "
      "type in ('view', 'virtual');");
  for (; !q.IsEof(); q.NextRow()) {
    const std::string name = q.GetFieldText(0);
    if (!IsStoreTable(name)) continue;
    const std::string kind = q.GetFieldText(1) == "view" ? "a view" : "a virtual table";
    return Holds(kind + " in the place of table " + Named(name));
  }
  return q.Failed() ? Unreadable(q.Error()) : std::string();
}

// Triggers on a store table. SQLite lists no triggers but in the schema table; the type, name
// and table of each of its rows are checked by SQLite against the row's statement when it
// reads the schema (a row that disagrees makes the schema malformed, so unreadable).
std::string RefusedTrigger(CppSQLite3DB& db) {
  CppSQLite3Query q =
      db.ExecQuery("select name, tbl_name from sqlite_master where type = 'trigger';");
  for (; !q.IsEof(); q.NextRow()) {
    const std::string name = q.GetFieldText(0);
    const std::string table = q.GetFieldText(1);
    if (IsStoreTable(table)) return Holds("a trigger " + Named(name) + " on table " + Named(table));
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
  std::string refused = RefusedTrigger(db);
  if (refused.empty()) refused = RefusedTableKind(db);
  if (refused.empty()) refused = RefusedColumn(db);
  return refused.empty() ? refused : "the store is refused: " + refused;
}

}  // namespace qn
