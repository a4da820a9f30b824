/*
 * Passes port changes from the monitor to the tracker, which answers whether the configured port
 * is present.
 */
#include "portmux/port_presence.h"

namespace qn::portmux {

void ComPortPresence::SetPort(int com_no, PortCatalogue catalogue) {
  tracker_.SetPort(com_no, std::move(catalogue));
}

std::string ComPortPresence::BeginWatch() {
  // Ports may have changed while no watcher ran.
  tracker_.Note(PortChange::kRescan);
  // A later watch keeps the monitor it has, so the fallback line is returned once at most.
  if (monitor_) return {};
  monitor_.emplace();
  if (monitor_->watching()) return {};
  const bool dev_watch = monitor_->mode() == ComPortMonitor::Mode::kDevWatch;
  return std::string("COM port changes are ") +
         (dev_watch ? "watched in /dev: " : "polled once a second: ") + monitor_->fallback_reason();
}

bool ComPortPresence::IsPresent() { return tracker_.IsPresent(); }

// BeginWatch must have run first, as it creates the monitor used here.
void ComPortPresence::WaitForChange(std::chrono::milliseconds timeout) {
  OnPortChange(monitor_->WaitForChange(timeout));
}

// The tracker is told of every change, with or without a log; a rescan writes no line.
void ComPortPresence::OnPortChange(PortChange change) {
  if (log_ && change == PortChange::kAdded) log_->LogPrintf("DBT_DEVICEARRIVAL");
  if (log_ && change == PortChange::kRemoved) log_->LogPrintf("DBT_DEVICEREMOVECOMPLETE");
  tracker_.Note(change);
}

}  // namespace qn::portmux
