// RowPager: one table of the open store as numbered rows, read page by page.
//
// A list shows rows by position 0..RowCount()-1. The store numbers its rows 1, 2, 3 ... by the
// integer key (IndexId in Tracelens, Id in the mini and filter tables), so position p is key
// p + 1 and a page is one bound range query on the key:
//   SELECT ... FROM <table> WHERE <key> >= ?1 ORDER BY <key> LIMIT ?2
// which costs the same anywhere in a table of millions of rows. A table whose keys do not run
// 1..N (a damaged or foreign file) is read by a keyset walk instead (the first key of a page
// found from the nearest page start already known), so no row is lost or shown twice. Opening
// never counts: the count is the last key, and a page whose keys do not run on from its first
// switches the pager to the walk (HasGaps(), TakeGapNotice()); such a table, and one whose first
// key is not 1, is then counted by CountListRows on a worker (CountPending(), SetCounted()).
//
// Only a few pages are kept (least recently used dropped first): memory does not grow with the
// table. A page read while it was the table's last one is dropped when the count grows, so a
// live tail is reread.
//
// Thread use: one thread (the list's) calls the pager; each read holds the connection's lock.
// The page statement is prepared once per Open and kept between reads, reset after each, so
// it holds no read transaction and no lock between pages. A store the engine closes under the
// pager leaves the statement reading the closed file (SQLite keeps that connection until its
// last statement goes). When the engine switches the connection to another file (a capture's
// next file, numbered from 1 again), a page read across the switch is no sign of skipping
// keys; the next poll opens the pager again on the new file (TakeFileSwitched()).
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/store/log_row_info.h"

namespace qn {

// The mini mode's main table: the rows miniLog names, copied from Tracelens.
inline constexpr char kMiniTableName[] = "miniLogFld";

// The table a list reads. Tracelens is keyed by IndexId; the mini and filter tables by Id with
// the row's IndexId in a column of its own (kept in ListRow::Id below).
struct ListTable {
  std::string name = "Tracelens";
  std::string key = "IndexId";

  static ListTable Main() { return {}; }
  static ListTable Mini() { return ById(kMiniTableName); }
  static ListTable ById(std::string table) { return {std::move(table), "Id"}; }
  bool IdMode() const { return key != "IndexId"; }
  // The Index column shows the list's own key in mini mode, the stored IndexId elsewhere.
  bool ShowsKeyAsIndex() const { return name == kMiniTableName; }
};

// A cached row: the stored row plus its key in the list's table (== IndexId in the main table).
struct ListRow {
  std::int64_t Key = 0;
  LogRowInfo Row;
};

// The first `size` payload bytes of the Tracelens row `index_id` into `out` (the caller's own
// buffer; fewer when the payload is shorter). False when the row or its payload cannot be read.
bool ReadPayloadHead(CppSQLite3DB& db, std::int64_t index_id, std::size_t size,
                     std::vector<std::uint8_t>& out);

// The page of the next `rows` rows of `table` from the key `from` on (towards smaller keys when
// `descending`), for loops that walk a table page by page: *end gets the key of the page's last
// row, nullopt when no row is there. It reads the key's index only, so a page costs its rows
// whatever the gaps between keys. False when the read failed, with SQLite's reason in *error.
// The caller holds the lock.
bool ReadPageEnd(CppSQLite3DB& db, const ListTable& table, std::int64_t from, std::int64_t rows,
                 bool descending, std::optional<std::int64_t>* end, std::string* error);

// The rows of a table and its last key, as a count found them.
struct ListCount {
  std::int64_t rows = 0;
  std::optional<std::int64_t> last_key;  // none in an empty table
};

// Counts the rows of `table` by its key index, a chunk of rows per lock of the connection, for
// a worker: nullopt when cancelled or when the read failed (then with the reason in *error).
std::optional<ListCount> CountListRows(CppSQLite3DB& db, const ListTable& table,
                                      const std::atomic<bool>& cancel, std::string* error);

class RowPager {
 public:
  static constexpr int kDefaultPageRows = 64;
  static constexpr int kDefaultPages = 16;

  RowPager(CppSQLite3DB& db, ListTable table, int page_rows = kDefaultPageRows,
           int max_pages = kDefaultPages);
  ~RowPager();
  RowPager(const RowPager&) = delete;
  RowPager& operator=(const RowPager&) = delete;

  // Reads the key range (two index lookups, no count); false (with Error()) when the table
  // cannot be read.
  bool Open();
  // Rereads the row count; true when it changed. Rows are only appended while a list follows a
  // capture, so a grown count keeps the full pages and drops the tail page. A connection
  // switched to another file opens the pager again (true). Never waits for the store's lock:
  // while another thread holds it, nothing is read (false).
  bool PollRowCount();
  // Once, after a poll found the connection on another file: the rows are all new.
  bool TakeFileSwitched() { return std::exchange(file_switched_, false); }
  std::int64_t RowCount() const { return count_; }
  // True when the keys are known not to run 1..N: paging is then a keyset walk.
  bool HasGaps() const { return gaps_; }
  // True while a walked table waits for its count (RowCount() is then the span of its keys).
  bool CountPending() const { return count_pending_; }
  // The count a worker found (CountListRows); later polls add the rows after its last key.
  void SetCounted(const ListCount& counted);
  // Once, after a page read found the keys skipping: the line that tells the user; else "".
  std::string TakeGapNotice() { return std::exchange(gap_notice_, {}); }
  const std::string& GapNotice() const { return gap_notice_; }
  const std::string& Error() const { return error_; }
  const ListTable& Table() const { return table_; }
  CppSQLite3DB& Db() const { return db_; }

  // The row at `position` (0-based), reading its page on a miss; null outside the table or
  // when the read failed (Error() then says why until the next read succeeds).
  const ListRow* RowAt(std::int64_t position);
  // Position of the row with `key` in the list's numbering; nullopt when there is none.
  std::optional<std::int64_t> PositionOfKey(std::int64_t key);
  // Forgets every cached page (a new store, a cleared table).
  void Clear();

  int PageRows() const { return page_rows_; }
  std::size_t CachedPages() const { return lru_.size(); }
  // Page reads done so far (for tests and the benchmark: a cache hit reads nothing).
  std::uint64_t PageReads() const { return page_reads_; }

 private:
  struct Page {
    std::vector<ListRow> rows;
    bool was_tail = false;
  };
  using Lru = std::list<std::int64_t>;

  bool ReadCount();
  bool FileSwitched() const { return db_.FileSerial() != file_serial_; }
  const Page* PageOf(std::int64_t page_no);
  std::optional<std::int64_t> FirstKeyOfPage(std::int64_t page_no);
  bool ReadPage(std::int64_t first_key, std::int64_t page_no, Page& page);
  bool KeysRunOn(const Page& page, std::int64_t first_key, std::int64_t page_no) const;
  void SwitchToWalk();
  void Store(std::int64_t page_no, Page page);
  void DropTailPages();
  std::string SelectSql() const;
  CppSQLite3Statement* PageStatement();

  CppSQLite3DB& db_;
  ListTable table_;
  int page_rows_;
  std::size_t max_pages_;
  std::int64_t count_ = 0;
  std::uint64_t file_serial_ = 0;  // the connection's file when the pager was opened
  bool file_switched_ = false;
  bool gaps_ = false;
  bool count_pending_ = false;
  std::optional<std::int64_t> counted_key_;  // the last key the count of a walked table took in
  std::string gap_notice_;
  std::string error_;
  std::map<std::int64_t, std::pair<Page, Lru::iterator>> pages_;
  Lru lru_;  // most recent first
  // Keyset walk: first key of each page seen so far (only used when the keys have gaps).
  std::map<std::int64_t, std::int64_t> page_first_keys_;
  std::optional<std::int64_t> past_end_page_;  // the walk found no row from this page on
  std::uint64_t page_reads_ = 0;
  CppSQLite3Statement select_;  // the page query, prepared by the first read after Open
};

}  // namespace qn

namespace qn {

// The columns a list row is read from, after its key (column 0), and the row they give: for
// other readers of list tables (the exports).
std::string ListRowColumns();
LogRowInfo ListRowOf(const CppSQLite3Query& query);

}  // namespace qn
