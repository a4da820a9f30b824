#include "portmux/client_session.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <vector>

#include "platform/byte_reader.h"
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

ClientSession::ClientSession(int fd, std::string ip, ServerLog& log, MsgQueueLimits queue_limits,
                             Hooks hooks)
    : fd_(fd),
      ip_(std::move(ip)),
      log_(log),
      hooks_(std::move(hooks)),
      send_queue_(queue_limits, FullPolicy::kServer, log.LineWriter()),
      receive_queue_(queue_limits, FullPolicy::kServer, log.LineWriter()) {}

ClientSession::~ClientSession() {
  Shutdown();
  Join();
}

void ClientSession::Start() {
  running_ = true;
  receive_thread_ = std::thread([this] { ReceiveLoop(); });
  send_thread_ = std::thread([this] { SendLoop(); });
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

void ClientSession::ReceiveLoop() {
  std::array<std::uint8_t, kClientHelloSize> hello{};
  if (!RecvExact(fd_, hello.data(), hello.size(), running_)) return Fail();
  name_ = ClientHelloName(hello);
  hooks_.on_hello(*this);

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
      log_.LogPrintf("ReadClientData: client %s length %u too long", name_.c_str(), length);
      return Fail();
    }
    if (!RecvExact(fd_, message.data(), length, running_)) return Fail();
    if (length < kMinClientMessage || !receive_queue_.Push(std::span(message.data(), length))) {
      log_.Line("ReadClientData");
      continue;
    }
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
