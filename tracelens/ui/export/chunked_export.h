// RunChunkedExport: the loop every export of the store shares. It reads the rows of one key
// range in pages of kExportChunkRows rows (the page's last key found on the key's index, so the
// cost follows the rows and not the range of the keys), each page one bound query under the
// store's lock (released before the page's text is written), turns each row into bytes, and
// writes them to an ExportFile that takes the chosen name only when the export is complete.
// A read that fails part way (a damaged file) fails the export: no file is left.
// Cancel is looked at before each page; progress is reported after each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/ui/export/export_result.h"
#include "tracelens/ui/loglist/row_pager.h"

namespace qn {

struct ChunkedExport {
  // The table and key column whose keys the range counts.
  ListTable keys;
  // A query with ?1 = first key and ?2 = last key of a page, in the order to write.
  std::string sql;
  // Binds further parameters (?3 ...); may be empty.
  std::function<bool(CppSQLite3Statement&)> bind_more;
  std::int64_t first_key = 1;
  std::int64_t last_key = 0;
  // Appends the bytes of one result row; false when the row gives nothing (not counted).
  std::function<bool(const CppSQLite3Query&, std::string& out)> append_row;
  // Written before the first row (a file header).
  std::string header;
  // True: no file at all when no row was found (kEmpty).
  bool no_file_without_rows = false;
};

ExportResult RunChunkedExport(CppSQLite3DB& db, const ChunkedExport& job,
                              const std::filesystem::path& path, const ExportCancel& cancel,
                              const ExportProgress& progress);

}  // namespace qn
