#include "tracelens/ui/export/chunked_export.h"

#include <algorithm>

#include "tracelens/ui/export/export_file.h"

namespace qn {

namespace {

ExportResult Failed(ExportStatus status, std::string detail) {
  return {status, 0, std::move(detail)};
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
  const std::int64_t total = std::max<std::int64_t>(job.last_key - job.first_key + 1, 0);
  std::int64_t rows = 0;
  std::string out;
  for (std::int64_t from = job.first_key; from <= job.last_key; from += kExportChunkRows) {
    if (cancel) return Failed(ExportStatus::kCancelled, "cancelled");
    const std::int64_t to = std::min(from + kExportChunkRows - 1, job.last_key);
    out.clear();
    {
      DbLock lock(db);
      CppSQLite3Statement select = db.Compile(job.sql);
      if (!select.IsValid() || !select.BindInt(1, from) || !select.BindInt(2, to) ||
          (job.bind_more && !job.bind_more(select))) {
        return Failed(ExportStatus::kReadFailed, db.LastError().ErrorMessage());
      }
      for (CppSQLite3Query query = select.ExecQuery(); !query.IsEof(); query.NextRow()) {
        if (job.append_row(query, out)) ++rows;
      }
    }
    if (!out.empty() && !file.IsOpen()) {
      if (!file.Open(path)) return Failed(ExportStatus::kOpenFailed, file.Error());
      if (!file.Write(job.header)) return Failed(ExportStatus::kWriteFailed, file.Error());
    }
    if (file.IsOpen() && !file.Write(out)) {
      return Failed(ExportStatus::kWriteFailed, file.Error());
    }
    if (progress) progress(to - job.first_key + 1, total);
  }
  if (!file.IsOpen()) return {ExportStatus::kEmpty, 0, {}};
  if (!file.Commit()) return Failed(ExportStatus::kWriteFailed, file.Error());
  return {ExportStatus::kDone, rows, {}};
}

}  // namespace qn
