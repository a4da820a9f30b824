// RowGroup: rows the writer has numbered but not yet inserted. Once kRowsPerInsert of them
// are kept they go into the store file by one multi-row insert, which costs SQLite less per
// row than a statement each; fewer (a batch's last rows) go one statement each.
//
// Invariants:
//   (1) A row's text and payload are copied in: the caller's buffers are free again at once.
//   (2) Rows keep the order they were added in, and their IndexIds follow each other.
//   (3) What BindRow binds stays valid until Clear or the next Add.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/store/log_row_info.h"

namespace qn {

inline constexpr std::size_t kRowsPerInsert = 32;
inline constexpr std::size_t kRowColumns = 12;  // parameters per row

// The insert of `rows` rows into Tracelens, parameters numbered from 1 in column order.
std::string RowsInsertSql(std::size_t rows);

// Binds `bytes` at `param` without a copy (valid until the statement's reset); no bytes are
// bound as NULL, as a row without payload.
void BindPayload(CppSQLite3Statement& stmt, int param, std::span<const std::uint8_t> bytes);

// A row's ten integer columns, in the insert's order (IndexId to PCTime).
using RowIntegers = std::array<std::int64_t, kRowColumns - 2>;
RowIntegers IntegersOf(const LogRowInfo& row);

// Binds one row's twelve columns at parameters first_param + 1 .. first_param + 12; text and
// payload are bound without a copy (valid until the statement's reset), an empty payload as
// NULL.
void BindRowColumns(CppSQLite3Statement& stmt, int first_param, const RowIntegers& integers,
                    std::string_view text, std::span<const std::uint8_t> payload);

class RowGroup {
 public:
  // `row` numbered `index_id` (its own IndexId is not read).
  void Add(std::int64_t index_id, const LogRowInfo& row, std::span<const std::uint8_t> payload);
  // A miniLog row for a row of the group.
  void AddMini(std::int64_t index_id) { mini_rows_.push_back(index_id); }
  const std::vector<std::int64_t>& MiniRows() const { return mini_rows_; }
  std::size_t Size() const { return rows_.size(); }
  bool Empty() const { return rows_.empty(); }
  std::int64_t IndexIdAt(std::size_t i) const { return rows_[i].integers[0]; }
  // Binds row `i` as BindRowColumns does.
  void BindRow(std::size_t i, CppSQLite3Statement& stmt, int first_param) const;
  void Clear();

 private:
  struct Row {
    RowIntegers integers;
    std::size_t text_begin;
    std::size_t text_size;
    std::size_t payload_begin;
    std::size_t payload_size;
  };
  std::vector<Row> rows_;
  std::vector<std::uint8_t> bytes_;  // the rows' texts and payloads, back to back
  std::vector<std::int64_t> mini_rows_;
};

}  // namespace qn
