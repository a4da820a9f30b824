// ComPortMonitor: wakes its owner when tty devices come or go, through udev's monitor.
// Invariants:
//   (1) WaitForChange returns within its time-out, so the owner's thread sees its run flag;
//       the monitor starts no thread of its own.
//   (2) When udev's monitor cannot be used (no udev service, as in most containers, or no
//       netlink socket) the monitor watches the device folder (/dev) with inotify and tells
//       the tty nodes made and removed there; an idle wait then costs one poll, no
//       enumeration. Where even that fails it polls, asking for a rescan at most once every
//       kPollRescanPeriod of waiting. fallback_reason() says why, for one log line.
//   (3) Only the thread that waits uses the monitor.
#pragma once

#include <chrono>
#include <cstdint>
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

// The change an inotify event on `name` in the device folder makes to the port list.
PortChange ChangeOfDevNode(std::string_view name, std::uint32_t mask);

class ComPortMonitor {
 public:
  enum class Mode {
    kUdev,      // udev's events
    kDevWatch,  // inotify on the device folder
    kPolling,   // a rescan at most every kPollRescanPeriod
  };
  static constexpr std::chrono::seconds kPollRescanPeriod{1};

  // `udev_control`: the socket a running udev service keeps; without it libudev hands out a
  // monitor that never receives anything, so the monitor watches `dev_dir` instead.
  explicit ComPortMonitor(const std::filesystem::path& udev_control = "/run/udev/control",
                          const std::filesystem::path& dev_dir = "/dev");
  ~ComPortMonitor();
  ComPortMonitor(const ComPortMonitor&) = delete;
  ComPortMonitor& operator=(const ComPortMonitor&) = delete;

  Mode mode() const { return mode_; }
  // True when udev events are received.
  bool watching() const { return mode_ == Mode::kUdev; }
  const std::string& fallback_reason() const { return fallback_reason_; }

  // Waits up to `timeout` for tty devices to be added or removed, and takes every event that
  // is waiting. Polling: sleeps `timeout`, then kRescan once kPollRescanPeriod of waits have
  // passed since the last, else kNone.
  PortChange WaitForChange(std::chrono::milliseconds timeout);

 private:
  bool OpenUdev(const std::filesystem::path& udev_control);
  bool WatchDevDir(const std::filesystem::path& dev_dir);
  // Waits for `fd`, then takes its events with `take`.
  PortChange WaitReadable(int fd, std::chrono::milliseconds timeout,
                          PortChange (ComPortMonitor::*take)());
  PortChange Poll(std::chrono::milliseconds timeout);
  PortChange TakeEvents();
  PortChange TakeDevDirEvents();

  Mode mode_ = Mode::kPolling;
  udev* udev_ = nullptr;
  udev_monitor* monitor_ = nullptr;
  int inotify_fd_ = -1;
  std::chrono::milliseconds polled_{0};  // waited since the last rescan, when polling
  std::string fallback_reason_;
};

}  // namespace qn
