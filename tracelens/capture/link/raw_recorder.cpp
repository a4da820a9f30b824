/*
 * Collects dump bytes in memory and writes them out as one .bin file. Append adds blocks within
 * the size limits, SetTarget sets the name and folder the next Save uses, and Save empties the
 * buffer and picks a file name from the cleaned name and the time. One mutex guards the bytes, the
 * truncation mark and the target.
 */
#include "tracelens/capture/link/raw_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/program_folder.h"

namespace qn {
namespace {

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

// Writes `bytes` into a new file at `path`; the system's reason when it fails.
std::error_code WriteNewFile(const std::filesystem::path& path,
                             const std::vector<std::uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return {errno, std::system_category()};
  std::size_t done = 0;
  int error = 0;
  // A write may take only part of the bytes, so each pass goes on from `done`; an interrupted call
  // is tried again.
  while (done < bytes.size() && error == 0) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      error = errno;
    }
  }
  // A failed close counts as a failed dump, but an earlier write error is kept as the first cause.
  if (::close(fd) != 0 && error == 0) error = errno;
  return {error, std::system_category()};
}

}  // namespace

// Cuts to the length limit first, then replaces byte by byte, so no path separator survives:
// "../x" becomes ".._x" and then "_._x".
std::string SanitiseDumpName(std::string_view name) {
  std::string out(name.substr(0, kMaxDumpName));
  for (char& c : out) {
    if (!IsNameChar(c)) c = '_';
  }
  if (out.empty() || out == "." || out == "..") return "dump";
  if (out.front() == '.') out.front() = '_';  // no hidden file
  return out;
}

// The fields are not padded, so different times can share a stem: 12 January and 2 November 2024
// at 3:04:05 both give "_2024112345". Save's numbering separates them.
std::string DumpFileStem(const std::string& name, const std::tm& when) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "_%d%d%d%d%d%d", when.tm_year + 1900, when.tm_mon + 1,
                when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec);
  return name + stamp;
}

void CRawRecorder::SetTarget(std::string_view name, std::string folder) {
  std::lock_guard lock(mutex_);
  name_ = SanitiseDumpName(name);
  folder_ = std::move(folder);
}

bool CRawRecorder::Append(std::span<const std::uint8_t> data) {
  std::lock_guard lock(mutex_);
  if (data.empty() || data.size() > kMaxDumpBlock) return false;
  // A block is taken whole or not at all; a smaller one may still fit later.
  if (bytes_.size() + data.size() > kMaxDumpBytes) {
    truncated_ = true;
    return false;
  }
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  return true;
}

std::size_t CRawRecorder::BytesHeld() const {
  std::lock_guard lock(mutex_);
  return bytes_.size();
}

void CRawRecorder::Discard() {
  std::lock_guard lock(mutex_);
  bytes_.clear();
  truncated_ = false;
}

DumpSaveResult CRawRecorder::Save() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return Save(local);
}

DumpSaveResult CRawRecorder::Save(const std::tm& when) {
  std::lock_guard lock(mutex_);
  // The buffer is emptied before the file is tried, so a failed Save does not keep the bytes for
  // another attempt.
  std::vector<std::uint8_t> bytes = std::move(bytes_);
  const bool truncated = truncated_;
  bytes_.clear();
  truncated_ = false;

  namespace fs = std::filesystem;
  const fs::path folder(folder_);
  const std::string stem = DumpFileStem(name_, when);
  fs::path path = folder / (stem + ".bin");
  std::error_code error;
  // Tries stem.bin, stem_1.bin, stem_2.bin and so on; an error from the check ends the search and
  // is reported below.
  for (int n = 1; fs::exists(path, error) && !error; ++n) {
    path = folder / (stem + "_" + std::to_string(n) + ".bin");
  }
  if (error) return {DumpSaveResult::Status::kFailed, path, error.message()};
  if (!MakeDirPath(folder)) return {DumpSaveResult::Status::kFailed, path, "no folder"};
  if (const std::error_code written = WriteNewFile(path, bytes)) {
    fs::remove(path, error);  // no partial dump is left to pass for a whole one
    return {DumpSaveResult::Status::kFailed, path, written.message()};
  }
  return {truncated ? DumpSaveResult::Status::kTruncated : DumpSaveResult::Status::kWritten, path,
          {}, bytes.size()};
}

}  // namespace qn
