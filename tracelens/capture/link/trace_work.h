// CTraceWork: the trace link plus the control thread that takes every dispatched record,
// reacts to the modem's control reports (class 7) and measurements (class 9), and hands each
// record to the host.
//
// Invariants:
//   (1) The control thread never waits for the host: every host call is a notification the
//       host queues to its own thread with copied data (the record span is valid during the
//       call only). So an acknowledgement is always signalled, whatever the UI thread does.
//   (2) The control thread waits at most kControlPoll on the dispatch queue; it is stopped by
//       its run flag and joined before the link part goes down.
//   (3) A version text from the modem is read within BodyLen and used as a folder name only
//       when IsSafeVersionFolderName allows it (SwitchLogInfoVersion); the decoder and the
//       store hear the version and whether the loaded formats match it.
//   (4) Commands are queued only while work runs and the link is up; otherwise the sender
//       hears "not connected" at once.
//   (5) A stored capture is opened only while no work runs and no capture is left open. An
//       archive is unpacked afresh each time into a folder directly below the program folder's
//       "Tmpplay"; only such a folder is ever deleted, and only after the replay let go of it.
//   (6) Work starts only after a running replay was stopped: the store takes the connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "tracelens/capture/archive/zip_folder_helper.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/capture/link/trace_link.h"
#include "tracelens/capture/link/ue_command.h"

namespace qn {

inline constexpr std::chrono::milliseconds kControlPoll{10};
inline constexpr std::chrono::milliseconds kControlJoinBound{5000};
// The view's timers the control thread restarts or stops.
inline constexpr int IDT_UE_HEARTBEAT = 3;
inline constexpr int IDT_UE_FILTER_SEND = 4;
inline constexpr std::chrono::milliseconds kHeartbeatAfterVersion{10000};
inline constexpr std::chrono::milliseconds kFilterSendPeriod{2000};

class TraceWorkHost : public TraceLinkHost {
 public:
  // Every dispatched record, on the control thread, after its control handling.
  virtual void OnTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> record) = 0;
  virtual void SetViewTimer(int id, std::chrono::milliseconds period) = 0;
  virtual void KillViewTimer(int id) = 0;
  // The first version report since the connect names a version whose formats are not
  // loaded: "loginfo version %s, UE version %s".
  virtual void OnUeVersionReport(const std::string& loaded, const std::string& reported) = 0;
};

inline constexpr std::string_view kPlayFolderName = "Tmpplay";

enum class OpenLogStatus {
  kOpened,
  kWorking,       // refused while work runs
  kCaptureOpen,   // the last capture is neither saved nor closed: the caller asks the user
  kUnpackFailed,  // "File Error"
  kOpenFailed,    // "open file error"
};
// The message shown for a failed open ("File Error", "open file error"); empty otherwise.
std::string_view OpenLogStatusText(OpenLogStatus status);

struct OpenLogResult {
  OpenLogStatus status = OpenLogStatus::kOpened;
  std::string store;  // the store file opened (inside "Tmpplay" for an archive)
  std::string reason;  // why it did not open, for the user; may be empty
  std::string notice;  // what the user should know about the store opened; may be empty
  explicit operator bool() const { return status == OpenLogStatus::kOpened; }
};

struct UeVersionState {
  std::string work_name;
  std::string ue_version;        // of the modem's last version report
  std::string log_info_version;  // of the loaded "loginfo.info"
  bool unconfirmed = true;
  int version_reports = 0;
};

class CTraceWork final : public CTraceLink, public UeCommandTarget {
 public:
  // `program_dir` holds "loginfo.info" and its per-version sub-folders (the dictionary reads
  // the same folder).
  CTraceWork(CaptureStore& store, TraceWorkHost& host, CDecodeDict& dict,
             std::filesystem::path program_dir);
  ~CTraceWork() override;

  bool StartWork(const std::string& name);
  void StopWork();
  // Working, and the link still up.
  bool IsConnected() const { return working_.load() && IsLinkUp(); }

  // Queues a command record while connected (invariant 4).
  bool SendFrame(std::span<const std::uint8_t> record);
  bool SendDiagItem(std::span<const std::uint8_t> record) override { return SendFrame(record); }

  UeVersionState VersionState() const;

  // Unpacks a ".qnz" into a fresh folder below "Tmpplay" (invariant 5); the store inside, or
  // empty on failure with the reason in `why`. `control` follows and may cancel the unpack.
  std::string UnpackForPlay(const std::filesystem::path& archive, const UnpackControl& control,
                            std::string& why);
  // Opens a ".qnl", or a ".qnz" unpacked, for viewing, and starts its replay (with kLater:
  // Replay().Start() does). Callable from a worker that shows the unpack's progress.
  OpenLogResult OpenLogFile(const std::string& path, const UnpackControl& control = {},
                            ReplayStart start = ReplayStart::kNow);
  // The path last opened for viewing.
  std::string OpenedStore() const { return opened_store_; }

 private:
  void ControlLoop(WorkerThread& self);
  void DispatchControl(const DiagItem& item);
  void OnUeControl(const DiagItem& item);
  void OnUeVersion(std::span<const std::uint8_t> payload);
  void OnMeasurement(const DiagItem& item);
  void ReloadLogInfo();
  void DeletePlayFolder();

  TraceWorkHost& host_;
  CDecodeDict& dict_;
  const std::filesystem::path program_dir_;
  std::atomic<bool> working_{false};
  mutable std::mutex state_mutex_;  // guards state_
  UeVersionState state_;
  std::unique_ptr<WorkerThread> control_thread_;
  // The caller's thread only.
  std::filesystem::path play_folder_;  // the fresh folder below "Tmpplay" of the last archive
  std::string opened_store_;
};

}  // namespace qn
