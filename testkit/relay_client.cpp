/*
 * Talks to a relay server over one loopback socket. Connect must come first, as it opens the
 * socket and sends the hello; both send methods then go through SendRaw, while Receive feeds
 * incoming bytes to splitter_ and copies out whole records. With no socket, sending, receiving and
 * waiting for a close all return false at once.
 */
#include "testkit/relay_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "portmux/relay_protocol.h"
#include "portmux/socket_io.h"
#include "tracelens/capture/core/drop_places.h"

namespace qn::testkit {
namespace {

using Clock = std::chrono::steady_clock;
const std::atomic<bool> kAlways{true};
constexpr std::size_t kRecvChunk = 1 << 16;  // room asked for before each recv

}  // namespace

bool RelayClient::Connect(std::uint16_t port, std::string_view name,
                          std::chrono::milliseconds timeout) {
  Close();
  const auto deadline = Clock::now() + timeout;
  // Tries at least once, even with a zero timeout, then every 20 ms.
  while ((fd_ = portmux::ConnectLoopback(port)) < 0) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return SendRaw(portmux::MakeClientHello(name));
}

bool RelayClient::SendRaw(std::span<const std::uint8_t> bytes) {
  return fd_ >= 0 && portmux::SendAll(fd_, bytes.data(), bytes.size(), kAlways);
}

bool RelayClient::SendToDevice(std::span<const std::uint8_t> message) {
  return SendRaw(portmux::MakeClientMessage(message));
}

bool RelayClient::Receive(std::size_t count, std::vector<Bytes>& items,
                          std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  std::vector<std::uint8_t> item(kMaxRelayRecord);
  std::size_t length = 0;
  while (fd_ >= 0) {
    // Drains the splitter before polling, because records left from an earlier recv would not make
    // the socket readable. Items already in the vector count: with 4 present and a count of 10, 6
    // more are read.
    while (items.size() < count &&
           splitter_.Next(item, length) == RelayBatchSplitter::Result::kRecord) {
      items.emplace_back(item.begin(), item.begin() + std::ptrdiff_t(length));
    }
    if (items.size() >= count) return true;
    if (splitter_.Failed() || Clock::now() >= deadline) return false;
    pollfd p{fd_, POLLIN, 0};
    // Waits in 50 ms slices so the deadline is checked again on a silent line.
    if (poll(&p, 1, 50) <= 0) continue;
    const auto tail = splitter_.WritableTail(kRecvChunk);
    const ssize_t n = recv(fd_, tail.data(), tail.size(), 0);
    if (n <= 0) return false;
    bytes_received_ += std::uint64_t(n);
    splitter_.Commit(std::size_t(n));
    // Each arrival renews the deadline, so the timeout limits silence, not the whole call.
    deadline = Clock::now() + timeout;
  }
  return false;
}

bool RelayClient::WaitClosed(std::chrono::milliseconds timeout) {
  std::uint8_t buffer[4096];
  const auto deadline = Clock::now() + timeout;
  while (fd_ >= 0 && Clock::now() < deadline) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    // Pending data is read and discarded to reach the close behind it; a recv error such as a
    // reset counts as closed too.
    if (recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

void RelayClient::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::string RelayClient::LocalAddress() const { return ClientEndOf(fd_); }

}  // namespace qn::testkit
