// StoreMaintenance: the life of a capture's store files beside CLogStore's writer thread.
// One pass every 10 ms rolls the current file over by size and age, keeps the number of
// finished files (or archives) within the setting, has one finished file at a time packed into
// a ".qnz" archive on a thread of its own (ArchiveWorker), and commits the open transaction at
// most every 500 ms, also while an archive is being packed. It also saves a
// capture into a folder the user names, and resets or closes the capture.
//
// Invariants:
//   (1) Files are switched only by the store's owner of the files (CLogStore::RequestFileSwitch):
//       this class asks and waits, it never opens or closes a store file itself.
//   (2) file_mutex_ serialises a pass against save, reset and close: a file is never archived,
//       deleted or committed while a save moves the capture. Save, reset, close and Stop wait
//       for the archive under way first; no finished file is dropped while one is under way.
//   (3) A commit happens only when rows were added since the last one and 500 ms have passed.
//   (4) A folder that still holds files a save could not move is never deleted by a later
//       reset or close of that capture; it is left for the user.
//   (5) An archive that fails leaves its store file where it was and in the list of finished
//       files; nothing is deleted for it (nor when its archive does not read back). It is tried
//       again kArchiveRetrySpacing later, or at the next roll-over, whichever comes first (a full
//       disk would otherwise have every pass write and remove a partial archive), and its failure
//       is logged once.
// Settings are read from CAppConfig on every pass; "sysCfg" "delCatch" at every deletion.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tracelens/capture/archive/qnz_archive.h"
#include "tracelens/capture/store/archive_worker.h"
#include "tracelens/capture/store/store_clock.h"

namespace qn {

class CLogStore;
class CAppConfig;

inline constexpr std::chrono::milliseconds kMaintenancePass{10};
inline constexpr std::chrono::milliseconds kCommitSpacing{500};
inline constexpr std::chrono::milliseconds kArchiveRetrySpacing{1000};
inline constexpr std::string_view kDumpFolderName = "UEDumpFiles";

// What one pass did (tests and statistics).
struct MaintenancePass {
  bool split = false;
  bool committed = false;
  std::string deleted;   // the oldest file or archive dropped by the kept-file limit
  std::string archived;  // an archive finished since the last pass
};

enum class SaveStatus {
  kOk,
  kNoTarget,         // empty target
  kTargetInCapture,  // the target lies inside the capture folder itself
  kTargetFailed,     // the target folder cannot be made
  kNoCapture,        // no capture folder to save
  kMovesFailed,      // some files stayed behind in the capture folder
};

struct SaveResult {
  SaveStatus status = SaveStatus::kOk;
  std::string capture_dir;        // the folder that was saved
  int moved = 0;                  // files moved into the target
  std::vector<std::string> left;  // file names that stayed in capture_dir
  std::string reason;             // why the save failed, with the system's message where it has one
  explicit operator bool() const { return status == SaveStatus::kOk; }
};

class StoreMaintenance {
 public:
  // Called after each commit with the store file and its last committed IndexId.
  using CommitObserver = std::function<void(const std::string& store_path, int last_index_id)>;
  // Packs a finished store into an archive of `folder` stamped `when` (PackStoreArchive).
  using Packer = std::function<StoreArchive(const std::filesystem::path& store_file,
                                            const std::filesystem::path& folder, std::time_t when)>;

  StoreMaintenance(CLogStore& store, CAppConfig& config,
                   const StoreClock& clock = DefaultStoreClock(), Packer packer = {});
  ~StoreMaintenance();
  StoreMaintenance(const StoreMaintenance&) = delete;
  StoreMaintenance& operator=(const StoreMaintenance&) = delete;

  // The thread runs RunPass every 10 ms until Stop; Stop joins it.
  void Start();
  void Stop();
  bool IsRunning() const { return thread_.joinable(); }

  // One maintenance pass (the thread's body; tests call it directly).
  MaintenancePass RunPass();
  // Waits for the archive under way, if any, and takes it over: its path, or empty when none
  // was under way or it failed.
  std::string FinishArchive();

  // Closes the capture's current file and moves its ".qnl", ".qnz" and ".bin" files into
  // `target` (".bin" into its "UEDumpFiles"); with `renew` capturing goes on in a new folder.
  // With compression on, a store file is archived before it is moved.
  SaveResult SaveAsData(const std::filesystem::path& target, bool renew);
  // Moves the files of `from` into `to` without replacing any file there.
  SaveResult MoveStoreFolder(const std::filesystem::path& from, const std::filesystem::path& to);
  // Discards the current capture and starts a new one. False when nothing was switched.
  bool RenewFile();
  // Closes the current file for good and discards the capture.
  void CloseStore();

  // Packs the finished store `store_path` into a ".qnz" in `folder` and removes the archive's
  // work folder (unless captures are kept). The archive's path, or empty when packing failed.
  std::filesystem::path ArchiveFile(const std::filesystem::path& store_path,
                                    const std::filesystem::path& folder);

  void SetCommitObserver(CommitObserver observer);
  // Size of the current store file at the last pass, bytes.
  std::uint64_t CurrentFileSize() const { return file_size_.load(); }

 private:
  void ThreadBody();
  void SyncWithStore();
  bool RollOverDue(std::uint64_t size) const;
  std::string DropOldest();
  void ArchiveOldest();
  std::string TakeArchive(std::optional<ArchiveWorker::Outcome> outcome);
  StoreArchive PackAndClean(const std::filesystem::path& store_path,
                            const std::filesystem::path& folder, std::time_t when);
  static void LogArchiveFailure(const std::filesystem::path& store_path, ArchiveStatus status);
  bool CommitDue();
  // "sysCfg" "delCatch" keeps folders that would be deleted.
  bool DeleteWorkFolder(const std::filesystem::path& folder, const std::filesystem::path& within);

  CLogStore& store_;
  CAppConfig& config_;
  const StoreClock& clock_;
  const Packer packer_;

  std::atomic<bool> run_{false};
  std::thread thread_;
  std::atomic<std::uint64_t> file_size_{0};

  std::mutex file_mutex_;  // guards everything below
  std::string capture_dir_;
  std::string store_path_;
  std::chrono::steady_clock::time_point created_at_{};
  std::size_t seen_stored_ = 0;       // entries of CLogStore::StoredFiles taken over
  std::deque<std::string> stored_;    // finished store files, oldest first
  std::deque<std::string> archived_;  // archives made from them, oldest first
  std::string failed_archive_;        // the file whose archive failed last (logged once)
  std::chrono::steady_clock::time_point archive_retry_at_{};  // no archive before it
  std::chrono::steady_clock::time_point last_commit_{};
  int last_committed_index_ = -1;
  std::set<std::string> unsaved_folders_;  // captures a save could not empty
  CommitObserver commit_observer_;
  ArchiveWorker archiver_;  // packs stored_'s oldest file while passes go on
};

}  // namespace qn
