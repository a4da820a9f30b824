// The log archive ".qnz": a zip archive of one folder holding one finished log store.
//
//   capture folder/
//     qnl20190312101530.qnz          the archive ("qnl" + 14-digit local time stamp + ".qnz")
//       qnl20190312101530/qnl20190312101530.qnl    its one item
//
// The stamp is the local time of packing: year (4 digits), month, day, hour, minute and second
// (2 digits each). The stored item name uses '/' between the folder and the store, as every zip
// tool does, so `unzip` recreates the folder; the folder separator is never a character of the
// stored name. Two archives made in the same second get the suffix "_1", "_2", ... on the
// folder, the store and the archive, so that neither replaces the other.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tracelens/capture/archive/zip_folder_helper.h"

namespace qn {

// "20190312101530" for 2019-03-12 10:15:30 local time.
std::string QnzStamp(std::time_t when);

struct StoreArchive {
  ArchiveStatus status = ArchiveStatus::kOk;
  std::filesystem::path archive;  // capture folder / "qnl<stamp>[_n].qnz"
  std::filesystem::path folder;   // capture folder / "qnl<stamp>[_n]", holding the store
  explicit operator bool() const { return status == ArchiveStatus::kOk; }
};

// Moves the finished store `store_file` into a new folder of `capture_folder` under the archive
// name and packs that folder into the ".qnz" beside it, stamped with `when`.
// On success the folder still holds the store: the caller deletes it (or keeps it, when
// captures are kept). On failure the store is moved back to `store_file`, the folder removed,
// and no archive exists: nothing is lost.
StoreArchive PackStoreArchive(const std::filesystem::path& store_file,
                              const std::filesystem::path& capture_folder, std::time_t when,
                              const ZipFolderHelper& helper = ZipFolderHelper());

// Mends what a packer killed midway leaves in `capture_folder`: a work folder "qnl<stamp>[_n]"
// holding its store "qnl<stamp>[_n].qnl" with no archive of that name beside it, and partial
// archives. Each such store is put back into the capture folder as "qnl<stamp>[_n].qnl" (a
// name taken already leaves it where it is) and its emptied work folder removed; every
// partial archive is removed. A work folder beside its finished archive (kept, or left by a
// kill after the archive was complete) is left alone. One line per thing found, for the log.
std::vector<std::string> RepairInterruptedArchives(const std::filesystem::path& capture_folder);

}  // namespace qn
