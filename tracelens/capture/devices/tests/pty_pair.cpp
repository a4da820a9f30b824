/*
 * The constructor opens a pseudo-terminal master, makes the line raw and publishes the slave under
 * a link path; the other methods move bytes on the master with time limits. After a failure or a
 * hang-up master_ is -1, which Ok() reports.
 */
#include "tracelens/capture/devices/tests/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace qn::testing {

PtyPair::PtyPair() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return;
  char name[128] = {};
  termios tio{};
  if (grantpt(master_) != 0 || unlockpt(master_) != 0 || ptsname_r(master_, name, sizeof name) ||
      tcgetattr(master_, &tio) != 0) {
    ::close(master_);
    master_ = -1;
    return;
  }
  // Without raw mode the line would echo and translate bytes until the slave's user changes its
  // settings.
  cfmakeraw(&tio);
  tcsetattr(master_, TCSANOW, &tio);
  slave_path_ = link_.Make(name);
  if (slave_path_.empty()) CloseMaster();
}

PtyPair::~PtyPair() { CloseMaster(); }

void PtyPair::CloseMaster() {
  link_.Remove();  // first, so that nothing finds the line's number once it is free again
  if (master_ >= 0) ::close(master_);
  // The destructor calls this again, and must not close a descriptor number that may be in use
  // elsewhere by then.
  master_ = -1;
}

bool PtyPair::WriteMaster(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EAGAIN) {
      // The master is non-blocking, so a full line gives EAGAIN; wait up to a second for room. An
      // EINTR simply goes round the loop again.
      pollfd fd{master_, POLLOUT, 0};
      if (::poll(&fd, 1, 1000) <= 0) return false;
    } else if (n < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> PtyPair::ReadMaster(std::size_t count, int timeout_ms) {
  std::vector<std::uint8_t> out;
  std::uint8_t chunk[4096];
  while (out.size() < count) {
    pollfd fd{master_, POLLIN, 0};
    // The timeout starts afresh for each chunk, so the whole read can last longer than timeout_ms.
    if (::poll(&fd, 1, timeout_ms) <= 0) break;
    const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - out.size()));
    if (n <= 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  return out;
}

}  // namespace qn::testing
