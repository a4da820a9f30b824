// Whole-file reads and writes for files that are small enough to hold in memory (definition
// files, packed decode libraries, settings, packages).
//
// Rules every replace keeps:
//   (1) The file replaced is the link's final target: a symbolic link at `path` is followed
//       (relative targets from the link's folder, chains too) and stays a link, so that every
//       name sharing the target sees the new content.
//   (2) The staged file lies beside that target, keeps its mode, or for a new file the mode a
//       plain create gets (0666 less the umask); it is synced before the rename and its folder
//       after it, so that a crash leaves the old or the new content, never a part.
//   (3) A failure removes only the staged file it made; the target is untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace qn {

// Every byte of the regular file at `path`, as stored; nullopt when it cannot be opened, is no
// regular file (a FIFO, a device or a folder is refused without waiting on it) or a read fails
// part-way (never a partial content). `why`, when given, gets the reason; for a file that is
// not regular it is std::errc::invalid_argument.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                       std::error_code* why = nullptr);

// The file a write to `path` lands in: `path` with every symbolic link along its final name
// followed (rule 1); `path` itself when it is no link or does not exist. An error for a loop.
std::filesystem::path WriteTarget(const std::filesystem::path& path, std::error_code& error);

// A new staged file beside `target` (a write target, WriteTarget) with rule 2's mode, open for
// writing, its name in `name`; -1 with errno set when it cannot be made. For a writer that
// streams what it stages (an export); StagedFile serves content held in memory.
int CreateStagedFile(const std::filesystem::path& target, std::string& name);

// Syncs the folder itself, so that a rename in it lasts.
std::error_code SyncFolder(const std::filesystem::path& folder);

// `content` written and synced in a temporary file beside the target of `path` (rules 1-2),
// which Commit renames over that target; removed unless committed (rule 3). For files that
// must appear together: stage each, then commit them.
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
  std::error_code Stage(std::string_view content);

  std::filesystem::path target_;
  std::string temp_;
  std::error_code error_;
  bool committed_ = false;
};

// Replaces the file at `path` (its target, rule 1) with `content` as one step by a StagedFile,
// so a reader sees the old or the new file, never a part.
std::error_code ReplaceFileContent(const std::filesystem::path& path, std::string_view content);

}  // namespace qn
