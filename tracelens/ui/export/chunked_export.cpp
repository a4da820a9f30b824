/*
 * Copies a key range into a file one page at a time. The cursor `after` holds the last key already
 * handled: the loop passes it to the page reader, which fills a reused byte buffer and returns the
 * page's end, and that end becomes the next cursor. An error or a cancel returns early, and
 * ExportFile's destructor then drops the staged file; only the path through Commit keeps it.
 */
#include "tracelens/ui/export/chunked_export.h"

#include <algorithm>

#include "tracelens/ui/export/export_file.h"

namespace qn {

namespace {

ExportResult Failed(ExportStatus status, std::string detail) {
  return {status, 0, std::move(detail)};
}

}  // namespace

namespace {

// Reads the page after `after` (up to `last`) into `out`; the page's last key, nullopt when no
// row follows, or a failure.
struct PageRead {
  std::optional<std::int64_t> end;
  std::int64_t rows = 0;
  std::string error;
};

PageRead ReadExportPage(CppSQLite3DB& db, const ChunkedExport& job, std::int64_t after,
                        std::string& out) {
  PageRead page;
  DbLock lock(db);
  // after < job.last_key here, so after + 1 cannot overflow.
  if (!ReadPageEnd(db, job.keys, after + 1, kExportChunkRows, false, &page.end, &page.error)) {
    return page;
  }
  if (!page.end) return page;
  // The page end is looked up without regard to last_key, so it can lie past the range: with
  // last_key 100 and a page ending at key 500, the query must stop at 100.
  page.end = std::min(*page.end, job.last_key);
  CppSQLite3Statement select = db.Compile(job.sql);
  if (!select.IsValid() || !select.BindInt(1, after + 1) || !select.BindInt(2, *page.end) ||
      (job.bind_more && !job.bind_more(select))) {
    page.error =
        select.IsValid() ? select.LastError().ErrorMessage() : db.LastError().ErrorMessage();
    return page;
  }
  CppSQLite3Query query = select.ExecQuery();
  for (; !query.IsEof(); query.NextRow()) {
    if (job.append_row(query, out)) ++page.rows;
  }
  // A failed step can end the loop just as the last row does, so the failure is asked for
  // afterwards.
  if (query.Failed()) page.error = query.Error().ErrorMessage();
  return page;
}

}  // namespace

ExportResult RunChunkedExport(CppSQLite3DB& db, const ChunkedExport& job,
                              const std::filesystem::path& path, const ExportCancel& cancel,
                              const ExportProgress& progress) {
  ExportFile file;
  if (!job.no_file_without_rows) {
    if (!file.Open(path)) return Failed(ExportStatus::kOpenFailed, file.Error());
    if (!file.Write(job.header)) return Failed(ExportStatus::kWriteFailed, file.Error());
  }
  // Counts keys, not rows, gaps included; an empty range such as 1 to 0 gives 0 and skips the
  // loop.
  const std::int64_t total = std::max<std::int64_t>(job.last_key - job.first_key + 1, 0);
  std::int64_t rows = 0;
  std::string out;
  std::int64_t after = job.first_key - 1;
  while (after < job.last_key) {
    if (cancel) return Failed(ExportStatus::kCancelled, "cancelled");
    out.clear();
    const PageRead page = ReadExportPage(db, job, after, out);
    if (!page.error.empty()) return Failed(ExportStatus::kReadFailed, page.error);
    if (!page.end) {  // no row is left in the range
      if (progress) progress(total, total);
      break;
    }
    rows += page.rows;
    // With no_file_without_rows the first page that yields bytes opens the file, so the header
    // still precedes them.
    if (!out.empty() && !file.IsOpen()) {
      if (!file.Open(path)) return Failed(ExportStatus::kOpenFailed, file.Error());
      if (!file.Write(job.header)) return Failed(ExportStatus::kWriteFailed, file.Error());
    }
    if (file.IsOpen() && !file.Write(out)) {
      return Failed(ExportStatus::kWriteFailed, file.Error());
    }
    after = *page.end;
    if (progress) progress(after - job.first_key + 1, total);
  }
  if (!file.IsOpen()) return {ExportStatus::kEmpty, 0, {}};
  if (!file.Commit()) return Failed(ExportStatus::kWriteFailed, file.Error());
  return {ExportStatus::kDone, rows, {}};
}

}  // namespace qn
