/*
 * Runs a non-blocking loopback socket and gives it blocking calls with deadlines by polling for
 * the time that is left. Received bytes go from recv into the splitter's buffer and leave it as
 * single records, while sends go straight to the socket under a lock. The atomics fd_ and
 * connected_ are what the receiving, sending and stopping threads share. A transfer that fails
 * ends in MarkClosed, which takes connected_ down and keeps the first reason. StartConnect
 * replaces the descriptor and resets the splitter, so neither loop may be running when it is
 * called.
 */
#include "tracelens/capture/link/trace_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tracelens/capture/core/drop_places.h"

namespace qn {
namespace {

using Clock = std::chrono::steady_clock;

// One recv takes up to this much: many small records per system call.
constexpr std::size_t kRecvChunk = 64 * 1024;

// Rounds down, so 0.9 ms left gives 0 and poll only looks without waiting. The floor of 0 matters:
// a negative time-out would make poll wait forever.
int MillisLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// Waits for `events` on `fd` until `deadline`: 1 ready, 0 time-out, -1 error (errno set).
int PollUntil(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int n = poll(&entry, 1, MillisLeft(deadline));
    // A signal restarts the wait with the remaining time, so interruptions cannot stretch the
    // deadline.
    if (n < 0 && errno == EINTR) continue;
    // poll counts an invalid descriptor as ready; it is turned into an error here. Hang-up and
    // socket errors stay "ready", and the recv or send that follows yields the reason.
    if (n > 0 && (entry.revents & POLLNVAL)) {
      errno = EBADF;
      return -1;
    }
    return n;
  }
}

// Reads errno, so it must run before any other call that could change it.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::array<std::uint8_t, kClientNameBlockSize> MakeClientNameBlock(std::string_view name) {
  std::array<std::uint8_t, kClientNameBlockSize> block{};
  // The block starts zero-filled and at most 63 bytes are copied, so byte 64 is NUL even for a
  // longer name.
  const std::size_t n = std::min(name.size(), kClientNameBlockSize - 1);
  std::memcpy(block.data(), name.data(), n);
  return block;
}

TraceClient::~TraceClient() {
  StopConnect();
  CloseSocket();
}

std::string TraceClient::LocalAddress() const { return ClientEndOf(fd_.load()); }

bool TraceClient::StartConnect(std::string_view client_name, std::uint16_t server_port) {
  StopConnect();
  CloseSocket();
  // A partial record left from the previous connection would put the new stream out of step from
  // its first byte.
  splitter_.Reset();

  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    SetError(ErrnoText("socket"));
    return false;
  }
  fd_.store(fd);
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // commands go out at once

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server_port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // EINPROGRESS is the normal answer of a non-blocking connect; any other error is final.
    if (errno != EINPROGRESS) {
      SetError(ErrnoText("connect"));
      CloseSocket();
      return false;
    }
    // Writable only means that the attempt has ended; whether it succeeded is told by SO_ERROR.
    const int ready = PollUntil(fd, POLLOUT, Clock::now() + kConnectTimeout);
    int error = 0;
    socklen_t error_len = sizeof error;
    if (ready <= 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &error_len) != 0 ||
        error != 0) {
      // A time-out sets no errno and SO_ERROR delivers its code as a value, so both are put into
      // errno for ErrnoText.
      if (ready == 0) errno = ETIMEDOUT;
      else if (error != 0) errno = error;
      SetError(ErrnoText("connect"));
      CloseSocket();
      return false;
    }
  }
  // Must come before the name block, because SendTcpData refuses to write while this is false.
  connected_.store(true);
  const auto block = MakeClientNameBlock(client_name);
  if (!SendTcpData(block)) {
    SetError("sending the client name failed: " + LastError());
    StopConnect();
    CloseSocket();
    return false;
  }
  SetError("");
  return true;
}

void TraceClient::StopConnect() {
  // Cleared before the shutdown: the thread it wakes then finds the flag already down, and
  // MarkClosed does not record a requested stop as an error.
  connected_.store(false);
  const int fd = fd_.load();
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

void TraceClient::CloseSocket() {
  // The exchange hands the descriptor to one caller only, so it cannot be closed twice.
  const int fd = fd_.exchange(-1);
  if (fd >= 0) close(fd);
}

bool TraceClient::SendTcpData(std::span<const std::uint8_t> data) {
  std::lock_guard lock(send_mutex_);
  const int fd = fd_.load();
  if (!connected_.load() || fd < 0) return false;
  // Set once for the whole of `data`; a partial write does not extend it.
  const auto deadline = Clock::now() + kSendTimeout;
  std::size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL makes a connection closed by the server an EPIPE error instead of a SIGPIPE
    // that would end the process.
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const int ready = PollUntil(fd, POLLOUT, deadline);
      if (ready > 0) continue;
      // A server that took no byte for kSendTimeout is stuck, and after part of a record the
      // server would read the next one as its tail: either way the connection is over, so
      // that a failed send always means a lost link.
      if (ready == 0) {
        MarkClosed(sent == 0 ? "send timed out" : "send timed out inside a record");
        return false;
      }
    }
    MarkClosed(ErrnoText("send"));
    return false;
  }
  return true;
}

RecvStatus TraceClient::RecvTcpData(std::span<std::uint8_t> out, std::size_t& length,
                                    std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  for (;;) {
    // The splitter is asked before the socket: one recv can bring many records, and those are
    // handed out even after the connection has ended.
    switch (splitter_.Next(out, length)) {
      case RelayBatchSplitter::Result::kRecord:
        return RecvStatus::kRecord;
      case RelayBatchSplitter::Result::kFailed:
        MarkClosed("the server's batch stream is out of step");
        return RecvStatus::kClosed;
      case RelayBatchSplitter::Result::kNeedMore:
        break;
    }
    const int fd = fd_.load();
    if (!connected_.load() || fd < 0) return RecvStatus::kClosed;
    const int ready = PollUntil(fd, POLLIN, deadline);
    // Bytes of an unfinished record stay in the splitter, and the next call continues with them.
    if (ready == 0) return RecvStatus::kNothing;
    if (ready < 0) {
      MarkClosed(ErrnoText("poll"));
      return RecvStatus::kClosed;
    }
    auto tail = splitter_.WritableTail(kRecvChunk);
    const ssize_t n = recv(fd, tail.data(), tail.size(), 0);
    if (n > 0) {
      splitter_.Commit(static_cast<std::size_t>(n));
    } else if (n == 0) {
      MarkClosed("the trace server closed the connection");
      return RecvStatus::kClosed;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      MarkClosed(ErrnoText("recv"));
      return RecvStatus::kClosed;
    }
  }
}

std::string TraceClient::LastError() const {
  std::lock_guard lock(error_mutex_);
  return last_error_;
}

void TraceClient::SetError(std::string text) {
  std::lock_guard lock(error_mutex_);
  last_error_ = std::move(text);
}

void TraceClient::MarkClosed(std::string reason) {
  // Only the call that takes the flag down stores its reason, so a follow-up failure in the other
  // thread cannot overwrite the cause.
  if (connected_.exchange(false)) SetError(std::move(reason));
}

}  // namespace qn
