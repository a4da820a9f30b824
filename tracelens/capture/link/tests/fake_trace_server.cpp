/*
 * Plays a relay server over loopback TCP on threads of its own. The accept thread takes one client
 * at a time, reads its name block, then keeps each message and may answer it until the connection
 * ends. Tests, those answers and an optional stream thread share the client's socket by taking
 * send_mutex_ in turn, while mutex_ and changed_ let tests wait for what the threads report. Sends
 * fail until a name block has arrived, so a test calls WaitForClient first.
 */
#include "tracelens/capture/link/tests/fake_trace_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/byte_reader.h"
#include "tracelens/capture/core/trace_record.h"

namespace qn::test {
namespace {

constexpr int kPollMs = 20;
constexpr std::size_t kBatchMaxRecords = 100;
constexpr std::size_t kBatchFlushBytes = 2596;
// Inclusive: a length of 4095 is read, 4096 ends the connection.
constexpr std::size_t kMaxClientMessage = 4095;

// Waits up to kPollMs for `events`; true when ready.
bool Ready(int fd, short events) {
  // A hang-up or socket error counts as ready too, since poll reports it unasked; the recv or send
  // that follows then meets the cause.
  pollfd entry{fd, events, 0};
  return poll(&entry, 1, kPollMs) > 0;
}

}  // namespace

Bytes MakeTraceRecord(std::uint32_t trace_word, std::span<const std::uint8_t> payload,
                      std::uint16_t sqe_num, std::uint32_t pc_date, std::uint32_t pc_time) {
  // The low four bits of the trace word hold the class, the rest the trace id: 0x82 is id 8, class
  // 2.
  const DeviceMessageFields fields{.SqeNum = sqe_num, .TraceWord = trace_word};
  return BuildDiagItem(BuildDeviceMessage(fields, payload), pc_date, pc_time);
}

// A batch's byte count is known only at its end, so its header starts as zeros and is patched
// then. With 4-byte payloads a record takes 36 bytes: 72 records make 2592, and the 73rd makes
// 2628 and closes the batch.
Bytes MakeBatches(const std::vector<Bytes>& records) {
  Bytes out;
  std::size_t head = 0, items = 0;
  auto open_batch = [&] {
    head = out.size();
    PutU32(out, 0);
    PutU32(out, 0);
    items = 0;
  };
  open_batch();
  for (const Bytes& record : records) {
    PutBytes(out, record);
    ++items;
    const std::size_t batch_bytes = out.size() - head - 8;
    if (items == kBatchMaxRecords || batch_bytes >= kBatchFlushBytes) {
      PatchLe<std::uint32_t>(out, head + 4, static_cast<std::uint32_t>(batch_bytes));
      open_batch();
    }
  }
  if (items == 0) {
    // The last record closed its batch, or there were no records: the header opened ahead is
    // dropped, so no empty batch goes out.
    out.resize(head);
  } else {
    PatchLe<std::uint32_t>(out, head + 4, static_cast<std::uint32_t>(out.size() - head - 8));
  }
  return out;
}

FakeTraceServer::FakeTraceServer() {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // the system picks a free port
  socklen_t length = sizeof address;
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listen_fd_, 8) != 0 ||
      getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return;  // Port() stays 0: the test's connect fails and says so
  }
  port_ = ntohs(address.sin_port);
  accept_thread_ = std::thread([this] { AcceptLoop(); });
}

FakeTraceServer::~FakeTraceServer() {
  StopStreaming();
  running_.store(false);
  if (accept_thread_.joinable()) accept_thread_.join();
  if (listen_fd_ >= 0) close(listen_fd_);
}

void FakeTraceServer::AcceptLoop() {
  while (running_.load()) {
    if (!Ready(listen_fd_, POLLIN)) continue;
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ServeClient(fd);
    {
      // Clearing and closing under send_mutex_ keeps a sender from writing to a descriptor that is
      // closed or already reused.
      std::lock_guard lock(send_mutex_);
      client_fd_.store(-1);
      close(fd);
    }
    std::lock_guard lock(mutex_);
    have_client_ = false;
  }
}

bool FakeTraceServer::ReadExactly(int fd, std::uint8_t* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    if (!running_.load()) return false;
    if (!Ready(fd, POLLIN)) continue;
    const ssize_t r = recv(fd, out + got, n - got, 0);
    if (r == 0 || (r < 0 && errno != EINTR && errno != EAGAIN)) return false;
    if (r > 0) got += static_cast<std::size_t>(r);
  }
  return true;
}

void FakeTraceServer::ServeClient(int fd) {
  std::uint8_t hello[64];
  if (!ReadExactly(fd, hello, sizeof hello)) return;
  // Set before have_client_ is announced, so that a test woken by WaitForClient can send at once.
  client_fd_.store(fd);
  ++clients_accepted_;
  {
    std::lock_guard lock(mutex_);
    client_name_.assign(reinterpret_cast<const char*>(hello),
                        strnlen(reinterpret_cast<const char*>(hello), 64));
    have_client_ = true;
  }
  changed_.notify_all();

  std::uint8_t header[16];
  Bytes message;
  while (ReadExactly(fd, header, sizeof header)) {
    std::uint32_t length = 0;
    ByteReader(header + 4, 4).ReadU32(length);
    if (length > kMaxClientMessage) return;  // no such message reaches a device
    message.resize(length);
    if (!ReadExactly(fd, message.data(), length)) return;
    std::uint32_t trace_word = 0;
    ByteReader in(message.data(), message.size());
    // Sync word, length and SqeNum take the 8 bytes skipped. A message under 12 bytes fails these
    // reads: it is kept but not answered.
    const bool is_command = in.Skip(8) && in.ReadU32(trace_word) && (trace_word & 0xF) == 6;
    {
      std::lock_guard lock(mutex_);
      // Kept before the answer goes out, so a test that sees the answer also finds the command in
      // Received().
      received_.push_back(message);
    }
    changed_.notify_all();
    const std::uint32_t ack = ack_trace_id_.load();
    if (is_command && ack != 0) {
      const std::uint8_t report[4] = {0, 0, 0, 0};  // SrcId, spare, BodyLen 0
      SendRecords({MakeTraceRecord(ack << 4 | 7, report)});
    }
  }
}

bool FakeTraceServer::WaitForClient(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return have_client_; });
}

std::string FakeTraceServer::ClientName() const {
  std::lock_guard lock(mutex_);
  return client_name_;
}

// The caller holds send_mutex_. False can mean that part of the bytes went out. Only stream sends
// heed streaming_, so StopStreaming does not cut short a test's own send.
bool FakeTraceServer::SendLocked(int fd, std::span<const std::uint8_t> bytes, bool from_stream) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (!running_.load() || (from_stream && !streaming_.load())) return false;
    if (!Ready(fd, POLLOUT)) continue;
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool FakeTraceServer::SendRaw(std::span<const std::uint8_t> bytes, std::size_t piece) {
  // Held over all pieces, so that no other sender's bytes land between them. Ten bytes in pieces
  // of 4 go out as 4, 4 and 2.
  std::lock_guard lock(send_mutex_);
  const int fd = client_fd_.load();
  if (fd < 0) return false;
  if (piece == 0) return SendLocked(fd, bytes);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    if (!SendLocked(fd, bytes.subspan(at, std::min(piece, bytes.size() - at)))) return false;
  }
  return true;
}

bool FakeTraceServer::SendRecords(const std::vector<Bytes>& records, std::size_t piece) {
  return SendRaw(MakeBatches(records), piece);
}

void FakeTraceServer::StartStreaming(std::uint64_t count, std::size_t payload_size,
                                     std::uint64_t first) {
  // The earlier stream is joined first, because assigning to a joinable std::thread terminates the
  // process. The flags are set before the new thread starts, as its loop runs only while
  // streaming_ is true.
  StopStreaming();
  streamed_.store(0);
  stream_done_.store(false);
  streaming_.store(true);
  stream_thread_ =
      std::thread([this, count, payload_size, first] { StreamLoop(count, payload_size, first); });
}

void FakeTraceServer::StreamLoop(std::uint64_t count, std::size_t payload_size,
                                 std::uint64_t first) {
  Bytes payload(std::max<std::size_t>(payload_size, 4), 0x5A);
  const Bytes record = MakeTraceRecord(0x10 << 4 | 2, payload);
  // Offsets count from the record's start: 16 bytes of header, 4 of sync word and 2 of length come
  // before SqeNum.
  constexpr std::size_t kSqeNumAt = 22;    // u16 of the device message
  constexpr std::size_t kTimeInfoAt = 28;  // u32 of the device message
  constexpr std::size_t kSequenceAt = 32;  // first payload byte
  Bytes batch;
  std::uint64_t next = 0;
  while (next < count && streaming_.load()) {
    batch.assign(8, 0);
    std::size_t items = 0;
    // Tested before a record is added, which cuts batches as MakeBatches does: with 100-byte
    // payloads a record is 132 bytes, so 19 give 2508 and the 20th, at 2640, is the last.
    while (next < count && items < kBatchMaxRecords && batch.size() - 8 < kBatchFlushBytes) {
      const std::size_t at = batch.size();
      PutBytes(batch, record);
      const std::uint64_t number = first + next;
      PatchLe<std::uint16_t>(batch, at + kSqeNumAt, static_cast<std::uint16_t>(number + 1));
      PatchLe<std::uint32_t>(batch, at + kTimeInfoAt, static_cast<std::uint32_t>(number));
      PatchLe<std::uint32_t>(batch, at + kSequenceAt, static_cast<std::uint32_t>(number));
      ++next;
      ++items;
    }
    PatchLe<std::uint32_t>(batch, 4, static_cast<std::uint32_t>(batch.size() - 8));
    {
      std::lock_guard lock(send_mutex_);
      const int fd = client_fd_.load();
      if (fd < 0 || !SendLocked(fd, batch, true)) break;
    }
    streamed_.fetch_add(items);
  }
  {
    // Set under mutex_ although atomic: otherwise a waiter could test it, miss the notify and
    // sleep until its time-out. A stream that was stopped or lost its client ends here too, so
    // RecordsStreamed() tells how many records went out in whole batches.
    std::lock_guard lock(mutex_);
    stream_done_.store(true);
  }
  changed_.notify_all();
}

bool FakeTraceServer::WaitStreamed(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return stream_done_.load(); });
}

void FakeTraceServer::StopStreaming() {
  streaming_.store(false);
  if (stream_thread_.joinable()) stream_thread_.join();
}

std::vector<Bytes> FakeTraceServer::Received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

bool FakeTraceServer::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

void FakeTraceServer::CloseClient() {
  std::lock_guard lock(send_mutex_);
  // The descriptor belongs to the accept thread, which closes it once its read meets the end of
  // the connection.
  const int fd = client_fd_.load();
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

// The kernel completes connections into the listen backlog, so a client can connect although
// nothing accepts it.
SilentPeer::SilentPeer() {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listen_fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  listen(listen_fd_, 1);
  socklen_t length = sizeof address;
  getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
}

SilentPeer::~SilentPeer() { close(listen_fd_); }

}  // namespace qn::test
