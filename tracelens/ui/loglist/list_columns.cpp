/*
 * Turns a cached log row into what the list displays: the text of each cell, the row's mark and
 * its background colour. CellText chooses by column number and takes module and level names from
 * the lookups in ListNames, putting "/" where a name is empty. The functions keep no state between
 * calls, so bookmarks, the located row and trace colours are passed in each time.
 */
#include "tracelens/ui/loglist/list_columns.h"

#include <array>
#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/byte_reader.h"
#include "tracelens/capture/core/pc_time.h"

namespace qn {

namespace {

constexpr std::array<std::pair<int, std::string_view>, 8> kClassNames{{
    {1, "StringLog"},
    {2, "StringLog"},
    {3, "ATLog"},
    {4, "Primitive"},
    {5, "Protocol"},
    {7, "SystemAppCnf"},
    {9, "SubSystemCnf"},
    {10, "MemoryDump"},
}};

// String-log rows of these protocol-stack modules are indented under the others.
constexpr std::array<std::string_view, 5> kIndentedModules{"ATCTRL", "ADMIN", "LRRC", "LAYER2",
                                                           "NAS"};
constexpr std::string_view kIndent = "            ";  // 12 spaces

std::string OrSlash(std::string name) { return name.empty() ? "/" : name; }

// Calling an empty std::function would throw, so an unset lookup counts as an unknown name.
std::string NameOr(const std::function<std::string(int)>& lookup, int id) {
  return OrSlash(lookup ? lookup(id) : std::string());
}

bool IsIndented(const LogRowInfo& row, const ListNames& names) {
  if ((row.RecordClass != 1 && row.RecordClass != 2) || !names.module_id) return false;
  for (std::string_view module : kIndentedModules) {
    const int id = names.module_id(std::string(module));
    // 0 means the dictionary does not know the module. Without this test a row whose SrcId is 0
    // would match such a module and be indented.
    if (id != 0 && id == row.SrcId) return true;
  }
  return false;
}

}  // namespace

// Classes without an entry, such as 6, give "", which CellText shows as "/".
std::string RecordClassName(int record_class) {
  for (const auto& [cls, name] : kClassNames) {
    if (cls == record_class) return std::string(name);
  }
  return {};
}

std::string FormatModemTime(std::uint32_t millis) {
  const std::uint32_t s = millis / 1000;
  char text[32];
  // 90061005 ms is 90061 s and 5 ms: 25 hours, 61 s left for the minutes, 1 s over, so
  // "25:01:01:005". The largest input gives a four-digit hour (1193), which still fits the buffer.
  std::snprintf(text, sizeof text, "%02u:%02u:%02u:%03u", s / 3600, s % 3600 / 60, s % 60,
                millis % 1000);
  return text;
}

std::string CellText(const ListRow& list_row, int column, const ListNames& names, bool id_mode) {
  const LogRowInfo& row = list_row.Row;
  switch (column) {
    case 0:
      return std::to_string(id_mode ? list_row.Key : row.IndexId);
    case 1:
      return OrSlash(RecordClassName(row.RecordClass));
    case 2:
      return std::to_string(row.SqeNum);
    case 3:
      return FormatModemTime(row.TimeInfo);
    case 4:
      return FormatPcDate(row.PCDate, row.PCTime);
    case 5:
      return FormatPcTime(row.PCDate, row.PCTime);
    case 6:
      return NameOr(names.module_name, row.SrcId);
    case 7:
      return NameOr(names.module_name, row.DstId);
    case 8:
      return NameOr(names.level_name, row.LogLev);
    case 9:
      return IsIndented(row, names) ? std::string(kIndent) + row.Content : row.Content;
    default:
      return {};
  }
}

RowImage RowImageOf(std::int64_t index_id, const BookmarkMap& bookmarks,
                    std::int64_t located_index_id) {
  if (index_id == located_index_id) return RowImage::kLocated;
  return bookmarks.contains(index_id) ? RowImage::kBookmark : RowImage::kPlain;
}

bool ShowsPrimitiveName(const LogRowInfo& row) {
  return row.RecordClass == 4 && row.Content.empty();
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> PrimitiveIdsOf(
    std::span<const std::uint8_t> head) {
  // Class 4 payload: 0 DataLen u16 | 2 SrcId u8 | 3 DstId u8 | 4 ModuleId u32 | 8 PrimId u32
  ByteReader in(head);
  std::uint32_t module = 0, primitive = 0;
  // Skipping 4 bytes passes DataLen, SrcId and DstId. The chain stops at the first failed read, so
  // a 10-byte head gives nullopt, never a module without its primitive.
  if (!in.Skip(4) || !in.ReadU32(module) || !in.ReadU32(primitive)) return std::nullopt;
  return std::make_pair(module, primitive);
}

std::uint32_t RowBackground(std::int64_t position, const LogRowInfo& row,
                            const std::map<int, int>& trace_colours) {
  // Presence in the map decides, not the value: a stored 0 paints the row black instead of falling
  // back to the stripes.
  if (auto it = trace_colours.find(row.TraceId); it != trace_colours.end()) {
    return static_cast<std::uint32_t>(it->second);
  }
  return position % 2 == 0 ? 0xF0F0F0u : 0xFFFFFFu;
}

}  // namespace qn
