/*
 * Searches a log table for words and copies matching rows into temporary tables, walking the
 * source's key a page at a time so that long work can report progress and stop. KeyFinder turns a
 * start key into one or two key ranges, and FilterCopier continues from the last key it copied.
 * Both hold the connection's lock for one page only and run the page's statement through an
 * InterruptGate, which lets another thread stop it midway. In the paged statements ?1 and ?2 are
 * the page's key bounds, and words and filter values are numbered from ?3.
 */
#include "tracelens/ui/loglist/log_search.h"

#include <algorithm>
#include <limits>

namespace qn {

namespace {

// Serves both as the INSERT column list and as the SELECT list. SQL pairs the two by position, so
// the mini list below must keep the same order and count.
constexpr const char* kCopyColumns =
    "IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, SrcId, DstId, PCDate, PCTime, Content";
// The same columns for the mini table: miniLog m's IndexId, the rest from Tracelens t.
constexpr const char* kMiniCopyColumns =
    "m.IndexId, t.TRaceId, t.ClassId, t.SqeNum, t.TimeInfo, t.LogLev, t.SrcId, t.DstId, "
    "t.PCDate, t.PCTime, t.Content";

// "(Content LIKE ?a ESCAPE '\' OR Content LIKE ?b ESCAPE '\' ...)" for `count` words.
std::string ContentTerms(std::size_t count, int first) {
  // Two words with `first` 3 give "(Content LIKE ?3 ... OR Content LIKE ?4 ...)". Zero words would
  // give "()", which is no valid condition, so callers check for words first.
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
    // The number is taken before the value is pushed, which keeps placeholder and value in step:
    // after one word and with `first` 3, the first integer is ?4.
    sql.append("?").append(std::to_string(first + out.ParameterCount()));
    out.ints.push_back(values[i]);
  }
  sql += ")";
}

// Binds all texts, then all integers. This fits the placeholders only because BuildFilterSql adds
// the words before any integer list; a text condition added after a list would shift the numbers.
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

// Escapes LIKE's wildcards and the escape character itself, so a word is matched literally: 50%_a
// becomes %50\%\_a%. An empty word gives %%, which matches any Content that is not NULL.
std::string ContainsPattern(std::string_view word) {
  std::string pattern = "%";
  for (char c : word) {
    if (c == '%' || c == '_' || c == '\\') pattern += '\\';
    pattern += c;
  }
  return pattern + "%";
}

// Shares the mutex with Interrupt, which holds it across its call to the connection. Once
// Open(false) has returned, no interrupt meant for the finished statement can still hit the next
// one.
void InterruptGate::Open(bool running) {
  std::lock_guard lock(mutex_);
  running_ = running;
}

void InterruptGate::Interrupt() {
  // Only while the statement runs: its worker holds the connection's lock then, so no other
  // statement of the connection can be the one stopped.
  std::lock_guard lock(mutex_);
  if (running_) db_.Interrupt();
}

bool InterruptGate::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

KeyFinder::KeyFinder(CppSQLite3DB& db, ListTable table, std::vector<std::string> words,
                     std::int64_t from_key, FindDirection direction, bool wrap)
    : db_(db),
      table_(std::move(table)),
      words_(std::move(words)),
      from_key_(from_key),
      direction_(direction),
      wrap_(wrap),
      gate_(db) {}

FindResult KeyFinder::Run(const std::atomic<bool>& cancel,
                          const std::function<void(int)>& progress) {
  // A result without a key and with status kCopied means the search ran to its end and found
  // nothing; no words counts as that.
  if (words_.empty()) return {};
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::vector<Range> ranges;
  if (direction_ == FindDirection::kDown) {
    // The start row is left out here and searched last when wrapping. From key 10 in a table with
    // keys 1 to 20, a wrapped downward search covers 11..20, then 1..10. The comparison with kMax
    // keeps from_key_ + 1 from overflowing.
    if (from_key_ < kMax) ranges.push_back({from_key_ + 1, kMax, false});
    if (wrap_) ranges.push_back({kMin, from_key_, false});
  } else {
    if (from_key_ > kMin) ranges.push_back({kMin, from_key_ - 1, true});
    if (wrap_) ranges.push_back({from_key_, kMax, true});
  }
  {
    // The keys the ranges cover in the table, for the progress.
    DbLock lock(db_);
    const std::string key = QuoteIdentifier(table_.key);
    const std::string table = QuoteIdentifier(table_.name);
    // MIN and MAX are asked separately because SQLite can answer a lone MIN or MAX from an index,
    // while both in one query scan the table.
    CppSQLite3Query min = db_.ExecQuery("SELECT MIN(" + key + ") FROM " + table);
    CppSQLite3Query max = db_.ExecQuery("SELECT MAX(" + key + ") FROM " + table);
    if (min.Failed() || max.Failed()) {
      return {CopyStatus::kFailed, {}, (min.Failed() ? min : max).Error().ErrorMessage()};
    }
    if (min.IsFieldNull(0)) return {};  // an empty table
    // Clipping may empty a range: from key 20 with keys 1 to 20 the first one becomes 21..20. Such
    // a range adds nothing to the total and is skipped below, so Search never divides by a zero
    // total_.
    for (Range& range : ranges) {
      range.low = std::max(range.low, min.GetFieldInt64(0));
      range.high = std::min(range.high, max.GetFieldInt64(0));
    }
    total_ = 0;
    for (const Range& range : ranges) {
      // Counts keys, gaps included, not rows. The span of two int64 keys may not fit in an int64,
      // hence the wider type.
      if (range.low <= range.high) total_ += static_cast<__int128>(range.high) - range.low + 1;
    }
  }
  for (const Range& range : ranges) {
    if (range.low > range.high) continue;
    FindResult result = Search(range, cancel, progress);
    if (result.key || result.status != CopyStatus::kCopied) return result;
  }
  return {};
}

FindResult KeyFinder::Search(const Range& range, const std::atomic<bool>& cancel,
                             const std::function<void(int)>& progress) {
  std::int64_t from = range.descending ? range.high : range.low;
  for (;;) {
    if (cancel.load()) return {CopyStatus::kCancelled, {}, {}};
    FindResult result;
    std::optional<std::int64_t> end;
    {
      // One lock covers finding the page's end and searching it. It is released before progress is
      // reported, so other users of the connection get their turn between pages.
      DbLock lock(db_);
      if (!ReadPageEnd(db_, table_, from, kPageRows, range.descending, &end, &result.error)) {
        result.status = CopyStatus::kFailed;
        return result;
      }
      if (!end) return result;  // no row left in the direction of the search
      // The page may reach beyond the range. In the wrapped range 1..10 a page ending at key 500
      // is cut to 10, so keys already searched are not read again.
      end = range.descending ? std::max(*end, range.low) : std::min(*end, range.high);
      if (!SearchPage(from, *end, range.descending, result)) {
        // An interrupted statement fails like any other; only the flag tells the two apart.
        // Whoever cancels must therefore set the flag before interrupting.
        result.status = cancel.load() ? CopyStatus::kCancelled : CopyStatus::kFailed;
        return result;
      }
    }
    // Both ends count: going down from 100 to 41 adds 60 keys. searched_ carries over from the
    // first range to the wrapped one, so the percentage does not restart.
    searched_ += (range.descending ? static_cast<__int128>(from) - *end
                                   : static_cast<__int128>(*end) - from) +
                 1;
    if (progress) progress(static_cast<int>(std::min<__int128>(searched_ * 100 / total_, 100)));
    if (result.key) return result;
    // Must come before the step to the next page: at the largest or smallest int64 key that step
    // would overflow.
    if (*end == (range.descending ? range.low : range.high)) return result;
    from = range.descending ? *end - 1 : *end + 1;
  }
}

// The first match between the keys `from` and `to` (both included) in the search's direction.
bool KeyFinder::SearchPage(std::int64_t from, std::int64_t to, bool descending,
                           FindResult& result) {
  // MIN going down, or MAX going up, picks the match nearest to the start of the page, so no
  // sorting is needed.
  const std::string key = QuoteIdentifier(table_.key);
  CppSQLite3Statement stmt =
      db_.Compile(std::string(descending ? "SELECT MAX(" : "SELECT MIN(") + key + ") FROM " +
                  QuoteIdentifier(table_.name) + " WHERE " + key + " BETWEEN ?1 AND ?2 AND " +
                  ContentTerms(words_.size(), 3));
  // A descending page has `from` above `to`, and BETWEEN matches nothing unless the lower bound
  // comes first.
  bool bound =
      stmt.IsValid() && stmt.BindInt(1, std::min(from, to)) && stmt.BindInt(2, std::max(from, to));
  for (std::size_t i = 0; bound && i < words_.size(); ++i) {
    bound = stmt.BindText(static_cast<int>(i) + 3, ContainsPattern(words_[i]));
  }
  if (!bound) {
    result.error =
        stmt.IsValid() ? stmt.LastError().ErrorMessage() : db_.LastError().ErrorMessage();
    return false;
  }
  CppSQLite3Query q = gate_.Run([&] { return stmt.ExecQuery(); });
  if (q.Failed()) {
    result.error = q.Error().ErrorMessage();
    return false;
  }
  // An aggregate without GROUP BY yields one row even when nothing matches; its NULL is the "no
  // match" answer.
  if (!q.IsFieldNull(0)) result.key = q.GetFieldInt64(0);
  return true;
}

std::optional<std::int64_t> FindKey(CppSQLite3DB& db, const ListTable& table,
                                    const std::vector<std::string>& words, std::int64_t from_key,
                                    FindDirection direction, bool wrap) {
  // Runs the whole search on the calling thread with no way to cancel it. The caller gets nullopt
  // both for no match and for a failed query.
  static const std::atomic<bool> kNoCancel{false};
  return KeyFinder(db, table, words, from_key, direction, wrap).Run(kNoCancel).key;
}

bool FilterSpec::Empty() const {
  return words.empty() && record_classes.empty() && trace_ids.empty() && levels.empty() &&
         sources.empty() && destinations.empty() && layer_modules.empty();
}

// Values within one list are alternatives, while the lists narrow each other. The word "err" with
// levels 2 and 3 and `first` 3 gives (Content LIKE ?3 ...) AND LogLev IN (?4,?5).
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
  // A row passes when either its source or its destination is in the list. Each IN list has its
  // own placeholders, so the values are stored twice: two modules add four integers.
  if (!spec.layer_modules.empty()) {
    std::string sql = "(";
    AddInList(sql, "SrcId", spec.layer_modules, out, first);
    sql += " OR ";
    AddInList(sql, "DstId", spec.layer_modules, out, first);
    parts.push_back(sql + ")");
  }
  if (parts.empty()) {
    // An always-true condition, so callers can put the result after AND without treating an empty
    // spec separately.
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

// `result` and `by` go into the SQL unquoted, so they must be fixed column names, never input.
// nullopt covers a missing row, a NULL value and a statement that could not be prepared.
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

// For a table not in Id mode this looks up IndexId by itself, which makes it a test that the row
// exists.
std::optional<std::int64_t> IdOfIndex(CppSQLite3DB& db, const ListTable& table,
                                      std::int64_t index_id) {
  return LookUp(db, table, table.IdMode() ? "Id" : "IndexId", "IndexId", index_id);
}

std::optional<std::int64_t> IndexOfId(CppSQLite3DB& db, const ListTable& table, std::int64_t id) {
  return LookUp(db, table, "IndexId", table.IdMode() ? "Id" : "IndexId", id);
}

std::string NextFilterTableName() {
  // Atomic, so lists created on different threads get different names. Numbers are not reused when
  // a table is dropped.
  static std::atomic<unsigned> counter{0};
  return "FilterTable" + std::to_string(++counter);
}

// `select` must take its key bounds as ?1 and ?2, number the values of `where` from ?3 and return
// columns in the order of kCopyColumns. Only the values of `where` are used later; its condition
// must already be in `select`.
FilterCopier::FilterCopier(CppSQLite3DB& db, ListTable source, std::string select, FilterSql where,
                           std::string table)
    : db_(db),
      source_(std::move(source)),
      select_(std::move(select)),
      where_(std::move(where)),
      table_(std::move(table)),
      gate_(db) {}

// The spec is built twice with the same `first`, so the condition's placeholders match the values
// kept for binding. `source` is copied, not moved, because the other arguments read it too. ORDER
// BY makes the new Ids follow the source's order.
FilterCopier::FilterCopier(CppSQLite3DB& db, ListTable source, FilterSpec spec)
    : FilterCopier(db, source,
                   std::string("SELECT ") + kCopyColumns + " FROM " + QuoteIdentifier(source.name) +
                       " WHERE " + QuoteIdentifier(source.key) + " BETWEEN ?1 AND ?2 AND (" +
                       BuildFilterSql(spec, 3).condition + ") ORDER BY " +
                       QuoteIdentifier(source.key),
                   BuildFilterSql(spec, 3), NextFilterTableName()) {}

// Pages run over miniLog's tId, while the contents come from Tracelens. A miniLog row without a
// partner is left out by the join, and the copy still moves past its key.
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

// Clearing created_ makes the next Copy a first copy again, which creates the table anew.
void FilterCopier::DropTable() {
  DbLock lock(db_);
  db_.ExecDML("DROP TABLE IF EXISTS temp." + QuoteIdentifier(table_));
  created_ = false;
}

// Returns true once a page is in and last_key_ has moved. False has two meanings: with *failed set
// the page broke, otherwise the source has no row after last_key_.
bool FilterCopier::CopyPage(const std::string& sql, std::int64_t last, bool* failed) {
  DbLock lock(db_);
  std::optional<std::int64_t> end;
  std::string why;
  // last_key_ < the source's last key here, so last_key_ + 1 cannot overflow.
  if (!ReadPageEnd(db_, source_, last_key_ + 1, kPageRows, false, &end, &why)) {
    error_ = "filter copy of " + source_.name + " after key " + std::to_string(last_key_) +
             " failed: " + why;
    *failed = true;
    return false;
  }
  if (!end) return false;
  // Rows added since Copy read the source's last key wait for the next Copy; this also keeps the
  // progress within its total.
  end = std::min(*end, last);
  CppSQLite3Statement insert = db_.Compile(sql);
  if (!insert.IsValid() || !insert.BindInt(1, last_key_ + 1) || !insert.BindInt(2, *end) ||
      !BindAll(insert, where_, 3) || gate_.Run([&] { return insert.ExecDML(); }) < 0) {
    const CppSQLite3Exception& e = insert.IsValid() ? insert.LastError() : db_.LastError();
    error_ = "filter copy of " + source_.name + " keys " + std::to_string(last_key_ + 1) + ".." +
             std::to_string(*end) + " failed: " + e.ErrorMessage();
    *failed = true;
    return false;
  }
  // Moves to the page's end even if no row matched, so those keys are not scanned again. It moves
  // only after the insert succeeded, so a failed page can be repeated without duplicates.
  last_key_ = *end;
  return true;
}

CopyStatus FilterCopier::Copy(const std::atomic<bool>& cancel,
                              const std::function<void(std::int64_t, std::int64_t)>& progress) {
  const bool first_copy = !created_;
  if (first_copy && !CreateTable()) return CopyStatus::kFailed;
  // A first copy that stops early leaves no table and starts over next time. A later copy keeps
  // the pages it has already added and resumes after last_key_.
  auto stop = [&](CopyStatus status) {
    if (first_copy) {
      DropTable();
      last_key_ = 0;
    }
    return status;
  };
  const std::string key = QuoteIdentifier(source_.key);
  const std::string source = QuoteIdentifier(source_.name);
  std::int64_t last = 0;
  {
    DbLock lock(db_);
    // An empty source gives 0, so the loop does not run and the copy succeeds with an empty table.
    CppSQLite3Query q = db_.ExecQuery("SELECT COALESCE(MAX(" + key + "), 0) FROM " + source);
    if (q.IsEof()) {
      error_ = "cannot read " + source_.name + ": " + db_.LastError().ErrorMessage();
      return stop(CopyStatus::kFailed);
    }
    last = q.GetFieldInt64(0);
  }
  // Each page is one INSERT ... SELECT, atomic by itself; no transaction is opened on the
  // shared connection, so the store writer's own transaction is never committed from here.
  const std::string sql =
      "INSERT INTO temp." + QuoteIdentifier(table_) + "(" + kCopyColumns + ") " + select_;
  // Progress covers this call alone: with 1000 keys done and the source at 1500, it runs from 0 to
  // 500.
  const std::int64_t begin = last_key_;
  bool failed = false;
  while (last_key_ < last) {
    if (cancel.load()) return stop(CopyStatus::kCancelled);
    if (!CopyPage(sql, last, &failed)) {
      if (!failed) break;                                      // no row after the last copied
      if (cancel.load()) return stop(CopyStatus::kCancelled);  // interrupted: rolled back
      return stop(CopyStatus::kFailed);
    }
    if (progress) progress(last_key_ - begin, last - begin);
    // A cancel that came as the page started missed its statement: it ends here.
    if (cancel.load()) return stop(CopyStatus::kCancelled);
  }
  return CopyStatus::kCopied;
}

}  // namespace qn
