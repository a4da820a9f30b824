// Socket calls that never block longer than kSocketPollMs, so the calling worker sees its
// run flag; shutdown() of the socket from another thread ends them at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qn::portmux {

inline constexpr int kSocketPollMs = 100;

// Reads exactly `n` bytes. False when the peer closed, the socket failed or `running` cleared.
bool RecvExact(int fd, std::uint8_t* data, std::size_t n, const std::atomic<bool>& running);
// Sends all `n` bytes, looping over partial sends. False on failure or when `running` cleared.
bool SendAll(int fd, const std::uint8_t* data, std::size_t n, const std::atomic<bool>& running);

// A listening TCP socket on 127.0.0.1, or on every interface when `listen_all`; -1 on
// failure with the reason in `error`. Port 0 takes any free port (see BoundPort).
int ListenTcp(std::uint16_t port, bool listen_all, std::string& error);
std::uint16_t BoundPort(int fd);
// Waits up to kSocketPollMs for a connection; -1 when none came. `peer_ip` gets the dotted
// address of the peer.
int AcceptWithin(int listen_fd, std::string& peer_ip);
// A blocking connection to 127.0.0.1:port (for clients and tests); -1 on failure.
int ConnectLoopback(std::uint16_t port);

}  // namespace qn::portmux
