// Find and filter over a list's table, in SQL with bound values only.
//
// Find: the next (or previous) key whose Content contains one of the words, ASCII case ignored.
// A word is matched as plain text: its own '%', '_' and '\' are escaped in the LIKE pattern.
// One query per direction, plus one for the wrap-around.
//
// Filter: a FilterSpec (words and lists of integers per column) becomes a WHERE clause with
// placeholders; FilterCopier copies the matching rows of a source table into a TEMPORARY table
// "FilterTable<n>" (n from a process-wide counter) in chunks of source keys, so a copy can be
// cancelled between chunks and a later call copies only the rows the source gained since.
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

// The key after (down) or before (up) `from_key` in `table` whose Content holds one of `words`;
// with `wrap`, the search goes on from the other end up to `from_key`. nullopt when nothing
// matches or there are no words.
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

enum class CopyStatus { kCopied, kCancelled, kFailed };

class FilterCopier {
 public:
  static constexpr std::int64_t kChunkKeys = 50001;

  // Copies the rows of `source` that match `spec` into a new "FilterTable<n>".
  FilterCopier(CppSQLite3DB& db, ListTable source, FilterSpec spec);
  // Copies the Tracelens rows that miniLog names, in miniLog's order, into miniLogFld.
  static std::unique_ptr<FilterCopier> MiniTable(CppSQLite3DB& db);

  const std::string& TableName() const { return table_; }
  ListTable Table() const { return ListTable::ById(table_); }
  std::int64_t NextSourceKey() const { return next_key_; }
  const std::string& Error() const { return error_; }

  // Copies the source rows from NextSourceKey() to the source's current last key. The first
  // call creates the table; a first copy that is cancelled or fails drops it again (no half
  // table is left). A later failing chunk stops there: NextSourceKey() stays at its start.
  // `progress(done_keys, total_keys)` is called after each chunk; `cancel` is read before each.
  CopyStatus Copy(const std::atomic<bool>& cancel,
                  const std::function<void(std::int64_t, std::int64_t)>& progress = {});
  // From another thread, after setting Copy's `cancel`: stops the chunk statement running now
  // (it rolls back), so a cancel never waits for a long chunk. Does nothing between chunks.
  void Interrupt();
  // True while a chunk statement runs.
  bool InChunk() const;

 private:
  // `select` reads the rows of source keys ?1..?2 with the copied columns in order; `where`
  // binds from ?3 on.
  FilterCopier(CppSQLite3DB& db, ListTable source, std::string select, FilterSql where,
               std::string table);
  bool CreateTable();
  void DropTable();
  int RunChunk(CppSQLite3Statement& insert);

  CppSQLite3DB& db_;
  ListTable source_;
  std::string select_;
  FilterSql where_;
  std::string table_;
  bool created_ = false;
  std::int64_t next_key_ = 1;
  mutable std::mutex chunk_mutex_;  // guards in_chunk_; held by Interrupt while it interrupts
  bool in_chunk_ = false;
  std::string error_;
};

}  // namespace qn
