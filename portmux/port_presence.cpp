#include "portmux/port_presence.h"

namespace qn::portmux {

void ComPortPresence::SetPort(int com_no, PortCatalogue catalogue) {
  tracker_.SetPort(com_no, std::move(catalogue));
}

std::string ComPortPresence::BeginWatch() {
  // Ports may have changed while no watcher ran.
  tracker_.Note(PortChange::kRescan);
  if (monitor_) return {};
  monitor_.emplace();
  if (monitor_->watching()) return {};
  return "COM port changes are polled: " + monitor_->fallback_reason();
}

bool ComPortPresence::IsPresent() { return tracker_.IsPresent(); }

void ComPortPresence::WaitForChange(std::chrono::milliseconds timeout) {
  tracker_.Note(monitor_->WaitForChange(timeout));
}

}  // namespace qn::portmux
