// CLogStore: the writer side of the live log store. Records from the receive queue become
// numbered rows of a ".qnl" store file in a capture folder.
//
// Invariants:
//   (1) One owner opens, closes, splits and renews store files: the writer thread while it
//       runs, otherwise the thread that calls RequestFileSwitch (under request_mutex_, which
//       also keeps Start away meanwhile). Other threads post a FileRequest and wait for it.
//   (2) m_nState is written only by that owner; every thread may read it.
//   (3) Rows of a file are numbered 1, 2, 3 ... without gaps or repeats, under the connection
//       lock (LockDb); a row that SQLite refuses takes no later row's number. Outside a batch
//       a row is numbered and inserted in one step. Within a batch of records rows are
//       numbered as they come and kept in a RowGroup, inserted kRowsPerInsert at a time and
//       the rest at the batch's end, each group's miniLog rows after it; only rows inserted
//       count in FirstIndexId/LastIndexId, and the batch's records are dispatched after its
//       last rows are in: a view never meets the number of a row not yet in the file. Rows
//       still kept when storing stops (invariant 7) or the file is removed (invariant 8) are
//       counted as lost; records numbered for them keep those numbers, as records of rows
//       rolled back do.
//   (4) Each store file has one prepared statement per insert kind (one for a single row,
//       one for kRowsPerInsert rows), reset per use; a row binds the integers that differ
//       from the last bound at their parameters, its text and its payload. The statements
//       live and die with the file, under the connection lock.
//   (5) Stop lets the writer drain the receive queue (bounded), joins it cooperatively, then
//       writes TotalCount and commits: nothing taken from the queue stays uncommitted. What
//       the queue still holds then is discarded and counted as rows not stored.
//   (6) A store file or capture folder that cannot be made is reported to the host once
//       (until a file opens again) with the system's or SQLite's reason (the first step that
//       failed) and written to the application log; records taken meanwhile, also while no
//       capture folder exists, are decoded and their rows counted as lost. A store file whose
//       creation failed is removed.
//   (7) A failed insert or commit (a full disk) pauses storing: it is reported as in (6)
//       with SQLite's reason, the open transaction is committed with its TotalCount if it
//       still can be, else rolled back and its rows counted as lost with the refused one; a
//       committed TotalCount always agrees with the file's rows. The file takes no more rows.
//       The writer makes a new file of the capture at the next roll-over, or by itself at
//       most once every kFileRetrySpacing, once a file can be made again. Rows lost are
//       logged when the count first grows, then at most once a minute, and at Stop.
//   (8) A store file removed under the writer (its folder deleted) is found at the next
//       commit: its rows are counted as lost, it is reported, and the writer makes the folder
//       and a new file again (or, when it cannot, pauses storing as in (7)).
//   (9) Records the receive queue dropped when it was full are noted by the writer before
//       the next records it takes: one warning row "N records lost (receive queue full)"
//       per drop seen, counted, and logged as rows lost are.
//
// Writer states (m_nState): kTaking 0, kOpening 1, kClosed 3, kSplitting 4.
//   kOpening  -> NewCapture -> CreateStore -> kTaking   (folder failure: stays kOpening,
//                takes records and counts their rows lost, tries again at the next pass)
//   kTaking   -> FileRequest::kSplit -> kSplitting -> CreateStore -> kTaking
//   any       -> FileRequest::kClose / kDetach -> kClosed
//   any       -> FileRequest::kRenew / kDetachAndRenew -> NewCapture -> kTaking (or kOpening)
//
// Lock order: request_mutex_ before the connection lock; never call RequestFileSwitch while
// holding the connection lock (the writer needs it to serve the request).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "tracelens/capture/archive/folder_lock.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/loss_reminder.h"
#include "tracelens/capture/core/msg_queue.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/store/record_decoder.h"
#include "tracelens/capture/store/row_group.h"
#include "tracelens/capture/store/store_host.h"

namespace qn {

class DefaultRecordDecoder;
class CAppConfig;

enum WriterState : int { kTaking = 0, kOpening = 1, kClosed = 3, kSplitting = 4 };

// How long Stop lets the writer drain the receive queue, and after how long a join that is
// still waiting writes a line to the application log (it goes on waiting).
inline constexpr std::chrono::milliseconds kStopDrainBound{3000};
inline constexpr std::chrono::milliseconds kWriterJoinWarning{5000};
// The writer's wait for a record when the queue is empty.
inline constexpr std::chrono::milliseconds kWriterPoll{10};
// Records the writer takes from the receive queue under one lock. A batch is stored whole
// before a file request is served, so it bounds how long a request waits (a few ms).
inline constexpr std::size_t kWriterBatch = 1024;
// While storing is paused (a full disk, a folder that cannot be made), how often the writer
// tries a new capture folder or store file by itself.
inline constexpr std::chrono::milliseconds kFileRetrySpacing{1000};

// Changes of the current store file that only the owner of the files makes.
enum class FileRequest {
  kSplit,           // finish the current file, continue in a new one of the same capture
  kClose,           // close the file for good and discard the capture folder (kClosed)
  kRenew,           // close the file, discard the capture folder, start a new capture
  kDetach,          // close the file and keep the capture folder, to be moved (kClosed)
  kDetachAndRenew,  // as kDetach, then start a new capture
};

struct FileSwitchResult {
  bool executed = false;    // false: nothing to do (kSplit without an open file)
  std::string capture_dir;  // the capture folder before the switch
  std::string store_path;   // the store file before the switch
};

// The last record taken, for a crash handler: `length` bytes of `bytes`. The writer sets
// `length` to 0, copies, then publishes the new length; a reader that runs in a signal handler
// (the crash handler) reads it without locks or allocation.
struct PendingRecordBuffer {
  std::array<std::uint8_t, kMaxDiagItemSize> bytes{};
  std::atomic<std::size_t> length{0};

  // Copies `record` (at most bytes.size() of it) in that order.
  void Set(std::span<const std::uint8_t> record);
};

// Writes "\x%02X" for each of the first `length` bytes into `out` (NUL-terminated, cut to
// fit) and returns the characters written. Async-signal-safe: no allocation, no locale.
std::size_t PendingHexText(const std::uint8_t* bytes, std::size_t length, char* out,
                           std::size_t out_size);

class CLogStore final : private RowSink {
 public:
  // `db` is the process-wide connection in the program; `decoder` null uses the built-in
  // DefaultRecordDecoder; `config` (may be null) gets m_bStoreDirty cleared when a file closes.
  CLogStore(StoreHost& host, CppSQLite3DB& db, RecordDecoder* decoder = nullptr,
            CAppConfig* config = nullptr);
  ~CLogStore() override;
  CLogStore(const CLogStore&) = delete;
  CLogStore& operator=(const CLogStore&) = delete;

  // Root under which capture folders are made; empty (the default) reads "DevInfo"
  // "TmpForderDir" at every new capture. Set before Start.
  void SetStoreRoot(std::string root);
  void SetDispatchQueue(MsgQueue* queue) { m_pDispatchQueue = queue; }
  // Reduced decode-library mode: miniLog and SourcePayLog are kept. Set before Start.
  void SetMiniMode(bool on) { mini_mode_ = on; }
  // The modem's version does not yet match the loaded string-log formats.
  void SetVersionUnconfirmed(bool on) { version_unconfirmed_ = on; }

  // Live start: a new capture folder and store file, then records from `recv_queue`. 1, or
  // 0 when the writer runs already.
  int Start(MsgQueue* recv_queue, std::string name);
  // As Start with an empty name, marked as a store rebuild: no SourcePayLog, no dispatch.
  int StartRebuild(MsgQueue* recv_queue);
  // Drains (bounded), stops and joins the writer, then writes TotalCount and commits. The
  // store file stays open.
  void Stop();

  // Has the owner of the files carry out `request` and waits until it is done.
  FileSwitchResult RequestFileSwitch(FileRequest request);
  // Commits the open transaction, writes TotalCount and opens the next transaction.
  void Commit();

  // Row inserts of the current file (writer thread, or the owner of the files).
  int InsertRow(LogRowInfo& row, std::span<const std::uint8_t> payload) override;
  bool InsertMiniRow(int index_id) override;

  // Writes the pending record as one line of "\x%02X" into basePath + "_srcData.qn" and
  // returns that text; basePath + "_srcData.qn_err" when there is none or the file fails.
  std::string DumpPendingRawData(const std::string& base_path) const;
  const PendingRecordBuffer& PendingRawData() const { return pending_; }

  int State() const { return m_nState.load(); }
  bool IsRunning() const { return writer_running_.load(); }
  bool Rebuilding() const override { return rebuilding_.load(); }
  bool MiniMode() const override { return mini_mode_.load(); }
  std::string CaptureDir() const override;
  std::string StorePath() const;
  // Finished store files of the current capture, oldest first.
  std::vector<std::string> StoredFiles() const;
  // Counters of the current file: -1 until its first row.
  int FirstIndexId() const { return m_nFirstIndexId.load(); }
  int LastIndexId() const { return m_nLastIndexId.load(); }
  std::chrono::steady_clock::time_point StoreCreatedAt() const;
  // Rows that found no store file, that SQLite refused or rolled back, or whose file was
  // removed.
  std::uint64_t RowsLost() const { return rows_lost_.load(); }
  // Records of this capture the receive queue dropped because it was full.
  std::uint64_t RecordsLostQueueFull() const { return queue_lost_.load(); }
  // No store file takes rows now (invariant 7): the writer waits to make a new one.
  bool StoringStopped() const { return storing_stopped_.load(); }
  // miniLog and SourcePayLog rows that SQLite refused (the row itself may be stored).
  std::uint64_t IndexRowsLost() const { return index_rows_lost_.load(); }

 private:
  struct Statements;
  struct PendingRequest {
    FileRequest request;
    FileSwitchResult result;
    bool done = false;
  };

  int StartWriter(MsgQueue* recv_queue, std::string name, bool rebuild);
  void WriterThread();
  // Takes a batch of records and stores every one of them; false when none came.
  bool TakeRecords();
  // Stores every record of `batch`, noting first the queue's drops before it.
  void StoreBatch(MsgBatch& batch);
  void StoreRecord(std::span<std::uint8_t> record);
  void StoreSourceRecord(std::span<std::uint8_t> record);
  // Under the connection lock: inserts the rows kept in group_; false when SQLite refused
  // one (storing then stops, invariant 7).
  bool FlushRows();
  // Under the connection lock: inserts `index_id` into miniLog now.
  bool ExecMiniRow(std::int64_t index_id);
  // Under the connection lock: drops the rows kept in group_; how many there were.
  std::uint64_t DiscardRows();
  // Under the connection lock: rows first .. last went into the file.
  void NoteRowsStored(int first, int last);
  void Dispatch(std::span<std::uint8_t> record, const DecodeVerdict& verdict);
  // Notes the receive queue's drops up to `dropped` (its count at the last pop).
  void NoteQueueDrops(std::uint64_t dropped);
  void LogQueueLoss(bool now_anyway);
  void ServeRequests();
  FileSwitchResult Execute(FileRequest request);

  // The store folder of the root in use; `capture_name` gets the capture's name.
  std::string StoreFolder(std::string* capture_name) const;
  void RepairInterruptedArchivesOfName();
  bool NewCapture();
  bool CreateStore();
  // Under the connection lock: opens `path` as a new store; empty, or the first failure.
  std::string OpenStore(const std::string& path);
  // Empty, or SQLite's reason for the first table that could not be made.
  std::string CreateTables();
  // No file takes rows until the writer makes one, at the earliest kFileRetrySpacing from now.
  void PauseStoring();
  bool FileRetryDue() const;
  // Makes a new file after storing paused (invariant 7).
  void ResumeStoring();
  // Makes a new file of the capture; the file it replaces becomes a finished one. False, with
  // the current file kept, when the new one cannot be made.
  bool ReplaceStoreFile();
  // Stop: discards and counts what the receive queue still holds.
  void CountRecordsLeft();
  void StoreAutoTestFile();
  void SplitStore();
  void CloseDb();
  void CloseStoreFile();
  void DeleteCaptureFolder(const std::string& folder) const;
  // Empty, or SQLite's reason when it refused the update (nothing to write is success).
  std::string WriteTotalCount();
  // Writes TotalCount into the open transaction and commits both; a failure is written to the
  // application log and pauses storing (invariant 7).
  void CommitFile();
  // Counts a refused miniLog or SourcePayLog row and logs the first of each file.
  void NoteIndexRowLost(const char* table);
  void ReportUnavailable(const std::string& path, const std::string& reason);
  // Under the connection lock (invariant 7): `refused` rows were not written.
  void StopStoring(std::string reason, std::uint64_t refused);
  void LogRowsLost(bool now_anyway);
  // Under the connection lock: the current file is gone; its rows are counted as lost and
  // the connection closed. The number of rows lost with it.
  std::uint64_t DropRemovedFile();
  // Writer: makes the capture folder and a new store file after the old one was removed.
  void RecreateRemovedStore();
  bool StoreFileRemoved() const;

  StoreHost& host_;
  CppSQLite3DB& db_;
  std::unique_ptr<DefaultRecordDecoder> default_decoder_;
  RecordDecoder& decoder_;
  CAppConfig* config_;

  MsgQueue* m_pRecvQueue = nullptr;
  MsgQueue* m_pDispatchQueue = nullptr;
  std::atomic<bool> m_bRun{false};
  std::atomic<int> m_nState{kOpening};
  std::atomic<bool> rebuilding_{false};
  std::atomic<bool> mini_mode_{false};
  std::atomic<bool> version_unconfirmed_{false};

  // Guarded by request_mutex_.
  std::mutex request_mutex_;
  std::condition_variable request_done_;
  std::deque<PendingRequest*> requests_;
  std::atomic<bool> requests_waiting_{false};
  std::atomic<bool> writer_running_{false};
  std::thread m_pWriterThread;
  std::mutex writer_done_mutex_;  // guards writer_done_
  std::condition_variable writer_done_cv_;
  bool writer_done_ = false;

  // Owned by the owner of the files; read by others under names_mutex_.
  mutable std::mutex names_mutex_;  // guards the strings and lists below
  std::string store_root_;
  std::string capture_store_folder_;  // the store folder the current capture was made in
  std::string m_strCaptureName;
  std::string m_strCaptureDir;
  // Every capture folder this store made, held while the store lives: the maintenance may
  // still archive or move files in a folder the writer has left.
  std::vector<FolderLock> capture_locks_;
  std::string m_strStorePath;
  std::vector<std::string> m_storedFiles;
  std::chrono::steady_clock::time_point store_created_at_{};

  // Guarded by the connection lock.
  std::unique_ptr<Statements> statements_;
  RowGroup group_;  // rows numbered in this batch, not yet inserted (invariant 3)
  int m_nNextIndexId = 1;
  std::atomic<int> m_nFirstIndexId{-1};
  std::atomic<int> m_nLastIndexId{-1};
  std::atomic<std::uint64_t> rows_lost_{0};
  std::atomic<std::uint64_t> index_rows_lost_{0};
  std::atomic<bool> index_loss_logged_{false};  // the first loss of each file is logged
  std::atomic<bool> unavailable_reported_{false};
  std::atomic<bool> storing_stopped_{false};  // invariant 7; cleared by a new file
  std::atomic<std::chrono::steady_clock::time_point> next_file_try_{};
  std::atomic<bool> store_removed_{false};    // invariant 8: found by Commit, served by the writer
  int uncommitted_rows_ = 0;                  // rows in the open transaction
  LossReminder rows_lost_log_;

  // The writer's, and Stop's once the writer is joined.
  std::uint64_t queue_drops_seen_ = 0;  // the receive queue's drop count already noted
  std::atomic<std::uint64_t> queue_lost_{0};
  LossReminder queue_lost_log_;

  // The writer's records, taken a batch at a time, and the crash handler's copy of the record
  // being decoded. While a batch is stored (grouping_), rows are kept in group_ and the
  // records to dispatch in held_dispatch_.
  MsgBatch batch_;
  bool grouping_ = false;
  std::vector<std::span<std::uint8_t>> held_dispatch_;
  PendingRecordBuffer pending_;
};

}  // namespace qn
