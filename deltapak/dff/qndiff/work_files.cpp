/*
 * Keeps one process-wide list of temporary paths: a WorkFile lists its path when made and deletes
 * it when destroyed, and RemoveWorkFiles deletes all that are listed and closes the list for good.
 */
#include "deltapak/dff/qndiff/work_files.h"

#include <stdlib.h>

#include <mutex>
#include <set>

namespace qn::deltapak {
namespace {

struct WorkFileList {
  std::mutex mutex;  // guards paths and stopped
  std::set<std::filesystem::path> paths;
  bool stopped = false;
};

WorkFileList& List() {
  static WorkFileList list;
  return list;
}

void RemoveTree(const std::filesystem::path& path) {
  // The error code keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

}  // namespace

WorkFile::WorkFile(const std::function<std::filesystem::path()>& make) {
  WorkFileList& list = List();
  std::lock_guard lock(list.mutex);
  if (list.stopped) return;
  path_ = make();
  if (!path_.empty()) list.paths.insert(path_);
}

WorkFile::~WorkFile() {
  if (path_.empty()) return;
  WorkFileList& list = List();
  // After RemoveWorkFiles the path is no longer listed, and erasing an absent entry does nothing.
  std::lock_guard lock(list.mutex);
  RemoveTree(path_);
  list.paths.erase(path_);
}

WorkFile MakeWorkFolder() {
  return WorkFile([]() -> std::filesystem::path {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "deltapak-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real path.
    if (ec || !mkdtemp(pattern.data())) return {};
    return pattern;
  });
}

void RemoveWorkFiles() {
  WorkFileList& list = List();
  std::lock_guard lock(list.mutex);
  list.stopped = true;
  for (const auto& path : list.paths) RemoveTree(path);
  list.paths.clear();
}

}  // namespace qn::deltapak
