// ExportFile: an export's output file that appears under its chosen name only when complete.
// The bytes go to a staged file beside the target (file_bytes.h: a link at the chosen name is
// followed and stays a link; the file keeps the replaced file's mode, a new one takes the
// umask's); Commit flushes it to disk, renames it over the target and syncs the folder. A failed
// write, a cancel or an export that ends without Commit removes the temporary file, so the chosen
// name never holds half an export (a file that was there before stays as it was).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace qn {

class ExportFile {
 public:
  ExportFile() = default;
  ~ExportFile();  // Abandon() unless committed
  ExportFile(const ExportFile&) = delete;
  ExportFile& operator=(const ExportFile&) = delete;

  // Creates the temporary file; false (with Error()) when it cannot be created.
  bool Open(const std::filesystem::path& target);
  bool IsOpen() const { return file_ != nullptr; }
  // Appends `bytes`; false (with Error()) when the write fails. Every later call fails too.
  bool Write(std::string_view bytes);
  // Flushes, syncs and renames the file over the target; false (with Error()) on failure, the
  // temporary file then removed.
  bool Commit();
  // Closes and removes the temporary file.
  void Abandon();
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const char* what);

  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

}  // namespace qn
