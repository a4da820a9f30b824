/*
 * Builds, drives and tears down the viewer's capture engine: the decode library with its
 * dictionary, the log store, and the work object that captures or replays through that store. The
 * library is loaded first, then StartEngine makes store and work object, then SetView joins them
 * to the window. Before StartEngine and after Shutdown the calls that need the engine answer with
 * a failure, a kept value or nothing. Trace records are dispatched on the calling thread, while a
 * lost link, a version report and store changes are queued to the thread of ui_context_ before
 * they touch a prompt or view. Shutdown keeps the last counters, so the losses can still be told
 * after the engine is gone.
 */
#include "tracelens/app/viewer_engine.h"

#include <filesystem>
#include <utility>

#include "jotline/jotline.h"
#include "platform/program_folder.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/decode/decode_settings.h"
#include "tracelens/capture/link/capture_losses.h"
#include "tracelens/shell/capture_save.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/ui/export/export_progress.h"
#include "tracelens/ui/loglist/log_list_view.h"

namespace qn {

namespace {

}  // namespace

// Prompt, dispatcher and configuration are borrowed and must outlive the engine. No store or work
// object exists yet.
ViewerEngine::ViewerEngine(UserPrompt& prompt, RecordDispatcher& dispatcher, CAppConfig& config)
    : prompt_(prompt), dispatcher_(dispatcher), config_(config), program_dir_(GetExeDir()) {}

// A second Shutdown is harmless: with work_ already null, the figures kept by the first one are
// not overwritten.
ViewerEngine::~ViewerEngine() { Shutdown(); }

void ViewerEngine::Notify(DecodeNoticeId, const std::string& text) {
  WriteJotlineText(text);
  prompt_.TellError(text);
}

// Takes its paths and the mini flag from loader_, so it must follow a successful load and be
// repeated after each reload.
void ViewerEngine::InitDictionary() {
  DecodeDictSources sources;
  sources.program_dir = program_dir_;
  sources.all_tmp_path = loader_.AllTmpPath();
  sources.mini_tmp_path = loader_.MiniTmpPath();
  sources.mini_decode_lib = loader_.MiniDecodeLib();
  dict_.Init(sources);
}

// The loader reports through Notify, as this object is handed over as its listener. A result other
// than 1 leaves the dictionary as it was.
bool ViewerEngine::LoadDecodeLibrary() {
  if (LoadConfiguredDecodeLibrary(loader_, *this, program_dir_) != 1) return false;
  InitDictionary();
  return true;
}

bool ViewerEngine::ReloadDecodeLibrary() {
  if (!LoadDecodeLibrary()) return false;
  // The store was told the mini mode when it was made; a reload may change it, so it is told
  // again.
  if (store_) store_->SetMiniMode(loader_.MiniDecodeLib());
  return true;
}

// Needs the decode library loaded before it, because the store is given the dictionary and the
// loader's mini mode here.
void ViewerEngine::StartEngine(const std::string& store_root, const std::string& crash_base) {
  // The store names RRC messages with the process's binding, which the program loads.
  store_ = std::make_unique<LogCaptureStore>(
      *this, CaptureStoreServices{*GetLogDb(), config_, dict_, *CSigunpackBinding::GetInstance(),
                                  *CNasNames::GetInstance()});
  store_->SetStoreRoot(store_root);
  store_->SetMiniMode(loader_.MiniDecodeLib());
  store_->SetCrashPendingBase(crash_base);
  rebuild_host_ = store_->MakeRebuildHost(&rebuild_formats_);
  // Made last, since it holds on to the finished store; Shutdown releases the two in the opposite
  // order.
  work_ = std::make_unique<CTraceWork>(*store_, *this, dict_, program_dir_);
}

void ViewerEngine::SetView(TracelensView* view) {
  view_ = view;
  if (!store_) return;
  LogListView* list = view ? view->MainList() : nullptr;
  // Without a list the store gets an empty observer, so it does not go on calling into a list that
  // is no longer the view's.
  store_->SetCommitObserver(list ? list->RowsCommittedObserver()
                                 : StoreMaintenance::CommitObserver());
}

// An archive is unpacked on a worker while a progress window shows how far it got; its
// "Cancel" stops the unpack between chunks (and nothing of it stays).
OpenLogResult ViewerEngine::OpenWithProgress(const std::string& path) {
  if (std::filesystem::path(path).extension() != ".qnz") {
    return work_->OpenLogFile(path, {}, ReplayStart::kLater);
  }
  // This result stands if the lambda below never runs, so the caller then sees a failed unpack and
  // not an opened store.
  OpenLogResult opened{OpenLogStatus::kUnpackFailed, {}, "the unpack worker did not start"};
  RunExport(view_, "UnCompress", [&](const ExportCancel& cancel, const ExportProgress& progress) {
    // The control points at cancel and refers to progress, both owned by RunExport, so it may be
    // used only inside this callback.
    const UnpackControl control{&cancel, [&progress](std::uint64_t done, std::uint64_t total) {
                                  progress(std::int64_t(done), std::int64_t(total));
                                }};
    opened = work_->OpenLogFile(path, control, ReplayStart::kLater);
    return ExportResult{};
  });
  return opened;
}

// Returns the text of a failure for the caller to show, or an empty string when the log was opened
// or the user chose to keep the present capture.
std::string ViewerEngine::OpenLogFile(const std::string& path) {
  if (!work_) return "open file error";
  OpenLogResult opened = OpenWithProgress(path);
  if (opened.status == OpenLogStatus::kCaptureOpen) {
    if (!PromptSaveLogs()) return {};  // the user kept the capture: nothing to tell
    // The open is tried once more after the capture was saved or discarded; if one is still open
    // then, the switch below reports it and nobody is asked again.
    opened = OpenWithProgress(path);
  }
  switch (opened.status) {
    case OpenLogStatus::kOpened:
      // The views let go of the last store before the replay feeds them the new one's rows.
      if (view_) view_->ResetForNewStore();
      // Both opens pass ReplayStart::kLater, so no replay runs until this call, after the views
      // were reset.
      work_->Replay().Start();
      if (!opened.notice.empty()) prompt_.Tell(opened.notice);
      return {};
    case OpenLogStatus::kWorking:
      return "Disconnect before opening a log file";
    case OpenLogStatus::kCaptureOpen:
      return "The last capture is still open";
    default:
      WriteJotline("open %s failed", path.c_str());
      const std::string told = std::string(OpenLogStatusText(opened.status)) + ": " + path;
      return opened.reason.empty() ? told : told + ": " + opened.reason;
  }
}

void ViewerEngine::SetStoreRoot(const std::string& root) {
  if (store_) store_->SetStoreRoot(root);
}

// False means either that no target was chosen or that the save failed; only the failure is told,
// here.
bool ViewerEngine::SaveCaptureAs() {
  const auto target = ChooseCaptureTarget(prompt_, "");
  if (!target) return false;
  if (view_) view_->ResetForNewStore();
  const std::string failure = SaveAs(*target, false);
  if (failure.empty()) return true;
  WriteJotlineText(failure);
  prompt_.TellError(failure);
  return false;
}

std::string ViewerEngine::SaveAs(const std::string& target, bool renew) {
  if (!store_) return "There is no capture to save";
  if (const SaveResult saved = store_->SaveAsData(target, renew); !saved) {
    return "Saving the logs to " + target + " failed: " + saved.reason;
  }
  return {};
}

bool ViewerEngine::ResetStore() { return work_ && work_->ResetStore(); }

bool ViewerEngine::ReloadLogInfo() { return dict_.LoadLogInfo() == 1; }

// True means the capture is dealt with and the caller may go on; false means a save was given up
// or failed, and the store stays open. A discard takes two refusals: No then Yes still saves, No
// then No closes the store.
bool ViewerEngine::PromptSaveLogs() {
  if (!store_) return true;
  for (int ask = 0; ask < 2; ++ask) {
    if (prompt_.Ask("Do you want to save logs", PromptButtons::kYesNo) == PromptAnswer::kYes) {
      if (!SaveCaptureAs()) return false;
      config_.m_bSaveable = 0;
      return true;
    }
  }
  store_->CloseStore();  // no twice: the capture is discarded
  config_.m_bSaveable = 0;
  return true;
}

// The store's stop counts what it could not take any more: the books are read after it.
void ViewerEngine::Shutdown() {
  if (work_) {
    // Stop, then read the counters and the path, then release: after the resets below GetStats can
    // answer only from stopped_stats_.
    work_->StopWork();
    stopped_stats_ = work_->GetStats();
    stopped_store_ = store_->StorePath();
  }
  // The work object was built on a reference to the store, so it has to go before store_ does.
  work_.reset();  // joins the control thread: no dispatch after this
  rebuild_host_.reset();
  store_.reset();
  // Calls still queued to ui_context_ test view_ when they run, so from here on they skip the
  // window.
  view_ = nullptr;
}

// The connection's listener ends the connection before the loss is told.
void ViewerEngine::OnLinkLost(const std::string& reason) {
  std::string text = "The connection to the trace server was lost: " + reason;
  WriteJotlineText(text);
  // The text is moved into the queued call, so it must be logged before this. The listener is
  // looked up only when the call runs, which picks the one set at that moment.
  QMetaObject::invokeMethod(
      &ui_context_,
      [this, text = std::move(text)] {
        if (link_listener_) {
          link_listener_->OnLinkLost(text);
        } else {
          prompt_.TellError(text);
        }
      },
      Qt::QueuedConnection);
}

void ViewerEngine::OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) {
  dispatcher_.DispatchTraceRecord(trace_word, record);
}

// The control thread's requests for the heartbeat and log-filter timers go to the
// connection's timers, which queue them to the user-interface thread.
void ViewerEngine::SetViewTimer(int id, std::chrono::milliseconds period) {
  std::lock_guard lock(timers_mutex_);
  if (timers_) timers_->SetViewTimer(id, period);
}

void ViewerEngine::KillViewTimer(int id) {
  std::lock_guard lock(timers_mutex_);
  if (timers_) timers_->KillViewTimer(id);
}

void ViewerEngine::SetViewTimers(ViewTimers* timers) {
  // The same mutex is held while a timer call is under way, so once this returns no call still
  // uses the previous timers.
  std::lock_guard lock(timers_mutex_);
  timers_ = timers;
}

// A new capture counts its losses afresh. The last capture's are kept, named by its store file,
// before the start touches any counter (a connect that fails has begun the server's log anew
// already); a start that fails leaves no capture whose figures count.
bool ViewerEngine::StartWork(const std::string& name) {
  store_problem_.clear();
  if (!work_) return false;
  // Must come before the start, while GetStats still holds the figures of the last capture.
  KeepLastCaptureLosses();
  if (!work_->StartWork(name)) return false;
  captured_ = true;
  return true;
}

void ViewerEngine::KeepLastCaptureLosses() {
  // The exchange clears the flag as it is read, so the losses of one capture are added once,
  // however many starts fail after it.
  if (!std::exchange(captured_, false)) return;
  const std::string last_store = StorePath();
  for (const std::string& reason : LossReasons(work_->GetStats()))
    earlier_losses_.push_back(reason + " in the earlier capture " + last_store);
}

// Earlier captures come first, each reason with its store's name, then the current one's without a
// name. After a failed start captured_ is false and only the earlier ones are listed.
std::vector<std::string> ViewerEngine::RunLosses() const {
  std::vector<std::string> losses = earlier_losses_;
  if (!captured_) return losses;
  for (std::string& reason : LossReasons(GetStats())) losses.push_back(std::move(reason));
  return losses;
}

std::string ViewerEngine::StartFailure() const {
  return work_ ? work_->StartFailure() : "The capture engine is not running";
}

void ViewerEngine::StopWork() {
  if (work_) work_->StopWork();
}

bool ViewerEngine::IsConnected() const { return work_ && work_->IsConnected(); }

// After Shutdown this gives the figures taken as the work stopped, which is what RunLosses then
// counts from.
TraceStats ViewerEngine::GetStats() const { return work_ ? work_->GetStats() : stopped_stats_; }

int ViewerEngine::VersionReports() const {
  return work_ ? work_->VersionState().version_reports : 0;
}

bool ViewerEngine::SendUeCommand(std::uint32_t trace_id, std::vector<std::uint8_t> payload,
                                 std::uint16_t sqe_num) {
  if (!work_) return false;
  const UeCommandOutcome outcome =
      qn::SendUeCommand(*work_, kClassPcCommand, trace_id, payload, false, sqe_num);
  return outcome.result == UeCommandResult::kSent;
}

// Differs from SendUeCommand in passing true with sequence number 0, and in handing back the full
// result where that one reduces it to sent or not sent.
UeCommandResult ViewerEngine::SendAckedUeCommand(std::uint32_t trace_id,
                                                 std::vector<std::uint8_t> payload) {
  if (!work_) return UeCommandResult::kNotConnected;
  return qn::SendUeCommand(*work_, kClassPcCommand, trace_id, payload, true, 0).result;
}

void ViewerEngine::OnUeVersionReport(const std::string& loaded, const std::string& reported) {
  std::string text = "loginfo version " + loaded + ", UE version " + reported;
  QMetaObject::invokeMethod(
      &ui_context_, [this, text = std::move(text)] { prompt_.Tell(text); }, Qt::QueuedConnection);
}

void ViewerEngine::OnStoreRenewed() {
  QMetaObject::invokeMethod(
      &ui_context_,
      [this] {
        // A renewed store ends the problem noted for the one before, so the note is cleared
        // together with the views.
        store_problem_.clear();
        if (view_) view_->ResetForNewStore();
      },
      Qt::QueuedConnection);
}

void ViewerEngine::OnRefreshLogList() {
  QMetaObject::invokeMethod(
      &ui_context_,
      [this] {
        if (view_) view_->ShowOpenedStore();
      },
      Qt::QueuedConnection);
}

void ViewerEngine::OnStoreUnavailable(const std::string& path, const std::string& reason) {
  std::string text = "The log store " + path + " is not available: " + reason;
  WriteJotlineText(text);
  QMetaObject::invokeMethod(
      &ui_context_,
      [this, text = std::move(text)] {
        // Kept as well as shown: the note stays until a store is renewed or StartWork begins a new
        // capture.
        store_problem_ = text;
        prompt_.TellError(text);
      },
      Qt::QueuedConnection);
}

}  // namespace qn
