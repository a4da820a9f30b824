#include "tracelens/capture/decode/decode_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tracelens/capture/decode/decode_library_file.h"
#include "platform/tests/test_support.h"

namespace qn {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteFile;

class NoticeList : public DecodeNotifier {
 public:
  void Notify(DecodeNoticeId, const std::string& text) override { notices.push_back(text); }
  std::vector<std::string> notices;
};

class DecodeSettingsTest : public ::testing::Test {
 protected:
  void WriteIni(const std::string& text) {
    WriteFile(folder_.Path() / "qnDownLoadCfg.ini", "[DownInfo]\n" + text);
  }

  TempDir folder_;
  ScopedEnv home_env_{"QN_HOME", folder_.Dir()};
};

TEST_F(DecodeSettingsTest, ReadsReleaseAndKeyWithDefaults) {
  const struct {
    const char* name;
    const char* ini;
    int release;
    int key;
  } cases[] = {
      {"missing keys give R14 and the packer's key", "", 1, 0x3C},
      {"release and key set", "ReleaseVer3GPP=2\nDecodeScrambleKey=7\n", 2, 7},
      {"largest key", "DecodeScrambleKey=255\n", 1, 255},
      {"key above a byte gives the default", "DecodeScrambleKey=256\n", 1, 0x3C},
      {"negative key gives the default", "DecodeScrambleKey=-1\n", 1, 0x3C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.ini);
    const DecodeLibrarySettings settings = ReadDecodeLibrarySettings();
    EXPECT_EQ(settings.release, c.release);
    EXPECT_EQ(settings.scramble_key, c.key);
  }
}

TEST_F(DecodeSettingsTest, LoadsTheConfiguredReleaseWithTheConfiguredKey) {
  const std::string xml = "<xmlInfo><enumlist/></xmlInfo>";
  const std::vector<std::uint8_t> full(xml.begin(), xml.end());
  WriteBytes(folder_.Path() / "DecodeLibrary" / "Master" / "qnDecode",
             PackDecodeLibrary(full, std::nullopt, 7));
  WriteIni("ReleaseVer3GPP=2\nDecodeScrambleKey=7\n");
  NoticeList notices;
  DecodeLibraryLoader loader(notices);
  ASSERT_EQ(LoadConfiguredDecodeLibrary(loader, folder_.Path()), 1);
  EXPECT_TRUE(notices.notices.empty());
  EXPECT_EQ(ReadFile(loader.AllTmpPath()), xml);
}

}  // namespace
}  // namespace qn
