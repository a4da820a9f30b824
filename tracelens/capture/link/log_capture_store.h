// LogCaptureStore: the program's CaptureStore. It puts together the pieces of the live store:
//
//   receive queue -> CLogStore writer -> LogRecordDecoder -> rows of the ".qnl" store file
//                                         |-> RawDumpRecorder -> CRawRecorder (".bin" dumps)
//   StoreMaintenance: roll-over, kept-file limit, archives, the 500 ms commit; save, reset
//   and close of the capture.
//
// Invariants:
//   (1) The maintenance thread runs exactly while the writer does: Start starts it after the
//       writer, Stop stops it before the writer drains, so no roll-over races the last rows.
//   (2) Save, reset and close go through StoreMaintenance, which asks the writer (or, when
//       stopped, switches itself) and never deletes a folder a save could not empty.
//   (3) With a crash base set, Start registers the store's pending-record buffer with the
//       crash handler once; the handler formats it at a crash, so the writer does no work per
//       record for it. The handler is told to forget the buffer before the store goes.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/decode/dump_recorder.h"
#include "tracelens/capture/decode/log_record_decoder.h"
#include "tracelens/capture/link/capture_store.h"
#include "tracelens/capture/link/raw_recorder.h"
#include "tracelens/capture/store/log_store.h"
#include "tracelens/capture/store/log_store_rebuild_host.h"
#include "tracelens/capture/store/store_maintenance.h"

namespace qn {

// The shared services the store writes and names rows with.
struct CaptureStoreServices {
  CppSQLite3DB& db;  // the process-wide connection (GetLogDb) in the program
  CAppConfig& config;
  CDecodeDict& dict;
  CSigunpackBinding& binding;
  const CNasNames& nas;
  // The maintenance's time source (file age, commit spacing, archive stamps).
  const StoreClock& clock = DefaultStoreClock();
};

class LogCaptureStore final : public CaptureStore {
 public:
  LogCaptureStore(StoreHost& host, const CaptureStoreServices& services);
  ~LogCaptureStore() override;
  LogCaptureStore(const LogCaptureStore&) = delete;
  LogCaptureStore& operator=(const LogCaptureStore&) = delete;

  // Root of the capture folders; empty reads "DevInfo" "TmpForderDir". Set before Start.
  void SetStoreRoot(std::string root) { store_.SetStoreRoot(std::move(root)); }
  void SetMiniMode(bool on) { store_.SetMiniMode(on); }
  // "<dump folder><stem>" of the crash handler: from the next Start on, the pending record
  // goes to base + work name + "_srcData.qn" at a crash (invariant 3). Empty: not published.
  void SetCrashPendingBase(std::string base) { crash_base_ = std::move(base); }

  void SetDispatchQueue(MsgQueue* queue) override { store_.SetDispatchQueue(queue); }
  void SetGapLedger(GapLedger* gaps) override {
    gaps_ = gaps;
    decoder_.SetGapLedger(gaps);
  }
  bool Start(MsgQueue* recv_queue, const std::string& name) override;
  bool StartRebuild(MsgQueue* source) override;
  void Stop() override;
  std::uint64_t CurrentFileSize() const override { return maintenance_.CurrentFileSize(); }
  std::uint64_t RecordsLostQueueFull() const override { return store_.RecordsLostQueueFull(); }
  std::uint64_t RowsNotStored() const override { return store_.RowsLost(); }

  void SetVersionUnconfirmed(bool on) override;
  void SetUeVersion(const std::string& version) override { decoder_.SetUeVersion(version); }
  bool VersionUnconfirmed() const { return unconfirmed_.load(); }

  bool RenewFile() override { return maintenance_.RenewFile(); }
  SaveResult SaveAsData(const std::filesystem::path& target, bool renew) override {
    return maintenance_.SaveAsData(target, renew);
  }
  void CloseStore() override { maintenance_.CloseStore(); }
  // The store rebuild's host over this store's writer; `formats` loads a rebuild's chosen
  // format file (null: only the formats in force).
  std::unique_ptr<RebuildHost> MakeRebuildHost(FormatFileLoader* formats) {
    return std::make_unique<LogStoreRebuildHost>(store_, maintenance_, formats);
  }
  // Called on the maintenance thread after each commit (the lists follow the capture with it).
  void SetCommitObserver(StoreMaintenance::CommitObserver observer) {
    maintenance_.SetCommitObserver(std::move(observer));
  }
  bool HasOpenCapture() const override;
  std::string DumpPendingRawData(const std::string& base_path) const override {
    return store_.DumpPendingRawData(base_path);
  }

  // The current store file and capture folder (empty before the first capture).
  std::string StorePath() const { return store_.StorePath(); }
  std::string CaptureDir() const { return store_.CaptureDir(); }
  // The IndexId of the current file's last row; -1 before its first.
  int LastIndexId() const { return store_.LastIndexId(); }
  // A failed write stopped storing for the rest of the capture.
  bool StoringStopped() const { return store_.StoringStopped(); }
  // Records the decoder found malformed.
  std::uint64_t RecordsMalformed() const { return decoder_.Malformed(); }

 private:
  CRawRecorder raw_recorder_;
  RawDumpRecorder dump_recorder_{raw_recorder_};
  LogRecordDecoder decoder_;
  CLogStore store_;
  StoreMaintenance maintenance_;
  std::atomic<bool> unconfirmed_{false};
  std::string crash_base_;
  GapLedger* gaps_ = nullptr;      // the link's, set before Start
  bool crash_registered_ = false;  // the pending record is registered (invariant 3)
};

}  // namespace qn
