/*
 * Waits for tty devices to come and go and boils the events of one wait down to a single
 * PortChange. The constructor picks the source: udev first, then inotify, then timed polling.
 * WaitForChange dispatches on that mode, and both event sources share WaitReadable, which polls
 * the descriptor and then calls the matching drain method. The mode can later fall from inotify to
 * polling, when the watched folder goes away.
 */
#include "tracelens/capture/devices/com_port_monitor.h"

#include <libudev.h>
#include <poll.h>
#include <sys/inotify.h>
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

// Equal changes stay as they are, while an add with a remove becomes a rescan, since their order
// is not kept. A rescan, once seen, stays.
PortChange CombineChanges(PortChange seen, PortChange next) {
  if (seen == PortChange::kNone) return next;
  if (next == PortChange::kNone || next == seen) return seen;
  return PortChange::kRescan;
}

PortChange ChangeOfDevNode(std::string_view name, std::uint32_t mask) {
  // Checked first because the overflow event carries no name and would be dropped by the tty test.
  if (mask & IN_Q_OVERFLOW) return PortChange::kRescan;  // events were lost
  if (!name.starts_with("tty")) return PortChange::kNone;
  if (mask & (IN_CREATE | IN_MOVED_TO)) return PortChange::kAdded;
  if (mask & (IN_DELETE | IN_MOVED_FROM)) return PortChange::kRemoved;
  return PortChange::kNone;
}

ComPortMonitor::ComPortMonitor(const std::filesystem::path& udev_control,
                               const std::filesystem::path& dev_dir) {
  if (OpenUdev(udev_control)) {
    mode_ = Mode::kUdev;
  } else if (WatchDevDir(dev_dir)) {
    mode_ = Mode::kDevWatch;
  }
}

ComPortMonitor::~ComPortMonitor() {
  if (monitor_) udev_monitor_unref(monitor_);
  if (udev_) udev_unref(udev_);
  if (inotify_fd_ >= 0) close(inotify_fd_);
}

bool ComPortMonitor::OpenUdev(const std::filesystem::path& udev_control) {
  if (access(udev_control.c_str(), F_OK) != 0) {
    fallback_reason_ =
        "no udev service (" + udev_control.string() + ": " + std::strerror(errno) + ")";
    return false;
  }
  udev_ = udev_new();
  if (udev_) monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
  if (!monitor_) {
    fallback_reason_ = std::string("no udev monitor: ") + std::strerror(errno);
    return false;
  }
  // The filter goes in before receiving is enabled, so that events of other subsystems are not
  // queued.
  int rc = udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr);
  if (rc >= 0) rc = udev_monitor_enable_receiving(monitor_);
  if (rc < 0) {
    fallback_reason_ = std::string("udev monitor not receiving: ") + std::strerror(-rc);
    udev_monitor_unref(monitor_);
    monitor_ = nullptr;
    return false;
  }
  return true;
}

bool ComPortMonitor::WatchDevDir(const std::filesystem::path& dev_dir) {
  // Non-blocking, because TakeDevDirEvents reads until the queue is empty and a blocking last read
  // would outlast the wait.
  inotify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  constexpr std::uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
  if (inotify_fd_ >= 0 && inotify_add_watch(inotify_fd_, dev_dir.c_str(), kEvents) >= 0) {
    return true;
  }
  fallback_reason_ += "; " + dev_dir.string() + " cannot be watched: " + std::strerror(errno);
  if (inotify_fd_ >= 0) close(inotify_fd_);
  inotify_fd_ = -1;
  return false;
}

PortChange ComPortMonitor::WaitForChange(std::chrono::milliseconds timeout) {
  switch (mode_) {
    case Mode::kUdev:
      return WaitReadable(udev_monitor_get_fd(monitor_), timeout, &ComPortMonitor::TakeEvents);
    case Mode::kDevWatch:
      return WaitReadable(inotify_fd_, timeout, &ComPortMonitor::TakeDevDirEvents);
    case Mode::kPolling:
      break;
  }
  return Poll(timeout);
}

PortChange ComPortMonitor::WaitReadable(int fd, std::chrono::milliseconds timeout,
                                        PortChange (ComPortMonitor::*take)()) {
  pollfd watched{fd, POLLIN, 0};
  const int ready = poll(&watched, 1, int(timeout.count()));
  if (ready > 0) return (this->*take)();
  // Not expected on our own descriptor; polling keeps a failing poll from spinning.
  if (ready < 0 && errno != EINTR) return Poll(timeout);
  // Reached on a time-out, but also when a signal cuts the wait short, so kNone can come back
  // early.
  return PortChange::kNone;
}

PortChange ComPortMonitor::Poll(std::chrono::milliseconds timeout) {
  std::this_thread::sleep_for(timeout);
  polled_ += timeout;
  if (polled_ < kPollRescanPeriod) return PortChange::kNone;
  // The surplus is dropped: waits of 300 ms reach 1200 at the fourth, which asks for a rescan, and
  // counting restarts at 0.
  polled_ = {};
  return PortChange::kRescan;
}

PortChange ComPortMonitor::TakeEvents() {
  PortChange change = PortChange::kNone;
  // Runs until null, so several queued events give one answer; errno from that last call then
  // tells an empty queue from a failure.
  while (udev_device* device = udev_monitor_receive_device(monitor_)) {
    const char* action = udev_device_get_action(device);
    change = CombineChanges(change, ChangeOfAction(action ? action : ""));
    udev_device_unref(device);
  }
  // The socket's buffer overflowed (ENOBUFS) or reading failed: events may be lost.
  if (errno != EAGAIN && errno != EWOULDBLOCK) return PortChange::kRescan;
  return change;
}

PortChange ComPortMonitor::TakeDevDirEvents() {
  alignas(inotify_event) char buffer[4096];
  PortChange change = PortChange::kNone;
  ssize_t n = 0;
  while ((n = read(inotify_fd_, buffer, sizeof buffer)) > 0) {
    // The kernel hands out whole events; each name is NUL-padded within its length.
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // The loop condition leaves at least a header's worth of bytes, so this unsigned subtraction
      // cannot wrap.
      if (event->len > std::size_t(n - at) - sizeof(inotify_event)) return PortChange::kRescan;
      const std::string_view name(event->name, strnlen(event->name, event->len));
      change = CombineChanges(change, ChangeOfDevNode(name, event->mask));
      if (event->mask & IN_IGNORED) {  // the folder went away: nothing more will come
        close(inotify_fd_);
        // The -1 keeps the destructor from closing the descriptor again, and the mode change sends
        // the next wait to Poll.
        inotify_fd_ = -1;
        mode_ = Mode::kPolling;
        return PortChange::kRescan;
      }
      // The length includes the padding: ttyUSB0 is padded to 16 bytes, so with the 16-byte header
      // the next event starts 32 bytes on.
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return PortChange::kRescan;
  return change;
}

}  // namespace qn
