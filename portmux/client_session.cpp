#include "portmux/client_session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <string>
#include <system_error>
#include <vector>

#include "platform/byte_reader.h"
#include "portmux/device_frame_writer.h"
#include "portmux/relay_protocol.h"
#include "portmux/socket_io.h"

namespace qn::portmux {
namespace {

// Messages shorter than a device message header cannot carry a command (the device writer
// stamps a 4-byte sync word into them); they are read and refused.
constexpr std::size_t kMinClientMessage = 16;
// While the batch is empty the send thread waits this long for the first item.
constexpr std::chrono::milliseconds kIdleWait{50};

}  // namespace

ClientSession::ClientSession(int fd, std::string ip, std::uint16_t port, ServerLog& log,
                             MsgQueueLimits queue_limits, Hooks hooks, SessionLimits limits)
    : fd_(fd),
      ip_(std::move(ip)),
      log_(log),
      hooks_(std::move(hooks)),
      limits_(std::move(limits)),
      // Its drops are told under the client's address, which the client knows as its own.
      send_drops_(log, std::string(kClientQueueOwner) + ip_ + ":" + std::to_string(port)),
      send_queue_(queue_limits, FullPolicy::kServer, send_drops_.Writer(), send_drops_.Noter()),
      // Pushes wait for room (invariant 5) instead of trimming the queue.
      receive_queue_(limits_.command_limits, FullPolicy::kViewer) {}

ClientSession::~ClientSession() {
  Shutdown();
  Join();
}

bool ClientSession::Start(std::string& error) {
  running_ = true;
  const ThreadStarter start =
      limits_.start_thread ? limits_.start_thread
                           : [](std::function<void()> body) { return std::thread(std::move(body)); };
  try {
    receive_thread_ = start([this] { ReceiveLoop(); });
    send_thread_ = start([this] { SendLoop(); });
  } catch (const std::system_error& failure) {
    error = failure.what();
    Shutdown();
    return false;
  }
  return true;
}

void ClientSession::Shutdown() {
  running_ = false;
  send_queue_.Shutdown();  // ends the send thread's wait for records
  alive_ = false;
  shutdown(fd_, SHUT_RDWR);  // ends a pending poll at once
}

void ClientSession::Join() {
  if (receive_thread_.joinable()) receive_thread_.join();
  if (send_thread_.joinable()) send_thread_.join();
  if (fd_ >= 0 && close(fd_) != 0) log_.JotlineOnly("close of a client socket failed");
}

void ClientSession::Fail() {
  if (alive_.exchange(false)) hooks_.on_dead();
}

bool ClientSession::ReceiveHello() {
  std::array<std::uint8_t, kClientHelloSize> hello{};
  const auto deadline = std::chrono::steady_clock::now() + limits_.hello_timeout;
  if (!RecvExact(fd_, hello.data(), hello.size(), running_, deadline)) {
    if (running_ && std::chrono::steady_clock::now() >= deadline) {
      LogRepeated("no hello", "client " + ip_ + " sent no hello within " +
                                  std::to_string(limits_.hello_timeout.count()) + " ms: dropped");
    }
    return false;
  }
  name_ = ClientHelloName(hello);
  hooks_.on_hello(*this);
  return true;
}

bool ClientSession::QueueCommand(std::span<const std::uint8_t> message) {
  while (running_) {
    if (receive_queue_.Push(message, FullMode::kBlock, false, kIdleWait)) return true;
  }
  return false;
}

void ClientSession::ReceiveLoop() {
  if (!ReceiveHello()) return Fail();

  std::vector<std::uint8_t> message(kMaxDeviceMessageSize);
  while (running_) {
    std::uint8_t header[kDiagItemHeaderSize];
    if (!RecvExact(fd_, header, sizeof header, running_)) return Fail();
    ByteReader in(header, sizeof header);
    std::uint32_t length = 0;
    in.Skip(4);
    in.ReadU32(length);
    if (length > kMaxDeviceMessageSize) {
      // No command longer than the device takes is ever read: the rest of this stream
      // cannot be trusted, so the session ends.
      LogRepeated("too long", "ReadClientData: client " + PeerText(name_) + " length " +
                                  std::to_string(length) + " too long");
      return Fail();
    }
    if (!RecvExact(fd_, message.data(), length, running_)) return Fail();
    const std::span<const std::uint8_t> command(message.data(), length);
    if (length < kMinClientMessage) {
      LogRepeated("short", "ReadClientData");
      continue;
    }
    if (!LengthFieldMatches(command)) {
      LogRepeated("length field", "ReadClientData: client " + PeerText(name_) + " command of " +
                                      std::to_string(length) +
                                      " bytes disagrees with its length field " +
                                      std::to_string(message[4] | message[5] << 8) + ": refused");
      continue;
    }
    if (!QueueCommand(command)) return;
    hooks_.on_message();
  }
}

void ClientSession::SendLoop() {
  std::vector<std::uint8_t> batch(kRelayBatchBufferSize, 0);
  std::size_t used = 0;
  int attempts = 0;
  while (running_) {
    const std::span<std::uint8_t> slot(batch.data() + kRelayBatchHeaderSize + used, kMaxDiagItemSize);
    const std::size_t n = send_queue_.Pop(slot, used ? std::chrono::milliseconds(0) : kIdleWait);
    used += n;
    ++attempts;
    if (attempts < kBatchMaxAttempts && n != 0 && used < kBatchFlushBytes) continue;
    if (used) {
      PatchLe(batch, 4, std::uint32_t(used));
      if (!SendAll(fd_, batch.data(), kRelayBatchHeaderSize + used, running_)) return Fail();
    }
    used = 0;
    attempts = 0;
  }
}

}  // namespace qn::portmux
