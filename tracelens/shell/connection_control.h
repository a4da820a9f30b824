// ConnectionControl: the view's Connect toggle and its timers.
// Connect: the port choice, the offer to save the last capture, the connection name
// "<tool version>_<COM>", the per-port lock, then the engine's StartWork. Disconnect stops
// the work, marks the capture saveable and lets the lock go.
// Timers (on the user-interface thread; the engine asks for 3 and 4 through queued calls):
//   1 throughput panes 8-12, every 2000 ms while the view lives;
//   2 opens the store named on the command line, once, 500 ms after the view was made;
//   3 heartbeat 0x50008, 5000 ms from a connect, 10000 ms after a version report;
//   4 log-filter send 0x50006 with the bytes of filter.cfg, every 2000 ms, six sends per
//     start; started by an OK in the device log-filter dialog or by the engine (a device
//     version report). A missing or wrongly sized file sends nothing; the timer still stops.
// The lock is keyed by the COM number alone, so two viewers never share one port whatever
// their versions; a lock that cannot be taken ends the connect with a message, and so does a
// start that fails (no trace server on the port): the state stays as before.
// A lost link ends the connection as a disconnect does, on the user-interface thread, before
// the loss is told: the next Connect starts afresh.
// The UE Log Max Size sends wait for the acknowledgement on a thread of their own, one after
// another in the order asked; the window never waits for the modem, and each outcome is told
// on the user-interface thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/instance_lock.h"
#include "platform/worker_thread.h"
#include "tracelens/ui/loglist/number_dialogs.h"
#include "tracelens/shell/shell_engine.h"

class QWidget;

namespace qn {

class MainFrame;

inline constexpr std::uint32_t kUeDumpMemoryId = 0x50004;
inline constexpr std::uint32_t kUeAssertId = 0x50005;
inline constexpr std::uint32_t kUeLogFilterId = 0x50006;
inline constexpr std::uint32_t kUeLogMaxSizeId = 0x50007;
inline constexpr std::uint16_t kInitialUeLogMaxSize = 600;
inline constexpr std::uint32_t kUeHeartbeatId = 0x50008;
inline constexpr int kThroughputTimer = 1;
inline constexpr int kCmdLineFileTimer = 2;
inline constexpr int kHeartbeatTimer = 3;
inline constexpr int kFilterSendTimer = 4;
inline constexpr std::chrono::milliseconds kThroughputPeriod{2000};
inline constexpr std::chrono::milliseconds kCmdLineFileDelay{500};
inline constexpr std::chrono::milliseconds kHeartbeatPeriod{5000};
inline constexpr std::chrono::milliseconds kFilterResendPeriod{2000};
inline constexpr int kFilterSendsPerStart = 6;
inline constexpr std::chrono::milliseconds kStoreOpenPoll{100};
inline constexpr int kStoreOpenPolls = 50;
inline constexpr char kPortLockPrefix[] = "the client have connected";
inline constexpr char kStoreUnavailablePane[] = "Store unavailable";

// The port the user chose, and whether the device is reached through the BLE bridge there.
struct ChosenPort {
  int com_number = -1;
  bool ble_link = false;
};
// Asks the user for the port; none when the dialog was not ended with OK.
using PortChooser = std::function<std::optional<ChosenPort>(QWidget* parent)>;
// Asks the user for a number within the request's bounds; none when cancelled.
using NumberAsker = std::function<std::optional<int>(QWidget* parent, const NumberRequest&)>;

// "%d B", "%.2f KB", "%.2f MB", "%.2f GB" by size.
std::string FormatStoreSize(std::uint64_t bytes);
// Per-second rate of `delta` over `elapsed`, in units of `unit`; 0 for an empty interval.
double PerSecond(std::uint64_t delta, std::chrono::steady_clock::duration elapsed,
                 double unit = 1.0);
// The name of the per-port lock.
std::string PortLockName(int com_number);

class ConnectionControl final : public QObject, public ViewTimers, public LinkLossListener {
  Q_OBJECT
 public:
  ConnectionControl(MainFrame& frame, PortChooser choose_port);
  ~ConnectionControl() override;

  void OnConnect();
  // Connect (when not connected) without telling a failed start, for a caller that tries
  // again: empty when connected, else why not.
  std::string TryConnect();
  // "SaveAs": a finished capture (not connected, saveable) into a chosen folder.
  void SaveAs();
  // "Reset" while connected: "Do you want to save logs" Yes (save into a chosen folder and go
  // on in a new store), No (discard, new store) or Cancel; then the heartbeat starts afresh.
  void Reset();
  // Divides every timer period (tests run the timers faster).
  void SetTimerScale(int divisor) { timer_divisor_ = divisor > 0 ? divisor : 1; }
  void UpdateThroughputPanes();
  void OpenCmdLineFile();
  void SendHeartbeat();
  // The device log-filter dialog ended with OK: the sends start again, the first one a
  // period later.
  void RestartFilterSends();
  void SendFilter();
  // "DumpMemory" (the log-filter sends stop first) and "UEAssert": no payload, no wait.
  void DumpMemory();
  void SendAssert();
  // "LogMaxSize": the number dialog (50-4096 bytes, starting at the last value), then 0x50007
  // with the value as 2 bytes little-endian, waiting for the acknowledgement; the outcome is
  // told ("Send Success", "Please Check UE Status.").
  void SetUeLogMaxSize();
  std::uint16_t UeLogMaxSize() const { return ue_log_max_size_; }
  // Drops the UE Log Max Size values not yet sent and waits for the send still running (at
  // most its three waits); before the engine shuts down.
  void FinishAckedSend();

  // ViewTimers: queued to the user-interface thread.
  void SetViewTimer(int id, std::chrono::milliseconds period) override;
  void KillViewTimer(int id) override;
  // LinkLossListener
  void OnLinkLost(const std::string& text) override;

  bool TimerActive(int id) const;
  std::chrono::milliseconds TimerPeriod(int id) const;
  const std::string& ConnName() const { return conn_name_; }

 private:
  // Connect or disconnect; a failed start is told when `tell_start_failure`.
  void Toggle(bool tell_start_failure);
  void Connect(bool tell_start_failure);
  void Disconnect();
  // Pane 12: the store file's size, or that the store is unavailable.
  void ShowStoreState(std::uint64_t store_file_size);
  bool AcquirePortLock(int com_number);
  // Saves the capture into a folder the user chooses; false when cancelled or failed.
  bool SaveCaptureInto(bool renew);
  void StartTimer(int id, std::chrono::milliseconds period);
  void StopTimer(int id);
  QTimer* Timer(int id) const;
  void ShowConnected(bool connected);
  // The store's writer opens the capture's file on its own thread a moment after the start:
  // the list is shown once the file is open, checked every kStoreOpenPoll, `tries` times.
  void ShowStoreWhenOpen(int tries);
  // The body of the UE Log Max Size sender: the queued payloads, one after another.
  void SendAckedPayloads(WorkerThread& self, ShellEngine& engine);
  std::optional<std::vector<std::uint8_t>> NextAckedPayload();

  MainFrame& frame_;
  PortChooser choose_port_;
  std::uint16_t ue_log_max_size_ = kInitialUeLogMaxSize;
  std::optional<InstanceLock> port_lock_;
  std::string conn_name_;
  int timer_divisor_ = 1;
  QTimer throughput_;
  QTimer cmd_line_file_;
  QTimer heartbeat_;
  QTimer filter_send_;
  std::chrono::milliseconds heartbeat_period_{0};
  int filter_sends_ = 0;  // ticks of timer 4 since its last start
  std::mutex acked_mutex_;
  std::deque<std::vector<std::uint8_t>> acked_payloads_;  // guarded by acked_mutex_
  WorkerThread acked_sender_{"ue log max size"};
  TraceStats last_stats_;
  std::chrono::steady_clock::time_point last_time_ = std::chrono::steady_clock::now();
};

}  // namespace qn
