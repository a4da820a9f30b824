/*
 * Keeps numbered rows in memory and binds them to single-row or multi-row inserts. Add copies text
 * and payload into one shared byte buffer and notes offsets; BindRow turns these into views and
 * binds them without a copy, so a statement must be done with them before the group changes.
 */
#include "tracelens/capture/store/row_group.h"

#include "tracelens/capture/store/store_schema.h"

namespace qn {
namespace {

using Lifetime = CppSQLite3Statement::Lifetime;

}  // namespace

std::string RowsInsertSql(std::size_t rows) {
  // The single-row insert's column list, then one numbered tuple per row.
  const std::string_view one = schema::kInsertRow;
  // The 6 keeps "values" but drops its parenthesis, since the loop opens one per row.
  std::string sql(one.substr(0, one.find("values(") + 6));
  for (std::size_t r = 0; r < rows; ++r) {
    sql += r == 0 ? "(" : ", (";
    for (std::size_t c = 1; c <= kRowColumns; ++c) {
      // Numbering runs on across rows: row 1 starts at 1 * 12 + 1 = ?13 and ends at ?24.
      sql += (c == 1 ? "?" : ", ?") + std::to_string(r * kRowColumns + c);
    }
    sql += ")";
  }
  return sql + ";";
}

void BindPayload(CppSQLite3Statement& stmt, int param, std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) {
    stmt.BindNull(param);
  } else {
    stmt.BindBlob(param, bytes, Lifetime::kUntilReset);
  }
}

RowIntegers IntegersOf(const LogRowInfo& row) {
  return {row.IndexId, row.RecordClass, row.TraceId, row.SqeNum, row.TimeInfo,
          row.LogLev,  row.SrcId,       row.DstId,   row.PCDate, row.PCTime};
}

void BindRowColumns(CppSQLite3Statement& stmt, int first_param, const RowIntegers& integers,
                    std::string_view text, std::span<const std::uint8_t> payload) {
  // Incremented before each bind: first_param 12 puts the integers at 13 to 22, text at 23 and
  // payload at 24.
  int param = first_param;
  for (const std::int64_t value : integers) stmt.BindInt(++param, value);
  stmt.BindText(++param, text, Lifetime::kUntilReset);
  BindPayload(stmt, ++param, payload);
}

void RowGroup::Add(std::int64_t index_id, const LogRowInfo& row,
                   std::span<const std::uint8_t> payload) {
  // Offsets are kept, not pointers, because the buffer may move as it grows.
  const std::size_t text_begin = bytes_.size();
  bytes_.insert(bytes_.end(), row.Content.begin(), row.Content.end());
  const std::size_t payload_begin = bytes_.size();
  bytes_.insert(bytes_.end(), payload.begin(), payload.end());
  Row& kept =
      rows_.emplace_back(Row{IntegersOf(row), text_begin, row.Content.size(), payload_begin,
                             payload.size()});
  kept.integers[0] = index_id;
}

void RowGroup::BindRow(std::size_t i, CppSQLite3Statement& stmt, int first_param) const {
  const Row& row = rows_[i];
  const char* text = reinterpret_cast<const char*>(bytes_.data() + row.text_begin);
  BindRowColumns(stmt, first_param, row.integers, {text, row.text_size},
                 {bytes_.data() + row.payload_begin, row.payload_size});
}

void RowGroup::Clear() {
  rows_.clear();
  bytes_.clear();
  mini_rows_.clear();
}

}  // namespace qn
