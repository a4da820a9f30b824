// The viewer program: its command line, its start with a program folder of its own, its exit.
#include "tracelens/app/tracelens_app.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/ini_file.h"
#include "platform/instance_lock.h"
#include "platform/program_folder.h"
#include "platform/tests/test_support.h"
#include "testkit/child_program.h"
#include "testkit/modem_frames.h"
#include "testkit/sim_modem.h"
#include "tracelens/autotest/autotest_main_ctrl.h"
#include "tracelens/autotest/autotest_panel.h"
#include "tracelens/autotest/case_file.h"
#include "tracelens/autotest/result_panes.h"
#include "tracelens/app/viewer_engine.h"
#include "tracelens/capture/config/shared_ini.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/core/record_payloads.h"
#include "tracelens/capture/core/trace_record.h"
#include "tracelens/capture/decode/decode_dict.h"
#include "tracelens/capture/decode/decode_library_file.h"
#include "tracelens/capture/decode/sigunpack_binding.h"
#include "tracelens/capture/link/capture_losses.h"
#include "tracelens/capture/link/tests/fake_trace_server.h"
#include "tracelens/capture/store/store_schema.h"
#include "tracelens/msgviews/air_dlg.h"
#include "tracelens/ui/connect/port_choice.h"
#include "tracelens/ui/switch_db_dialog.h"
#include "tracelens/ui/loglist/log_list_view.h"
#include "tracelens/shell/command_ids.h"
#include "tracelens/shell/companion_launcher.h"
#include "tracelens/shell/main_frame.h"
#include "tracelens/shell/main_view.h"
#include "tracelens/shell/status_bar.h"
#include "tracelens/shell/tests/serve_until.h"
#include "tracelens/shell/tests/shell_test_support.h"

extern char** environ;

namespace qn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ServeUntil;

TEST(TracelensCommandLine, ParsesHelpFileAndErrors) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool help;
    std::string file;
    bool error;
  };
  const Case cases[] = {
      {"nothing", {}, false, "", false},
      {"help", {"--help"}, true, "", false},
      {"short help", {"-h"}, true, "", false},
      {"absolute store", {"/data/a.qnl"}, false, "/data/a.qnl", false},
      {"relative archive", {"x/../b.qnz"}, false, (fs::current_path() / "b.qnz").string(), false},
      {"file after --",
       {"--", "-odd.qnl"},
       false,
       (fs::current_path() / "-odd.qnl").string(),
       false},
      {"unknown option", {"--bogus"}, false, "", true},
      {"two files", {"a.qnl", "b.qnl"}, false, (fs::current_path() / "a.qnl").string(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.file, c.file);
    EXPECT_EQ(!line.error.empty(), c.error);
  }
}

TEST(TracelensCommandLine, ConnectRunForAndSnapshotOptions) {
  struct Case {
    std::vector<std::string> args;
    int com, seconds;
    std::string snapshot;
    bool error;
  };
  const Case cases[] = {
      {{"--connect", "97", "--run-for", "5", "--snapshot", "/tmp/w.png"},
       97,
       5,
       "/tmp/w.png",
       false},
      {{"--connect", "0"}, 0, -1, "", false},
      {{"--connect", "42212"}, 42212, -1, "", false},  // server port 65535
      {{"--connect", "42213"}, -1, -1, "", true},      // one past it
      {{"--connect", "x7"}, -1, -1, "", true},
      {{"--connect"}, -1, -1, "", true},
      {{"--run-for", "-1"}, -1, -1, "", true},
      {{"--run-for", "86400"}, -1, 86400, "", false},
      {{"--run-for", "86401"}, -1, -1, "", true},
      {{"--snapshot", "w.png"}, -1, -1, "w.png", true},  // only with --run-for
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& arg : c.args) name += arg + " ";
    SCOPED_TRACE(name);
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(!line.error.empty(), c.error) << line.error;
    if (c.error) continue;
    EXPECT_EQ(line.connect_com, c.com);
    EXPECT_EQ(line.run_seconds, c.seconds);
    EXPECT_EQ(line.snapshot, c.snapshot);
  }
}

// A program folder with the shared ini and a Release14 decode library, and private XDG folders.
class TracelensProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::qn::testing::WriteFile(home_.Path() / "qnDownLoadCfg.ini",
                             "[DownInfo]\nReleaseVer3GPP=1\n[DevInfo]\nShowBle=1\n");
    const std::string xml = "<full/>";
    const std::vector<std::uint8_t> full(xml.begin(), xml.end());
    fs::create_directories(home_.Path() / "DecodeLibrary/R14");
    ::qn::testing::WriteBytes(home_.Path() / "DecodeLibrary/R14/qnDecode",
                              PackDecodeLibrary(full, std::nullopt, kDefaultDecodeScrambleKey));
    fs::create_directories(xdg_.Path() / "run");
    fs::permissions(xdg_.Path() / "run", fs::perms::owner_all);
  }

  // Starts the program with `args`: its standard output into "out.txt" of the program folder,
  // its standard error into "err.txt".
  pid_t Start(const std::vector<std::string>& args) { return StartProgram(QN_TRACELENS_EXE, args); }

  pid_t StartProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv_text = {program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (home_.Path() / "out.txt").string();
    const std::string err = (home_.Path() / "err.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // The exit status, or -1 when the program did not end within the bound (it is then killed so
  // the test does not hang).
  static int WaitExit(pid_t pid, std::chrono::seconds bound = 20s) {
    const auto until = std::chrono::steady_clock::now() + bound;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  std::string Out() const { return ::qn::testing::ReadFile(home_.Path() / "out.txt"); }
  std::string Err() const { return ::qn::testing::ReadFile(home_.Path() / "err.txt"); }
  // Both, for a failure's report.
  std::string Printed() const { return Out() + Err(); }

  bool LogHas(const std::string& text) const { return LogCount(text) > 0; }
  // How often `text` stands in the program's application log.
  std::size_t LogCount(const std::string& text) const {
    std::size_t count = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home_.Path() / "LogTmpData", ec)) {
      if (!entry.is_regular_file()) continue;
      const std::string log = ::qn::testing::ReadFile(entry.path());
      for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    }
    return count;
  }

  std::size_t FilesBelow(const fs::path& dir, const std::string& name) const {
    std::size_t count = 0;
    if (!fs::exists(dir)) return 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (name.empty() || entry.path().filename() == name) ++count;
    }
    return count;
  }

  ::qn::testing::TempDir home_, xdg_;
  ::qn::testing::ScopedEnv qn_home_{"QN_HOME", home_.Dir()};
  ::qn::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", xdg_.Dir() + "run"};
  ::qn::testing::ScopedEnv config_{"XDG_CONFIG_HOME", xdg_.Dir() + "config"};
  ::qn::testing::ScopedEnv documents_{"XDG_DOCUMENTS_DIR", xdg_.Dir() + "Documents"};
  ::qn::testing::ScopedEnv platform_{"QT_QPA_PLATFORM", "offscreen"};
};

TEST_F(TracelensProgramTest, StartsOffscreenAndEndsCleanly) {
  const pid_t pid = Start({});
  ASSERT_GT(pid, 0);
  bool started = false;
  for (int i = 0; i < 1000 && !started; ++i) {
    std::this_thread::sleep_for(20ms);
    started = LogHas("tracelens started");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0)
        << "ended during start-up: " << Printed();
  }
  ASSERT_TRUE(started);
  EXPECT_EQ(FilesBelow(xdg_.Path() / "run", "all.tmp"), 1u);  // the unpacked library
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(WaitExit(pid), 0) << Printed();
  EXPECT_EQ(FilesBelow(xdg_.Path() / "run", "all.tmp"), 0u);
  EXPECT_EQ(FilesBelow(home_.Path() / "dump", ""), 0u);
}

// A crash leaves its dump in the program folder's "dump" and says so on standard error.
TEST_F(TracelensProgramTest, ACrashWritesItsDumpAndSaysWhereItGoes) {
  const pid_t pid = Start({});
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 1000 && !LogHas("tracelens started"); ++i) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(LogHas("tracelens started"));
  ASSERT_EQ(kill(pid, SIGSEGV), 0);
  EXPECT_EQ(WaitExit(pid), 128 + SIGSEGV);
  EXPECT_NE(Err().find("tracelens app crash,please copy dump folder to quarn manager."),
            std::string::npos)
      << Printed();
  EXPECT_GE(FilesBelow(home_.Path() / "dump", ""), 1u);
}

// The companion programs the suite builds itself stand where the viewer's tool commands start
// them: beside the viewer, under the names of its command table.
TEST_F(TracelensProgramTest, CompanionProgramsOfTheSuiteStandBesideTheViewer) {
  const fs::path folder = fs::path(QN_TRACELENS_EXE).parent_path();
  for (const int command : {cmd::kCellsift, cmd::kCodeforge}) {
    const std::string file(CompanionFile(command).value_or(""));
    SCOPED_TRACE(file);
    ASSERT_EQ(access((folder / file).c_str(), X_OK), 0);
    EXPECT_EQ(WaitExit(StartProgram((folder / file).string(), {"--help"})), 0);
    EXPECT_EQ(Out().rfind("usage: " + file, 0), 0u);
  }
}

TEST_F(TracelensProgramTest, HelpAndWrongArguments) {
  EXPECT_EQ(WaitExit(Start({"--help"})), 0);
  EXPECT_NE(Out().find("usage: tracelens"), std::string::npos);
  EXPECT_EQ(WaitExit(Start({"--bogus"})), 2);
  EXPECT_NE(Err().find("unknown option --bogus"), std::string::npos);
}

// A TCP port of 127.0.0.1 where nothing listens (the system's choice of a free one).
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                     getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0;
  close(fd);
  return bound ? ntohs(addr.sin_port) : 0;
}

// With --run-for or --connect nobody answers a box: a start-up failure, and under --run-for any
// failure, goes to standard error and ends the program with status 1.
TEST_F(TracelensProgramTest, FailuresOfAnUnattendedRunGoToStandardErrorWithStatusOne) {
  const std::string missing = home_.Dir() + "missing.qnl";
  // A run shorter than the tries of --connect still says why it had no capture.
  const int free_port = FreeLoopbackPort();
  ASSERT_GT(free_port, kServerPortBase);
  const std::string no_server_com = std::to_string(free_port - kServerPortBase);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool remove_library;
    std::string told;
  };
  const Case cases[] = {
      {"file that cannot be opened",
       {"--run-for", "2", missing},
       false,
       "tracelens: open file error: " + missing},
      {"a folder given as the store",
       {"--run-for", "2", home_.Dir() + "DecodeLibrary"},
       false,
       "tracelens: open file error: " + home_.Dir() +
           "DecodeLibrary: it is a folder, not a log "
           "file\n"},
      {"no trace server within the run",
       {"--connect", no_server_com, "--run-for", "1"},
       false,
       "tracelens: Cannot connect to the trace server at 127.0.0.1:" + std::to_string(free_port)},
      {"no decode library, --run-for", {"--run-for", "30"}, true, "R14/qnDecode open fail"},
      {"no decode library, --connect", {"--connect", "5"}, true, "R14/qnDecode open fail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.remove_library) fs::remove_all(home_.Path() / "DecodeLibrary");
    EXPECT_EQ(WaitExit(Start(c.args)), 1);
    EXPECT_NE(Err().find(c.told), std::string::npos) << Printed();
  }
}

// --connect where no trace server listens, with a run longer than the tries: the run ends when
// the last try failed, not at the end of its time.
TEST_F(TracelensProgramTest, ARunThatCannotConnectEndsWhenTheTriesAreOver) {
  const int free_port = FreeLoopbackPort();
  ASSERT_GT(free_port, kServerPortBase);
  // The tries take 10 s; a program still running after 120 s is killed and reads -1.
  EXPECT_EQ(WaitExit(Start({"--connect", std::to_string(free_port - kServerPortBase), "--run-for",
                            "600"}),
                     120s),
            1);
  EXPECT_NE(Err().find("tracelens: Cannot connect to the trace server at 127.0.0.1:" +
                       std::to_string(free_port)),
            std::string::npos)
      << Printed();
}

// --connect where no trace server listens, without --run-for: the last failure is shown in a
// box; a signal during the tries or after the last one ends the program with status 1 and the
// failure on standard error, and nothing of the books of a capture that never ran.
TEST_F(TracelensProgramTest, ASignalAfterAFailedConnectTellsWhyWithStatusOne) {
  const int free_port = FreeLoopbackPort();
  ASSERT_GT(free_port, kServerPortBase);
  const std::string failed = "connect to the trace server on port " + std::to_string(free_port);
  for (const std::size_t tries : {std::size_t{1}, std::size_t{40}}) {
    SCOPED_TRACE(tries);
    fs::remove_all(home_.Path() / "LogTmpData");
    const pid_t pid = Start({"--connect", std::to_string(free_port - kServerPortBase)});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 3000 && LogCount(failed) < tries; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(LogCount(failed), tries);
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitExit(pid), 1);
    const std::string out = Out(), err = Err();
    EXPECT_NE(err.find("tracelens: Cannot connect to the trace server at 127.0.0.1:" +
                       std::to_string(free_port)),
              std::string::npos)
        << Printed();
    // No capture ran: nothing is told of a capture's books.
    EXPECT_EQ(err.find("drops are not known"), std::string::npos) << err;
  }
}

// A trace server that sends faster than the store takes the records: the receive queue drops,
// and SIGTERM comes while records still wait. The store's stop takes or counts them, and the
// counts told on standard error and in the application log are the ones the stopped store
// wrote last; what was stored and counted is no more than was sent.
TEST_F(TracelensProgramTest, SIGTERMDuringAFloodTellsWhatTheStoreCountedAsItStopped) {
  test::FakeTraceServer server;
  ASSERT_GT(server.Port(), kServerPortBase);
  const pid_t pid =
      Start({"--connect", std::to_string(server.Port() - kServerPortBase), "--run-for", "600"});
  ASSERT_TRUE(server.WaitForClient(20s));
  constexpr std::uint64_t kSent = 600000;
  server.StartStreaming(kSent, 16);
  const std::string queue_full = " records lost so far (receive queue full)";
  for (int i = 0; i < 6000 && !LogHas(queue_full); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(LogHas(queue_full));
  ASSERT_EQ(kill(pid, SIGTERM), 0);

  EXPECT_EQ(WaitExit(pid, 60s), 1);
  const std::string out = Out(), err = Err();
  std::string log;
  for (const auto& entry : fs::recursive_directory_iterator(home_.Path() / "LogTmpData")) {
    if (entry.is_regular_file()) log += ::qn::testing::ReadFile(entry.path());
  }
  const long long lost = ::qn::testing::LastNumberBefore(log, queue_full);
  ASSERT_GT(lost, 0) << log;
  const std::string told = std::to_string(lost) + " records lost (receive queue full)";
  EXPECT_NE(err.find("tracelens: " + told + "\n"), std::string::npos) << Printed();
  EXPECT_TRUE(LogHas("tracelens: the run ends with " + told)) << log;
  const long long not_stored = ::qn::testing::LastNumberBefore(log, " rows not stored so far");
  if (not_stored > 0) {
    EXPECT_NE(err.find("tracelens: " + std::to_string(not_stored) + " rows not stored\n"),
              std::string::npos)
        << Printed();
  }
  const auto store_at = out.find("store ");
  ASSERT_NE(store_at, std::string::npos) << out;
  CppSQLite3DB db;
  ASSERT_TRUE(db.Open(out.substr(store_at + 6, out.find('\n', store_at) - store_at - 6), true));
  const long long stored = db.ExecScalar("select count(*) from Tracelens where TRaceId = 2");
  EXPECT_GT(stored, 0);
  EXPECT_LE(stored + lost + std::max(not_stored, 0LL), static_cast<long long>(kSent));
}

// With someone at the screen a start-up failure (no decode library, a refused setting) shows
// its box and waits for OK before anything started; standard error has the failure at once all
// the same, for whoever started the viewer from a terminal. A stop signal (a closed terminal's
// SIGHUP too) ends the viewer while the box waits, with the failure's status.
TEST_F(TracelensProgramTest, AStartUpFailureInABoxIsOnStandardErrorToo) {
  struct Case {
    const char* name;
    bool remove_library;
    const char* ini;
    std::string told;
    int status;
  };
  const Case cases[] = {
      {"refused setting", false, "[LogInfo]\nCycDown=0x1z\n",
       "tracelens: CycDown=0x1z in [LogInfo] of " + home_.Dir() + "qnDownLoadCfg.ini is not", 2},
      {"no decode library", true, "[DownInfo]\nReleaseVer3GPP=1\n",
       "tracelens: " + home_.Dir() + "DecodeLibrary/R14/qnDecode open fail\n", 1},
  };
  for (const Case& c : cases) {
    for (const int signal : {SIGTERM, SIGHUP}) {
      const std::string name = std::string("SIG") + sigabbrev_np(signal);
      SCOPED_TRACE(std::string(c.name) + ", " + name);
      fs::remove_all(home_.Path() / "LogTmpData");
      if (c.remove_library) fs::remove_all(home_.Path() / "DecodeLibrary");
      ::qn::testing::WriteFile(home_.Path() / "qnDownLoadCfg.ini", c.ini);
      const pid_t pid = Start({});
      ASSERT_GT(pid, 0);
      bool seen = false;
      for (int i = 0; i < 1000 && !seen; ++i) {
        std::this_thread::sleep_for(20ms);
        seen = Err().find(c.told) != std::string::npos;
      }
      EXPECT_TRUE(seen) << Printed();
      int status = 0;
      EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended without waiting for the box's OK";
      EXPECT_FALSE(LogHas("tracelens started"));
      ASSERT_EQ(kill(pid, signal), 0);
      EXPECT_EQ(WaitExit(pid, 30s), c.status) << Printed();
      EXPECT_EQ(Out(), "");
      EXPECT_TRUE(LogHas("tracelens: ended by " + name)) << Printed();
    }
  }
}

// Pane widths and counts from a hostile layout file crashed the status bar's paint or kept the
// start-up from ending.
TEST_F(TracelensProgramTest, HostileLayoutFileStartsAndEnds) {
  std::string items = "<i StatusBarType=\"0\" StatusBarValid=\"1\" StatusPaneWidth=\"99999999\"/>";
  for (int i = 0; i < 2000; ++i) items += "<i StatusBarType=\"8\" StatusBarValid=\"1\"/>";
  ::qn::testing::WriteFile(
      home_.Path() / "AppConfig.xml",
      "<Cfg ToolVer=\"T\"><StatusBarPane Valid=\"1\" EnableCount=\"100000000\">"
      "<StatusBarPaneItem ClassName=\"Vector\">" +
          items + "</StatusBarPaneItem></StatusBarPane></Cfg>");
  EXPECT_EQ(WaitExit(Start({"--run-for", "1", "--snapshot", home_.Dir() + "w.png"})), 0)
      << Printed();
  EXPECT_TRUE(fs::exists(home_.Path() / "w.png"));
}

// QN_HOME names the folder of settings and data; the companion programs stand beside the
// viewer (here: beside this test), and start from there.
TEST_F(TracelensProgramTest, CompanionStartsFromTheProgramsFolderWhateverQnHome) {
  ASSERT_NE(fs::path(home_.Dir()), fs::path(ExecutableDir()));
  testing::ScriptedPrompt prompt;
  ProgramLauncher launcher(prompt);
  const pid_t pid = launcher.Launch("cellsift");
  EXPECT_GT(pid, 0);
  EXPECT_EQ(prompt.errors, std::vector<std::string>{});
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

// What the RRC decoder names the sample trace's RRC connection request, as an SQL text.
const std::string kRrcRowContent = "'RRCConnectionRequest-NB'";

TEST_F(TracelensProgramTest, UnusableDecodeLibraryIsToldAndEndsStartUp) {
  struct Case {
    const char* name;
    const char* ini;
    bool remove_library;
    const char* told;
  };
  const Case cases[] = {
      {"library missing", "[DownInfo]\nReleaseVer3GPP=1\n", true, "open fail"},
      {"release out of range", "[DownInfo]\nReleaseVer3GPP=9\n", false,
       "ReleaseVer3GPP=9 in [DownInfo] of "},
      {"release not a number", "[DownInfo]\nReleaseVer3GPP=abc\n", false,
       "ReleaseVer3GPP=abc in [DownInfo] of "},
      {"release empty", "[DownInfo]\nReleaseVer3GPP=\n", false,
       "qnDownLoadCfg.ini is empty, not a decode library (0 Release13, 1 Release14, 2 Master)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::qn::testing::WriteFile(home_.Path() / "qnDownLoadCfg.ini", c.ini);
    if (c.remove_library) fs::remove_all(home_.Path() / "DecodeLibrary");
    testing::ScriptedPrompt prompt;
    RecordDispatcher dispatcher;
    CAppConfig config;
    ViewerEngine engine(prompt, dispatcher, config);
    EXPECT_FALSE(engine.LoadDecodeLibrary());
    ASSERT_EQ(prompt.errors.size(), 1u);
    EXPECT_NE(prompt.errors[0].find(c.told), std::string::npos) << prompt.errors[0];
  }
}

// A stored capture opened for viewing is replayed through the engine's control thread and the
// dispatcher: its air messages reach the Air Message pane on the user-interface thread.
// The lists, filters, exports and AutoTest read module and level names from the process's
// dictionary: the engine's decode library must fill that one, not a copy of its own.
TEST_F(TracelensProgramTest, DecodeLibraryNamesReachTheProcessDictionary) {
  const std::string xml =
      "<xmlInfo><enumlist><enum name=\"QN_SRC_E\"><m name=\"LRRC\" value=\"12\"/></enum>"
      "</enumlist></xmlInfo>";
  ::qn::testing::WriteBytes(home_.Path() / "DecodeLibrary/R14/qnDecode",
                            PackDecodeLibrary(std::vector<std::uint8_t>(xml.begin(), xml.end()),
                                              std::nullopt, kDefaultDecodeScrambleKey));
  testing::ScriptedPrompt prompt;
  RecordDispatcher dispatcher;
  CAppConfig config;
  ViewerEngine engine(prompt, dispatcher, config);
  ASSERT_TRUE(engine.LoadDecodeLibrary());
  EXPECT_EQ(CDecodeDict::GetInstance()->SrcName(12), "LRRC");
}

TEST_F(TracelensProgramTest, OpenedStoreReplaysAirMessagesToTheAirPane) {
  testing::EnsureApplication();
  const std::string store = home_.Dir() + "saved.qnl";
  {
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(store, true));
    db.ExecDML(std::string(schema::kCreateTracelens));
    CppSQLite3Statement insert = db.Compile(std::string(schema::kInsertRow));
    struct Row {
      int record_class;
      int trace_id;
    };
    // Columns TRaceId and ClassId hold the record class and the TraceId.
    const Row rows[] = {{5, 0x50000}, {1, 77}, {5, 0x50001}, {9, 0x80001}};
    int index_id = 0;
    for (const Row& row : rows) {
      // An AirMsgPayload without message: kind (0 RRC, 1 NAS) by the TraceId, usLen 4,
      // ucPdu 1 (for NAS: downlink).
      const std::uint8_t payload[] = {static_cast<std::uint8_t>(row.trace_id & 1), 0, 4, 0,
                                      1, 0, 0, 0};
      insert.BindInt(1, ++index_id);
      insert.BindInt(2, row.record_class);
      insert.BindInt(3, row.trace_id);
      for (int column = 4; column <= 10; ++column) insert.BindInt(column, 0);
      insert.BindText(11, "");
      insert.BindBlob(12, payload);
      ASSERT_EQ(insert.ExecDML(), 1);
    }
  }
  testing::ScriptedPrompt prompt;
  RecordDispatcher dispatcher;
  CAppConfig config;
  {
    // The window goes before the store's connection, as in the program.
    QMainWindow frame;
    auto* view = new TracelensView(frame, dispatcher);
    frame.setCentralWidget(view);
    {
      ViewerEngine engine(prompt, dispatcher, config);
      ASSERT_TRUE(engine.LoadDecodeLibrary());
      engine.StartEngine(xdg_.Dir() + "Documents", "");
      engine.SetView(view);
      EXPECT_EQ(engine.OpenLogFile(store), "");
      QElapsedTimer timer;
      timer.start();
      while (view->AirWindow()->Queue().RowCount() < 2 && timer.elapsed() < 10000) {
        QCoreApplication::processEvents();
      }
      engine.Shutdown();
    }
    const AirDecodeQueue& rows = view->AirWindow()->Queue();
    ASSERT_EQ(rows.RowCount(), 2u);
    EXPECT_EQ(rows.IndexIdAt(0), 1);
    EXPECT_EQ(rows.IndexIdAt(1), 3);
    EXPECT_EQ(rows.Text(1, 4), "NAS_DL_AIR_MSG");
    EXPECT_TRUE(prompt.errors.empty());
    view->Shutdown();
  }
  ReleaseLogDb();
}

// A store opened from the frame reaches the Air Message pane whole, and once only when a switch
// of the parsing library opens it again: the view lets go of the last store's rows before the
// replay starts, never after it has fed the pane the first rows.
TEST_F(TracelensProgramTest, StoreOpenedFromTheFrameReplaysEveryAirMessageOnce) {
  testing::EnsureApplication();
  constexpr int kAirRows = 10000;
  const std::string store = home_.Dir() + "many.qnl";
  {
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(store, true));
    db.ExecDML(std::string(schema::kCreateTracelens));
    db.BeginTransaction();
    CppSQLite3Statement insert = db.Compile(std::string(schema::kInsertRow));
    // An RRC AirMsgPayload without message (usLen 4, ucPdu 1), then a string log, in turn.
    const std::uint8_t payload[] = {0, 0, 4, 0, 1, 0, 0, 0};
    for (int index_id = 1; index_id <= 2 * kAirRows; ++index_id) {
      const bool air = index_id % 2 == 1;
      insert.BindInt(1, index_id);
      insert.BindInt(2, air ? 5 : 1);
      insert.BindInt(3, air ? 0x50000 : 77);
      for (int column = 4; column <= 10; ++column) insert.BindInt(column, 0);
      insert.BindText(11, "");
      insert.BindBlob(12, payload);
      ASSERT_EQ(insert.ExecDML(), 1);
    }
    db.CommitTransaction();
  }
  testing::ScriptedPrompt prompt;
  RecordDispatcher dispatcher;
  CAppConfig config;
  AppValues app;
  std::size_t shown = 0;
  std::size_t shown_again = 0;
  {
    ViewerEngine engine(prompt, dispatcher, config);
    ASSERT_TRUE(engine.LoadDecodeLibrary());
    engine.StartEngine(xdg_.Dir() + "Documents", "");
    MainFrame frame(ShellContext{app, config, prompt, engine, dispatcher});
    engine.SetView(frame.View());
    const AirDecodeQueue& rows = frame.View()->AirWindow()->Queue();
    // Waits for the replay's rows, then a little longer for any row shown twice.
    const auto replayed = [&rows] {
      QElapsedTimer timer;
      timer.start();
      while (rows.RowCount() < kAirRows && timer.elapsed() < 30000) {
        QCoreApplication::processEvents();
      }
      QTest::qWait(500);
      return rows.RowCount();
    };
    frame.OpenStorePath(store);
    shown = replayed();
    EXPECT_EQ(rows.IndexIdAt(0), 1);

    // Release 13: the same store is opened again and replayed through the new library.
    fs::create_directories(home_.Path() / "DecodeLibrary/R13");
    fs::copy_file(home_.Path() / "DecodeLibrary/R14/qnDecode",
                  home_.Path() / "DecodeLibrary/R13/qnDecode");
    prompt.answers = {PromptAnswer::kOk};
    frame.OnParsingLibrary(0);
    ASSERT_EQ(app.m_nReleaseVer3GPP, 0);
    shown_again = replayed();
    frame.QuitNow();
  }
  EXPECT_EQ(shown, std::size_t{kAirRows});
  EXPECT_EQ(shown_again, std::size_t{kAirRows});
  EXPECT_TRUE(prompt.errors.empty());
  ReleaseLogDb();
}

// A played store carries a copy of the case file it was captured with; the next store opened
// without one shows the program folder's case file, not the copy the store before left.
TEST_F(TracelensProgramTest, AStoreWithoutACaseCopyShowsTheCaseFileProper) {
  testing::EnsureApplication();
  const auto book_named = [](const char* name) {
    autotest::CaseBook book;
    book.caseInfos = {autotest::CaseInfo{.caseInfoId = 1, .caseInfoName = name}};
    book.lastCaseInfoId = 1;
    return book;
  };
  ASSERT_TRUE(autotest::WriteCaseFile(home_.Dir() + "AutoTest.xml", book_named("proper")).ok());
  const auto make_store = [&](const std::string& path, const char* copy_name) {
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(path, true));
    db.ExecDML(std::string(schema::kCreateTracelens));
    if (!copy_name) return;
    db.ExecDML(std::string(schema::kCreateAutoTestTable));
    const std::string copy = autotest::CaseFileText(book_named(copy_name));
    CppSQLite3Statement insert = db.Compile(std::string(schema::kInsertAutoTest));
    insert.BindBlob(1, std::vector<std::uint8_t>(copy.begin(), copy.end()));
    ASSERT_EQ(insert.ExecDML(), 1);
  };
  const std::string with_copy = home_.Dir() + "with_copy.qnl";
  const std::string without = home_.Dir() + "without.qnl";
  make_store(with_copy, "from the store");
  make_store(without, nullptr);
  testing::ScriptedPrompt prompt;
  RecordDispatcher dispatcher;
  CAppConfig config;
  AppValues app;
  {
    ViewerEngine engine(prompt, dispatcher, config);
    ASSERT_TRUE(engine.LoadDecodeLibrary());
    engine.StartEngine(xdg_.Dir() + "Documents", "");
    MainFrame frame(ShellContext{app, config, prompt, engine, dispatcher});
    engine.SetView(frame.View());
    frame.ExecuteCommand(cmd::kAutoTest);
    const QTableWidget* top_cases = frame.View()->AutoTestPanel()->Form()->TopCasePane()->Table();
    frame.OpenStorePath(with_copy);
    EXPECT_EQ(top_cases->item(0, 1)->text().toStdString(), "from the store");
    frame.OpenStorePath(without);
    EXPECT_EQ(top_cases->item(0, 1)->text().toStdString(), "proper");
    EXPECT_FALSE(fs::exists(home_.Path() / "tmpXml/AutoTest.xml"));
    frame.QuitNow();
  }
  EXPECT_TRUE(prompt.errors.empty());
  ReleaseLogDb();
}

// The texts of the status bar's panes.
std::vector<std::string> PaneTexts(const MainFrame& frame) {
  std::vector<std::string> texts;
  for (int pane = 0; pane < frame.StatusBar()->PaneCount(); ++pane) {
    texts.push_back(frame.StatusBar()->Pane(pane)->text().toStdString());
  }
  return texts;
}

// "SwitchDB" rebuilds a mini-mode capture from the raw records it kept, decoding them with a
// chosen loginfo.info for that rebuild only: the rebuilt rows read with the chosen formats,
// the viewer's own formats and the program folder's file stay as they were. The store that
// was open before is closed: the list is empty and the status bar names it no more.
TEST_F(TracelensProgramTest, SwitchDbRebuildsAMiniStoreWithAChosenFormatFile) {
  testing::EnsureApplication();
  ::qn::testing::ScopedEnv data_home("XDG_DATA_HOME", xdg_.Dir() + "data");
  const std::string shipped = "softVer:V1\n$I:1,S:shipped %d\n";
  ::qn::testing::WriteFile(home_.Path() / "loginfo.info", shipped);
  ::qn::testing::WriteFile(home_.Path() / "chosen.info", "softVer:V2\n$I:1,S:chosen %d\n");
  const std::string source = home_.Dir() + "mini.qnl";
  {
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(source, true));
    db.ExecDML(std::string(schema::kCreateSourcePayLog));
    const Bytes args = {7, 0, 0, 0};
    const Bytes record = BuildDiagItem(BuildDeviceMessage(
        {0xEFFEA55A, 1, MakeTraceWord(2, 0), 0}, BuildFormatLogPayload(3, 2, 1, args)));
    CppSQLite3Statement insert = db.Compile(std::string(schema::kInsertSourcePayLog));
    insert.BindBlob(1, record);
    ASSERT_EQ(insert.ExecDML(), 1);
  }
  const fs::path target = home_.Path() / "rebuilt";
  testing::ScriptedPrompt prompt;
  RecordDispatcher dispatcher;
  CAppConfig config;
  AppValues app;
  config.m_strToolVer = "Tracelens V1.0";
  StatusBarPaneItem name_pane;  // the pane that names the tool or the store open
  name_pane.StatusBarValid = 1;
  config.StatusBarPane.Items = {name_pane};
  {
    ViewerEngine engine(prompt, dispatcher, config);
    ASSERT_TRUE(engine.LoadDecodeLibrary());
    engine.StartEngine(xdg_.Dir() + "Documents", "");
    MainFrame frame(ShellContext{app, config, prompt, engine, dispatcher});
    engine.SetView(frame.View());
    const std::string viewed = home_.Dir() + "viewed.qnl";
    {
      CppSQLite3DB db;
      ASSERT_TRUE(db.Open(viewed, true));
      db.ExecDML(std::string(schema::kCreateTracelens));
      db.ExecDML("insert into Tracelens(IndexId, Content) values(1, 'viewed row')");
    }
    frame.OpenStorePath(viewed);
    ASSERT_EQ(frame.View()->MainList()->Model()->RowCount(), 1);
    ASSERT_EQ(PaneTexts(frame), std::vector<std::string>{"viewed.qnl"});
    ASSERT_TRUE(frame.Action(cmd::kSwitchDb)->isEnabled());
    QWidget* parent = nullptr;
    QTimer::singleShot(50, [&] {
      auto* dialog = qobject_cast<CSwithDb*>(QApplication::activeModalWidget());
      if (!dialog) return;
      parent = dialog->parentWidget();
      dialog->SetRequest({source, home_.Dir() + "chosen.info", target.string(), false});
      QObject::connect(dialog, &CSwithDb::RebuildFinished, dialog, &QDialog::reject);
      dialog->OkButton()->click();
    });
    EXPECT_TRUE(frame.ExecuteCommand(cmd::kSwitchDb));
    EXPECT_EQ(parent, frame.View());
    EXPECT_EQ(prompt.told, std::vector<std::string>{"save ok"});
    EXPECT_EQ(CDecodeDict::GetInstance()->GetFormat(1), "shipped %d");
    EXPECT_EQ(frame.View()->MainList()->Model()->RowCount(), 0);
    EXPECT_EQ(PaneTexts(frame), std::vector<std::string>{"Tracelens V1.0"});
    frame.QuitNow();
  }
  EXPECT_EQ(::qn::testing::ReadFile(home_.Path() / "loginfo.info"), shipped);
  ASSERT_TRUE(fs::is_directory(target));
  std::vector<fs::path> saved;
  for (const auto& entry : fs::directory_iterator(target)) saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 1u);
  CppSQLite3DB rebuilt;
  ASSERT_TRUE(rebuilt.Open(saved[0].string(), true));
  CppSQLite3Query rows = rebuilt.ExecQuery("select Content from Tracelens where TRaceId = 2");
  ASSERT_FALSE(rows.IsEof());
  EXPECT_EQ(std::string(rows.GetFieldText(0)), "chosen 7");
  ReleaseLogDb();
}

bool HasHeartbeat(const Bytes& written) {
  // TraceWord of class 6, TraceId 0x50008 (TraceId << 4 | class), little-endian.
  const std::uint8_t word[] = {0x86, 0x00, 0x50, 0x00};
  return std::search(written.begin(), written.end(), std::begin(word), std::end(word)) !=
         written.end();
}

// The whole chain live: a simulated modem on a pseudo-terminal, the trace server `portmux
// --headless` on its line, and the viewer's Connect with the port chosen by an injected chooser
// that writes what the port dialog writes. The process's Sigunpack binding is loaded, as the
// program loads it at its start.
class LiveCaptureTest : public TracelensProgramTest {
 protected:
  void SetUp() override {
    TracelensProgramTest::SetUp();
    testing::EnsureApplication();
    ASSERT_EQ(CSigunpackBinding::GetInstance()->Load(
                  SigunpackLibraryPath(fs::path(QN_TRACELENS_EXE).parent_path())),
              1);
    ASSERT_TRUE(modem_.Ok());
    ASSERT_FALSE(ini_.WriteString("PortMap", "Com" + std::to_string(com_), modem_.DevicePath()));
    ASSERT_FALSE(WritePortChoice(ini_, choice_));
    config_.m_strToolVer = "Tracelens Live";
  }
  void TearDown() override { CSigunpackBinding::ReleaseInstance(); }

  // A trace server for the port, listening when this returns.
  std::unique_ptr<testkit::ChildProgram> StartServer() {
    auto server = std::make_unique<testkit::ChildProgram>(
        QN_PORTMUX_EXE, std::vector<std::string>{"--headless"}, home_.Path() / "portmux.out");
    EXPECT_TRUE(
        ServeUntil([&] { return ServerOutput().find("listening on") != std::string::npos; }, 20s))
        << ServerOutput();
    return server;
  }
  std::string ServerOutput() const { return ::qn::testing::ReadFile(home_.Path() / "portmux.out"); }

  // A frame over the engine whose port choice writes what the port dialog writes.
  ShellContext Context(ViewerEngine& engine) {
    ShellContext context{app_, config_, prompt_, engine, dispatcher_};
    context.choose_port = [this](QWidget*) -> std::optional<ChosenPort> {
      if (WritePortChoice(ini_, choice_)) return std::nullopt;
      return ChosenPort{com_, false};
    };
    return context;
  }

  // The server takes the client a moment after its hello: warm-up messages are played until
  // one arrives. The next sequence number.
  std::uint16_t WarmUp(const ViewerEngine& engine, std::uint16_t sqe) {
    const std::uint64_t before = engine.GetStats().records_received;
    EXPECT_TRUE(ServeUntil(
        [&] {
          EXPECT_TRUE(modem_.Play(testkit::ModemFrame(testkit::SizedModemMessage(200, sqe++))));
          return ServeUntil([&] { return engine.GetStats().records_received > before; }, 200ms);
        },
        20s));
    return sqe;
  }

  // Plays `loops` sample traces numbered from `first`, and waits until the link took them all.
  void PlaySamples(const ViewerEngine& engine, std::uint16_t first, int loops) {
    Bytes stream;
    for (int loop = 0; loop < loops; ++loop) {
      const auto sqe = static_cast<std::uint16_t>(first + 6 * loop);
      for (const Bytes& message : testkit::SampleTraceMessages(sqe, "QN7300_V1.0.0")) {
        const Bytes frame_bytes = testkit::ModemFrame(message);
        stream.insert(stream.end(), frame_bytes.begin(), frame_bytes.end());
      }
    }
    ASSERT_TRUE(modem_.Play(stream));
    // Received counts stop growing above the total.
    std::uint64_t last = 0;
    int unchanged = 0;
    EXPECT_TRUE(ServeUntil(
        [&] {
          const std::uint64_t now = engine.GetStats().records_received;
          unchanged = now == last && now > 6u * loops ? unchanged + 1 : 0;
          last = now;
          return unchanged >= 10;
        },
        30s));
  }

  void CaptureThenEnd(bool quit_while_connected);

  // The engine over the test's settings, storing below Documents, and its frame.
  struct Viewer {
    explicit Viewer(LiveCaptureTest& test)
        : test(test), engine(test.prompt_, test.dispatcher_, test.config_), frame(Start()) {
      engine.SetView(frame.View());
    }
    ShellContext Start() {
      EXPECT_TRUE(engine.LoadDecodeLibrary());
      engine.StartEngine(test.xdg_.Dir() + "Documents", "");
      return test.Context(engine);
    }
    // Presses Connect: the port is the test's.
    void Connect() {
      frame.ExecuteCommand(cmd::kConnect);
      ASSERT_EQ(test.config_.m_bConnected.load(), 1) << test.ServerOutput();
    }
    LiveCaptureTest& test;
    ViewerEngine engine;
    MainFrame frame;
  };

  // Once the server took the client, plays 100 numbered messages of which the line spoils 7;
  // with `until_stored`, waits until the other 93 are rows of the stores below Documents.
  void PlaySevenOfAHundredSpoilt(bool until_stored) {
    ASSERT_TRUE(
        ServeUntil([&] { return ServerOutput().find(" arrived") != std::string::npos; }, 20s))
        << ServerOutput();
    const int spoilt[] = {5, 15, 25, 35, 45, 55, 65};
    ASSERT_TRUE(modem_.Play(testkit::NumberedFrames(100, spoilt)));
    if (until_stored) {
      ASSERT_TRUE(ServeUntil([&] { return ModemRowsBelow(xdg_.Path() / "Documents") == 93; }, 20s));
    }
  }
  // The rows of modem messages in `store`; -1 when it cannot be read.
  static std::int64_t ModemRows(const std::string& store) {
    CppSQLite3DB db;
    if (!db.Open(store, true)) return -1;
    return db.ExecScalar("select count(*) from Tracelens where TRaceId = 4");
  }
  // The rows of modem messages in the store files below `folder`.
  static std::int64_t ModemRowsBelow(const fs::path& folder) {
    std::int64_t rows = 0;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
      if (entry.path().extension() == ".qnl") rows += std::max<std::int64_t>(0, ModemRows(entry.path()));
    }
    return rows;
  }

  testing::ScriptedPrompt prompt_;
  RecordDispatcher dispatcher_;
  CAppConfig config_;
  AppValues app_;
  testkit::SimModem modem_;
  const int com_ = ::qn::testing::OwnServerCom(1);
  const PortChoice choice_{com_, "921600", 0};
  const IniFile ini_{SharedIniPath()};
};

// The sample trace's rows of one capture, by sequence number.
class SampleRows {
 public:
  SampleRows(const std::string& store, std::uint16_t first, int loops)
      : range_(" SqeNum >= " + std::to_string(first) + " and SqeNum < " +
               std::to_string(first + 6 * loops)) {
    EXPECT_TRUE(db_.Open(store, true)) << store;
  }
  int Count(const std::string& what, const std::string& where = "1") {
    return db_.ExecScalar("select count(" + what + ") from Tracelens where" + range_ + " and " +
                          where);
  }
  CppSQLite3DB& Db() { return db_; }

 private:
  const std::string range_;
  CppSQLite3DB db_;
};

// Heartbeats reach the modem; after the disconnect, or the program's exit while connected,
// every numbered message the modem played is a row of the store, once, the store holds every
// record the link received, and the RRC air messages are rows named by the RRC decoder; the
// server ends with its last client.
TEST_F(LiveCaptureTest, DisconnectLosesNoRow) { CaptureThenEnd(false); }
TEST_F(LiveCaptureTest, ExitWhileConnectedLosesNoRow) { CaptureThenEnd(true); }

void LiveCaptureTest::CaptureThenEnd(bool quit_while_connected) {
  const auto server = StartServer();
  ASSERT_TRUE(server->Started());
  constexpr int kLoops = 50;
  std::uint16_t first_numbered = 0;
  std::string store;
  TraceStats stats;
  {
    ViewerEngine engine(prompt_, dispatcher_, config_);
    ASSERT_TRUE(engine.LoadDecodeLibrary());
    engine.StartEngine(xdg_.Dir() + "Documents", "");
    MainFrame frame(Context(engine));
    engine.SetView(frame.View());
    frame.Connection().SetTimerScale(100);  // heartbeats every 50 ms
    frame.ExecuteCommand(cmd::kConnect);
    ASSERT_EQ(config_.m_bConnected.load(), 1) << ServerOutput();
    EXPECT_EQ(app_.m_strOpenedStore, "");
    EXPECT_EQ(frame.windowTitle().toStdString(), "Tracelens Live_" + std::to_string(com_));

    Bytes written;
    ASSERT_TRUE(ServeUntil(
        [&] {
          const Bytes piece = modem_.ReadFromDevice(4096, 10);
          written.insert(written.end(), piece.begin(), piece.end());
          return HasHeartbeat(written);
        },
        20s));

    // The numbered messages follow their sequence numbers without a gap (a gap would be
    // stored as a row telling of lost data).
    first_numbered = WarmUp(engine, 1);
    PlaySamples(engine, first_numbered, kLoops);

    // The main list shows the capture while it runs (it polls the store once a second).
    EXPECT_TRUE(ServeUntil(
        [&] { return frame.View()->MainList()->Model()->rowCount() > 6 * kLoops; }, 10s));
    store = engine.StorePath();
    stats = engine.GetStats();
    if (quit_while_connected) {
      frame.QuitNow();
      EXPECT_FALSE(engine.IsConnected());
    } else {
      frame.ExecuteCommand(cmd::kConnect);  // disconnect
      EXPECT_EQ(config_.m_bConnected.load(), 0);
      EXPECT_EQ(config_.m_bSaveable.load(), 1);
      EXPECT_EQ(engine.StorePath(), store);
      stats = engine.GetStats();
    }
  }
  ReleaseLogDb();
  EXPECT_EQ(server->WaitExit(10s), 0) << ServerOutput();

  ASSERT_FALSE(store.empty());
  SampleRows rows(store, first_numbered, kLoops);
  EXPECT_EQ(rows.Count("*"), 6 * kLoops);
  EXPECT_EQ(rows.Count("distinct SqeNum"), 6 * kLoops);
  // The RRC connection requests (class 5, TraceId 0x50000) carry the RRC decoder's name.
  EXPECT_EQ(rows.Count("*", "TRaceId = 5 and ClassId = 327680 and Content = " + kRrcRowContent),
            kLoops);
  // Nothing else: no row telling of lost data, every record received stored.
  EXPECT_EQ(static_cast<std::uint64_t>(rows.Db().ExecScalar("select count(*) from Tracelens")),
            stats.records_received);
  EXPECT_EQ(rows.Db().ExecScalar("select count(*) from Tracelens where Content like '%lost data%'"),
            0);
}

// The trace server is killed during a capture: the loss is told and the viewer is disconnected
// (button, timers, saveable capture, port lock); a save that fails keeps the capture saveable;
// the viewer then connects to a new server on the same port and captures again.
TEST_F(LiveCaptureTest, LostServerEndsTheConnectionAndANewServerIsCaptured) {
  auto server = StartServer();
  ASSERT_TRUE(server->Started());
  std::string first_store, second_store;
  std::uint16_t first_numbered = 0;
  {
    ViewerEngine engine(prompt_, dispatcher_, config_);
    ASSERT_TRUE(engine.LoadDecodeLibrary());
    engine.StartEngine(xdg_.Dir() + "Documents", "");
    MainFrame frame(Context(engine));
    engine.SetView(frame.View());
    frame.ExecuteCommand(cmd::kConnect);
    ASSERT_EQ(config_.m_bConnected.load(), 1) << ServerOutput();
    const std::uint16_t sqe = WarmUp(engine, 1);
    first_store = engine.StorePath();

    ASSERT_EQ(kill(server->Pid(), SIGKILL), 0);
    server->WaitExit(10s);
    ASSERT_TRUE(ServeUntil([&] { return !prompt_.errors.empty(); }, 10s));
    EXPECT_TRUE(prompt_.errors[0].starts_with("The connection to the trace server was lost"))
        << prompt_.errors[0];
    EXPECT_EQ(config_.m_bConnected.load(), 0);
    EXPECT_EQ(config_.m_bSaveable.load(), 1);
    EXPECT_EQ(frame.Action(cmd::kConnect)->toolTip().toStdString(), "Connect");
    EXPECT_FALSE(frame.Connection().TimerActive(kHeartbeatTimer));
    EXPECT_TRUE(InstanceLock(PortLockName(com_)).Held());

    server = StartServer();
    ASSERT_TRUE(server->Started());
    // Connect offers to save the lost capture: the save into a folder that cannot be made
    // fails, is told, and the capture stays saveable; the connect goes no further.
    prompt_.answers = {PromptAnswer::kYes};
    prompt_.files = {std::string("/proc/no/such/folder")};
    frame.ExecuteCommand(cmd::kConnect);
    ASSERT_EQ(prompt_.errors.size(), 2u);
    EXPECT_EQ(prompt_.errors[1],
              "Saving the logs to /proc/no/such/folder failed: No such file or directory");
    EXPECT_EQ(config_.m_bSaveable.load(), 1);
    EXPECT_EQ(config_.m_bConnected.load(), 0);

    // No, twice: the capture is discarded and the new server's trace is captured.
    prompt_.answers = {PromptAnswer::kNo, PromptAnswer::kNo};
    frame.ExecuteCommand(cmd::kConnect);
    ASSERT_EQ(config_.m_bConnected.load(), 1) << ServerOutput();
    first_numbered = WarmUp(engine, static_cast<std::uint16_t>(sqe + 100));
    PlaySamples(engine, first_numbered, 2);
    second_store = engine.StorePath();
    frame.ExecuteCommand(cmd::kConnect);  // disconnect
    EXPECT_EQ(prompt_.errors.size(), 2u);
  }
  ReleaseLogDb();
  EXPECT_EQ(server->WaitExit(10s), 0) << ServerOutput();
  EXPECT_NE(second_store, first_store);
  SampleRows rows(second_store, first_numbered, 2);
  EXPECT_EQ(rows.Count("distinct SqeNum"), 12);
}

// `tracelens --connect N --run-for S` as the demo runs it: the store's path on standard output
// and status 0 for a good capture; status 1 and the reason on standard error when the store
// could not be written, the trace server was lost during the run or it could not open the
// modem's port (its COM number names no device: a user without access to the port meets this).
TEST_F(LiveCaptureTest, RunForTellsAFailedCaptureWithStatusOne) {
  const std::vector<std::string> args = {"--connect", std::to_string(com_), "--run-for", "5"};
  const fs::path documents = xdg_.Path() / "Documents";
  const std::string port_failure =
      "the trace server says: COM" + std::to_string(com_) + " open fail";
  struct Case {
    const char* name;
    bool unusable_store_folder;
    bool kill_server;
    bool no_device;
    int status;
    std::string told;
  };
  const Case cases[] = {
      {"capture", false, false, false, 0, "store " + documents.string()},
      {"store folder unusable", true, false, false, 1, "is not available"},
      {"server lost", false, true, false, 1, "The connection to the trace server was lost"},
      {"port not opened", false, false, true, 1, "tracelens: " + port_failure + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(documents);
    fs::remove_all(home_.Path() / "LogTmpData");
    const std::string blocked = home_.Dir() + "a-file";
    ::qn::testing::WriteFile(blocked, "");
    ASSERT_FALSE(ini_.WriteString("DevInfo", "TmpForderDir",
                                  c.unusable_store_folder ? blocked + "/logs" : ""));
    ASSERT_FALSE(ini_.WriteString("PortMap", "Com" + std::to_string(com_),
                                  c.no_device ? home_.Dir() + "no-such-tty" : modem_.DevicePath()));
    const auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const pid_t viewer = Start(args);
    if (c.kill_server) {
      // Connected once the capture's folder is made.
      EXPECT_TRUE(ServeUntil([&] { return FilesBelow(documents, "") > 0; }, 10s));
      kill(server->Pid(), SIGKILL);
    }
    const int status = WaitExit(viewer, 30s);
    const std::string out = Printed();
    EXPECT_EQ(status, c.status) << out;
    EXPECT_NE(out.find(c.told), std::string::npos) << out;
    EXPECT_EQ(out.find("store \n"), std::string::npos) << out;
    EXPECT_EQ(LogHas("tracelens: the run ends with " + port_failure), c.no_device);
    server->Stop();
  }
}

// A FIFO or a link to /dev/zero left where the case file lies holds no capture: the viewer's
// unattended run ends by itself with status 0 and names its store, which holds no case copy.
TEST_F(LiveCaptureTest, ACaseFileThatIsNoRegularFileHoldsNoCapture) {
  const std::vector<std::string> args = {"--connect", std::to_string(com_), "--run-for", "5"};
  for (const ::qn::testing::NotRegularFile& file : ::qn::testing::kNotRegularFiles) {
    SCOPED_TRACE(file.name);
    fs::remove(home_.Path() / "AutoTest.xml");
    ASSERT_TRUE(file.make(home_.Path() / "AutoTest.xml"));
    const auto server = StartServer();
    ASSERT_TRUE(server->Started());
    EXPECT_EQ(WaitExit(Start(args), 30s), 0) << Printed();
    server->Stop();
    const std::string out = Out();
    const auto store_at = out.find("store ");
    ASSERT_NE(store_at, std::string::npos) << Printed();
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(out.substr(store_at + 6, out.find('\n', store_at) - store_at - 6), true));
    EXPECT_EQ(db.ExecScalar("select count(*) from AutoTestTable"), 0);
  }
}

// A setting the viewer refused would read as a default nobody chose (cyclic deletion, a size
// or count of stores, the BLE tools, the decode library's key, a column's width, the row
// colours): `--connect --run-for` with a live trace server ends at start with status 2 and the
// value named, connects to nothing, makes no capture folder and writes neither settings file
// back, byte for byte.
TEST_F(LiveCaptureTest, ARefusedSettingStopsTheViewerBeforeItCaptures) {
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {
      {"qnDownLoadCfg.ini", "LogInfo", "CycDown", "0x1z"},
      {"qnDownLoadCfg.ini", "LogInfo", "Compress", "yes"},
      {"qnDownLoadCfg.ini", "LogInfo", "StoreFiles", "0x10"},
      {"qnDownLoadCfg.ini", "LogInfo", "LogSize", "12abc"},
      {"qnDownLoadCfg.ini", "DevInfo", "ShowBle", "yes"},
      {"qnDownLoadCfg.ini", "DownInfo", "DecodeScrambleKey", "60abc"},
      {"Print.ini", "COLINFO", "Index1", "12abc"},
      {"Print.ini", "ColInfo", "ColSize", "2x"},
  };
  // Two row colours, in the file's CR LF lines.
  const std::string print_ini =
      "[COLINFO]\r\nIndex0=40\r\n[ColInfo]\r\nColSize=2\r\nColIndex0=4\r\nCols0=255\r\n"
      "ColIndex1=5\r\nCols1=16711680\r\n";
  const std::string fixture_ini = ::qn::testing::ReadFile(ini_.Path());
  const fs::path documents = xdg_.Path() / "Documents";
  const std::vector<std::string> args = {"--connect", std::to_string(com_), "--run-for", "5"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ::qn::testing::WriteFile(ini_.Path(), fixture_ini);
    ::qn::testing::WriteFile(home_.Path() / "Print.ini", print_ini);
    ASSERT_FALSE(IniFile(home_.Path() / c.file).WriteString(c.section, c.key, c.value));
    const std::string shared_before = ::qn::testing::ReadFile(ini_.Path());
    const std::string print_before = ::qn::testing::ReadFile(home_.Path() / "Print.ini");
    const auto server = StartServer();
    ASSERT_TRUE(server->Started());
    EXPECT_EQ(WaitExit(Start(args), 30s), 2) << Printed();
    const std::string named = std::string(c.key) + "=" + c.value + " in [" + c.section + "] of " +
                              home_.Dir() + c.file + " is not";
    EXPECT_NE(Err().find("tracelens: " + named), std::string::npos) << Printed();
    EXPECT_TRUE(LogHas(named));
    EXPECT_EQ(ServerOutput().find(" arrived"), std::string::npos) << ServerOutput();
    EXPECT_EQ(FilesBelow(documents, ""), 0u);
    EXPECT_EQ(::qn::testing::ReadFile(ini_.Path()), shared_before);
    EXPECT_EQ(::qn::testing::ReadFile(home_.Path() / "Print.ini"), print_before);
    server->Stop();
  }
}

// The user quits (File > Exit, answered Yes; the capture not saved) after 93 of 100 records were
// stored: the frame's shutdown stops the engine, and the engine still gives the capture's books
// and store file after it, what the store counted as it stopped included, for the end of the
// program to tell.
TEST_F(LiveCaptureTest, TheBooksOutliveTheStopOfAQuitWindow) {
  const auto server = StartServer();
  ASSERT_TRUE(server->Started());
  Viewer viewer(*this);
  ASSERT_NO_FATAL_FAILURE(viewer.Connect());
  ASSERT_NO_FATAL_FAILURE(PlaySevenOfAHundredSpoilt(true));
  ViewerEngine& engine = viewer.engine;
  const std::string store = engine.StorePath();

  prompt_.answers = {PromptAnswer::kYes};  // quit; the save question is answered No
  viewer.frame.ExecuteCommand(cmd::kExit);
  EXPECT_EQ(prompt_.questions.front(), "Do you want to quit?");
  EXPECT_FALSE(engine.IsConnected());
  EXPECT_EQ(LossReasons(engine.GetStats()),
            std::vector<std::string>{"7 frames from the modem dropped spoilt by the trace server"});
  EXPECT_EQ(engine.StorePath(), store);
}

// The next start in the same run counts afresh, whether it captures or fails to connect (no
// trace server listens any more); the first capture's losses stay among the run's, named by its
// store file, for the end of the program to tell. A start that failed adds nothing of its own.
TEST_F(LiveCaptureTest, TheLossesOfAnEarlierCaptureStayAmongTheRuns) {
  for (const bool next_connects : {true, false}) {
    SCOPED_TRACE(next_connects ? "a second capture" : "a start that fails");
    auto server = StartServer();
    ASSERT_TRUE(server->Started());
    Viewer viewer(*this);
    ASSERT_NO_FATAL_FAILURE(viewer.Connect());
    ASSERT_NO_FATAL_FAILURE(PlaySevenOfAHundredSpoilt(false));
    ViewerEngine& engine = viewer.engine;
    ASSERT_TRUE(ServeUntil([&] { return engine.GetStats().server_frames_dropped == 7; }, 20s));
    const std::string first_store = engine.StorePath();
    viewer.frame.ExecuteCommand(cmd::kConnect);  // disconnect: the server ends with its last client
    EXPECT_EQ(server->WaitExit(10s), 0) << ServerOutput();

    if (next_connects) server = StartServer();
    prompt_.answers = {PromptAnswer::kNo, PromptAnswer::kNo};  // the first capture is not saved
    viewer.frame.ExecuteCommand(cmd::kConnect);
    EXPECT_EQ(viewer.engine.IsConnected(), next_connects);
    viewer.frame.QuitNow();
    EXPECT_EQ(engine.RunLosses(),
              std::vector<std::string>{"7 frames from the modem dropped spoilt by the trace "
                                       "server in the earlier capture " +
                                       first_store});
    if (next_connects) server->Stop();
  }
}

// However an unattended capture ends (the end of --run-for, SIGTERM, SIGINT, SIGHUP, SIGQUIT, a
// second signal during the end), the frames the line spoilt (dropped by the trace server) are told
// on standard error and in the application log, the store's path is printed and the status is 1;
// the store holds the rest: 93 stored + 7 counted = 100 sent.
TEST_F(LiveCaptureTest, EveryEndOfARunTellsTheFramesTheLineSpoilt) {
  struct Case {
    const char* name;
    const char* run_for;
    std::vector<int> kills;  // the signals sent, in order
  };
  const Case cases[] = {
      {"end of --run-for", "5", {}},
      {"SIGTERM", "120", {SIGTERM}},
      {"SIGINT", "120", {SIGINT}},
      {"SIGTERM, then SIGINT during the end", "120", {SIGTERM, SIGINT}},
      {"SIGHUP (the terminal closed)", "120", {SIGHUP}},
      {"SIGQUIT", "120", {SIGQUIT}},
  };
  const fs::path documents = xdg_.Path() / "Documents";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(documents);
    fs::remove_all(home_.Path() / "LogTmpData");
    const auto server = StartServer();
    ASSERT_TRUE(server->Started());
    const pid_t viewer = Start({"--connect", std::to_string(com_), "--run-for", c.run_for});
    ASSERT_NO_FATAL_FAILURE(PlaySevenOfAHundredSpoilt(!c.kills.empty()));
    for (const int signal : c.kills) ASSERT_EQ(kill(viewer, signal), 0);
    EXPECT_EQ(WaitExit(viewer, 30s), 1);
    const std::string out = Out(), err = Err();
    EXPECT_NE(err.find("tracelens: 7 frames from the modem dropped spoilt by the trace server\n"),
              std::string::npos)
        << Printed();
    EXPECT_TRUE(LogHas("tracelens: the run ends with 7 frames from the modem dropped spoilt"));
    const auto store_at = out.find("store ");
    ASSERT_NE(store_at, std::string::npos) << out;
    EXPECT_EQ(ModemRows(out.substr(store_at + 6, out.find('\n', store_at) - store_at - 6)), 93);
    server->Stop();
  }
}

}  // namespace
}  // namespace qn
