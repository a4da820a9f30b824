/*
 * Tests the log from the outside: they queue lines through the public calls, wait for the writer
 * thread and compare the files it made. The fixture gives each test its own program folder through
 * QN_HOME and a fixed clock. The writer picks time and port when it writes a line, not when the
 * line is queued, so a test must wait for idle before it changes either. The exit test instead
 * runs a separate program with the real clock, because the drain happens while a process ends.
 */
#include "jotline/jotline.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "jotline/jotline_test_hooks.h"
#include "platform/tests/test_support.h"

// Handed to posix_spawn so that the child sees the QN_HOME set by the test.
extern char** environ;

namespace qn {
namespace {

using testing::ReadFile;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

// Only a stuck writer uses up this time; the wait returns as soon as the queue is empty and the
// last batch is written.
constexpr std::chrono::seconds kIdleWait{60};

// The writer thread reads this through TestClock without a lock, so it may be changed only while
// the writer is idle.
std::tm g_now{};
std::tm TestClock() { return g_now; }

// Takes calendar numbers, with March as 3, not the offsets that std::tm stores.
void SetNow(int year, int month, int day, int hour, int minute, int second) {
  g_now = testing::CalendarTime(year, month, day, hour, minute, second);
}

// Only text closed by "\r\n" counts as a line: "a\r\nb" gives just "a", so an unfinished last line
// is left out. A bare "\n" does not split.
std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t start = 0, end;
  while ((end = content.find("\r\n", start)) != std::string::npos) {
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

class JotlineTest : public ::testing::Test {
 protected:
  JotlineTest() : home_("QN_HOME", temp_.Path().string()) {
    SetNow(2024, 3, 5, 14, 7, 9);
    SetJotlineClockForTest(&TestClock);
  }
  // Waits before the members are destroyed, so that lines still queued are written with the test's
  // clock and into its folder.
  ~JotlineTest() override {
    WaitJotlineIdleForTest(kIdleWait);
    SetJotlineClockForTest(nullptr);
  }
  // Takes the whole line rather than a number, so that tests can also write a bad value or leave
  // the key out.
  void SetServerPort(const std::string& port_line) {
    WriteFile(temp_.Path() / "qnDownLoadCfg.ini", "[serverInfor]\r\n" + port_line + "\r\n");
  }
  // The last part has to equal ProgramName() of the test program, which the writer puts into the
  // path.
  std::filesystem::path LogFolder() const { return temp_.Path() / "LogTmpData" / "jotline_tests"; }
  // The file's content once the writer has caught up.
  std::string LogFile(const std::string& relative) const {
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(WaitJotlineIdleForTest(kIdleWait));
    return ReadFile(LogFolder() / relative);
  }

  // The order matters: home_ is initialized from temp_'s path, and is destroyed before temp_.
  TempDir temp_;
  ScopedEnv home_;
};

TEST_F(JotlineTest, LineFormatAndPath) {
  // 23327 - 23323 = 4, hence Com4 in the file name.
  SetServerPort("serverPort=23327");
  WriteJotline("%d clients", 3);
  EXPECT_EQ(LogFile("202403/Com4_2024-03-05.log"), "Log 2024-03-05 14:07:09;3 clients\r\n");
}

TEST_F(JotlineTest, LinesAfterMidnightAndInANewMonthGoToTheirOwnFiles) {
  struct Case {
    const char* name;
    int before[6];
    int after[6];
    const char* before_file;
    const char* after_file;
  };
  const Case cases[] = {
      {"midnight",
       {2024, 3, 5, 23, 59, 59},
       {2024, 3, 6, 0, 0, 0},
       "202403/Com0_2024-03-05.log",
       "202403/Com0_2024-03-06.log"},
      {"new month",
       {2024, 3, 31, 23, 59, 59},
       {2024, 4, 1, 0, 0, 1},
       "202403/Com0_2024-03-31.log",
       "202404/Com0_2024-04-01.log"},
      {"new year",
       {2024, 12, 31, 23, 59, 59},
       {2025, 1, 1, 0, 0, 0},
       "202412/Com0_2024-12-31.log",
       "202501/Com0_2025-01-01.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int* b = c.before;
    const int* a = c.after;
    SetNow(b[0], b[1], b[2], b[3], b[4], b[5]);
    WriteJotlineText("before");
    // Without this wait "before" might be written only after the clock has moved, and so land in
    // the later file.
    ASSERT_TRUE(WaitJotlineIdleForTest(kIdleWait));
    SetNow(a[0], a[1], a[2], a[3], a[4], a[5]);
    WriteJotlineText("after");
    std::string after = LogFile(c.after_file);
    EXPECT_NE(after.find(";after\r\n"), std::string::npos);
    EXPECT_EQ(after.find("before"), std::string::npos);
    EXPECT_EQ(ReadFile(LogFolder() / c.before_file).find("after"), std::string::npos);
  }
  // The cases above only search for the text; this one compares a whole file, including the stamp
  // one second past midnight.
  EXPECT_EQ(LogFile("202404/Com0_2024-04-01.log"), "Log 2024-04-01 00:00:01;after\r\n");
}

TEST_F(JotlineTest, MissingServerPortGivesCom0) {
  // There is no ini file yet. The second line is written with an ini that lacks the key, and joins
  // the first in the same file.
  WriteJotlineText("no ini");
  EXPECT_EQ(LogFile("202403/Com0_2024-03-05.log"), "Log 2024-03-05 14:07:09;no ini\r\n");
  SetServerPort("serverIp=10.0.0.2");
  WriteJotlineText("no key");
  EXPECT_EQ(LogFile("202403/Com0_2024-03-05.log"),
            "Log 2024-03-05 14:07:09;no ini\r\nLog 2024-03-05 14:07:09;no key\r\n");
}

// A serverPort that is no TCP port (the programs refuse it and log why) writes to Com0's file,
// never to one named by the port's distance from 23323.
TEST_F(JotlineTest, ServerPortThatIsNoTcpPortGivesCom0) {
  // Not a number, too small, too large, and a number with a trailing letter. If the "x" were
  // ignored, 23330 would give Com7.
  for (const char* value : {"abc", "0", "70000", "23330x"}) {
    SCOPED_TRACE(value);
    SetServerPort(std::string("serverPort=") + value);
    WriteJotlineText(value);
    // The port is read once per batch, so each line must be written before the next value replaces
    // the setting.
    ASSERT_TRUE(WaitJotlineIdleForTest(kIdleWait));
  }
  EXPECT_EQ(LogFile("202403/Com0_2024-03-05.log"),
            "Log 2024-03-05 14:07:09;abc\r\nLog 2024-03-05 14:07:09;0\r\n"
            "Log 2024-03-05 14:07:09;70000\r\nLog 2024-03-05 14:07:09;23330x\r\n");
}

// A TCP port below 23323 is no COM number's: its file names the port itself.
TEST_F(JotlineTest, PortBelowTheComPortsNamesItsFile) {
  // 8081 - 23323 is negative, so no Com number can be formed from it.
  SetServerPort("serverPort=8081");
  WriteJotlineText("web port");
  EXPECT_EQ(LogFile("202403/Port8081_2024-03-05.log"), "Log 2024-03-05 14:07:09;web port\r\n");
}

TEST_F(JotlineTest, ServerPortIsReadForEveryLine) {
  SetServerPort("serverPort=23324");
  WriteJotlineText("first");
  // Both lines could otherwise share a batch, and with it one port, which would put "first" into
  // Com2's file.
  ASSERT_TRUE(WaitJotlineIdleForTest(kIdleWait));
  SetServerPort("serverPort=23325");
  WriteJotlineText("second");
  EXPECT_EQ(LogFile("202403/Com2_2024-03-05.log"), "Log 2024-03-05 14:07:09;second\r\n");
  EXPECT_EQ(LogFile("202403/Com1_2024-03-05.log"), "Log 2024-03-05 14:07:09;first\r\n");
}

TEST_F(JotlineTest, TextOfEveryForm) {
  struct Case {
    const char* name;
    void (*write)();
    const char* text;
  };
  // The bytes D6 D0 are not valid UTF-8, which is what sends them through code page 936. In the
  // last case the line break must come out as the visible characters \x0D\x0A.
  const Case cases[] = {
      {"narrow printf", [] { WriteJotline("%s=%d", "ComNo", 4); }, "ComNo=4"},
      {"wide printf", [] { WriteJotline(L"%ls port %d", L"\u4e2d\u6587", 3); },
       "\xE4\xB8\xAD\xE6\x96\x87 port 3"},
      {"outside text is not a format", [] { WriteJotlineText("%s%n%d"); }, "%s%n%d"},
      {"code page 936 text is made UTF-8", [] { WriteJotlineText("\xD6\xD0"); }, "\xE4\xB8\xAD"},
      {"a line break in outside text forges no line",
       [] { WriteJotline("client %s arrived", "x\r\nLog 2024-03-05 14:07:09;forged"); },
       "client x\\x0D\\x0ALog 2024-03-05 14:07:09;forged arrived"},
  };
  std::string expected;
  // All cases write to one file, so the comparison also proves that the lines kept their order.
  for (const Case& c : cases) {
    c.write();
    expected += "Log 2024-03-05 14:07:09;" + std::string(c.text) + "\r\n";
  }
  EXPECT_EQ(LogFile("202403/Com0_2024-03-05.log"), expected);
}

TEST_F(JotlineTest, LongTextIsCutTo1023) {
  // Longer than the limit in each form. The limit applies to the text alone; the date prefix comes
  // on top of it.
  const std::string long_text(2000, 'x');
  WriteJotline("%s", long_text.c_str());
  WriteJotlineText(long_text);
  WriteJotline(L"%ls", std::wstring(2000, L'y').c_str());
  // 1022 ASCII bytes and a 3-byte character: the character would end at byte 1025.
  WriteJotlineText(std::string(1022, 'a') + "\xE4\xB8\xAD");
  std::vector<std::string> lines = SplitLines(LogFile("202403/Com0_2024-03-05.log"));
  const std::string prefix = "Log 2024-03-05 14:07:09;";
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], prefix + std::string(1023, 'x'));
  EXPECT_EQ(lines[1], prefix + std::string(1023, 'x'));
  EXPECT_EQ(lines[2], prefix + std::string(1023, 'y'));
  EXPECT_EQ(lines[3], prefix + std::string(1022, 'a'));
}

// "a" and 700 x "中" (E4 B8 AD) through the printf form: the 1023-byte cut falls inside the
// 341st character, which is dropped; the 340 before it stay UTF-8 rather than being read as
// code page 936.
TEST_F(JotlineTest, PrintfFormCutsLongUtf8BetweenCharacters) {
  std::string chinese;
  for (int i = 0; i < 700; ++i) chinese += "\xE4\xB8\xAD";
  WriteJotline("%s", ("a" + chinese).c_str());
  // 3 + 340 * 3 = 1023 bytes fill the limit exactly, so nothing beyond the cut itself is dropped.
  // With "a" in front, 1 + 340 * 3 = 1021, and two bytes of the next character would remain.
  WriteJotline("%s%s", "abc", chinese.c_str());  // the cut falls after a whole character
  const std::vector<std::string> lines = SplitLines(LogFile("202403/Com0_2024-03-05.log"));
  const std::string prefix = "Log 2024-03-05 14:07:09;";
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], prefix + "a" + chinese.substr(0, 340 * 3));
  EXPECT_EQ(lines[1], prefix + "abc" + chinese.substr(0, 340 * 3));
}

TEST_F(JotlineTest, ManyThreadsLoseNoLineAndKeepEachThreadsOrder) {
  constexpr int kThreads = 8;
  // 8 * 500 = 4000 lines stay far below the queue's limit of 262144, so none may be dropped.
  constexpr int kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) WriteJotline("thread %d line %d", t, i);
    });
  // Every line has to be queued before the wait for idle starts, or the file could be read too
  // early.
  for (std::thread& thread : threads) thread.join();
  std::vector<std::string> lines = SplitLines(LogFile("202403/Com0_2024-03-05.log"));
  ASSERT_EQ(lines.size(), std::size_t(kThreads * kLines));
  // Holds the next line number due from each thread. Lines of different threads may mix freely,
  // but within one thread a gap, a repeat or a swap shows up as a mismatch.
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    int thread = -1, index = -1;
    ASSERT_EQ(
        std::sscanf(line.c_str(), "Log 2024-03-05 14:07:09;thread %d line %d", &thread, &index), 2)
        << line;
    // These two stop the test before a bad number is used as an index.
    ASSERT_GE(thread, 0);
    ASSERT_LT(thread, kThreads);
    EXPECT_EQ(index, next[std::size_t(thread)]++) << "thread " << thread;
  }
}

TEST(JotlineExit, QueuedLinesAreWrittenAtExit) {
  constexpr int kLines = 5000;
  TempDir temp;
  ScopedEnv home("QN_HOME", temp.Path().string());
  std::string count = std::to_string(kLines);
  // A writable copy, since argv takes pointers to non-const char.
  char program[] = QN_JOTLINE_EXIT_WRITER;
  char* argv[] = {program, count.data(), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program, nullptr, nullptr, argv, environ), 0);
  int status = 0;
  // Returns once the child has ended, and thus after its drain, so the files are complete from
  // here on.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The real clock files the lines; a run across midnight spreads them over two files.
  std::vector<std::filesystem::path> files;
  // Searches the whole tree because the child's program name and the real date are part of the
  // path.
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(temp.Path() / "LogTmpData"))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // Month folders and file names carry zero-padded dates, so path order is also time order and the
  // numbering runs on from one file to the next.
  std::sort(files.begin(), files.end());
  int expected = 0;
  for (const auto& file : files)
    for (const std::string& line : SplitLines(ReadFile(file)))
      EXPECT_EQ(line.substr(line.find(';') + 1), "line " + std::to_string(expected++));
  // Catches lines missing at the end, which the loop above would not notice.
  EXPECT_EQ(expected, kLines);
}

}  // namespace
}  // namespace qn
