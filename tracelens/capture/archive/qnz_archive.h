// The log archive ".qnz": a zip archive of one folder holding one finished log store.
//
//   capture folder/
//     qnl20190312101530.qnz          the archive ("qnl" + 14-digit local time stamp + ".qnz")
//       qnl20190312101530/qnl20190312101530.qnl    its one item
//
// The stamp is the local time of packing: year (4 digits), month, day, hour, minute and second
// (2 digits each). The stored item name uses '/' between the folder and the store, as every zip
// tool does, so `unzip` recreates the folder; the folder separator is never a character of the
// stored name. An archive takes the first stem "qnl<stamp>", "qnl<stamp>_1", ... none of whose
// names (folder, store, archive) is taken in the capture folder (capture_names.h), so that it
// replaces no archive and its work folder never shares a stem with a store.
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
  std::filesystem::path marker;   // StemMarker of the archive: the caller removes it last
  explicit operator bool() const { return status == ArchiveStatus::kOk; }
};

// Moves the finished store `store_file` into a new folder of `capture_folder` under the archive
// name and packs that folder into the ".qnz" beside it, stamped with `when`. The archive gets
// the store's permissions. The archive's marker (capture_names.h) is written first. The archive
// counts as made only once the viewer's unpacker has read it back (ZipFolderHelper::ReadBack)
// and found the store's bytes in it. On success the folder still holds the store: the caller
// deletes it (or keeps it, when captures are kept), then removes the marker. On failure the
// store is moved back to `store_file`, the folder and the marker removed, and no archive
// exists: nothing is lost.
StoreArchive PackStoreArchive(const std::filesystem::path& store_file,
                              const std::filesystem::path& capture_folder, std::time_t when,
                              const ZipFolderHelper& helper = ZipFolderHelper());

// Mends what a run killed midway left in `capture_folder` (a folder no live program holds),
// so that every row is again in a ".qnl" or ".qnz" of the folder. Only what a marker names is
// touched, file by file, and the marker goes last:
//   - the store in the work folder, when no sound archive holds it (killed before or while the
//     archive was written), goes back into the capture folder under the first free stem from
//     its own on (capture_names.h); when the archive holds it, it goes, unless
//     `keep_work_folders` (captures are kept);
//   - the partial archive goes, and the work folder when nothing else is in it; a work folder
//     holding anything else is left where it is, and told.
// A store file of no bytes (killed right after a roll-over made it) holds no log and goes.
// One line per thing done, for the log; a second run over the same folder finds nothing.
std::vector<std::string> RepairInterruptedArchives(const std::filesystem::path& capture_folder,
                                                   bool keep_work_folders);

}  // namespace qn
