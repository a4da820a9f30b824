// The texts and colours of the log list's cells, from a cached row and the decode names.
//
// Columns: 0 Index, 1 Type, 2 SeqNum, 3 Time, 4 PCDate, 5 PCTime, 6 Source, 7 Destination,
// 8 Level, 9 Content. Unknown names show "/".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "tracelens/ui/loglist/row_pager.h"

namespace qn {

inline constexpr int kListColumnCount = 10;

// Where the list takes module and level names from (the decode dictionary in the program).
struct ListNames {
  std::function<std::string(int id)> module_name;         // "" when unknown
  std::function<std::string(int id)> level_name;          // "" when unknown
  std::function<int(const std::string& name)> module_id;  // 0 when unknown
  // The name of primitive `primitive` of `module` (the dictionary says "unknow ..." itself).
  std::function<std::string(std::uint32_t module, std::uint32_t primitive)> primitive_name;
};

// A log list's bookmarks: IndexId -> caption (the row's Content when it was bookmarked).
using BookmarkMap = std::map<std::int64_t, std::string>;

// The image in a row's Index cell: a located row's mark wins over a bookmark's.
enum class RowImage { kPlain = 0, kBookmark = 1, kLocated = 2 };
RowImage RowImageOf(std::int64_t index_id, const BookmarkMap& bookmarks,
                    std::int64_t located_index_id);

// A primitive row (record class 4) stored without text shows its primitive's name.
bool ShowsPrimitiveName(const LogRowInfo& row);
// ModuleId and PrimId of a primitive payload's head (offsets 4 and 8, little-endian); nullopt
// when `head` is shorter than 12 bytes.
std::optional<std::pair<std::uint32_t, std::uint32_t>> PrimitiveIdsOf(
    std::span<const std::uint8_t> head);

// Record class -> its type name; "" for a class without one.
std::string RecordClassName(int record_class);

// "%02d:%02d:%02d:%03d" of the modem's time in milliseconds (hours not wrapped at 24).
std::string FormatModemTime(std::uint32_t millis);

// The text of `column` for `row`; `id_mode` shows the row's key in the Index column (the mini
// table; a filter table shows the stored IndexId). Out-of-range columns give "".
std::string CellText(const ListRow& row, int column, const ListNames& names, bool id_mode);

// The row-colour palette of the list's context menu, as COLORREF 0x00BBGGRR, in menu order.
inline constexpr std::uint32_t kRowPalette[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000,
                                                0x800080, 0x808000, 0x808080, 0x0000FF, 0x00FF00,
                                                0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};

// Background of the row at `position` as COLORREF 0x00BBGGRR: the colour the map holds for the
// row's trace id, else 0xF0F0F0 on even positions (row 0 grey) and 0xFFFFFF on odd ones.
std::uint32_t RowBackground(std::int64_t position, const LogRowInfo& row,
                            const std::map<int, int>& trace_colours);

}  // namespace qn
