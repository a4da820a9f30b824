/*
 * Checks the configuration object against real ini files: a test puts text in place, constructs
 * CAppConfig, and then looks at its fields or at what Save left on disk. Two files take part,
 * qnDownLoadCfg.ini for the store options and Print.ini for column widths and colour pairs. The
 * fixture points QN_HOME at a temporary folder, so the tests using it start without either file.
 * The roll-over rules and the key table are tested as plain functions, without files. Save returns
 * an error code, so ASSERT_FALSE on it means that it succeeded.
 */
#include "tracelens/capture/config/app_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ini_file.h"
#include "platform/program_folder.h"
#include "platform/tests/test_support.h"
#include "tracelens/capture/config/shared_ini.h"

namespace qn {
namespace {

namespace fs = std::filesystem;

// Each test runs in a program folder of its own, so the ini files start absent.
class AppConfigTest : public ::testing::Test {
 protected:
  void WriteFile(const std::string& name, const std::string& text) {
    testing::WriteFile(home_ / name, text);
  }
  // Called after Save or ReleaseInstance, to see the file itself and not the fields of the config
  // object.
  IniFile Ini(const std::string& name) { return IniFile(home_ / name); }

  // The order of declaration matters: home_ is initialised from temp_ and home_env_ from home_.
  // Destruction runs backwards, so the environment guard goes before the folder it points at.
  testing::TempDir temp_;
  fs::path home_ = temp_.Path();
  testing::ScopedEnv home_env_{"QN_HOME", home_.string()};
};

TEST_F(AppConfigTest, NoIniGivesDefaultsAndSaveWritesThemBack) {
  CAppConfig config;
  const StoreOptions o = config.GetStoreOptions();
  EXPECT_EQ(o.LogSize, 50);
  EXPECT_EQ(o.LogMinute, 1440);
  EXPECT_EQ(o.StoreFiles, 100);
  EXPECT_EQ(o.CycDown, 1);
  EXPECT_EQ(o.Compress, 0);
  ASSERT_FALSE(config.Save());

  // Reading with an empty default tells a key that was written from one that is absent: Save has
  // to write options missing from the file even though they still hold their defaults.
  const IniFile shared = Ini("qnDownLoadCfg.ini");
  EXPECT_EQ(shared.GetString("LogInfo", "LogSize", ""), "50");
  EXPECT_EQ(shared.GetString("LogInfo", "LogMinute", ""), "1440");
  EXPECT_EQ(shared.GetString("LogInfo", "StoreFiles", ""), "100");
  EXPECT_EQ(shared.GetString("LogInfo", "CycDown", ""), "1");
  EXPECT_EQ(shared.GetString("LogInfo", "Compress", ""), "0");
  const IniFile print = Ini("Print.ini");
  // Index9 is the last of the ten widths; ColSize is 0 because there is no colour pair to save.
  EXPECT_EQ(print.GetString("COLINFO", "Index9", ""), "100");
  EXPECT_EQ(print.GetString("ColInfo", "ColSize", ""), "0");
}

TEST_F(AppConfigTest, ReleasedInstanceSavesItsOptions) {
  // The first value is read back below as LogSize and the last as Compress.
  CAppConfig::GetInstance()->SetStoreOptions({7, 60, 3, 0, 1});
  CAppConfig::ReleaseInstance();
  EXPECT_EQ(Ini("qnDownLoadCfg.ini").GetString("LogInfo", "LogSize", ""), "7");
  // The released object is gone, so this call builds a new one, and the 1 can only have come back
  // through the file.
  EXPECT_EQ(CAppConfig::GetInstance()->GetStoreOptions().Compress, 1);
  // Released inside the test, while the temporary folder still exists, so that the single instance
  // does not carry its values into the next test.
  CAppConfig::ReleaseInstance();
}

TEST_F(AppConfigTest, EmptyPrintIniGivesTenColumnsOfWidth100) {
  // An existing file without any key, unlike the first test, where the file is missing.
  WriteFile("Print.ini", "");
  CAppConfig config;
  EXPECT_EQ(config.m_colWidths, std::vector<int>(10, 100));
  EXPECT_EQ(config.m_colNames.size(), 10u);
  EXPECT_EQ(config.m_colNames.front(), "Index");
  EXPECT_EQ(config.m_colNames.back(), "Content");
  EXPECT_TRUE(config.m_traceColours.empty());
}

TEST_F(AppConfigTest, DuplicateColourKeyKeepsTheFirstPair) {
  // ColIndexN is the map key and ColsN its colour. Key 3 comes twice, with 1 and then 5; the
  // expected {3, 1} requires an insert that leaves an existing entry alone, as an assignment would
  // end with 5.
  WriteFile("Print.ini", "[ColInfo]\nColSize=2\nColIndex0=3\nCols0=1\nColIndex1=3\nCols1=5\n");
  CAppConfig config;
  EXPECT_EQ(config.m_traceColours, (std::map<int, int>{{3, 1}}));
}

TEST_F(AppConfigTest, WidthAndColourSectionsAreOneWhateverTheirCase) {
  // Written by hand in one spelling; read through both COLINFO and ColInfo.
  WriteFile("Print.ini",
            "[colinfo]\r\nIndex0=40\r\nIndex9=0\r\nColSize=1\r\nColIndex0=327\r\nCols0=255\r\n");
  CAppConfig config;
  EXPECT_EQ(config.m_colWidths[0], 40);
  EXPECT_EQ(config.m_colWidths[1], 100);
  // A width of 0 that stands in the file is kept; only a missing key, as Index1 above, becomes
  // 100.
  EXPECT_EQ(config.m_colWidths[9], 0);
  EXPECT_EQ(config.m_traceColours, (std::map<int, int>{{327, 255}}));
}

TEST_F(AppConfigTest, SaveWritesColourPairsInKeyOrder) {
  CAppConfig config;
  // The map sorts its keys, so 2 becomes pair 0 and 9 becomes pair 1 despite the order given here.
  // Colours are written in decimal: 0x00FF00 is 65280.
  config.m_traceColours = {{9, 0x0000FF}, {2, 0x00FF00}};
  ASSERT_FALSE(config.Save());
  const IniFile print = Ini("Print.ini");
  EXPECT_EQ(print.GetString("COLINFO", "ColSize", ""), "2");
  EXPECT_EQ(print.GetString("ColInfo", "ColIndex0", ""), "2");
  EXPECT_EQ(print.GetString("ColInfo", "Cols0", ""), "65280");
  EXPECT_EQ(print.GetString("ColInfo", "ColIndex1", ""), "9");
  EXPECT_EQ(print.GetString("ColInfo", "Cols1", ""), "255");
}

TEST_F(AppConfigTest, HugeColSizeIsCapped) {
  // Without a cap this would read two billion missing pairs; every missing pair is (0, 0).
  WriteFile("Print.ini", "[ColInfo]\nColSize=2000000000\nColIndex0=5\nCols0=6\n");
  CAppConfig config;
  // Pair 0 gives {5, 6}. The first missing pair adds {0, 0}, and later ones repeat key 0 and
  // change nothing, so two entries remain however many pairs are read.
  EXPECT_EQ(config.m_traceColours, (std::map<int, int>{{0, 0}, {5, 6}}));
}

// The options stay as the file says; the roll-over's rules apply where they are used.
TEST_F(AppConfigTest, StoreOptionsKeepTheFilesValues) {
  WriteFile("qnDownLoadCfg.ini",
            "[LogInfo]\nLogSize=-5\nLogMinute=0\nStoreFiles=0\nCycDown=7\nCompress=-1\n");
  const StoreOptions o = CAppConfig().GetStoreOptions();
  EXPECT_EQ(o.LogSize, -5);
  EXPECT_EQ(o.LogMinute, 0);
  EXPECT_EQ(o.StoreFiles, 0);
  EXPECT_EQ(o.CycDown, 7);
  EXPECT_EQ(o.Compress, -1);
}

TEST(StoreOptionRules, SizeLimitOfTheRollOver) {
  struct Case {
    int log_size, compress, size_mb;
  };
  // A negative size gives the ceiling of 4096, as does one above it, while 0 gives the floor of 1.
  // In the rows with compress 1 and 7 the result is 100 whatever the size.
  const Case cases[] = {{50, 0, 50},   {4095, 0, 4095}, {4096, 0, 4096}, {5000, 0, 4096},
                        {-5, 0, 4096}, {-1, 0, 4096},   {0, 0, 1},       {1, 0, 1},
                        {50, 1, 100},  {5000, 7, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(RollOverSizeMb(c.log_size, c.compress), c.size_mb) << c.log_size << " " << c.compress;
  }
}

TEST(StoreOptionRules, AgeLimitAndKeptFiles) {
  EXPECT_EQ(RollOverMinutes(1440), 1440);
  EXPECT_EQ(RollOverMinutes(0), 1);
  EXPECT_EQ(RollOverMinutes(-3), 1);
  EXPECT_EQ(KeptFileLimit(100), 100u);
  EXPECT_EQ(KeptFileLimit(0), 0u);
  // The limit is unsigned, so a negative count has to be cut to 0 before the conversion; -3 would
  // otherwise wrap to a huge number of files.
  EXPECT_EQ(KeptFileLimit(-3), 0u);
}

// Save leaves the user's own values in the file: only a changed option is written.
TEST_F(AppConfigTest, SaveWritesBackOnlyChangedOptions) {
  // LogMinute and CycDown are left out on purpose: the first is then changed and the second is
  // not, which separates a changed option from an absent one.
  WriteFile("qnDownLoadCfg.ini", "[LogInfo]\nLogSize=-5\nStoreFiles=0\nCompress=9\n");
  CAppConfig config;
  config.m_nLogMinute = 30;
  ASSERT_FALSE(config.Save());
  const IniFile shared = Ini("qnDownLoadCfg.ini");
  EXPECT_EQ(shared.GetString("LogInfo", "LogSize", ""), "-5");
  EXPECT_EQ(shared.GetString("LogInfo", "StoreFiles", ""), "0");
  EXPECT_EQ(shared.GetString("LogInfo", "Compress", ""), "9");
  EXPECT_EQ(shared.GetString("LogInfo", "LogMinute", ""), "30");
  EXPECT_EQ(shared.GetString("LogInfo", "CycDown", ""), "1");  // absent: the default is written
}

// A refused value is named with its file; Save then writes neither file, so both keep every
// byte, the refused values and the pairs they govern included, whatever changed meanwhile.
TEST_F(AppConfigTest, ARefusedValueIsNamedAndNeitherFileIsWrittenBack) {
  // Each refused value begins like a number (0x1, 12, 2), so a parser that stops at the first bad
  // character would accept it. StoreFiles=3 is valid and must survive as well.
  const std::string shared_text = "[LogInfo]\r\nCycDown=0x1z\r\nStoreFiles=3\r\n";
  const std::string print_text =
      "[COLINFO]\nIndex1=12abc\n[ColInfo]\nColSize=2x\nColIndex0=4\nCols0=255\n"
      "ColIndex1=5\nCols1=16711680\n";
  WriteFile("qnDownLoadCfg.ini", shared_text);
  WriteFile("Print.ini", print_text);
  CAppConfig config;
  const std::string shared_path = (home_ / "qnDownLoadCfg.ini").string();
  const std::string print_path = (home_ / "Print.ini").string();
  const std::string named[] = {"CycDown=0x1z in [LogInfo] of " + shared_path + " is not",
                               "Index1=12abc in [COLINFO] of " + print_path + " is not",
                               "ColSize=2x in [ColInfo] of " + print_path + " is not"};
  // ASSERT, because the loop below indexes Refusals() and must not run past its end.
  ASSERT_EQ(config.Refusals().size(), std::size(named));
  for (std::size_t i = 0; i < std::size(named); ++i) {
    // rfind with position 0 tests for a prefix: key, value, section and file are fixed, the rest
    // of the wording is free.
    EXPECT_EQ(config.Refusals()[i].rfind(named[i], 0), 0u) << config.Refusals()[i];
  }
  // Gives Save a change that it would write if nothing had been refused.
  config.m_nLogMinute = 30;
  EXPECT_EQ(config.Save(), std::errc::invalid_argument);
  EXPECT_EQ(testing::ReadFile(home_ / "qnDownLoadCfg.ini"), shared_text);
  EXPECT_EQ(testing::ReadFile(home_ / "Print.ini"), print_text);
}

TEST_F(AppConfigTest, StoreRootIsTmpForderDirElseDocuments) {
  const testing::ScopedEnv docs("XDG_DOCUMENTS_DIR", "/tmp/qn_docs");
  // The fresh folder has no TmpForderDir and the key's default is empty, which selects the
  // documents folder.
  EXPECT_EQ(CAppConfig::StoreRoot(), DocumentsDir());
  ASSERT_FALSE(CAppConfig::SetStoreRoot("/data/captures"));
  EXPECT_EQ(Ini("qnDownLoadCfg.ini").GetString("DevInfo", "TmpForderDir", ""), "/data/captures");
  EXPECT_EQ(CAppConfig::StoreRoot(), "/data/captures");
}

TEST(SharedIniKeys, KeepTheFileSpellingsAndDefaults) {
  // SharedKey runs at compile time, so a misspelt key would already stop the build; what is tested
  // here is the default value.
  EXPECT_EQ(SharedKey("DevInfo", "Baut").default_value, "921600");
  EXPECT_EQ(SharedKey("serverInfor", "serverPort").default_value, "23323");
  EXPECT_EQ(SharedKey("DownInfo", "AotuRun").default_value, "0");
  EXPECT_EQ(SharedKey("PortInfo", "BautRate").default_value, "921600");
  EXPECT_EQ(SharedKey("sysCfg", "delCatch").default_value, "0");
}

}  // namespace
}  // namespace qn
