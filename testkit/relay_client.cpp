#include "testkit/relay_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "portmux/relay_protocol.h"
#include "portmux/socket_io.h"

namespace qn::testkit {
namespace {

using Clock = std::chrono::steady_clock;
const std::atomic<bool> kAlways{true};

}  // namespace

bool RelayClient::Connect(std::uint16_t port, std::string_view name,
                          std::chrono::milliseconds timeout) {
  Close();
  const auto deadline = Clock::now() + timeout;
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
  std::vector<std::uint8_t> buffer(1 << 16);
  auto deadline = Clock::now() + timeout;
  while (fd_ >= 0) {
    Bytes item;
    while (items.size() < count && splitter_.Next(item)) items.push_back(std::move(item));
    if (items.size() >= count) return true;
    if (splitter_.Failed() || Clock::now() >= deadline) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
    if (n <= 0) return false;
    bytes_received_ += std::uint64_t(n);
    splitter_.Feed(std::span(buffer.data(), std::size_t(n)));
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
    if (recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

void RelayClient::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace qn::testkit
