/*
 * Device events are turned into a PortChange, first in plain functions and then in a running
 * ComPortMonitor. ChangeOfAction reads udev action words, ChangeOfDevNode reads a node name with
 * its inotify mask, and CombineChanges folds several events into one answer. The monitor tests
 * pass a udev path that does not exist, so the monitor falls back to watching a folder, or to
 * polling when the folder is missing too.
 */
#include "tracelens/capture/devices/com_port_monitor.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>

#include <fstream>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

struct ActionCase {
  const char* action;
  PortChange change;
};
// A move renames a device, which neither an add nor a remove can express, so it asks for a full
// rescan. Words without an effect on the list, the empty one included, give kNone.
constexpr ActionCase kActionCases[] = {
    {"add", PortChange::kAdded},   {"remove", PortChange::kRemoved}, {"move", PortChange::kRescan},
    {"change", PortChange::kNone}, {"bind", PortChange::kNone},      {"unbind", PortChange::kNone},
    {"", PortChange::kNone},
};

TEST(PortChange, OnlyAddRemoveAndRenameChangeThePortList) {
  for (const auto& c : kActionCases) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(ChangeOfAction(c.action), c.change);
  }
}

// `seen` is the result so far and `next` the event just read.
struct CombineCase {
  const char* name;
  PortChange seen, next, combined;
};
// kNone leaves the other value as it is and kRescan outlasts a later add. An add and a remove
// together do not fit in one value, so they too become a rescan.
constexpr CombineCase kCombineCases[] = {
    {"first event counts", PortChange::kNone, PortChange::kAdded, PortChange::kAdded},
    {"an event without change keeps it", PortChange::kRemoved, PortChange::kNone,
     PortChange::kRemoved},
    {"two adds stay an add", PortChange::kAdded, PortChange::kAdded, PortChange::kAdded},
    {"an add and a remove ask for a rescan", PortChange::kAdded, PortChange::kRemoved,
     PortChange::kRescan},
    {"a rescan is kept", PortChange::kRescan, PortChange::kAdded, PortChange::kRescan},
    {"nothing stays nothing", PortChange::kNone, PortChange::kNone, PortChange::kNone},
};

TEST(PortChange, CombinesTheEventsOfOneWait) {
  for (const auto& c : kCombineCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CombineChanges(c.seen, c.next), c.combined);
  }
}

struct DevNodeCase {
  const char* name;
  std::uint32_t mask;
  PortChange change;
};
// A rename reaches inotify as IN_MOVED_FROM for the old name and IN_MOVED_TO for the new one, so
// these count like a delete and a create. An overflow carries no name and means that events were
// lost; only a rescan can make up for them.
constexpr DevNodeCase kDevNodeCases[] = {
    {"ttyUSB0", IN_CREATE, PortChange::kAdded}, {"ttyACM1", IN_MOVED_TO, PortChange::kAdded},
    {"ttyS0", IN_DELETE, PortChange::kRemoved}, {"ttyUSB0", IN_MOVED_FROM, PortChange::kRemoved},
    {"sda1", IN_CREATE, PortChange::kNone},     {"null", IN_DELETE, PortChange::kNone},
    {"", IN_Q_OVERFLOW, PortChange::kRescan},
};

TEST(PortChange, OnlyTtyNodesMadeOrRemovedInTheDeviceFolderCount) {
  for (const auto& c : kDevNodeCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChangeOfDevNode(c.name, c.mask), c.change);
  }
}

constexpr const char* kNoUdev = "/nonexistent/qn-udev/control";

// Without udev an idle wait costs no enumeration: it tells only the tty nodes that come and
// go in the device folder.
TEST(ComPortMonitor, WithoutUdevWatchesTheDeviceFolder) {
  qn::testing::TempDir dev;
  ComPortMonitor monitor(kNoUdev, dev.Path());
  ASSERT_EQ(monitor.mode(), ComPortMonitor::Mode::kDevWatch);
  EXPECT_NE(monitor.fallback_reason().find(kNoUdev), std::string::npos);
  int rescans = 0;
  for (int i = 0; i < 20; ++i) {
    if (monitor.WaitForChange(std::chrono::milliseconds(1)) != PortChange::kNone) ++rescans;
  }
  EXPECT_EQ(rescans, 0);
  // This node does raise an event, but its name is not a tty name, so the wait must end with
  // kNone.
  std::ofstream(dev.Path() / "null2") << "";
  EXPECT_EQ(monitor.WaitForChange(std::chrono::milliseconds(1000)), PortChange::kNone);
  // The event is queued as soon as the file is made, before the wait begins; the 1000 ms are only
  // an upper limit.
  std::ofstream(dev.Path() / "ttyUSB7") << "";
  EXPECT_EQ(monitor.WaitForChange(std::chrono::milliseconds(1000)), PortChange::kAdded);
  std::filesystem::remove(dev.Path() / "ttyUSB7");
  EXPECT_EQ(monitor.WaitForChange(std::chrono::milliseconds(1000)), PortChange::kRemoved);
}

// Neither udev nor the folder: the monitor polls, and asks for a rescan once a second of
// waiting, not at every wait.
TEST(ComPortMonitor, PollsOnceASecondWhenNothingCanBeWatched) {
  ComPortMonitor monitor(kNoUdev, "/nonexistent/qn-dev");
  ASSERT_EQ(monitor.mode(), ComPortMonitor::Mode::kPolling);
  EXPECT_NE(monitor.fallback_reason().find("/nonexistent/qn-dev"), std::string::npos);
  // Waiting time adds up over the calls: 500 ms is too little, 1000 ms brings the rescan, and the
  // third call starts again from zero.
  EXPECT_EQ(monitor.WaitForChange(std::chrono::milliseconds(500)), PortChange::kNone);
  EXPECT_EQ(monitor.WaitForChange(std::chrono::milliseconds(500)), PortChange::kRescan);
  EXPECT_EQ(monitor.WaitForChange(std::chrono::milliseconds(500)), PortChange::kNone);
}

}  // namespace
}  // namespace qn
