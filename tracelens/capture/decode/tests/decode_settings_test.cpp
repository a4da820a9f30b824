/*
 * Checks how the release and scrambling key reach the loader from the [DownInfo] section of an ini
 * file. The fixture points QN_HOME at a temporary folder, each test writes the ini there, and the
 * settings reader returns values together with a list of refusals. LoadConfiguredDecodeLibrary
 * goes on to the loader only when nothing was refused; otherwise it passes the refusals to the
 * notifier. The packer program is run on the same key texts to hold both sides to one set of
 * rules.
 */
#include "tracelens/capture/decode/decode_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/test_support.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/decode/decode_library_file.h"
#include "tracelens/capture/decode/tests/packer_run.h"

namespace qn {
namespace {

using testing::ReadFile;
using testing::RunPacker;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteBytes;
using testing::WriteFile;

// Keeps the texts and drops the ids, as these tests compare wording.
class NoticeList : public DecodeNotifier {
 public:
  void Notify(DecodeNoticeId, const std::string& text) override { notices.push_back(text); }
  std::vector<std::string> notices;
};

class DecodeSettingsTest : public ::testing::Test {
 protected:
  // Each call replaces the whole ini, so no key of an earlier case lingers. An empty text leaves a
  // section without keys, which is how the defaults are tested.
  void WriteIni(const std::string& text) {
    WriteFile(folder_.Path() / "qnDownLoadCfg.ini", "[DownInfo]\n" + text);
  }

  // The folder must be declared before the variable, whose initial value is taken from it. In the
  // reverse order of destruction the variable is also restored before the folder goes.
  TempDir folder_;
  ScopedEnv home_env_{"QN_HOME", folder_.Dir()};
};

TEST_F(DecodeSettingsTest, ReadsReleaseAndKeyWithDefaults) {
  const struct {
    const char* name;
    const char* ini;
    int release;
    int key;
    std::vector<std::string> refused;  // the start of each refusal
  } cases[] = {
      {"missing keys give R14 and the packer's key", "", 1, 0x3C, {}},
      {"release and key set", "ReleaseVer3GPP=2\nDecodeScrambleKey=7\n", 2, 7, {}},
      {"largest key", "DecodeScrambleKey=255\n", 1, 255, {}},
      {"key above a byte is refused",
       "DecodeScrambleKey=256\n",
       1,
       0x3C,
       {"DecodeScrambleKey=256 in [DownInfo] of "}},
      {"negative key is refused",
       "DecodeScrambleKey=-1\n",
       1,
       0x3C,
       {"DecodeScrambleKey=-1 in [DownInfo] of "}},
      {"both refused, in reading order",
       "DecodeScrambleKey=60abc\nReleaseVer3GPP=9\n",
       1,
       0x3C,
       {"ReleaseVer3GPP=9 in [DownInfo] of ", "DecodeScrambleKey=60abc in [DownInfo] of "}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.ini);
    const DecodeLibrarySettings settings = ReadDecodeLibrarySettings();
    EXPECT_EQ(settings.release, c.release);
    EXPECT_EQ(settings.scramble_key, c.key);
    // Stops the test on a wrong count, as the loop below indexes both lists with the same number.
    ASSERT_EQ(settings.refusals.size(), c.refused.size());
    for (std::size_t i = 0; i < c.refused.size(); ++i) {
      EXPECT_EQ(settings.refusals[i].rfind(c.refused[i], 0), 0u) << settings.refusals[i];
    }
  }
}

// A refused key loads nothing, rather than unscramble with a key nobody chose: each refusal
// is told and the start-up ends.
TEST_F(DecodeSettingsTest, ARefusedSettingLoadsNothing) {
  const std::vector<std::uint8_t> xml = {'<', 'x', '/', '>'};
  // Packed with the default key, which is also what a refused setting falls back to. The load
  // would therefore succeed if it went ahead, so the empty path proves that the refusal alone
  // stopped it.
  WriteBytes(folder_.Path() / "DecodeLibrary" / "R14" / "qnDecode",
             PackDecodeLibrary(xml, std::nullopt, kDefaultDecodeScrambleKey));
  WriteIni("DecodeScrambleKey=60abc\n");
  NoticeList notices;
  DecodeLibraryLoader loader(notices);
  EXPECT_EQ(LoadConfiguredDecodeLibrary(loader, notices, folder_.Path()), 0);
  EXPECT_TRUE(loader.AllTmpPath().empty());
  ASSERT_EQ(notices.notices.size(), 1u);
  const std::string named =
      "DecodeScrambleKey=60abc in [DownInfo] of " + folder_.Dir() + "qnDownLoadCfg.ini is not";
  EXPECT_EQ(notices.notices[0].rfind(named, 0), 0u) << notices.notices[0];
}

TEST_F(DecodeSettingsTest, LoadsTheConfiguredReleaseWithTheConfiguredKey) {
  const std::string xml = "<xmlInfo><enumlist/></xmlInfo>";
  const std::vector<std::uint8_t> full(xml.begin(), xml.end());
  WriteBytes(folder_.Path() / "DecodeLibrary" / "Master" / "qnDecode",
             PackDecodeLibrary(full, std::nullopt, 7));
  // Release and key both differ from the defaults, so a setting that was ignored would lead to a
  // missing file or a wrong key.
  WriteIni("ReleaseVer3GPP=2\nDecodeScrambleKey=7\n");
  NoticeList notices;
  DecodeLibraryLoader loader(notices);
  ASSERT_EQ(LoadConfiguredDecodeLibrary(loader, notices, folder_.Path()), 1);
  EXPECT_TRUE(notices.notices.empty());
  EXPECT_EQ(ReadFile(loader.AllTmpPath()), xml);
}

// The packer's -k and the viewer's setting are one reader: a key the packer packs with is the key
// the viewer reads the file with, and what one refuses the other refuses for the same reason.
TEST_F(DecodeSettingsTest, PackerAndViewerReadTheKeyAlike) {
  // The case "060" shows why a leading 0 is refused: read as octal it is 48, read as decimal it is
  // 60, and packer and viewer could part ways. Hex is accepted in either case of the x, and the
  // byte limit applies to both notations, since 0x100 is 256.
  const struct {
    const char* text;
    int key;  // -1: refused
    const char* why;
  } cases[] = {
      {"0x41", 0x41, ""},
      {"0X3c", 0x3C, ""},
      {"48", 48, ""},
      {"060", -1,
       "starts with 0, which C reads as octal and a settings file as decimal: write it without "
       "the 0, or in hex (0x...)"},
      {"256", -1, "is not a scrambling key (0..255)"},
      {"0x100", -1, "is not a scrambling key (0..255)"},
      {"4k", -1, "is not a scrambling key (0..255)"},
  };
  WriteFile(folder_.Path() / "full.xml",
            "<xmlInfo><enumlist><enum name=\"F\"/></enumlist></xmlInfo>");
  const auto library = DecodeLibraryPath(folder_.Path(), 2);
  std::filesystem::create_directories(library.parent_path());
  const auto err = folder_.Path() / "err.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const int status = RunPacker(
        {"-k", c.text, "-o", library.string(), (folder_.Path() / "full.xml").string()}, err);
    WriteIni(std::string("ReleaseVer3GPP=2\nDecodeScrambleKey=") + c.text + "\n");
    std::string refusal;
    // Called for its refusal text; the number it returns is checked further down through the full
    // settings reader.
    ReadSharedNumberOrHex(SharedKey("DownInfo", "DecodeScrambleKey"), kDecodeScrambleKeyRange,
                          &refusal);
    if (c.key >= 0) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(refusal, "");
      EXPECT_EQ(ReadDecodeLibrarySettings().scramble_key, c.key);
      // An accepted key was just used to pack the library, so this load closes the circle: the
      // same text must give the viewer the key the packer used.
      NoticeList notices;
      DecodeLibraryLoader loader(notices);
      EXPECT_EQ(LoadConfiguredDecodeLibrary(loader, notices, folder_.Path()), 1);
      EXPECT_EQ(notices.notices, std::vector<std::string>{});
    } else {
      // A bad option ends the packer with 2, before it writes the library. Both messages end in
      // the same reason and differ in what they name: the option here, the ini key with its
      // section and file below.
      EXPECT_EQ(status, 2);
      EXPECT_EQ(ReadFile(err), std::string("qndecode-pack: -k ") + c.text + " " + c.why + "\n");
      EXPECT_EQ(refusal, std::string("DecodeScrambleKey=") + c.text + " in [DownInfo] of " +
                             (folder_.Path() / "qnDownLoadCfg.ini").string() + " " + c.why);
    }
  }
}

// A file packed with another key is told with its path and the key the viewer read it with.
TEST_F(DecodeSettingsTest, FileOfAnotherKeyIsToldWithTheKeyUsed) {
  const std::string xml = "<xmlInfo><enumlist/></xmlInfo>";
  const std::vector<std::uint8_t> full(xml.begin(), xml.end());
  const auto library = folder_.Path() / "DecodeLibrary" / "Master" / "qnDecode";
  // Each byte comes out 5 too high, because 0x41 is 65 and the viewer subtracts 60. The XML is 30
  // bytes long, so its size field 0x0000001E is read as 0x05050523, far past the end of the file,
  // while the digest still matches.
  WriteBytes(library, PackDecodeLibrary(full, std::nullopt, 0x41));
  WriteIni("ReleaseVer3GPP=2\nDecodeScrambleKey=60\n");
  NoticeList notices;
  DecodeLibraryLoader loader(notices);
  EXPECT_EQ(LoadConfiguredDecodeLibrary(loader, notices, folder_.Path()), 0);
  EXPECT_EQ(notices.notices,
            std::vector<std::string>{library.string() +
                                     " decode file error: its part sizes pass its end, so it was "
                                     "packed with another key (read with DecodeScrambleKey 60)"});
}

}  // namespace
}  // namespace qn
