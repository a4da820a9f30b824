#include "tracelens/capture/store/log_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "jotline/jotline.h"
#include "platform/file_bytes.h"
#include "platform/program_folder.h"
#include "tracelens/capture/archive/qnz_archive.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/store/default_record_decoder.h"
#include "tracelens/capture/store/folder_tree.h"
#include "tracelens/capture/store/hot_journal.h"
#include "tracelens/capture/store/row_group.h"
#include "tracelens/capture/store/store_names.h"
#include "tracelens/capture/store/store_schema.h"

namespace qn {
namespace {

constexpr std::string_view kAutoTestFileName = "AutoTest.xml";
constexpr std::string_view kPendingSuffix = "_srcData.qn";
constexpr std::string_view kPendingErrorSuffix = "_err";
constexpr std::string_view kQueueLossRow = " records lost (receive queue full)";

// Makes the first capture folder of `name` from now on that nobody has, into `folder`, and
// holds it in `lock`: making it is the step that takes the name, so two captures (of this
// viewer or another) never share one. Empty, or why the folder cannot be made.
std::string MakeCaptureFolder(const std::string& store_folder, const std::string& name,
                              std::string& folder, FolderLock& lock) {
  std::time_t when = std::time(nullptr);
  folder = store_folder + CaptureFolderName(name, when) + "/";
  if (std::string reason = MakeFolder(store_folder); !reason.empty()) return reason;
  std::error_code error;
  while (!std::filesystem::create_directory(folder, error)) {
    if (error) return error.message();
    folder = store_folder + CaptureFolderName(name, ++when) + "/";
  }
  // Another start's repair may be looking into the new, empty folder: it lets it go at once.
  lock = FolderLock::Hold(folder);
  if (lock) return {};
  const std::error_code why(errno, std::generic_category());
  std::filesystem::remove(folder, error);  // the empty folder this call made
  return "the new folder cannot be held: " + why.message();
}

}  // namespace

// The statements of one store file, prepared once when it is created.
struct CLogStore::Statements {
  Statements(CppSQLite3DB& db, bool mini, bool source)
      : insert_row(db.Compile(std::string(schema::kInsertRow))),
        insert_rows(db.Compile(RowsInsertSql(kRowsPerInsert))),
        update_total(db.Compile(std::string(schema::kUpdateTotalCount))) {
    if (mini) insert_mini = db.Compile(std::string(schema::kInsertMiniRow));
    if (source) insert_source = db.Compile(std::string(schema::kInsertSourcePayLog));
  }
  bool Valid() const {
    return insert_row.IsValid() && insert_rows.IsValid() && update_total.IsValid();
  }

  CppSQLite3Statement insert_row;
  CppSQLite3Statement insert_rows;  // kRowsPerInsert rows
  CppSQLite3Statement update_total;
  CppSQLite3Statement insert_mini;    // invalid outside mini mode
  CppSQLite3Statement insert_source;  // invalid outside mini mode and in a rebuild
};

std::size_t PendingHexText(const std::uint8_t* bytes, std::size_t length, char* out,
                           std::size_t out_size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  constexpr std::size_t kPerByte = 4;  // "\x" and two digits
  if (out_size == 0) return 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < length && n + kPerByte < out_size; ++i) {
    out[n++] = '\\';
    out[n++] = 'x';
    out[n++] = kDigits[bytes[i] >> 4];
    out[n++] = kDigits[bytes[i] & 0xF];
  }
  out[n] = '\0';
  return n;
}

void PendingRecordBuffer::Set(std::span<const std::uint8_t> record) {
  const std::size_t size = std::min(record.size(), bytes.size());
  length.store(0, std::memory_order_relaxed);
  std::copy_n(record.begin(), size, bytes.begin());
  length.store(size, std::memory_order_release);
}

CLogStore::CLogStore(StoreHost& host, CppSQLite3DB& db, RecordDecoder* decoder, CAppConfig* config)
    : host_(host),
      db_(db),
      default_decoder_(decoder ? nullptr : std::make_unique<DefaultRecordDecoder>()),
      decoder_(decoder ? *decoder : *default_decoder_),
      config_(config) {
  db_.SetShared(true);  // the writer thread and the views use it
}

CLogStore::~CLogStore() {
  Stop();
  DbLock lock(db_);
  statements_.reset();
}

void CLogStore::SetStoreRoot(std::string root) {
  std::lock_guard lock(names_mutex_);
  store_root_ = std::move(root);
}

std::string CLogStore::CaptureDir() const {
  std::lock_guard lock(names_mutex_);
  return m_strCaptureDir;
}

std::string CLogStore::StorePath() const {
  std::lock_guard lock(names_mutex_);
  return m_strStorePath;
}

std::vector<std::string> CLogStore::StoredFiles() const {
  std::lock_guard lock(names_mutex_);
  return m_storedFiles;
}

std::chrono::steady_clock::time_point CLogStore::StoreCreatedAt() const {
  std::lock_guard lock(names_mutex_);
  return store_created_at_;
}

// ---- start and stop -------------------------------------------------------------------

int CLogStore::Start(MsgQueue* recv_queue, std::string name) {
  return StartWriter(recv_queue, std::move(name), false);
}

// A running writer is refused before anything changes: a refused rebuild never marks the
// running capture (or rebuild) as rebuilding or not.
int CLogStore::StartWriter(MsgQueue* recv_queue, std::string name, bool rebuild) {
  std::lock_guard lock(request_mutex_);
  if (writer_running_ || !recv_queue) return 0;
  rebuilding_ = rebuild;
  {
    // Whatever file a former run left open is finished before the new capture.
    DbLock db_lock(db_);
    CloseDb();
  }
  {
    std::lock_guard names(names_mutex_);
    m_strCaptureName = std::move(name);
  }
  m_pRecvQueue = recv_queue;
  queue_drops_seen_ = recv_queue->Dropped();
  // A capture counts its losses afresh; a rebuild adds to those of the capture before it, which
  // stay the run's books until the next capture starts.
  if (!rebuild) {
    queue_lost_ = 0;
    queue_lost_log_.Reset();
    DbLock db_lock(db_);
    rows_lost_ = 0;
    rows_lost_log_.Reset();
  }
  next_file_try_ = std::chrono::steady_clock::time_point{};
  m_nState = kOpening;
  m_bRun = true;
  {
    std::lock_guard done(writer_done_mutex_);
    writer_done_ = false;
  }
  writer_running_ = true;
  m_pWriterThread = std::thread(&CLogStore::WriterThread, this);
  return 1;
}

int CLogStore::StartRebuild(MsgQueue* recv_queue) { return StartWriter(recv_queue, "", true); }

void CLogStore::Stop() {
  if (!m_pWriterThread.joinable()) return;
  const auto drain_until = std::chrono::steady_clock::now() + kStopDrainBound;
  // Splitting is a passing state: the writer takes records again right after it.
  auto draining = [this] { return m_nState != kClosed && m_pRecvQueue->Count() != 0; };
  while (draining() && std::chrono::steady_clock::now() < drain_until) {
    std::this_thread::sleep_for(kWriterPoll);
  }
  m_bRun = false;
  {
    std::unique_lock done(writer_done_mutex_);
    if (!writer_done_cv_.wait_for(done, kWriterJoinWarning, [this] { return writer_done_; })) {
      WriteJotline("log store writer still busy after %d ms, waiting",
                   static_cast<int>(kWriterJoinWarning.count()));
    }
  }
  m_pWriterThread.join();
  {
    DbLock lock(db_);
    if (StoreFileRemoved()) {
      const std::uint64_t lost = DropRemovedFile();
      ReportUnavailable(StorePath(), "the store file was removed while capturing; its " +
                                         std::to_string(lost) + " rows are lost");
    }
    CountRecordsLeft();
    CommitFile();
    LogRowsLost(true);
  }
  LogQueueLoss(true);
  rebuilding_ = false;
}

// ---- the writer thread ----------------------------------------------------------------

void CLogStore::WriterThread() {
  if (!rebuilding_) RepairInterruptedArchivesOfName();
  while (m_bRun) {
    if (requests_waiting_) ServeRequests();
    if (store_removed_.exchange(false)) RecreateRemovedStore();
    switch (m_nState.load()) {
      case kTaking:
        if (storing_stopped_ && FileRetryDue()) ResumeStoring();
        TakeRecords();
        break;
      case kOpening:
        // Without a capture folder records are still taken: their rows count as lost.
        if (!FileRetryDue() || !NewCapture()) TakeRecords();
        break;
      default:
        std::this_thread::sleep_for(kWriterPoll);
        break;
    }
  }
  {
    // From here on requesters run their switches themselves; serve what is queued first.
    std::lock_guard lock(request_mutex_);
    writer_running_ = false;
  }
  ServeRequests();
  std::lock_guard done(writer_done_mutex_);
  writer_done_ = true;
  writer_done_cv_.notify_all();
}

// A batch notes the queue's drops up to its pop, under the pop's lock: the records they
// lost are older than the batch, so their row goes right before its first record.
bool CLogStore::TakeRecords() {
  if (m_pRecvQueue->PopBatch(batch_, kWriterBatch, kRecordPopBufferSize, kWriterPoll) == 0) {
    NoteQueueDrops(batch_.DroppedBefore());
    return false;
  }
  StoreBatch(batch_);
  return true;
}

// Rows are kept and inserted a group at a time; records to dispatch wait for the batch's
// last rows.
void CLogStore::StoreBatch(MsgBatch& batch) {
  grouping_ = true;
  NoteQueueDrops(batch.DroppedBefore());
  for (std::size_t i = 0; i < batch.Size(); ++i) StoreRecord(batch[i]);
  {
    DbLock lock(db_);
    FlushRows();
  }
  grouping_ = false;
  for (const std::span<std::uint8_t> record : held_dispatch_) {
    m_pDispatchQueue->Push(record, FullMode::kDropOldestHalf);
  }
  held_dispatch_.clear();
}

void CLogStore::StoreRecord(std::span<std::uint8_t> record) {
  pending_.Set(record);
  StoreSourceRecord(record);
  Dispatch(record, decoder_.DecodeFrame(record, *this));
}

// While the modem's version is not confirmed, mini mode keeps every record as it came.
void CLogStore::StoreSourceRecord(std::span<std::uint8_t> record) {
  if (rebuilding_ || !mini_mode_ || !version_unconfirmed_) return;
  DbLock lock(db_);
  if (statements_ && statements_->insert_source.IsValid()) {
    BindPayload(statements_->insert_source, 1, record);
    if (statements_->insert_source.ExecDML() != 1) NoteIndexRowLost("SourcePayLog");
  }
}

// Once the writer is joined nothing takes the queue's records any more: they are lost.
void CLogStore::CountRecordsLeft() {
  NoteQueueDrops(m_pRecvQueue->Dropped());
  const std::size_t left = m_pRecvQueue->DropOldest(m_pRecvQueue->Count());
  if (left == 0) return;
  queue_drops_seen_ += left;  // discarded here, not dropped by a full queue
  rows_lost_ += left;
  WriteJotline("%zu records still queued at stop, not stored", left);
}

void CLogStore::NoteQueueDrops(std::uint64_t dropped) {
  if (dropped <= queue_drops_seen_) return;
  const std::uint64_t lost = dropped - queue_drops_seen_;
  queue_drops_seen_ = dropped;
  queue_lost_ += lost;
  decoder_.InsertWarningRow(*this, std::to_string(lost) + std::string(kQueueLossRow));
  decoder_.OnRecordsDropped(*this);
  LogQueueLoss(false);
}

void CLogStore::LogQueueLoss(bool now_anyway) {
  const std::uint64_t lost = queue_lost_;
  if (queue_lost_log_.Due(lost, now_anyway)) {
    WriteJotline("%llu records lost so far (receive queue full)",
                 static_cast<unsigned long long>(lost));
  }
}

void CLogStore::Dispatch(std::span<std::uint8_t> record, const DecodeVerdict& verdict) {
  // The record carries its row's PC date and time in its header: the views read them there.
  if (!verdict.dispatch || rebuilding_ || !m_pDispatchQueue) return;
  if (grouping_) {
    held_dispatch_.push_back(record);
  } else {
    m_pDispatchQueue->Push(record, FullMode::kDropOldestHalf);
  }
}

// ---- file requests --------------------------------------------------------------------

FileSwitchResult CLogStore::RequestFileSwitch(FileRequest request) {
  std::unique_lock lock(request_mutex_);
  if (!writer_running_) return Execute(request);
  PendingRequest pending{request, {}, false};
  requests_.push_back(&pending);
  requests_waiting_ = true;
  request_done_.wait(lock, [&pending] { return pending.done; });
  return pending.result;
}

void CLogStore::ServeRequests() {
  std::lock_guard lock(request_mutex_);
  while (!requests_.empty()) {
    PendingRequest* pending = requests_.front();
    requests_.pop_front();
    pending->result = Execute(pending->request);
    pending->done = true;
  }
  requests_waiting_ = false;
  request_done_.notify_all();
}

FileSwitchResult CLogStore::Execute(FileRequest request) {
  FileSwitchResult result{true, CaptureDir(), StorePath()};
  switch (request) {
    case FileRequest::kSplit:
      if (m_nState != kTaking) return {false, result.capture_dir, result.store_path};
      if (storing_stopped_) {
        ResumeStoring();
      } else {
        SplitStore();
      }
      break;
    case FileRequest::kClose:
      m_nState = kClosed;
      CloseStoreFile();
      break;
    case FileRequest::kRenew: {
      DbLock lock(db_);
      CloseDb();
      DeleteCaptureFolder(result.capture_dir);
      m_nState = kOpening;
      NewCapture();
      break;
    }
    case FileRequest::kDetach: {
      DbLock lock(db_);
      CloseDb();
      m_nState = kClosed;
      break;
    }
    case FileRequest::kDetachAndRenew: {
      DbLock lock(db_);
      CloseDb();
      m_nState = kOpening;
      NewCapture();
      break;
    }
  }
  return result;
}

// ---- captures and store files ---------------------------------------------------------

std::string CLogStore::StoreFolder(std::string* capture_name) const {
  std::string root;
  {
    std::lock_guard lock(names_mutex_);
    root = store_root_;
    *capture_name = m_strCaptureName;
  }
  return StoreFolderPath(root.empty() ? CAppConfig::StoreRoot() : root);
}

// A run killed while it wrote, archived or rolled over left hot journals beside its stores,
// stores in archive work folders of its captures, where neither the viewer nor a capture
// looks, or store files of no bytes: the journals are rolled back first, then the stores go
// back (or their archives are finished) and what holds nothing goes, before this capture
// starts. Only captures of this name are looked at, and of them only the folders no live
// program holds (FolderLock): a folder held is being written right now. Work folders that
// "delCatch" keeps stay.
void CLogStore::RepairInterruptedArchivesOfName() {
  std::string name;
  const std::string store_folder = StoreFolder(&name);
  const bool keep_work_folders = KeepFoldersToDelete();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(store_folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_directory(ec) || it->is_symlink(ec) ||
        !IsCaptureFolderOf(it->path().filename().string(), name))
      continue;
    const FolderLock held = FolderLock::TryHold(it->path());
    if (!held) continue;
    for (const std::string& line : RollBackHotJournals(it->path()))
      WriteJotline("%s", line.c_str());
    for (const std::string& line : RepairInterruptedArchives(it->path(), keep_work_folders))
      WriteJotline("%s", line.c_str());
  }
}

bool CLogStore::NewCapture() {
  decoder_.OnNewCapture();
  std::string name;
  // A capture folder is never shared: a second capture within the same second (a renew while
  // the old folder is kept for saving) takes the next free second.
  const std::string store_folder = StoreFolder(&name);
  std::string folder;
  FolderLock held;
  if (const std::string reason = MakeCaptureFolder(store_folder, name, folder, held);
      !reason.empty()) {
    PauseStoring();
    ReportUnavailable(folder, "the capture folder cannot be created: " + reason);
    return false;
  }
  {
    std::lock_guard lock(names_mutex_);
    capture_locks_.push_back(std::move(held));
    m_strCaptureDir = folder;
    capture_store_folder_ = store_folder;
    m_storedFiles.clear();
    m_strStorePath.clear();
  }
  CreateStore();
  return true;
}

bool CLogStore::CreateStore() {
  DbLock lock(db_);
  statements_.reset();
  db_.Close();
  m_nNextIndexId = 1;
  m_nFirstIndexId = -1;
  m_nLastIndexId = -1;
  uncommitted_rows_ = 0;

  const std::string folder = CaptureDir();
  // Names in a capture folder only grow (TakeNextStoreName): two files made within one second,
  // or a name freed by the kept-file limit, never make a file reopened and renumbered from 1;
  // and no archive of the capture holds the name's stem.
  std::error_code name_error;
  const std::string name = TakeNextStoreName(folder, std::time(nullptr), name_error);
  if (name.empty()) {
    PauseStoring();
    ReportUnavailable(folder, "no store file can be created: " + name_error.message());
    return false;
  }
  const std::string path = folder + name;
  std::string previous;
  {
    std::lock_guard names(names_mutex_);
    previous = std::exchange(m_strStorePath, path);
    store_created_at_ = std::chrono::steady_clock::now();
  }
  m_nState = kTaking;
  if (const std::string failure = OpenStore(path); !failure.empty()) {
    // A half-made file holds no row: it goes, and the file before it stays the current one.
    statements_.reset();
    db_.Close();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path + "-journal", ignored);
    {
      std::lock_guard names(names_mutex_);
      m_strStorePath = previous;
    }
    PauseStoring();
    ReportUnavailable(path, failure);
    return false;
  }
  storing_stopped_ = false;
  unavailable_reported_ = false;
  index_loss_logged_ = false;
  decoder_.OnStoreCreated(*this);
  return true;
}

std::string CLogStore::OpenStore(const std::string& path) {
  // While a failure is reported, the retries that follow it fail the same way: not logged.
  const bool log = !unavailable_reported_;
  if (!db_.Open(path, true)) {
    if (log) WriteJotline("Create database is failed %s", path.c_str());
    return db_.LastError().ErrorMessage();
  }
  if (std::string failure = CreateTables(); !failure.empty()) {
    if (log) WriteJotline("Create table is failed %s", failure.c_str());
    return failure;
  }
  db_.BeginTransaction();
  StoreAutoTestFile();
  const bool mini = mini_mode_;
  statements_ = std::make_unique<Statements>(db_, mini, mini && !rebuilding_);
  if (statements_->Valid()) return {};
  statements_.reset();
  return db_.LastError().ErrorMessage();
}

// The first step that fails ends the creation: what follows it would only fail for its sake.
std::string CLogStore::CreateTables() {
  const bool mini = mini_mode_;
  const std::string_view steps[] = {
      schema::kPragmaSynchronousOff,
      schema::kCreateTracelens,
      schema::kCreateTotalCount,
      mini ? schema::kCreateMiniLog : std::string_view(),
      schema::kInsertTotalCountRows,
      schema::kCreateAutoExportLogTable,
      schema::kCreateAutoATLogTable,
      mini && !rebuilding_ ? schema::kCreateSourcePayLog : std::string_view(),
      schema::kCreateAutoTestTable,
  };
  for (std::string_view sql : steps) {
    if (sql.empty() || db_.ExecDML(std::string(sql)) >= 0) continue;
    return db_.LastError().ErrorMessage();
  }
  return {};
}

// The program folder's case file goes into the store as it is, when it is a regular file (a FIFO
// would hold the writer, a device never end) that a played store gives back whole.
void CLogStore::StoreAutoTestFile() {
  const std::string path = GetExeDir() + std::string(kAutoTestFileName);
  std::error_code why;
  const std::optional<std::vector<std::uint8_t>> bytes = ReadFileBytes(path, &why);
  if (!bytes) {
    if (why == std::errc::invalid_argument)
      WriteJotline("%s not stored: not a regular file", path.c_str());
    else if (why != std::errc::no_such_file_or_directory)
      WriteJotline("%s not stored: %s", path.c_str(), why.message().c_str());
    return;
  }
  if (bytes->size() > static_cast<std::size_t>(kPlayedValueLimit)) {
    WriteJotline("%s not stored: %zu bytes, more than a played store gives back", path.c_str(),
                 bytes->size());
    return;
  }
  CppSQLite3Statement insert = db_.Compile(std::string(schema::kInsertAutoTest));
  BindPayload(insert, 1, *bytes);
  if (insert.ExecDML() < 0) {
    WriteJotline("store %s failed: %s", kAutoTestFileName.data(),
                 insert.LastError().ErrorMessage().c_str());
  }
}

void CLogStore::SplitStore() {
  if (StoreFileRemoved()) {  // nothing left to finish: a new file takes over, if it can
    RecreateRemovedStore();
    return;
  }
  m_nState = kSplitting;
  WriteJotline("start split file");
  host_.OnStoreRenewed();
  {
    DbLock lock(db_);
    CommitFile();
  }
  // A file whose last commit failed keeps what it committed before: it is finished too, once
  // a new file takes over.
  ReplaceStoreFile();
  if (mini_mode_) host_.OnRefreshLogList();
  WriteJotline("start split file finish");
}

void CLogStore::CloseDb() {
  CommitFile();
  statements_.reset();
  db_.Close();
  if (config_) config_->m_bStoreDirty = 0;
}

void CLogStore::CloseStoreFile() {
  {
    DbLock lock(db_);
    CloseDb();
  }
  DeleteCaptureFolder(CaptureDir());
  if (m_pRecvQueue) m_pRecvQueue->Clear();
}

void CLogStore::DeleteCaptureFolder(const std::string& folder) const {
  if (folder.empty()) return;
  if (KeepFoldersToDelete()) return;
  std::string store_folder;
  {
    std::lock_guard lock(names_mutex_);
    store_folder = capture_store_folder_;
  }
  // Only a folder that (links resolved) lies under the store folder is ever deleted.
  if (!DeleteFolderTree(folder, store_folder)) {
    WriteJotline("capture folder %s not deleted: outside %s or not removable", folder.c_str(),
                 store_folder.c_str());
  }
}

std::string CLogStore::WriteTotalCount() {
  // A file without rows keeps its (1, 0), (2, 0): -1 would read as a row count of one.
  if (!statements_ || m_nFirstIndexId == -1) return {};
  CppSQLite3Statement& update = statements_->update_total;
  const int values[][2] = {{m_nFirstIndexId, 1}, {m_nLastIndexId, 2}};
  for (const auto& [count, id] : values) {
    update.BindInt(1, count);
    update.BindInt(2, id);
    if (update.ExecDML() < 0) {
      std::string failure = update.LastError().ErrorMessage();
      WriteJotline("TotalCount of %s not written: %s", StorePath().c_str(), failure.c_str());
      return failure;
    }
  }
  return {};
}

// TotalCount goes into the transaction whose rows it counts: a commit that fails takes both
// back, so a committed TotalCount always agrees with the rows.
void CLogStore::CommitFile() {
  std::string failure = WriteTotalCount();
  if (failure.empty()) {
    if (db_.CommitTransaction()) {
      uncommitted_rows_ = 0;
      return;
    }
    if (!statements_) return;
    failure = db_.LastError().ErrorMessage();
  }
  WriteJotline("commit of %s failed: %s", StorePath().c_str(), failure.c_str());
  StopStoring(failure, 0);
}

void CLogStore::StopStoring(std::string reason, std::uint64_t refused) {
  // SQLite may have rolled the transaction back itself; what it kept is committed, with its
  // TotalCount, if it can be.
  std::uint64_t lost = refused + DiscardRows();
  if (!db_.InTransaction() || !WriteTotalCount().empty() || !db_.CommitTransaction()) {
    db_.RollbackTransaction();
    lost += uncommitted_rows_;
  }
  uncommitted_rows_ = 0;
  statements_.reset();
  PauseStoring();
  rows_lost_ += lost;
  ReportUnavailable(StorePath(), reason);
  LogRowsLost(true);
}

void CLogStore::PauseStoring() {
  storing_stopped_ = true;
  next_file_try_ = std::chrono::steady_clock::now() + kFileRetrySpacing;
}

bool CLogStore::FileRetryDue() const {
  return std::chrono::steady_clock::now() >= next_file_try_.load();
}

// A new file takes the rows when the folder and the file can be made; the paused file, with
// what it committed, then joins the capture's finished files.
void CLogStore::ResumeStoring() {
  const std::string folder = CaptureDir();
  if (const std::string reason = MakeFolder(folder); !reason.empty()) {
    PauseStoring();
    ReportUnavailable(folder, "the capture folder cannot be created: " + reason);
    return;
  }
  if (!ReplaceStoreFile()) return;
  WriteJotline("storing goes on in %s", StorePath().c_str());
  host_.OnStoreRenewed();
}

// The file replaced stays the current one until its successor exists: until then nothing
// (an archive, the kept-file limit) takes it away.
bool CLogStore::ReplaceStoreFile() {
  const std::string replaced = StorePath();
  if (!CreateStore()) return false;
  std::error_code ec;
  std::lock_guard names(names_mutex_);
  if (!replaced.empty() && std::filesystem::exists(replaced, ec)) m_storedFiles.push_back(replaced);
  return true;
}

void CLogStore::LogRowsLost(bool now_anyway) {
  const std::uint64_t lost = rows_lost_;
  if (rows_lost_log_.Due(lost, now_anyway)) {
    WriteJotline("%llu rows not stored so far (%s)", static_cast<unsigned long long>(lost),
                 StorePath().c_str());
  }
}

bool CLogStore::StoreFileRemoved() const {
  DbLock lock(db_);  // statements_
  const std::string path = StorePath();
  struct stat info {};
  return statements_ && !path.empty() && ::stat(path.c_str(), &info) != 0 &&
         (errno == ENOENT || errno == ENOTDIR);
}

std::uint64_t CLogStore::DropRemovedFile() {
  const int first = m_nFirstIndexId;
  const std::uint64_t lost =
      (first == -1 ? 0 : std::uint64_t(m_nLastIndexId - first + 1)) + DiscardRows();
  rows_lost_ += lost;
  uncommitted_rows_ = 0;
  statements_.reset();
  db_.Close();
  LogRowsLost(false);
  return lost;
}

void CLogStore::RecreateRemovedStore() {
  const std::string path = StorePath();
  std::uint64_t lost = 0;
  {
    DbLock lock(db_);
    if (!StoreFileRemoved()) return;
    lost = DropRemovedFile();
  }
  const std::string gone =
      "the store file was removed while capturing; its " + std::to_string(lost) + " rows are lost";
  if (const std::string reason = MakeFolder(CaptureDir()); !reason.empty()) {
    PauseStoring();
    ReportUnavailable(path, gone + ", and its folder cannot be made again: " + reason);
    return;
  }
  ReportUnavailable(path, gone + "; storing goes on in a new file");
  host_.OnStoreRenewed();
  CreateStore();
}

void CLogStore::NoteIndexRowLost(const char* table) {
  ++index_rows_lost_;
  if (!index_loss_logged_.exchange(true))
    WriteJotline("%s row not written in %s: %s", table, StorePath().c_str(),
                 db_.LastError().ErrorMessage().c_str());
}

void CLogStore::Commit() {
  DbLock lock(db_);
  if (StoreFileRemoved()) {
    store_removed_ = true;  // the writer, owner of the files, makes a new one
    return;
  }
  if (!statements_) return;  // storing paused, or no file opened: nothing to commit
  CommitFile();
  if (statements_) db_.BeginTransaction();
}

void CLogStore::ReportUnavailable(const std::string& path, const std::string& reason) {
  if (unavailable_reported_.exchange(true)) return;
  WriteJotline("store unavailable %s: %s", path.c_str(), reason.c_str());
  host_.OnStoreUnavailable(path, reason);
}

// ---- rows -----------------------------------------------------------------------------

int CLogStore::InsertRow(LogRowInfo& row, std::span<const std::uint8_t> payload) {
  DbLock lock(db_);
  if (!statements_) {
    ++rows_lost_;
    LogRowsLost(false);
    return -1;
  }
  const int index_id = m_nNextIndexId;
  if (grouping_) {
    group_.Add(index_id, row, payload);
    m_nNextIndexId = index_id + 1;
    if (group_.Size() == kRowsPerInsert && !FlushRows()) return -1;
  } else {
    RowIntegers integers = IntegersOf(row);
    integers[0] = index_id;
    CppSQLite3Statement& insert = statements_->insert_row;
    BindRowColumns(insert, 0, integers, row.Content, payload);
    if (!insert.ExecInsert()) {
      StopStoring(insert.LastError().ErrorMessage(), 1);
      return -1;
    }
    m_nNextIndexId = index_id + 1;
    NoteRowsStored(index_id, index_id);
  }
  row.IndexId = index_id;
  return index_id;
}

bool CLogStore::InsertMiniRow(int index_id) {
  DbLock lock(db_);
  if (!statements_ || !statements_->insert_mini.IsValid()) return false;
  if (grouping_ && index_id > m_nLastIndexId) {
    group_.AddMini(index_id);  // goes in after its row
    return true;
  }
  return ExecMiniRow(index_id);
}

bool CLogStore::ExecMiniRow(std::int64_t index_id) {
  statements_->insert_mini.BindInt(1, index_id);
  if (statements_->insert_mini.ExecDML() == 1) return true;
  NoteIndexRowLost("miniLog");
  return false;
}

std::uint64_t CLogStore::DiscardRows() {
  const std::uint64_t rows = group_.Size();
  group_.Clear();
  return rows;
}

void CLogStore::NoteRowsStored(int first, int last) {
  uncommitted_rows_ += last - first + 1;
  if (m_nFirstIndexId == -1) m_nFirstIndexId = first;
  m_nLastIndexId = last;
}

// A full group goes in one statement; fewer rows one statement each, so that the rows before
// a refused one are kept.
bool CLogStore::FlushRows() {
  if (group_.Empty()) return true;
  const int first = static_cast<int>(group_.IndexIdAt(0));
  std::size_t stored = 0;
  CppSQLite3Statement* failed = nullptr;
  if (group_.Size() == kRowsPerInsert) {
    CppSQLite3Statement& insert = statements_->insert_rows;
    for (std::size_t i = 0; i < kRowsPerInsert; ++i) {
      group_.BindRow(i, insert, static_cast<int>(i * kRowColumns));
    }
    if (insert.ExecInsert()) {
      stored = kRowsPerInsert;
    } else {
      failed = &insert;
    }
  } else {
    CppSQLite3Statement& insert = statements_->insert_row;
    for (; stored < group_.Size() && !failed; ++stored) {
      group_.BindRow(stored, insert, 0);
      if (!insert.ExecInsert()) failed = &insert;
    }
    if (failed) --stored;
  }
  const std::size_t refused = group_.Size() - stored;
  if (stored > 0) NoteRowsStored(first, first + static_cast<int>(stored) - 1);
  if (statements_->insert_mini.IsValid()) {
    for (const std::int64_t index_id : group_.MiniRows()) {
      if (index_id < first + static_cast<std::int64_t>(stored)) ExecMiniRow(index_id);
    }
  }
  group_.Clear();
  if (!failed) return true;
  m_nNextIndexId = first + static_cast<int>(stored);  // a refused row takes no number
  StopStoring(failed->LastError().ErrorMessage(), refused);
  return false;
}

// ---- crash copy -----------------------------------------------------------------------

std::string CLogStore::DumpPendingRawData(const std::string& base_path) const {
  const std::string path = base_path + std::string(kPendingSuffix);
  const std::size_t length = pending_.length.load(std::memory_order_acquire);
  std::string text(length * 4 + 1, '\0');
  text.resize(PendingHexText(pending_.bytes.data(), length, text.data(), text.size()));
  if (text.empty()) return path + std::string(kPendingErrorSuffix);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!(out << text)) return path + std::string(kPendingErrorSuffix);
  return text;
}

}  // namespace qn
