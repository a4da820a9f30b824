#include "testkit/sim_modem.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace qn::testkit {
namespace {

using Clock = std::chrono::steady_clock;
// The line may stall while the server is busy or reopening its port; give up only after this.
constexpr int kStallLimitMs = 10000;

}  // namespace

SimModem::~SimModem() {
  StopPlay();
  JoinPlay();
}

bool SimModem::WriteSome(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    if (stop_) return false;
    const ssize_t n = write(pty_.master(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p{pty_.master(), POLLOUT, 0};
    if (poll(&p, 1, kStallLimitMs) <= 0) return false;
  }
  return true;
}

bool SimModem::Play(std::span<const std::uint8_t> bytes, int baud) {
  if (!Ok()) return false;
  if (baud <= 0) return WriteSome(bytes);
  // 10 bit times per byte (start, 8 data, stop); chunks of about one millisecond of line time.
  const double bytes_per_second = baud / 10.0;
  const std::size_t chunk = std::max<std::size_t>(1, std::size_t(bytes_per_second / 1000));
  const auto start = Clock::now();
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    const std::size_t n = std::min(chunk, bytes.size() - at);
    if (!WriteSome(bytes.subspan(at, n))) return false;
    std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>((at + n) / bytes_per_second)));
  }
  return true;
}

void SimModem::PlayAsync(Bytes bytes, int baud) {
  JoinPlay();
  stop_ = false;
  player_ = std::thread([this, bytes = std::move(bytes), baud] { play_ok_ = Play(bytes, baud); });
}

bool SimModem::JoinPlay() {
  if (player_.joinable()) player_.join();
  return play_ok_;
}

Bytes SimModem::ReadFromDevice(std::size_t count, int timeout_ms) {
  return pty_.ReadMaster(count, timeout_ms);
}

}  // namespace qn::testkit
