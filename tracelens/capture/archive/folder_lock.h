// FolderLock: one owner per capture folder. A program that captures holds an exclusive
// advisory lock (flock) on each capture folder it made for as long as it may write there; a
// repair takes the same lock before it looks into a folder and leaves every folder that
// another live program holds. The lock is on the folder itself, so it adds no file to the
// folder, and the kernel drops it when its holder dies, however it dies.
#pragma once

#include <filesystem>

namespace qn {

class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Holds `folder` when no other holder has it; an empty lock, with errno telling why, when
  // one has (or the folder cannot be opened).
  static FolderLock TryHold(const std::filesystem::path& folder);
  // Holds `folder`, waiting for a holder that lets it go (a repair that looks into a folder
  // while its maker is about to hold it: its look is short, the folder being new and empty).
  // An empty lock, with errno telling why, when the folder cannot be opened.
  static FolderLock Hold(const std::filesystem::path& folder);

  explicit operator bool() const { return fd_ >= 0; }

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  static FolderLock Take(const std::filesystem::path& folder, bool wait);

  int fd_ = -1;
};

}  // namespace qn
