/*
 * Moves bytes over IPv4 TCP sockets in short poll rounds, so that RecvExact and SendAll can look
 * at the run flag between waits. WaitFor is the wait shared by reading, sending and accepting. A
 * listener comes from ListenTcp, and AcceptWithin takes one connection per call from it, ready for
 * RecvExact and SendAll. A descriptor returned belongs to the caller; one whose setup fails is
 * closed here.
 */
#include "portmux/socket_io.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qn::portmux {
namespace {

// Waits for `events` on `fd`: 1 ready, 0 not yet, -1 failed or hung up with nothing to read.
int WaitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  const int n = poll(&p, 1, kSocketPollMs);
  if (n < 0) return errno == EINTR ? 0 : -1;
  if (n == 0) return 0;
  // Tested before the error events, so that bytes which arrived ahead of a hang-up are still read.
  if (p.revents & events) return 1;
  return -1;  // POLLERR, POLLHUP or POLLNVAL without the wanted event
}

}  // namespace

bool RecvExact(int fd, std::uint8_t* data, std::size_t n, const std::atomic<bool>& running,
               std::chrono::steady_clock::time_point deadline) {
  std::size_t got = 0;
  while (got < n) {
    // Flag and deadline are checked before every wait, so a peer that trickles bytes cannot
    // stretch the deadline by more than about one poll. After a false return, bytes already taken
    // are gone from the socket, so the call cannot simply be repeated.
    if (!running.load(std::memory_order_relaxed)) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    const int ready = WaitFor(fd, POLLIN);
    if (ready < 0) return false;
    if (ready == 0) continue;
    const ssize_t r = recv(fd, data + got, n - got, MSG_DONTWAIT);
    if (r == 0) return false;  // the peer closed
    if (r < 0) {
      // Readiness can be gone by the time of the recv; that means another round, not a failure.
      if (errno == EAGAIN || errno == EINTR) continue;
      return false;
    }
    got += std::size_t(r);
  }
  return true;
}

bool SendAll(int fd, const std::uint8_t* data, std::size_t n, const std::atomic<bool>& running) {
  std::size_t sent = 0;
  while (sent < n) {
    if (!running.load(std::memory_order_relaxed)) return false;
    // Sends first and polls only when the socket takes nothing. MSG_NOSIGNAL turns a closed peer
    // into an error return instead of a SIGPIPE that would end the process. There is no deadline,
    // and a false return may leave part of the data sent.
    const ssize_t r = send(fd, data + sent, n - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (r > 0) {
      sent += std::size_t(r);
      continue;
    }
    if (r < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (WaitFor(fd, POLLOUT) < 0) return false;
  }
  return true;
}

int ListenTcp(std::uint16_t port, bool listen_all, std::string& error) {
  // Non-blocking, so that an accept after poll never waits for a connection that vanished.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  const int on = 1;
  // Lets a restarted server bind while connections of the previous run are still in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(listen_all ? INADDR_ANY : INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 100) != 0) {
    // Read before close, which may change errno.
    error = std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

// The port in host byte order, or 0 when the socket cannot be asked.
std::uint16_t BoundPort(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

int AcceptWithin(int listen_fd, std::string& peer_ip, std::uint16_t& peer_port, int& accept_error) {
  accept_error = 0;
  // A timeout and a failed poll look alike to the caller: -1 with accept_error 0.
  if (WaitFor(listen_fd, POLLIN) != 1) return -1;
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  const int fd =
      accept4(listen_fd, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) {
    // EAGAIN means the connection vanished after the poll, so it is not reported.
    if (errno != EAGAIN && errno != EINTR) accept_error = errno;
    return -1;
  }
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
  peer_ip = text;
  peer_port = ntohs(addr.sin_port);
  const int on = 1;
  // Turns off Nagle's algorithm, so small writes are not held back until earlier data is
  // acknowledged.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

bool IsResourceShortage(int accept_error) {
  return accept_error == EMFILE || accept_error == ENFILE || accept_error == ENOBUFS ||
         accept_error == ENOMEM;
}

int ConnectLoopback(std::uint16_t port) {
  // Blocking, so connect returns with the outcome; RecvExact and SendAll still work on it because
  // they pass MSG_DONTWAIT.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace qn::portmux
