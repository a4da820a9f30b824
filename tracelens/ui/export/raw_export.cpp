/*
 * Writes payloads as hex text by describing the work in a ChunkedExport job and handing it to
 * RunChunkedExport. The job holds the SQL, the inclusive key range and a callback that turns a row
 * into one line.
 */
#include "tracelens/ui/export/raw_export.h"

#include "tracelens/ui/details/record_details.h"
#include "tracelens/ui/export/chunked_export.h"

namespace qn {

void AppendLowerHex(std::string& out, std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::uint8_t b : bytes) {
    // High nibble first: 0x5A gives "5a".
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
}

ExportResult ExportRawData(CppSQLite3DB& db, const ListTable& table, std::int64_t start,
                           std::int64_t end, const std::string& path, const ExportCancel& cancel,
                           const ExportProgress& progress) {
  ChunkedExport job;
  job.keys = table;
  // In id mode the range applies to the table's own key, so the subquery maps it to IndexId
  // values. The main table still supplies the payloads and sets the order.
  if (table.IdMode()) {
    job.sql = "SELECT Payload FROM Tracelens WHERE IndexId IN (SELECT IndexId FROM " +
              QuoteIdentifier(table.name) + " WHERE " + QuoteIdentifier(table.key) + " >= ?1 AND " +
              QuoteIdentifier(table.key) + " <= ?2) ORDER BY IndexId";
  } else {
    job.sql =
        "SELECT Payload FROM Tracelens WHERE IndexId >= ?1 AND IndexId <= ?2 "
        "ORDER BY IndexId";
  }
  job.first_key = start;
  job.last_key = end;
  // One buffer serves the rows in turn; the callback holds it by reference, so it must outlive the
  // run.
  std::vector<std::uint8_t> payload;
  job.append_row = [&payload](const CppSQLite3Query& query, std::string& out) {
    ReadBlobColumn(query, 0, payload);
    AppendLowerHex(out, payload);
    out += '\n';
    return true;
  };
  return RunChunkedExport(db, job, path, cancel, progress);
}

}  // namespace qn
