// The rows of a message window, without windows: the primitive records (record class 4) of
// one log list's table, read from the store, searched, and the texts of the user columns.
// Rules:
//   (1) The table name comes from a fixed set (the main table, the mini table and the filter
//       tables "FilterTable<n>"); it is also quoted as an identifier. Values are bound.
//   (2) The load holds the store's lock for its whole query and stops between rows when asked
//       (a window closed during the load); a stopped load returns no rows.
//   (3) A payload is kept up to kMsgPayloadCapacity bytes; a longer blob is cut there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "tracelens/msgviews/user_column_request.h"

namespace qn {

class CppSQLite3DB;

inline constexpr std::size_t kMsgPayloadCapacity = 4096;
inline constexpr std::size_t kMaxUserColumns = 5;
inline constexpr int kPrimitiveRecordClass = 4;

struct MsgRow {
  std::string strIndexId;  // the row's IndexId as the store gives its text
  std::string strTime;     // "%02d:%02d:%02d.%03d"
  std::string strContent;  // the row's Content: the primitive's structure name
  std::vector<std::uint8_t> payload;
};

enum class MessageLoadStatus { kLoaded, kStopped, kBadTable, kFailed };

struct MessageLoad {
  MessageLoadStatus status = MessageLoadStatus::kFailed;
  std::vector<MsgRow> rows;
  std::string error;  // kBadTable, kFailed: what went wrong
};

// Rule (1).
bool IsMessageSourceTable(std::string_view table);
// The class-4 rows of `table` in IndexId order, their Tracelens columns.
MessageLoad LoadMessageRows(CppSQLite3DB& db, const std::string& table, std::stop_token stop);

// Positions in `rows` whose Content holds `text`, both in lower case; every row for "".
std::vector<std::size_t> MatchRows(const std::vector<MsgRow>& rows, std::string_view text);

// The value of `column`'s member in `row`, "" for a row of another structure or a member past
// the payload's end. Types beginning with "u" (after trimming, any case) read as unsigned
// little-endian of up to 4 bytes; other types of 1, 2 or 4 bytes read as signed numbers.
std::string UserColumnText(const MsgRow& row, const UserColumnRequest& column);

}  // namespace qn
