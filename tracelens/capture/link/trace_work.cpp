#include "tracelens/capture/link/trace_work.h"

#include <cstring>
#include <system_error>
#include <vector>

#include "jotline/jotline.h"
#include "tracelens/capture/core/measurement_store.h"
#include "tracelens/capture/core/record_classes.h"
#include "tracelens/capture/core/record_payloads.h"

namespace qn {
namespace {

constexpr std::string_view kLogInfoName = "loginfo.info";
// Control reports: TraceWords 0x600040 to 0x60009F, whatever their class bits.
constexpr std::uint32_t kFirstControlWord = 0x600040;
constexpr std::uint32_t kLastControlWord = 0x60009F;
constexpr std::size_t kMaxVersionLength = 128;

bool IsVersionChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '.' || c == '-';
}

}  // namespace

bool IsSafeVersionFolder(std::string_view version) {
  if (version.empty() || version.size() > kMaxVersionLength) return false;
  if (version == "." || version == "..") return false;
  for (char c : version) {
    if (!IsVersionChar(c)) return false;
  }
  return true;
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
  control_thread_->Stop(kControlJoinBound);
  ShutDownLink();
}

void CTraceWork::ReloadLogInfo() {
  dict_.LoadLogInfo();
  std::lock_guard lock(state_mutex_);
  state_.log_info_version = dict_.LogInfoVersion();
}

bool CTraceWork::StartWork(const std::string& name) {
  ReloadLogInfo();
  {
    std::lock_guard lock(state_mutex_);
    state_.work_name = name;
    state_.ue_version.clear();
    state_.version_reports = 0;
    state_.unconfirmed = true;
  }
  Store().SetVersionUnconfirmed(true);
  if (!Start(name)) {
    WriteJotline("StartWork error");
    return false;
  }
  working_.store(true);
  return true;
}

void CTraceWork::StopWork() {
  Stop();
  working_.store(false);
}

bool CTraceWork::SendFrame(std::span<const std::uint8_t> record) {
  return IsConnected() && CTraceLink::SendFrame(record);
}

UeVersionState CTraceWork::VersionState() const {
  std::lock_guard lock(state_mutex_);
  return state_;
}

void CTraceWork::ResetFilterSends() {
  std::lock_guard lock(state_mutex_);
  state_.filter_sends = 0;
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
      SendUeCommand(*this, kClassPcCommand, UE_CMD_DUMP_MEMORY, {}, false, 0);
      break;
    case UE_RPT_FILTER_ACK:
      host_.KillViewTimer(IDT_UE_FILTER_SEND);
      break;
    case UE_RPT_VERSION:
      ResetFilterSends();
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
  if (ParseReportPayload(payload, report) == RecordStatus::kOk && report.BodyLen > 0) {
    const auto* text = reinterpret_cast<const char*>(report.body.data());
    const std::string version(text, strnlen(text, report.body.size()));
    std::string loaded;
    {
      std::lock_guard lock(state_mutex_);
      state_.ue_version = version;
      loaded = state_.log_info_version;
    }
    bool unconfirmed = false;
    bool tell_user = false;
    if (version != loaded) {
      if (IsSafeVersionFolder(version)) {
        std::error_code error;
        std::filesystem::copy_file(program_dir_ / version / kLogInfoName,
                                   program_dir_ / kLogInfoName,
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (!error) ReloadLogInfo();
      } else {
        WriteJotline("version report names no usable folder");
      }
      std::lock_guard lock(state_mutex_);
      loaded = state_.log_info_version;
      unconfirmed = version != loaded;
      tell_user = unconfirmed && state_.version_reports == 0;
    }
    {
      std::lock_guard lock(state_mutex_);
      state_.unconfirmed = unconfirmed;
    }
    Store().SetVersionUnconfirmed(unconfirmed);
    if (tell_user) host_.OnUeVersionReport(loaded, version);
  }
  std::lock_guard lock(state_mutex_);
  ++state_.version_reports;
}

void CTraceWork::OnMeasurement(const DiagItem& item) {
  if (item.message.TraceId() != UE_RPT_CELL_MEAS) return;
  const auto payload = item.message.payload;
  if (payload.size() < 4) return;
  PushCellMeas(payload.subspan(4), static_cast<int>(item.header.IndexId));
}

}  // namespace qn
