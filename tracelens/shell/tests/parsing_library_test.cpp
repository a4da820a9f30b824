// Switching the parsing library: the ini keys written, and a failed load put back.
#include "tracelens/shell/parsing_library.h"

#include <gtest/gtest.h>

#include "platform/ini_file.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/shell/tests/shell_test_support.h"

namespace qn {
namespace {

// Runs SwitchParsingLibrary against a temporary ini file, with scripted prompt answers and a
// lambda in place of the real library load. The starting state is choice 1: DownType 1 and
// ReleaseVer3GPP 1. Each test compares the returned outcome, the keys left in the file and the
// errors shown, so a switch is judged by what it leaves behind as well as by its result.
class ParsingLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::qn::testing::WriteFile(dir_.Path() / "qnDownLoadCfg.ini",
                             "[DownInfo]\nDownType=1\nReleaseVer3GPP=1\n");
  }
  // Opens the file anew on each call and so sees what the switch has just written. An absent key
  // reads as "missing", which can't be mistaken for a real value.
  std::string Key(const char* key) const {
    return IniFile(SharedIniPath()).GetString("DownInfo", key, "missing");
  }
  ::qn::testing::TempDir dir_;
  ::qn::testing::ScopedEnv home_{"QN_HOME", dir_.Dir()};
  testing::ScriptedPrompt prompt_;
};

TEST_F(ParsingLibraryTest, ChoiceWritesDownTypeAndRelease) {
  struct Case {
    int chosen;
    const char* down_type;
    const char* release;
  };
  // ReleaseVer3GPP equals the choice, while DownType is 2 for choice 0 and 1 for the other two.
  // Starting at 1, the order 0, 2, 1 makes every step a real change.
  const Case cases[] = {{0, "2", "0"}, {2, "1", "2"}, {1, "1", "1"}};
  int current = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    prompt_.answers = {PromptAnswer::kOk};
    int reloads = 0;
    // The comma expression counts the call and then reports a successful load.
    EXPECT_EQ(SwitchParsingLibrary(current, c.chosen, prompt_, [&] { return ++reloads, true; }),
              LibrarySwitch::kSwitched);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(Key("DownType"), c.down_type);
    EXPECT_EQ(Key("ReleaseVer3GPP"), c.release);
    current = c.chosen;
  }
  EXPECT_TRUE(prompt_.errors.empty());
  EXPECT_EQ(prompt_.questions.front(), "Switch Parsing Library?");
}

TEST_F(ParsingLibraryTest, CancelWritesNothing) {
  prompt_.answers = {PromptAnswer::kCancel};
  bool loaded = false;
  // The lambda sets the flag and returns true, so even one load attempt after Cancel would show.
  EXPECT_EQ(SwitchParsingLibrary(1, 0, prompt_, [&] { return loaded = true; }),
            LibrarySwitch::kCancelled);
  EXPECT_FALSE(loaded);
  EXPECT_EQ(Key("DownType"), "1");
  EXPECT_EQ(Key("ReleaseVer3GPP"), "1");
}

TEST_F(ParsingLibraryTest, FailedLoadRestoresIniAndPreviousLibrary) {
  prompt_.answers = {PromptAnswer::kOk};
  std::vector<std::string> releases_loaded;  // the release the ini named at each load
  auto reload = [&] {
    releases_loaded.push_back(Key("ReleaseVer3GPP"));
    // The size is 1 at the first call, giving false, and 2 at the second, giving true.
    return releases_loaded.size() > 1;  // the new one fails, the old one loads
  };
  EXPECT_EQ(SwitchParsingLibrary(1, 0, prompt_, reload), LibrarySwitch::kRestored);
  // The keys are written before each load: the first attempt sees the new release 0, the second
  // sees 1 already put back.
  EXPECT_EQ(releases_loaded, (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(Key("DownType"), "1");
  EXPECT_EQ(Key("ReleaseVer3GPP"), "1");
  ASSERT_EQ(prompt_.errors.size(), 1u);
  EXPECT_NE(prompt_.errors[0].find("Release13"), std::string::npos);
  EXPECT_NE(prompt_.errors[0].find("Release14 stays in use"), std::string::npos);
}

// Both loads fail here, yet the outcome is still kRestored and the ini names release 1 again. The
// two failures are told in a single error, so callers can't distinguish this case by the result
// alone.
TEST_F(ParsingLibraryTest, PreviousLibraryThatFailsTooIsReported) {
  prompt_.answers = {PromptAnswer::kOk};
  EXPECT_EQ(SwitchParsingLibrary(1, 2, prompt_, [] { return false; }), LibrarySwitch::kRestored);
  ASSERT_EQ(prompt_.errors.size(), 1u);
  EXPECT_NE(prompt_.errors[0].find("could not be loaded again"), std::string::npos);
  EXPECT_EQ(Key("ReleaseVer3GPP"), "1");
}

}  // namespace
}  // namespace qn
