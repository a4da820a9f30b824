#include "tracelens/ui/loglist/log_search.h"

#include <algorithm>

namespace qn {

namespace {

constexpr const char* kCopyColumns =
    "IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, SrcId, DstId, PCDate, PCTime, Content";
// The same columns for the mini table: miniLog m's IndexId, the rest from Tracelens t.
constexpr const char* kMiniCopyColumns =
    "m.IndexId, t.TRaceId, t.ClassId, t.SqeNum, t.TimeInfo, t.LogLev, t.SrcId, t.DstId, "
    "t.PCDate, t.PCTime, t.Content";

// "(Content LIKE ?a ESCAPE '\' OR Content LIKE ?b ESCAPE '\' ...)" for `count` words.
std::string ContentTerms(std::size_t count, int first) {
  std::string sql = "(";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) sql += " OR ";
    sql += "Content LIKE ?" + std::to_string(first + static_cast<int>(i)) + " ESCAPE '\\'";
  }
  return sql + ")";
}

void AddInList(std::string& sql, std::string_view column, const std::vector<int>& values,
               FilterSql& out, int first) {
  sql += std::string(column) + " IN (";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) sql += ",";
    sql += "?" + std::to_string(first + out.ParameterCount());
    out.ints.push_back(values[i]);
  }
  sql += ")";
}

std::optional<std::int64_t> FindOnce(CppSQLite3DB& db, const std::string& sql,
                                     const std::vector<std::string>& words,
                                     std::optional<std::int64_t> from_key) {
  DbLock lock(db);
  CppSQLite3Statement stmt = db.Compile(sql);
  if (!stmt.IsValid()) return std::nullopt;
  for (std::size_t i = 0; i < words.size(); ++i) {
    stmt.BindText(static_cast<int>(i) + 2, ContainsPattern(words[i]));
  }
  if (from_key) stmt.BindInt(1, *from_key);
  CppSQLite3Query q = stmt.ExecQuery();
  if (q.IsEof() || q.IsFieldNull(0)) return std::nullopt;
  return q.GetFieldInt64(0);
}

bool BindAll(CppSQLite3Statement& stmt, const FilterSql& sql, int first) {
  int param = first;
  for (const std::string& text : sql.texts) {
    if (!stmt.BindText(param++, text)) return false;
  }
  for (std::int64_t value : sql.ints) {
    if (!stmt.BindInt(param++, value)) return false;
  }
  return true;
}

}  // namespace

std::string ContainsPattern(std::string_view word) {
  std::string pattern = "%";
  for (char c : word) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

std::optional<std::int64_t> FindKey(CppSQLite3DB& db, const ListTable& table,
                                    const std::vector<std::string>& words, std::int64_t from_key,
                                    FindDirection direction, bool wrap) {
  if (words.empty()) return std::nullopt;
  const std::string key = QuoteIdentifier(table.key);
  const bool down = direction == FindDirection::kDown;
  const std::string head = std::string(down ? "SELECT MIN(" : "SELECT MAX(") + key + ") FROM " +
                           QuoteIdentifier(table.name) + " WHERE ";
  const std::string terms = ContentTerms(words.size(), 2);
  const std::string bounded = head + key + (down ? " > ?1" : " < ?1") + " AND " + terms;
  if (auto found = FindOnce(db, bounded, words, from_key)) return found;
  if (!wrap) return std::nullopt;
  // From the other end: the first match there is the answer (it may be the row at from_key).
  return FindOnce(db, head + terms, words, std::nullopt);
}

bool FilterSpec::Empty() const {
  return words.empty() && record_classes.empty() && trace_ids.empty() && levels.empty() &&
         sources.empty() && destinations.empty() && layer_modules.empty();
}

FilterSql BuildFilterSql(const FilterSpec& spec, int first) {
  FilterSql out;
  std::vector<std::string> parts;
  if (!spec.words.empty()) {
    parts.push_back(ContentTerms(spec.words.size(), first));
    for (const std::string& word : spec.words) out.texts.push_back(ContainsPattern(word));
  }
  const std::pair<const char*, const std::vector<int>*> lists[] = {
      {"TRaceId", &spec.record_classes},
      {"ClassId", &spec.trace_ids},
      {"LogLev", &spec.levels},
      {"SrcId", &spec.sources},
      {"DstId", &spec.destinations}};
  for (const auto& [column, values] : lists) {
    if (values->empty()) continue;
    std::string sql;
    AddInList(sql, column, *values, out, first);
    parts.push_back(sql);
  }
  if (!spec.layer_modules.empty()) {
    std::string sql = "(";
    AddInList(sql, "SrcId", spec.layer_modules, out, first);
    sql += " OR ";
    AddInList(sql, "DstId", spec.layer_modules, out, first);
    parts.push_back(sql + ")");
  }
  if (parts.empty()) {
    out.condition = "1";
    return out;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.condition += " AND ";
    out.condition += parts[i];
  }
  return out;
}

namespace {

std::optional<std::int64_t> LookUp(CppSQLite3DB& db, const ListTable& table, const char* result,
                                   const char* by, std::int64_t value) {
  DbLock lock(db);
  CppSQLite3Statement stmt = db.Compile(std::string("SELECT ") + result + " FROM " +
                                        QuoteIdentifier(table.name) + " WHERE " + by + " = ?1");
  if (!stmt.IsValid() || !stmt.BindInt(1, value)) return std::nullopt;
  CppSQLite3Query q = stmt.ExecQuery();
  if (q.IsEof() || q.IsFieldNull(0)) return std::nullopt;
  return q.GetFieldInt64(0);
}

}  // namespace

std::optional<std::int64_t> IdOfIndex(CppSQLite3DB& db, const ListTable& table,
                                      std::int64_t index_id) {
  return LookUp(db, table, table.IdMode() ? "Id" : "IndexId", "IndexId", index_id);
}

std::optional<std::int64_t> IndexOfId(CppSQLite3DB& db, const ListTable& table, std::int64_t id) {
  return LookUp(db, table, "IndexId", table.IdMode() ? "Id" : "IndexId", id);
}

std::string NextFilterTableName() {
  static std::atomic<unsigned> counter{0};
  return "FilterTable" + std::to_string(++counter);
}

FilterCopier::FilterCopier(CppSQLite3DB& db, ListTable source, std::string select, FilterSql where,
                           std::string table)
    : db_(db),
      source_(std::move(source)),
      select_(std::move(select)),
      where_(std::move(where)),
      table_(std::move(table)) {}

FilterCopier::FilterCopier(CppSQLite3DB& db, ListTable source, FilterSpec spec)
    : FilterCopier(db, source,
                   std::string("SELECT ") + kCopyColumns + " FROM " + QuoteIdentifier(source.name) +
                       " WHERE " + QuoteIdentifier(source.key) + " BETWEEN ?1 AND ?2 AND (" +
                       BuildFilterSql(spec, 3).condition + ") ORDER BY " +
                       QuoteIdentifier(source.key),
                   BuildFilterSql(spec, 3), NextFilterTableName()) {}

std::unique_ptr<FilterCopier> FilterCopier::MiniTable(CppSQLite3DB& db) {
  return std::unique_ptr<FilterCopier>(
      new FilterCopier(db, ListTable{"miniLog", "tId"},
                       std::string("SELECT ") + kMiniCopyColumns +
                           " FROM miniLog m JOIN Tracelens t ON t.IndexId = m.IndexId"
                           " WHERE m.tId BETWEEN ?1 AND ?2 ORDER BY m.tId",
                       FilterSql{}, kMiniTableName));
}

bool FilterCopier::CreateTable() {
  const std::string name = QuoteIdentifier(table_);
  DbLock lock(db_);
  // A table of this name from an earlier fill on this connection (the mini table refilled) is
  // replaced, never appended to.
  db_.ExecDML("DROP TABLE IF EXISTS temp." + name);
  const int created = db_.ExecDML(
      "CREATE TEMPORARY TABLE " + name +
      "(Id INTEGER PRIMARY KEY AUTOINCREMENT, IndexId INTEGER, TRaceId INTEGER, ClassId INTEGER, "
      "SqeNum INTEGER, TimeInfo INTEGER, LogLev INTEGER, SrcId INTEGER, DstId INTEGER, "
      "PCDate INTEGER, PCTime INTEGER, Content varchar(256))");
  if (created < 0) {
    error_ = "cannot create " + table_ + ": " + db_.LastError().ErrorMessage();
    return false;
  }
  // Id is the row id already; the named index keeps the file layout other readers expect.
  db_.ExecDML("CREATE INDEX " + QuoteIdentifier("idx_" + table_) + " ON " + name + "(Id ASC)");
  db_.RegisterTempTable(table_);
  created_ = true;
  return true;
}

void FilterCopier::DropTable() {
  DbLock lock(db_);
  db_.ExecDML("DROP TABLE IF EXISTS temp." + QuoteIdentifier(table_));
  created_ = false;
}

int FilterCopier::RunChunk(CppSQLite3Statement& insert) {
  {
    std::lock_guard lock(chunk_mutex_);
    in_chunk_ = true;
  }
  const int changed = insert.ExecDML();
  std::lock_guard lock(chunk_mutex_);
  in_chunk_ = false;
  return changed;
}

void FilterCopier::Interrupt() {
  // Only while the chunk runs: the copy holds the connection's lock then, so no other
  // statement of the connection can be the one stopped.
  std::lock_guard lock(chunk_mutex_);
  if (in_chunk_) db_.Interrupt();
}

bool FilterCopier::InChunk() const {
  std::lock_guard lock(chunk_mutex_);
  return in_chunk_;
}

CopyStatus FilterCopier::Copy(const std::atomic<bool>& cancel,
                              const std::function<void(std::int64_t, std::int64_t)>& progress) {
  const bool first_copy = !created_;
  if (first_copy && !CreateTable()) return CopyStatus::kFailed;
  auto stop = [&](CopyStatus status) {
    if (first_copy) {
      DropTable();
      next_key_ = 1;
    }
    return status;
  };
  const std::string key = QuoteIdentifier(source_.key);
  const std::string source = QuoteIdentifier(source_.name);
  std::int64_t last = 0;
  {
    DbLock lock(db_);
    CppSQLite3Query q = db_.ExecQuery("SELECT COALESCE(MAX(" + key + "), 0) FROM " + source);
    if (q.IsEof()) {
      error_ = "cannot read " + source_.name + ": " + db_.LastError().ErrorMessage();
      return stop(CopyStatus::kFailed);
    }
    last = q.GetFieldInt64(0);
  }
  // Each chunk is one INSERT ... SELECT, atomic by itself; no transaction is opened on the
  // shared connection, so the store writer's own transaction is never committed from here.
  const std::string sql =
      "INSERT INTO temp." + QuoteIdentifier(table_) + "(" + kCopyColumns + ") " + select_;
  const std::int64_t begin = next_key_;
  while (next_key_ <= last) {
    if (cancel.load()) return stop(CopyStatus::kCancelled);
    const std::int64_t end = std::min(next_key_ + kChunkKeys - 1, last);
    DbLock lock(db_);
    CppSQLite3Statement insert = db_.Compile(sql);
    if (!insert.IsValid() || !insert.BindInt(1, next_key_) || !insert.BindInt(2, end) ||
        !BindAll(insert, where_, 3) || RunChunk(insert) < 0) {
      if (cancel.load()) return stop(CopyStatus::kCancelled);  // interrupted: rolled back
      const CppSQLite3Exception& why = insert.IsValid() ? insert.LastError() : db_.LastError();
      error_ = "filter copy of " + source_.name + " keys " + std::to_string(next_key_) + ".." +
               std::to_string(end) + " failed: " + why.ErrorMessage();
      return stop(CopyStatus::kFailed);
    }
    next_key_ = end + 1;
    if (progress) progress(next_key_ - begin, last - begin + 1);
    // A cancel that came as the chunk started missed its statement: it ends here.
    if (cancel.load()) return stop(CopyStatus::kCancelled);
  }
  return CopyStatus::kCopied;
}

}  // namespace qn
