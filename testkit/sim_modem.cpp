#include "testkit/sim_modem.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace qn::testkit {
namespace {

using Clock = std::chrono::steady_clock;
// The line may stall while the server is busy or reopening its port; give up only after this.
constexpr int kStallLimitMs = 10000;
constexpr int kStopCheckMs = 100;

}  // namespace

SimModem::SimModem() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return;
  char name[128] = {};
  termios tio{};
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
      ptsname_r(master_, name, sizeof name) != 0 || tcgetattr(master_, &tio) != 0) {
    Unplug();
    return;
  }
  cfmakeraw(&tio);  // no echo, no line editing: bytes pass as they are, both ways
  tcsetattr(master_, TCSANOW, &tio);
  device_path_ = link_.Make(name);
  if (device_path_.empty()) Unplug();
}

SimModem::~SimModem() {
  StopPlay();
  JoinPlay();
  Unplug();
}

void SimModem::Unplug() {
  link_.Remove();  // first, so that nothing finds the line's number once it is free again
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool SimModem::WriteSome(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  auto stalled_since = Clock::now();
  while (done < bytes.size()) {
    if (stop_) return false;
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += std::size_t(n);
      stalled_since = Clock::now();
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (Clock::now() - stalled_since > std::chrono::milliseconds(kStallLimitMs)) return false;
    // Short waits, so that StopPlay (and with it a stop signal) is seen within one of them.
    pollfd p{master_, POLLOUT, 0};
    if (poll(&p, 1, kStopCheckMs) < 0 && errno != EINTR) return false;
    // A reader that opened the line and left it hangs it up. The master then still polls
    // writable while every write says EAGAIN: without this, the loop would spin.
    if (p.revents & (POLLHUP | POLLERR)) return false;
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
    std::this_thread::sleep_until(start +
                                  std::chrono::duration_cast<Clock::duration>(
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
  Bytes out;
  std::uint8_t chunk[4096];
  while (master_ >= 0 && out.size() < count) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0) break;
    const ssize_t n = read(master_, chunk, std::min(sizeof chunk, count - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  return out;
}

}  // namespace qn::testkit
