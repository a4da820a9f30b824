// Whole-file reads and writes for files that are small enough to hold in memory (definition
// files, packed decode libraries, settings, packages).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qn {

// Every byte of the file at `path`, as stored; nullopt when it cannot be opened or a read
// fails part-way (never a partial content).
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);

// `content` written, flushed and closed in a temporary file beside `path` (same folder, mode of
// the file at `path`, else 0644), which Commit renames over `path`; removed unless committed.
// For files that must appear together: stage each, then commit them.
class StagedFile {
 public:
  StagedFile(const std::filesystem::path& path, std::string_view content);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Why the temporary file could not be written; empty when it was.
  const std::error_code& error() const { return error_; }
  const std::string& TempPath() const { return temp_; }
  std::error_code Commit();

 private:
  std::filesystem::path path_;
  std::string temp_;
  std::error_code error_;
  bool committed_ = false;
};

// Replaces the file at `path` with `content` as one step: a temporary file in the same folder
// is written, flushed and renamed over it, so a reader sees the old or the new file, never a
// part. The file keeps the mode of the one it replaces, else 0644. On failure the target is
// untouched and the temporary file is gone.
std::error_code ReplaceFileContent(const std::filesystem::path& path, std::string_view content);

}  // namespace qn
