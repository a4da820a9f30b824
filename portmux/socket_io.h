// Socket calls that never block longer than kSocketPollMs, so the calling worker sees its
// run flag; shutdown() of the socket from another thread ends them at once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qn::portmux {

inline constexpr int kSocketPollMs = 100;

// Reads exactly `n` bytes. False when the peer closed, the socket failed, `running` cleared
// or `deadline` passed first.
bool RecvExact(int fd, std::uint8_t* data, std::size_t n, const std::atomic<bool>& running,
               std::chrono::steady_clock::time_point deadline =
                   std::chrono::steady_clock::time_point::max());
// Sends all `n` bytes, looping over partial sends. False on failure or when `running` cleared.
bool SendAll(int fd, const std::uint8_t* data, std::size_t n, const std::atomic<bool>& running);

// A listening TCP socket on 127.0.0.1, or on every interface when `listen_all`; -1 on
// failure with the reason in `error`. Port 0 takes any free port (see BoundPort).
int ListenTcp(std::uint16_t port, bool listen_all, std::string& error);
std::uint16_t BoundPort(int fd);
// Waits up to kSocketPollMs for a connection; -1 when none came. `peer_ip` gets the dotted
// address of the peer. `accept_error` gets accept's errno when a connection waited but could
// not be taken (0 otherwise).
int AcceptWithin(int listen_fd, std::string& peer_ip, std::uint16_t& peer_port, int& accept_error);
// True for an accept error that lasts until descriptors or memory are freed: polling again at
// once would only spin.
bool IsResourceShortage(int accept_error);
// A blocking connection to 127.0.0.1:port (for clients and tests); -1 on failure.
int ConnectLoopback(std::uint16_t port);

}  // namespace qn::portmux
