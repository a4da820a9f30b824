// ComPortPresence: whether the configured COM port is present, through the shared COM-port
// enumeration (udev, plus the catalogue's PortMap entries whose device exists). The
// enumeration runs once when the watch begins and again only after udev reports a tty device
// added or removed; where no udev service runs, after a tty node comes or goes in /dev (or,
// where /dev cannot be watched, once a second). A tty device
// that comes or goes is told in the App Log ("DBT_DEVICEARRIVAL", "DBT_DEVICEREMOVECOMPLETE").
#pragma once

#include <optional>

#include "portmux/device_link.h"
#include "portmux/server_log.h"
#include "tracelens/capture/devices/com_port_monitor.h"
#include "tracelens/capture/devices/com_port_tracker.h"
#include "tracelens/capture/devices/port_catalogue.h"

namespace qn::portmux {

class ComPortPresence : public PortPresence {
 public:
  // May be called from any thread.
  void SetPort(int com_no, PortCatalogue catalogue);
  // Where device arrivals and removals are told; set before the watch begins.
  void SetLog(ServerLog* log) { log_ = log; }
  std::string BeginWatch() override;
  bool IsPresent() override;
  void WaitForChange(std::chrono::milliseconds timeout) override;
  // What one wait of the udev monitor saw.
  void OnPortChange(PortChange change);

 private:
  ServerLog* log_ = nullptr;
  ComPortTracker tracker_;
  std::optional<ComPortMonitor> monitor_;  // opened by the first BeginWatch; watcher thread only
};

}  // namespace qn::portmux
