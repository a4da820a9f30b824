#include "tracelens/capture/devices/com_port_monitor.h"

#include <libudev.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace qn {

PortChange ChangeOfAction(std::string_view action) {
  if (action == "add") return PortChange::kAdded;
  if (action == "remove") return PortChange::kRemoved;
  if (action == "move") return PortChange::kRescan;
  return PortChange::kNone;
}

PortChange CombineChanges(PortChange seen, PortChange next) {
  if (seen == PortChange::kNone) return next;
  if (next == PortChange::kNone || next == seen) return seen;
  return PortChange::kRescan;
}

ComPortMonitor::ComPortMonitor(const std::filesystem::path& udev_control) {
  if (access(udev_control.c_str(), F_OK) != 0) {
    fallback_reason_ =
        "no udev service (" + udev_control.string() + ": " + std::strerror(errno) + ")";
    return;
  }
  udev_ = udev_new();
  if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_) {
    fallback_reason_ = std::string("no udev monitor: ") + std::strerror(errno);
    return;
  }
  int rc = udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr);
  if (rc >= 0) rc = udev_monitor_enable_receiving(monitor_);
  if (rc < 0) {
    fallback_reason_ = std::string("udev monitor not receiving: ") + std::strerror(-rc);
    udev_monitor_unref(monitor_);
    monitor_ = nullptr;
  }
}

ComPortMonitor::~ComPortMonitor() {
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
}

PortChange ComPortMonitor::WaitForChange(std::chrono::milliseconds timeout) {
  if (!monitor_) {
    std::this_thread::sleep_for(timeout);
    return PortChange::kRescan;
  }
  pollfd watched{udev_monitor_get_fd(monitor_), POLLIN, 0};
  const int ready = poll(&watched, 1, int(timeout.count()));
  if (ready > 0) return TakeEvents();
  if (ready < 0 && errno != EINTR) {
    // Not expected on our own descriptor; the sleep keeps a failing poll from spinning.
    std::this_thread::sleep_for(timeout);
    return PortChange::kRescan;
  }
  return PortChange::kNone;
}

PortChange ComPortMonitor::TakeEvents() {
  PortChange change = PortChange::kNone;
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    const char* action = udev_device_get_action(device);
    change = CombineChanges(change, ChangeOfAction(action ? action : ""));
    udev_device_unref(device);
  }
  // The socket's buffer overflowed (ENOBUFS) or reading failed: events may be lost.
  if (errno != EAGAIN && errno != EWOULDBLOCK) return PortChange::kRescan;
  return change;
}

}  // namespace qn
