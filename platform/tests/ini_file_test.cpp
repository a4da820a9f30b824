/*
 * Tests IniFile, which reads and writes one settings file, and NumericSettings, which takes
 * numbers from it and collects a text for what it refuses. The fixture puts given content into a
 * temporary folder and opens it; a test then reads values, or writes some and compares the whole
 * file byte for byte. Write calls return an error code, so ASSERT_FALSE means success. The last
 * tests write from several threads and from two processes at once and check that no key is lost.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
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
  // A fresh object for each call, so refusals of earlier reads do not count here.
  NumericSettings settings(ini);
  const int value = settings.Get(section, key, default_value);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(settings.Refusals().empty()) << settings.Refusals().front();
  return value;
}

class IniFileTest : public ::testing::Test {
 protected:
  std::filesystem::path IniPath() const { return temp_.Path() / "qnDownLoadCfg.ini"; }
  // Each call puts new content at the same path; the table tests rely on this to run one file per
  // row.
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
  // A file that does not exist reads like an empty one: the defaults come back and nothing is
  // refused.
  IniFile missing(temp_.Path() / "none.ini");
  EXPECT_EQ(missing.GetString("DevInfo", "PortName", "PortName"), "PortName");
  EXPECT_EQ(Int(missing, "DevInfo", "Baut", 921600), 921600);
  IniFile ini = Ini("[DevInfo]\nComNo=3\n");
  EXPECT_EQ(Int(ini, "LogInfo", "LogSize", 50), 50);
  EXPECT_EQ(Int(ini, "DevInfo", "BLE", 0), 0);
  EXPECT_EQ(ini.GetString("DevInfo", "TmpForderDir", ""), "");
}

TEST_F(IniFileTest, ValuesAreTrimmedAndUnquoted) {
  // White space around a value goes first, the CR of the line end included, then one pair of
  // matching quotes, single or double. Half has only an opening quote, which therefore stays in
  // the value.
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
  // Both headers name one section, so com300 in the second block repeats Com300: the first
  // spelling and value are kept. Com1 is commented out and not listed.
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
  // 4294967297 is 2^32 + 1 and would turn into 1 if it were cut to 32 bits. Leading zeros neither
  // mean octal nor count towards overflow, so "007" is 7 and a long run of zeros before a 1 is
  // still 1. The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not
  // fit an int.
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
  // The default is given back for a refused value, so a caller that ignores Refusals() cannot tell
  // it from a missing key.
  EXPECT_EQ(settings.Get("serverInfor", "serverPort", 23323, kTcpPortRange), 23323);
  EXPECT_EQ(settings.Get("LogInfo", "LogSize", 50), 7);
  EXPECT_EQ(settings.Get("LogInfo", "LogMinute", 1440), 1440);
  EXPECT_EQ(settings.Get("LogInfo", "StoreFiles", 100, {0, 1000}), 100);
  EXPECT_EQ(settings.Get("LogInfo", "CycDown", 1), 1);  // missing: the default, no refusal
  const std::string file = IniPath().string();
  // A key without a value (LogMinute) is refused, while a missing key (CycDown) is not. Values are
  // quoted after trimming, so "= 30 files" is shown as "=30 files". LogSize loses its quotes and
  // is taken as 7.
  EXPECT_EQ(
      settings.Refusals(),
      (std::vector<std::string>{
          "serverPort=12abc in [serverInfor] of " + file + " is not a TCP port (1..65535)",
          "LogMinute= in [LogInfo] of " + file + " is empty, not a whole number",
          "StoreFiles=30 files in [LogInfo] of " + file + " is not a whole number (0..1000)"}));
}

// What NumericSettings makes of one value: the number taken, or the refusal after "of <file> ".
struct SettingCase {
  const char* value;
  NumberBase base;
  WideRange range;
  // Empty when the value is refused; the read must then give the default 50.
  std::optional<std::int64_t> taken;
  const char* refusal;
};

// The third member is the wording for refusals: 70000 as a port "is not a TCP port (1..65535)".
// With the plain wording "a whole number", a number beyond the limits is reported as out of range,
// with the limits in brackets.
constexpr WideRange kWhole{INT_MIN, INT_MAX, "a whole number"};
constexpr WideRange kFlag{0, 1, "a whole number"};
constexpr WideRange kPortWide{1, 65535, "a TCP port (1..65535)"};
// Covers signed and unsigned 32-bit values together, so both -8 and 0xFFFFFFFF are taken.
constexpr WideRange kAddress{-2147483648LL, 4294967295LL, "a 32-bit address"};
constexpr WideRange kKeyByte{0, 255, "a key byte (0..255)"};
constexpr NumberBase kDec = NumberBase::kDecimal;
constexpr NumberBase kHex = NumberBase::kDecimalOrHex;

TEST_F(IniFileTest, NumbersAreTakenAsTheProfileCallsWroteThemAndRefusalsSayWhy) {
  // A ';' or '#' opens a comment after white space or at the start of the value: "200 ; MB" gives
  // 200, "12;MB" is refused and "; MB" counts as empty. ParseWholeNumber refuses such a tail, so
  // it has to be removed before the number is parsed. Where hex is allowed, "060" is refused
  // because it could mean 48 in octal or 60 in decimal; a single "0" is fine.
  const SettingCase cases[] = {
      {"200 ; MB", kDec, kWhole, 200, ""},
      {"120\t# wider", kDec, kWhole, 120, ""},
      {"-3 ;", kDec, kWhole, -3, ""},
      {"12abc", kDec, kWhole, std::nullopt, "is not a whole number"},
      {"12abc ; MB", kDec, kWhole, std::nullopt, "is not a whole number"},
      {"12;MB", kDec, kWhole, std::nullopt, "is not a whole number"},
      {"; MB", kDec, kWhole, std::nullopt, "is empty, not a whole number"},
      {"2", kDec, kFlag, std::nullopt, "is out of range (0..1)"},
      {"70000", kDec, kPortWide, std::nullopt, "is not a TCP port (1..65535)"},
      {"99999999999999999999", kDec, kWhole, std::nullopt,
       "is out of range (-2147483648..2147483647)"},
      {"0x10", kDec, kWhole, std::nullopt, "is not a whole number"},
      {"2281701376", kHex, kAddress, 2281701376LL, ""},
      {"0x88000000", kHex, kAddress, 0x88000000LL, ""},
      {"0XFFFFFFFF ; top", kHex, kAddress, 4294967295LL, ""},
      {"-8", kHex, kAddress, -8, ""},
      {"0x100000000", kHex, kAddress, std::nullopt, "is not a 32-bit address"},
      {"0x", kHex, kAddress, std::nullopt, "is not a 32-bit address"},
      {"0x41", kHex, kKeyByte, 0x41, ""},
      {"0", kHex, kKeyByte, 0, ""},
      {"060", kHex, kKeyByte, std::nullopt,
       "starts with 0, which C reads as octal and a settings file as decimal: write it without "
       "the 0, or in hex (0x...)"},
      {"256", kHex, kKeyByte, std::nullopt, "is not a key byte (0..255)"},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.value);
    IniFile ini = Ini(std::string("[LogInfo]\nLogSize=") + c.value + "\n");
    NumericSettings settings(ini);
    // Get takes int limits. The casts would not keep the upper limit of kAddress, but its rows use
    // kHex and so go through GetNumberOrHex with the wide range. A new decimal row needs limits
    // that fit an int.
    const IntRange int_range{int(c.range.min), int(c.range.max), c.range.meaning};
    const std::int64_t read = c.base == kDec
                                  ? settings.Get("LogInfo", "LogSize", 50, int_range)
                                  : settings.GetNumberOrHex("LogInfo", "LogSize", 50, c.range);
    // 50 is the default passed above. No row expects it as a taken value, so a refusal cannot pass
    // for a number that was read.
    EXPECT_EQ(read, c.taken.value_or(50));
    // The refusal quotes the value with its trailing comment, as in "LogSize=12abc ; MB".
    const std::string refusal = c.taken ? ""
                                        : std::string("LogSize=") + c.value + " in [LogInfo] of " +
                                              IniPath().string() + " " + c.refusal;
    EXPECT_EQ(settings.Refusals(),
              c.taken ? std::vector<std::string>{} : std::vector<std::string>{refusal});
  }
}

TEST_F(IniFileTest, CarriageReturnAloneEndsLinesAndStaysTheStyle) {
  IniFile ini = Ini("[serverInfor]\rserverPort=23327\r[LogInfo]\rLogSize=50\r");
  EXPECT_EQ(Int(ini, "serverInfor", "serverPort", 0), 23327);
  EXPECT_EQ(Int(ini, "LogInfo", "LogSize", 0), 50);
  // The added line must end in CR like the others and stand inside its section, ahead of
  // [LogInfo].
  ASSERT_FALSE(ini.WriteInt("serverInfor", "ListenAll", 1));
  EXPECT_EQ(ReadFile(IniPath()),
            "[serverInfor]\rserverPort=23327\rListenAll=1\r[LogInfo]\rLogSize=50\r");
}

TEST_F(IniFileTest, MarkedFilesAreReadAndWrittenBackInTheirEncoding) {
  using namespace std::string_literals;
  // Only the digit may change; the mark and the CR LF line ends stay. In the UTF-16 rows the
  // digits 7 and 8 are written as \x37 and \x38, since a plain 7 right after \0 would become part
  // of that octal escape.
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF[D]\r\nComNo=7\r\n", "\xEF\xBB\xBF[D]\r\nComNo=8\r\n"},
      {"UTF-16LE", "\xFF\xFE[\0D\0]\0\r\0\n\0C\0o\0m\0N\0o\0=\0\x37\0\r\0\n\0"s,
       "\xFF\xFE[\0D\0]\0\r\0\n\0C\0o\0m\0N\0o\0=\0\x38\0\r\0\n\0"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile ini = Ini(c.before);
    EXPECT_EQ(Int(ini, "D", "ComNo", 0), 7);
    ASSERT_FALSE(ini.WriteInt("D", "ComNo", 8));
    EXPECT_EQ(ReadFile(IniPath()), c.after);
  }
}

TEST_F(IniFileTest, FileThatDoesNotDecodeIsToldOnceAndNeverWritten) {
  using namespace std::string_literals;
  const std::string bytes = "\xFF\xFE[\0D\0]\0\n\0X\0=\0\x31\0\x3D\xD8"s;  // lone surrogate
  IniFile ini = Ini(bytes);
  NumericSettings settings(ini);
  // X=1 stands before the bad unit and could be decoded by itself, but the file is refused as a
  // whole, so X gives the default 5.
  EXPECT_EQ(settings.Get("D", "X", 5), 5);
  EXPECT_EQ(settings.Get("D", "Y", 6), 6);
  // Two reads, one entry: the problem belongs to the file and is not repeated for each key.
  EXPECT_EQ(settings.Refusals(),
            std::vector<std::string>{IniPath().string() +
                                     " starts with the byte-order mark of UTF-16LE but is not "
                                     "UTF-16LE text; it is not read, and not written"});
  // Writing would have to replace text that could not be read, so it fails and the bytes stay as
  // they were.
  EXPECT_EQ(ini.WriteInt("D", "X", 2), std::errc::illegal_byte_sequence);
  EXPECT_EQ(ReadFile(IniPath()), bytes);
  // A missing file is no read problem.
  EXPECT_EQ(IniFile(temp_.Path() / "none.ini").ReadProblem(), "");
}

TEST_F(IniFileTest, WriteCreatesFileAndSection) {
  IniFile ini(IniPath());
  // The first write creates both file and section; the second appends a new section at the end.
  ASSERT_FALSE(ini.WriteInt("serverInfor", "serverPort", 23324));
  ASSERT_FALSE(ini.WriteString("DevInfo", "PortName", "/dev/ttyUSB1"));
  EXPECT_EQ(ReadFile(IniPath()),
            "[serverInfor]\nserverPort=23324\n[DevInfo]\nPortName=/dev/ttyUSB1\n");
}

TEST_F(IniFileTest, WriteReplacesOrAddsInsideTheSectionAndKeepsOtherLines) {
  IniFile ini =
      Ini("; settings\r\n[DevInfo]\r\ncomno=1\r\nBaut=921600\r\n\r\n[LogInfo]\r\nLogSize=50\r\n");
  // The line comno=1 is replaced and takes the spelling of the call, ComNo, while the header keeps
  // its own. BLE is new and goes after the last entry of the section, ahead of the blank line
  // before [LogInfo].
  ASSERT_FALSE(ini.WriteInt("DEVINFO", "ComNo", 4));
  ASSERT_FALSE(ini.WriteString("devinfo", "BLE", "1"));
  EXPECT_EQ(ReadFile(IniPath()),
            "; settings\r\n[DevInfo]\r\nComNo=4\r\nBaut=921600\r\nBLE=1\r\n\r\n[LogInfo]\r\n"
            "LogSize=50\r\n");
}

// A program writes back every setting it holds at its end: a value that reads as what is written
// keeps its line as the user wrote it (a comment after a number, quotes); a changed one is
// replaced.
TEST_F(IniFileTest, WriteKeepsTheLineOfAValueThatReadsTheSame) {
  const std::string before =
      "[COLINFO]\r\nIndex1=120 ; wider\r\nIndex2=80\r\nName='a b'\r\nNote=x ; y\r\n";
  IniFile ini = Ini(before);
  // The numbers are compared as numbers: "120 ; wider" reads as 120, so the line and its comment
  // stay.
  ASSERT_FALSE(ini.WriteInt("COLINFO", "Index1", 120));
  ASSERT_FALSE(ini.WriteInt("COLINFO", "Index2", 80));
  ASSERT_FALSE(ini.WriteString("COLINFO", "Name", "a b"));
  ASSERT_FALSE(ini.WriteString("COLINFO", "Note", "x ; y"));
  EXPECT_EQ(ReadFile(IniPath()), before);
  // A text's comment is part of its value: another text replaces the line.
  ASSERT_FALSE(ini.WriteString("COLINFO", "Note", "x"));
  // 130 differs from 120, so the line is replaced and "; wider" goes with it.
  ASSERT_FALSE(ini.WriteInt("COLINFO", "Index1", 130));
  EXPECT_EQ(ReadFile(IniPath()),
            "[COLINFO]\r\nIndex1=130\r\nIndex2=80\r\nName='a b'\r\nNote=x\r\n");
}

TEST_F(IniFileTest, WriteRefusesEntriesThatWouldBreakTheFile) {
  IniFile ini = Ini("[DevInfo]\nComNo=1\n");
  // The line break would add a section and a key to the file. In the same way '=' in a key or ']'
  // in a section name would read back as something else, so each is refused before the file is
  // touched.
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
  // directory_iterator gives no fixed order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  // The .lock file is expected to stay beside the settings file after a write.
  EXPECT_EQ(names, (std::vector<std::string>{"qnDownLoadCfg.ini", "qnDownLoadCfg.ini.lock"}));
}

TEST_F(IniFileTest, WriteIntoAMissingFolderFails) {
  IniFile ini(temp_.Path() / "missing" / "a.ini");
  // True means an error here: the write is not expected to create the missing folder.
  EXPECT_TRUE(ini.WriteInt("LogInfo", "LogSize", 50));
}

// Shared by the writers and the check, which must count to the same number.
constexpr int kKeysPerWriter = 40;

// Each writer opens an IniFile of its own, so the threads have only the file in common.
// ASSERT_FALSE needs a function returning void, and a failure leaves this function, not the test.
void WriteKeys(const std::filesystem::path& path, const std::string& prefix) {
  IniFile ini(path);
  for (int i = 0; i < kKeysPerWriter; ++i)
    ASSERT_FALSE(ini.WriteInt("ColInfo", prefix + std::to_string(i), i));
}

// Reads with a new IniFile after the writers are done. The values written are 0 to 39, so the
// default -1 cannot hide a lost key.
void ExpectAllKeys(const std::filesystem::path& path, const std::string& prefix) {
  IniFile ini(path);
  for (int i = 0; i < kKeysPerWriter; ++i)
    EXPECT_EQ(Int(ini, "ColInfo", prefix + std::to_string(i), -1), i) << prefix << i;
}

// "T<t>_", the prefix of writer t's keys.
std::string WriterPrefix(int t) { return std::string("T").append(std::to_string(t)).append("_"); }

TEST_F(IniFileTest, ConcurrentThreadsLoseNoKey) {
  std::vector<std::thread> writers;
  // Six writers add 40 keys each to one section, 240 in all. A writer that replaced the file from
  // an outdated read would drop keys of another, and the check below would miss them.
  for (int t = 0; t < 6; ++t)
    writers.emplace_back([this, t] { WriteKeys(IniPath(), WriterPrefix(t)); });
  // The threads must be joined before the check, which expects the finished file.
  for (std::thread& writer : writers) writer.join();
  for (int t = 0; t < 6; ++t) ExpectAllKeys(IniPath(), WriterPrefix(t));
}

TEST_F(IniFileTest, ConcurrentProcessesLoseNoKey) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child counts its failures and reports them through its exit status, because a failed gtest
  // check in it would not reach the parent. _exit ends it without running destructors, so the
  // fixture's temporary folder, which the parent still uses, is left alone.
  if (child == 0) {
    IniFile ini(IniPath());
    int failures = 0;
    for (int i = 0; i < kKeysPerWriter; ++i)
      failures += bool(ini.WriteInt("ColInfo", "Child" + std::to_string(i), i));
    _exit(failures == 0 ? 0 : 1);
  }
  // The parent writes before it waits, so that both processes can be at the file at the same time.
  WriteKeys(IniPath(), "Parent");
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit status is meaningful only after a normal exit, so a child ended by a signal has to
  // fail here first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectAllKeys(IniPath(), "Parent");
  ExpectAllKeys(IniPath(), "Child");
}

}  // namespace
}  // namespace qn
