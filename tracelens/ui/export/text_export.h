// The text export of a log list: one line per row of a key range, made of the fields the user
// ticked, in this order, each followed by one space, the line ended by "\n":
//   Index        the row's key in the list's numbering (IndexId; Id in a filter or mini table)
//   Type         the record class's name, "/" without one
//   SeqNum       SqeNum
//   Time         the modem's time "%02d:%02d:%02d:%03d"
//   PCTime       the PC date "%04d-%02d-%02d " followed by the time "%02d:%02d:%02d.%03d"
//   Source, Destination, Level   names from the decode dictionary, "/" when unknown
//   Content      the stored Content as it stands (never indented)
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tracelens/ui/export/export_result.h"
#include "tracelens/ui/loglist/list_columns.h"
#include "tracelens/ui/loglist/row_pager.h"

namespace qn {

inline constexpr std::array<std::string_view, 9> kTextExportFields = {
    "Index", "Type", "SeqNum", "Time", "PCTime", "Source", "Destination", "Level", "Content"};
using TextFields = std::array<bool, kTextExportFields.size()>;

struct TextExportSetting {
  std::int64_t start = 1;
  std::int64_t stop = 1;
  TextFields fields{};
  std::string path;
};

std::string TextExportLine(const ListRow& row, const TextFields& fields, const ListNames& names,
                           bool id_mode);

// Writes the rows of `table` whose key lies in [start, stop]. No row: kEmpty and no file.
ExportResult ExportText(CppSQLite3DB& db, const ListTable& table, const TextExportSetting& setting,
                        const ListNames& names, const ExportCancel& cancel,
                        const ExportProgress& progress);

}  // namespace qn
