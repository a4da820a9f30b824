// RelayClient: a plain client of the trace server's relay protocol for tests, benchmarks and
// demos: it connects to 127.0.0.1, sends its hello, sends device commands and collects the
// DiagItems of the server's batches.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_writer.h"
#include "tracelens/capture/core/relay_batch_splitter.h"

namespace qn::testkit {

class RelayClient {
 public:
  RelayClient() = default;
  ~RelayClient() { Close(); }
  RelayClient(const RelayClient&) = delete;
  RelayClient& operator=(const RelayClient&) = delete;

  // Connects and sends the 64-byte hello; retries until `timeout` while the server starts.
  bool Connect(std::uint16_t port, std::string_view name,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Sends raw bytes (tests of broken clients).
  bool SendRaw(std::span<const std::uint8_t> bytes);
  // Sends one device message behind its 16-byte header.
  bool SendToDevice(std::span<const std::uint8_t> message);
  // Receives until `items` holds `count` DiagItems, the server closes, the stream breaks or
  // `timeout` passes with nothing new. True when `count` was reached.
  bool Receive(std::size_t count, std::vector<Bytes>& items,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // True when the server closed the connection within `timeout`.
  bool WaitClosed(std::chrono::milliseconds timeout);
  void Close();
  // True once the stream broke the relay format, or any record in it was rejected: the
  // server under test is expected to send nothing the splitter has to throw away.
  bool StreamBroken() const { return splitter_.Failed() || splitter_.TotalRejected() > 0; }
  // Bytes received, headers included.
  std::uint64_t BytesReceived() const { return bytes_received_; }
  // Its end of the connection, "<ip>:<port>", as the server's drop lines name it.
  std::string LocalAddress() const;

 private:
  int fd_ = -1;
  RelayBatchSplitter splitter_;
  std::uint64_t bytes_received_ = 0;
};

}  // namespace qn::testkit
