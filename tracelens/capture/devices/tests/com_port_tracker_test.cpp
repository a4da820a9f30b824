/*
 * The tracker tells whether one chosen port is present, using a device list it keeps between
 * checks. SetPort picks the port and its catalogue, Note marks the list as outdated, and IsPresent
 * enumerates again only when it has no usable list. A fake enumeration counts its runs, which lets
 * the tests tell a kept answer from a fresh one.
 */
#include "tracelens/capture/devices/com_port_tracker.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace qn {
namespace {

TtyDevice Usb(const char* node) { return {node, true, "", "", ""}; }

// Stands in for the udev enumeration and counts how often it ran.
struct FakeEnumeration {
  std::vector<TtyDevice> devices;
  int result = 0;
  int calls = 0;
  // The returned function holds a pointer to this object, so the object must stay in place and
  // outlive the tracker. In return a test can change `devices` and `result` after the tracker is
  // built.
  ComPortTracker::Enumerator Enumerator() {
    return [this](std::vector<TtyDevice>& out) {
      ++calls;
      // The devices are added even when `result` is an error, like an enumeration that breaks off
      // partway.
      out.insert(out.end(), devices.begin(), devices.end());
      return result;
    };
  }
};

TEST(ComPortTracker, EnumeratesOnceUntilAChangeIsNoted) {
  FakeEnumeration enumeration{{Usb("/dev/ttyUSB0")}};
  ComPortTracker tracker(enumeration.Enumerator());
  tracker.SetPort(100, PortCatalogue());
  EXPECT_TRUE(tracker.IsPresent());
  EXPECT_TRUE(tracker.IsPresent());
  tracker.Note(PortChange::kNone);
  EXPECT_TRUE(tracker.IsPresent());
  EXPECT_EQ(enumeration.calls, 1);
}

TEST(ComPortTracker, ChangeEventsMakeTheNextCheckEnumerate) {
  for (const PortChange change : {PortChange::kAdded, PortChange::kRemoved, PortChange::kRescan}) {
    SCOPED_TRACE(int(change));
    FakeEnumeration enumeration{{Usb("/dev/ttyUSB0")}};
    ComPortTracker tracker(enumeration.Enumerator());
    tracker.SetPort(100, PortCatalogue());
    ASSERT_TRUE(tracker.IsPresent());
    enumeration.devices.clear();  // unplugged
    EXPECT_TRUE(tracker.IsPresent()) << "no event yet, so the kept list still holds it";
    tracker.Note(change);
    EXPECT_FALSE(tracker.IsPresent());
    EXPECT_EQ(enumeration.calls, 2);
  }
}

TEST(ComPortTracker, AnswersAnotherPortFromTheKeptEnumeration) {
  FakeEnumeration enumeration{{Usb("/dev/ttyUSB0"), Usb("/dev/ttyACM1")}};
  ComPortTracker tracker(enumeration.Enumerator());
  tracker.SetPort(100, PortCatalogue());
  EXPECT_TRUE(tracker.IsPresent());
  // 201 stands for /dev/ttyACM1, which is in the kept list, while 102 stands for /dev/ttyUSB2,
  // which is not. A new port does not discard the list.
  tracker.SetPort(201, PortCatalogue());
  EXPECT_TRUE(tracker.IsPresent());
  tracker.SetPort(102, PortCatalogue());
  EXPECT_FALSE(tracker.IsPresent());
  EXPECT_EQ(enumeration.calls, 1);
}

TEST(ComPortTracker, LooksUpThePortMapDeviceAtEveryCheck) {
  char path_template[] = "/tmp/qn-port-map-XXXXXX";
  // mkstemp writes the final name into the array, so `path` can be copied from it only afterwards.
  // A regular file will do, as the check needs only a path that exists.
  const int fd = mkstemp(path_template);
  ASSERT_GE(fd, 0);
  close(fd);
  const std::string path = path_template;
  FakeEnumeration enumeration;
  ComPortTracker tracker(enumeration.Enumerator());
  tracker.SetPort(7, PortCatalogue({{"Com7", path}}));

  EXPECT_TRUE(tracker.IsPresent());
  unlink(path.c_str());  // udev announces no pseudo-terminal, so no change is noted
  EXPECT_FALSE(tracker.IsPresent());
  std::ofstream(path) << "";
  EXPECT_TRUE(tracker.IsPresent());
  unlink(path.c_str());
  // The answers went true, false, true on one enumeration, so a mapped path is looked up on disk
  // and not in the kept list.
  EXPECT_EQ(enumeration.calls, 1);
}

TEST(ComPortTracker, RetriesAnEnumerationThatEndedEarly) {
  FakeEnumeration enumeration{{Usb("/dev/ttyUSB0")}, EIO};
  ComPortTracker tracker(enumeration.Enumerator());
  tracker.SetPort(100, PortCatalogue());
  EXPECT_TRUE(tracker.IsPresent()) << "devices found before the early end count";
  enumeration.result = 0;
  EXPECT_TRUE(tracker.IsPresent());
  EXPECT_TRUE(tracker.IsPresent());
  // The list from the failed run served one check only. The second run succeeded, and its list
  // also answered the third check.
  EXPECT_EQ(enumeration.calls, 2);
}

}  // namespace
}  // namespace qn
