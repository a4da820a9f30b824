// ClientSession: one connected client of the relay, with a receive thread (hello, then
// messages for the device) and a send thread (batches of DiagItems).
// Invariants:
//   (1) The session is "registered" once its 64-byte hello has come; only registered
//       sessions get records and count as clients.
//   (2) A socket failure clears `alive` and wakes the relay, which removes the session.
//   (3) Shutdown() ends both threads within one socket poll bound; Join() then closes the
//       socket, so the descriptor outlives every thread that uses it.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "portmux/server_log.h"
#include "tracelens/capture/core/msg_queue.h"

namespace qn::portmux {

class ClientSession {
 public:
  struct Hooks {
    // The hello came: the owner registers the session (returns at once).
    std::function<void(ClientSession&)> on_hello;
    // The session failed, or a message is waiting in its receive queue.
    std::function<void()> on_dead;
    std::function<void()> on_message;
  };

  ClientSession(int fd, std::string ip, ServerLog& log, MsgQueueLimits queue_limits, Hooks hooks);
  ~ClientSession();
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  void Start();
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

 private:
  void ReceiveLoop();
  void SendLoop();
  void Fail();

  const int fd_;
  const std::string ip_;
  std::string name_;
  ServerLog& log_;
  Hooks hooks_;
  MsgQueue send_queue_;
  MsgQueue receive_queue_;
  std::atomic<bool> running_{false};
  std::atomic<bool> alive_{true};
  std::atomic<bool> registered_{false};
  std::thread receive_thread_;
  std::thread send_thread_;
};

}  // namespace qn::portmux
