// The texts and colours of the log list's cells, from a cached row and the decode names.
//
// Columns: 0 Index, 1 Type, 2 SeqNum, 3 Time, 4 PCDate, 5 PCTime, 6 Source, 7 Destination,
// 8 Level, 9 Content. Unknown names show "/".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "tracelens/ui/loglist/row_pager.h"

namespace qn {

inline constexpr int kListColumnCount = 10;

// Where the list takes module and level names from (the decode dictionary in the program).
struct ListNames {
  std::function<std::string(int id)> module_name;         // "" when unknown
  std::function<std::string(int id)> level_name;          // "" when unknown
  std::function<int(const std::string& name)> module_id;  // 0 when unknown
};

// Record class -> its type name; "" for a class without one.
std::string RecordClassName(int record_class);

// "%02d:%02d:%02d:%03d" of the modem's time in milliseconds (hours not wrapped at 24).
std::string FormatModemTime(std::uint32_t millis);

// The text of `column` for `row`; `id_mode` shows the row's key in the Index column (the mini
// table; a filter table shows the stored IndexId). Out-of-range columns give "".
std::string CellText(const ListRow& row, int column, const ListNames& names, bool id_mode);

// Background of the row at `position` as COLORREF 0x00BBGGRR: the colour the map holds for the
// row's trace id, else 0xF0F0F0 on even positions (row 0 grey) and 0xFFFFFF on odd ones.
std::uint32_t RowBackground(std::int64_t position, const LogRowInfo& row,
                            const std::map<int, int>& trace_colours);

}  // namespace qn
