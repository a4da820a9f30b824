/*
 * Runs the device link from the user-interface thread: the toggle asks for a port, locks it,
 * starts the engine and sets the config flags that the command rules read, and a disconnect or a
 * lost link takes this back. Four timers refresh the status panes, open the command-line store and
 * send the heartbeat and filter commands; the engine's requests to start or stop one are queued to
 * this object's thread. Values that need an acknowledgement pass through a mutex-guarded queue to
 * one worker, which posts each outcome back. That worker uses the engine, so it has to end before
 * the engine does.
 */
#include "tracelens/shell/connection_control.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <cstdio>

#include "jotline/jotline.h"
#include "platform/program_folder.h"
#include "tracelens/capture/config/app_config.h"
#include "tracelens/capture/link/capture_losses.h"
#include "tracelens/shell/capture_save.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/main_frame.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/status_bar.h"
#include "tracelens/ui/tools/device_log_filter.h"

namespace qn {

namespace {

std::string FormatFixed(double value, const char* unit) {
  // snprintf cuts off whatever does not fit in the 64 bytes, so an oversized value is shortened
  // instead of overrunning the buffer.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %s", value, unit);
  return text;
}

constexpr double kKiB = 1024.0;
constexpr std::chrono::milliseconds kAckedSenderIdleWait{1000};

}  // namespace

std::string FormatStoreSize(std::uint64_t bytes) {
  // The unit is chosen before rounding: 1023 gives "1023 B", 1536 gives "1.50 KB", and 1048575,
  // one byte short of a megabyte, gives "1024.00 KB".
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < (1ull << 20)) return FormatFixed(bytes / kKiB, "KB");
  if (bytes < (1ull << 30)) return FormatFixed(bytes / (kKiB * kKiB), "MB");
  return FormatFixed(bytes / (kKiB * kKiB * kKiB), "GB");
}

double PerSecond(std::uint64_t delta, std::chrono::steady_clock::duration elapsed, double unit) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  // Two readings at the same instant would otherwise divide by zero. As a normal case, 4096 bytes
  // in 2 s with a unit of 1024 give 2.0.
  if (seconds <= 0.0) return 0.0;
  return static_cast<double>(delta) / unit / seconds;
}

std::string PortLockName(int com_number) {
  // Port 7 gives "the client have connected_7". AcquirePortLock also shows this name as the whole
  // message when another holder has the port, so a change here changes what the user reads.
  return std::string(kPortLockPrefix) + "_" + std::to_string(com_number);
}

ConnectionControl::ConnectionControl(MainFrame& frame, PortChooser choose_port)
    : frame_(frame), choose_port_(std::move(choose_port)) {
  connect(&throughput_, &QTimer::timeout, this, &ConnectionControl::UpdateThroughputPanes);
  connect(&cmd_line_file_, &QTimer::timeout, this, &ConnectionControl::OpenCmdLineFile);
  connect(&heartbeat_, &QTimer::timeout, this, &ConnectionControl::SendHeartbeat);
  connect(&filter_send_, &QTimer::timeout, this, &ConnectionControl::SendFilter);
  StartTimer(kThroughputTimer, kThroughputPeriod);
  StartTimer(kCmdLineFileTimer, kCmdLineFileDelay);
  // Registered after the timers are wired, because the engine may call back through both
  // interfaces from here on.
  frame_.Context().engine.SetViewTimers(this);
  frame_.Context().engine.SetLinkLossListener(this);
}

ConnectionControl::~ConnectionControl() {
  // The worker calls into this object and the engine, so it ends while both are intact. Clearing
  // the two registrations then keeps the engine from calling a destroyed object.
  FinishAckedSend();
  frame_.Context().engine.SetLinkLossListener(nullptr);
  frame_.Context().engine.SetViewTimers(nullptr);
}

// One lookup serves the const queries as well as starting and stopping, hence the casts. An
// unknown id gives null, which the callers turn into no action, false or a zero period.
QTimer* ConnectionControl::Timer(int id) const {
  switch (id) {
    case kThroughputTimer:
      return const_cast<QTimer*>(&throughput_);
    case kCmdLineFileTimer:
      return const_cast<QTimer*>(&cmd_line_file_);
    case kHeartbeatTimer:
      return const_cast<QTimer*>(&heartbeat_);
    case kFilterSendTimer:
      return const_cast<QTimer*>(&filter_send_);
    default:
      return nullptr;
  }
}

void ConnectionControl::StartTimer(int id, std::chrono::milliseconds period) {
  QTimer* timer = Timer(id);
  if (!timer) return;
  // Kept undivided because the division in the timer's interval can lose a remainder: 5000 ms with
  // a divisor of 3 runs at 1666 ms, which multiplied back would read 4998.
  if (id == kHeartbeatTimer) heartbeat_period_ = period;
  if (id == kFilterSendTimer) filter_sends_ = 0;  // each start allows six sends again
  // A large divisor can bring the quotient to 0, as 500 / 1000 does, and a QTimer with interval 0
  // fires on every pass of the event loop. Starting a running timer restarts its period.
  timer->start(
      std::max<std::chrono::milliseconds>(period / timer_divisor_, std::chrono::milliseconds(1)));
}

void ConnectionControl::StopTimer(int id) {
  if (QTimer* timer = Timer(id)) timer->stop();
}

bool ConnectionControl::TimerActive(int id) const {
  const QTimer* timer = Timer(id);
  return timer && timer->isActive();
}

std::chrono::milliseconds ConnectionControl::TimerPeriod(int id) const {
  if (id == kHeartbeatTimer) return heartbeat_period_;
  const QTimer* timer = Timer(id);
  return timer ? std::chrono::milliseconds(timer->interval() * timer_divisor_)
               : std::chrono::milliseconds(0);
}

void ConnectionControl::SetViewTimer(int id, std::chrono::milliseconds period) {
  // Queued even when the caller is already on this thread, so a start and a kill from one thread
  // take effect in the order they were asked. Calls still pending when this object is destroyed
  // are dropped by Qt.
  QMetaObject::invokeMethod(
      this, [this, id, period] { StartTimer(id, period); }, Qt::QueuedConnection);
}

void ConnectionControl::KillViewTimer(int id) {
  QMetaObject::invokeMethod(
      this, [this, id] { StopTimer(id); }, Qt::QueuedConnection);
}

void ConnectionControl::OnConnect() { Toggle(true); }

std::string ConnectionControl::TryConnect() {
  const ShellContext& context = frame_.Context();
  // Toggle would end a live link, so it is entered only without one.
  if (!context.engine.IsConnected()) Toggle(false);
  return context.engine.IsConnected() ? std::string() : context.engine.StartFailure();
}

void ConnectionControl::Toggle(bool tell_start_failure) {
  const ShellContext& context = frame_.Context();
  // The plain version goes in first; a successful Connect overwrites it with the connection name,
  // while a cancelled or failed one leaves it standing.
  frame_.setWindowTitle(QString::fromStdString(context.config.m_strToolVer));
  frame_.SetStatusPaneText(0, context.config.m_strToolVer);
  if (context.engine.IsConnected()) {
    Disconnect();
  } else {
    Connect(tell_start_failure);
  }
  context.app.m_strOpenedStore.clear();
  frame_.SetStatusPaneText(8, "");
}

void ConnectionControl::OnLinkLost(const std::string& text) {
  const ShellContext& context = frame_.Context();
  // The config flag can outlast the engine's link, and that is the case to clean up. If the user
  // has already disconnected, or a new connection is up, nothing is torn down, but the text is
  // still told.
  if (context.config.m_bConnected.load() && !context.engine.IsConnected()) Disconnect();
  context.prompt.TellError(text);
}

void ConnectionControl::Disconnect() {
  const ShellContext& context = frame_.Context();
  // The work stops before the port lock is released, so another viewer cannot take the port while
  // this one still uses it.
  context.engine.StopWork();
  context.config.m_bConnected = 0;
  context.config.m_bSaveable = 1;
  port_lock_.reset();
  ShowConnected(false);
  StopTimer(kHeartbeatTimer);
}

// This method changes m_bConnected and m_bSaveable only after StartWork has succeeded, so each
// early return comes before it touches them.
void ConnectionControl::Connect(bool tell_start_failure) {
  const ShellContext& context = frame_.Context();
  const std::optional<ChosenPort> port = choose_port_(&frame_);
  if (!port) return;
  // Each choice decides it afresh: a serial port chosen after a BLE link gets heartbeats.
  context.app.m_bBleLink = port->ble_link;
  // Disconnect sets m_bSaveable, so the question concerns the capture left by the last connection.
  // Giving up here happens before the lock is taken and the view is reset.
  if (context.config.m_bSaveable.load() && !context.engine.PromptSaveLogs()) return;
  conn_name_ = context.config.m_strToolVer + "_" + std::to_string(port->com_number);
  if (!AcquirePortLock(port->com_number)) return;
  frame_.View()->ResetForNewStore();
  if (!context.engine.StartWork(conn_name_)) {
    // Without this, a viewer that is not connected would keep the port locked against the others.
    port_lock_.reset();
    if (!tell_start_failure) return;
    const std::string text = context.engine.StartFailure();
    WriteJotlineText(text);
    context.prompt.TellError(text);
    return;
  }
  frame_.setWindowTitle(QString::fromStdString(conn_name_));
  frame_.SetStatusPaneText(0, conn_name_);
  context.config.m_bConnected = 1;
  context.config.m_bSaveable = 0;
  ShowStoreWhenOpen(kStoreOpenPolls);
  // Fresh baselines make the first rates after a connect cover only the time since the connect,
  // not traffic or idle time before it.
  last_stats_ = context.engine.GetStats();
  last_time_ = std::chrono::steady_clock::now();
  StartTimer(kHeartbeatTimer, kHeartbeatPeriod);
  ShowConnected(true);
}

bool ConnectionControl::AcquirePortLock(int com_number) {
  const std::string name = PortLockName(com_number);
  // The lock is tried in a local object, so a failed attempt never replaces port_lock_. Only the
  // "try again" error means another holder; other errors are also logged, with the lock's path and
  // the reason.
  InstanceLock lock(name);
  if (!lock.Held()) {
    const bool taken = lock.Error() == std::errc::resource_unavailable_try_again;
    const std::string text =
        taken ? name
              : "The port lock " + lock.LockPath() + " cannot be taken: " + lock.Error().message();
    if (!taken) WriteJotlineText(text);
    frame_.Context().prompt.TellError(text);
    return false;
  }
  port_lock_.emplace(std::move(lock));
  return true;
}

// SaveAs passes false for `renew` after a finished capture; Reset passes true because the capture
// goes on. Cancelling the folder choice returns before the view is reset, so the list stays as it
// was.
bool ConnectionControl::SaveCaptureInto(bool renew) {
  const ShellContext& context = frame_.Context();
  const auto target = ChooseCaptureTarget(context.prompt, conn_name_);
  if (!target) return false;
  frame_.View()->ResetForNewStore();
  const std::string failure = context.engine.SaveAs(*target, renew);
  if (failure.empty()) return true;
  WriteJotlineText(failure);
  context.prompt.TellError(failure);
  return false;
}

void ConnectionControl::SaveAs() {
  const ShellContext& context = frame_.Context();
  if (context.engine.IsConnected() || !context.config.m_bSaveable.load()) return;
  // Cleared only after a successful save, so a cancelled or failed one can be repeated and the
  // next connect still offers it.
  if (SaveCaptureInto(false)) context.config.m_bSaveable = 0;
}

void ConnectionControl::Reset() {
  const ShellContext& context = frame_.Context();
  if (!context.config.m_bConnected.load()) return;
  switch (context.prompt.Ask("Do you want to save logs", PromptButtons::kYesNoCancel)) {
    case PromptAnswer::kYes:
      if (!SaveCaptureInto(true)) return;
      break;
    case PromptAnswer::kNo:
      frame_.View()->ResetForNewStore();
      if (!context.engine.ResetStore()) {
        const std::string text = "The log store could not start a new file";
        WriteJotlineText(text);
        context.prompt.TellError(text);
        return;
      }
      break;
    default:
      return;
  }
  ShowStoreWhenOpen(kStoreOpenPolls);
  StopTimer(kHeartbeatTimer);
  StartTimer(kHeartbeatTimer, kHeartbeatPeriod);
}

void ConnectionControl::ShowStoreWhenOpen(int tries) {
  // The first check is immediate, so 50 tries mean 49 waits of 100 ms, about 4.9 s in all. The
  // chain also ends when the link is found down at a poll.
  if (frame_.View()->ShowOpenedStore() || tries <= 1) return;
  QTimer::singleShot(kStoreOpenPoll, this, [this, tries] {
    if (frame_.Context().engine.IsConnected()) ShowStoreWhenOpen(tries - 1);
  });
}

void ConnectionControl::ShowConnected(bool connected) {
  const QStyle::StandardPixmap icon = connected ? QStyle::SP_MediaStop : QStyle::SP_DriveNetIcon;
  for (QAction* action : frame_.Actions(cmd::kConnect)) {
    action->setIcon(QApplication::style()->standardIcon(icon));
    action->setToolTip(connected ? "Disconnect" : "Connect");
  }
}

void ConnectionControl::UpdateThroughputPanes() {
  const TraceStats now = frame_.Context().engine.GetStats();
  const auto time = std::chrono::steady_clock::now();
  const auto elapsed = time - last_time_;
  auto rate = [&elapsed](std::uint64_t after, std::uint64_t before, double unit) {
    // The counters are unsigned: if one starts again from a lower value, such as 3 after 5, the
    // difference would wrap to a huge rate, so it counts as 0.
    return PerSecond(after >= before ? after - before : 0, elapsed, unit);
  };
  frame_.SetStatusPaneText(
      8, FormatFixed(rate(now.bytes_received, last_stats_.bytes_received, kKiB), "KB / s"));
  frame_.SetStatusPaneText(
      9, FormatFixed(rate(now.bytes_sent, last_stats_.bytes_sent, kKiB), "KB / s"));
  frame_.SetStatusPaneText(
      10, FormatFixed(rate(now.records_received, last_stats_.records_received, 1.0), "P / s"));
  frame_.SetStatusPaneText(
      11, FormatFixed(rate(now.records_sent, last_stats_.records_sent, 1.0), "P / s"));
  ShowStoreState(now.store_file_size);
  frame_.StatusBar()->ShowLosses(LossText(now));
  last_stats_ = now;
  last_time_ = time;
}

void ConnectionControl::ShowStoreState(std::uint64_t store_file_size) {
  const bool unavailable = !frame_.Context().engine.StoreProblem().empty();
  frame_.SetStatusPaneText(
      12, unavailable ? std::string(kStoreUnavailablePane) : FormatStoreSize(store_file_size));
}

void ConnectionControl::OpenCmdLineFile() {
  // The timer repeats by itself; stopping it before the open makes this a single attempt, even if
  // an error message stays up for long.
  StopTimer(kCmdLineFileTimer);
  const std::string& path = frame_.Context().app.m_strCmdLineFile;
  if (!path.empty()) frame_.OpenStorePath(path);
}

void ConnectionControl::SendHeartbeat() {
  const ShellContext& context = frame_.Context();
  // The tick is skipped but the timer runs on, so turning the heartbeat back on takes effect at
  // the next tick.
  if (!context.app.m_bHeartbeat || context.app.m_bBleLink) return;
  context.engine.SendUeCommand(kUeHeartbeatId, {},
                               static_cast<std::uint16_t>(context.engine.VersionReports()));
}

void ConnectionControl::RestartFilterSends() {
  StopTimer(kFilterSendTimer);
  StartTimer(kFilterSendTimer, kFilterResendPeriod);
}

void ConnectionControl::SendFilter() {
  // Counted before the file is read, so a tick without a usable file uses up one of the six. The
  // file is read again at each tick, so an edit between two sends goes out with the next one.
  if (++filter_sends_ >= kFilterSendsPerStart) StopTimer(kFilterSendTimer);  // this tick sends
  const ShellContext& context = frame_.Context();
  const auto filter =
      ReadFilterConfig(GetExeDir() + kFilterFileName, context.app.m_nReleaseVer3GPP);
  if (!filter) return;
  context.engine.SendUeCommand(kUeLogFilterId, *filter,
                               static_cast<std::uint16_t>(context.engine.VersionReports()));
}

void ConnectionControl::DumpMemory() {
  // Stopped first so that no filter resend follows the dump request.
  StopTimer(kFilterSendTimer);
  frame_.Context().engine.SendUeCommand(kUeDumpMemoryId, {}, 0);
}

void ConnectionControl::SetUeLogMaxSize() {
  const NumberRequest request{"UE Log Max Size", kMinUeLogSize, kMaxUeLogSize, ue_log_max_size_,
                              "Byte"};
  const ShellContext& context = frame_.Context();
  const std::optional<int> value = context.ask_number(&frame_, request);
  if (!value) return;
  ue_log_max_size_ = static_cast<std::uint16_t>(*value);
  {
    std::lock_guard lock(acked_mutex_);
    // Low byte first: 600 is 0x0258 and is queued as 0x58, 0x02.
    acked_payloads_.push_back({static_cast<std::uint8_t>(ue_log_max_size_ & 0xFF),
                               static_cast<std::uint8_t>(ue_log_max_size_ >> 8)});
  }
  // Started with the first value; a later one waits in the queue behind the one being sent.
  acked_sender_.Start(
      [this, &engine = context.engine](WorkerThread& self) { SendAckedPayloads(self, engine); });
  // The worker may be in its idle wait of up to 1000 ms. The payload is queued before the wake, so
  // the woken worker finds it.
  acked_sender_.Wake();
}

void ConnectionControl::SendAckedPayloads(WorkerThread& self, ShellEngine& engine) {
  while (self.Running()) {
    // The mutex is held only while the payload is taken, not during the blocking send, so the
    // user-interface thread can queue another value meanwhile.
    const std::optional<std::vector<std::uint8_t>> payload = NextAckedPayload();
    if (!payload) {
      self.WaitForWake(kAckedSenderIdleWait);
      continue;
    }
    const UeCommandResult result = engine.SendAckedUeCommand(kUeLogMaxSizeId, *payload);
    // The prompt belongs to the user-interface thread, so the result is copied into a call queued
    // there.
    QMetaObject::invokeMethod(
        this,
        [this, result] { frame_.Context().prompt.Tell(std::string(UeCommandResultText(result))); },
        Qt::QueuedConnection);
  }
}

std::optional<std::vector<std::uint8_t>> ConnectionControl::NextAckedPayload() {
  std::lock_guard lock(acked_mutex_);
  if (acked_payloads_.empty()) return std::nullopt;
  std::vector<std::uint8_t> payload = std::move(acked_payloads_.front());
  acked_payloads_.pop_front();
  return payload;
}

void ConnectionControl::FinishAckedSend() {
  {
    std::lock_guard lock(acked_mutex_);
    // Emptied first, so the worker finds nothing more after its current send. The lock must be
    // released before Stop, because the worker takes the same mutex on its way out and would
    // otherwise never finish.
    acked_payloads_.clear();
  }
  acked_sender_.Stop();
}

void ConnectionControl::SendAssert() { frame_.Context().engine.SendUeCommand(kUeAssertId, {}, 0); }

}  // namespace qn
