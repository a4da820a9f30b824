// ComPortPresence: whether the configured COM port is present, through the shared COM-port
// enumeration (udev, plus the catalogue's PortMap entries whose device exists).
#pragma once

#include <mutex>

#include "portmux/device_link.h"
#include "tracelens/capture/devices/port_catalogue.h"

namespace qn::portmux {

class ComPortPresence : public PortPresence {
 public:
  void SetPort(int com_no, PortCatalogue catalogue);
  bool IsPresent() override;

 private:
  std::mutex mutex_;  // guards catalogue_ and com_no_
  PortCatalogue catalogue_;
  int com_no_ = 0;
};

}  // namespace qn::portmux
