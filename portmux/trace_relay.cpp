#include "portmux/trace_relay.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "portmux/relay_protocol.h"
#include "portmux/socket_io.h"
#include "tracelens/capture/core/pc_time.h"

namespace qn::portmux {
namespace {

constexpr int kIdleSleepMs = 10;
// An idle thread wakes this often to see its run flag (invariant 1); its work wakes it sooner.
constexpr int kIdleWakeMs = 100;
constexpr int kPortWatchMs = 100;
constexpr int kAliveTickMs = 100;
constexpr std::chrono::milliseconds kQueueWait{kIdleWakeMs};

std::uint64_t Lost(const MsgQueue& queue) {
  return queue.Dropped() + queue.Discarded() + queue.Refused();
}

}  // namespace

CTraceRelay::CTraceRelay(DeviceLink& device, ServerLog& log, RelayEvents& events,
                         PortPresence* presence)
    : device_(device), log_(log), events_(events), presence_(presence) {}

CTraceRelay::~CTraceRelay() { Stop(); }

int CTraceRelay::Start(const RelayConfig& config) {
  if (running_) return 1;
  config_ = config;
  {
    std::lock_guard lock(port_mutex_);
    open_failures_.Reset();
    port_open_ = device_.Open();
    if (!port_open_) LogOpenFailLocked();
  }
  Listen();
  if (!from_device_) {
    MsgQueueLimits device_limits = config_.queue_limits;
    const std::size_t share = config_.queue_ceiling / kDeviceQueueShare;
    // A budget of 0 is no limit of the queue's own: the share is its limit then.
    device_limits.byte_budget =
        device_limits.byte_budget == 0 ? share : std::min(device_limits.byte_budget, share);
    from_device_ = std::make_unique<MsgQueue>(device_limits, FullPolicy::kServer,
                                              device_drops_.Writer(), device_drops_.Noter());
    to_device_ = std::make_unique<MsgQueue>(config_.session.command_limits, FullPolicy::kServer,
                                            command_drops_.Writer());
  }
  running_ = true;
  threads_.emplace_back([this] { ReadDeviceLoop(); });
  threads_.emplace_back([this] { DeviceWriterLoop(); });
  threads_.emplace_back([this] { SendData(); });
  threads_.emplace_back([this] { SlHdlcSendOut(); });
  threads_.emplace_back([this] { AcceptLoop(); });
  threads_.emplace_back([this] { PortWatchLoop(); });
  threads_.emplace_back([this] { AliveTimerLoop(); });
  return 1;
}

int CTraceRelay::Stop() {
  if (!running_) return 1;
  {
    std::lock_guard lock(wake_mutex_);
    running_ = false;
  }
  wake_cv_.notify_all();
  {
    // A reader waiting for the rest of a frame is woken before the join. Under the port
    // lock: the watcher reopens only under it and only while running, so no reopen can
    // re-arm the wait behind this call.
    std::lock_guard lock(port_mutex_);
    device_.WakeReader();
  }
  // Every relay thread sees the cleared flag within one bounded wait; the device is closed
  // after they are joined, so the port watcher cannot open it again behind Stop.
  for (auto& t : threads_) t.join();
  threads_.clear();
  {
    std::lock_guard lock(port_mutex_);
    device_.Close();
    port_open_ = false;
  }
  if (listen_fd_ >= 0) close(listen_fd_);
  listen_fd_ = -1;
  listening_port_ = 0;

  std::vector<std::unique_ptr<ClientSession>> sessions;
  {
    std::lock_guard lock(clients_mutex_);
    sessions.swap(sessions_);
    m_clientInfo.clear();
  }
  for (auto& s : sessions) s->Shutdown();
  sessions.clear();  // joins each session's threads
  client_lines_.FlushAll();
  from_device_->Clear();
  to_device_->Clear();
  return 1;
}

int CTraceRelay::ReopenPort() {
  std::lock_guard lock(port_mutex_);
  open_failures_.Reset();  // asked for anew: a failure is told again
  return ReopenPortLocked();
}

void CTraceRelay::LogOpenFailLocked() {
  const std::string line = "COM" + std::to_string(config_.com_no) + " open fail ";
  if (open_failures_.Pass(line)) log_.Line(line);
}

int CTraceRelay::ReopenPortLocked() {
  device_.Close();
  port_open_ = false;
  port_open_ = device_.Open();
  if (port_open_) {
    open_failures_.Reset();
    log_.LogPrintf("COM%d open success ", config_.com_no);
  } else {
    LogOpenFailLocked();
  }
  return port_open_ ? 1 : 0;
}

void CTraceRelay::ClosePortGoneLocked() {
  device_.Close();
  // The reader and the watcher may both see the port go; it is told once.
  if (port_open_.exchange(false)) log_.LogPrintf("close port %d success", config_.com_no);
}

int CTraceRelay::Listen() {
  std::string error;
  listen_fd_ = ListenTcp(config_.server_port, config_.listen_all, error);
  if (listen_fd_ < 0) {
    // The relay runs on without a listener, as before; the line tells why nobody connects.
    log_.LogPrintf("listen on port %u failed: %s", unsigned(config_.server_port), error.c_str());
    return 0;
  }
  listening_port_ = BoundPort(listen_fd_);
  return 1;
}

int CTraceRelay::PushDiagItem(std::span<const std::uint8_t> message) {
  if (message.size() > kMaxDeviceMessageSize) return 0;
  PcStamp stamp;
  PackPcTime(stamp);
  Bytes item;
  AppendDiagItem(item, message, stamp.PCDate, stamp.PCTime);
  // Invariant 9: while the broadcast is behind, the device's records wait in the device (or
  // the buffer of its line), not in the server past its ceiling.
  while (!from_device_->WaitForRoom(item.size(), kQueueWait)) {
    if (!running_) return 0;
  }
  if (!from_device_->Push(item)) {
    log_.Line("PushDiagItem");
    return 0;
  }
  ++frames_relayed_;
  return 1;
}

void CTraceRelay::ReadDeviceLoop() {
  Bytes message;
  while (running_) {
    switch (device_.ReadFrame(message)) {
      case DeviceReadResult::kFrame:
        PushDiagItem(message);
        break;
      case DeviceReadResult::kPortLost: {
        std::lock_guard lock(port_mutex_);
        ClosePortGoneLocked();
        break;
      }
      case DeviceReadResult::kNothing:
        // A closed port is looked at again when the watcher may have reopened it; an open one
        // has waited in ReadFrame already.
        if (!port_open_) SleepFor(kIdleWakeMs);
        break;
    }
  }
}

void CTraceRelay::DeviceWriterLoop() {
  std::vector<std::uint8_t> message(kMaxDeviceMessageSize);
  while (running_) {
    const std::size_t n = to_device_->Pop(message, kQueueWait);
    if (n) device_.WriteFrame(std::span(message.data(), n));
  }
}

void CTraceRelay::SendData() {
  std::vector<std::uint8_t> item(kMaxDiagItemSize);
  std::vector<ClientSession*> shed;
  while (running_) {
    const std::size_t n = from_device_->Pop(item, kQueueWait);
    if (!n) continue;
    std::lock_guard lock(clients_mutex_);
    KeepUnderCeilingLocked(std::span(item.data(), n), shed);
    for (auto& s : sessions_) {
      if (!s->registered()) continue;
      const bool refused = std::find(shed.begin(), shed.end(), s.get()) != shed.end() ||
                           !s->send_queue().Push(std::span(item.data(), n));
      if (refused) s->LogRepeated("SendData", "SendData");
    }
  }
}

void CTraceRelay::KeepUnderCeilingLocked(std::span<const std::uint8_t> record,
                                         std::vector<ClientSession*>& shed) {
  const std::size_t size = record.size();
  shed.clear();
  // Reused for every record: the relay's loop allocates nothing while the clients keep up.
  std::vector<std::pair<std::size_t, ClientSession*>>& held = ceiling_held_;  // bytes, session
  held.clear();
  std::size_t total = from_device_->ByteCount();
  for (auto& s : sessions_) {
    if (!s->registered()) continue;
    held.emplace_back(s->send_queue().ByteCount(), s.get());
    total += held.back().first;
  }
  std::size_t needed = size * held.size();
  if (total + needed <= config_.queue_ceiling) return;
  // Most bytes first: they are the furthest behind, as every client gets every record.
  std::sort(held.begin(), held.end(), std::greater<>());
  for (const auto& [bytes, session] : held) {
    if (total + needed <= config_.queue_ceiling || bytes == 0) break;
    total -= session->send_queue().ShedAsFull(total + needed - config_.queue_ceiling, record);
    needed -= size;
    shed.push_back(session);
  }
}

void CTraceRelay::SlHdlcSendOut() {
  std::vector<std::uint8_t> message(kMaxDeviceMessageSize);
  while (running_) {
    bool any = false, device_full = false;
    {
      std::lock_guard lock(clients_mutex_);
      for (auto& s : sessions_) {
        // The commands wait in their sessions (invariant 6).
        if ((device_full = !DeviceQueueHasRoom())) break;
        const std::size_t n = s->receive_queue().Pop(message, std::chrono::milliseconds(0));
        if (!n) continue;
        any = true;
        if (!to_device_->Push(std::span(message.data(), n))) log_.Line("SlHdlcSendOut");
      }
    }
    // A client's message ends the wait; room in the device queue does not, so a full queue is
    // looked at again soon, while an idle relay wakes only to see its run flag.
    if (!any) SleepFor(device_full ? kIdleSleepMs : kIdleWakeMs, &message_waiting_);
  }
}

bool CTraceRelay::DeviceQueueHasRoom() const {
  const MsgQueueLimits& limits = to_device_->limits();
  return to_device_->Count() < limits.capacity &&
         to_device_->ByteCount() + kMaxDeviceMessageSize <= limits.byte_budget;
}

void CTraceRelay::AcceptLoop() {
  while (running_) {
    if (listen_fd_ < 0) {
      SleepFor(kPortWatchMs);
      continue;
    }
    std::string ip;
    std::uint16_t port = 0;
    int accept_error = 0;
    const int fd = AcceptWithin(listen_fd_, ip, port, accept_error);
    if (fd >= 0) {
      AddSession(fd, ip, port);
    } else if (accept_error) {
      OnAcceptFailed(accept_error);
    }
  }
}

void CTraceRelay::OnAcceptFailed(int accept_error) {
  ++accept_failures_;
  const bool shortage = IsResourceShortage(accept_error);
  const std::string line = std::string("accept failed: ") + std::strerror(accept_error) +
                           (shortage ? "; waiting before the next try" : "");
  if (accept_gate_.Pass(line)) log_.Line(line);
  if (shortage) SleepFor(kAcceptBackOffMs);
}

void CTraceRelay::AddSession(int fd, const std::string& ip, std::uint16_t port) {
  ClientSession::Hooks hooks{
      .on_hello = [this](ClientSession& s) { RegisterClient(s); },
      .on_dead = [this] { Signal(session_failed_); },
      .on_message = [this] { Signal(message_waiting_); },
      .on_repeated_line = [this](std::string_view kind, std::string_view line) {
        client_lines_.Line(kind, line);
      },
  };
  std::unique_ptr<ClientSession> not_started, no_hello;
  std::string error;
  bool full = false;
  {
    std::lock_guard lock(clients_mutex_);
    if (sessions_.size() >= config_.max_clients) no_hello = TakeLongestWithoutHelloLocked();
    full = sessions_.size() >= config_.max_clients;
    if (!full) {
      sessions_.push_back(std::make_unique<ClientSession>(fd, ip, port, log_, config_.queue_limits,
                                                          std::move(hooks), config_.session));
      if (!sessions_.back()->Start(error)) {
        not_started = std::move(sessions_.back());
        sessions_.pop_back();
      }
    }
  }
  if (no_hello) GiveWay(std::move(no_hello));
  if (!full && !not_started) {
    accept_gate_.Reset();  // a failure of accept after this is told at once
    return;
  }
  if (full) {
    client_lines_.Line(
        "refused " + ip,
        "client " + ip + " refused: " + std::to_string(config_.max_clients) + " clients connected");
  } else {
    client_lines_.Line("not started " + ip,
                       "client " + ip + " dropped: its session could not start: " + error);
  }
  if (full) close(fd);
  not_started.reset();  // joins a thread that did start and closes the socket
}

std::unique_ptr<ClientSession> CTraceRelay::TakeLongestWithoutHelloLocked() {
  // Sessions are listed in order of arrival: the first without a hello has waited longest.
  const auto it = std::find_if(sessions_.begin(), sessions_.end(),
                               [](const auto& s) { return !s->registered(); });
  if (it == sessions_.end()) return nullptr;
  std::unique_ptr<ClientSession> session = std::move(*it);
  sessions_.erase(it);
  return session;
}

void CTraceRelay::GiveWay(std::unique_ptr<ClientSession> session) {
  const std::string ip = session->ip();
  session->Shutdown();
  session.reset();  // its threads end within one socket poll; closes its socket
  client_lines_.Line("no hello yet " + ip, "client " + ip + " dropped: no hello yet and " +
                                               std::to_string(config_.max_clients) +
                                               " clients connected, a new connection came");
}

void CTraceRelay::RegisterClient(ClientSession& session) {
  {
    std::lock_guard lock(clients_mutex_);
    // A hello that completes while its session is being removed (or the relay stops) must not
    // leave a client entry behind: only a session still listed joins the client list.
    const bool listed = std::any_of(sessions_.begin(), sessions_.end(),
                                    [&](const auto& s) { return s.get() == &session; });
    if (!listed) return;
    session.set_registered();
    m_clientInfo.push_back({session.socket(), session.name(), session.ip()});
    NotifyClientsLocked();
  }
  session.LogRepeated("arrived", "client " + PeerText(session.name()) + " arrived");
}

void CTraceRelay::NotifyClientsLocked() { events_.OnClientListChanged(m_clientInfo); }

void CTraceRelay::PortWatchLoop() {
  if (!presence_) return;  // nothing to watch: the thread ends at once
  if (const std::string notice = presence_->BeginWatch(); !notice.empty()) log_.Line(notice);
  while (running_) {
    const bool present = presence_->IsPresent();
    if (present && !port_open_) {
      std::lock_guard lock(port_mutex_);
      if (running_) ReopenPortLocked();
    } else if (!present && port_open_) {
      std::lock_guard lock(port_mutex_);
      ClosePortGoneLocked();
    }
    // Wakes at a port change; the bound keeps a lost port's reopen, the PortMap devices'
    // check and Stop within one period.
    presence_->WaitForChange(std::chrono::milliseconds(kPortWatchMs));
  }
}

void CTraceRelay::AliveTimerLoop() {
  while (SleepFor(kAliveTickMs, &session_failed_)) {
    client_lines_.Flush();
    std::vector<std::pair<int, std::string>> dead;  // socket, address
    {
      std::lock_guard lock(clients_mutex_);
      for (auto& s : sessions_)
        if (!s->alive()) dead.emplace_back(s->socket(), s->ip());
    }
    for (const auto& [fd, ip] : dead) {
      client_lines_.JotlineOnly("DeleteSocket " + ip, "DeleteSocket");
      DeleteSocket(fd);
    }
  }
}

int CTraceRelay::DeleteSocket(int socket) {
  std::unique_ptr<ClientSession> session;
  bool last_client_left = false;
  {
    std::lock_guard lock(clients_mutex_);
    auto it = std::find_if(sessions_.begin(), sessions_.end(),
                           [&](const auto& s) { return s->socket() == socket; });
    if (it == sessions_.end()) return 0;
    session = std::move(*it);
    sessions_.erase(it);
    session_drops_ += Lost(session->send_queue()) + Lost(session->receive_queue());
    auto info = std::find_if(m_clientInfo.begin(), m_clientInfo.end(),
                             [&](const ClientInfo& c) { return c.socket == socket; });
    if (info != m_clientInfo.end()) {
      m_clientInfo.erase(info);
      NotifyClientsLocked();
      last_client_left = m_clientInfo.empty();
    }
  }
  // The session's threads end within one socket poll; they are joined outside the lock.
  session->Shutdown();
  // Registration happens under the client lock while the session is listed, so neither can
  // change any more; the name was set before registering.
  const bool registered = session->registered();
  const std::string name = registered ? session->name() : std::string();
  const std::string ip = session->ip();
  session.reset();
  if (registered) client_lines_.Line("remove " + ip, "client " + PeerText(name) + " remove");
  if (last_client_left) {
    log_.JotlineOnly("m_clientInfo.size() == 0");
    events_.OnLastClientLeft();
  }
  return 1;
}

std::vector<ClientInfo> CTraceRelay::Clients() const {
  std::lock_guard lock(clients_mutex_);
  return m_clientInfo;
}

std::uint64_t CTraceRelay::RecordsDropped() const {
  std::uint64_t dropped = from_device_ ? Lost(*from_device_) : 0;
  std::lock_guard lock(clients_mutex_);
  dropped += session_drops_;
  for (const auto& s : sessions_) dropped += Lost(s->send_queue());
  return dropped;
}

std::size_t CTraceRelay::RecordBytesWaiting() const {
  std::size_t bytes = from_device_ ? from_device_->ByteCount() : 0;
  std::lock_guard lock(clients_mutex_);
  for (const auto& s : sessions_) bytes += s->send_queue().ByteCount();
  return bytes;
}

std::size_t CTraceRelay::CommandBytesWaiting() const {
  std::size_t bytes = to_device_ ? to_device_->ByteCount() : 0;
  std::lock_guard lock(clients_mutex_);
  for (const auto& s : sessions_) bytes += s->receive_queue().ByteCount();
  return bytes;
}

bool CTraceRelay::SleepFor(int ms, bool* signal) {
  std::unique_lock lock(wake_mutex_);
  wake_cv_.wait_for(lock, std::chrono::milliseconds(ms),
                    [&] { return !running_ || (signal && *signal); });
  if (signal) *signal = false;
  return running_;
}

void CTraceRelay::Signal(bool& signal) {
  {
    std::lock_guard lock(wake_mutex_);
    signal = true;
  }
  wake_cv_.notify_all();
}

}  // namespace qn::portmux
