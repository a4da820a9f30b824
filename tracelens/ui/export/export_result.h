// What an export reports: its end and how far it got.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace qn {

enum class ExportStatus {
  kDone,         // the file is complete under its name
  kEmpty,        // the range held no row: no file was written
  kCancelled,    // stopped on request: no file under the name
  kOpenFailed,   // the file could not be created
  kWriteFailed,  // a write, the flush or the rename failed: no file under the name
  kReadFailed,   // the store could not be read: no file under the name
};

struct ExportResult {
  ExportStatus status = ExportStatus::kDone;
  std::int64_t rows = 0;  // rows (or packets) written
  std::string detail;     // why it failed, for the application log
};

// Called on the export's thread with the rows done and the total, at most about 100 times.
using ExportProgress = std::function<void(std::int64_t done, std::int64_t total)>;
using ExportCancel = std::atomic<bool>;

// Rows per store read: each read takes the store's lock and releases it before the writing.
inline constexpr std::int64_t kExportChunkRows = 50001;

}  // namespace qn
