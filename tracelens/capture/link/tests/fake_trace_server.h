// FakeTraceServer: a trace server for tests and benchmarks of the link, speaking the relay
// protocol from the server's side on 127.0.0.1 and a port the system picks (so parallel test
// runs never collide).
//
//   - It accepts clients one after the other, reads each one's 64-byte name block and then the
//     client's messages (16-byte header whose u32 at offset 4 counts the bytes that follow),
//     and keeps what arrived for the test to inspect.
//   - It sends records in batches as the real server does: u32 0, u32 ByteCount, then whole
//     records; a batch ends after 100 records or at the first record that brings it to 2596
//     bytes or more. Tests may also send raw bytes cut into pieces of any size.
//   - With acknowledgements on, it answers every class-6 command with a class-7 record of the
//     chosen TraceId as soon as the command has arrived.
// Every thread waits with a short time-out and is joined by the destructor.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/byte_writer.h"

namespace qn::test {

// One trace record: 16-byte header (IndexId 0, Length, PCDate, PCTime) and a device message
// (sync word 0, u16 Length = payload + 10, SqeNum, TraceWord, TimeInfo 0, payload).
Bytes MakeTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> payload,
                      std::uint16_t sqe_num = 0, std::uint32_t pc_date = 0,
                      std::uint32_t pc_time = 0);
// The server's batches for `records`, cut as the real server cuts them.
Bytes MakeBatches(const std::vector<Bytes>& records);

class FakeTraceServer {
 public:
  FakeTraceServer();
  ~FakeTraceServer();
  FakeTraceServer(const FakeTraceServer&) = delete;
  FakeTraceServer& operator=(const FakeTraceServer&) = delete;

  std::uint16_t Port() const { return port_; }

  // Waits until a client has sent its name block; false after `timeout`.
  bool WaitForClient(std::chrono::milliseconds timeout);
  std::string ClientName() const;
  int ClientsAccepted() const { return clients_accepted_.load(); }

  // Sends `bytes` to the current client in pieces of `piece` bytes (0: one send).
  bool SendRaw(std::span<const std::uint8_t> bytes, std::size_t piece = 0);
  bool SendRecords(const std::vector<Bytes>& records, std::size_t piece = 0);

  // Sends `count` records from a thread of its own, as fast as the socket takes them. Each
  // record is class 2 with a payload of `payload_size` bytes; record n (0, 1, 2 ...) carries
  // n in TimeInfo and in the payload's first 4 bytes (little-endian), and SqeNum (n + 1) mod
  // 65536, so a store numbers the stream without gap notes and never meets the marker pair.
  // `first` numbers the first record, so that several streams make one sequence.
  void StartStreaming(std::uint64_t count, std::size_t payload_size, std::uint64_t first = 0);
  // Waits until the stream has been sent; false after `timeout`.
  bool WaitStreamed(std::chrono::milliseconds timeout);
  void StopStreaming();
  std::uint64_t RecordsStreamed() const { return streamed_.load(); }

  // Answers each class-6 command with a class-7 record of `ack_trace_id` (0: no answer).
  void SetAckTraceId(std::uint32_t ack_trace_id) { ack_trace_id_.store(ack_trace_id); }

  // The device messages clients sent (headers removed), in order of arrival.
  std::vector<Bytes> Received() const;
  bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout);

  // Closes the current client's connection (the client then sees the end of it).
  void CloseClient();

 private:
  void AcceptLoop();
  void ServeClient(int fd);
  bool ReadExactly(int fd, std::uint8_t* out, std::size_t n);
  bool SendLocked(int fd, std::span<const std::uint8_t> bytes, bool from_stream = false);
  void StreamLoop(std::uint64_t count, std::size_t payload_size, std::uint64_t first);

  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> running_{true};
  std::thread accept_thread_;

  std::atomic<int> client_fd_{-1};
  std::atomic<int> clients_accepted_{0};
  std::mutex send_mutex_;  // keeps batches from two senders apart
  std::atomic<std::uint32_t> ack_trace_id_{0};

  mutable std::mutex mutex_;  // guards client_name_, received_, have_client_
  std::condition_variable changed_;
  std::string client_name_;
  bool have_client_ = false;
  std::vector<Bytes> received_;

  std::thread stream_thread_;
  std::atomic<bool> streaming_{false};
  std::atomic<std::uint64_t> streamed_{0};
  std::atomic<bool> stream_done_{false};
};

// A peer that listens and never accepts nor reads: a client's sends fill the socket buffers.
class SilentPeer {
 public:
  SilentPeer();
  ~SilentPeer();
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;
  std::uint16_t Port() const { return port_; }

 private:
  int listen_fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace qn::test
