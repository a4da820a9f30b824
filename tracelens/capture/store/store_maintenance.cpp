/*
 * Looks after a capture's store files while the store's writer thread fills them. ThreadBody
 * repeats RunPass, which copies the store's state into this object's lists, collects a finished
 * archive, and then rolls over, drops, archives and commits as due. A finished file goes from the
 * store's list into stored_, through the archive worker, and comes back as an archive path in
 * archived_. Save, renew and close take the same file_mutex_ as a pass, sync, and wait for the
 * worker before they ask the store to switch files. PackAndClean takes no lock of this class,
 * which is what allows that wait under file_mutex_.
 */
#include "tracelens/capture/store/store_maintenance.h"

#include <algorithm>
#include <system_error>

#include "jotline/jotline.h"
#include "tracelens/capture/archive/capture_names.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/store/folder_tree.h"
#include "tracelens/capture/store/log_store.h"

namespace fs = std::filesystem;

namespace qn {
namespace {

constexpr std::uint64_t kMiB = 1048576;
constexpr std::string_view kDumpExt = ".bin";

// An empty path or a failed lookup counts as 0 bytes instead of throwing into the pass.
std::uint64_t FileSize(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = path.empty() ? 0 : fs::file_size(path, ec);
  return ec ? 0 : size;
}

// A file the save could not move: the first one gives the reason.
void NoteLeft(SaveResult& result, const fs::path& file, const fs::path& to,
              const std::string& why) {
  result.left.push_back(file.filename().string());
  if (result.reason.empty()) {
    result.reason = file.string() + " could not be moved to " + to.string() + ": " + why;
  }
}

}  // namespace

StoreMaintenance::StoreMaintenance(CLogStore& store, CAppConfig& config, const StoreClock& clock,
                                   Packer packer)
    : store_(store),
      config_(config),
      clock_(clock),
      packer_(
          packer ? std::move(packer)
                 : Packer([](const fs::path& store_file, const fs::path& folder, std::time_t when) {
                     return PackStoreArchive(store_file, folder, when);
                   })) {}

StoreMaintenance::~StoreMaintenance() { Stop(); }

void StoreMaintenance::Start() {
  if (thread_.joinable()) return;
  {
    std::lock_guard lock(file_mutex_);
    // Counts the commit spacing from now, so the first commit comes no sooner than 500 ms after
    // the start.
    last_commit_ = clock_.Now();
  }
  run_ = true;
  thread_ = std::thread(&StoreMaintenance::ThreadBody, this);
}

// The thread is joined before the archive is finished; the other way round, a last pass could
// begin another archive after the wait. The destructor relies on this too, since the worker's job
// uses this object.
void StoreMaintenance::Stop() {
  run_ = false;
  if (thread_.joinable()) thread_.join();
  FinishArchive();
}

std::string StoreMaintenance::FinishArchive() {
  std::lock_guard lock(file_mutex_);
  return TakeArchive(archiver_.Finish());
}

void StoreMaintenance::ThreadBody() {
  while (run_) {
    RunPass();
    std::this_thread::sleep_for(kMaintenancePass);
  }
}

void StoreMaintenance::SetCommitObserver(CommitObserver observer) {
  std::lock_guard lock(file_mutex_);
  commit_observer_ = std::move(observer);
}

// Takes over what the store changed since the last look: a new capture restarts the lists,
// new finished files join stored_, and a new current file starts its age now.
void StoreMaintenance::SyncWithStore() {
  // A new capture folder makes every listed path stale. The commit index goes back to -1 so that
  // an index equal to the old capture's last one is not taken for already committed.
  const std::string capture = store_.CaptureDir();
  if (capture != capture_dir_) {
    capture_dir_ = capture;
    stored_.clear();
    archived_.clear();
    seen_stored_ = 0;
    last_committed_index_ = -1;
  }
  const std::vector<std::string> files = store_.StoredFiles();
  if (files.size() != seen_stored_) archive_retry_at_ = {};  // a roll-over: archives may go on
  // seen_stored_ is an index into the store's list: with 3 seen and 5 files now, entries 3 and 4
  // are appended. A shorter list means the store started a new one, so it is read from the
  // beginning.
  if (files.size() < seen_stored_) seen_stored_ = 0;
  for (std::size_t i = seen_stored_; i < files.size(); ++i) stored_.push_back(files[i]);
  seen_stored_ = files.size();
  const std::string path = store_.StorePath();
  if (path != store_path_) {
    store_path_ = path;
    created_at_ = clock_.Now();
  }
}

// Either limit is enough. Age is cut to whole minutes, so 9 min 59 s counts as 9 and does not meet
// a limit of 10. A size limit of 50 is met at 52428800 bytes.
bool StoreMaintenance::RollOverDue(std::uint64_t size) const {
  const int size_mb = RollOverSizeMb(config_.m_nLogSize, config_.m_bCompress);
  const int minutes = RollOverMinutes(config_.m_nLogMinute);
  const auto age = std::chrono::duration_cast<std::chrono::minutes>(clock_.Now() - created_at_);
  return age.count() >= minutes || size >= std::uint64_t(size_mb) * kMiB;
}

MaintenancePass StoreMaintenance::RunPass() {
  MaintenancePass pass;
  std::lock_guard lock(file_mutex_);
  SyncWithStore();
  // Taken over before the drop below, so an archive that has just finished counts towards the
  // kept-file limit in this same pass.
  pass.archived = TakeArchive(archiver_.TakeIfDone());
  if (store_.State() == kTaking) {
    const std::uint64_t size = FileSize(store_path_);
    if (RollOverDue(size)) {
      pass.split = store_.RequestFileSwitch(FileRequest::kSplit).executed;
      // Syncs again so that the file just closed is in stored_ for the steps below and the new
      // file's age starts now.
      SyncWithStore();
    }
    file_size_ = pass.split ? FileSize(store_path_) : size;
    // Dropping comes before ArchiveOldest because it needs an idle worker, and ArchiveOldest may
    // make it busy.
    if (config_.m_bCycDown && archiver_.Idle()) pass.deleted = DropOldest();
    if (config_.m_bCompress) ArchiveOldest();
  }
  // Stands outside the state check, so rows added before taking stopped are still committed.
  pass.committed = CommitDue();
  return pass;
}

// Removes at most one file a pass; a limit lowered by three is reached after three drops. With
// compression on only archives count, and store files still waiting to be packed are left alone.
// The entry leaves the list even when the deletion fails, so a file that cannot be deleted is
// logged once and does not block the ones after it.
std::string StoreMaintenance::DropOldest() {
  std::deque<std::string>& kept = config_.m_bCompress ? archived_ : stored_;
  const std::size_t limit = KeptFileLimit(config_.m_nStoreFiles);
  if (kept.size() <= limit) return {};
  std::string oldest = std::move(kept.front());
  kept.pop_front();
  std::error_code ec;
  fs::remove(oldest, ec);
  if (ec) WriteJotline("delete %s failed: %s", oldest.c_str(), ec.message().c_str());
  return oldest;
}

// Has the oldest finished file packed while the passes go on committing; the file stays first
// in the list until its archive is taken over.
void StoreMaintenance::ArchiveOldest() {
  if (!archiver_.Idle() || stored_.empty() || clock_.Now() < archive_retry_at_) return;
  const std::string oldest = stored_.front();
  // The job gets its own copies of the path, folder and stamp, taken here under file_mutex_,
  // because later passes may change the members while it runs.
  archiver_.Begin(oldest, [this, oldest, folder = capture_dir_, when = clock_.WallNow()] {
    return PackAndClean(oldest, folder, when);
  });
}

// A file whose archive failed stays first in the list (invariant 5); its failure is logged
// once, not at every try.
std::string StoreMaintenance::TakeArchive(std::optional<ArchiveWorker::Outcome> outcome) {
  if (!outcome) return {};
  if (!outcome->made) {
    if (outcome->store != failed_archive_) LogArchiveFailure(outcome->store, outcome->made.status);
    failed_archive_ = outcome->store;
    archive_retry_at_ = clock_.Now() + kArchiveRetrySpacing;
    return {};
  }
  // A success clears the name, so a later failure of any file is logged again.
  failed_archive_.clear();
  const std::string archive = outcome->made.archive.string();
  // The source is looked up by name rather than assumed to be first, since a new capture may have
  // cleared stored_ meanwhile. In that case the archive's path is still returned but does not
  // enter archived_.
  if (const auto listed = std::find(stored_.begin(), stored_.end(), outcome->store);
      listed != stored_.end()) {
    stored_.erase(listed);
    archived_.push_back(archive);
  }
  return archive;
}

fs::path StoreMaintenance::ArchiveFile(const fs::path& store_path, const fs::path& folder) {
  const StoreArchive made = PackAndClean(store_path, folder, clock_.WallNow());
  if (!made) LogArchiveFailure(store_path, made.status);
  return made.archive;
}

// The packer puts the store back when it fails: it stays a finished file of the capture. Runs
// on the archive worker's thread, so it reads nothing that a pass changes. The archive's
// marker goes last, once its work folder is gone or kept on purpose: a kill before that leaves
// the next start a marker that names what to finish.
StoreArchive StoreMaintenance::PackAndClean(const fs::path& store_path, const fs::path& folder,
                                            std::time_t when) {
  StoreArchive made = packer_(store_path, folder, when);
  // DeleteWorkFolder returns false both when the folder is kept by setting and when deletion
  // failed. The second question tells them apart: only the failed deletion leaves the marker in
  // place.
  if (made && (DeleteWorkFolder(made.folder, folder) || KeepFoldersToDelete())) {
    std::error_code ec;
    fs::remove(made.marker, ec);
  }
  return made;
}

void StoreMaintenance::LogArchiveFailure(const fs::path& store_path, ArchiveStatus status) {
  WriteJotline("archive %s failed: %s", store_path.c_str(),
               std::string(ArchiveStatusText(status)).c_str());
}

bool StoreMaintenance::DeleteWorkFolder(const fs::path& folder, const fs::path& within) {
  if (KeepFoldersToDelete()) return false;
  if (DeleteFolderTree(folder, within)) return true;
  WriteJotline("delete folder %s failed", folder.c_str());
  return false;
}

// The index is read before Commit. If it is 120 here and rows up to 125 arrive meanwhile, 120 is
// remembered, and the next due pass sees a difference and commits again.
bool StoreMaintenance::CommitDue() {
  const auto now = clock_.Now();
  const int last = store_.LastIndexId();
  if (now - last_commit_ < kCommitSpacing || last == last_committed_index_ ||
      store_.FirstIndexId() == -1) {
    return false;
  }
  store_.Commit();
  last_commit_ = now;
  last_committed_index_ = last;
  // Runs with file_mutex_ held, so the observer must not call RunPass, FinishArchive, a save,
  // renew or close, or SetCommitObserver: the mutex is not recursive.
  if (commit_observer_) commit_observer_(store_path_, last);
  return true;
}

// ---- save, reset, close ---------------------------------------------------------------

SaveResult StoreMaintenance::SaveAsData(const fs::path& target, bool renew) {
  std::lock_guard lock(file_mutex_);
  SyncWithStore();
  TakeArchive(archiver_.Finish());
  SaveResult result;
  result.capture_dir = capture_dir_;
  // All refusals are decided before the file switch, so a bad target leaves the running capture
  // untouched. MakeFolder comes last and creates nothing for a target that an earlier test
  // refused.
  if (target.empty()) {
    result = {SaveStatus::kNoTarget, capture_dir_, 0, {}, "no folder was named"};
  } else if (capture_dir_.empty()) {
    result = {SaveStatus::kNoCapture, capture_dir_, 0, {}, "there is no capture"};
  } else if (IsInsideFolder(target / "x", capture_dir_)) {  // the folder itself or below it
    result = {SaveStatus::kTargetInCapture, capture_dir_, 0, {},
              "the folder lies in the capture folder " + capture_dir_};
  } else if (std::string why = MakeFolder(target); !why.empty()) {
    result = {SaveStatus::kTargetFailed, capture_dir_, 0, {}, std::move(why)};
  }
  if (result.status != SaveStatus::kOk) {
    WriteJotline("SaveAsData Error: %s: %s", target.c_str(), result.reason.c_str());
    return result;
  }
  const FileSwitchResult closed =
      store_.RequestFileSwitch(renew ? FileRequest::kDetachAndRenew : FileRequest::kDetach);
  // The folder named in the switch's answer is preferred, as capture_dir_ only holds what the last
  // sync saw.
  const std::string from = closed.capture_dir.empty() ? capture_dir_ : closed.capture_dir;
  result = MoveStoreFolder(from, target);
  stored_.clear();
  archived_.clear();
  SyncWithStore();
  if (!result) {
    // Remembered for RenewFile and CloseStore, which then detach this folder instead of discarding
    // it.
    unsaved_folders_.insert(from);
    WriteJotline("SaveAsData Error: %s", result.reason.c_str());
  }
  return result;
}

// Takes no lock, because SaveAsData calls it with file_mutex_ held. The folder is listed
// completely before anything is moved, since packing and moving change its contents.
SaveResult StoreMaintenance::MoveStoreFolder(const fs::path& from, const fs::path& to) {
  SaveResult result;
  result.capture_dir = from.string();
  if (to.empty()) {
    result.status = SaveStatus::kNoTarget;
    result.reason = "no folder was named";
    return result;
  }
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (fs::path file : files) {
    if (file.extension() == kStoreExtension && config_.m_bCompress) {
      // A packed store is replaced by its archive for the move; if packing failed, the store file
      // itself is moved.
      if (fs::path archive = ArchiveFile(file, from); !archive.empty()) file = archive;
    }
    fs::path destination;
    if (file.extension() == kStoreExtension || file.extension() == kArchiveExtension) {
      destination = to / file.filename();
    } else if (file.extension() == kDumpExt) {
      destination = to / kDumpFolderName;
      if (std::string why = MakeFolder(destination); !why.empty()) {
        NoteLeft(result, file, destination, why);
        continue;
      }
      destination /= file.filename();
    } else {
      // Files of other kinds are neither moved nor reported in left. The save can therefore
      // succeed while the capture folder remains.
      continue;
    }
    if (std::error_code error; MoveFileNoReplace(file, destination, &error)) {
      ++result.moved;
    } else {
      NoteLeft(result, file, destination, error.message());
    }
  }
  if (!result.left.empty()) {
    result.status = SaveStatus::kMovesFailed;
  } else {
    fs::remove(from, ec);  // only an empty folder goes; anything else stays for the user
  }
  return result;
}

bool StoreMaintenance::RenewFile() {
  std::lock_guard lock(file_mutex_);
  SyncWithStore();
  // The worker writes into the capture folder, so its job must end before that folder can be
  // discarded.
  TakeArchive(archiver_.Finish());
  WriteJotline("Start RenewFile");
  const bool keep = unsaved_folders_.count(capture_dir_) != 0;
  const bool executed =
      store_.RequestFileSwitch(keep ? FileRequest::kDetachAndRenew : FileRequest::kRenew).executed;
  file_size_ = 0;
  SyncWithStore();
  WriteJotline("Stop RenewFile");
  return executed;
}

void StoreMaintenance::CloseStore() {
  std::lock_guard lock(file_mutex_);
  SyncWithStore();
  TakeArchive(archiver_.Finish());
  const bool keep = unsaved_folders_.count(capture_dir_) != 0;
  store_.RequestFileSwitch(keep ? FileRequest::kDetach : FileRequest::kClose);
  file_size_ = 0;
}

}  // namespace qn
