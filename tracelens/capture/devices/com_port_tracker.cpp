#include "tracelens/capture/devices/com_port_tracker.h"

#include <algorithm>
#include <map>
#include <string>

namespace qn {

ComPortTracker::ComPortTracker(Enumerator enumerate) : enumerate_(std::move(enumerate)) {}

ComPortTracker::Enumerator ComPortTracker::DefaultEnumerator() {
  return [](std::vector<TtyDevice>& out) { return CollectTtyDevices(out); };
}

void ComPortTracker::SetPort(int com_no, PortCatalogue catalogue) {
  std::lock_guard lock(mutex_);
  com_no_ = com_no;
  catalogue_ = std::move(catalogue);
}

void ComPortTracker::Note(PortChange change) {
  if (change == PortChange::kNone) return;
  std::lock_guard lock(mutex_);
  stale_ = true;
}

bool ComPortTracker::IsPresent() {
  std::lock_guard lock(mutex_);
  if (stale_) {
    devices_.clear();
    // An early end keeps what was found and tries again at the next check.
    stale_ = enumerate_(devices_) != 0;
  }
  // Listing the kept devices also checks that the PortMap devices exist.
  std::vector<int> numbers;
  std::map<int, std::string> names;
  ListComPorts(devices_, catalogue_, numbers, names);
  return std::find(numbers.begin(), numbers.end(), com_no_) != numbers.end();
}

}  // namespace qn
