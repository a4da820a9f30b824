/*
 * Holds the port settings and the gate for repeated open failures under one mutex, so that they
 * can be changed while another thread opens the port.
 */
#include "portmux/device_link.h"

namespace qn::portmux {

void PortDevice::Configure(int com_no, int baud, PortCatalogue catalogue) {
  std::lock_guard lock(config_mutex_);
  com_no_ = com_no;
  baud_ = baud;
  catalogue_ = std::move(catalogue);
  open_failures_.Reset();
}

void PortDevice::LogOpenFailure(ServerLog& log, const std::string& line) {
  bool pass = false;
  {
    std::lock_guard lock(config_mutex_);
    pass = open_failures_.Pass(line);
  }
  // Written after the lock is released, so a slow log does not hold up Configure.
  if (pass) log.Line(line);
}

void PortDevice::OpenSucceeded() {
  std::lock_guard lock(config_mutex_);
  open_failures_.Reset();
}

std::optional<PortDevice::PortTarget> PortDevice::ConfiguredPort() const {
  std::lock_guard lock(config_mutex_);
  std::optional<std::string> path = catalogue_.PathFor(com_no_);
  if (!path) return std::nullopt;
  // Path and speed are copied under one lock, so they belong to the same configuration.
  return PortTarget{std::move(*path), baud_};
}

}  // namespace qn::portmux
