// TraceClient: the viewer's end of the TCP relay protocol to the trace server.
//
// StartConnect connects to 127.0.0.1:<server port> and sends the 64-byte name block (the
// client name, NUL-terminated and NUL-padded). RecvTcpData then hands out exactly one trace
// record per call, the server's batch headers removed (RelayBatchSplitter); SendTcpData writes
// one record unchanged.
//
// Invariants:
//   (1) One thread receives and one thread sends at a time; they may run together. The
//       receive side (splitter, recv) belongs to the receiving thread; send_mutex_ keeps two
//       senders from interleaving their bytes.
//   (2) Every blocking call waits at most its time-out: a receiver sees its run flag at
//       least every `wait`, a sender gives up after kSendTimeout.
//   (3) StopConnect shuts the socket down (both directions), which wakes a thread inside
//       RecvTcpData or SendTcpData at once; the descriptor itself is closed only by the next
//       StartConnect or the destructor, after the owner has joined those threads, so no thread
//       ever touches a descriptor number the system handed out again.
//   (4) The end of the connection (the server closed it, a socket error, a broken batch
//       stream) is reported as kClosed by RecvTcpData, after every whole record received
//       before it; it is never mistaken for "nothing arrived".
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "tracelens/capture/core/relay_batch_splitter.h"

namespace qn {

inline constexpr std::size_t kClientNameBlockSize = 64;
inline constexpr std::chrono::milliseconds kConnectTimeout{2000};
inline constexpr std::chrono::milliseconds kSendTimeout{1000};

enum class RecvStatus {
  kRecord,   // one whole record in the buffer
  kNothing,  // nothing arrived within the wait
  kClosed,   // the connection has ended (or was never made)
};

// The name block sent after connecting: `name` cut at 63 bytes, NUL-terminated, NUL-padded.
std::array<std::uint8_t, kClientNameBlockSize> MakeClientNameBlock(std::string_view name);

class TraceClient {
 public:
  TraceClient() = default;
  ~TraceClient();
  TraceClient(const TraceClient&) = delete;
  TraceClient& operator=(const TraceClient&) = delete;

  // Connects to 127.0.0.1:`server_port` and sends the name block. False, with LastError(),
  // when the server cannot be reached within kConnectTimeout or the block cannot be sent.
  bool StartConnect(std::string_view client_name, std::uint16_t server_port);
  // Ends the connection (invariant 3). Safe to call at any time, also twice.
  void StopConnect();

  // Writes `data` whole; false when not connected, on a socket error or after kSendTimeout.
  // Every failure of a connected client ends the connection (RecvTcpData then says kClosed).
  bool SendTcpData(std::span<const std::uint8_t> data);
  // Waits at most `wait` for one record; `out` holds at least kMaxRelayRecord bytes.
  RecvStatus RecvTcpData(std::span<std::uint8_t> out, std::size_t& length,
                         std::chrono::milliseconds wait);

  bool IsConnected() const { return connected_.load(); }
  // This end of the connection as "ip:port" (the trace server names the client so); empty
  // when not connected.
  std::string LocalAddress() const;
  const RelayBatchSplitter& Splitter() const { return splitter_; }
  // Why the last StartConnect failed or why the connection ended.
  std::string LastError() const;

 private:
  void CloseSocket();
  void SetError(std::string text);
  void MarkClosed(std::string reason);

  std::atomic<int> fd_{-1};
  std::atomic<bool> connected_{false};
  std::mutex send_mutex_;  // guards the byte order of concurrent sends
  RelayBatchSplitter splitter_;
  mutable std::mutex error_mutex_;  // guards last_error_
  std::string last_error_;
};

}  // namespace qn
