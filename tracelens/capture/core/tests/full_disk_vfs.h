// FullDiskVfs (test support): SQLite's default file system with a disk that fills up. While
// it is installed every connection opened anew uses it; once Fill() is called, every write to
// a file under the watched folder fails with SQLITE_FULL, as on a full disk.
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <string>

namespace qn::testing {

class FullDiskVfs {
 public:
  // Installs the file system as SQLite's default for files under `folder`.
  explicit FullDiskVfs(std::string folder);
  ~FullDiskVfs();
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  // From now on writes under the folder fail.
  void Fill() { full_ = true; }
  // From now on writes under the folder go through again.
  void Free() { full_ = false; }
  // Writes refused so far.
  int Refused() const { return refused_; }

  // What the files it opens ask (SQLite's threads).
  bool Watches(const char* path) const;
  bool Full() const { return full_; }
  void CountRefused() { ++refused_; }

  // The registered system; SQLite hands back &vfs, from which the owner is found.
  struct Registered {
    sqlite3_vfs vfs;
    FullDiskVfs* owner;
  };

 private:
  Registered registered_{};
  std::string folder_;
  std::atomic<bool> full_{false};
  std::atomic<int> refused_{0};
};

}  // namespace qn::testing
