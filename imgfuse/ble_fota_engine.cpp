#include "imgfuse/ble_fota_engine.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "imgfuse/fota_packets.h"
#include "imgfuse/fota_stream.h"
#include "platform/byte_reader.h"
#include "platform/file_bytes.h"
#include "tracelens/capture/devices/com_port_enum.h"

namespace qn {
namespace {

using std::chrono::milliseconds;

constexpr auto kIoPassSleep = milliseconds(1);
constexpr auto kReplyWaitSlice = milliseconds(5);
constexpr auto kTransferWaitSlice = milliseconds(5);
constexpr auto kCloseDrainBound = milliseconds(3000);
constexpr auto kCloseSettle = milliseconds(500);
constexpr auto kWorkerStopBound = milliseconds(5000);
constexpr auto kSetWait = milliseconds(2000);
constexpr auto kPollWait = milliseconds(5000);
constexpr auto kDialoguePause = milliseconds(1000);
constexpr int kSetTries = 3;
constexpr int kPollLimit = 30;
constexpr std::size_t kMaxTerminatorBytes = 127;
// The page copies a notification value into a buffer of this size before parsing it.
constexpr std::size_t kMaxNotificationValue = 128;

constexpr std::uint8_t kAttHandleValueNotification = 0x1B;
constexpr std::uint8_t kLeConnectionUpdateComplete = 0x03;
constexpr std::uint8_t kBridgeLinkReady = 0x20;
// ACL copy from the bridge: length byte, u16 L2CAP length, u16 channel, opcode, u16 handle.
constexpr std::size_t kNotificationHead = 8;
constexpr std::size_t kAttHeadInL2cap = 3;  // opcode and handle

constexpr char kStatusPrefix[] = "+QNBLE:FOTA:";
constexpr char kOkText[] = "OK";
constexpr char kFailQuestion[] = "fota fail, fota again";

// What ended the link under a running worker.
enum class LinkEnd { kNone, kPortLost, kDisconnected };

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
  char buffer[160];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  return std::string(buffer, static_cast<std::size_t>(std::clamp(n, 0, int{sizeof buffer} - 1)));
}

// The integer after "+QNBLE:FOTA:" read as atoi does: sign and digits, 0 without any.
int StatusAfterPrefix(std::string_view text, std::size_t at) {
  std::size_t i = at;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000000; ++i)
    value = value * 10 + (text[i] - '0');
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

std::vector<BridgePort> ListBridgePorts(const PortCatalogue& catalogue) {
  std::vector<int> numbers;
  std::map<int, std::string> names;
  EnumComPorts(numbers, names, catalogue);  // an early end keeps the ports found before it
  std::vector<BridgePort> ports;
  for (const int number : numbers) {
    const auto path = catalogue.PathFor(number);
    if (!path) continue;
    ports.push_back({number, *path, names.count(number) ? names[number] : *path});
  }
  return ports;
}

std::int64_t FotaFileSize(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return -1;
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<std::int64_t>(size);
}

// ---- the engine's state ------------------------------------------------------------------

struct BleFotaEngine::State final : BridgeListener, AdvReportListener {
  State(FotaObserver& observer_in, const FotaClock& clock_in, BleFotaOptions options_in)
      : observer(observer_in), clock(clock_in), options(options_in) {
    link.SetClearWhiteListForm(ClearWhiteListForm::kTwoZeroBytes);
  }

  // Reports.
  void Log(std::string_view text) { observer.OnLogLine(FotaLogLine(LocalNow(), text)); }
  void Message(const std::string& text) {
    Log(text + "\r\n");
    observer.OnMessage(text);
  }

  // I/O thread.
  void PumpIo();
  void OnPortLost();
  // Stops a running worker for `end`; the worker then says why it ended.
  void EndWorker(LinkEnd end);
  void StepStream(FotaClock::TimePoint now);
  void OnHciPacket(std::uint8_t type, std::uint8_t code, Bytes bytes) override;
  void OnAdvReport(Bytes report) override { observer.OnAdvReport(std::move(report)); }
  void OnLeMeta(std::span<const std::uint8_t> bytes);
  void OnNotification(std::span<const std::uint8_t> bytes);
  void OnReplyFrame(std::span<const std::uint8_t> value);
  void Drop() { ++dropped; }

  // Worker.
  void RunWorker(std::stop_token stop, std::string path, std::string terminator,
                 std::optional<int> transfer_length);
  std::shared_ptr<const Bytes> LoadFile(const std::string& path);
  bool SendAtCommand(std::string_view text, milliseconds timeout, std::stop_token stop);
  void Expect(std::string text);
  bool Transfer(const std::shared_ptr<const Bytes>& file, std::stop_token stop);
  enum class PollEnd { kClosed, kOpen, kAgain };
  PollEnd Poll(std::stop_token stop);
  bool Ask(const std::string& question, std::stop_token stop);

  void RequestWorkerStop();
  void StopWorker();
  void CloseLink();

  FotaObserver& observer;
  const FotaClock& clock;
  const BleFotaOptions options;

  std::mutex port_mutex;  // guards port against opening and closing during a pass
  CLinkPort port;
  CPortLink link{this, this};
  FotaStream stream;
  FotaProgressMeter meter;                    // I/O thread only
  std::optional<FotaProgress> last_progress;  // I/O thread only

  std::atomic<bool> port_in_use{false};  // opened by the page and not yet found lost or closed
  std::atomic<bool> ble_connected{false};
  std::atomic<bool> fota_running{false};
  std::atomic<LinkEnd> link_end{LinkEnd::kNone};
  std::atomic<std::uint64_t> dropped{0};

  std::mutex reply_mutex;  // guards expected_reply, reply_set, fota_status, answer
  std::condition_variable_any reply_changed;
  std::string expected_reply;
  bool reply_set = false;
  int fota_status = 0;
  std::optional<bool> answer;

  std::mutex worker_stop_mutex;  // guards worker_stop, replaced for each worker
  std::stop_source worker_stop;
  std::jthread worker;
  std::jthread io;
};

void BleFotaEngine::State::PumpIo() {
  const auto now = clock.Now();
  bool lost = false;
  {
    std::lock_guard lock(port_mutex);
    if (port.IsOpen()) {
      link.ReadAndWrite(port, now);
    } else {
      if (!port_in_use.exchange(false)) return;
      port.Close();
      link.Reset();  // what was queued for the lost bridge never goes to the next one
      lost = true;
    }
  }
  if (lost) return OnPortLost();
  StepStream(now);
  link.ProcessReceived(now);
}

void BleFotaEngine::State::OnPortLost() {
  stream.Stop();
  EndWorker(LinkEnd::kPortLost);
  Log("serial port lost\r\n");
  if (ble_connected.exchange(false)) observer.OnBleEvent(BleEvent::kDisconnected);
  observer.OnBleEvent(BleEvent::kPortLost);
}

void BleFotaEngine::State::EndWorker(LinkEnd end) {
  if (!fota_running) return;
  LinkEnd none = LinkEnd::kNone;
  link_end.compare_exchange_strong(none, end);
  RequestWorkerStop();
}

void BleFotaEngine::State::StepStream(FotaClock::TimePoint now) {
  auto step = stream.Next(now, link.PendingFrames());
  if (!step) return;
  if (!step->packet.empty()) link.SendAttWrite(kFotaDataHandle, step->packet);
  if (step->data_index) Log(Format("Send pkt index: %5d\r\n", *step->data_index));
  if (!step->report_progress) {  // the start packet: a new transfer, a new rate window
    meter.Reset();
    last_progress.reset();
    return;
  }
  FotaProgress progress = meter.Sample(step->bytes_sent, step->file_size, now);
  if (last_progress && *last_progress == progress) return;  // the page has it already
  last_progress = progress;
  observer.OnProgress(std::move(progress));
}

void BleFotaEngine::State::OnHciPacket(std::uint8_t type, std::uint8_t code, Bytes bytes) {
  if (type == kHciAclPacket) return OnNotification(bytes);
  if (type != kHciEventPacket) return;
  if (code == kHciDisconnectionComplete) {
    ble_connected = false;
    stream.Stop();  // no credits will come: nothing more goes out, no result will come back
    EndWorker(LinkEnd::kDisconnected);
    Log("Disconnected\r\n");
    observer.OnBleEvent(BleEvent::kDisconnected);
  } else if (code == kHciLeMeta && bytes.size() >= 2) {
    OnLeMeta(bytes);
  }
}

// From the parameter-length byte on: p | sub-event | the sub-event's parameters.
void BleFotaEngine::State::OnLeMeta(std::span<const std::uint8_t> bytes) {
  switch (bytes[1]) {
    case kLeConnectionComplete:
      ble_connected = true;
      Log("Connection compilete\r\n");
      observer.OnBleEvent(BleEvent::kConnectionComplete);
      break;
    case kLeConnectionUpdateComplete: {
      // status, u16 handle, then u16 interval, latency and time-out at offsets 5, 7 and 9.
      ByteReader in(bytes);
      std::uint16_t interval = 0, latency = 0, timeout = 0;
      if (!in.Skip(5) || !in.ReadU16(interval) || !in.ReadU16(latency) || !in.ReadU16(timeout))
        return;
      Log(Format("Connection update: interval=%d, latency=%d, timeout=%d\r\n", interval, latency,
                 timeout));
      observer.OnBleEvent(BleEvent::kConnectionUpdate);
      break;
    }
    case kBridgeLinkReady:
      Log("Connection establish\r\n");
      observer.OnBleEvent(BleEvent::kLinkReady);
      break;
  }
}

// The bridge's ACL copy: length byte | u16 L2CAP length | u16 channel | opcode | u16 handle |
// value. The link checked the length byte; the L2CAP length must agree with the value present.
void BleFotaEngine::State::OnNotification(std::span<const std::uint8_t> bytes) {
  ByteReader in(bytes);
  std::uint8_t length = 0, opcode = 0;
  std::uint16_t l2cap_length = 0, channel = 0, handle = 0;
  if (!in.ReadU8(length) || !in.ReadU16(l2cap_length) || !in.ReadU16(channel) ||
      !in.ReadU8(opcode) || !in.ReadU16(handle) || l2cap_length < kAttHeadInL2cap ||
      l2cap_length - kAttHeadInL2cap != in.Remaining())
    return Drop();
  const auto value = in.Rest();
  if (handle != kFotaStatusHandle) return OnReplyFrame(value);
  if (opcode != kAttHandleValueNotification) return;
  const auto status = ParseFotaStatus(value);
  if (!status) return Drop();
  if (status->kind == kFotaRequestIndex) {
    stream.RequestIndex(status->index, clock.Now());
    Log(Format("Request Index: %d\r\n", status->index));
  } else if (status->kind == kFotaResult) {
    stream.Finish(status->index);
    Log(status->result != 0 ? "Translate Failed\r\n" : "Translate Successful\r\n");
  }
}

void BleFotaEngine::State::OnReplyFrame(std::span<const std::uint8_t> value) {
  if (value.size() > kMaxNotificationValue) return Drop();
  const AtReply reply = ParseAtReply(value);
  if (reply.verdict == AtReplyVerdict::kMalformed) return Drop();
  if (reply.verdict != AtReplyVerdict::kText) return;
  {
    std::lock_guard lock(reply_mutex);
    if (const auto at = reply.text.find(kStatusPrefix); at != std::string::npos)
      fota_status = StatusAfterPrefix(reply.text, at + sizeof kStatusPrefix - 1);
    if (!expected_reply.empty() && reply.text.find(expected_reply) != std::string::npos)
      reply_set = true;
  }
  reply_changed.notify_all();
  Log(reply.text);
}

// ---- the worker --------------------------------------------------------------------------

void BleFotaEngine::State::Expect(std::string text) {
  std::lock_guard lock(reply_mutex);
  expected_reply = std::move(text);
  reply_set = false;  // a reply to an earlier command does not answer this one
}

bool BleFotaEngine::State::SendAtCommand(std::string_view text, milliseconds timeout,
                                         std::stop_token stop) {
  const auto deadline = clock.Now() + timeout;
  Log(text);
  const auto frame = BuildAtCommandFrame(text);
  if (frame) link.SendAttWrite(kTraceDataHandle, *frame);
  if (timeout.count() <= 0) return true;
  std::unique_lock lock(reply_mutex);
  while (!reply_set) {
    if (stop.stop_requested()) return false;
    if (clock.Now() >= deadline) {
      lock.unlock();
      Log("timeout\r\n");
      return false;
    }
    reply_changed.wait_for(lock, stop, kReplyWaitSlice, [this] { return reply_set; });
  }
  reply_set = false;  // the event resets when a wait takes it
  return true;
}

std::shared_ptr<const Bytes> BleFotaEngine::State::LoadFile(const std::string& path) {
  const std::int64_t size = FotaFileSize(path);
  if (size < 0) {
    Message("Path: " + path + " Not Existed");
    return nullptr;
  }
  if (static_cast<std::uintmax_t>(size) > kMaxFotaFileSize) {
    Message("fota file too large: " + path + " (more than 4194304 bytes)");
    return nullptr;
  }
  auto bytes = ReadFileBytes(path);
  if (!bytes || bytes->size() > kMaxFotaFileSize) {
    Message("fota file read fail: " + path);
    return nullptr;
  }
  if (bytes->empty()) {  // nothing to send: the device would report an update of nothing
    Message("fota file is empty (0 bytes): " + path);
    return nullptr;
  }
  return std::make_shared<const Bytes>(std::move(*bytes));
}

// Streams the file until the result notification, a stop, or a closed port ends it.
bool BleFotaEngine::State::Transfer(const std::shared_ptr<const Bytes>& file,
                                    std::stop_token stop) {
  stream.Start(file);
  Log(Format("Translate File Start: Size:%d\r\n", static_cast<int>(file->size())));
  std::mutex mutex;  // nothing to guard: the wait only needs a lock to hold
  std::condition_variable_any never;
  std::unique_lock lock(mutex);
  while (stream.Active() && !stop.stop_requested())
    never.wait_for(lock, stop, kTransferWaitSlice, [] { return false; });
  stream.Stop();
  return !stop.stop_requested();
}

bool BleFotaEngine::State::Ask(const std::string& question, std::stop_token stop) {
  {
    std::lock_guard lock(reply_mutex);
    answer.reset();
  }
  observer.OnQuestion(question);
  std::unique_lock lock(reply_mutex);
  reply_changed.wait(lock, stop, [this] { return answer.has_value(); });
  return answer.value_or(false);
}

BleFotaEngine::State::PollEnd BleFotaEngine::State::Poll(std::stop_token stop) {
  for (int polls = 0; polls < kPollLimit && !stop.stop_requested();) {
    Expect(kStatusPrefix);
    if (!SendAtCommand("AT+QNBLE=GET,FOTA\r\n", kPollWait, stop)) {
      ++polls;
      continue;
    }
    int status = 0;
    {
      std::lock_guard lock(reply_mutex);
      status = fota_status;
    }
    if (status == 1) {
      Expect(kOkText);
      SendAtCommand("AT+QNBLE=SET,FOTA,UPDATE\r\n", kPollWait, stop);
      return PollEnd::kClosed;
    }
    if (status == 2) {
      clock.SleepFor(kDialoguePause, stop);
      ++polls;
      continue;
    }
    const bool again = Ask(kFailQuestion, stop);
    if (stop.stop_requested()) return PollEnd::kOpen;
    Expect(kOkText);
    if (!again) {
      SendAtCommand("AT+QNBLE=SET,FOTA,GIVEUP\r\n", kPollWait, stop);
      return PollEnd::kClosed;
    }
    const bool answered = SendAtCommand("AT+QNBLE=SET,FOTA,AGAIN\r\n", kPollWait, stop);
    return answered && !stop.stop_requested() ? PollEnd::kAgain : PollEnd::kOpen;
  }
  return PollEnd::kOpen;
}

void BleFotaEngine::State::RunWorker(std::stop_token stop, std::string path, std::string terminator,
                                     std::optional<int> transfer_length) {
  bool session_open = false;
  if (const auto file = LoadFile(path)) {
    Expect(kOkText);
    const std::string set = Format("AT+QNBLE=SET,FOTA,%d\r\n",
                                   transfer_length.value_or(static_cast<int>(file->size())));
    for (int tries = 0; tries < kSetTries && !session_open && !stop.stop_requested(); ++tries)
      session_open = SendAtCommand(set, kSetWait, stop);
    for (bool again = session_open; again && !stop.stop_requested();) {
      again = false;
      if (!Transfer(file, stop) || !clock.SleepFor(kDialoguePause, stop)) break;
      SendAtCommand(terminator.substr(0, kMaxTerminatorBytes), milliseconds(0), stop);
      if (!clock.SleepFor(kDialoguePause, stop)) break;
      const PollEnd end = Poll(stop);
      again = end == PollEnd::kAgain;
      session_open = end != PollEnd::kClosed;
    }
  }
  // A stop leaves the device out of its update mode rather than waiting for a transfer that
  // will not come; the reply is not awaited, the link is going down. A lost link carries
  // nothing more: the worker says why it ended.
  if (const LinkEnd end = link_end; end != LinkEnd::kNone) {
    Message(end == LinkEnd::kPortLost ? "fota stopped: serial port lost"
                                      : "fota stopped: disconnected");
  } else if (session_open && stop.stop_requested()) {
    Expect(kOkText);
    SendAtCommand("AT+QNBLE=SET,FOTA,GIVEUP\r\n", milliseconds(0), stop);
  }
  fota_running = false;  // the page enables its start button on the call below
  observer.OnFotaRunning(false);
}

// Every wait of the worker wakes on the stop request; should one still hold it past the bound,
// the log says so and the join goes on.
void BleFotaEngine::State::RequestWorkerStop() {
  std::lock_guard lock(worker_stop_mutex);
  worker_stop.request_stop();
}

void BleFotaEngine::State::StopWorker() {
  if (!worker.joinable()) return;
  RequestWorkerStop();
  stream.Stop();
  const auto deadline = std::chrono::steady_clock::now() + kWorkerStopBound;
  while (fota_running && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(kIoPassSleep);
  if (fota_running) Log("fota worker still running after 5 s, waiting for it\r\n");
  worker.join();
}

void BleFotaEngine::State::CloseLink() {
  StopWorker();
  if (port.IsOpen()) {
    link.SendClearWhiteList();
    link.SendDisconnect();
    // Only the I/O thread empties the queue; without it the caller's passes did or did not.
    const auto deadline = std::chrono::steady_clock::now() + kCloseDrainBound;
    while (io.joinable() && link.PendingFrames() > 0 &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(kIoPassSleep);
    clock.SleepFor(kCloseSettle, {});
  }
  {
    std::lock_guard lock(port_mutex);
    port_in_use = false;
    port.Close();
    link.Reset();
  }
  if (ble_connected.exchange(false)) observer.OnBleEvent(BleEvent::kDisconnected);
}

// ---- the public face -------------------------------------------------------------------

BleFotaEngine::BleFotaEngine(FotaObserver& observer, const FotaClock& clock, BleFotaOptions options)
    : state_(std::make_unique<State>(observer, clock, options)) {
  if (!options.run_io_thread) return;
  state_->io = std::jthread([state = state_.get()](std::stop_token stop) {
    while (!stop.stop_requested()) {
      state->PumpIo();
      std::this_thread::sleep_for(kIoPassSleep);
    }
  });
}

BleFotaEngine::~BleFotaEngine() { Shutdown(); }

SerialStatus BleFotaEngine::OpenPort(const std::string& path, int baud) {
  std::lock_guard lock(state_->port_mutex);
  if (state_->port.IsOpen()) return SerialStatus::kOk;
  state_->link.Reset();  // the new bridge starts from nothing
  const SerialStatus status = state_->port.Open(path, baud);
  state_->port_in_use = status == SerialStatus::kOk;
  return status;
}

void BleFotaEngine::ClosePort() { state_->CloseLink(); }

bool BleFotaEngine::IsPortOpen() const { return state_->port.IsOpen(); }

void BleFotaEngine::SetScanVisible(bool visible) { state_->link.SetScanVisible(visible); }

void BleFotaEngine::Connect(std::uint8_t address_type, const BleAddress& address) {
  state_->link.SendAddWhiteList(address_type, address);
  state_->link.SendCreateConnection(address_type, address);
}

void BleFotaEngine::Disconnect() {
  state_->link.SendClearWhiteList();
  state_->link.SendDisconnect();
}

bool BleFotaEngine::IsBleConnected() const { return state_->ble_connected; }

FotaStartResult BleFotaEngine::StartFota(const std::string& path, const std::string& terminator,
                                         std::optional<int> transfer_length) {
  State& s = *state_;
  if (s.fota_running) return FotaStartResult::kBusy;
  if (!s.ble_connected) {
    s.observer.OnMessage("NO BLE");
    return FotaStartResult::kNoBle;
  }
  if (path.empty()) {
    s.observer.OnMessage("fota file empty");
    return FotaStartResult::kEmptyPath;
  }
  if (s.worker.joinable()) s.worker.join();  // the last dialogue has ended
  std::stop_token stop;
  {
    std::lock_guard lock(s.worker_stop_mutex);
    s.worker_stop = std::stop_source();
    stop = s.worker_stop.get_token();
  }
  s.link_end = LinkEnd::kNone;
  s.fota_running = true;
  s.observer.OnFotaRunning(true);
  s.worker = std::jthread([&s, stop, path, terminator, transfer_length] {
    s.RunWorker(stop, path, terminator, transfer_length);
  });
  return FotaStartResult::kStarted;
}

void BleFotaEngine::StopFota() { state_->StopWorker(); }

bool BleFotaEngine::IsFotaRunning() const { return state_->fota_running; }

void BleFotaEngine::AnswerQuestion(bool yes) {
  {
    std::lock_guard lock(state_->reply_mutex);
    state_->answer = yes;
  }
  state_->reply_changed.notify_all();
}

std::uint64_t BleFotaEngine::DroppedNotifications() const {
  return state_->dropped + state_->link.RefusedAcl();
}

bool BleFotaEngine::SendAttWrite(std::uint16_t handle, std::span<const std::uint8_t> data) {
  return state_->link.SendAttWrite(handle, data);
}

void BleFotaEngine::PumpIo() { state_->PumpIo(); }

void BleFotaEngine::Shutdown() {
  if (!state_) return;
  state_->CloseLink();
  state_->StopWorker();
  if (state_->io.joinable()) {
    state_->io.request_stop();
    state_->io.join();
  }
}

}  // namespace qn
