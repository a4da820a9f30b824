// ViewerEngine: the capture engine as the viewer program runs it. It owns the decode library,
// the dictionary, the log store and the trace work object, and turns the engine's
// notifications into calls on the user-interface thread.
// Invariants:
//   (1) Records the control thread dispatches go straight to the RecordDispatcher, which only
//       queues them; every other notification is posted to the user-interface thread with
//       copied text, so the engine's threads never wait for a window.
//   (2) The dispatcher outlives the engine; the trace work object is destroyed (its control
//       thread joined) in Shutdown or at the latest in the destructor.
//   (3) After Shutdown, GetStats and StorePath give the last capture's books and store file as
//       they stood once the store had stopped, what it counted at its stop included.
//   (4) A capture's losses are kept when the next start is tried, whether it succeeds or not,
//       and whatever is rebuilt in between: RunLosses tells those of the whole run, and only
//       of captures that ran.
#pragma once

#include <QObject>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/capture/decode/decode_library.h"
#include "tracelens/capture/decode/dict_format_loader.h"
#include "tracelens/capture/decode/nas_names.h"
#include "tracelens/capture/decode/sigunpack_binding.h"
#include "tracelens/capture/link/log_capture_store.h"
#include "tracelens/capture/link/trace_work.h"
#include "tracelens/capture/link/record_dispatcher.h"
#include "tracelens/shell/shell_engine.h"
#include "tracelens/ui/user_prompt.h"

namespace qn {

class TracelensView;

class ViewerEngine final : public ShellEngine,
                           public TraceWorkHost,
                           public StoreHost,
                           public DecodeNotifier {
 public:
  ViewerEngine(UserPrompt& prompt, RecordDispatcher& dispatcher, CAppConfig& config);
  ~ViewerEngine() override;

  // Loads the decode library the ini names; false when the viewer cannot run (the user was
  // told why).
  bool LoadDecodeLibrary();
  // Makes the store and the work object; after LoadDecodeLibrary succeeded.
  void StartEngine(const std::string& store_root, const std::string& crash_base);
  // The view that store renewals reset; nullptr before it exists and after it is gone. Its main
  // list hears of every commit of the capture.
  void SetView(TracelensView* view);
  // Where the AT console's frames go: the trace work object (it says when no link works).
  UeCommandTarget* CommandTarget() { return work_.get(); }

  // ShellEngine
  bool ReloadDecodeLibrary() override;
  bool MiniDecodeLib() const override { return loader_.MiniDecodeLib(); }
  std::string OpenLogFile(const std::string& path) override;
  void SetStoreRoot(const std::string& root) override;
  bool PromptSaveLogs() override;
  void Shutdown() override;
  bool StartWork(const std::string& name) override;
  std::string StartFailure() const override;
  std::string StoreProblem() const override { return store_problem_; }
  void SetLinkLossListener(LinkLossListener* listener) override { link_listener_ = listener; }
  void StopWork() override;
  bool IsConnected() const override;
  TraceStats GetStats() const override;
  int VersionReports() const override;
  bool SendUeCommand(std::uint32_t trace_id, std::vector<std::uint8_t> payload,
                     std::uint16_t sqe_num) override;
  void SetViewTimers(ViewTimers* timers) override;
  UeCommandResult SendAckedUeCommand(std::uint32_t trace_id,
                                     std::vector<std::uint8_t> payload) override;
  std::string SaveAs(const std::string& target, bool renew) override;
  bool ResetStore() override;
  std::string ActiveLogInfoPath() const override { return dict_.ActiveLogInfoPath().string(); }
  bool ReloadLogInfo() override;
  RebuildHost* StoreRebuildHost() override { return rebuild_host_.get(); }

  // TraceWorkHost, StoreHost: engine threads (invariant 1)
  void OnLinkLost(const std::string& reason) override;
  void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) override;
  void SetViewTimer(int id, std::chrono::milliseconds period) override;
  void KillViewTimer(int id) override;
  void OnUeVersionReport(const std::string& loaded, const std::string& reported) override;
  void OnStoreRenewed() override;
  void OnRefreshLogList() override;
  void OnStoreUnavailable(const std::string& path, const std::string& reason) override;

  // DecodeNotifier: the loader's messages, on the user-interface thread.
  void Notify(DecodeNoticeId id, const std::string& text) override;

  // Every loss of the program's run, one sentence each (capture_losses.h): those of the earlier
  // captures, named by their store files, then the current or last capture's.
  std::vector<std::string> RunLosses() const;
  // The store file the capture writes (or wrote last); empty before one was made.
  std::string StorePath() const { return store_ ? store_->StorePath() : stopped_store_; }
  std::filesystem::path AllTmpPath() const override { return loader_.AllTmpPath(); }

 private:
  void InitDictionary();
  // Asks for a folder and moves the capture there; false when the user cancelled or the save
  // failed (the user was told).
  bool SaveCaptureAs();
  OpenLogResult OpenWithProgress(const std::string& path);
  // Moves the losses of the capture that ran last (if any) to those of the earlier captures.
  void KeepLastCaptureLosses();

  UserPrompt& prompt_;
  RecordDispatcher& dispatcher_;
  CAppConfig& config_;
  const std::filesystem::path program_dir_;
  QObject ui_context_;  // lives on the user-interface thread: target of posted calls
  DecodeLibraryLoader loader_{*this};
  // The process's dictionary: the lists, filters, exports and AutoTest read their names from it.
  CDecodeDict& dict_ = *CDecodeDict::GetInstance();
  std::unique_ptr<LogCaptureStore> store_;
  // A rebuild's chosen loginfo.info goes into the dictionary for that rebuild only.
  DictFormatFileLoader rebuild_formats_{dict_};
  std::unique_ptr<RebuildHost> rebuild_host_;  // over store_, made with it
  std::unique_ptr<CTraceWork> work_;
  // A capture runs or ran last (a start that failed since clears it); the losses of those
  // before it.
  bool captured_ = false;
  std::vector<std::string> earlier_losses_;
  // What GetStats and StorePath give once Shutdown has stopped the engine (invariant 3).
  TraceStats stopped_stats_;
  std::string stopped_store_;
  TracelensView* view_ = nullptr;
  // User-interface thread only: who hears of a lost link, and why the store is unavailable
  // (set when the store reports it, cleared when a new store file takes over or a capture
  // starts).
  LinkLossListener* link_listener_ = nullptr;
  std::string store_problem_;
  std::mutex timers_mutex_;  // guards timers_: set on the UI thread, used by the control thread
  ViewTimers* timers_ = nullptr;
};

}  // namespace qn
