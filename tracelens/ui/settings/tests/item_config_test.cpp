// The item configuration file: its XML form, reading files written elsewhere, and the rules
// by which a loaded file changes the settings and the main list's bookmarks.
#include "tracelens/ui/settings/item_config.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/tests/test_support.h"
#include "tracelens/ui/settings/item_config_file.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

// Settings come from the ini files of a private program folder.
class ItemConfigTest : public ::testing::Test {
 protected:
  // Reuses one file name, so a later call replaces the earlier text, and returns the path for
  // passing straight to the reader.
  fs::path Write(const std::string& xml) {
    const fs::path path = temp_.Path() / "ItemConfig.xml";
    testing::WriteFile(path, xml);
    return path;
  }
  // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After a
  // failed read the test therefore goes on with whatever cfg holds.
  ItemCfg Read(const std::string& xml, ItemCfgLoaded& loaded) {
    ItemCfg cfg;
    EXPECT_EQ(ReadItemConfigFile(Write(xml), cfg, loaded), kItemConfigRead);
    return cfg;
  }

  // temp_ must come before home_, which is built from its path, and is destroyed after it.
  testing::TempDir temp_;
  testing::ScopedEnv home_{"QN_HOME", temp_.Dir()};
};

// One bookmark on row 1520, widths 60 and 120, trace id 4097 in pure red.
constexpr char kExampleFile[] =
    "<ItemCfg PlayFile=\"qnl20240305100000.qnl\">\n"
    "  <BookmarkInfos ClassName=\"Vector\" Name=\"BookmarkInfos\">\n"
    "    <Bookmark IndexId=\"1520\" Caption=\"attach &lt;2> &amp; &quot;done&quot;&#10;line 2\" "
    "/>\n"
    "  </BookmarkInfos>\n"
    "  <ColWidthInfos ClassName=\"Vector\" Name=\"ColWidthInfos\">\n"
    "    <ColWidth IndexId=\"0\" Width=\"60\" />\n"
    "    <ColWidth IndexId=\"1\" Width=\"120\" />\n"
    "  </ColWidthInfos>\n"
    "  <ColorInfos ClassName=\"Vector\" Name=\"ColorInfos\">\n"
    "    <ColorInfo IndexId=\"4097\" Colors=\"255\" />\n"
    "  </ColorInfos>\n"
    "</ItemCfg>\n";

// Compares the saved bytes with kExampleFile before reading them back, so a matching mistake in
// writer and reader would still show. The caption holds the characters that need care in an
// attribute: the line break must be written as &#10;, since an XML parser turns a raw one into a
// blank.
TEST_F(ItemConfigTest, SavedFileHasTheListLayoutAndReadsBack) {
  ItemCfg cfg;
  cfg.PlayFile = "qnl20240305100000.qnl";
  cfg.BookmarkInfos = {{1520, "attach <2> & \"done\"\nline 2"}};
  cfg.ColWidthInfos = {{0, 60}, {1, 120}};
  cfg.ColorInfos = {{4097, 255}};
  const fs::path path = temp_.Path() / "saved.xml";
  // The writer's result is true on failure, so success is checked with ASSERT_FALSE, unlike the
  // reader's named codes.
  ASSERT_FALSE(WriteItemConfigFile(path, cfg));
  EXPECT_EQ(testing::ReadFile(path), kExampleFile);

  ItemCfgLoaded loaded;
  ItemCfg back;
  ASSERT_EQ(ReadItemConfigFile(path, back, loaded), kItemConfigRead);
  EXPECT_TRUE(loaded.bookmarks && loaded.widths && loaded.colours);
  EXPECT_EQ(back.PlayFile, cfg.PlayFile);
  ASSERT_EQ(back.BookmarkInfos.size(), 1u);
  EXPECT_EQ(back.BookmarkInfos[0].IndexId, 1520);
  EXPECT_EQ(back.BookmarkInfos[0].Caption, cfg.BookmarkInfos[0].Caption);
  ASSERT_EQ(back.ColWidthInfos.size(), 2u);
  EXPECT_EQ(back.ColWidthInfos[1].Width, 120);
  ASSERT_EQ(back.ColorInfos.size(), 1u);
  EXPECT_EQ(back.ColorInfos[0].Colors, 255);
}

// Empty lists are still written as elements. That matters on loading, where a list that is present
// but empty clears the settings it stands for, while an absent one leaves them alone.
TEST_F(ItemConfigTest, EmptyRecordKeepsTheThreeListElements) {
  const fs::path path = temp_.Path() / "empty.xml";
  ASSERT_FALSE(WriteItemConfigFile(path, ItemCfg{}));
  EXPECT_EQ(testing::ReadFile(path),
            "<ItemCfg PlayFile=\"\">\n"
            "  <BookmarkInfos ClassName=\"Vector\" Name=\"BookmarkInfos\" />\n"
            "  <ColWidthInfos ClassName=\"Vector\" Name=\"ColWidthInfos\" />\n"
            "  <ColorInfos ClassName=\"Vector\" Name=\"ColorInfos\" />\n"
            "</ItemCfg>\n");
}

// The flags in each case say which lists must be reported as present, whatever their order in the
// file.
TEST_F(ItemConfigTest, FilesWrittenElsewhereRead) {
  struct Case {
    const char* name;
    std::string xml;
    bool bookmarks, widths, colours;
    int colour_entries;
  };
  // 16711680 is 0xFF0000. Blue sits in the high byte and red in the low one, so pure red is 255.
  const std::string colours =
      R"(<ColorInfos ClassName="Vector" Name="ColorInfos"><ColorInfo IndexId="1" Colors="16711680"/></ColorInfos>)";
  // This list and the next omit the Name attribute, and this entry also lacks IndexId; neither
  // stops the list from being found.
  const std::string widths = R"(<ColWidthInfos ClassName="Vector"><w Width="5"/></ColWidthInfos>)";
  const std::string marks = R"(<BookmarkInfos ClassName="Vector"><b IndexId="2"/></BookmarkInfos>)";
  // A comment between lists does no harm, but an element without ClassName ends the search: with
  // Note first, neither of the lists behind it is found. ClassName is compared with its case, so
  // "VECTOR" does not mark a list.
  const Case cases[] = {
      {"XML declaration first",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ItemCfg>" + colours + "</ItemCfg>", false,
       false, true, 1},
      {"lists in another order", "<ItemCfg>" + colours + widths + marks + "</ItemCfg>", true, true,
       true, 1},
      {"comment between lists", "<ItemCfg>" + marks + "<!-- x -->" + colours + "</ItemCfg>", true,
       false, true, 1},
      {"child without ClassName first", "<ItemCfg><Note/>" + marks + colours + "</ItemCfg>", false,
       false, false, 0},
      {"ClassName in other case",
       R"(<ItemCfg><ColorInfos ClassName="VECTOR"><c IndexId="1" Colors="2"/></ColorInfos></ItemCfg>)",
       false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ItemCfgLoaded loaded;
    const ItemCfg cfg = Read(c.xml, loaded);
    EXPECT_EQ(loaded.bookmarks, c.bookmarks);
    EXPECT_EQ(loaded.widths, c.widths);
    EXPECT_EQ(loaded.colours, c.colours);
    ASSERT_EQ(static_cast<int>(cfg.ColorInfos.size()), c.colour_entries);
    // Guards the index below, as some cases expect no colours. The cases that do expect one share
    // the same entry.
    if (c.colour_entries) {
      EXPECT_EQ(cfg.ColorInfos[0].Colors, 0xFF0000) << "pure blue";
    }
  }
}

// Separates malformed from missing numbers. "wide" and "2x" each drop their whole entry and are
// counted, giving 2 skipped; the last entry has no IndexId at all, which reads as 0, and is kept.
TEST_F(ItemConfigTest, EntryWithANonNumberIsSkipped) {
  ItemCfgLoaded loaded;
  const ItemCfg cfg =
      Read(R"(<ItemCfg><ColWidthInfos ClassName="Vector" Name="ColWidthInfos">)"
           R"(<ColWidth IndexId="0" Width="60"/><ColWidth IndexId="1" Width="wide"/>)"
           R"(<ColWidth IndexId="2x" Width="80"/><ColWidth Width="90"/></ColWidthInfos></ItemCfg>)",
           loaded);
  EXPECT_EQ(loaded.skipped_entries, 2);
  ASSERT_EQ(cfg.ColWidthInfos.size(), 2u);
  EXPECT_EQ(cfg.ColWidthInfos[0].Width, 60);
  EXPECT_EQ(cfg.ColWidthInfos[1].IndexId, 0) << "a missing IndexId reads as 0";
  EXPECT_EQ(cfg.ColWidthInfos[1].Width, 90);
}

TEST_F(ItemConfigTest, UnreadableFileIsNotLoaded) {
  ItemCfg cfg;
  ItemCfgLoaded loaded;
  EXPECT_EQ(ReadItemConfigFile(temp_.Path() / "missing.xml", cfg, loaded), kItemConfigNotLoaded);
  EXPECT_EQ(ReadItemConfigFile(Write("<ItemCfg><BookmarkInfos"), cfg, loaded),
            kItemConfigNotLoaded);
  // The parent folder does not exist, so the write has to report an error.
  EXPECT_TRUE(WriteItemConfigFile(temp_.Path() / "missing" / "ItemConfig.xml", cfg));
}

// A loaded record changes the settings and the bookmarks by the apply rules.
class ApplyItemCfgTest : public ItemConfigTest {
 protected:
  // Seeds values that the test files do not use, so a test can tell settings that were left alone
  // from settings that were replaced.
  void SetUp() override {
    settings_.m_traceColours = {{7, 70}};
    settings_.m_colWidths = std::vector<int>(kColumnCount, 100);
    bookmarks_ = {{9, "old"}};
  }
  // Builds one width per column, 10 for the first, 11 for the second and so on, so that a changed
  // order shows in the result.
  static ItemCfg TenWidths() {
    ItemCfg cfg;
    for (int i = 0; i < kColumnCount; ++i) cfg.ColWidthInfos.push_back({i, 10 + i});
    return cfg;
  }

  CAppConfig settings_;
  BookmarkMap bookmarks_;
};

// Bookmarks belong to one store file, so they are applied only if PlayFile equals the name of the
// open store exactly and there is a map to receive them.
TEST_F(ApplyItemCfgTest, BookmarksOnlyForTheOpenStore) {
  ItemCfg cfg;
  cfg.PlayFile = "a.qnl";
  cfg.BookmarkInfos = {{5, "first"}, {3, "three"}, {5, "second"}};
  // Marks the three lists as present with no skipped entries, so a refusal below can only come
  // from the name or the null map.
  const ItemCfgLoaded all{true, true, true, 0};

  BookmarkMap other = bookmarks_;
  EXPECT_FALSE(ApplyItemCfg(cfg, all, "b.qnl", settings_, &other).bookmarks);
  EXPECT_EQ(other, bookmarks_);
  EXPECT_FALSE(ApplyItemCfg(cfg, all, "A.qnl", settings_, &other).bookmarks) << "case-sensitive";
  EXPECT_FALSE(ApplyItemCfg(cfg, all, "a.qnl", settings_, nullptr).bookmarks);

  EXPECT_TRUE(ApplyItemCfg(cfg, all, "a.qnl", settings_, &bookmarks_).bookmarks);
  // Key 5 occurs twice and keeps "first". The seeded bookmark 9 is gone: a load replaces the map
  // and does not merge into it.
  EXPECT_EQ(bookmarks_, (BookmarkMap{{3, "three"}, {5, "first"}}));
}

TEST_F(ApplyItemCfgTest, ColoursReplacedFirstKeyWins) {
  ItemCfg cfg;
  cfg.ColorInfos = {{4097, 255}, {12, 1}, {4097, 16711680}};
  // The empty store name and null map rule out bookmarks, yet colours still apply, because they do
  // not depend on the open store.
  const ItemCfgApplied applied = ApplyItemCfg(cfg, {true, true, true, 0}, "", settings_, nullptr);
  EXPECT_TRUE(applied.colours);
  // The seeded entry for 7 is gone, and 4097 keeps 255 although 16711680 follows for the same key.
  EXPECT_EQ(settings_.m_traceColours, (std::map<int, int>{{12, 1}, {4097, 255}}));
}

// Widths are taken as a complete set or not at all. With one entry short, the nine present are
// refused too and the columns keep their 100.
TEST_F(ApplyItemCfgTest, WidthsOnlyWhenOnePerColumn) {
  ItemCfg cfg = TenWidths();
  cfg.ColWidthInfos.pop_back();
  EXPECT_FALSE(ApplyItemCfg(cfg, {true, true, true, 0}, "", settings_, nullptr).widths);
  EXPECT_EQ(settings_.m_colWidths, std::vector<int>(kColumnCount, 100));

  cfg = TenWidths();
  std::swap(cfg.ColWidthInfos[0], cfg.ColWidthInfos[1]);  // file order counts, not IndexId
  EXPECT_TRUE(ApplyItemCfg(cfg, {true, true, true, 0}, "", settings_, nullptr).widths);
  // After the swap the file starts with widths 11 and 10, and they land in columns 0 and 1 in that
  // order, although their IndexId values are 1 and 0.
  EXPECT_EQ(settings_.m_colWidths, (std::vector<int>{11, 10, 12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST_F(ApplyItemCfgTest, MissingListsLeaveSettingsAlone) {
  ItemCfgLoaded loaded;
  // Note has no ClassName, so no list is found. PlayFile still matches the store name below, which
  // shows that a matching name alone does not clear the bookmarks.
  const ItemCfg cfg = Read(R"(<ItemCfg PlayFile="a.qnl"><Note/></ItemCfg>)", loaded);
  const ItemCfgApplied applied = ApplyItemCfg(cfg, loaded, "a.qnl", settings_, &bookmarks_);
  EXPECT_FALSE(applied.bookmarks || applied.colours || applied.widths);
  EXPECT_EQ(settings_.m_traceColours, (std::map<int, int>{{7, 70}}));
  EXPECT_EQ(settings_.m_colWidths.size(), static_cast<size_t>(kColumnCount));
  EXPECT_EQ(bookmarks_, (BookmarkMap{{9, "old"}}));

  // A list that is present but empty is the file's own content: it empties the colours.
  const ItemCfg empty =
      Read(R"(<ItemCfg><ColorInfos ClassName="Vector" Name="ColorInfos"/></ItemCfg>)", loaded);
  EXPECT_TRUE(ApplyItemCfg(empty, loaded, "", settings_, nullptr).colours);
  EXPECT_TRUE(settings_.m_traceColours.empty());
}

// Covers the direction from settings to file: bookmarks from several maps are merged and ordered
// by key.
TEST_F(ApplyItemCfgTest, SaveTakesSettingsAndMergedBookmarks) {
  settings_.m_traceColours = {{30, 3}, {10, 1}};
  const BookmarkMap first = {{8, "eight"}, {2, "two"}};
  const BookmarkMap second = {{8, "other"}, {5, "five"}};
  const ItemCfg cfg =
      MakeItemCfg(settings_, {&first, nullptr, &second}, "/home/u/QnTracelens/cap\\qnl1.qnl");
  EXPECT_EQ(cfg.PlayFile, "qnl1.qnl");
  ASSERT_EQ(cfg.BookmarkInfos.size(), 3u);
  EXPECT_EQ(cfg.BookmarkInfos[0].IndexId, 2);
  // The merged keys are 2, 5 and 8, so index 2 is key 8.
  EXPECT_EQ(cfg.BookmarkInfos[2].Caption, "eight");
  ASSERT_EQ(cfg.ColorInfos.size(), 2u);
  EXPECT_EQ(cfg.ColorInfos[0].IndexId, 10);
  ASSERT_EQ(cfg.ColWidthInfos.size(), static_cast<size_t>(kColumnCount));
  EXPECT_EQ(cfg.ColWidthInfos[9].IndexId, 9);
  EXPECT_EQ(MakeItemCfg(settings_, {}, "plain.qnl").PlayFile, "plain.qnl");
}

// Bookmarks on 64-bit keys go to the file and come back to the list as they were.
TEST_F(ApplyItemCfgTest, BookmarksOnSixtyFourBitKeysRoundTrip) {
  // 2147483648 is one more than a signed 32-bit integer can hold, and the second key is the
  // largest signed 64-bit value. Narrowing anywhere on the way to the file or back would change
  // them.
  const BookmarkMap marks = {{2147483648, "past 31 bits"}, {9223372036854775807, "last key"}};
  const fs::path path = temp_.Path() / "wide.xml";
  ASSERT_FALSE(WriteItemConfigFile(path, MakeItemCfg(settings_, {&marks}, "wide.qnl")));
  EXPECT_NE(testing::ReadFile(path).find(
                R"(<Bookmark IndexId="9223372036854775807" Caption="last key" />)"),
            std::string::npos);
  ItemCfg back;
  ItemCfgLoaded loaded;
  ASSERT_EQ(ReadItemConfigFile(path, back, loaded), kItemConfigRead);
  // Keys this large must be parsed as numbers; rejecting them would count them as skipped.
  EXPECT_EQ(loaded.skipped_entries, 0);
  EXPECT_TRUE(ApplyItemCfg(back, loaded, "wide.qnl", settings_, &bookmarks_).bookmarks);
  EXPECT_EQ(bookmarks_, marks);
}

// Damaged files never crash the load and never leave the column layout with a wrong count.
TEST_F(ApplyItemCfgTest, FuzzedFilesKeepTheColumnCount) {
  const std::string base = kExampleFile;
  std::mt19937 random(12);
  // settings_ and bookmarks_ carry over from round to round, so the column count must survive a
  // long series of loads and not just one.
  for (int round = 0; round < 3000; ++round) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(random() % 6);
    for (int e = 0; e < edits; ++e) {
      const size_t at = random() % text.size();
      switch (random() % 3) {
        case 0:
          text[at] = static_cast<char>(random());
          break;
        case 1:
          text.erase(at, 1 + random() % 8);
          break;
        default:
          // Inserts a character that has meaning in markup or numbers, which damages the structure
          // more often than a random byte would.
          text.insert(at, 1, "<>\"=/0-9&"[random() % 9]);
          break;
      }
      // Keeps the remainder by text.size() in the next edit from dividing by zero.
      if (text.empty()) text.push_back('<');
    }
    ItemCfg cfg;
    ItemCfgLoaded loaded;
    if (ReadItemConfigFile(Write(text), cfg, loaded) != kItemConfigRead) continue;
    // Uses the store name from the example file, so bookmarks are applied too unless the damage
    // hit PlayFile.
    ApplyItemCfg(cfg, loaded, "qnl20240305100000.qnl", settings_, &bookmarks_);
    ASSERT_EQ(settings_.m_colWidths.size(), static_cast<size_t>(kColumnCount)) << text;
  }
}

}  // namespace
}  // namespace qn
