// qn-capture on the whole chain: a simulated modem on a pseudo-terminal, the trace server
// `portmux --headless` on its line, and the capture; what the line loses is counted and told.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/tests/test_support.h"
#include "testkit/child_program.h"
#include "testkit/modem_frames.h"
#include "testkit/sim_modem.h"
#include "tracelens/capture/core/cpp_sqlite3.h"

namespace qn::testkit {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class CaptureProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(modem_.Ok());
    qn::testing::WriteFile(home_.Path() / "qnDownLoadCfg.ini",
                           "[serverInfor]\nserverPort=" + std::to_string(23323 + com_) +
                               "\n[DevInfo]\nComNo=" + std::to_string(com_) +
                               "\nBaut=921600\n[PortMap]\nCom" + std::to_string(com_) + "=" +
                               modem_.DevicePath() + "\n");
  }
  std::string Read(const char* name) const { return qn::testing::ReadFile(home_.Path() / name); }
  // Waits up to 20 s for `text` in the output file `name`.
  bool WaitFor(const char* name, const std::string& text) const {
    for (int i = 0; i < 2000 && Read(name).find(text) == std::string::npos; ++i)
      std::this_thread::sleep_for(10ms);
    return Read(name).find(text) != std::string::npos;
  }
  // Starts the trace server on the modem's line and a capture of `seconds` connected to it; the
  // capture runs in `capture_home` when given (a program folder of its own, with the ini).
  void StartChain(int seconds, const fs::path& capture_home = {}) {
    server_ = std::make_unique<ChildProgram>(QN_PORTMUX_EXE, std::vector<std::string>{"--headless"},
                                             home_.Path() / "server.out");
    ASSERT_TRUE(server_->Started());
    ASSERT_TRUE(WaitFor("server.out", "listening on")) << Read("server.out");
    std::optional<qn::testing::ScopedEnv> elsewhere;
    if (!capture_home.empty()) {
      fs::copy_file(home_.Path() / "qnDownLoadCfg.ini", capture_home / "qnDownLoadCfg.ini");
      elsewhere.emplace("QN_HOME", capture_home.string() + "/");
    }
    capture_ = std::make_unique<ChildProgram>(
        QN_CAPTURE_EXE,
        std::vector<std::string>{"--com", std::to_string(com_), "--seconds",
                                 std::to_string(seconds), "--store-root",
                                 home_.Dir() + "captures"},
        home_.Path() / "capture.out");
    ASSERT_TRUE(WaitFor("server.out", " arrived")) << Read("server.out");
  }
  // The rows of modem messages in `store`; -1 when it cannot be read.
  static std::int64_t ModemRows(const std::string& store) {
    CppSQLite3DB db;
    if (!db.Open(store, true)) return -1;
    return db.ExecScalar("select count(*) from Tracelens where TRaceId = 4");
  }
  // The rows of modem messages in the store that qn-capture's summary `out` names; -1 without.
  static std::int64_t ModemRowsStored(const std::string& out) {
    const auto store_at = out.find("store ");
    if (store_at == std::string::npos) return -1;
    return ModemRows(out.substr(store_at + 6, out.find('\n', store_at) - store_at - 6));
  }
  // Waits up to 20 s for `rows` modem rows in the capture's stores under `root`.
  static bool WaitForStoredRows(const fs::path& root, std::int64_t rows) {
    for (int i = 0; i < 200; ++i) {
      std::error_code ec;
      for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (entry.path().extension() == ".qnl" && ModemRows(entry.path()) >= rows) return true;
      }
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }

  // Plays `sent` numbered messages of which the line spoils the tails of `spoilt`: the server
  // drops those ("TAIL error" with their place), the capture counts each once as the server's,
  // none on the line, and a capture that lost any fails. The books: stored + counted = sent.
  void ExpectSpoiltFramesCounted(int sent, const std::vector<int>& spoilt) {
    ASSERT_TRUE(modem_.Play(NumberedFrames(sent, spoilt)));
    EXPECT_EQ(capture_->WaitExit(30s), 1);
    const std::string out = Read("capture.out");
    const std::string n = std::to_string(spoilt.size());
    EXPECT_NE(out.find("qn-capture: " + n +
                       " frames from the modem dropped spoilt by the trace "
                       "server\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("line: 0 records missing (sequence gaps); trace server: 0 records "
                       "dropped, " +
                       n + " spoilt frames dropped, port lost 0 times\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(ModemRowsStored(out), sent - std::int64_t(spoilt.size())) << out;
    server_->Stop();
  }

  qn::testing::TempDir home_;
  qn::testing::ScopedEnv qn_home_{"QN_HOME", home_.Dir()};
  SimModem modem_;
  std::unique_ptr<ChildProgram> server_;   // after the modem: stopped before its line goes
  std::unique_ptr<ChildProgram> capture_;
  // A server port of this process's own, away from the fixed ports of other tests.
  const int com_ = 20200 + static_cast<int>(getpid() % 10000);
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
// server's log: it says that the server's drops are not known, never that they were 0, and
// a spoilt frame that nothing explains there is missing on the line.
TEST_F(CaptureProgramTest, ACaptureThatCannotReadTheServersLogSaysItsDropsAreNotKnown) {
  const qn::testing::TempDir elsewhere;
  ASSERT_NO_FATAL_FAILURE(StartChain(4, elsewhere.Path()));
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

}  // namespace
}  // namespace qn::testkit
