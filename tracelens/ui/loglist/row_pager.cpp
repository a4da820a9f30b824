#include "tracelens/ui/loglist/row_pager.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace qn {

namespace {

// Columns after the key, in the order ReadPage takes them; Content read up to a record's size.
constexpr const char* kRowColumns =
    "IndexId, TRaceId, ClassId, SqeNum, TimeInfo, LogLev, SrcId, DstId, PCDate, PCTime, "
    "substr(Content, 1, 4111)";
static_assert(kMaxReadTextChars == 4111);

LogRowInfo RowOf(const CppSQLite3Query& q) {
  LogRowInfo row;
  row.IndexId = q.GetFieldInt64(1);
  row.RecordClass = static_cast<int>(q.GetFieldInt64(2));
  row.TraceId = static_cast<int>(q.GetFieldInt64(3));
  row.SqeNum = static_cast<int>(q.GetFieldInt64(4));
  row.TimeInfo = static_cast<std::uint32_t>(q.GetFieldInt64(5));
  row.LogLev = static_cast<int>(q.GetFieldInt64(6));
  row.SrcId = static_cast<int>(q.GetFieldInt64(7));
  row.DstId = static_cast<int>(q.GetFieldInt64(8));
  row.PCDate = static_cast<std::uint32_t>(q.GetFieldInt64(9));
  row.PCTime = static_cast<std::uint32_t>(q.GetFieldInt64(10));
  row.Content = q.GetFieldText(11);
  return row;
}

// The rows of `table` after the key `after` (all without one), `limit` of them at most when it
// is not 0, read by the key index. The caller holds the lock.
std::optional<ListCount> CountRowsAfter(CppSQLite3DB& db, const ListTable& table,
                                        std::optional<std::int64_t> after, std::int64_t limit,
                                        std::string* error) {
  const std::string key = QuoteIdentifier(table.key);
  CppSQLite3Statement stmt = db.Compile(
      "SELECT COUNT(*), MAX(k) FROM (SELECT " + key + " AS k FROM " + QuoteIdentifier(table.name) +
      (after ? " WHERE " + key + " > ?1" : std::string()) + " ORDER BY " + key +
      (limit > 0 ? " LIMIT ?2)" : ")"));
  bool bound = stmt.IsValid();
  if (bound && after) bound = stmt.BindInt(1, *after);
  if (bound && limit > 0) bound = stmt.BindInt(2, limit);
  if (!bound) {
    *error = "cannot count the rows of " + table.name + ": " + db.LastError().ErrorMessage();
    return std::nullopt;
  }
  CppSQLite3Query q = stmt.ExecQuery();
  if (q.IsEof()) {
    *error = "cannot count the rows of " + table.name + ": " + q.Error().ErrorMessage();
    return std::nullopt;
  }
  ListCount counted{q.GetFieldInt64(0), std::nullopt};
  if (!q.IsFieldNull(1)) counted.last_key = q.GetFieldInt64(1);
  return counted;
}

}  // namespace

RowPager::RowPager(CppSQLite3DB& db, ListTable table, int page_rows, int max_pages)
    : db_(db),
      table_(std::move(table)),
      page_rows_(std::max(1, page_rows)),
      max_pages_(static_cast<std::size_t>(std::max(1, max_pages))) {}

std::string RowPager::SelectSql() const {
  const std::string key = QuoteIdentifier(table_.key);
  return "SELECT " + key + ", " + kRowColumns + " FROM " + QuoteIdentifier(table_.name) +
         " WHERE " + key + " >= ?1 ORDER BY " + key + " LIMIT ?2";
}

RowPager::~RowPager() {
  DbLock lock(db_);  // the page statement is finalized under the lock, as it is used
  select_ = {};
}

bool RowPager::Open() {
  Clear();
  error_.clear();
  gaps_ = false;
  count_pending_ = false;
  counted_key_.reset();
  gap_notice_.clear();
  count_ = 0;
  DbLock lock(db_);
  select_ = {};
  file_serial_ = db_.FileSerial();
  if (!db_.Compile(SelectSql()).IsValid()) {
    error_ = "cannot read table " + table_.name + ": " + db_.LastError().ErrorMessage();
    return false;
  }
  // The store numbers its rows 1..N, so the last key is the count: two index lookups, where
  // COUNT(*) would read the whole table. A table whose first key is not 1 (a file another
  // program wrote) is walked by key and counted on a worker (CountListRows); until then its
  // count is the span of its keys. Gaps further in show on the first page that holds one.
  const std::string key = QuoteIdentifier(table_.key);
  const std::string table = QuoteIdentifier(table_.name);
  // Two queries: MIN and MAX alone are one index lookup each, together they scan.
  CppSQLite3Query min = db_.ExecQuery("SELECT MIN(" + key + ") FROM " + table);
  CppSQLite3Query max = db_.ExecQuery("SELECT MAX(" + key + ") FROM " + table);
  if (min.IsEof() || max.IsEof()) {
    error_ = "cannot count the rows of " + table_.name + ": " + db_.LastError().ErrorMessage();
    return false;
  }
  if (max.IsFieldNull(0)) return true;  // an empty table
  const std::int64_t first = min.GetFieldInt64(0);
  const auto span = static_cast<__int128>(max.GetFieldInt64(0)) - first + 1;
  count_ = static_cast<std::int64_t>(
      std::min<__int128>(span, std::numeric_limits<std::int64_t>::max()));
  if (first != 1) {
    gaps_ = true;
    count_pending_ = true;
  }
  return true;
}

bool RowPager::ReadCount() {
  if (gaps_) {
    if (count_pending_) return true;  // the worker's count comes first
    // The rows after the last one counted: an index range of the new rows only.
    const std::optional<ListCount> more = CountRowsAfter(db_, table_, counted_key_, 0, &error_);
    if (!more) return false;
    count_ += more->rows;
    if (more->last_key) counted_key_ = more->last_key;
    return true;
  }
  // Without gaps the last key is the count: one index lookup.
  CppSQLite3Query q = db_.ExecQuery("SELECT COALESCE(MAX(" + QuoteIdentifier(table_.key) +
                                    "), 0) FROM " + QuoteIdentifier(table_.name));
  if (q.IsEof()) {
    error_ = "cannot count the rows of " + table_.name + ": " + db_.LastError().ErrorMessage();
    return false;
  }
  count_ = q.GetFieldInt64(0);
  return true;
}

void RowPager::SetCounted(const ListCount& counted) {
  count_pending_ = false;
  count_ = counted.rows;
  counted_key_ = counted.last_key;
  Clear();  // rows past the count are gone
}

bool RowPager::PollRowCount() {
  const std::int64_t before = count_;
  {
    // Called by the window's poll: a worker holding the store (a filter's page, a find, an
    // export, the writer's commit) makes this poll a no-op instead of a wait.
    TryDbLock lock(db_);
    if (!lock.Held() || !db_.IsOpen()) return false;
    if (FileSwitched()) {
      Open();
      file_switched_ = true;
      return true;
    }
    if (!ReadCount()) return false;
  }
  if (count_ == before) return false;
  if (count_ < before) {
    Clear();  // the table was emptied or replaced: nothing cached still holds
  } else {
    DropTailPages();
  }
  return true;
}

void RowPager::DropTailPages() {
  past_end_page_.reset();
  for (auto it = pages_.begin(); it != pages_.end();) {
    if (it->second.first.was_tail) {
      lru_.erase(it->second.second);
      it = pages_.erase(it);
    } else {
      ++it;
    }
  }
}

void RowPager::Clear() {
  pages_.clear();
  lru_.clear();
  page_first_keys_.clear();
  past_end_page_.reset();
}

const ListRow* RowPager::RowAt(std::int64_t position) {
  if (position < 0 || position >= count_) return nullptr;
  const Page* page = PageOf(position / page_rows_);
  if (!page) return nullptr;
  const std::size_t offset = static_cast<std::size_t>(position % page_rows_);
  return offset < page->rows.size() ? &page->rows[offset] : nullptr;
}

const RowPager::Page* RowPager::PageOf(std::int64_t page_no) {
  if (auto it = pages_.find(page_no); it != pages_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second.second);
    return &it->second.first;
  }
  error_.clear();
  const std::optional<std::int64_t> first_key = FirstKeyOfPage(page_no);
  if (!first_key) return nullptr;
  Page page;
  const bool walked = gaps_;
  if (!ReadPage(*first_key, page_no, page)) return nullptr;
  if (gaps_ && !walked) {
    Clear();  // the page was read where the dense numbering put it: read it by the walk
    return PageOf(page_no);
  }
  Store(page_no, std::move(page));
  return &pages_.at(page_no).first;
}

std::optional<std::int64_t> RowPager::FirstKeyOfPage(std::int64_t page_no) {
  if (!gaps_) return page_no * page_rows_ + 1;
  if (auto it = page_first_keys_.find(page_no); it != page_first_keys_.end()) return it->second;
  if (past_end_page_ && page_no >= *past_end_page_) return std::nullopt;
  // Walk from the nearest known page start below (or the table's start): skip the rows between
  // by their keys only, which reads the key index and no row.
  std::int64_t from_key = 0;
  std::int64_t skip = page_no * page_rows_;
  if (auto it = page_first_keys_.lower_bound(page_no); it != page_first_keys_.begin()) {
    --it;
    from_key = it->second;
    skip = (page_no - it->first) * page_rows_;
  }
  const std::string key = QuoteIdentifier(table_.key);
  DbLock lock(db_);
  CppSQLite3Statement walk =
      db_.Compile("SELECT " + key + " FROM " + QuoteIdentifier(table_.name) + " WHERE " + key +
                  " >= ?1 ORDER BY " + key + " LIMIT 1 OFFSET ?2");
  if (!walk.IsValid() || !walk.BindInt(1, from_key) || !walk.BindInt(2, skip)) {
    error_ = "cannot walk the keys of " + table_.name + ": " + db_.LastError().ErrorMessage();
    return std::nullopt;
  }
  CppSQLite3Query q = walk.ExecQuery();
  if (q.IsEof()) {
    // Past the table's end (its count may still be the span of its keys): not walked again.
    past_end_page_ = std::min(past_end_page_.value_or(page_no), page_no);
    return std::nullopt;
  }
  const std::int64_t first = q.GetFieldInt64(0);
  page_first_keys_[page_no] = first;
  return first;
}

CppSQLite3Statement* RowPager::PageStatement() {
  if (!select_.IsValid()) select_ = db_.Compile(SelectSql());
  return select_.IsValid() ? &select_ : nullptr;
}

bool RowPager::ReadPage(std::int64_t first_key, std::int64_t page_no, Page& page) {
  DbLock lock(db_);
  CppSQLite3Statement* select = PageStatement();
  if (!select || !select->BindInt(1, first_key) || !select->BindInt(2, page_rows_)) {
    error_ = "cannot read rows of " + table_.name + ": " + db_.LastError().ErrorMessage();
    select_ = {};
    return false;
  }
  ++page_reads_;
  page.rows.reserve(static_cast<std::size_t>(page_rows_));
  // The borrowed query resets the statement when it ends, so nothing stays open.
  CppSQLite3Query q = select->ExecQuery();
  for (; !q.IsEof(); q.NextRow()) page.rows.push_back({q.GetFieldInt64(0), RowOf(q)});
  if (q.Failed()) {
    // A damaged page of the file: its rows are not shown blank, the list is told why.
    error_ = "cannot read rows of " + table_.name + ": " + q.Error().ErrorMessage();
    return false;
  }
  page.was_tail = (page_no + 1) * page_rows_ >= count_;
  // Rows of another file than the one counted tell nothing about this table's keys.
  if (!gaps_ && !FileSwitched() && !KeysRunOn(page, first_key, page_no)) SwitchToWalk();
  return true;
}

// Without gaps a page holds the keys first_key, first_key + 1 ... and is full unless it is
// the table's last (which may hold rows appended since the count was read).
bool RowPager::KeysRunOn(const Page& page, std::int64_t first_key, std::int64_t page_no) const {
  const std::int64_t expected = std::min<std::int64_t>(page_rows_, count_ - page_no * page_rows_);
  if (static_cast<std::int64_t>(page.rows.size()) < expected) return false;
  for (std::size_t i = 0; i < page.rows.size(); ++i) {
    if (page.rows[i].Key != first_key + static_cast<std::int64_t>(i)) return false;
  }
  return true;
}

void RowPager::SwitchToWalk() {
  gaps_ = true;
  count_pending_ = true;
  gap_notice_ = "the row numbers of " + table_.name +
                " skip values: the list reads its rows in key order and counts them again";
}

void RowPager::Store(std::int64_t page_no, Page page) {
  while (pages_.size() >= max_pages_) {
    pages_.erase(lru_.back());
    lru_.pop_back();
  }
  lru_.push_front(page_no);
  pages_.emplace(page_no, std::make_pair(std::move(page), lru_.begin()));
}

bool ReadPayloadHead(CppSQLite3DB& db, std::int64_t index_id, std::size_t size,
                     std::vector<std::uint8_t>& out) {
  out.assign(size, 0);
  DbLock lock(db);
  // Payloads live in the main table only: filter and mini tables find them by IndexId.
  CppSQLite3Statement stmt =
      db.Compile("SELECT substr(Payload, 1, ?2) FROM Tracelens WHERE IndexId = ?1");
  if (!stmt.IsValid() || !stmt.BindInt(1, index_id) ||
      !stmt.BindInt(2, static_cast<std::int64_t>(size))) {
    return false;
  }
  CppSQLite3Query q = stmt.ExecQuery();
  std::size_t length = 0;
  if (q.IsEof() || !q.GetFieldBlob(0, out.data(), out.size(), &length)) return false;
  out.resize(length);
  return true;
}

bool ReadPageEnd(CppSQLite3DB& db, const ListTable& table, std::int64_t from, std::int64_t rows,
                 bool descending, std::optional<std::int64_t>* end, std::string* error) {
  const std::string key = QuoteIdentifier(table.key);
  CppSQLite3Statement stmt = db.Compile(
      std::string(descending ? "SELECT MIN(k)" : "SELECT MAX(k)") + " FROM (SELECT " + key +
      " AS k FROM " + QuoteIdentifier(table.name) + " WHERE " + key +
      (descending ? " <= ?1 ORDER BY " + key + " DESC" : " >= ?1 ORDER BY " + key) + " LIMIT ?2)");
  if (!stmt.IsValid() || !stmt.BindInt(1, from) || !stmt.BindInt(2, rows)) {
    *error = stmt.IsValid() ? stmt.LastError().ErrorMessage() : db.LastError().ErrorMessage();
    return false;
  }
  CppSQLite3Query q = stmt.ExecQuery();
  if (q.Failed()) {
    *error = q.Error().ErrorMessage();
    return false;
  }
  *end = q.IsFieldNull(0) ? std::nullopt : std::optional<std::int64_t>(q.GetFieldInt64(0));
  return true;
}

std::optional<ListCount> CountListRows(CppSQLite3DB& db, const ListTable& table,
                                      const std::atomic<bool>& cancel, std::string* error) {
  // Chunks of rows by the key index, the lock taken per chunk: the list's own page reads wait
  // for one chunk at most.
  constexpr std::int64_t kChunkRows = 1 << 20;
  ListCount counted;
  while (!cancel.load()) {
    DbLock lock(db);
    const std::optional<ListCount> chunk =
        CountRowsAfter(db, table, counted.last_key, kChunkRows, error);
    if (!chunk) return std::nullopt;
    counted.rows += chunk->rows;
    if (chunk->last_key) counted.last_key = chunk->last_key;
    if (chunk->rows < kChunkRows) return counted;
  }
  return std::nullopt;
}

std::optional<std::int64_t> RowPager::PositionOfKey(std::int64_t key) {
  if (key < 1) return std::nullopt;
  if (!gaps_) {
    if (key > count_) return std::nullopt;
    return key - 1;
  }
  const std::string k = QuoteIdentifier(table_.key);
  const std::string t = QuoteIdentifier(table_.name);
  DbLock lock(db_);
  CppSQLite3Statement stmt =
      db_.Compile("SELECT (SELECT COUNT(*) FROM " + t + " WHERE " + k +
                  " < ?1), EXISTS(SELECT 1 FROM " + t + " WHERE " + k + " = ?1)");
  if (!stmt.IsValid() || !stmt.BindInt(1, key)) return std::nullopt;
  CppSQLite3Query q = stmt.ExecQuery();
  if (q.IsEof() || q.GetFieldInt64(1) == 0) return std::nullopt;
  return q.GetFieldInt64(0);
}

}  // namespace qn

namespace qn {

std::string ListRowColumns() { return kRowColumns; }

LogRowInfo ListRowOf(const CppSQLite3Query& query) { return RowOf(query); }

}  // namespace qn
