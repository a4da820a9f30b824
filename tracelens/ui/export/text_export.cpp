/*
 * Turns the rows of a key range into text lines. ExportText builds the query and a callback that
 * formats one row through TextExportLine, then hands both to RunChunkedExport together with the
 * path, cancel flag and progress callback.
 */
#include "tracelens/ui/export/text_export.h"

#include "tracelens/ui/export/chunked_export.h"

namespace qn {

namespace {

// The list column each field takes its text from (PCTime joins the date and time columns).
constexpr int kFieldColumns[] = {0, 1, 2, 3, 4, 6, 7, 8, 9};
constexpr std::size_t kPcTimeField = 4, kContentField = 8;
constexpr int kPcTimeColumn = 5;

}  // namespace

std::string TextExportLine(const ListRow& row, const TextFields& fields, const ListNames& names,
                           bool id_mode) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i]) continue;
    if (i == kContentField) {
      // Taken from the row itself and not through CellText, since the list's cell text may be
      // indented.
      line += row.Row.Content;
    } else {
      line += CellText(row, kFieldColumns[i], names, id_mode);
      // No separator is added here, because the date cell's text already ends with a space.
      if (i == kPcTimeField) line += CellText(row, kPcTimeColumn, names, id_mode);
    }
    line += ' ';
  }
  line += '\n';
  return line;
}

ExportResult ExportText(CppSQLite3DB& db, const ListTable& table, const TextExportSetting& setting,
                        const ListNames& names, const ExportCancel& cancel,
                        const ExportProgress& progress) {
  // SQL parameters can stand for values only, so the key and table names are quoted into the text
  // while the range limits are bound.
  const std::string key = QuoteIdentifier(table.key);
  ChunkedExport job;
  job.keys = table;
  job.sql = "SELECT " + key + ", " + ListRowColumns() + " FROM " + QuoteIdentifier(table.name) +
            " WHERE " + key + " >= ?1 AND " + key + " <= ?2 ORDER BY " + key;
  job.first_key = setting.start;
  job.last_key = setting.stop;
  job.no_file_without_rows = true;
  const bool id_mode = table.IdMode();
  job.append_row = [&](const CppSQLite3Query& query, std::string& out) {
    out +=
        TextExportLine({query.GetFieldInt64(0), ListRowOf(query)}, setting.fields, names, id_mode);
    return true;
  };
  return RunChunkedExport(db, job, setting.path, cancel, progress);
}

}  // namespace qn
