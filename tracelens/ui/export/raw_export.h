// The raw-data export of a log list: one line per row of a key range, in ascending IndexId,
// holding the row's payload as lower-case hex ("%02x" per byte, no separators) and "\n"; an
// empty payload gives an empty line. Payloads come from the main table Tracelens by IndexId:
// filter and mini tables hold none.
#pragma once

#include <span>
#include <string>

#include "tracelens/ui/export/export_result.h"
#include "tracelens/ui/loglist/row_pager.h"

namespace qn {

// Appends `bytes` as lower-case hex pairs.
void AppendLowerHex(std::string& out, std::span<const std::uint8_t> bytes);

ExportResult ExportRawData(CppSQLite3DB& db, const ListTable& table, std::int64_t start,
                           std::int64_t end, const std::string& path, const ExportCancel& cancel,
                           const ExportProgress& progress);

}  // namespace qn
