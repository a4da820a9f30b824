// ZipFolderHelper: packs a folder into a zip archive and unpacks an archive into a folder.
//
// Packing: the folder's contents become entries named "<folder name>/<path below it>" with '/'
// separators (so `unzip` recreates the folder), subfolders get folder entries, there is no entry
// for the folder itself and no password. Symbolic links in the folder are not followed.
//
// Unpacking keeps every item inside the target folder:
//   (1) Names are checked before anything is written: an absolute name, a ".." component, a
//       symbolic-link item or an item (or archive) larger than the limits refuses the archive.
//   (2) Folder levels that already exist below the target must be real folders, not links.
//   (3) Every file is inflated into a temporary file beside its final name and renamed into
//       place only after the whole archive inflated and checked out; on any failure the
//       temporary files and the folders this call created are removed, so a failed unpack
//       replaces nothing.
//   (4) The inflated byte count is checked while writing, not only the sizes the headers claim.
// Packing writes a temporary file beside the archive and renames it at the end, so a failed
// pack never replaces a good archive and leaves no partial one.
#pragma once

#include <cstdint>
#include <filesystem>

#include "tracelens/capture/archive/zip_kit.h"

namespace qn {

// A log store rolls over at 4096 MB at most, a little later when rows arrive between two size
// checks: no store item of a genuine archive comes near 5 GiB.
inline constexpr std::uint64_t kMaxItemBytes = std::uint64_t{5} << 30;
// A folder zipped by hand may hold a few stores.
inline constexpr std::uint64_t kMaxTotalBytes = std::uint64_t{16} << 30;

struct UnpackLimits {
  std::uint64_t max_item_bytes = kMaxItemBytes;
  std::uint64_t max_total_bytes = kMaxTotalBytes;
};

struct UnpackResult {
  ArchiveStatus status = ArchiveStatus::kOk;
  std::filesystem::path store;  // the first ".qnl" item unpacked; empty on failure
  explicit operator bool() const { return status == ArchiveStatus::kOk; }
};

class ZipFolderHelper {
 public:
  explicit ZipFolderHelper(int level = kDefaultZipLevel, UnpackLimits limits = {})
      : level_(level), limits_(limits) {}

  // Packs `folder` (a trailing separator is ignored) into `archive`, creating the archive's
  // folder when missing. The archive may not lie inside `folder`.
  ArchiveStatus PackFolder(const std::filesystem::path& folder,
                           const std::filesystem::path& archive) const;

  // Unpacks every item of `archive` below `target` (created when missing) and returns the path
  // of its first ".qnl" item. An archive without one is refused (kNoStore) before anything is
  // written: only stores are unpacked.
  UnpackResult UnpackArchive(const std::filesystem::path& archive,
                             const std::filesystem::path& target) const;

 private:
  int level_;
  UnpackLimits limits_;
};

// True when `path` names a folder (links followed).
bool FolderExists(const std::filesystem::path& path);
// Creates every missing level of `path`; true when it is a folder afterwards, whether or not
// this call created it.
bool CreateNestedDirectories(const std::filesystem::path& path);

}  // namespace qn
