// The application layout file: version texts and status-bar panes into the settings.
#include "tracelens/ui/settings/app_layout_file.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/tests/test_support.h"
#include "tracelens/capture/config/app_config.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

class AppLayoutFileTest : public ::testing::Test {
 protected:
  // Overwrites the same AppConfig.xml on each call, so a looping test reads only its latest text.
  // settings_ is not reset here; tests that load repeatedly clear StatusBarPane themselves. The
  // result is LoadAppConfig's own code.
  int Load(const std::string& xml) {
    const fs::path path = temp_.Path() / "AppConfig.xml";
    testing::WriteFile(path, xml);
    return LoadAppConfig(&settings_, path);
  }
  // Keeps the order of Items, so one comparison checks the number of panes, their types and their
  // sequence.
  std::vector<int> Types() const {
    std::vector<int> types;
    for (const auto& item : settings_.StatusBarPane.Items) types.push_back(item.StatusBarType);
    return types;
  }

  // Declaration order matters: home_ takes its value from temp_, and settings_ is constructed once
  // QN_HOME is in place. Destruction runs the other way round, so the folder goes last.
  testing::TempDir temp_;
  testing::ScopedEnv home_{"QN_HOME", temp_.Dir()};
  CAppConfig settings_;
};

TEST_F(AppLayoutFileTest, ShippedFileNamesEveryPaneType) {
  // Stops here on failure, since the checks below would otherwise only describe default settings.
  ASSERT_EQ(LoadAppConfig(&settings_, QN_SHIPPED_APP_CONFIG), kAppConfigRead);
  EXPECT_FALSE(settings_.m_strToolVer.empty());
  EXPECT_FALSE(settings_.m_strSotfVer.empty());
  EXPECT_FALSE(settings_.m_strUEVer.empty());
  EXPECT_EQ(settings_.StatusBarPane.Valid, 1);
  // Types 3 to 7 do not occur in the shipped file. Adding or removing a pane there means changing
  // this list and the count of 8 below.
  EXPECT_EQ(Types(), (std::vector<int>{0, 1, 2, 8, 9, 10, 11, 12}));
  EXPECT_EQ(settings_.StatusBarPane.EnableCount, 8);
  for (const auto& item : settings_.StatusBarPane.Items) {
    EXPECT_EQ(item.StatusBarValid, 1);
    EXPECT_GT(item.StatusPaneWidth, 0);
  }
}

TEST_F(AppLayoutFileTest, ReadsEveryAttributeAfterADeclaration) {
  // The first item carries the full set of attributes and the second only its type, so one file
  // shows both the mapping of each attribute and what the absent ones become.
  ASSERT_EQ(Load("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<Cfg UEVer=\"B1\" SotfVer=\"S2\" ToolVer=\"T3\">"
                 "<StatusBarPane Valid=\"1\" EnableCount=\"2\">"
                 "<StatusBarPaneItem ClassName=\"Vector\">"
                 "<i StatusBarType=\"12\" StatusBarMsgId=\"33\" StatusBarValid=\"1\" "
                 "StatusBarSequence=\"5\" StatusPaneWidth=\"120\" StatusBarName=\"File\" "
                 "StatusBarToolTip=\"size\"/>"
                 "<i StatusBarType=\"8\"/>"
                 "</StatusBarPaneItem></StatusBarPane></Cfg>"),
            kAppConfigRead);
  EXPECT_EQ(settings_.m_strUEVer, "B1");
  EXPECT_EQ(settings_.m_strSotfVer, "S2");
  EXPECT_EQ(settings_.m_strToolVer, "T3");
  EXPECT_EQ(settings_.StatusBarPane.EnableCount, 2);
  ASSERT_EQ(settings_.StatusBarPane.Items.size(), 2u);
  const StatusBarPaneItem& first = settings_.StatusBarPane.Items[0];
  // The file says 12, so this also ties the enumerator to the number used in files.
  EXPECT_EQ(first.StatusBarType, kStatusBarStoreSize);
  EXPECT_EQ(first.StatusBarMsgId, 33);
  EXPECT_EQ(first.StatusBarSequence, 5);
  EXPECT_EQ(first.StatusPaneWidth, 120);
  EXPECT_EQ(first.StatusBarName, "File");
  EXPECT_EQ(first.StatusBarToolTip, "size");
  const StatusBarPaneItem& second = settings_.StatusBarPane.Items[1];
  EXPECT_EQ(second.StatusBarValid, 0) << "missing integer reads as 0";
  EXPECT_EQ(second.StatusBarName, "");
}

// Each case gives the content of a Cfg element and the pane settings expected after loading it.
TEST_F(AppLayoutFileTest, PaneElementRules) {
  struct Case {
    const char* name;
    const char* panes;
    int valid, enable_count;
    std::vector<int> types;
  };
  // In the first case the later pane replaces the earlier one completely: the types are 9 and 10,
  // without the 1 read before. In the second, Other has no ClassName, so the search ends before it
  // reaches the item list and the pane has no items, though its own attributes are still read.
  const Case cases[] = {
      {"last StatusBarPane wins",
       R"(<StatusBarPane Valid="1" EnableCount="3"><L ClassName="Vector"/>)"
       R"(<StatusBarPaneItem ClassName="Vector"><i StatusBarType="1"/></StatusBarPaneItem></StatusBarPane>)"
       R"(<StatusBarPane Valid="0" EnableCount="2"><StatusBarPaneItem ClassName="Vector">)"
       R"(<i StatusBarType="9"/><i StatusBarType="10"/></StatusBarPaneItem></StatusBarPane>)",
       0,
       2,
       {9, 10}},
      {"child without ClassName stops the items",
       R"(<StatusBarPane Valid="1" EnableCount="1"><Other/><StatusBarPaneItem ClassName="Vector">)"
       R"(<i StatusBarType="9"/></StatusBarPaneItem></StatusBarPane>)",
       1,
       1,
       {}},
      {"integers that are not numbers read as 0",
       R"(<StatusBarPane Valid="yes" EnableCount="1"><StatusBarPaneItem ClassName="Vector">)"
       R"(<i StatusBarType="x"/></StatusBarPaneItem></StatusBarPane>)",
       0,
       1,
       {0}},
      {"no StatusBarPane keeps the defaults", R"(<Other Valid="1"/>)", 0, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to Valid 0, EnableCount 1 and no items. The last case expects exactly these defaults
    // and would otherwise see the item left by the case before it.
    settings_.StatusBarPane = {};
    ASSERT_EQ(Load(std::string("<Cfg>") + c.panes + "</Cfg>"), kAppConfigRead);
    EXPECT_EQ(settings_.StatusBarPane.Valid, c.valid);
    EXPECT_EQ(settings_.StatusBarPane.EnableCount, c.enable_count);
    EXPECT_EQ(Types(), c.types);
  }
}

// Values that would make the status bar unbounded (a crash in its paint, a start-up that never
// ends) are held within bounds as they are read.
TEST_F(AppLayoutFileTest, UnboundedValuesAreHeldWithinBounds) {
  auto item = [](int width) {
    return "<i StatusBarType=\"0\" StatusBarValid=\"1\" StatusPaneWidth=\"" +
           std::to_string(width) + "\"/>";
  };
  struct Case {
    const char* name;
    int enable_count;
    std::vector<int> widths;
    int want_count;
    std::vector<int> want_widths;
  };
  const std::vector<int> many(2000, 50);
  // Widths: 100000 drops to the maximum, -5 rises to 1, and 0 stays 0. Counts: 100000000 with two
  // items becomes 2, while 5 with no items becomes 1, because the lower bound is one and not zero.
  // With 2000 items, both the list and the count are cut to kMaxStatusPanes.
  const Case cases[] = {
      {"huge width", 1, {99999999}, 1, {kMaxStatusPaneWidth}},
      {"wide and negative widths", 3, {100000, -5, 0}, 3, {kMaxStatusPaneWidth, 1, 0}},
      {"widths within bounds stay", 2, {1, kMaxStatusPaneWidth}, 2, {1, kMaxStatusPaneWidth}},
      {"count beyond the items present", 100000000, {120, 80}, 2, {120, 80}},
      {"count without items", 5, {}, 1, {}},
      {"too many items", 2000, many, kMaxStatusPanes, std::vector<int>(kMaxStatusPanes, 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string items;
    for (const int width : c.widths) items += item(width);
    settings_.StatusBarPane = {};
    ASSERT_EQ(Load("<Cfg><StatusBarPane Valid=\"1\" EnableCount=\"" +
                   std::to_string(c.enable_count) + "\"><StatusBarPaneItem ClassName=\"Vector\">" +
                   items + "</StatusBarPaneItem></StatusBarPane></Cfg>"),
              kAppConfigRead);
    EXPECT_EQ(settings_.StatusBarPane.EnableCount, c.want_count);
    std::vector<int> widths;
    for (const auto& read : settings_.StatusBarPane.Items) widths.push_back(read.StatusPaneWidth);
    EXPECT_EQ(widths, c.want_widths);
  }
}

TEST_F(AppLayoutFileTest, UnreadableFileKeepsTheDefaults) {
  EXPECT_EQ(LoadAppConfig(&settings_, temp_.Path() / "missing.xml"), kAppConfigNotLoaded);
  // The text is cut off before its closing tags. ToolVer and Valid come before the damage, yet
  // ToolVer must not reach the settings: a file that fails to parse contributes nothing.
  EXPECT_EQ(Load("<Cfg ToolVer=\"T\"><StatusBarPane Valid=\"1\">"), kAppConfigNotLoaded);
  EXPECT_EQ(settings_.m_strToolVer, "");
  EXPECT_EQ(settings_.StatusBarPane.EnableCount, 1);
  EXPECT_TRUE(settings_.StatusBarPane.Items.empty());
}

TEST_F(AppLayoutFileTest, FuzzedFilesNeverCrash) {
  const std::string base = testing::ReadFile(QN_SHIPPED_APP_CONFIG);
  ASSERT_FALSE(base.empty());
  // The fixed seed gives the same damaged files on each run, so a failing round can be repeated.
  std::mt19937 random(7);
  int read = 0;
  for (int round = 0; round < 2000; ++round) {
    std::string text = base;
    // The number of edits, 1 to 6, is drawn once per round in the loop's initialiser.
    for (int e = 0, edits = 1 + static_cast<int>(random() % 6); e < edits; ++e) {
      const size_t at = random() % text.size();
      if (random() % 2) {
        text[at] = static_cast<char>(random());
      } else {
        text.erase(at, 1 + random() % 16);
        // The next edit takes a remainder by text.size(), which must not be zero.
        if (text.empty()) text = "<";
      }
    }
    // Clears the previous round's items, so the size check below judges this round alone.
    settings_.StatusBarPane = {};
    const int result = Load(text);
    ASSERT_TRUE(result == kAppConfigRead || result == kAppConfigNotLoaded);
    if (result == kAppConfigRead) ++read;
    // Eight is the shipped file's own pane count. The edits overwrite or delete characters but
    // insert none, so the limit here is tighter than kMaxStatusPanes.
    ASSERT_LE(settings_.StatusBarPane.Items.size(), 8u);
  }
  EXPECT_GT(read, 0) << "some damaged files still parse, so the readers ran on them";
}

}  // namespace
}  // namespace qn
