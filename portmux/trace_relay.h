// CTraceRelay: the engine of the trace server. It owns the device link and the TCP listener
// and moves records both ways:
//   device -> ReadDeviceLoop -> PushDiagItem -> from-device queue -> SendData -> every
//   client's send queue -> the client's send thread (batches);
//   client's receive thread -> its receive queue -> SlHdlcSendOut -> to-device queue ->
//   DeviceWriterLoop -> the device.
// Threads (seven, started by Start, joined by Stop): device reader, device writer, broadcast,
// client-to-device, accept, port watcher, and the alive timer that removes failed sessions.
// Invariants:
//   (1) Every blocking call of a relay or session thread wakes within about 100 ms, so Stop
//       returns within a few hundred ms; no thread is ever killed or detached.
//   (2) clients_mutex_ guards sessions_ and m_clientInfo; a session's threads are joined
//       outside it, so one failing client never stalls the others.
//   (3) RelayEvents calls return at once; the relay never waits for its owner.
//   (4) The program ends (OnLastClientLeft) when a registered client leaves and none is left.
//   (5) At most max_clients sessions (hello pending or registered) exist. A connection beyond
//       them takes the place of the session that has waited longest for its hello; when every
//       session is registered, it is closed at once. A session whose threads cannot start is
//       dropped, its socket closed; each is logged as invariant 8 says. So connections that
//       never send a hello, however many and however often they come, never keep out a client
//       that sends its hello as it connects; and none waits past its hello's deadline.
//   (6) Commands wait in bounded queues: the client-to-device thread takes a client's command
//       only while the to-device queue has room, so a slow device holds the clients back
//       (ClientSession invariant 5) instead of the server growing.
//   (7) When accept fails for want of descriptors or memory, the accept thread logs it once
//       and waits kAcceptBackOffMs before it polls again, instead of spinning.
//   (8) Lines a client can cause again and again (its commands refused, its records refused,
//       its arrivals, removals, silent connections, connections refused or not started, and the
//       removal of its socket) go through client_lines_, per kind and per address: at most one
//       a second with its count, also when the client connects anew.
//       The alive timer writes what waits, Stop the rest.
//   (9) The device queue and the clients' send queues together hold at most queue_ceiling
//       bytes, besides each queue's own limit. The device queue takes at most
//       1/kDeviceQueueShare of it; while it is full the device reader waits for room (the
//       device, or the buffer of its line, holds the rest), so the broadcast falling behind
//       costs no record. Before a record goes out, the session holding the most (the one
//       furthest behind) sheds as its own full queue would (its oldest half dropped, this
//       record refused, told under its name), until the record fits for the others. A client
//       that reads keeps up and loses nothing to those that do not, however many. Memory
//       beyond the ceiling: per queue a ring slot of 12 bytes for each record held (twice that
//       while a ring has doubled) and up to 10 blocks of kQueueChunkBytes (8 kept spare, and
//       the partly used ones at its head and tail), and the allocator's own per block.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "portmux/client_session.h"
#include "portmux/device_link.h"
#include "portmux/queue_drop_log.h"
#include "portmux/portmux_settings.h"
#include "portmux/relay_events.h"
#include "portmux/server_log.h"
#include "tracelens/capture/core/msg_queue.h"

namespace qn::portmux {

// Clients served at once: the viewer and AutoTest need a handful.
inline constexpr std::size_t kMaxClients = 32;
inline constexpr int kAcceptBackOffMs = 200;
// The device queue's part of the ceiling (invariant 9): 1/16 of it, enough to go on reading
// the device while the broadcast sheds, the rest for the clients.
inline constexpr std::size_t kDeviceQueueShare = 16;

struct RelayConfig {
  std::uint16_t server_port = 23323;  // 0: any free port (ListeningPort tells which)
  bool listen_all = false;            // false: 127.0.0.1 only
  int com_no = 0;                     // for the log lines about the port
  MsgQueueLimits queue_limits = kServerQueueLimits;  // records towards each client
  // Bytes that all clients' send queues may hold together (invariant 9).
  std::size_t queue_ceiling = std::size_t{kDefaultQueueCeilingMb} << 20;
  std::size_t max_clients = kMaxClients;
  SessionLimits session;  // commands, hello time, thread start
};

class CTraceRelay {
 public:
  // `presence` may be null: then no port watcher runs (the device stays as Start left it,
  // apart from a lost port, which ReopenPort can restore).
  CTraceRelay(DeviceLink& device, ServerLog& log, RelayEvents& events, PortPresence* presence);
  ~CTraceRelay();
  CTraceRelay(const CTraceRelay&) = delete;
  CTraceRelay& operator=(const CTraceRelay&) = delete;

  int Start(const RelayConfig& config);
  int Stop();
  int ReopenPort();
  int PushDiagItem(std::span<const std::uint8_t> message);
  int DeleteSocket(int socket);

  bool running() const { return running_.load(); }
  bool port_open() const { return port_open_.load(); }
  std::uint16_t ListeningPort() const { return listening_port_.load(); }
  std::vector<ClientInfo> Clients() const;
  std::uint64_t FramesRelayed() const { return frames_relayed_.load(); }
  // Records lost to full queues on the way to the clients.
  std::uint64_t RecordsDropped() const;
  // Bytes of commands waiting: in the clients' receive queues and towards the device.
  std::size_t CommandBytesWaiting() const;
  // Bytes of records waiting in the device queue and the clients' send queues (invariant 9).
  std::size_t RecordBytesWaiting() const;
  // Accept calls that failed although a connection waited.
  std::uint64_t AcceptFailures() const { return accept_failures_.load(); }

 private:
  int Listen();
  int ReopenPortLocked();    // under port_mutex_
  void LogOpenFailLocked();  // under port_mutex_
  // The port went away (unplugged, or its line failed): closed at once and told, so that the
  // State page shows it; the watcher reopens it once it is back. Under port_mutex_.
  void ClosePortGoneLocked();
  void ReadDeviceLoop();
  void DeviceWriterLoop();
  void SendData();
  // Sheds the sessions furthest behind until `record` fits the ceiling for every other client
  // (invariant 9); `shed` gets the sessions that shed, which refuse it and take no copy.
  void KeepUnderCeilingLocked(std::span<const std::uint8_t> record,
                              std::vector<ClientSession*>& shed);
  void SlHdlcSendOut();
  void AcceptLoop();
  void OnAcceptFailed(int accept_error);
  void AddSession(int fd, const std::string& ip, std::uint16_t port);
  // Invariant 5: the session without a hello that came first, taken off the list (or null).
  std::unique_ptr<ClientSession> TakeLongestWithoutHelloLocked();
  // Ends a session taken off the list to make room for a new connection, and tells it.
  void GiveWay(std::unique_ptr<ClientSession> session);
  bool DeviceQueueHasRoom() const;
  void PortWatchLoop();
  void AliveTimerLoop();

  void RegisterClient(ClientSession& session);
  void NotifyClientsLocked();
  // Waits up to `ms`, until Stop or until `*signal` is set (then clears it); false once
  // stopping.
  bool SleepFor(int ms, bool* signal = nullptr);
  void Signal(bool& signal);

  DeviceLink& device_;
  ServerLog& log_;
  RelayEvents& events_;
  PortPresence* presence_;
  RelayConfig config_;

  std::mutex port_mutex_;  // serialises closing and opening the device; guards open_failures_
  RepeatGate open_failures_;
  std::atomic<bool> running_{false};
  std::atomic<bool> port_open_{false};
  std::atomic<std::uint16_t> listening_port_{0};
  std::atomic<std::uint64_t> frames_relayed_{0};
  std::atomic<std::uint64_t> accept_failures_{0};
  RepeatGate accept_gate_;  // the accept thread's failures
  int listen_fd_ = -1;
  // Declared before the queues whose lines they write.
  QueueDropLog device_drops_{log_, std::string(kDeviceQueueOwner)};
  QueueDropLog command_drops_{log_, std::string(kCommandQueueOwner)};
  std::unique_ptr<MsgQueue> from_device_;
  std::unique_ptr<MsgQueue> to_device_;
  std::vector<std::thread> threads_;

  mutable std::mutex clients_mutex_;                      // guards sessions_, m_clientInfo
  std::vector<std::unique_ptr<ClientSession>> sessions_;  // hello pending or registered
  std::vector<ClientInfo> m_clientInfo;                   // registered, in order of arrival
  std::uint64_t session_drops_ = 0;                       // drops of sessions already removed
  RepeatedLines client_lines_{log_};                      // invariant 8
  // KeepUnderCeilingLocked's list of the bytes each session holds, under clients_mutex_.
  std::vector<std::pair<std::size_t, ClientSession*>> ceiling_held_;

  std::mutex wake_mutex_;  // guards the two signals; pairs with wake_cv_
  std::condition_variable wake_cv_;
  bool message_waiting_ = false;  // a client message is in a receive queue
  bool session_failed_ = false;   // a session's socket failed
};

}  // namespace qn::portmux
