#include "tracelens/capture/devices/com_port_monitor.h"

#include <gtest/gtest.h>

namespace qn {
namespace {

struct ActionCase {
  const char* action;
  PortChange change;
};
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

struct CombineCase {
  const char* name;
  PortChange seen, next, combined;
};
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

TEST(ComPortMonitor, PollsWhenNoUdevServiceRuns) {
  ComPortMonitor monitor("/nonexistent/qn-udev/control");
  EXPECT_FALSE(monitor.watching());
  EXPECT_NE(monitor.fallback_reason().find("/nonexistent/qn-udev/control"), std::string::npos);
  // Polling cannot know what changed, so every wait asks for a fresh enumeration.
  EXPECT_EQ(monitor.WaitForChange(std::chrono::milliseconds(1)), PortChange::kRescan);
  EXPECT_EQ(monitor.WaitForChange(std::chrono::milliseconds(1)), PortChange::kRescan);
}

}  // namespace
}  // namespace qn
