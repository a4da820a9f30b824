// ComPortTracker: whether one COM port is present, answered from a kept copy of the tty
// enumeration instead of a fresh one on every check.
// Invariants:
//   (1) The enumeration runs at the first check and at the first check after a change was
//       noted (or after an enumeration that ended early); never otherwise.
//   (2) The catalogue's PortMap devices (pseudo-terminals, which udev does not announce) are
//       looked up on the file system at every check.
//   (3) Thread-safe: the port may be set from one thread while another checks.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "tracelens/capture/devices/com_port_enum.h"
#include "tracelens/capture/devices/com_port_monitor.h"
#include "tracelens/capture/devices/port_catalogue.h"

namespace qn {

class ComPortTracker {
 public:
  // Fills its argument with the tty devices present; returns 0 or the errno of an early end.
  using Enumerator = std::function<int(std::vector<TtyDevice>&)>;

  explicit ComPortTracker(Enumerator enumerate = DefaultEnumerator());

  // The port to look for; the kept enumeration stays valid.
  void SetPort(int com_no, PortCatalogue catalogue);
  // Anything but kNone makes the next check enumerate again.
  void Note(PortChange change);
  bool IsPresent();

  static Enumerator DefaultEnumerator();

 private:
  std::mutex mutex_;  // guards every member below
  Enumerator enumerate_;
  std::vector<TtyDevice> devices_;
  bool stale_ = true;
  PortCatalogue catalogue_;
  int com_no_ = 0;
};

}  // namespace qn
