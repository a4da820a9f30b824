// qn-capture on the whole chain: a simulated modem on a pseudo-terminal, the trace server
// `portmux --headless` on its line, and the capture; what the line loses is counted and told.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"
#include "testkit/modem_frames.h"
#include "testkit/sim_modem.h"
#include "tracelens/capture/archive/zip_folder_helper.h"
#include "tracelens/capture/core/cpp_sqlite3.h"
#include "tracelens/capture/link/server_log_watch.h"
#include "tracelens/capture/link/tests/fake_trace_server.h"

namespace qn::testkit {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class CaptureProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(modem_.Ok());
    WriteIni("");
  }
  // The program folder's ini: the modem's line and server port, and `more` sections.
  void WriteIni(const std::string& more) const {
    qn::testing::WriteFile(home_.Path() / "qnDownLoadCfg.ini",
                           "[serverInfor]\nserverPort=" + std::to_string(23323 + com_) +
                               "\n[DevInfo]\nComNo=" + std::to_string(com_) +
                               "\nBaut=921600\n[PortMap]\nCom" + std::to_string(com_) + "=" +
                               modem_.DevicePath() + "\n" + more);
  }
  std::string Read(const char* name) const { return qn::testing::ReadFile(home_.Path() / name); }
  // Waits up to 20 s for `text` in the output file `name`.
  bool WaitFor(const char* name, const std::string& text) const {
    for (int i = 0; i < 2000 && Read(name).find(text) == std::string::npos; ++i)
      std::this_thread::sleep_for(10ms);
    return Read(name).find(text) != std::string::npos;
  }
  // Starts the trace server on the modem's line and a capture of `seconds` connected to it,
  // storing below `root`, with `more_args`.
  // The capture runs in `capture_home` when given (a program folder of its own, with the ini).
  void StartChain(int seconds, const std::vector<std::string>& more_args = {},
                  const std::string& root = "captures", const fs::path& capture_home = {}) {
    ASSERT_NO_FATAL_FAILURE(StartServer("server.out"));
    ASSERT_NO_FATAL_FAILURE(
        StartCapture(CaptureArgs(seconds, more_args, root), "capture.out", -1, capture_home));
    ASSERT_TRUE(WaitFor("server.out", " arrived")) << Read("server.out");
  }
  // Starts the trace server (a headless one ends when its last client leaves), its output into
  // the file `out`.
  void StartServer(const char* out) {
    if (server_) server_->Stop();
    server_ = std::make_unique<ChildProgram>(QN_PORTMUX_EXE, std::vector<std::string>{"--headless"},
                                             home_.Path() / out);
    ASSERT_TRUE(server_->Started());
    ASSERT_TRUE(WaitFor(out, "listening on")) << Read(out);
  }
  // The arguments of a capture of `seconds` storing below `root`, then `more_args`.
  std::vector<std::string> CaptureArgs(int seconds, const std::vector<std::string>& more_args = {},
                                       const std::string& root = "captures") const {
    std::vector<std::string> args{"--seconds", std::to_string(seconds), "--store-root",
                                  home_.Dir() + root};
    args.insert(args.end(), more_args.begin(), more_args.end());
    return args;
  }
  // Starts qn-capture for the trace server of `com` (this test's own by default), its output
  // into the file `out`, in the program folder `capture_home` when given (with a copy of the ini).
  void StartCapture(std::vector<std::string> args, const char* out = "capture.out", int com = -1,
                    const fs::path& capture_home = {}) {
    args.insert(args.begin(), {"--com", std::to_string(com < 0 ? com_ : com)});
    std::optional<qn::testing::ScopedEnv> elsewhere;
    if (!capture_home.empty()) {
      fs::copy_file(home_.Path() / "qnDownLoadCfg.ini", capture_home / "qnDownLoadCfg.ini");
      elsewhere.emplace("QN_HOME", capture_home.string() + "/");
    }
    capture_ = std::make_unique<ChildProgram>(QN_CAPTURE_EXE, args, home_.Path() / out);
    ASSERT_TRUE(capture_->Started());
  }
  // The program's application log (every file of it).
  std::string AppLog() const {
    std::string log;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home_.Path() / "LogTmpData", ec)) {
      if (entry.is_regular_file()) log += qn::testing::ReadFile(entry.path());
    }
    return log;
  }
  // Waits up to 60 s for `text` in the application log.
  bool WaitForLog(const std::string& text) const {
    for (int i = 0; i < 6000 && AppLog().find(text) == std::string::npos; ++i)
      std::this_thread::sleep_for(10ms);
    return AppLog().find(text) != std::string::npos;
  }
  // The rows of modem messages in `store`; -1 when it cannot be read.
  static std::int64_t ModemRows(const std::string& store) {
    CppSQLite3DB db;
    if (!db.Open(store, true)) return -1;
    return db.ExecScalar("select count(*) from Tracelens where TRaceId = 4");
  }
  // The rows of modem messages in `store` as a viewer reads them, read-only; -1 when it cannot.
  static std::int64_t RowsReadOnly(const fs::path& store) {
    CppSQLite3DB db;
    if (!db.OpenReceived(store.string())) return -1;
    CppSQLite3Query count = db.ExecQuery("select count(*) from Tracelens where TRaceId = 4");
    return count.Failed() || count.IsEof() ? -1 : count.GetFieldInt64(0);
  }
  // The rows of modem messages in the store that qn-capture's summary `out` names; -1 without.
  static std::int64_t ModemRowsStored(const std::string& out) {
    const auto store_at = out.find("store ");
    if (store_at == std::string::npos) return -1;
    return ModemRows(out.substr(store_at + 6, out.find('\n', store_at) - store_at - 6));
  }
  // Waits up to `bound` for `rows` modem rows in the capture's stores under `root`.
  static bool WaitForStoredRows(const fs::path& root, std::int64_t rows,
                                std::chrono::seconds bound = 20s) {
    for (auto waited = 0ms; waited < bound; waited += 100ms) {
      std::error_code ec;
      for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (entry.path().extension() == ".qnl" && ModemRows(entry.path()) >= rows) return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // The modem rows of the stores and archives right in `capture` (an archive's counted in a
  // copy unpacked below `scratch`); -1 when one cannot be read.
  // The one capture folder below "captures" (empty when there is not exactly one).
  fs::path OnlyCaptureFolder() const {
    std::vector<fs::path> folders;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home_.Path() / "captures" / "QnTracelens", ec))
      folders.push_back(entry.path());
    return folders.size() == 1 ? folders[0] : fs::path();
  }
  // How many files right in `folder` end in `extension`.
  static std::size_t FilesEndingIn(const fs::path& folder, const char* extension) {
    std::size_t files = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
      files += entry.path().extension() == extension;
    return files;
  }
  static std::int64_t ModemRowsIn(const fs::path& capture, const fs::path& scratch) {
    std::int64_t rows = 0;
    std::error_code ec;
    for (fs::directory_iterator it(capture, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::directory_entry& entry = *it;
      std::int64_t in_file = 0;
      if (entry.path().extension() == ".qnl") {
        in_file = ModemRows(entry.path());
      } else if (entry.path().extension() == ".qnz") {
        const UnpackResult unpacked = ZipFolderHelper().UnpackArchive(entry.path(), scratch);
        in_file = unpacked ? ModemRows(unpacked.store) : -1;
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
      }
      if (in_file < 0) return -1;
      rows += in_file;
    }
    return ec ? -1 : rows;
  }
  // What an archive under way holds in `capture`: its marker, its work folder with what is in
  // it, its partial file.
  static std::vector<std::string> ArchivesUnderWay(const fs::path& capture) {
    std::vector<std::string> names;
    std::error_code ec;
    // Files come and go meanwhile: the walk ends at the first error rather than throw.
    for (fs::recursive_directory_iterator it(capture, ec), end; !ec && it != end;
         it.increment(ec)) {
      const std::string name = it->path().lexically_relative(capture).string();
      if (it->is_directory(ec) || name.find('/') != std::string::npos ||
          name.starts_with(".qnpart-") || name.ends_with(".qnpacking"))
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // True once a store is in an archive's work folder, or its archive is being written.
  static bool StoreBeingArchived(const fs::path& capture) {
    const std::vector<std::string> names = ArchivesUnderWay(capture);
    return std::any_of(names.begin(), names.end(), [](const std::string& name) {
      return name.ends_with(".qnl") || name.starts_with(".qnpart-");
    });
  }
  // The lines of the capture's application logs that name `text`.
  std::vector<std::string> LogLinesWith(const std::string& text) const {
    std::vector<std::string> lines;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home_.Path() / "LogTmpData", ec)) {
      if (entry.path().extension() != ".log") continue;
      std::istringstream log(qn::testing::ReadFile(entry.path()));
      for (std::string line; std::getline(log, line);)
        if (line.find(text) != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  // Plays `sent` numbered messages of which the line spoils the tails of `spoilt`: the server
  // drops those ("TAIL error" with their place), the capture counts each once as the server's,
  // none on the line, and a capture that lost any fails. The books: stored + counted = sent.
  void ExpectSpoiltFramesCounted(int sent, const std::vector<int>& spoilt) {
    ASSERT_TRUE(modem_.Play(NumberedFrames(sent, spoilt)));
    EXPECT_EQ(capture_->WaitExit(30s), 1);
    ExpectBooks(spoilt.size(), sent - std::int64_t(spoilt.size()));
  }
  // The capture's summary: `spoilt` frames counted as the server's, none on the line, and
  // `stored` modem rows in its store.
  void ExpectBooks(std::size_t spoilt, std::int64_t stored) {
    const std::string out = Read("capture.out");
    const std::string n = std::to_string(spoilt);
    EXPECT_NE(out.find("qn-capture: " + n +
                       " frames from the modem dropped spoilt by the trace server\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("line: 0 records missing (sequence gaps); trace server: 0 records "
                       "dropped, " +
                       n + " spoilt frames dropped, port lost 0 times\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(ModemRowsStored(out), stored) << out;
    // The rows the capture wrote of its own at the gaps are told apart from the records.
    EXPECT_EQ(qn::testing::NumberAfter(out, " files: "), stored) << out;
    server_->Stop();
  }

  qn::testing::TempDir home_;
  qn::testing::ScopedEnv qn_home_{"QN_HOME", home_.Dir()};
  SimModem modem_;
  std::unique_ptr<ChildProgram> server_;  // after the modem: stopped before its line goes
  std::unique_ptr<ChildProgram> capture_;
  const int com_ = qn::testing::OwnServerCom(0);
};

// Plays `sent` numbered messages of which the line spoils the tails of `spoilt`: the server
// drops those ("TAIL error" with their place), the capture counts each once as the server's,
// none on the line, and a capture that lost any fails. The books: stored + counted = sent.
TEST_F(CaptureProgramTest, SpoiltFramesTheServerDroppedAreCountedOnceAndFailTheCapture) {
  ASSERT_NO_FATAL_FAILURE(StartChain(4));
  ExpectSpoiltFramesCounted(100, {5, 15, 25, 35, 45, 55, 65});
}

// The last frame has no successor whose gap would show it: the server's word counts it.
TEST_F(CaptureProgramTest, ASpoiltLastFrameIsCounted) {
  ASSERT_NO_FATAL_FAILURE(StartChain(4));
  ExpectSpoiltFramesCounted(5000, {4999, 5000});
}

// A capture in another program folder (as a viewer on another machine is) cannot read the trace
// server's log, and neither can one that finds a FIFO in the log's place (read only as a regular
// file, it holds nothing up): it says that the server's drops are not known, never that they
// were 0, and a spoilt frame that nothing explains there is missing on the line.
TEST_F(CaptureProgramTest, ACaptureThatCannotReadTheServersLogSaysItsDropsAreNotKnown) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO in the log's place" : "no log there");
    const qn::testing::TempDir elsewhere;
    if (fifo) {
      const std::time_t now = std::time(nullptr);
      std::tm today{};
      localtime_r(&now, &today);
      const fs::path log = ServerLogPath(elsewhere.Dir(), 23323 + com_, today);
      fs::create_directories(log.parent_path());
      ASSERT_EQ(mkfifo(log.c_str(), 0600), 0) << std::strerror(errno);
    }
    ASSERT_NO_FATAL_FAILURE(StartChain(4, {}, "captures", elsewhere.Path()));
    const int spoilt[] = {50};
    ASSERT_TRUE(modem_.Play(NumberedFrames(100, spoilt)));
    EXPECT_EQ(capture_->WaitExit(30s), 1);
    const std::string out = Read("capture.out");
    EXPECT_NE(out.find("qn-capture: the trace server's drops are not known here: its log is not "
                       "readable\n"),
              std::string::npos)
        << out;
    EXPECT_NE(
        out.find("line: at least 1 records missing (sequence gaps); trace server: drops not known "
                 "(its log is not readable here), port lost 0 times\n"),
        std::string::npos)
        << out;
    EXPECT_EQ(out.find("trace server: 0 records dropped"), std::string::npos) << out;
    EXPECT_EQ(ModemRowsStored(out), 99) << out;
    server_->Stop();
  }
}

// A noisy line at scale and at its end: more spoilt frames than the capture keeps gaps one by
// one (the capture reads the server's log only at its end, long after the gaps), and a last
// frame that the line cut short, whose rest never comes. Each spoilt frame is counted once as
// the server's, none on the line: stored + spoilt = sent, and the capture fails.
TEST_F(CaptureProgramTest, EverySpoiltFrameIsCountedOnceAtAnyScale) {
  struct Case {
    const char* name;
    int sent;
    LineFaults faults;
    std::size_t spoilt;
    std::string last_drop;  // the server's line for the last frame dropped
  };
  const Case cases[] = {
      {"one in 50 of 60000 frames spoilt",
       60000,
       {{}, 50, false},
       1200,
       "TAIL error; frame 1 dropped after sequence number 59999"},
      {"the last frame cut short",
       1000,
       {{}, 0, true},
       1,
       "No data; frame 1 dropped after sequence number 999"},
  };
  int run = 0;
  std::size_t drop_lines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = "captures" + std::to_string(++run);
    ASSERT_NO_FATAL_FAILURE(StartChain(600, {}, root));
    ASSERT_TRUE(modem_.Play(NumberedFrames(c.sent, c.faults)));
    const auto stored = static_cast<std::int64_t>(c.sent - c.spoilt);
    ASSERT_TRUE(WaitForStoredRows(home_.Path() / root, stored, 120s));
    // The capture ends once the server has told every drop, the last one included.
    ASSERT_TRUE(WaitForLog(c.last_drop)) << AppLog().substr(0, 2000);
    drop_lines += c.spoilt;
    EXPECT_EQ(LogLinesWith("dropped after sequence number").size(), drop_lines);
    ASSERT_EQ(kill(capture_->Pid(), SIGTERM), 0);

    EXPECT_EQ(capture_->WaitExit(60s), 1);
    ExpectBooks(c.spoilt, stored);
  }
}

// The modem vanishes after 50 messages: they are stored, and the capture says the trace server
// lost the modem's port and fails.
TEST_F(CaptureProgramTest, AModemThatVanishesIsToldAndFailsTheCapture) {
  ASSERT_NO_FATAL_FAILURE(StartChain(8));
  ASSERT_TRUE(modem_.Play(NumberedFrames(50)));
  // Hung up before the server read them, the line's bytes would be lost with it.
  ASSERT_TRUE(WaitForStoredRows(home_.Path() / "captures", 50));
  modem_.Unplug();
  ASSERT_TRUE(WaitFor("server.out", "close port " + std::to_string(com_) + " success"))
      << Read("server.out");

  EXPECT_EQ(capture_->WaitExit(30s), 1);
  const std::string out = Read("capture.out");
  EXPECT_NE(out.find("qn-capture: the trace server lost the modem's port once\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("port lost 1 times\n"), std::string::npos) << out;
  EXPECT_EQ(ModemRowsStored(out), 50) << out;
  server_->Stop();
}

// Every signal that ends a program by default (Ctrl+C, SIGTERM, a closed terminal's SIGHUP,
// SIGQUIT) ends the capture as the end of its time does: what was received is stored
// or counted, the store is closed, the summary printed and the status tells the books (0 clean,
// 1 with any loss); a second signal during that end changes nothing.
TEST_F(CaptureProgramTest, ASignalEndsTheCaptureWithItsSummaryAndStatus) {
  struct Case {
    const char* name;
    std::vector<int> kills;  // the signals sent, in order
    std::vector<int> spoilt;
    int status;
    std::string told;  // on standard error; empty: nothing
  };
  const Case cases[] = {
      {"Ctrl+C, clean books", {SIGINT}, {}, 0, ""},
      {"SIGTERM, spoilt frames",
       {SIGTERM},
       {5, 15, 25},
       1,
       "qn-capture: 3 frames from the modem dropped spoilt by the trace server\n"},
      {"SIGTERM, then Ctrl+C during the end",
       {SIGTERM, SIGINT},
       {50},
       1,
       "qn-capture: 1 frames from the modem dropped spoilt by the trace server\n"},
      {"SIGHUP (the terminal closed), spoilt frames",
       {SIGHUP},
       {7, 70},
       1,
       "qn-capture: 2 frames from the modem dropped spoilt by the trace server\n"},
      {"SIGQUIT (Ctrl+\\), spoilt frames",
       {SIGQUIT},
       {9},
       1,
       "qn-capture: 1 frames from the modem dropped spoilt by the trace server\n"},
  };
  constexpr int kSent = 100;
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = "captures" + std::to_string(++run);
    ASSERT_NO_FATAL_FAILURE(StartChain(600, {}, root));
    ASSERT_TRUE(modem_.Play(NumberedFrames(kSent, c.spoilt)));
    const auto stored = static_cast<std::int64_t>(kSent - c.spoilt.size());
    ASSERT_TRUE(WaitForStoredRows(home_.Path() / root, stored));
    for (const int signal : c.kills) ASSERT_EQ(kill(capture_->Pid(), signal), 0);

    EXPECT_EQ(capture_->WaitExit(30s), c.status);
    const std::string out = Read("capture.out");
    // Signals sent back to back may both be pending when the first is handled, and the kernel
    // hands the lower-numbered one over first: the end names one of them, once.
    const auto ended_by = [&](int signal) {
      const std::string line =
          std::string("ended by SIG") + sigabbrev_np(signal) + "\nfile " + home_.Dir() + root;
      return out.find(line) != std::string::npos;
    };
    EXPECT_EQ(std::count_if(c.kills.begin(), c.kills.end(), ended_by), 1) << out;
    EXPECT_NE(
        out.find("line: 0 records missing (sequence gaps); trace server: 0 records dropped, " +
                 std::to_string(c.spoilt.size()) + " spoilt frames dropped"),
        std::string::npos)
        << out;
    if (!c.told.empty()) {
      EXPECT_NE(out.find(c.told), std::string::npos) << out;
    }
    // The books: stored + counted = sent; the store was closed (no hot journal left).
    EXPECT_EQ(ModemRowsStored(out), stored) << out;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home_.Path() / root, ec))
      EXPECT_FALSE(entry.path().string().ends_with("-journal")) << entry.path();
    server_->Stop();
  }
}

// A signal while no trace server has answered yet ends the tries with the reason and status 1.
TEST_F(CaptureProgramTest, ASignalBeforeTheServerAnsweredIsToldWithStatusOne) {
  ASSERT_NO_FATAL_FAILURE(StartCapture({"--connect-wait", "600"}));
  ASSERT_TRUE(WaitForLog("connect to the trace server on port")) << AppLog();
  ASSERT_EQ(kill(capture_->Pid(), SIGTERM), 0);
  EXPECT_EQ(capture_->WaitExit(30s), 1);
  const std::string out = Read("capture.out");
  EXPECT_NE(out.find("qn-capture: SIGTERM came before the trace server on port " +
                     std::to_string(23323 + com_) + " answered\n"),
            std::string::npos)
      << out;
}

// A trace server that sends faster than the store takes the records: the receive queue drops,
// SIGTERM comes while records still wait, and the store's stop takes or counts them. The
// summary tells every count as the stopped store has it, and the books balance: stored +
// counted = received.
TEST_F(CaptureProgramTest, SIGTERMDuringAFloodTellsWhatTheStoreCountedAsItStopped) {
  qn::test::FakeTraceServer server;
  ASSERT_GT(server.Port(), 23323);
  ASSERT_NO_FATAL_FAILURE(StartCapture(CaptureArgs(600), "capture.out", server.Port() - 23323));
  ASSERT_TRUE(server.WaitForClient(20s));
  server.StartStreaming(600000, 16);
  ASSERT_TRUE(WaitForLog(" records lost so far (receive queue full)")) << AppLog();
  ASSERT_EQ(kill(capture_->Pid(), SIGTERM), 0);

  EXPECT_EQ(capture_->WaitExit(60s), 1);
  const std::string out = Read("capture.out");
  const std::string log = AppLog();
  const std::int64_t queue_full = qn::testing::NumberAfter(out, "\nlost ");
  const std::int64_t not_stored = qn::testing::NumberAfter(out, " records (receive queue full), ");
  ASSERT_GT(queue_full, 0) << out;
  // The store's own last word, written as it stopped.
  EXPECT_EQ(qn::testing::LastNumberBefore(log, " records lost so far (receive queue full)"),
            queue_full)
      << log;
  EXPECT_NE(out.find("qn-capture: " + std::to_string(queue_full) +
                     " records lost (receive queue full)\n"),
            std::string::npos)
      << out;
  if (not_stored > 0) {
    EXPECT_NE(out.find("qn-capture: " + std::to_string(not_stored) + " rows not stored\n"),
              std::string::npos)
        << out;
  }
  std::int64_t stored = 0;
  std::error_code ec;
  for (const auto& entry : fs::recursive_directory_iterator(home_.Path() / "captures", ec)) {
    if (entry.path().extension() != ".qnl") continue;
    CppSQLite3DB db;
    ASSERT_TRUE(db.Open(entry.path().string(), true));
    stored += db.ExecScalar("select count(*) from Tracelens where TRaceId = 2");
  }
  EXPECT_EQ(stored + queue_full + not_stored, qn::testing::NumberAfter(out, "records received "))
      << out;
}

// A setting the capture refused would read as a default nobody chose (cyclic deletion, a size
// or count of stores): the capture stops before it joins the live trace server, with status 2
// and each refused value named, and makes no capture folder, so nothing is stored or deleted.
TEST_F(CaptureProgramTest, ARefusedSettingStopsTheCaptureBeforeItStores) {
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  const Case cases[] = {{"LogInfo", "CycDown", "0x1z"},
                        {"LogInfo", "Compress", "yes"},
                        {"LogInfo", "StoreFiles", "0x10"},
                        {"LogInfo", "LogSize", "12abc"},
                        {"DownInfo", "DecodeScrambleKey", "60abc"},
                        {"sysCfg", "delCatch", "1x"}};
  ASSERT_NO_FATAL_FAILURE(StartServer("server.out"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WriteIni(std::string("[") + c.section + "]\n" + c.key + "=" + c.value + "\n");
    ASSERT_NO_FATAL_FAILURE(StartCapture(CaptureArgs(1)));
    EXPECT_EQ(capture_->WaitExit(30s), 2) << Read("capture.out");
    const std::string named = std::string("qn-capture: ") + c.key + "=" + c.value + " in [" +
                              c.section + "] of " + home_.Dir() + "qnDownLoadCfg.ini is not";
    EXPECT_NE(Read("capture.out").find(named), std::string::npos) << Read("capture.out");
    EXPECT_FALSE(fs::exists(home_.Path() / "captures")) << Read("capture.out");
  }
  EXPECT_EQ(Read("server.out").find(" arrived"), std::string::npos) << Read("server.out");
}

// The largest records the modem sends, of zeros, deflate past any ratio: the capture's archives
// of them read back with the viewer's unpacker and hold every row, and no store goes before its
// archive does so.
TEST_F(CaptureProgramTest, ArchivesOfTheLargestRecordsOfZerosHoldEveryRow) {
  WriteIni("[LogInfo]\nCompress=1\nLogMinute=1\nCycDown=0\n");
  ASSERT_NO_FATAL_FAILURE(StartChain(8, {"--minute-ms", "1000"}));
  constexpr int kSent = 3000;  // 12 MB of records
  ASSERT_TRUE(modem_.Play(NumberedFrames(kSent, LineFaults{}, 4095, PayloadFill::kZeros)));
  EXPECT_EQ(capture_->WaitExit(60s), 0) << Read("capture.out");
  const fs::path folder = OnlyCaptureFolder();
  EXPECT_GE(FilesEndingIn(folder, ".qnz"), 1u) << Read("capture.out");
  EXPECT_EQ(ModemRowsIn(folder, home_.Path() / "scratch"), kSent) << Read("capture.out");
  server_->Stop();
}

// A comment after a number is the user's note, as the settings files of the Windows tools have
// them: "CycDown=0 ; keep every store" keeps every store of a capture that rolls over again and
// again, past "StoreFiles", and every row is there.
TEST_F(CaptureProgramTest, ACommentAfterANumberIsTakenAndEveryStoreKept) {
  WriteIni("[LogInfo]\nLogMinute=1 ; a minute\nStoreFiles=3\nCycDown=0 ; keep every store\n");
  ASSERT_NO_FATAL_FAILURE(StartChain(8, {"--minute-ms", "400"}));
  constexpr int kSent = 10000;  // about 4.5 s on the paced line
  ASSERT_TRUE(modem_.Play(NumberedFrames(kSent), 921600));
  EXPECT_EQ(capture_->WaitExit(60s), 0) << Read("capture.out");
  const fs::path folder = OnlyCaptureFolder();
  EXPECT_GT(FilesEndingIn(folder, ".qnl"), 3u) << Read("capture.out");
  EXPECT_EQ(ModemRowsIn(folder, home_.Path() / "scratch"), kSent) << Read("capture.out");
  server_->Stop();
}

// A capture that rolls over every 0.6 s ("LogMinute" 1 with minutes of 600 ms) and packs each
// finished store into an archive in the same pass, killed at a moment of that work.
class CaptureKillTest : public CaptureProgramTest {
 protected:
  static constexpr int kSent = 1500;

  // Starts the capture and plays kSent messages; capture_dir_ once they are all stored.
  void StartWithRows() {
    WriteIni("[LogInfo]\nCompress=1\nLogMinute=1\nCycDown=0\n");
    ASSERT_NO_FATAL_FAILURE(StartChain(60, {"--minute-ms", "600"}));
    ASSERT_TRUE(modem_.Play(NumberedFrames(kSent)));
    ASSERT_NO_FATAL_FAILURE(FindCaptureDir());
    // A store moves into an archive's work folder now and then, where Rows does not count it:
    // the count that matched is the one checked.
    std::int64_t rows = Rows();
    for (int i = 0; i < 200 && rows != kSent; ++i) {
      std::this_thread::sleep_for(100ms);
      rows = Rows();
    }
    ASSERT_EQ(rows, kSent) << Read("capture.out");
  }
  // capture_dir_: the capture's folder, once it is made (within 20 s).
  void FindCaptureDir() {
    const fs::path root = home_.Path() / "captures" / "QnTracelens";
    for (int i = 0; i < 200 && capture_dir_.empty(); ++i) {
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(root, ec)) capture_dir_ = entry.path();
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_FALSE(capture_dir_.empty()) << Read("capture.out");
  }
  std::int64_t Rows() const { return ModemRowsIn(capture_dir_, home_.Path() / "scratch"); }
  // Sends SIGKILL to the capture as soon as `moment` holds for its folder (within 10 s).
  void KillWhen(bool (*moment)(const fs::path&)) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!moment(capture_dir_) && std::chrono::steady_clock::now() < until) {
    }
    ::kill(capture_->Pid(), SIGKILL);
    EXPECT_EQ(capture_->WaitExit(10s), 128 + SIGKILL);
  }
  // Starts the capture again on a fresh trace server, for a second; its start mends the last
  // capture's folder. `name` names its output files.
  void StartAgain(const std::string& name) {
    const std::string server_out = name + "-server.out";
    ASSERT_NO_FATAL_FAILURE(StartServer(server_out.c_str()));
    ASSERT_NO_FATAL_FAILURE(StartCapture(CaptureArgs(1), (name + ".out").c_str()));
    capture_->WaitExit(30s);
    ASSERT_NE(Read(server_out.c_str()).find(" arrived"), std::string::npos)
        << Read((name + ".out").c_str());
  }
  // Store files of no bytes in `capture`.
  static std::vector<std::string> EmptyStores(const fs::path& capture) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(capture, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code size_error;
      if (it->path().extension() == ".qnl" && it->file_size(size_error) == 0 && !size_error)
        names.push_back(it->path().filename().string());
    }
    return names;
  }
  static bool EmptyStoreThere(const fs::path& capture) { return !EmptyStores(capture).empty(); }

  // Every file below `folder` with its bytes; none when it is gone.
  static std::vector<std::pair<std::string, std::string>> FilesBelow(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (it->is_regular_file(ec))
        files.emplace_back(it->path().lexically_relative(folder).string(),
                           qn::testing::ReadFile(it->path()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  // True once every thread of the process `pid` is stopped by a signal (within 10 s).
  static bool WaitStopped(pid_t pid) {
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    auto stopped = [](const fs::path& task) {
      // "tid (name) state ...": the state follows the last ')'.
      const std::string line = qn::testing::ReadFile(task / "stat");
      const auto close = line.rfind(')');
      return close != std::string::npos && line.compare(close + 1, 2, " T") == 0;
    };
    for (int i = 0; i < 1000; ++i) {
      std::error_code ec;
      bool all = true;
      for (fs::directory_iterator it(tasks, ec), end; !ec && it != end; it.increment(ec))
        all = all && stopped(it->path());
      if (all && !ec) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  // The archives in `capture`.
  static std::size_t Archives(const fs::path& capture) {
    std::error_code ec;
    std::size_t count = 0;
    for (fs::directory_iterator it(capture, ec), end; !ec && it != end; it.increment(ec))
      count += it->path().extension() == ".qnz";
    return count;
  }
  // A journal of a store that holds a transaction under way.
  static bool HotJournalThere(const fs::path& capture) {
    std::error_code ec;
    for (fs::directory_iterator it(capture, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code size_error;
      if (it->path().string().ends_with(".qnl-journal") && it->file_size(size_error) > 0 &&
          !size_error)
        return true;
    }
    return false;
  }

  fs::path capture_dir_;
};

// Killed while a store is in its archive's work folder (the live store, made in the same pass,
// is named after the same second), the capture's next start puts every stored row back where
// the viewer and the next capture look (a ".qnl" or ".qnz" of the capture folder), leaves no
// work folder or partial archive, and tells it once.
TEST_F(CaptureKillTest, KilledWhileArchivingEveryRowIsWhereTheViewerLooks) {
  ASSERT_NO_FATAL_FAILURE(StartWithRows());
  KillWhen(StoreBeingArchived);
  const std::vector<std::string> left = ArchivesUnderWay(capture_dir_);
  ASSERT_FALSE(left.empty()) << "the kill came between two archives\n" << Read("capture.out");

  ASSERT_NO_FATAL_FAILURE(StartAgain("next"));
  EXPECT_EQ(ArchivesUnderWay(capture_dir_), std::vector<std::string>{})
      << ::testing::PrintToString(left);
  EXPECT_EQ(Rows(), kSent);
  const std::vector<std::string> told = LogLinesWith(capture_dir_.string());
  EXPECT_FALSE(told.empty()) << "the repair is told";
  for (const std::string& line : told)
    EXPECT_EQ(line.find("left where it is"), std::string::npos) << line;

  ASSERT_NO_FATAL_FAILURE(StartAgain("third"));
  EXPECT_EQ(LogLinesWith(capture_dir_.string()), told) << "told once";
  server_->Stop();
}

// Killed right after a roll-over made its next store file, before its first table, the capture
// leaves a store of no bytes: the next start removes it and tells so once.
TEST_F(CaptureKillTest, KilledRightAfterARollOverLeavesNoEmptyStore) {
  ASSERT_NO_FATAL_FAILURE(StartWithRows());
  KillWhen(EmptyStoreThere);
  const std::vector<std::string> empty = EmptyStores(capture_dir_);
  ASSERT_EQ(empty.size(), 1u) << "the kill came after the store's first table";

  ASSERT_NO_FATAL_FAILURE(StartAgain("next"));
  EXPECT_EQ(EmptyStores(capture_dir_), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(capture_dir_ / empty[0]));
  EXPECT_EQ(Rows(), kSent);
  const std::vector<std::string> told = LogLinesWith("empty store");
  EXPECT_EQ(told.size(), 1u) << ::testing::PrintToString(told);
  ASSERT_NO_FATAL_FAILURE(StartAgain("third"));
  EXPECT_EQ(LogLinesWith("empty store"), told) << "told once";
  server_->Stop();
}

// A user extracts an archive beside itself ("extract here") and adds files of their own to its
// folder: the next start of a capture of that name leaves the folder and everything in it, and
// says nothing of it.
TEST_F(CaptureKillTest, AnArchiveUnzippedInPlaceIsLeftWithTheUsersFiles) {
  ASSERT_NO_FATAL_FAILURE(StartWithRows());
  for (int i = 0; i < 200 && Archives(capture_dir_) == 0; ++i) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(capture_->Stop(), 0) << Read("capture.out");
  fs::path archive;
  for (const auto& entry : fs::directory_iterator(capture_dir_))
    if (entry.path().extension() == ".qnz") archive = entry.path();
  ASSERT_FALSE(archive.empty()) << Read("capture.out");
  ChildProgram unzip("/usr/bin/unzip", {"-q", archive.string(), "-d", capture_dir_.string()},
                     home_.Path() / "unzip.out");
  ASSERT_EQ(unzip.WaitExit(30s), 0) << Read("unzip.out");
  const fs::path folder = capture_dir_ / archive.stem();
  qn::testing::WriteFile(folder / "notes.txt", "what I saw");
  qn::testing::WriteFile(folder / "exports" / "rows.csv", "1,2,3\n");
  const auto before = FilesBelow(folder);
  ASSERT_EQ(before.size(), 3u);

  ASSERT_NO_FATAL_FAILURE(StartAgain("next"));
  EXPECT_EQ(FilesBelow(folder), before);
  EXPECT_EQ(LogLinesWith(folder.string()), std::vector<std::string>{});
  EXPECT_EQ(Rows(), kSent);
  server_->Stop();
}

// A second capture of the same name starts while the first packs a store (the first is held
// still at that moment): the second's start leaves the first's folder alone, and the first
// finishes its archive and every later one.
TEST_F(CaptureKillTest, ASecondCaptureOfTheNameLeavesTheFirstsArchiveUnderWay) {
  ASSERT_NO_FATAL_FAILURE(StartWithRows());
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!StoreBeingArchived(capture_dir_) && std::chrono::steady_clock::now() < until) {
  }
  ASSERT_EQ(::kill(capture_->Pid(), SIGSTOP), 0);
  ASSERT_TRUE(WaitStopped(capture_->Pid()));
  const std::vector<std::string> under_way = ArchivesUnderWay(capture_dir_);
  ASSERT_TRUE(StoreBeingArchived(capture_dir_)) << "the first stopped between two archives";
  std::unique_ptr<ChildProgram> first = std::move(capture_);

  ASSERT_NO_FATAL_FAILURE(StartCapture(CaptureArgs(1), "second.out"));
  // It receives nothing (the modem has played); its start, repair first, made its own folder.
  ASSERT_NE(capture_->WaitExit(30s), ChildProgram::kRunning) << Read("second.out");
  std::size_t folders = 0;
  for (const auto& entry : fs::directory_iterator(capture_dir_.parent_path()))
    folders += entry.is_directory();
  EXPECT_EQ(folders, 2u) << Read("second.out");
  EXPECT_EQ(ArchivesUnderWay(capture_dir_), under_way) << "the first's folder was touched";
  const std::size_t archives = Archives(capture_dir_);
  ASSERT_EQ(::kill(first->Pid(), SIGCONT), 0);
  // The archive under way and the next one are made.
  for (int i = 0; i < 200 && Archives(capture_dir_) < archives + 2; ++i)
    std::this_thread::sleep_for(100ms);
  EXPECT_GE(Archives(capture_dir_), archives + 2);
  EXPECT_EQ(first->Stop(), 0) << Read("capture.out");

  EXPECT_EQ(LogLinesWith(" failed"), std::vector<std::string>{});
  EXPECT_EQ(ArchivesUnderWay(capture_dir_), std::vector<std::string>{});
  EXPECT_EQ(Rows(), kSent);
  server_->Stop();
}

// Killed while a transaction was under way, the capture leaves a hot journal beside its store:
// the next start rolls it back, and the viewer opens the store with its committed rows.
TEST_F(CaptureKillTest, AStoreKilledMidTransactionOpensInTheViewerAfterTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(StartChain(60));
  // Paced, so that rows go on arriving until the kill.
  modem_.PlayAsync(NumberedFrames(60000), 921600);
  ASSERT_NO_FATAL_FAILURE(FindCaptureDir());
  fs::path store;
  std::int64_t committed = -1;
  for (int i = 0; i < 200 && committed <= 0; ++i) {
    std::this_thread::sleep_for(100ms);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(capture_dir_, ec))
      if (entry.path().extension() == ".qnl") store = entry.path();
    committed = store.empty() ? -1 : RowsReadOnly(store);
  }
  ASSERT_GT(committed, 0) << Read("capture.out");
  KillWhen(HotJournalThere);
  modem_.StopPlay();
  modem_.JoinPlay();
  ASSERT_TRUE(HotJournalThere(capture_dir_)) << "the kill came between two transactions";

  ASSERT_NO_FATAL_FAILURE(StartAgain("next"));
  EXPECT_FALSE(fs::exists(store.string() + "-journal"));
  const std::vector<std::string> told = LogLinesWith(store.string() + ": the transaction");
  EXPECT_EQ(told.size(), 1u) << ::testing::PrintToString(LogLinesWith(store.string()));

  // The viewer in a program folder of its own, with a decode library.
  const qn::testing::TempDir viewer_home;
  qn::testing::WriteFile(viewer_home.Path() / "qnDownLoadCfg.ini", "[DownInfo]\nReleaseVer3GPP=1\n");
  fs::create_directories(viewer_home.Path() / "DecodeLibrary/R14");
  ChildProgram pack(QN_QNDECODE_PACK_EXE,
                    {"-o", (viewer_home.Path() / "DecodeLibrary/R14/qnDecode").string(),
                     QN_DEMO_DEFINITIONS},
                    home_.Path() / "pack.out");
  ASSERT_EQ(pack.WaitExit(30s), 0) << Read("pack.out");
  const qn::testing::ScopedEnv viewer_env("QN_HOME", viewer_home.Dir());
  const qn::testing::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
  ChildProgram viewer(QN_TRACELENS_EXE, {"--run-for", "1", store.string()},
                      home_.Path() / "viewer.out");
  EXPECT_EQ(viewer.WaitExit(60s), 0) << Read("viewer.out");
  EXPECT_GE(RowsReadOnly(store), committed);
  server_->Stop();
}

}  // namespace
}  // namespace qn::testkit
