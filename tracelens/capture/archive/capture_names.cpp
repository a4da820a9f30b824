// Names in a capture folder: see capture_names.h.
#include "tracelens/capture/archive/capture_names.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace fs = std::filesystem;

namespace qn {
namespace {

// Less the umask: the mode SQLite gives a database it makes.
constexpr mode_t kNewStoreMode = 0644;
// MarkedStem takes this apart again, so StemMarker and MarkedStem must agree on the leading dot
// and this ending.
constexpr std::string_view kMarkerExtension = ".qnpacking";

// Looks at the entry itself and does not follow a link, so a dangling symlink takes a name too. An
// error other than "no such file" also counts as taken.
bool NameTaken(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  return ec ? ec != std::errc::no_such_file_or_directory : fs::exists(status);
}

}  // namespace

fs::path StemFolder(const fs::path& folder, std::string_view stem) { return folder / stem; }

fs::path StemStore(const fs::path& folder, std::string_view stem) {
  return folder / (std::string(stem) + std::string(kStoreExtension));
}

fs::path StemArchive(const fs::path& folder, std::string_view stem) {
  return folder / (std::string(stem) + std::string(kArchiveExtension));
}

// `except` is compared as a path, not as a file on disk, so it must be spelled as StemFolder,
// StemStore or StemArchive builds it from the same `folder`.
bool StemFree(const fs::path& folder, std::string_view stem, const fs::path& except) {
  for (const fs::path& name :
       {StemFolder(folder, stem), StemStore(folder, stem), StemArchive(folder, stem)}) {
    if (name != except && NameTaken(name)) return false;
  }
  return true;
}

bool CreateNewFile(const fs::path& path, std::error_code& ec) {
  // O_EXCL makes the check and the creation one step in the kernel: of two callers racing for a
  // path, one gets the file and the other EEXIST.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewStoreMode);
  if (fd < 0) {
    ec.assign(errno, std::generic_category());
    return false;
  }
  ::close(fd);
  ec.clear();
  return true;
}

// On false, a clear `ec` means the store file could be made but the stem's folder or archive was
// already there; a set one carries the reason from CreateNewFile.
bool TakeStoreStem(const fs::path& folder, std::string_view stem, std::error_code& ec) {
  const fs::path store = StemStore(folder, stem);
  if (!CreateNewFile(store, ec)) return false;
  if (StemFree(folder, stem, store)) return true;
  // A separate code, so that the removal cannot disturb the clear `ec` the caller reads.
  std::error_code ignored;
  fs::remove(store, ignored);
  return false;
}

fs::path StemMarker(const fs::path& folder, std::string_view stem) {
  std::string name(1, '.');  // hidden
  name.append(stem).append(kMarkerExtension);
  return folder / name;
}

std::string_view MarkedStem(std::string_view file_name) {
  // The name must be longer than the dot and the ending, 11 characters together, so a marker
  // around an empty stem is refused. ".qnl20190312101530.qnpacking" has 28, which leaves the 17 of
  // "qnl20190312101530". The result points into `file_name` and lives no longer than its
  // characters.
  if (file_name.size() <= 1 + kMarkerExtension.size() || file_name.front() != '.' ||
      !file_name.ends_with(kMarkerExtension))
    return {};
  return file_name.substr(1, file_name.size() - 1 - kMarkerExtension.size());
}

bool TakeArchiveStem(const fs::path& folder, std::string_view stem) {
  const fs::path marker = StemMarker(folder, stem);
  std::error_code ec;
  if (!CreateNewFile(marker, ec)) return false;
  const fs::path work = StemFolder(folder, stem);
  // False without an error when the folder already exists, so `made` tells this call's folder from
  // another's.
  const bool made = fs::create_directory(work, ec);
  if (made && StemFree(folder, stem, work)) return true;
  if (made) fs::remove(work, ec);  // only the folder this call made
  // Last, as on the normal path: while the work folder stands, its marker does too.
  fs::remove(marker, ec);
  return false;
}

bool RenameNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
  // A plain rename would silently replace an existing file at `to`; with this flag the kernel
  // refuses with EEXIST.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    ec.clear();
    return true;
  }
  ec.assign(errno, std::generic_category());
  return false;
}

}  // namespace qn
