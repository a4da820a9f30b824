// RolledBackCopy: a private copy of a store that a killed capture left with a hot journal
// beside it, rolled back to its last commit, so that a reader that may not change the file
// (a played store is opened read-only) still shows every committed row.
// Invariants:
//   (1) The store and its journal are only read; the copy lives in a folder of its own that
//       Make creates below the temporary folder ($TMPDIR, else /tmp).
//   (2) Remove (and the destructor) takes away exactly what Make made: the copy, what SQLite
//       left beside it, and the folder.
#pragma once

#include <filesystem>
#include <string>

namespace qn {

// The journal SQLite keeps beside `store` while a transaction is open: "<store>-journal".
std::filesystem::path JournalOf(const std::filesystem::path& store);

class RolledBackCopy {
 public:
  RolledBackCopy() = default;
  ~RolledBackCopy() { Remove(); }
  RolledBackCopy(const RolledBackCopy&) = delete;
  RolledBackCopy& operator=(const RolledBackCopy&) = delete;

  // Copies `store` and its journal into a new private folder and rolls the copy back. False
  // with `error` telling why (nothing of it stays then).
  bool Make(const std::filesystem::path& store, std::string& error);
  // The rolled-back copy; empty before Make or after Remove.
  const std::filesystem::path& Path() const { return copy_; }
  void Remove();

 private:
  std::filesystem::path folder_;  // made by Make
  std::filesystem::path copy_;
};

}  // namespace qn
