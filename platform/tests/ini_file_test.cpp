#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/tests/test_support.h"

namespace qn {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A numeric setting that must be taken: the value read, and no refusal.
int Int(const IniFile& ini, std::string_view section, std::string_view key, int default_value) {
  NumericSettings settings(ini);
  const int value = settings.Get(section, key, default_value);
  EXPECT_TRUE(settings.Refusals().empty()) << settings.Refusals().front();
  return value;
}

class IniFileTest : public ::testing::Test {
 protected:
  std::filesystem::path IniPath() const { return temp_.Path() / "qnDownLoadCfg.ini"; }
  IniFile Ini(const std::string& content) const {
    WriteFile(IniPath(), content);
    return IniFile(IniPath());
  }
  TempDir temp_;
};

TEST_F(IniFileTest, SectionsAndKeysMatchWithoutCase) {
  IniFile ini =
      Ini("[serverInfor]\nserverPort=23327\n[COLINFO]\nIndex0=80\n[ColInfo]\nColSize=2\n");
  EXPECT_EQ(Int(ini, "SERVERINFOR", "serverport", 0), 23327);
  EXPECT_EQ(ini.GetString("colinfo", "INDEX0", "x"), "80");
  // A repeated header, in any case, continues the same section.
  EXPECT_EQ(Int(ini, "COLINFO", "ColSize", -1), 2);
}

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault) {
  IniFile missing(temp_.Path() / "none.ini");
  EXPECT_EQ(missing.GetString("DevInfo", "PortName", "PortName"), "PortName");
  EXPECT_EQ(Int(missing, "DevInfo", "Baut", 921600), 921600);
  IniFile ini = Ini("[DevInfo]\nComNo=3\n");
  EXPECT_EQ(Int(ini, "LogInfo", "LogSize", 50), 50);
  EXPECT_EQ(Int(ini, "DevInfo", "BLE", 0), 0);
  EXPECT_EQ(ini.GetString("DevInfo", "TmpForderDir", ""), "");
}

TEST_F(IniFileTest, ValuesAreTrimmedAndUnquoted) {
  IniFile ini =
      Ini("[DevInfo]\r\n  PortName =  /dev/ttyUSB0  \r\nShowBle=\"1\"\r\nQuote='a b'\r\n"
          ";ComNo=7\r\nHalf=\"x\r\n");
  EXPECT_EQ(ini.GetString("DevInfo", "PortName", ""), "/dev/ttyUSB0");
  EXPECT_EQ(ini.GetString("DevInfo", "ShowBle", ""), "1");
  EXPECT_EQ(ini.GetString("DevInfo", "Quote", ""), "a b");
  EXPECT_EQ(ini.GetString("DevInfo", "Half", ""), "\"x");
  EXPECT_EQ(Int(ini, "DevInfo", "ComNo", -1), -1);  // a comment is no key
}

TEST_F(IniFileTest, SectionListsEachKeyOnceInFileOrder) {
  IniFile ini = Ini("[PortMap]\nCom300=/dev/pts/4\n;Com1=/dev/x\n[DevInfo]\nComNo=3\n"
                    "[portmap]\ncom300=/dev/pts/9\nCOM301 = '/dev/pts/5'\n");
  using Entries = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(ini.GetSection("PORTMAP"), (Entries{{"Com300", "/dev/pts/4"}, {"COM301", "/dev/pts/5"}}));
  EXPECT_TRUE(ini.GetSection("None").empty());
  EXPECT_TRUE(IniFile(temp_.Path() / "none.ini").GetSection("PortMap").empty());
}

TEST(WholeNumber, TakesOnlyWholeDecimalNumbersInRange) {
  struct Case {
    const char* value;
    IntRange range;
    std::optional<int> expected;
  };
  constexpr IntRange kPort = kTcpPortRange;
  const Case cases[] = {
      {"12", {}, 12},
      {" 12 ", {}, 12},
      {"12abc", {}, std::nullopt},
      {"23936x", kPort, std::nullopt},
      {"23936 # note", kPort, std::nullopt},
      {"abc", {}, std::nullopt},
      {"", {}, std::nullopt},
      {"   ", {}, std::nullopt},
      {"-", {}, std::nullopt},
      {"+", {}, std::nullopt},
      {"0x10", {}, std::nullopt},
      {"1 2", {}, std::nullopt},
      {"-5", {}, -5},
      {"-5", kPort, std::nullopt},
      {"+5", {}, 5},
      {"007", {}, 7},
      {"99999999999999999999", {}, std::nullopt},
      {"4294967297", {}, std::nullopt},  // never wraps into range
      {"2147483647", {}, 2147483647},
      {"2147483648", {}, std::nullopt},
      {"-2147483648", {}, -2147483647 - 1},
      {"-2147483649", {}, std::nullopt},
      {"00000000000000000001", {}, 1},
      {"1", kPort, 1},
      {"0", kPort, std::nullopt},
      {"65535", kPort, 65535},
      {"65536", kPort, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("value \"") + c.value + "\" in " + std::to_string(c.range.min) +
                 ".." + std::to_string(c.range.max));
    EXPECT_EQ(ParseWholeNumber(c.value, c.range), c.expected);
  }
}

TEST_F(IniFileTest, RefusedNumbersAreNamedAndReadAsTheDefault) {
  IniFile ini = Ini("[serverInfor]\nserverPort=12abc\n[LogInfo]\nLogSize=\"7\"\nLogMinute=\n"
                    "StoreFiles= 30 files\n");
  NumericSettings settings(ini);
  EXPECT_EQ(settings.Get("serverInfor", "serverPort", 23323, kTcpPortRange), 23323);
  EXPECT_EQ(settings.Get("LogInfo", "LogSize", 50), 7);
  EXPECT_EQ(settings.Get("LogInfo", "LogMinute", 1440), 1440);
  EXPECT_EQ(settings.Get("LogInfo", "StoreFiles", 100, {0, 1000}), 100);
  EXPECT_EQ(settings.Get("LogInfo", "CycDown", 1), 1);  // missing: the default, no refusal
  const std::string file = IniPath().string();
  EXPECT_EQ(settings.Refusals(),
            (std::vector<std::string>{
                "serverPort=12abc in [serverInfor] of " + file + " is not a TCP port (1..65535)",
                "LogMinute= in [LogInfo] of " + file + " is not a whole number",
                "StoreFiles=30 files in [LogInfo] of " + file + " is not a whole number (0..1000)"}));
}

TEST_F(IniFileTest, WriteCreatesFileAndSection) {
  IniFile ini(IniPath());
  ASSERT_FALSE(ini.WriteInt("serverInfor", "serverPort", 23324));
  ASSERT_FALSE(ini.WriteString("DevInfo", "PortName", "/dev/ttyUSB1"));
  EXPECT_EQ(ReadFile(IniPath()),
            "[serverInfor]\nserverPort=23324\n[DevInfo]\nPortName=/dev/ttyUSB1\n");
}

TEST_F(IniFileTest, WriteReplacesOrAddsInsideTheSectionAndKeepsOtherLines) {
  IniFile ini =
      Ini("; settings\r\n[DevInfo]\r\ncomno=1\r\nBaut=921600\r\n\r\n[LogInfo]\r\nLogSize=50\r\n");
  ASSERT_FALSE(ini.WriteInt("DEVINFO", "ComNo", 4));
  ASSERT_FALSE(ini.WriteString("devinfo", "BLE", "1"));
  EXPECT_EQ(ReadFile(IniPath()),
            "; settings\r\n[DevInfo]\r\nComNo=4\r\nBaut=921600\r\nBLE=1\r\n\r\n[LogInfo]\r\n"
            "LogSize=50\r\n");
}

TEST_F(IniFileTest, WriteRefusesEntriesThatWouldBreakTheFile) {
  IniFile ini = Ini("[DevInfo]\nComNo=1\n");
  EXPECT_EQ(ini.WriteString("DevInfo", "PortName", "x\n[serverInfor]\nserverPort=1"),
            std::errc::invalid_argument);
  EXPECT_EQ(ini.WriteString("DevInfo", "a=b", "1"), std::errc::invalid_argument);
  EXPECT_EQ(ini.WriteString("Dev]Info", "a", "1"), std::errc::invalid_argument);
  EXPECT_EQ(ReadFile(IniPath()), "[DevInfo]\nComNo=1\n");
}

TEST_F(IniFileTest, WriteLeavesNoTemporaryFiles) {
  IniFile ini(IniPath());
  ASSERT_FALSE(ini.WriteInt("LogInfo", "LogSize", 50));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp_.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"qnDownLoadCfg.ini", "qnDownLoadCfg.ini.lock"}));
}

TEST_F(IniFileTest, WriteIntoAMissingFolderFails) {
  IniFile ini(temp_.Path() / "missing" / "a.ini");
  EXPECT_TRUE(ini.WriteInt("LogInfo", "LogSize", 50));
}

constexpr int kKeysPerWriter = 40;

void WriteKeys(const std::filesystem::path& path, const std::string& prefix) {
  IniFile ini(path);
  for (int i = 0; i < kKeysPerWriter; ++i)
    ASSERT_FALSE(ini.WriteInt("ColInfo", prefix + std::to_string(i), i));
}

void ExpectAllKeys(const std::filesystem::path& path, const std::string& prefix) {
  IniFile ini(path);
  for (int i = 0; i < kKeysPerWriter; ++i)
    EXPECT_EQ(Int(ini, "ColInfo", prefix + std::to_string(i), -1), i) << prefix << i;
}

// "T<t>_", the prefix of writer t's keys.
std::string WriterPrefix(int t) { return std::string("T").append(std::to_string(t)).append("_"); }

TEST_F(IniFileTest, ConcurrentThreadsLoseNoKey) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 6; ++t)
    writers.emplace_back([this, t] { WriteKeys(IniPath(), WriterPrefix(t)); });
  for (std::thread& writer : writers) writer.join();
  for (int t = 0; t < 6; ++t) ExpectAllKeys(IniPath(), WriterPrefix(t));
}

TEST_F(IniFileTest, ConcurrentProcessesLoseNoKey) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    IniFile ini(IniPath());
    int failures = 0;
    for (int i = 0; i < kKeysPerWriter; ++i)
      failures += bool(ini.WriteInt("ColInfo", "Child" + std::to_string(i), i));
    _exit(failures == 0 ? 0 : 1);
  }
  WriteKeys(IniPath(), "Parent");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectAllKeys(IniPath(), "Parent");
  ExpectAllKeys(IniPath(), "Child");
}

}  // namespace
}  // namespace qn
