// Flashcli against the fake Flashcore: options as written, texts, kinds by extension,
// the download wait with a counting clock, and exit codes.
#include "flashtools/flashcli/flashcli.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "platform/flashcore/fake/fake_flashcore.h"
#include "platform/flashcore/flashcore_texts.h"

namespace qn {
namespace {

// Handed through unchanged: it comes back as the first argument of InitDown in the expected calls.
constexpr const char* kConfig = "/opt/qn/qnDownLoadCfg.ini";

// Time passes only when the run sleeps. The fake plays its events on a thread of its own, so
// before time moves on, a settling clock lets that thread deliver everything it was scripted to
// (otherwise a slow machine could see the whole 600 s wait pass before the first event).
class CountingClock final : public FlashcliClock {
 public:
  std::int64_t NowMs() override { return now_ms; }
  void SleepMs(int ms) override {
    // The wait comes before now_ms moves, so events already scripted are seen at the old time. The
    // 10 seconds are real time and bound a wait for events that do not come.
    if (settle) FakeFlashcoreInstance().WaitPlayed(std::chrono::seconds(10));
    now_ms += ms;
    sleeps.push_back(ms);
  }
  bool settle = true;  // false where the script holds its events
  std::int64_t now_ms = 0;
  std::vector<int> sleeps;
};

struct RunResult {
  int exit_code;
  std::string out;
  std::string err;
  std::vector<FakeCall> calls;
  std::vector<int> sleeps;
};

// Runs one command line against the fake and gathers all that a test can check. Reset installs the
// script before the run, and the calls are read only after RunFlashcli has returned.
RunResult RunCli(std::vector<std::string> args, FakeScript script) {
  FakeFlashcoreInstance().Reset(std::move(script));
  // The program name becomes args[0], so the cases list only what a user types; an empty list
  // stands for a bare start.
  args.insert(args.begin(), "flashcli");
  std::ostringstream out, err;
  CountingClock clock;
  const int code = RunFlashcli(args, FakeFlashcoreApi(), kConfig, {out, err}, clock);
  return {code, out.str(), err.str(), FakeFlashcoreInstance().Calls(), clock.sleeps};
}

// Scripts a download: the events to play, then what StartDown returns, then the error InitDown
// reports. Download({}, 11) is a refused start, while Download({}, 0, 8) already fails in
// InitDown.
FakeScript Download(std::vector<FakeEvent> events, int start_result = 0, int init_error = 0) {
  FakeScript script;
  script.events = std::move(events);
  script.start_result = start_result;
  script.init_error = init_error;
  return script;
}

// Scripts the return codes of the three file operations. A case runs only one of them, so the
// other two values have no effect there.
FakeScript Results(int merge, int split, int diff) {
  FakeScript script;
  script.merge_result = merge;
  script.split_result = split;
  script.diff_result = diff;
  return script;
}

using Args = std::vector<std::string>;
using Call = std::pair<std::string, Args>;

// One command line with the fake's script and everything the run must leave behind. An empty calls
// list is a claim too: the arguments were refused before the library was reached.
struct OptionCase {
  const char* name;
  Args args;
  FakeScript script;
  int exit_code;
  std::string out;          // results: "OK", the library's log
  std::string err;          // every error
  std::vector<Call> calls;  // the library calls that matter, in order (SetCallBack left out)
};

// Keeps the order of the calls, so comparing the result also checks the sequence, such as
// ReleaseDown after StartDown.
std::vector<Call> Significant(const std::vector<FakeCall>& calls) {
  std::vector<Call> kept;
  for (const FakeCall& call : calls) {
    if (call.name != "SetCallBack") kept.push_back({call.name, call.args});
  }
  return kept;
}

// The image kind is told by the extension: .mimgx gives 1 and .mimg gives 2, seen as the last
// argument of InitDown, MergeFile, SplitFile and DiffFile. Status 4 does not end a download, so
// the run goes on to the next event. Status 0 ends it with "OK", status 5 ends it with exit code 0
// but no text, and a final code without a known text is printed as its number. After an InitDown
// error no further call is expected, not even ReleaseDown.
TEST(Flashcli, OptionsTextsAndExitCodes) {
  // Exactly the longest merge code that is taken. One more character makes 33, which is refused
  // with exit code 2 and no library call.
  const std::string code32(32, 'c');
  const OptionCase cases[] = {
      {"download with log ends OK",
       {"-dl", "4", "image.mimgx", "1"},
       Download({FakeLog("erase 1"), FakeStatus(4), FakeProgress(2, 50), FakeStatus(0)}),
       0,
       "erase 1\nOK\n",
       "",
       {{"InitDown", {kConfig, "2", "1"}},
        {"StartDown", {"image.mimgx", "4", "0", "1"}},
        {"ReleaseDown", {"1"}}}},
      {"log lines hidden without the flag; a failed status fails the run",
       {"-dl", "7", "image.mimg"},
       Download({FakeLog("erase 1"), FakeStatus(4), FakeStatus(2)}),
       1,
       "",
       "Open Port Error\n",
       {{"InitDown", {kConfig, "2", "2"}},
        {"StartDown", {"image.mimg", "7", "0", "1"}},
        {"ReleaseDown", {"1"}}}},
      {"the log on standard output, the failure on standard error",
       {"-dl", "4", "image.mimg", "1"},
       Download({FakeLog("erase 1"), FakeStatus(3)}),
       1,
       "erase 1\n",
       "Download Error\n",
       {{"InitDown", {kConfig, "2", "2"}},
        {"StartDown", {"image.mimg", "4", "0", "1"}},
        {"ReleaseDown", {"1"}}}},
      {"a show-log flag other than 1 hides the log",
       {"-dl", "4", "image.mimg", "2"},
       Download({FakeLog("erase 1"), FakeStatus(5)}),
       0,
       "",
       "",
       {{"InitDown", {kConfig, "2", "2"}},
        {"StartDown", {"image.mimg", "4", "0", "1"}},
        {"ReleaseDown", {"1"}}}},
      {"a final status without a text still fails with its code",
       {"-dl", "4", "image.mimg"},
       Download({FakeStatus(9)}),
       1,
       "",
       "Download Error 9\n",
       {{"InitDown", {kConfig, "2", "2"}},
        {"StartDown", {"image.mimg", "4", "0", "1"}},
        {"ReleaseDown", {"1"}}}},
      {"a refused start prints its status text",
       {"-dl", "4", "image.mimg"},
       Download({}, 11),
       1,
       "",
       "Format Error\n",
       {{"InitDown", {kConfig, "2", "2"}},
        {"StartDown", {"image.mimg", "4", "0", "1"}},
        {"ReleaseDown", {"1"}}}},
      {"an InitDown error is printed",
       {"-dl", "4", "image.mimg"},
       Download({}, 0, 8),
       1,
       "",
       "InitDown Error 8\n",
       {{"InitDown", {kConfig, "2", "2"}}}},
      {"download without an image", {"-dl", "4"}, {}, 2, "", "参数错误\n", {}},
      {"merge output without an image extension",
       {"-m", "folder", "out.bin"},
       {},
       2,
       "",
       "File Format Error\n",
       {}},
      {"merge with its code",
       {"-m", "folder", "out.mimgx", code32},
       Results(0, 0, 0),
       0,
       "OK\n",
       "",
       {{"MergeFile", {"folder", "out.mimgx", code32, "1"}}}},
      {"merge result text",
       {"-m", "folder", "out.mimg"},
       Results(4, 0, 0),
       1,
       "",
       "Password Error\n",
       {{"MergeFile", {"folder", "out.mimg", "(null)", "2"}}}},
      {"merge code of 33 characters refused",
       {"-m", "folder", "out.mimg", code32 + "c"},
       {},
       2,
       "",
       "加密码不符合要求: at most 32 ASCII characters\n",
       {}},
      {"merge code beyond ASCII refused",
       {"-m", "folder", "out.mimg", "密码"},
       {},
       2,
       "",
       "加密码不符合要求: at most 32 ASCII characters\n",
       {}},
      {"split without a folder", {"-s", "image.mimg"}, {}, 2, "", "参数错误\n", {}},
      {"split of an r14 image",
       {"-s", "image.mimgx", "out"},
       Results(0, 0, 0),
       0,
       "OK\n",
       "",
       {{"SplitFile", {"image.mimgx", "out", "(null)", "1"}}}},
      {"split result text, code passed",
       {"-s", "image.mimg", "out", "dec"},
       Results(0, 5, 0),
       1,
       "",
       "SHA Error\n",
       {{"SplitFile", {"image.mimg", "out", "dec", "2"}}}},
      {"split result without a text fails with its code",
       {"-s", "image.mimg", "out"},
       Results(0, 42, 0),
       1,
       "",
       "Split Error 42\n",
       {{"SplitFile", {"image.mimg", "out", "(null)", "2"}}}},
      {"diff of two kinds refused", {"-df", "a.mimgx", "b.mimg", "d"}, {}, 2, "", "格式错误\n", {}},
      {"diff of two r13 images",
       {"-df", "a.mimg", "b.mimg", "d"},
       Results(0, 0, 0),
       0,
       "OK\n",
       "",
       {{"DiffFile", {"a.mimg", "b.mimg", "d", "2"}}}},
      {"diff error with its code",
       {"-df", "a.mimg", "b.mimg", "d"},
       Results(0, 0, 3),
       1,
       "",
       "差分错误 3\n",
       {{"DiffFile", {"a.mimg", "b.mimg", "d", "2"}}}},
      {"diff needs exactly three files", {"-df", "a.mimg", "b.mimg"}, {}, 2, "", "参数错误\n", {}},
      {"-d alone matches nothing",
       {"-d"},
       {},
       2,
       "",
       "参数错误: -d is no option (-dl, -m, -s, -df, -h)\n",
       {}},
      {"unknown option",
       {"/x"},
       {},
       2,
       "",
       "参数错误: /x is no option (-dl, -m, -s, -df, -h)\n",
       {}},
      {"an option is not taken by its first letters",
       {"-merge", "folder", "out.mimgx"},
       Results(0, 0, 0),
       2,
       "",
       "参数错误: -merge is no option (-dl, -m, -s, -df, -h)\n",
       {}},
      {"nor is help",
       {"-hx"},
       {},
       2,
       "",
       "参数错误: -hx is no option (-dl, -m, -s, -df, -h)\n",
       {}},
      {"a download to a port written as its name",
       {"-dl", "com4", "image.mimg"},
       {},
       2,
       "",
       "参数错误: com4 is not a COM port number (for COM4 write 4)\n",
       {}},
      {"a download to port 0",
       {"-dl", "0", "image.mimg"},
       {},
       2,
       "",
       "参数错误: 0 is not a COM port number (for COM4 write 4)\n",
       {}},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is const, so arguments and script are copied into the run and the case stays as
    // written.
    const RunResult result = RunCli(c.args, c.script);
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // Checks arguments as well as names, so a wrong port, kind or config path fails here even when
    // the texts and the exit code are right.
    EXPECT_EQ(Significant(result.calls), c.calls);
  }
}

// The linger shows as a last sleep of 2000 ms, which the counting clock records without really
// waiting.
TEST(Flashcli, LingersTwoSecondsOnlyAfterASuccessfulDownload) {
  RunResult ok = RunCli({"-dl", "4", "a.mimg"}, Download({FakeStatus(0)}));
  // back() on an empty vector is undefined, so the test has to stop here if nothing was slept.
  ASSERT_FALSE(ok.sleeps.empty());
  EXPECT_EQ(ok.sleeps.back(), 2000);
  RunResult failed = RunCli({"-dl", "4", "a.mimg"}, Download({FakeStatus(3)}));
  // After a failure only wait steps of 10 ms may appear. How many there are depends on when the
  // status is seen, so the number is not checked; none at all would pass too.
  for (int ms : failed.sleeps) EXPECT_EQ(ms, kWaitStepMs);
}

// Built by hand instead of through RunCli, because it has to turn settling off and read the
// clock's final time.
TEST(Flashcli, DownloadWithoutFinalStatusTimesOutAfter600Seconds) {
  FakeScript script = Download({FakeStatus(4)});
  script.hold = true;  // nothing ever arrives
  FakeFlashcoreInstance().Reset(script);
  std::ostringstream out, err;
  CountingClock clock;
  // With settling on, each of the 60000 sleeps could wait up to 10 real seconds for events that
  // the script holds back.
  clock.settle = false;
  const int code = RunFlashcli({"flashcli", "-dl", "4", "a.mimg"}, FakeFlashcoreApi(), kConfig,
                               {out, err}, clock);
  EXPECT_EQ(code, kFlashcliFailed);
  // 60000 steps of 10 ms make exactly 600000 ms. The exact match also shows that no 2000 ms linger
  // was added after the timeout.
  EXPECT_EQ(clock.now_ms, 600000);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "Download Timeout: no final status in 600 s\n");
  const auto calls = Significant(FakeFlashcoreInstance().Calls());
  // Guards the index size() - 2 below, which would wrap around with fewer than two calls.
  ASSERT_GE(calls.size(), 2u);
  // A download that timed out may still be running, so it is stopped before its handle is
  // released, and nothing is called after that.
  EXPECT_EQ(calls[calls.size() - 2].first, "StopDown");
  EXPECT_EQ(calls.back().first, "ReleaseDown");
}

// The three spellings of help must give the same text on standard output with status 0.
TEST(Flashcli, UsageText) {
  for (const char* option : {"-h", "-help", "--help"}) {
    SCOPED_TRACE(option);
    const RunResult result = RunCli({option}, {});
    EXPECT_EQ(result.exit_code, 0);
    std::istringstream lines(result.out);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    // Stops the test if lines are missing, since the fixed indexes below would read past the end.
    // The last block starts at 32 and has 4 lines, which makes 36.
    ASSERT_EQ(got.size(), 36u);
    EXPECT_EQ(got[0], "<-dl> :");
    EXPECT_EQ(got[3], "<PortNo.> 串口号（例如com4，写4）。 ");
    EXPECT_EQ(got[7], "");
    EXPECT_EQ(got[12], "<File> 合并目标文件,必须加上正确的扩展名。扩展名必须为mimgx或mimg");
    EXPECT_EQ(got[24], "<-df> :");
    EXPECT_EQ(got[30], "成功打印OK,失败打印失败结果");
    // Each status the program ends with, with its meaning.
    EXPECT_EQ(std::vector<std::string>(got.begin() + 32, got.end()),
              (std::vector<std::string>{
                  "Exit status:", "  0  done (OK printed), or -h/--help",
                  "  1  the operation failed, or the Flashcore library is not available",
                  "  2  wrong or missing arguments"}));
  }
  // No arguments at all: the usage goes to standard error with exit code 2, so a script that
  // forgot them does not take the run for a success.
  const RunResult bare = RunCli({}, {});
  EXPECT_EQ(bare.exit_code, kFlashcliBadArguments);
  EXPECT_EQ(bare.out, "");
  EXPECT_NE(bare.err.find("<-dl> :"), std::string::npos);
}

// Each operation is tried, as each reaches the library through a different function of the table.
TEST(Flashcli, MissingLibrarySaysNotAvailable) {
  const FlashcoreApi missing = MissingFlashcoreApi();
  const Args runs[] = {{"flashcli", "-dl", "4", "a.mimg"},
                       {"flashcli", "-m", "f", "o.mimg"},
                       {"flashcli", "-s", "i.mimg", "f"},
                       {"flashcli", "-df", "a.mimg", "b.mimg", "d"}};
  for (const Args& args : runs) {
    // args[1] is the option, which names the failing run in the test output.
    SCOPED_TRACE(args[1]);
    std::ostringstream out, err;
    CountingClock clock;
    EXPECT_EQ(RunFlashcli(args, missing, kConfig, {out, err}, clock), kFlashcliFailed);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), std::string(kFlashcoreMissingText) + "\n");
    // A missing library has to be noticed before any waiting: a sleep here would mean that the
    // download loop was entered or the success linger was taken.
    EXPECT_TRUE(clock.sleeps.empty());
  }
}

}  // namespace
}  // namespace qn
