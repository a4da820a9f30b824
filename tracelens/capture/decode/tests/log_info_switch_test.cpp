/*
 * Checks how the log format file is switched to the version a modem reports. SwitchLogInfoVersion
 * looks for a folder of that name under the program folder, copies its loginfo.info over the
 * active one, reloads the dictionary and reports whether the loaded version matches. The tests
 * read both the result flags and the files on disk, since the shipped file must stay as it was.
 * DictFormatFileLoader is covered too, as the temporary way to load formats.
 */
#include "tracelens/capture/decode/log_info_switch.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/test_support.h"
#include "tracelens/capture/decode/dict_format_loader.h"

namespace qn {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The version text becomes a folder name, so the table tries the length limit from both sides and
// the characters that would change the path. The NUL case passes its length of 5 explicitly, as
// the string would otherwise end after "v1".
TEST(VersionFolderName, AcceptsOnlyOneSafePathComponent) {
  const struct {
    const char* name;
    std::string version;
    bool safe;
  } cases[] = {
      {"release text", "QN7300_V1.2-B03+r1", true},
      {"longest name", std::string(kMaxVersionFolderName, 'a'), true},
      {"too long", std::string(kMaxVersionFolderName + 1, 'a'), false},
      {"empty", "", false},
      {"dot", ".", false},
      {"parent", "..", false},
      {"hidden name", ".v1", false},
      {"parent path", "../evil", false},
      {"absolute path", "/etc", false},
      {"two components", "v1/v2", false},
      {"backslash", "v1\\..\\x", false},
      {"blank", "v 1", false},
      {"embedded NUL", std::string("v1\0/x", 5), false},
      {"byte above ASCII", "v\xC3\xA9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSafeVersionFolderName(c.version), c.safe);
  }
}

class LogInfoSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = folder_.Path() / "prog";
    WriteFile(program_ / "loginfo.info", "softVer:V1\n$I:1,S:old %d\n");
    sources_.program_dir = program_;
    sources_.active_log_info = folder_.Path() / "data" / "loginfo.info";
    // Nothing has been written at the active path yet, so V1 can only come from the shipped file
    // in the program folder.
    dict_.Init(sources_);
    ASSERT_EQ(dict_.LogInfoVersion(), "V1");
  }

  TempDir folder_;
  std::filesystem::path program_;
  DecodeDictSources sources_;
  CEnumXmlParser parser_;
  // Takes parser_ by reference and therefore has to be declared after it.
  CDecodeDict dict_{parser_};
};

TEST_F(LogInfoSwitchTest, SameVersionIsConfirmedWithoutCopy) {
  const LogInfoSwitchResult result = SwitchLogInfoVersion(dict_, program_, "V1");
  EXPECT_TRUE(result.confirmed);
  EXPECT_FALSE(result.copied);
}

TEST_F(LogInfoSwitchTest, CopiesTheVersionsFormatFileAndReloads) {
  WriteFile(program_ / "V2" / "loginfo.info", "softVer:V2\n$I:1,S:new %d\n");
  const LogInfoSwitchResult result = SwitchLogInfoVersion(dict_, program_, "V2");
  EXPECT_TRUE(result.confirmed);
  EXPECT_TRUE(result.copied);
  EXPECT_EQ(dict_.GetFormat(1), "new %d");
  // The version's file is the active one in the data folder; the shipped file stays.
  EXPECT_EQ(ReadFile(folder_.Path() / "data" / "loginfo.info"), "softVer:V2\n$I:1,S:new %d\n");
  EXPECT_EQ(ReadFile(program_ / "loginfo.info"), "softVer:V1\n$I:1,S:old %d\n");
  // A second dictionary with the same sources stands for the next program start: it finds V2
  // although the shipped file still says V1, so the active file goes first.
  CDecodeDict next_run(parser_);
  next_run.Init(sources_);
  EXPECT_EQ(next_run.LogInfoVersion(), "V2");
}

// A rebuild's chosen format file is loaded for the rebuild only: Restore brings back the
// formats in force, and no file changes.
TEST_F(LogInfoSwitchTest, ChosenFormatFileIsLoadedUntilRestored) {
  WriteFile(folder_.Path() / "chosen.info", "softVer:C\n$I:1,S:chosen %d\n");
  DictFormatFileLoader loader(dict_);
  ASSERT_TRUE(loader.Load((folder_.Path() / "chosen.info").string()));
  EXPECT_EQ(dict_.GetFormat(1), "chosen %d");
  loader.Restore();
  EXPECT_EQ(dict_.GetFormat(1), "old %d");
  EXPECT_EQ(dict_.LogInfoVersion(), "V1");
  // Neither a missing file nor an empty path disturbs the formats that Restore brought back.
  EXPECT_FALSE(loader.Load((folder_.Path() / "missing.info").string()));
  EXPECT_FALSE(loader.Load(""));
  EXPECT_EQ(dict_.GetFormat(1), "old %d");
  EXPECT_EQ(ReadFile(program_ / "loginfo.info"), "softVer:V1\n$I:1,S:old %d\n");
}

TEST_F(LogInfoSwitchTest, MissingVersionFolderKeepsFormatsUnconfirmed) {
  const LogInfoSwitchResult result = SwitchLogInfoVersion(dict_, program_, "V3");
  EXPECT_FALSE(result.confirmed);
  EXPECT_FALSE(result.copied);
  // An absent folder is not a refusal; that flag is kept for names the check turns down.
  EXPECT_FALSE(result.refused);
  EXPECT_EQ(dict_.GetFormat(1), "old %d");
}

TEST_F(LogInfoSwitchTest, FolderNamedWrongVersionLeavesFormatsUnconfirmed) {
  // The folder is called V4 but the file inside declares V5. The copy takes place, and
  // confirmation fails because the version read back is not the one asked for.
  WriteFile(program_ / "V4" / "loginfo.info", "softVer:V5\n$I:1,S:v5 %d\n");
  const LogInfoSwitchResult result = SwitchLogInfoVersion(dict_, program_, "V4");
  EXPECT_TRUE(result.copied);
  EXPECT_FALSE(result.confirmed);
}

// A format file outside the program folder whose version text is the path to it: the
// switch must not load it.
TEST_F(LogInfoSwitchTest, VersionTextNeverReachesOutsideTheProgramFolder) {
  // Seen from the program folder, "../evil" leads to exactly this file, and its softVer matches
  // the request. Only the check of the name can stop the switch here.
  WriteFile(folder_.Path() / "evil" / "loginfo.info", "softVer:../evil\n$I:1,S:evil\n");
  const LogInfoSwitchResult result = SwitchLogInfoVersion(dict_, program_, "../evil");
  EXPECT_TRUE(result.refused);
  EXPECT_FALSE(result.confirmed);
  EXPECT_FALSE(result.copied);
  EXPECT_EQ(dict_.GetFormat(1), "old %d");
  EXPECT_EQ(ReadFile(program_ / "loginfo.info"), "softVer:V1\n$I:1,S:old %d\n");
}

}  // namespace
}  // namespace qn
