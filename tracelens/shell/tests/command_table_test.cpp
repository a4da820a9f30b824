// The ribbon table and the command enable and check rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/command_rules.h"
#include "tracelens/shell/ribbon_layout.h"

namespace qn {
namespace {

using Strings = std::vector<std::string>;

// Whole vectors are compared, so order counts too: with 0 the name at position 5 drops out and
// "Help" moves up from 6 to 5.
TEST(RibbonTable, ShowBleHidesOnlyTheBleTools) {
  const Strings without_ble = {"Common", "View", "Setting", "Command", "Tools", "Help"};
  const Strings all = {"Common", "View", "Setting", "Command", "Tools", "7300E Tools", "Help"};
  struct Case {
    int show_ble;
    Strings expected;
  };
  // 2 and -1 pin down "every other value": a rule of `== 1` would fail on both, a rule of `> 0` on
  // -1.
  const Case cases[] = {{0, without_ble}, {1, all}, {2, all}, {-1, all}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.show_ble);
    EXPECT_EQ(RibbonCategories(c.show_ble), c.expected);
  }
}

TEST(RibbonTable, CommandsSitInTheirPanels) {
  struct Where {
    int id;
    const char* category;
    const char* panel;
    const char* label;
  };
  // "Common" is a category in some rows and a panel of "Command" in another, which is why both
  // columns are compared. The library combo has an empty label.
  const Where cases[] = {
      {cmd::kConnect, "Common", "File", "Connect"},
      {cmd::kParsingLibrary, "Common", "Parsing library", ""},
      {cmd::kFileStoreSetting, "Setting", "CommonSetting", "File Store Setting"},
      {cmd::kLoadItemConfig, "Setting", "ItemConfiguration", "Load"},
      {cmd::kCloseUeHeart, "Command", "Common", "Close UE Heart"},
      {cmd::kRigdeck, "Tools", "Down File", "Configuration"},
      {cmd::kCellsift, "7300E Tools", "7300E", "Cellsift"},
      {cmd::kReleaseVersion, "Help", "version", "Release Version"},
  };
  for (const Where& c : cases) {
    SCOPED_TRACE(c.id);
    int found = 0;
    for (const RibbonElement& element : RibbonElements()) {
      if (element.id != c.id) continue;
      ++found;
      EXPECT_EQ(element.category, c.category);
      EXPECT_EQ(element.panel, c.panel);
      EXPECT_EQ(element.label, c.label);
    }
    // The count catches what the loop cannot: an id gone from the table would run none of the
    // comparisons above and pass with 0, and a command placed twice gives 2.
    EXPECT_EQ(found, 1);
  }
}

TEST(RibbonTable, MenuFollowsIdsNotCaptions) {
  // "Split File By Size" carries the store-settings command, "About" the user guide.
  int checked = 0;
  for (const MenuEntry& entry : DocumentMenu()) {
    if (entry.caption == "Split File By Size") {
      EXPECT_EQ(entry.id, cmd::kFileStoreSetting);
      ++checked;
    }
    if (entry.caption == "About") {
      EXPECT_EQ(entry.id, cmd::kUserGuide);
      ++checked;
    }
  }
  // Both captions must have been met. A renamed entry would otherwise skip its id check unnoticed.
  EXPECT_EQ(checked, 2);
}

// Each state differs from the idle one in a single flag, so a failing row points straight at the
// rule for that flag.
TEST(CommandRules, EnableAndCheckByFrameState) {
  // The defaults matter here: a fresh FrameState has the heartbeat on and the Luna Blue look, as
  // the rows for those commands expect.
  const FrameState idle{};
  FrameState connected = idle;
  connected.connected = true;
  FrameState saveable = idle;
  saveable.saveable = true;
  FrameState mini = idle;
  mini.mini = true;
  FrameState no_heartbeat = idle;
  no_heartbeat.heartbeat = false;

  struct Case {
    const char* name;
    int id;
    FrameState state;
    bool enabled;
    bool checked;
  };
  // The check mark of cmd::kCloseUeHeart is the inverse of the flag: it shows while heartbeat is
  // false. cmd::kConnect stays enabled while connected, because the same command disconnects.
  const Case cases[] = {
      {"open file while idle", cmd::kOpenFile, idle, true, false},
      {"open file while connected", cmd::kOpenFile, connected, false, false},
      {"split while connected", cmd::kSplit, connected, false, false},
      {"air export while connected", cmd::kExportByAir, connected, false, false},
      {"string export while connected", cmd::kExportByString, connected, false, false},
      {"store settings while connected", cmd::kFileStoreSetting, connected, false, false},
      {"library combo while connected", cmd::kParsingLibrary, connected, false, false},
      {"reset while idle", cmd::kReset, idle, false, false},
      {"reset while connected", cmd::kReset, connected, true, false},
      {"save as without a capture", cmd::kSaveAs, idle, false, false},
      {"save as with a capture", cmd::kSaveAs, saveable, true, false},
      {"switch db in full mode", cmd::kSwitchDb, idle, true, false},
      {"switch db in mini mode", cmd::kSwitchDb, mini, false, false},
      {"heartbeat on", cmd::kCloseUeHeart, idle, true, false},
      {"heartbeat off", cmd::kCloseUeHeart, no_heartbeat, true, true},
      {"connect while connected", cmd::kConnect, connected, true, false},
      {"look of the state", cmd::kLookLunaBlue, idle, true, true},
      {"other look", cmd::kLookObsidianBlack, idle, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rule needs nothing but the id and the state, so no window is made for this test.
    const CommandState state = CommandStateOf(c.id, c.state);
    EXPECT_EQ(state.enabled, c.enabled);
    EXPECT_EQ(state.checked, c.checked);
  }
}

}  // namespace
}  // namespace qn
