// ComPortMonitor: wakes its owner when tty devices come or go, through udev's monitor.
// Invariants:
//   (1) WaitForChange returns within its time-out, so the owner's thread sees its run flag;
//       the monitor starts no thread of its own.
//   (2) When udev's monitor cannot be used (no udev service, as in most containers, or no
//       netlink socket) the monitor polls: every wait lasts its whole time-out and asks the
//       owner to enumerate again. fallback_reason() says why, for one log line.
//   (3) Only the thread that waits uses the monitor.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

struct udev;
struct udev_monitor;

namespace qn {

// What one wait learnt about the machine's tty devices.
enum class PortChange {
  kNone,     // nothing that changes the port list
  kAdded,    // a tty device appeared
  kRemoved,  // a tty device went away
  kRescan,   // the list may have changed (several events, lost events, polling): enumerate
};

// The change a udev action of a tty device makes to the port list: "add" and "remove" tell
// theirs, "move" (a rename) asks for a rescan, the rest ("change", "bind", ...) none.
PortChange ChangeOfAction(std::string_view action);
// One change for two seen in the same wait.
PortChange CombineChanges(PortChange seen, PortChange next);

class ComPortMonitor {
 public:
  // `udev_control`: the socket a running udev service keeps; without it libudev hands out a
  // monitor that never receives anything, so the monitor polls instead.
  explicit ComPortMonitor(const std::filesystem::path& udev_control = "/run/udev/control");
  ~ComPortMonitor();
  ComPortMonitor(const ComPortMonitor&) = delete;
  ComPortMonitor& operator=(const ComPortMonitor&) = delete;

  // True when udev events are received; false when polling.
  bool watching() const { return monitor_ != nullptr; }
  const std::string& fallback_reason() const { return fallback_reason_; }

  // Waits up to `timeout` for tty devices to be added or removed, and takes every event that
  // is waiting. Polling: sleeps `timeout`, then kRescan.
  PortChange WaitForChange(std::chrono::milliseconds timeout);

 private:
  PortChange TakeEvents();

  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  std::string fallback_reason_;
};

}  // namespace qn
