// MergeConfig.ini: the eleven keys, and the remembered decode code never in clear text.
#include "imgfuse/merge_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "imgfuse/user_data_protection.h"
#include "platform/ini_file.h"
#include "platform/tests/test_support.h"

namespace qn {
namespace {

using ::qn::testing::ReadFile;
using ::qn::testing::WriteFile;

// Checks that the settings survive a save and a load through the ini file and that the decode code
// reaches the disk only in sealed form. Tests write the file directly or through SaveMergeConfig,
// then compare what LoadMergeConfig returns with the raw text on disk. Each test has its own
// directory and points XDG_CONFIG_HOME below it, so the user key belongs to that test; the
// directory has to be declared first because the variable is built from it. The seal tests then
// damage stored values and expect an empty code or no value.
class MergeConfigTest : public ::testing::Test {
 protected:
  // Reads the stored text without LoadMergeConfig, so a test sees the seal and not the opened
  // code. The fallback "missing" tells an absent key from one stored empty.
  std::string Stored(const char* key) const {
    return IniFile(dir_.Path() / kMergeConfigFile).GetString(kMergeInfoSection, key, "missing");
  }

  ::qn::testing::TempDir dir_;
  ::qn::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", dir_.Dir() + "config"};
};

TEST_F(MergeConfigTest, MissingFileGivesTheDefaults) {
  const MergeConfig config = LoadMergeConfig(dir_.Dir());
  EXPECT_EQ(config.DownPort, 0);
  EXPECT_EQ(config.Remember, 1);
  EXPECT_EQ(config.DownFile, "");
  EXPECT_EQ(config.DiffFile, "");
  EXPECT_EQ(config.Decode, "");
}

TEST_F(MergeConfigTest, SavesAndLoadsElevenKeysWithTheCodeSealed) {
  // Each text gets a value of its own, so two keys mixed up in saving or loading would show in the
  // comparison below.
  MergeConfig config;
  config.DownPort = 7;
  config.DownFile = "/fw/down.bin";
  config.MergeFolder = "/fw/merge";
  config.MergeFile = "/fw/merge.bin";
  config.SplitFolder = "/fw/split";
  config.SplitFile = "/fw/split.bin";
  config.OldImage = "/fw/old.bin";
  config.NewImage = "/fw/new.bin";
  config.DiffFile = "/fw/a.qnDelta";
  config.Decode = "5f4dcc3b5aa765d61d8327deb882cf99";
  config.Remember = 1;
  ASSERT_TRUE(SaveMergeConfig(dir_.Dir(), config));

  const std::string text = ReadFile(dir_.Path() / kMergeConfigFile);
  // The whole file is searched, not just the Decode key, so a clear copy under another key would
  // fail too.
  EXPECT_EQ(text.find("5f4dcc3b5aa765d61d8327deb882cf99"), std::string::npos) << text;
  EXPECT_EQ(Stored("DownPort"), "7");
  EXPECT_EQ(Stored("SplitFile"), "/fw/split.bin");
  EXPECT_EQ(Stored("Remember"), "1");
  EXPECT_TRUE(Stored("Decode").starts_with("qnprot1:")) << Stored("Decode");

  const MergeConfig back = LoadMergeConfig(dir_.Dir());
  EXPECT_EQ(back.DownPort, 7);
  EXPECT_EQ(back.DownFile, "/fw/down.bin");
  EXPECT_EQ(back.MergeFolder, "/fw/merge");
  EXPECT_EQ(back.MergeFile, "/fw/merge.bin");
  EXPECT_EQ(back.SplitFolder, "/fw/split");
  EXPECT_EQ(back.SplitFile, "/fw/split.bin");
  EXPECT_EQ(back.OldImage, "/fw/old.bin");
  EXPECT_EQ(back.NewImage, "/fw/new.bin");
  EXPECT_EQ(back.DiffFile, "/fw/a.qnDelta");
  EXPECT_EQ(back.Decode, "5f4dcc3b5aa765d61d8327deb882cf99");
  EXPECT_EQ(back.Remember, 1);

  struct stat key {};
  ASSERT_EQ(::stat(UserKeyPath().c_str(), &key), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(key.st_mode & 0777, 0600u);
}

TEST_F(MergeConfigTest, PlainCodeOfAnOlderFileIsReadAndSealedAtTheNextSave) {
  // A value without the seal prefix is taken as plain text. The lines end in CR LF, and the
  // carriage return must not become part of the code.
  WriteFile(dir_.Path() / kMergeConfigFile, "[MergeInfo]\r\nDecode=abc123\r\nRemember=1\r\n");
  MergeConfig config = LoadMergeConfig(dir_.Dir());
  EXPECT_EQ(config.Decode, "abc123");
  ASSERT_TRUE(SaveMergeConfig(dir_.Dir(), config));
  EXPECT_EQ(ReadFile(dir_.Path() / kMergeConfigFile).find("abc123"), std::string::npos);
  EXPECT_EQ(LoadMergeConfig(dir_.Dir()).Decode, "abc123");
}

TEST_F(MergeConfigTest, NumberThatIsNoWholeNumberIsNamedAndKeptInTheFile) {
  WriteFile(dir_.Path() / kMergeConfigFile, "[MergeInfo]\nDownPort=12abc\nRemember=1\n");
  MergeConfig config = LoadMergeConfig(dir_.Dir());
  // "12abc" is refused as a whole and not read as 12; the field falls back to 0 and the refusal
  // names key, value, section and file.
  EXPECT_EQ(config.DownPort, 0);
  EXPECT_EQ(config.refusals,
            std::vector<std::string>{"DownPort=12abc in [MergeInfo] of " +
                                     (dir_.Path() / kMergeConfigFile).string() +
                                     " is not a whole number"});
  config.Remember = 0;
  // Saving must not replace the refused text with the fallback 0, while the changed Remember is
  // written as usual.
  ASSERT_TRUE(SaveMergeConfig(dir_.Dir(), config));
  EXPECT_EQ(Stored("DownPort"), "12abc");  // what the user wrote stays for the user to mend
  EXPECT_EQ(Stored("Remember"), "0");
}

TEST_F(MergeConfigTest, RememberZeroWritesTheCodeEmpty) {
  WriteFile(dir_.Path() / kMergeConfigFile, "[MergeInfo]\nDecode=abc123\nRemember=0\n");
  MergeConfig config = LoadMergeConfig(dir_.Dir());
  EXPECT_EQ(config.Remember, 0);
  ASSERT_TRUE(SaveMergeConfig(dir_.Dir(), config));
  // Empty and not "missing": the key stays in the file, but the plain code that stood there is
  // gone.
  EXPECT_EQ(Stored("Decode"), "");
}

TEST_F(MergeConfigTest, SealThatDoesNotOpenReadsEmpty) {
  MergeConfig config;
  config.Decode = "secret-code";
  ASSERT_TRUE(SaveMergeConfig(dir_.Dir(), config));
  const std::string sealed = Stored("Decode");
  // Shows that the intact seal opens, so the empty results below come from the damage and not from
  // a failed save.
  ASSERT_EQ(LoadMergeConfig(dir_.Dir()).Decode, "secret-code");

  std::string damaged = sealed;
  // Choosing between A and B guarantees a different character. The third from the end is never
  // padding, since base64 text ends in at most two '=' signs.
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string stored;
  };
  const Case cases[] = {{"a changed byte", damaged},
                        {"cut short", sealed.substr(0, kProtectedPrefix.size() + 8)},
                        {"not base64", std::string(kProtectedPrefix) + "!!!!"},
                        {"prefix only", std::string(kProtectedPrefix)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile(dir_.Path() / kMergeConfigFile).WriteString(kMergeInfoSection, "Decode", c.stored);
    // A broken value that carries the prefix must not be handed back as if it were a plain code.
    EXPECT_EQ(LoadMergeConfig(dir_.Dir()).Decode, "");
  }

  // Another user's key: the same sealed text does not open.
  IniFile(dir_.Path() / kMergeConfigFile).WriteString(kMergeInfoSection, "Decode", sealed);
  ::qn::testing::ScopedEnv other_user{"XDG_CONFIG_HOME", dir_.Dir() + "other"};
  // The undamaged seal was put back before the switch, so the changed configuration directory, and
  // with it the key, is the only reason left for an empty code.
  EXPECT_EQ(LoadMergeConfig(dir_.Dir()).Decode, "");
}

// Stored values come from a file anybody may have edited: random and mutated sealed texts open
// to nothing (a changed seal never opens to another code) and are never read past their end.
TEST_F(MergeConfigTest, RandomAndMutatedSealsNeverOpen) {
  const std::optional<std::string> sealed = ProtectUserData("0123456789abcdef");
  ASSERT_TRUE(sealed.has_value());
  constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=!";
  // The fixed seed gives the same sequence in every run, so a failing text can be produced again.
  std::mt19937 random(31);
  int opened = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string stored;
    if (i % 2 == 0) {
      // Even rounds put 0 to 95 random characters behind the prefix; odd rounds start from a real
      // seal and change one character.
      stored = std::string(kProtectedPrefix);
      const std::size_t length = random() % 96;
      for (std::size_t k = 0; k < length; ++k)
        stored += kAlphabet[random() % (sizeof kAlphabet - 1)];
    } else {
      // The position is drawn from behind the prefix, so the text is still recognised as a seal
      // and has to be opened to be refused.
      stored = *sealed;
      const std::size_t at =
          kProtectedPrefix.size() + random() % (stored.size() - kProtectedPrefix.size());
      // The array size counts the terminating null character, so one is taken off to keep it out
      // of the text.
      stored[at] = kAlphabet[random() % (sizeof kAlphabet - 1)];
      // The character drawn may equal the one it replaces. That leaves the real seal, which
      // rightly opens, so the round is skipped.
      if (stored == *sealed) continue;
      // About one changed seal in four is also cut at the changed position, which at the shortest
      // leaves only the prefix.
      if (random() % 4 == 0) stored.resize(at);
    }
    if (const std::optional<std::string> code = UnprotectUserData(stored)) {
      ++opened;
      ADD_FAILURE() << stored << " opened to " << *code;
    }
  }
  EXPECT_EQ(opened, 0);
  // The untouched seal still opens, so the refusals above do not come from a function that refuses
  // everything.
  EXPECT_EQ(UnprotectUserData(*sealed), "0123456789abcdef");
}

TEST_F(MergeConfigTest, TextsAreCutAt511Bytes) {
  // One text lies over the limit and one exactly on it: 600 bytes lose their last 89, 511 come
  // through whole.
  WriteFile(dir_.Path() / kMergeConfigFile, "[MergeInfo]\nDownFile=" + std::string(600, 'x') +
                                                "\nDiffFile=" + std::string(511, 'y') + "\n");
  const MergeConfig config = LoadMergeConfig(dir_.Dir());
  EXPECT_EQ(config.DownFile, std::string(511, 'x'));
  EXPECT_EQ(config.DiffFile, std::string(511, 'y'));
}

}  // namespace
}  // namespace qn
