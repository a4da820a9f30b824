// ComPortPresence: whether the configured COM port is present, through the shared COM-port
// enumeration (udev, plus the catalogue's PortMap entries whose device exists).
#pragma once

#include <atomic>

#include "portmux/device_link.h"
#include "tracelens/capture/devices/port_catalogue.h"

namespace qn::portmux {

class ComPortPresence : public PortPresence {
 public:
  explicit ComPortPresence(PortCatalogue catalogue) : catalogue_(std::move(catalogue)) {}
  void SetComNo(int com_no) { com_no_ = com_no; }
  bool IsPresent() override;

 private:
  const PortCatalogue catalogue_;
  std::atomic<int> com_no_{0};
};

}  // namespace qn::portmux
