/*
 * Runs a control thread that takes records from the dispatch queue, reacts to modem reports and
 * measurements, and then passes each parsed record to the host. Live work and a replayed capture
 * both reach that thread through the same queue, so OpenLogFile refuses while work runs. A version
 * report makes the dictionary switch formats; the outcome goes to state_, the store and, on a
 * first mismatch, the host. Callers and the control thread share state_ under state_mutex_.
 */
#include "tracelens/capture/link/trace_work.h"

#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "jotline/jotline.h"
#include "tracelens/capture/archive/zip_folder_helper.h"
#include "tracelens/capture/core/measurement_store.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/crash/crash_handler.h"
#include "tracelens/capture/decode/log_info_switch.h"
#include "tracelens/capture/store/folder_tree.h"

namespace qn {
namespace {

// Control reports: TraceWords 0x600040 to 0x60009F, whatever their class bits.
constexpr std::uint32_t kFirstControlWord = 0x600040;
constexpr std::uint32_t kLastControlWord = 0x60009F;
constexpr std::string_view kArchiveExtension = ".qnz";

}  // namespace

std::string_view OpenLogStatusText(OpenLogStatus status) {
  switch (status) {
    case OpenLogStatus::kUnpackFailed:
      return "File Error";
    case OpenLogStatus::kOpenFailed:
      return "open file error";
    default:
      return {};
  }
}

CTraceWork::CTraceWork(CaptureStore& store, TraceWorkHost& host, CDecodeDict& dict,
                       std::filesystem::path program_dir)
    : CTraceLink(store, host), host_(host), dict_(dict), program_dir_(std::move(program_dir)) {
  state_.log_info_version = dict_.LogInfoVersion();
  control_thread_ = std::make_unique<WorkerThread>(
      "trace control", [](std::string_view line) { WriteJotlineText(line); });
  control_thread_->Start([this](WorkerThread& self) { ControlLoop(self); });
}

CTraceWork::~CTraceWork() {
  StopWork();
  // The control thread pops from the dispatch queue, so it is joined before ShutDownLink shuts the
  // queues down; the play folder goes last, when the replay no longer has its file open.
  control_thread_->Stop(kControlJoinBound);
  ShutDownLink();
  DeletePlayFolder();
}

void CTraceWork::ReloadLogInfo() {
  dict_.LoadLogInfo();
  std::lock_guard lock(state_mutex_);
  state_.log_info_version = dict_.LogInfoVersion();
}

bool CTraceWork::StartWork(const std::string& name) {
  ReloadLogInfo();
  {
    // Reset before Start, because a version report can reach the control thread as soon as the
    // link is up. Zeroing version_reports also lets OnUeVersion tell the host of a mismatch again
    // for this connection.
    std::lock_guard lock(state_mutex_);
    state_.work_name = name;
    state_.ue_version.clear();
    state_.version_reports = 0;
    state_.unconfirmed = true;
  }
  Store().SetVersionUnconfirmed(true);
  Store().SetUeVersion({});
  SetCrashWorkName(name);
  Replay().Close();  // invariant 6
  if (!Start(name)) {
    WriteJotline("StartWork error");
    return false;
  }
  working_.store(true);
  return true;
}

void CTraceWork::StopWork() {
  // working_ is cleared after Stop has returned, so OpenLogFile keeps refusing until link and
  // store are down.
  Stop();
  working_.store(false);
}

// Hides the base class's non-virtual SendFrame; a call through a CTraceLink reference would skip
// the IsConnected check.
bool CTraceWork::SendFrame(std::span<const std::uint8_t> record) {
  return IsConnected() && CTraceLink::SendFrame(record);
}

UeVersionState CTraceWork::VersionState() const {
  std::lock_guard lock(state_mutex_);
  return state_;
}

void CTraceWork::ControlLoop(WorkerThread& self) {
  std::vector<std::uint8_t> buffer(kMaxDiagItemSize);
  while (self.Running()) {
    const std::size_t length = PopDispatch(buffer, kControlPoll);
    if (length == 0) continue;
    const std::span<const std::uint8_t> record(buffer.data(), length);
    DiagItem item;
    if (ParseDiagItem(record, item) != RecordStatus::kOk) continue;
    DispatchControl(item);
    host_.OnTraceRecord(item.message.TraceWord, record);
  }
}

void CTraceWork::DispatchControl(const DiagItem& item) {
  switch (item.message.RecordClass()) {
    case kClassSystemAppCnf:
      OnUeControl(item);
      break;
    case kClassSubSystemCnf:
      OnMeasurement(item);
      break;
    default:
      break;
  }
}

void CTraceWork::OnUeControl(const DiagItem& item) {
  const std::uint32_t word = item.message.TraceWord;
  if (word < kFirstControlWord || word > kLastControlWord) return;
  switch (item.message.TraceId()) {
    case UE_RPT_ACK:
    case UE_RPT_ACK2:
      SignalUeAck();
      break;
    case UE_RPT_ASSERT:
      host_.KillViewTimer(IDT_UE_FILTER_SEND);
      // Must not wait: the acknowledgement is signalled by this very thread, so waiting here would
      // only run into the timeout.
      SendUeCommand(*this, kClassPcCommand, UE_CMD_DUMP_MEMORY, {}, false, 0);
      break;
    case UE_RPT_FILTER_ACK:
      host_.KillViewTimer(IDT_UE_FILTER_SEND);
      break;
    case UE_RPT_VERSION:
      // The view counts the sends of each start of the timer.
      host_.KillViewTimer(IDT_UE_FILTER_SEND);
      host_.SetViewTimer(IDT_UE_FILTER_SEND, kFilterSendPeriod);
      OnUeVersion(item.message.payload);
      break;
    default:
      break;
  }
}

void CTraceWork::OnUeVersion(std::span<const std::uint8_t> payload) {
  host_.KillViewTimer(IDT_UE_HEARTBEAT);
  host_.SetViewTimer(IDT_UE_HEARTBEAT, kHeartbeatAfterVersion);
  ReportPayload report;
  // A report that cannot be parsed or has no body changes no version, but is still counted at the
  // end.
  if (ParseReportPayload(payload, report) == RecordStatus::kOk && report.BodyLen > 0) {
    const auto* text = reinterpret_cast<const char*>(report.body.data());
    // Stops at the first NUL or at the end of the body, so the text needs no terminator: the five
    // bytes 'V', '1', 0, 'x', 'y' give "V1".
    const std::string version(text, strnlen(text, report.body.size()));
    const LogInfoSwitchResult switched = SwitchLogInfoVersion(dict_, program_dir_, version);
    if (switched.refused) WriteJotline("version report names no usable folder");
    bool tell_user = false;
    std::string loaded;
    {
      std::lock_guard lock(state_mutex_);
      state_.ue_version = version;
      state_.log_info_version = loaded = dict_.LogInfoVersion();
      state_.unconfirmed = !switched.confirmed;
      // The count is raised only at the end of this method, so the first report sees 0 and may
      // tell the user; a later mismatch updates state_ and the store silently.
      tell_user = !switched.confirmed && state_.version_reports == 0;
    }
    Store().SetUeVersion(version);
    Store().SetVersionUnconfirmed(!switched.confirmed);
    // Called without state_mutex_ held, since a host that called VersionState from here would
    // otherwise lock the same mutex twice.
    if (tell_user) host_.OnUeVersionReport(loaded, version);
  }
  std::lock_guard lock(state_mutex_);
  ++state_.version_reports;
}

void CTraceWork::OnMeasurement(const DiagItem& item) {
  if (item.message.TraceId() != UE_RPT_CELL_MEAS) return;
  const auto payload = item.message.payload;
  // The first four bytes are not passed on: a payload of 20 bytes hands over 16, one of exactly 4
  // an empty span, and a shorter one is dropped.
  if (payload.size() < 4) return;
  PushCellMeas(payload.subspan(4), item.header.IndexId);
}

// ---- stored captures ------------------------------------------------------------------

void CTraceWork::DeletePlayFolder() {
  if (play_folder_.empty()) return;
  const std::filesystem::path root = program_dir_ / kPlayFolderName;
  std::error_code ec;
  // Links and ".." are resolved before the parents are compared: Tmpplay/play-a1B2c3 passes, while
  // Tmpplay/a/b has the wrong parent and is kept.
  const bool direct_child = std::filesystem::weakly_canonical(play_folder_, ec).parent_path() ==
                            std::filesystem::weakly_canonical(root, ec);
  if (!direct_child || !DeleteFolderTree(play_folder_, root)) {
    WriteJotline("play folder %s not deleted", play_folder_.c_str());
  }
  play_folder_.clear();
}

std::string CTraceWork::UnpackForPlay(const std::filesystem::path& archive,
                                      const UnpackControl& control, std::string& why) {
  const std::filesystem::path root = program_dir_ / kPlayFolderName;
  std::string fresh = (root / "play-XXXXXX").string();
  if (!CreateNestedDirectories(root) || !mkdtemp(fresh.data())) {
    why = "the folder " + root.string() + " cannot be made";
    WriteJotline("create %s failed", root.c_str());
    return {};
  }
  play_folder_ = fresh;  // removed whole by DeletePlayFolder, whatever the unpack left
  const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(archive, play_folder_, control);
  if (!unpacked) {
    why = ArchiveStatusText(unpacked.status);
    WriteJotline("unpack %s failed: %s", archive.c_str(), why.c_str());
    DeletePlayFolder();
    return {};
  }
  return unpacked.store.string();
}

OpenLogResult CTraceWork::OpenLogFile(const std::string& path, const UnpackControl& control,
                                      ReplayStart start) {
  // Both refusals come before the replay is closed, so a refused call leaves the capture on view
  // as it was.
  if (working_.load()) return {OpenLogStatus::kWorking, {}};
  if (Store().HasOpenCapture()) return {OpenLogStatus::kCaptureOpen, {}};
  Replay().Close();  // the file in the play folder is let go before the folder goes
  DeletePlayFolder();
  std::string store = path;
  if (std::filesystem::path(path).extension() == kArchiveExtension) {
    std::string why;
    store = UnpackForPlay(path, control, why);
    if (store.empty()) return {OpenLogStatus::kUnpackFailed, {}, why};
  }
  // When the open fails, an unpacked folder stays until the next OpenLogFile or the destructor
  // removes it.
  if (!OpenStore(store, start)) return {OpenLogStatus::kOpenFailed, store, OpenStoreError()};
  opened_store_ = path;
  return {OpenLogStatus::kOpened, store, {}, OpenStoreNotice()};
}

}  // namespace qn
