// The temporary files and folders of the builds under way, and their removal when the program
// is stopped.
//
// Every build keeps its two images in a work folder of its own under the system's temporary
// folder and writes its packages to temporary files beside their outputs; each is removed when
// the build is done with it. A program that is stopped by a signal calls RemoveWorkFiles (from a
// thread, not from a signal handler) before it ends: every listed file and folder is removed,
// and no build makes new ones from then on.
#pragma once

#include <filesystem>
#include <functional>

namespace qn::deltapak {

// One listed work file or folder, removed with its contents when this goes.
class WorkFile {
 public:
  // `make` creates the file or folder and returns its path, empty when it failed; it runs under
  // the list's lock, so RemoveWorkFiles finds either nothing or a listed path. After
  // RemoveWorkFiles `make` is not called and the path stays empty.
  explicit WorkFile(const std::function<std::filesystem::path()>& make);
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  bool Made() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A folder of the call's own under the system's temporary folder ("deltapak-XXXXXX").
WorkFile MakeWorkFolder();

// Removes every listed work file and folder; later builds make none.
void RemoveWorkFiles();

}  // namespace qn::deltapak
