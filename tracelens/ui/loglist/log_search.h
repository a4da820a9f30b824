// Find and filter over a list's table, in SQL with bound values only.
//
// Find: the next (or previous) key whose Content contains one of the words, ASCII case ignored.
// A word is matched as plain text: its own '%', '_' and '\' are escaped in the LIKE pattern.
// The table is searched page by page in the direction of the search (the wrap-around goes on
// from the other end up to the start row), each row read once, the store's lock held for one
// page only; a search can be cancelled between pages and interrupted inside one.
//
// Filter: a FilterSpec (words and lists of integers per column) becomes a WHERE clause with
// placeholders; FilterCopier copies the matching rows of a source table into a TEMPORARY table
// "FilterTable<n>" (n from a process-wide counter) page by page: the next kPageRows source rows
// after the last key copied, found on the key's index, so the cost follows the rows and not the
// range of the keys. The store's lock is held for one page and released between pages; a copy
// can be cancelled between pages (or interrupted inside one), and a later call copies only the
// rows the source gained since.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/ui/loglist/row_pager.h"

namespace qn {

inline constexpr int kMaxFindWords = 5;

// `word` as a LIKE pattern "%word%" with '\' as the escape character.
std::string ContainsPattern(std::string_view word);

enum class FindDirection { kDown, kUp };

enum class CopyStatus { kCopied, kCancelled, kFailed };

// Lets another thread stop the statement a worker runs under the store's lock, and only that
// one: Interrupt() reaches SQLite only while Run's statement runs.
class InterruptGate {
 public:
  explicit InterruptGate(CppSQLite3DB& db) : db_(db) {}
  // Runs `statement` (which steps one statement) with the gate open.
  template <typename Statement>
  auto Run(Statement statement) {
    Open(true);
    auto result = statement();
    Open(false);
    return result;
  }
  void Interrupt();
  // True while a statement runs.
  bool Running() const;

 private:
  void Open(bool running);

  CppSQLite3DB& db_;
  mutable std::mutex mutex_;  // guards running_; held by Interrupt while it interrupts
  bool running_ = false;
};

// The end of a search: the key found (nullopt: none), or why there is no answer.
struct FindResult {
  CopyStatus status = CopyStatus::kCopied;  // kCopied: the search ran to its end
  std::optional<std::int64_t> key;
  std::string error;
};

// A search for the key after (down) or before (up) `from_key` in `table` whose Content holds
// one of `words`; with `wrap`, it goes on from the other end up to `from_key` (so the row at
// `from_key` itself can be the answer). No words find nothing.
class KeyFinder {
 public:
  static constexpr std::int64_t kPageRows = 10000;

  KeyFinder(CppSQLite3DB& db, ListTable table, std::vector<std::string> words,
            std::int64_t from_key, FindDirection direction, bool wrap);

  // `progress(percent)` after each page; `cancel` read before each.
  FindResult Run(const std::atomic<bool>& cancel, const std::function<void(int)>& progress = {});
  // From another thread, after setting Run's `cancel`: stops the page being searched now.
  void Interrupt() { gate_.Interrupt(); }
  bool InPage() const { return gate_.Running(); }

 private:
  struct Range {
    std::int64_t low, high;  // inclusive
    bool descending;
  };
  // The first match in `range`, page by page; advances `searched` by the keys it covered.
  FindResult Search(const Range& range, const std::atomic<bool>& cancel,
                    const std::function<void(int)>& progress);
  bool SearchPage(std::int64_t from, std::int64_t to, bool descending, FindResult& result);

  CppSQLite3DB& db_;
  ListTable table_;
  std::vector<std::string> words_;
  std::int64_t from_key_;
  FindDirection direction_;
  bool wrap_;
  InterruptGate gate_;
  __int128 searched_ = 0;  // keys covered so far, of total_
  __int128 total_ = 1;
};

// KeyFinder run to its end on this thread: the key found, nullopt when nothing matches, there
// are no words or the search failed.
std::optional<std::int64_t> FindKey(CppSQLite3DB& db, const ListTable& table,
                                    const std::vector<std::string>& words, std::int64_t from_key,
                                    FindDirection direction, bool wrap);

// What a filter keeps: a row matches when every non-empty list matches (AND); `words` match
// when Content contains any of them; `layer_modules` when SrcId or DstId is one of them.
struct FilterSpec {
  std::vector<std::string> words;
  std::vector<int> record_classes;  // TRaceId
  std::vector<int> trace_ids;       // ClassId
  std::vector<int> levels;          // LogLev
  std::vector<int> sources;         // SrcId
  std::vector<int> destinations;    // DstId
  std::vector<int> layer_modules;   // SrcId or DstId

  bool Empty() const;
};

// The WHERE condition of `spec` with "?" placeholders from ?<first> on, and the bound values in
// their order (texts for words, integers otherwise). An empty spec gives "1".
struct FilterSql {
  std::string condition;
  std::vector<std::string> texts;  // bound first, in order
  std::vector<std::int64_t> ints;  // bound after the texts
  int ParameterCount() const { return static_cast<int>(texts.size() + ints.size()); }
};
FilterSql BuildFilterSql(const FilterSpec& spec, int first);

// The Id of the row with `index_id` in an Id-keyed table (mini or filter), and back; nullopt
// when the table has no such row. On the main table both give their argument (IndexId is its
// key) when the row exists.
std::optional<std::int64_t> IdOfIndex(CppSQLite3DB& db, const ListTable& table,
                                      std::int64_t index_id);
std::optional<std::int64_t> IndexOfId(CppSQLite3DB& db, const ListTable& table, std::int64_t id);

// A fresh name "FilterTable<n>"; n counts up for the process, so two filters never share one.
std::string NextFilterTableName();

class FilterCopier {
 public:
  static constexpr std::int64_t kPageRows = 10000;

  // Copies the rows of `source` that match `spec` into a new "FilterTable<n>".
  FilterCopier(CppSQLite3DB& db, ListTable source, FilterSpec spec);
  // Copies the Tracelens rows that miniLog names, in miniLog's order, into miniLogFld.
  static std::unique_ptr<FilterCopier> MiniTable(CppSQLite3DB& db);

  const std::string& TableName() const { return table_; }
  ListTable Table() const { return ListTable::ById(table_); }
  // The last source key copied (0 before the first copy).
  std::int64_t LastSourceKey() const { return last_key_; }
  const std::string& Error() const { return error_; }

  // Copies the source rows after LastSourceKey() up to the source's last key now. The first
  // call creates the table; a first copy that is cancelled or fails drops it again (no half
  // table is left). A later failing page stops there: LastSourceKey() stays before it.
  // `progress(done, total)` (in source keys) is called after each page; `cancel` is read
  // before each.
  CopyStatus Copy(const std::atomic<bool>& cancel,
                  const std::function<void(std::int64_t, std::int64_t)>& progress = {});
  // From another thread, after setting Copy's `cancel`: stops the page statement running now
  // (it rolls back), so a cancel never waits for a long page. Does nothing between pages.
  void Interrupt() { gate_.Interrupt(); }
  // True while a page statement runs.
  bool InChunk() const { return gate_.Running(); }

 private:
  // `select` reads the rows of source keys ?1..?2 with the copied columns in order; `where`
  // binds from ?3 on.
  FilterCopier(CppSQLite3DB& db, ListTable source, std::string select, FilterSql where,
               std::string table);
  bool CreateTable();
  void DropTable();
  // Copies the page after last_key_, up to `last`; false when there was none or it failed
  // (error_ set then).
  bool CopyPage(const std::string& sql, std::int64_t last, bool* failed);

  CppSQLite3DB& db_;
  ListTable source_;
  std::string select_;
  FilterSql where_;
  std::string table_;
  bool created_ = false;
  std::int64_t last_key_ = 0;
  InterruptGate gate_;
  std::string error_;
};

}  // namespace qn
