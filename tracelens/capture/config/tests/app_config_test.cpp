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
  IniFile Ini(const std::string& name) { return IniFile(home_ / name); }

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

  const IniFile shared = Ini("qnDownLoadCfg.ini");
  EXPECT_EQ(shared.GetString("LogInfo", "LogSize", ""), "50");
  EXPECT_EQ(shared.GetString("LogInfo", "LogMinute", ""), "1440");
  EXPECT_EQ(shared.GetString("LogInfo", "StoreFiles", ""), "100");
  EXPECT_EQ(shared.GetString("LogInfo", "CycDown", ""), "1");
  EXPECT_EQ(shared.GetString("LogInfo", "Compress", ""), "0");
  const IniFile print = Ini("Print.ini");
  EXPECT_EQ(print.GetString("COLINFO", "Index9", ""), "100");
  EXPECT_EQ(print.GetString("ColInfo", "ColSize", ""), "0");
}

TEST_F(AppConfigTest, ReleasedInstanceSavesItsOptions) {
  CAppConfig::GetInstance()->SetStoreOptions({7, 60, 3, 0, 1});
  CAppConfig::ReleaseInstance();
  EXPECT_EQ(Ini("qnDownLoadCfg.ini").GetInt("LogInfo", "LogSize", -1), 7);
  EXPECT_EQ(CAppConfig::GetInstance()->GetStoreOptions().Compress, 1);
  CAppConfig::ReleaseInstance();
}

TEST_F(AppConfigTest, EmptyPrintIniGivesTenColumnsOfWidth100) {
  WriteFile("Print.ini", "");
  CAppConfig config;
  EXPECT_EQ(config.m_colWidths, std::vector<int>(10, 100));
  EXPECT_EQ(config.m_colNames.size(), 10u);
  EXPECT_EQ(config.m_colNames.front(), "Index");
  EXPECT_EQ(config.m_colNames.back(), "Content");
  EXPECT_TRUE(config.m_traceColours.empty());
}

TEST_F(AppConfigTest, DuplicateColourKeyKeepsTheFirstPair) {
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
  EXPECT_EQ(config.m_colWidths[9], 0);
  EXPECT_EQ(config.m_traceColours, (std::map<int, int>{{327, 255}}));
}

TEST_F(AppConfigTest, SaveWritesColourPairsInKeyOrder) {
  CAppConfig config;
  config.m_traceColours = {{9, 0x0000FF}, {2, 0x00FF00}};
  ASSERT_FALSE(config.Save());
  const IniFile print = Ini("Print.ini");
  EXPECT_EQ(print.GetInt("COLINFO", "ColSize", -1), 2);
  EXPECT_EQ(print.GetInt("ColInfo", "ColIndex0", -1), 2);
  EXPECT_EQ(print.GetInt("ColInfo", "Cols0", -1), 0x00FF00);
  EXPECT_EQ(print.GetInt("ColInfo", "ColIndex1", -1), 9);
  EXPECT_EQ(print.GetInt("ColInfo", "Cols1", -1), 0x0000FF);
}

TEST_F(AppConfigTest, HugeColSizeIsCapped) {
  // Without a cap this would read two billion missing pairs; every missing pair is (0, 0).
  WriteFile("Print.ini", "[ColInfo]\nColSize=2000000000\nColIndex0=5\nCols0=6\n");
  CAppConfig config;
  EXPECT_EQ(config.m_traceColours, (std::map<int, int>{{0, 0}, {5, 6}}));
}

struct ClampCase {
  const char* name;
  const char* log_info;  // body of [LogInfo]
  StoreOptions expected;
};

TEST_F(AppConfigTest, StoreOptionsAreClampedAtLoad) {
  const ClampCase cases[] = {
      {"zero limits would split every pass", "LogSize=0\nLogMinute=0\nStoreFiles=0\n",
       {1, 1, 1, 1, 0}},
      {"negative limits", "LogSize=-5\nLogMinute=-1\nStoreFiles=-3\n", {1, 1, 1, 1, 0}},
      {"size above what the roll-over can use", "LogSize=5000\n", {4096, 1440, 100, 1, 0}},
      {"flags become 0 or 1", "CycDown=7\nCompress=-1\n", {50, 1440, 100, 1, 1}},
      {"values in range stay", "LogSize=20\nLogMinute=30\nStoreFiles=4\nCycDown=0\n",
       {20, 30, 4, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("qnDownLoadCfg.ini", std::string("[LogInfo]\n") + c.log_info);
    const StoreOptions o = CAppConfig().GetStoreOptions();
    EXPECT_EQ(o.LogSize, c.expected.LogSize);
    EXPECT_EQ(o.LogMinute, c.expected.LogMinute);
    EXPECT_EQ(o.StoreFiles, c.expected.StoreFiles);
    EXPECT_EQ(o.CycDown, c.expected.CycDown);
    EXPECT_EQ(o.Compress, c.expected.Compress);
  }
}

TEST_F(AppConfigTest, StoreRootIsTmpForderDirElseDocuments) {
  const testing::ScopedEnv docs("XDG_DOCUMENTS_DIR", "/tmp/qn_docs");
  EXPECT_EQ(CAppConfig::StoreRoot(), DocumentsDir());
  ASSERT_FALSE(CAppConfig::SetStoreRoot("/data/captures"));
  EXPECT_EQ(Ini("qnDownLoadCfg.ini").GetString("DevInfo", "TmpForderDir", ""), "/data/captures");
  EXPECT_EQ(CAppConfig::StoreRoot(), "/data/captures");
}

TEST(SharedIniKeys, KeepTheFileSpellingsAndDefaults) {
  EXPECT_EQ(SharedKey("DevInfo", "Baut").default_value, "921600");
  EXPECT_EQ(SharedKey("serverInfor", "serverPort").default_value, "23323");
  EXPECT_EQ(SharedKey("DownInfo", "AotuRun").default_value, "0");
  EXPECT_EQ(SharedKey("PortInfo", "BautRate").default_value, "921600");
  EXPECT_EQ(SharedKey("sysCfg", "delCatch").default_value, "0");
}

}  // namespace
}  // namespace qn
