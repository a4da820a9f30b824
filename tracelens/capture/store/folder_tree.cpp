#include "tracelens/capture/store/folder_tree.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace qn {
namespace {

fs::path Canonical(const fs::path& path) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(path, ec);
  return ec ? fs::path() : canonical.lexically_normal();
}

// The rename that never replaces: renameat2 with RENAME_NOREPLACE is atomic about it.
bool RenameNoReplace(const fs::path& from, const fs::path& to, int& error) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  error = errno;
  return false;
}

// MoveFileNoReplace with the reason of a failure in `ec`.
bool MoveNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
  int error = 0;
  if (RenameNoReplace(from, to, error)) return true;
  ec.assign(error, std::generic_category());
  if (error != EXDEV) return false;
  if (fs::exists(fs::symlink_status(to, ec))) {
    ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  fs::path temporary = to;
  temporary += ".part";
  std::error_code ignored;
  if (!fs::copy_file(from, temporary, fs::copy_options::none, ec)) {
    fs::remove(temporary, ignored);
    return false;
  }
  if (!RenameNoReplace(temporary, to, error)) {
    ec.assign(error, std::generic_category());
    fs::remove(temporary, ignored);
    return false;
  }
  fs::remove(from, ignored);
  return true;
}

}  // namespace

std::string MakeFolder(const fs::path& path) {
  if (path.empty()) return "no folder named";
  std::error_code ec;
  fs::create_directories(path, ec);
  // A racing creator makes create_directories report an error on some levels; what counts is
  // that the folder is there now.
  std::error_code is_folder_error;
  if (fs::is_directory(path, is_folder_error)) return {};
  if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
  return ec.message();
}

bool IsInsideFolder(const fs::path& path, const fs::path& folder) {
  const fs::path inner = Canonical(path);
  fs::path outer = Canonical(folder);
  if (inner.empty() || outer.empty()) return false;
  if (!outer.has_filename()) outer = outer.parent_path();  // drop a trailing separator
  const auto [outer_end, inner_at] =
      std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  if (outer_end != outer.end() || inner_at == inner.end()) return false;
  // Strictly below: something other than an empty trailing component must follow.
  return !inner_at->empty();
}

bool DeleteFolderTree(const fs::path& path, const fs::path& within) {
  std::error_code ec;
  if (path.empty() || !fs::exists(fs::symlink_status(path, ec))) return true;
  if (!IsInsideFolder(path, within)) return false;
  fs::remove_all(path, ec);
  return !ec;
}

bool MoveFileNoReplace(const fs::path& from, const fs::path& to, std::error_code* error) {
  std::error_code ec;
  const bool moved = MoveNoReplace(from, to, ec);
  if (!moved && error) *error = ec;
  return moved;
}

}  // namespace qn
