// ClientSession: one connected client of the relay, with a receive thread (hello, then
// messages for the device) and a send thread (batches of DiagItems).
// Invariants:
//   (1) The session is "registered" once its 64-byte hello has come; only registered
//       sessions get records and count as clients.
//   (2) A socket failure clears `alive` and wakes the relay, which removes the session.
//   (3) Shutdown() ends both threads within one socket poll bound; Join() then closes the
//       socket, so the descriptor outlives every thread that uses it.
//   (4) A connection that sends no hello within its time is dropped (logged).
//   (5) Commands wait in the receive queue up to its byte budget; while it is full the
//       session stops reading its socket, so a client that sends faster than the device takes
//       is held back by its own socket instead of growing the server.
//   (6) A message whose length field L disagrees with its size is refused and logged; the
//       session goes on (the relay header framed it).
//   (7) Every line the client can make the server write again and again goes to the owner
//       (Hooks::on_repeated_line) with its kind and the client's address, so that a client that
//       connects anew is counted on, not told afresh.
//   (8) Its send queue's drop lines are the exception: each is written, as readers of the log
//       add up the records they tell of. One stands for at least half of what the queue held,
//       so they come no oftener than the queue's own limit or the relay's ceiling is reached.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "portmux/queue_drop_log.h"
#include "portmux/server_log.h"
#include "tracelens/capture/core/msg_queue.h"

namespace qn::portmux {

// Commands waiting for the device, per client and towards the device: a few MB, which a serial
// link writes in about a minute, never hours of stale commands.
inline constexpr MsgQueueLimits kCommandQueueLimits{1024, kMaxDeviceMessageSize,
                                                    std::size_t{2} << 20};
inline constexpr std::chrono::milliseconds kHelloTimeout{5000};

// Starts a thread running `body`; throws std::system_error when it cannot (as std::thread).
using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

struct SessionLimits {
  MsgQueueLimits command_limits = kCommandQueueLimits;
  std::chrono::milliseconds hello_timeout = kHelloTimeout;
  ThreadStarter start_thread;  // empty: std::thread
};

class ClientSession {
 public:
  struct Hooks {
    // The hello came: the owner registers the session (returns at once).
    std::function<void(ClientSession&)> on_hello;
    // The session failed, or a message is waiting in its receive queue.
    std::function<void()> on_dead;
    std::function<void()> on_message;
    // A line the client caused, of `kind` (which names the client's address): invariant 7.
    std::function<void(std::string_view kind, std::string_view line)> on_repeated_line;
  };

  // `queue_limits` bound the send queue; the receive queue takes `limits.command_limits`.
  // `ip` and `port`: the client's end of the connection.
  ClientSession(int fd, std::string ip, std::uint16_t port, ServerLog& log,
                MsgQueueLimits queue_limits, Hooks hooks, SessionLimits limits = {});
  ~ClientSession();
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  // Starts both threads; false with the reason in `error` when a thread cannot be started
  // (one already started is shut down; the owner drops the session, which closes the socket).
  bool Start(std::string& error);
  void Shutdown();
  void Join();

  int socket() const { return fd_; }
  const std::string& ip() const { return ip_; }
  const std::string& name() const { return name_; }  // set before on_hello, then fixed
  bool alive() const { return alive_.load(); }
  bool registered() const { return registered_.load(); }
  void set_registered() { registered_ = true; }

  MsgQueue& send_queue() { return send_queue_; }        // server -> client DiagItems
  MsgQueue& receive_queue() { return receive_queue_; }  // client -> device messages

  // A line this client caused, of `kind` (invariant 7).
  void LogRepeated(std::string_view kind, std::string_view line) {
    hooks_.on_repeated_line(std::string(kind) + " " + ip_, line);
  }

 private:
  void ReceiveLoop();
  bool ReceiveHello();
  // Waits for room in the receive queue while running; false once stopping.
  bool QueueCommand(std::span<const std::uint8_t> message);
  void SendLoop();
  void Fail();

  const int fd_;
  const std::string ip_;
  std::string name_;
  ServerLog& log_;
  Hooks hooks_;
  SessionLimits limits_;
  QueueDropLog send_drops_;  // before the queue whose lines it writes
  MsgQueue send_queue_;
  MsgQueue receive_queue_;
  std::atomic<bool> running_{false};
  std::atomic<bool> alive_{true};
  std::atomic<bool> registered_{false};
  std::thread receive_thread_;
  std::thread send_thread_;
};

}  // namespace qn::portmux
