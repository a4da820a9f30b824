/*
 * Reads the records of one class that a log list's table refers to, searches them, and cuts single
 * member values out of their payloads. LoadMessageRows checks the table name, holds the store's
 * lock for the whole query and turns each result into a MsgRow through ReadRow. MatchRows and
 * UserColumnText work on those rows alone and need no database. MatchRows answers with positions,
 * so its result fits only the vector it was given, in unchanged order.
 */
#include "tracelens/msgviews/message_rows.h"

#include <algorithm>
#include <cctype>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/pc_time.h"
#include "tracelens/ui/loglist/row_pager.h"

namespace qn {

namespace {

constexpr std::string_view kMainTable = "Tracelens";
constexpr std::string_view kFilterTablePrefix = "FilterTable";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 may be as plain char.
std::string Lower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view Trim(std::string_view text) {
  const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// The first byte is the lowest: 34 12 (hex) gives 0x1234. `length` must not exceed 4, as a shift
// by 32 or more is undefined.
std::uint32_t ReadUnsigned(const std::uint8_t* bytes, int length) {
  std::uint32_t value = 0;
  for (int i = 0; i < length; ++i) value |= std::uint32_t{bytes[i]} << (8 * i);
  return value;
}

MsgRow ReadRow(const CppSQLite3Query& query) {
  MsgRow row;
  row.strIndexId = query.GetFieldTextByName("IndexId");
  // Fields 1 and 2 are read by position, so PCDate and PCTime must stay second and third in the
  // select list of LoadMessageRows.
  row.strTime = FormatPcTime(static_cast<std::uint32_t>(query.GetFieldInt64(1)),
                             static_cast<std::uint32_t>(query.GetFieldInt64(2)));
  row.strContent = query.GetFieldTextByName("Content");
  row.payload.resize(kMsgPayloadCapacity);
  std::size_t length = 0;
  if (query.GetBlobByName("Payload", row.payload.data(), row.payload.size(), &length)) {
    row.payload.resize(length);
    return row;
  }
  // A longer blob than the window keeps: its first kMsgPayloadCapacity bytes (rule 3).
  std::vector<std::uint8_t> whole(length);
  if (length > kMsgPayloadCapacity &&
      query.GetBlobByName("Payload", whole.data(), whole.size(), &length)) {
    std::copy_n(whole.begin(), kMsgPayloadCapacity, row.payload.begin());
  } else {
    // An empty payload, not a buffer of full capacity, makes UserColumnText treat each member as
    // past the end.
    row.payload.clear();
  }
  return row;
}

}  // namespace

bool IsMessageSourceTable(std::string_view table) {
  if (table == kMainTable || table == kMiniTableName) return true;
  if (!table.starts_with(kFilterTablePrefix)) return false;
  // "FilterTable12" leaves "12" and passes; "FilterTable" and "FilterTable1x" are refused.
  const std::string_view number = table.substr(kFilterTablePrefix.size());
  return !number.empty() && number.size() <= 10 &&
         std::ranges::all_of(number, [](unsigned char c) { return std::isdigit(c) != 0; });
}

MessageLoad LoadMessageRows(CppSQLite3DB& db, const std::string& table, std::stop_token stop) {
  MessageLoad load;
  if (!IsMessageSourceTable(table)) {
    load.status = MessageLoadStatus::kBadTable;
    load.error = "not a log list's table: " + table;
    return load;
  }
  DbLock lock(db);  // writers wait for the whole query (rule 2)
  // The given table only supplies IndexIds; the columns come from Tracelens. A table name cannot
  // be a bound parameter, hence the quoting.
  CppSQLite3Statement statement = db.Compile(
      "select IndexId, PCDate, PCTime, substr(Content, 1, " + std::to_string(kMaxReadTextChars) +
      ") as Content, substr(Payload, 1, " + std::to_string(kMsgPayloadCapacity) +
      ") as Payload from Tracelens where IndexId in (select IndexId from " +
      QuoteIdentifier(table) + " where TRaceId == ?1) order by IndexId");
  // The status is still kFailed from MessageLoad's default, so only the error text is set here.
  if (!statement.IsValid() || !statement.BindInt(1, kPrimitiveRecordClass)) {
    load.error = db.LastError().ErrorMessage();
    return load;
  }
  CppSQLite3Query query = statement.ExecQuery();
  for (; !query.IsEof(); query.NextRow()) {
    if (stop.stop_requested()) {
      load.status = MessageLoadStatus::kStopped;
      load.rows.clear();
      return load;
    }
    load.rows.push_back(ReadRow(query));
  }
  if (query.Failed()) {  // a damaged store: the rows read are not all there are
    load.rows.clear();
    load.error = query.Error().ErrorMessage();
    return load;
  }
  load.status = MessageLoadStatus::kLoaded;
  return load;
}

std::vector<std::size_t> MatchRows(const std::vector<MsgRow>& rows, std::string_view text) {
  const std::string needle = Lower(text);
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (Lower(rows[i].strContent).find(needle) != std::string::npos) kept.push_back(i);
  }
  return kept;
}

std::string UserColumnText(const MsgRow& row, const UserColumnRequest& column) {
  if (row.strContent != column.strStructName) return {};
  // 64-bit sums keep a large offset plus length from wrapping before the comparison with the
  // payload size.
  const std::int64_t offset = column.nByteOffset;
  const std::int64_t length = column.nByteLength;
  if (offset < 0 || length <= 0 || offset + length > std::int64_t(row.payload.size())) return {};
  const std::uint8_t* at = row.payload.data() + offset;
  if (Lower(Trim(column.strTypeName)).starts_with('u')) {
    // An unsigned member of 8 bytes shows its lowest 4.
    return std::to_string(ReadUnsigned(at, static_cast<int>(std::min<std::int64_t>(length, 4))));
  }
  switch (length) {
    case 1:
      return std::to_string(static_cast<std::int8_t>(at[0]));
    case 2:
      // The narrowing cast brings the sign back: FE FF reads as 65534 and becomes -2.
      return std::to_string(static_cast<std::int16_t>(ReadUnsigned(at, 2)));
    case 4:
      return std::to_string(static_cast<std::int32_t>(ReadUnsigned(at, 4)));
    default:
      return {};
  }
}

}  // namespace qn
