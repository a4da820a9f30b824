// ZipFolderHelper: packs a folder into a zip archive and unpacks an archive into a folder.
//
// Packing: the folder's contents become entries named "<folder name>/<path below it>" with '/'
// separators (so `unzip` recreates the folder), subfolders get folder entries, there is no entry
// for the folder itself and no password. Symbolic links in the folder are not followed.
//
// Unpacking keeps every item inside the target folder and within bounds:
//   (1) Names and sizes are checked before anything is written: an absolute name, a ".."
//       component, a symbolic-link item, more than max_entries items, an item larger than a
//       store can grow, more bytes than the limits or than the target's free space refuse the
//       archive. How well an item compresses is no reason to refuse it: a store of repeated
//       records deflates far below a hundredth, and (4) holds every item to its size.
//   (2) Folder levels that already exist below the target must be real folders, not links.
//   (3) Every file is inflated into a temporary file beside its final name and renamed into
//       place only after the whole archive inflated and checked out; on any failure the
//       temporary files and the folders this call created are removed, so a failed unpack
//       replaces nothing.
//   (4) The inflated byte count is checked while writing against the size the header claims
//       (already bounded by (1)), so a header that lies cannot write more.
//   (5) A caller on a worker may follow the progress (bytes) and cancel between chunks.
// Packing writes a temporary file beside the archive and renames it at the end, so a failed
// pack never replaces a good archive and leaves no partial one.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "tracelens/capture/archive/zip_kit.h"

namespace qn {

// The name of an archive being written starts with this mark (a hidden file, never taken
// for a store or an archive); it is renamed into place only when complete.
inline constexpr std::string_view kPartialArchiveMark = ".qnpart-";

// A log store rolls over at 4096 MB at most, a little later when rows arrive between two size
// checks: no store item of a genuine archive is larger.
inline constexpr std::uint64_t kMaxItemBytes = (std::uint64_t{4096} + 64) << 20;
// A folder zipped by hand may hold a few stores.
inline constexpr std::uint64_t kMaxTotalBytes = std::uint64_t{16} << 30;
// An archive of the viewer holds one folder and one store; a folder zipped by hand a few more.
inline constexpr std::size_t kMaxEntries = 1000;

struct UnpackLimits {
  std::uint64_t max_item_bytes = kMaxItemBytes;
  std::uint64_t max_total_bytes = kMaxTotalBytes;
  std::size_t max_entries = kMaxEntries;
  // Free bytes of the file system that holds `folder` (an existing folder); empty: statvfs.
  std::function<std::uint64_t(const std::filesystem::path& folder)> free_bytes;
};

// What a caller on a worker follows and asks of an unpack.
struct UnpackControl {
  const std::atomic<bool>* cancel = nullptr;  // set: the unpack stops with kCancelled
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;  // bytes, per item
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
  // folder when missing. The archive may not lie inside `folder`. It is written into
  // `partial`, a new file beside it (by default one under a fresh name with the partial mark).
  ArchiveStatus PackFolder(const std::filesystem::path& folder,
                           const std::filesystem::path& archive,
                           const std::filesystem::path& partial = {}) const;

  // Unpacks every item of `archive` below `target` (created when missing) and returns the path
  // of its first ".qnl" item. An archive without one is refused (kNoStore) before anything is
  // written: only stores are unpacked.
  UnpackResult UnpackArchive(const std::filesystem::path& archive,
                             const std::filesystem::path& target,
                             const UnpackControl& control = {}) const;

  // Reads `archive` back as UnpackArchive would, under the same bounds, without writing:
  // every file item must have the bytes of the file of the same name below `base` (the
  // folder that was packed, less its own name). kMismatch when one differs; on success
  // `store` is base / the first ".qnl" item.
  UnpackResult ReadBack(const std::filesystem::path& archive,
                        const std::filesystem::path& base) const;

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
